// The verification verbs over the fixture systems and lists: result lines,
// totals, messages and exit codes.
#include "audit_support.h"

#include <gtest/gtest.h>

using audit_test::run_verb;
using audit_test::software_item;
using audit_test::software_list;
using audit_test::write_files;


// These tests run the verification verbs in this process through run_verb() and compare its exit
// status, information text and error text with what the folder's files should give. A status of 0
// is expected when the sets found are OK, 2 when a set is bad or none is found, and 5 when a name
// matches no system or no list with items. The files are written before the verbs run, and the
// runs of a test share one folder, so a file added midway changes the results after it.
TEST(VerifyromsVerb, results_totals_and_codes)
{
	struct verb_case { const char *words; int status; const char *info; const char *error; };
	// A set that is missing gets a message when it is the single one asked for; among several it
	// is silent, and the long row's five missing sets leave the error text empty. aclone2 has no
	// folder of its own and is still good, because the parent's files are enough for it. anohashc
	// lacks a file of its own and so is not found.
	static const verb_case s_cases[] = {
		{ "agood", 2, "", "romset \"agood\" not found!\n" },
		{ "auditnoromdev", 2, "", "romset \"auditnoromdev\" has no roms!\n" },
		{ "aunone", 0, "romset aunone is best available\n1 romsets found, 1 were OK.\n", "" },
		// 3 good, 1 bad, 5 missing
		{ "agood aclone aclone2 abaddump adevsys adisk ajedec aother auditromdev", 2,
			"abaddump    : bd.bin (2048 bytes) - INCORRECT CHECKSUM:\n"
			"EXPECTED: CRC(3594b5b3) SHA1(56114c2734d7c30d2c2f55573bc023356acf67a9) BAD_DUMP\n"
			"   FOUND: CRC(57c9bcab) SHA1(aa8f810f0038a58899c8eebcaa08dbae94068d7e)\n"
			"romset abaddump is bad\n"
			"romset aclone [agood] is good\n"
			"romset aclone2 [agood] is good\n"
			"romset agood is good\n"
			// the totals go to standard output whatever the result
			"4 romsets found, 3 were OK.\n",
			"" },
		// a clone none of whose own files is there is in no total
		{ "anohash*", 0,
			"anohash     : n1.bin (2048 bytes) - NO GOOD DUMP KNOWN\n"
			"anohash     : n2.bin (2048 bytes) - NO GOOD DUMP KNOWN\n"
			"romset anohash is best available\n1 romsets found, 1 were OK.\n", "" },
		{ "anohashc", 2, "", "romset \"anohashc\" not found!\n" },
		{ "agood nosuch", 5, "romset agood is good\n1 romsets found, 1 were OK.\n", "No matching systems found for 'nosuch'\n" },
		{ "nosuch", 5, "0 romsets found, 0 were OK.\n", "No matching systems found for 'nosuch'\n" },
	};
	vexo_test::temp_dir folder("verifyroms");
	write_files(folder / "roms/agood", { "a1.bin", "a2.bin" });
	write_files(folder / "roms/aclone", { "c1.bin" });
	// 2048 bytes is the right length, so the checksum is what fails. The EXPECTED line then
	// carries BAD_DUMP.
	write_files(folder / "roms/abaddump", { "bd.bin=2:0x800" });
	write_files(folder / "roms/anohash", { "n1.bin", "n2.bin" });
	for (const verb_case &c : s_cases)
	{
		SCOPED_TRACE(c.words);
		std::vector<std::string> words{ "-verifyroms" };
		const std::string text = c.words;
		// Splits the words at single spaces. For "agood nosuch" the first pass takes 0 to 5, the
		// next starts at 6 and finds no further space, takes the rest and sets start to npos,
		// which ends the loop. Two spaces in a row would give an empty word.
		for (std::size_t start = 0, end; start != std::string::npos; start = (end == std::string::npos) ? end : end + 1)
		{
			end = text.find(' ', start);
			words.push_back(text.substr(start, end - start));
		}
		// the single missing set is looked for where nothing is, which is said
		std::string error = c.error;
		// The std::string makes this a comparison of contents; two char pointers would be compared
		// by address.
		if (c.words == std::string("agood"))
		{
			// agood's files are in the shared folder, so another ROM path is needed for it to be
			// missing. The option is put before the verb.
			words.insert(words.begin(), { "-rompath", folder / "nothing" });
			error = "Folders searched (rompath): " + (folder / "nothing") + " (no such folder)\n" + error;
		}
		const auto result = run_verb(folder, words);
		EXPECT_EQ(c.status, result.status);
		EXPECT_EQ(c.info, result.info);
		EXPECT_EQ(error, result.error);
	}
}

TEST(VerifysamplesVerb, totals_and_codes)
{
	vexo_test::temp_dir folder("verifysamples");
	// With boom in the base set and zap nowhere, asamp is found but incomplete.
	audit_test::write_text(folder, "samples/abase/boom.wav", "RIFF");
	EXPECT_EQ(2, run_verb(folder, { "-verifysamples", "aunone" }).status);
	EXPECT_EQ("sampleset \"aunone\" not required!\n", run_verb(folder, { "-verifysamples", "aunone" }).error);
	const auto bad = run_verb(folder, { "-verifysamples", "asamp" });
	EXPECT_EQ(2, bad.status);
	EXPECT_EQ("asamp       : zap - NOT FOUND\nsampleset asamp is bad\n", bad.info);
	// With a bad set the samples totals go to the error text, and with good ones to the
	// information text. The ROM verb above prints its totals as information in both cases.
	EXPECT_EQ("1 samplesets found, 0 were OK.\n", bad.error);
	// This completes asamp from two places: zap under its own name and boom still from abase.
	audit_test::write_text(folder, "samples/asamp/zap.flac", "fLaC");
	const auto good = run_verb(folder, { "-verifysamples", "asamp" });
	EXPECT_EQ(0, good.status);
	EXPECT_EQ("sampleset asamp is good\n1 samplesets found, 1 were OK.\n", good.info);
	// the clone asampcl finds its parent's sample in the parent's set, none of its own
	audit_test::write_text(folder, "samples/asamp/boom.wav", "RIFF");
	// The pattern also takes in asampcl and asampder, yet the total stays at 1: a clone that is
	// not found and a system that needs no samples are not counted.
	const auto parent_only = run_verb(folder, { "-verifysamples", "asamp*" });
	EXPECT_EQ(0, parent_only.status);
	EXPECT_EQ("sampleset asamp is good\n1 samplesets found, 1 were OK.\n", parent_only.info);
	const auto clone = run_verb(folder, { "-verifysamples", "asampcl" });
	EXPECT_EQ(2, clone.status);
	EXPECT_EQ("sampleset \"asampcl\" not found!\n", clone.error);
	// The temporary folder lasts to the end of this statement, which is enough because the result
	// holds its own strings.
	const auto missing = run_verb(vexo_test::temp_dir("verifysamples"), { "-verifysamples", "asamp" });
	EXPECT_EQ(2, missing.status);
	EXPECT_EQ("sampleset \"asamp\" not found!\n", missing.error);
	EXPECT_EQ(5, run_verb(folder, { "-verifysamples", "nosuch" }).status);
}

// alist is asoft's and asoft2's own list, acompat one asoft can only use,
// aempty has no items
TEST(SoftwareVerbs, own_lists_once_and_lists_by_name)
{
	vexo_test::temp_dir folder("verifysoft");
	// item2 is listed but gets no file. It is expected in no total, and its absence does not spoil
	// a run over alist.
	audit_test::write_text(folder, "hash/alist.xml", software_list("alist", software_item("item1", "i1.bin", 20) + software_item("item2", "i2.bin", 21)));
	audit_test::write_text(folder, "hash/acompat.xml", software_list("acompat", software_item("citem", "ci.bin", 22)));
	audit_test::write_text(folder, "hash/aempty.xml", software_list("aempty", ""));
	write_files(folder / "roms/alist/item1", { "i1.bin=20:0x800" });
	// The list states seed 22 for ci.bin and the file is made from 23, so the length agrees and
	// the checksum does not.
	write_files(folder / "roms/acompat/citem", { "ci.bin=23:0x800" });

	// The information text is compared by its beginning, since the lines with the two checksums
	// follow in the bad case. The error text is compared whole.
	struct verb_case { std::vector<std::string> words; int status; const char *info; const char *error; };
	// The run without a name covers all systems and still counts alist once, although two systems
	// have it, and it leaves acompat out. The pattern "a*" goes by list name and so reaches
	// acompat: 2 items found in 2 lists, 1 of them OK. aempty matches that pattern too but is not
	// among the lists counted.
	const verb_case s_cases[] = {
		{ { "-verifysoftware" }, 0, "romset alist:item1 is good\n1 romsets found in 1 software lists, 1 romsets were OK.\n", "" },
		{ { "-verifysoftware", "asoft" }, 0, "romset alist:item1 is good\n1 romsets found in 1 software lists, 1 romsets were OK.\n", "" },
		{ { "-verifysoftware", "aunone" }, 2, "", "romset \"aunone\" has no software entries defined!\n" },
		{ { "-verifysoftware", "nosuch" }, 5, "", "No matching systems found for 'nosuch'\n" },
		{ { "-verifysoftlist", "a*" }, 2,
			"romset alist:item1 is good\n"
			"acompat:citem: ci.bin (2048 bytes) - INCORRECT CHECKSUM:\n", "2 romsets found in 2 software lists, 1 were OK.\n" },
		{ { "-verifysoftlist", "aempty" }, 5, "", "No matching software lists found for 'aempty'\n" },
		{ { "-verifysoftlist", "alist" }, 0, "romset alist:item1 is good\n1 romsets found in 1 software lists, 1 romsets were OK.\n", "" },
	};
	for (const verb_case &c : s_cases)
	{
		SCOPED_TRACE(c.words.back());
		const auto result = run_verb(folder, c.words);
		EXPECT_EQ(c.status, result.status);
		EXPECT_EQ(0U, result.info.find(c.info)) << result.info;
		EXPECT_EQ(c.error, result.error);
	}
}
