// The media identifier and the romident verb over the fixture systems: what
// is collected from folders and archives, the match lines, and the totals.
#include "audit_support.h"

#include "mediaident.h"

#include "machine/emuopts.h"

#include "osd_output_capture.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using audit_test::run_verb;
using audit_test::write_files;

namespace {

// The tests write files, archives and disk images into a temporary folder and have them
// identified, mostly with the romident verb run in this process and once with a media_identifier
// directly. Match lines are looked for in the information text, and the verb's totals in its error
// text and exit status. A line starts with the file's name padded to 20 characters, then gives the
// verdict or the matching ROM, its system or list item, and the description. The expected spacing
// is part of the checks.
const char A1_LINES[] =
		"a1.bin              = a1.bin                aclone     Audit Clone\n"
		"                    = a1.bin                aclone2    Audit Second Clone\n"
		"                    = a1.bin                agood      Audit Parent\n";

} // anonymous namespace


// zip and 7zz are needed for the archive part, but the check comes first, so the folder, fuse map
// and disk image parts are skipped with it.
TEST(RomidentVerb, match_lines_and_what_is_collected)
{
	if (!vexo_test::have_command("zip") || !vexo_test::have_command("7zz"))
		GTEST_SKIP() << "zip or 7zz is missing";
	vexo_test::temp_dir folder("romident");
	// a folder one level deep
	write_files(folder / "dir", { "a1.bin", "bd.bin" });
	// A known ROM one level further down, which the verb is expected not to reach.
	write_files(folder / "dir/sub", { "d1.bin" });
	const auto dir = run_verb(folder, { "-romident", folder / "dir" });
	EXPECT_EQ(0, dir.status) << dir.error;
	// Comparing the position with 0 asks for this line at the very start of the output, before any
	// match.
	EXPECT_EQ(0U, dir.info.find("Identifying " + (folder / "dir") + "....\n"));
	// One file can match several systems. The first line carries the file's name and the following
	// ones have blanks of the same width in its place.
	EXPECT_NE(std::string::npos, dir.info.find(A1_LINES)) << dir.info;
	// A match with a dump marked bad gets (BAD) in front of the ROM name and still counts as a
	// match, since the status above is 0.
	EXPECT_NE(std::string::npos, dir.info.find("bd.bin              = (BAD) bd.bin                abaddump   Audit Bad Dump\n")) << dir.info;
	// A file that was looked at would be named even without a match, so the missing name shows
	// that the subfolder was not entered.
	EXPECT_EQ(std::string::npos, dir.info.find("d1.bin")) << dir.info;
	EXPECT_EQ("", dir.error);

	// archives with a directory member and an empty one, upper-case suffixes
	write_files(folder / "arc", { "d1.bin", "empty.bin=" });
	write_files(folder / "arc/inner", { "o1.bin" });
	const std::string arc = vexo_test::quote(folder / "arc");
	// The archives are made beside arc and not in it, so the second does not take in the first.
	// Archiving "." also brings in the inner folder.
	ASSERT_EQ(0, vexo_test::run("cd " + arc + " && zip -q -r ../SET.ZIP . && 7zz a -bso0 -bsp0 ../SET.7Z .").status);
	for (const char *name : { "SET.ZIP", "SET.7Z" })
	{
		SCOPED_TRACE(name);
		const auto result = run_verb(folder, { "-romident", folder / name });
		// A status of 0 shows that the empty member was left out of the totals and not counted as
		// a miss.
		EXPECT_EQ(0, result.status) << result.error;
		EXPECT_NE(std::string::npos, result.info.find("d1.bin              = d1.bin                auditromdev Audit ROM Device (device)\n")) << result.info;
		// The member is stored as inner/o1.bin and is listed by its last part alone; the check for
		// "inner" below relies on that.
		EXPECT_NE(std::string::npos, result.info.find("o1.bin              = o1.bin                aother     Audit Other\n")) << result.info;
		EXPECT_EQ(std::string::npos, result.info.find("empty.bin")) << result.info;
		EXPECT_EQ(std::string::npos, result.info.find("inner")) << result.info;
	}

	// a JEDEC fuse map matches by its fuse binary
	audit_test::sets_script("writejedec " + vexo_test::quote(folder / "PAL.JED"));
	// The left column keeps the file's upper-case name while the right one has the ROM's own, so
	// the match was made by contents.
	const auto jed = run_verb(folder, { "-romident", folder / "PAL.JED" });
	EXPECT_EQ(0, jed.status) << jed.error;
	EXPECT_NE(std::string::npos, jed.info.find("PAL.JED             = pal.jed               ajedec     Audit JEDEC\n")) << jed.info;

	// a compressed image by its recorded SHA-1; an uncompressed one counts only
	audit_test::write_chd(folder / "DISK.CHD", 10, 0x4000);
	// Seed 10 and length 0x4000 make the image that the adisk system expects; the write_chd() call
	// has to keep both.
	const auto chd = run_verb(folder, { "-romident", folder / "DISK.CHD" });
	EXPECT_EQ(0, chd.status) << chd.error;
	EXPECT_NE(std::string::npos, chd.info.find("DISK.CHD            = adisk                 adisk      Audit Disk\n")) << chd.info;
	audit_test::write_chd(folder / "raw.chd", 10, 0x4000, false);
	const auto raw = run_verb(folder, { "-romident", folder / "raw.chd" });
	// The image is in the total but is neither a match nor a file that is not a ROM, so the run
	// ends as one without any match.
	EXPECT_EQ(9, raw.status);
	EXPECT_NE(std::string::npos, raw.info.find("raw.chd             is a writeable CHD\n")) << raw.info;
}

TEST(RomidentVerb, totals_and_codes)
{
	// The path is relative to the row's folder. The error text is compared with the end of what
	// the verb printed, so lines before it are allowed.
	struct ident_case { const char *what; std::vector<std::string> files; const char *path; int status; const char *error; };
	// Status 7 means that everything unmatched was no ROM: 2 files with 1 matched and 1 not a ROM,
	// but also 1 file with 0 matched and 1 not a ROM. Status 8 means that some matched and a real
	// miss remains. Status 9 means no match, including the runs in which nothing could be
	// examined.
	static const ident_case s_cases[] = {
		{ "one match, one not an image", { "a1.bin", "x.chd=7:0x100" }, "set", 7, "Out of 2 files, 1 matched, 1 are not roms.\n" },
		{ "one match, one miss", { "a1.bin", "nd.bin" }, "set", 8, "Out of 2 files, 1 matched, 1 did not match.\n" },
		{ "no match", { "nd.bin" }, "set", 9, "No roms matched.\n" },
		{ "an empty file", { "e.bin=" }, "set", 9, "No roms matched.\n" },
		{ "a missing image", { }, "set/x.chd", 7, "Out of 1 files, 0 matched, 1 are not roms.\n" },
		// nothing examined is no match, not a full one
		{ "a path that is nothing", { }, "set/nothing", 9, "set/nothing: error opening file: No such file or directory\nNo roms matched.\n" },
		{ "an archive that is none", { "bad.zip=7:0x100" }, "set/bad.zip", 9, "set/bad.zip: error opening archive\nNo roms matched.\n" },
	};
	for (const ident_case &c : s_cases)
	{
		SCOPED_TRACE(c.what);
		vexo_test::temp_dir folder("romidentcodes");
		write_files(folder / "set", c.files);
		const auto result = run_verb(folder, { "-romident", folder / c.path });
		EXPECT_EQ(c.status, result.status);
		// the error lines name the paths without the test's folder
		std::string error = result.error;
		// Each pass removes one occurrence of the folder's path and its slash, so the text gets
		// shorter and the loop ends. What is left of such a path starts at "set/".
		for (std::size_t at; (at = error.find(folder.path() + "/")) != std::string::npos; )
			error.erase(at, folder.path().size() + 1);
		// the archive reader may say why first
		EXPECT_EQ(c.error, error.substr(error.size() - std::min(error.size(), std::strlen(c.error))));
		// One row has this status, and its unmatched file is nd.bin, which is why the name can be
		// written out here.
		if (c.status == 8)
		{
			EXPECT_NE(std::string::npos, result.info.find("nd.bin              NO MATCH\n")) << result.info;
		}
	}
}

// Names from the disk are escaped as messages are, and never run into the
// verdict: a line end cannot make a line of its own, nor an escape clear the
// terminal.
TEST(MediaIdentifier, names_are_escaped_and_kept_apart_from_the_verdict)
{
	vexo_test::temp_dir folder("identnames");
	std::filesystem::create_directories(folder / "set");
	// The hex escape in the literal ends at the bracket, which is no hex digit, so the name holds
	// one escape byte followed by "[2J".
	folder.write("set/esc\x1b[2J.bin", "abc");
	// The name contains a line end and a copy of the verdict's own words. Printed raw, it would
	// give a second line that looks like a result.
	folder.write("set/two\nname.bin  NO MATCH.bin", "abcd");
	// The name is exactly 20 characters long and fills its column, which tests that a space still
	// follows it.
	folder.write("set/8000000000000000.chd", "no chd");
	const auto result = run_verb(folder, { "-romident", folder / "set" });
	// The escaped name has 14 characters, so 6 blanks bring it to 20. The longer name below gets a
	// single space instead.
	EXPECT_NE(std::string::npos, result.info.find("esc\\x1B[2J.bin      NO MATCH\n")) << result.info;
	EXPECT_NE(std::string::npos, result.info.find("two\\x0Aname.bin  NO MATCH.bin NO MATCH\n")) << result.info;
	EXPECT_NE(std::string::npos, result.info.find("8000000000000000.chd NOT A CHD\n")) << result.info;
	EXPECT_EQ(std::string::npos, result.info.find('\x1b'));
}

// software items match as list:item with the item's description
TEST(MediaIdentifier, software_items_match_by_list_and_name)
{
	vexo_test::temp_dir folder("identsoft");
	// The output starts with 8 CRC digits, one separator and 40 SHA1 digits, which the two
	// substr() calls below pick out. Seed 20 and length 0x800 must be the same as for the i1.bin
	// written later, or nothing matches.
	const std::string hashes = audit_test::sets_script("hash 20 0x800");
	audit_test::write_text(folder, "hash/alist.xml", "<?xml version=\"1.0\"?>\n<softwarelist name=\"alist\" description=\"A\">\n"
			"\t<software name=\"item1\">\n\t\t<description>Item One</description>\n\t\t<year>1990</year>\n\t\t<publisher>Fixture</publisher>\n"
			"\t\t<part name=\"cart\" interface=\"acart\">\n\t\t\t<dataarea name=\"rom\" size=\"2048\">\n"
			"\t\t\t\t<rom name=\"i1.bin\" size=\"2048\" crc=\"" + hashes.substr(0, 8) + "\" sha1=\"" + hashes.substr(9, 40) + "\" offset=\"0\"/>\n"
			"\t\t\t\t<rom name=\"i2.bin\" size=\"2048\" status=\"nodump\" offset=\"0x800\"/>\n"
			"\t\t\t</dataarea>\n\t\t</part>\n\t</software>\n</softwarelist>\n");
	write_files(folder / "files", { "i1.bin=20:0x800" });
	emu_options options;
	audit_test::point_options_at(options, folder);
	// The whole captured text is compared below, so it also shows that identify() adds no
	// "Identifying" line of its own as the verb does.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
	media_identifier ident(options);
	ident.identify(folder / "files/i1.bin");
	EXPECT_EQ("i1.bin              = i1.bin                alist:item1 Item One\n", capture.text(OSD_OUTPUT_CHANNEL_INFO));
	// The total counts files examined, not ROMs of the list, so it is 1 although the item has two
	// ROM entries.
	EXPECT_EQ(1U, ident.total());
	EXPECT_EQ(1U, ident.matches());
}
