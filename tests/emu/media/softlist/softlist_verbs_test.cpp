// "listsoftware" and "getsoftlist" run through the frontend over the fixture
// systems, their standard output caught in a file: the document type and
// xmllint's verdict on it, lists written once, escaping, the empty answers,
// and the load flags an entry is written with.
#include "softlist_fixture.h"

#include "clifront.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using softlist_test::list_dir;
using softlist_test::run_verb;
using softlist_test::verb_result;

namespace {

// Moves on by one character after a hit, so overlapping matches count as well: "aa" occurs twice
// in "aaa".
int count_of(const std::string &text, const std::string &what)
{
	int count = 0;
	for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		++count;
	return count;
}

// Returns "ok" or the tool's own output, so a failed comparison prints the reason. The file
// out.xml is overwritten by the next call, which is harmless as the verdict has been taken by
// then.
std::string lint(const list_dir &dir, const std::string &xml, const char *flags)
{
	std::string const path = dir.dir().write("out.xml", xml);
	// The flags are passed unquoted, so an empty string adds no argument and the tool checks
	// well-formedness alone.
	vexo_test::command_result const result = vexo_test::run(std::string("xmllint ") + flags + " --noout " + vexo_test::quote(path) + " 2>&1");
	return result.ok() ? std::string("ok") : result.output;
}

// Writes three lists: one that uses nearly every kind of element, a minimal one, and one without
// items. Several tests count or compare the output made from them, so a change here has to be
// carried over to those expectations.
void write_fixture_lists(const list_dir &dir)
{
	// Sizes are in hexadecimal and names hold escaped characters on purpose, to show that the
	// writer formats numbers and escapes texts itself instead of copying the source.
	dir.write_list("slcarts",
			"<?xml version=\"1.0\"?>\n"
			"<softwarelist name=\"slcarts\" description=\"Carts &amp; more\">\n"
			"\t<software name=\"puzzle\" supported=\"partial\">\n"
			"\t\t<description>Puzzle &amp; &lt;Co&gt;</description>\n"
			"\t\t<year>1991</year>\n"
			"\t\t<publisher>Vexo</publisher>\n"
			"\t\t<info name=\"a&amp;b\" value=\"&quot;x&quot;\"/>\n"
			"\t\t<sharedfeat name=\"shared\" value=\"1\"/>\n"
			"\t\t<part name=\"cart\" interface=\"testcart\">\n"
			"\t\t\t<feature name=\"pcb&lt;1&gt;\" value=\"v\"/>\n"
			"\t\t\t<dataarea name=\"rom\" size=\"0x4000\">\n"
			"\t\t\t\t<rom name=\"puzzle.bin\" size=\"0x2000\" crc=\"12345678\" sha1=\"0123456789abcdef0123456789abcdef01234567\" loadflag=\"load16_byte\"/>\n"
			"\t\t\t\t<rom size=\"0x2000\" offset=\"0x2000\" loadflag=\"reload\"/>\n"
			"\t\t\t\t<rom size=\"0x100\" offset=\"0x10\" loadflag=\"continue\"/>\n"
			"\t\t\t\t<rom size=\"0x10\" offset=\"0x3ff0\" value=\"0xff\" loadflag=\"fill\"/>\n"
			"\t\t\t\t<rom name=\"lost.bin\" size=\"0x100\" status=\"nodump\"/>\n"
			"\t\t\t</dataarea>\n"
			"\t\t\t<diskarea name=\"disks\">\n"
			"\t\t\t\t<disk name=\"hd\" sha1=\"89abcdef0123456789abcdef0123456789abcdef\" writeable=\"yes\"/>\n"
			"\t\t\t\t<disk name=\"cd\" sha1=\"89abcdef0123456789abcdef0123456789abcdef\" status=\"baddump\"/>\n"
			"\t\t\t</diskarea>\n"
			"\t\t</part>\n"
			"\t</software>\n"
			"\t<software name=\"puzzle2\" cloneof=\"puzzle\" supported=\"no\">\n"
			"\t\t<description>Puzzle 2</description>\n"
			"\t\t<year>1992</year>\n"
			"\t\t<publisher>Vexo</publisher>\n"
			"\t\t<part name=\"cart\" interface=\"testcart\"/>\n"
			"\t</software>\n"
			"</softwarelist>\n");
	dir.write_list("slextra",
			"<?xml version=\"1.0\"?>\n<softwarelist name=\"slextra\">\n"
			"\t<software name=\"extra\">\n\t\t<description>Extra</description>\n\t\t<year>1993</year>\n\t\t<publisher>Vexo</publisher>\n"
			"\t\t<part name=\"cart\" interface=\"testcart\"/>\n\t</software>\n</softwarelist>\n");
	// a list without items is never written
	dir.write_list("slflops", "<?xml version=\"1.0\"?>\n<softwarelist name=\"slflops\"/>\n");
}

} // anonymous namespace


TEST(SoftlistVerbs, DocumentTypeIsTheFixedText)
{
	std::string const dtd = cli_frontend::softlist_xml_dtd();
	// Size and number of line ends catch a change in the middle of the text, which the comparisons
	// of its beginning and end would miss. An intended change of the document type has to update
	// both figures.
	EXPECT_EQ(2503U, dtd.size());
	EXPECT_EQ(57, count_of(dtd, "\n"));
	EXPECT_TRUE(dtd.starts_with("<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelists [\n<!ELEMENT softwarelists (softwarelist*)>\n\t<!ELEMENT softwarelist (software+)>\n"));
	EXPECT_TRUE(dtd.ends_with("\t\t\t\t\t\t<!ATTLIST dipvalue default (yes|no) \"no\">\n]>\n\n"));
}

TEST(SoftlistVerbs, ListSoftwareWritesAValidDocument)
{
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is missing";
	list_dir dir;
	write_fixture_lists(dir);
	verb_result const full = run_verb(dir, { "-listsoftware", "slsys" });
	ASSERT_EQ(0, full.status) << full.out;
	EXPECT_TRUE(full.out.starts_with(cli_frontend::softlist_xml_dtd() + std::string("<softwarelists>\n")));
	// Validates against the document type embedded in the output, so the declarations and the
	// writer have to agree.
	EXPECT_EQ("ok", lint(dir, full.out, "--valid"));

	// Without the document type the output begins directly with the root element, and what remains
	// can be checked for well-formedness but not for validity.
	verb_result const bare = run_verb(dir, { "-listsoftware", "slsys", "-nodtd" });
	ASSERT_EQ(0, bare.status) << bare.err;
	EXPECT_TRUE(bare.out.starts_with("<softwarelists>\n\t<softwarelist name=\"slcarts\" description=\"Carts &amp; more\">\n")) << bare.out;
	EXPECT_EQ("ok", lint(dir, bare.out, ""));
	// the empty list is not written
	EXPECT_EQ(0, count_of(bare.out, "slflops"));
	EXPECT_TRUE(bare.out.ends_with("\t</softwarelist>\n</softwarelists>\n"));

	// The file's size is 0x2000 + 0x100 = 8448, because the continue piece is added to the file it
	// belongs to, even with a reload in between, and gets no element of its own. Sizes are written
	// in decimal and offsets in hexadecimal, with offset 0 left out. The shared feature appears as
	// a feature of the part, after the part's own. The text runs on into the next item's opening
	// tag, so nothing may stand between the two.
	std::string const item =
			"\t\t<software name=\"puzzle\" supported=\"partial\">\n"
			"\t\t\t<description>Puzzle &amp; &lt;Co&gt;</description>\n"
			"\t\t\t<year>1991</year>\n"
			"\t\t\t<publisher>Vexo</publisher>\n"
			"\t\t\t<info name=\"a&amp;b\" value=\"&quot;x&quot;\"/>\n"
			"\t\t\t<part name=\"cart\" interface=\"testcart\">\n"
			"\t\t\t\t<feature name=\"pcb&lt;1&gt;\" value=\"v\" />\n"
			"\t\t\t\t<feature name=\"shared\" value=\"1\" />\n"
			"\t\t\t\t<dataarea name=\"rom\" size=\"16384\">\n"
			"\t\t\t\t\t<rom name=\"puzzle.bin\" size=\"8448\" crc=\"12345678\" sha1=\"0123456789abcdef0123456789abcdef01234567\" loadflag=\"load16_byte\"/>\n"
			"\t\t\t\t\t<rom size=\"8192\" offset=\"0x2000\" loadflag=\"reload\" />\n"
			"\t\t\t\t\t<rom size=\"16\" offset=\"0x3ff0\" loadflag=\"fill\" />\n"
			"\t\t\t\t\t<rom name=\"lost.bin\" size=\"256\" status=\"nodump\"/>\n"
			"\t\t\t\t</dataarea>\n"
			"\t\t\t\t<diskarea name=\"disks\">\n"
			"\t\t\t\t\t<disk name=\"hd\" sha1=\"89abcdef0123456789abcdef0123456789abcdef\" writeable=\"yes\"/>\n"
			"\t\t\t\t\t<disk name=\"cd\" sha1=\"89abcdef0123456789abcdef0123456789abcdef\" status=\"baddump\" writeable=\"no\"/>\n"
			"\t\t\t\t</diskarea>\n"
			"\t\t\t</part>\n"
			"\t\t</software>\n"
			"\t\t<software name=\"puzzle2\" cloneof=\"puzzle\" supported=\"no\">\n";
	EXPECT_NE(std::string::npos, bare.out.find(item)) << bare.out;
}

TEST(SoftlistVerbs, SharedListIsWrittenOnce)
{
	list_dir dir;
	write_fixture_lists(dir);
	verb_result const both = run_verb(dir, { "-listsoftware", "sl*", "-nodtd" });
	ASSERT_EQ(0, both.status);
	// Counts the opening tag together with its name attribute, so the name appearing elsewhere in
	// the output does not disturb the count.
	EXPECT_EQ(1, count_of(both.out, "<softwarelist name=\"slcarts\""));
	EXPECT_EQ(1, count_of(both.out, "<softwarelist name=\"slextra\""));

	// Without a pattern the verb covers the lists of all systems, where a list named by several of
	// them must still appear once.
	verb_result const every = run_verb(dir, { "-getsoftlist", "-nodtd" });
	ASSERT_EQ(0, every.status);
	EXPECT_EQ(1, count_of(every.out, "<softwarelist name=\"slcarts\""));
	EXPECT_EQ(1, count_of(every.out, "<softwarelist name=\"slextra\""));
	EXPECT_EQ(0, count_of(every.out, "slflops"));

	// This verb's pattern is matched against list names, not system names, so "slex*" leaves out
	// slcarts even where one system has both.
	verb_result const one = run_verb(dir, { "-getsoftlist", "slex*", "-nodtd" });
	ASSERT_EQ(0, one.status);
	EXPECT_EQ(0, count_of(one.out, "slcarts"));
	EXPECT_EQ(1, count_of(one.out, "<softwarelist name=\"slextra\""));
}

TEST(SoftlistVerbs, NothingFoundIsNoFailure)
{
	list_dir dir;
	write_fixture_lists(dir);
	verb_result const bare = run_verb(dir, { "-listsoftware", "slbare" });
	// A system without lists is a valid answer: the status is 0 and the message goes to standard
	// output, not to the error output.
	EXPECT_EQ(0, bare.status);
	EXPECT_EQ("No software lists found for this system\n", bare.out);
	// a list asked for by a name no system has is a search that failed
	verb_result const none = run_verb(dir, { "-getsoftlist", "nolist" });
	EXPECT_EQ(5, none.status) << none.err;
	EXPECT_EQ("No such software lists found\n", none.out);
	verb_result const wild = run_verb(dir, { "-getsoftlist", "nolist*" });
	// The same message as above but a status of 0: a wildcard pattern may match nothing, whereas a
	// plain name is expected to exist.
	EXPECT_EQ(0, wild.status) << wild.err;
	EXPECT_EQ("No such software lists found\n", wild.out);
	verb_result const unknown = run_verb(dir, { "-listsoftware", "nosuchsystem" });
	// the verb's argument names no system: the status of a pattern matching none
	EXPECT_EQ(5, unknown.status);
	// Compares with position 0, so the message has to open the error output; further text may
	// follow it.
	EXPECT_EQ(0U, unknown.err.find("No matching systems found for 'nosuchsystem'\n")) << unknown.err;
	EXPECT_EQ("", unknown.out);
}

// The writer's load flags come from the entry's skip, group and reversal;
// "load32_dword" and "load64_word(_swap)" are read back as plain loads.
TEST(SoftlistVerbs, LoadFlagsFromTheEntryLayout)
{
	list_dir dir;
	// The smallest list that gives a ROM to write. Its part holds three entries: the region, the
	// ROM "a" and the end entry.
	dir.write_list("slcarts",
			"<softwarelist name=\"slcarts\"><software name=\"x\"><description>X</description><year>1</year><publisher>p</publisher>"
			"<part name=\"cart\" interface=\"testcart\"><dataarea name=\"rom\" size=\"16\"><rom name=\"a\" size=\"1\" status=\"nodump\"/></dataarea></part>"
			"</software></softwarelist>");
	// Has to outlive the references taken below, which lead into the list device it holds.
	softlist_test::fixture_config config(dir, "slsys");
	software_list_device &carts = config.list("carts");
	const software_part &part = carts.find("x")->parts().front();
	// The list hands out its parts as const. The cast gives access to the stored vector itself,
	// not a copy, so an entry replaced here is the one the writer reads.
	std::vector<rom_entry> &entries = const_cast<software_part &>(part).rom_entries();

	struct flag_case
	{
		u32 flags;
		// The attribute with its leading blank, or an empty string where the writer must leave it
		// out.
		const char *written;
	};
	// Bytes taken and bytes skipped add up to the width in the flag's name: 1 + 1 makes 16 bits, 1
	// + 3 and 2 + 2 make 32, and 2 + 6 makes 64. A skip of 1 is recognised whatever the group,
	// while a skip of 2 needs a group of 2 and otherwise gives no flag. A group of 2 without a
	// skip is named by the reversal: load32_dword without it, load16_word_swap with it.
	flag_case const cases[] = {
		{ rom_skip_flags(1), " loadflag=\"load16_byte\"" },
		{ rom_skip_flags(1) | rom_group_flags(4), " loadflag=\"load16_byte\"" },
		{ rom_skip_flags(3), " loadflag=\"load32_byte\"" },
		{ rom_skip_flags(2) | rom_group_flags(2), " loadflag=\"load32_word\"" },
		{ rom_skip_flags(2) | rom_group_flags(2) | FILE_REVERSE, " loadflag=\"load32_word_swap\"" },
		{ rom_skip_flags(6) | rom_group_flags(2), " loadflag=\"load64_word\"" },
		{ rom_skip_flags(6) | rom_group_flags(2) | FILE_REVERSE, " loadflag=\"load64_word_swap\"" },
		{ rom_group_flags(2), " loadflag=\"load32_dword\"" },
		{ rom_group_flags(2) | FILE_REVERSE, " loadflag=\"load16_word_swap\"" },
		{ rom_skip_flags(2), "" },
		{ rom_skip_flags(2) | rom_group_flags(4), "" },
		{ 0, "" },
	};
	for (const flag_case &c : cases)
	{
		// Index 1 is the ROM, behind the region at index 0. Name, hash data, offset and length
		// stay as they were parsed, so the written element differs between cases in its load flag
		// alone.
		entries[1] = rom_entry(std::string("a"), std::string("!"), 0, 1, ROMENTRYTYPE_LOAD | c.flags);
		std::ostringstream out;
		cli_frontend::output_single_softlist(out, carts);
		// The search text includes the closing "/>" and the line end, so a flag that should be
		// absent, or one attribute too many, makes the case fail. The flags are printed in
		// hexadecimal to identify it.
		EXPECT_NE(std::string::npos, out.str().find(std::string("<rom name=\"a\" size=\"1\" status=\"nodump\"") + c.written + "/>\n")) << std::hex << c.flags << '\n' << out.str();
	}
}
