// The list parser over a well-formed fixture list (exact entries, features and
// error lines) and over small faulty lists, one case per problem.
#include "softlist_test_support.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using softlist_test::entry_texts;
using softlist_test::feature_texts;
using softlist_test::parse_text;

namespace {

// Reads in binary mode so that the bytes, line ends included, reach the parser unchanged; the
// expected line and column numbers depend on that. A file that cannot be opened gives an empty
// string rather than an exception, so a missing fixture shows up later, as failed expectations on
// the parsed list.
std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

std::string fixture(const std::string &name)
{
	return read_file(vexo_test::source_file("media/softlist/fixtures/" + name));
}

// one item around the given part contents
std::string in_part(const std::string &contents)
{
	// The contents are pasted in raw, without escaping, so a case can hand over markup that is
	// faulty on purpose. The wrapper is complete in itself and adds no message of its own, which
	// lets a case compare the whole message list and reach its part as the first part of the first
	// item.
	return "<softwarelist name=\"t\"><software name=\"item\"><description>d</description><year>1</year><publisher>p</publisher>"
			"<part name=\"p\" interface=\"i\">" + contents + "</part></software></softwarelist>";
}

// Two different sums of 40 hex digits, so that a disk entry carrying a ROM's sum, or the reverse,
// would fail the comparison.
constexpr const char *SHA_A = "0123456789abcdef0123456789abcdef01234567";
constexpr const char *SHA_B = "89abcdef0123456789abcdef0123456789abcdef";

} // anonymous namespace


TEST(SoftlistParser, FixtureListGivesExactEntriesAndLines)
{
	// An outside tool first confirms that the fixture is well-formed XML. The error lines expected
	// below therefore come from the list's content, not from its syntax.
	ASSERT_TRUE(vexo_test::run("xmllint --noout " + vexo_test::quote(vexo_test::source_file("media/softlist/fixtures/parts.xml")) + " 2>&1").ok());
	softlist_test::parsed_list const list = parse_text(fixture("parts.xml"), "parts.xml");
	// None of these three problems stops the reading: both items and their entries are still
	// checked below. The file name in the prefix is the second argument given to parse_text, not a
	// path on disk.
	EXPECT_EQ("parts.xml(18.3): Invalid dataarea width\n"
			"parts.xml(20.4): No need for hash definition\n"
			"parts.xml(26.3): Duplicated dataarea rom in software alpha\n", list.errors);
	EXPECT_EQ("Fixture & Co", list.description);
	ASSERT_EQ(2U, list.items.size());

	// The lookup goes by short name and throws when there is no such item, so a lost item ends the
	// test here instead of giving a dangling reference.
	const software_info &alpha = list.item("alpha");
	EXPECT_EQ("Alpha <One>", alpha.long_name());
	EXPECT_EQ("1994", alpha.year());
	EXPECT_EQ("Vexo", alpha.publisher());
	EXPECT_EQ("", alpha.parent());
	EXPECT_EQ(SUPPORT_PARTIAL, alpha.supported());
	EXPECT_EQ((std::vector<std::string>{ "serial=A-1" }), feature_texts(alpha.info()));
	EXPECT_EQ((std::vector<std::string>{ "shared=s" }), feature_texts(alpha.shared_features()));
	ASSERT_EQ(2U, alpha.parts().size());

	const software_part &cart = alpha.parts().front();
	EXPECT_EQ("cart", cart.name());
	EXPECT_EQ("testcart", cart.interface());
	// Compares addresses, not values: the part must point back at the very object held in the
	// list. That holds after parse_text returns its result because moving a std::list leaves its
	// elements where they are.
	EXPECT_EQ(&alpha, &cart.item());
	// shared features follow the part's own
	EXPECT_EQ((std::vector<std::string>{ "slot=big", "shared=s" }), feature_texts(cart.features()));
	// Offsets, lengths and flags are hexadecimal. Hash data reads R and the CRC, S and the SHA-1,
	// with "^" behind a bad dump and a lone "!" for a file without a dump. The second "rom"
	// region, of length 0x10, is the one reported above as duplicated: it is appended all the
	// same. The last line is the end entry that closes the part.
	EXPECT_EQ((std::vector<std::string>{
			"rom||0|4000|501",
			std::string("a.bin|R12345678S") + SHA_A + "^|0|2000|1000",
			"||2000|100|83",
			"||10|80|84",
			"||0|40|88",
			"|0xff|3000|20|5",
			"odd||0|100|1",
			"b.bin|!|0|100|0",
			"c.bin|!|0|100|0",
			"disks||0|1|4001",
			std::string("hd|S") + SHA_B + "|0|0|0",
			"rom||0|10|1",
			"||0|0|2" }), entry_texts(cart.rom_entries()));

	// no areas, no end entry
	const software_part &empty = alpha.parts().back();
	EXPECT_TRUE(empty.rom_entries().empty());
	EXPECT_EQ((std::vector<std::string>{ "shared=s" }), feature_texts(empty.features()));

	const software_info &beta = list.item("beta");
	EXPECT_EQ("alpha", beta.parent());
	EXPECT_EQ(SUPPORT_NO, beta.supported());
	EXPECT_EQ((std::vector<std::string>{ "flop||0|10|1", std::string("beta.img|R00000000S") + SHA_A + "|0|10|2140", "||0|0|2" }),
			entry_texts(beta.parts().front().rom_entries()));
}

// Compares the whole message vector of a case, so a missing, additional or reordered message fails
// it. File name and position are stripped first; another test covers those.
TEST(SoftlistParser, EveryProblemGivesItsLine)
{
	struct problem_case
	{
		std::string text;
		// Messages in the order the parser gives them; empty for a text that must be accepted in
		// silence.
		std::vector<std::string> messages;
	};
	// An opening tag alone: a case that uses it adds the contents and the closing tag itself.
	std::string const area = "<dataarea name=\"rom\" size=\"16\">";
	// An element refused for a missing attribute opens no context, so its children report too. The
	// part without an interface gives one line for itself, then one each for its feature, its
	// dataarea and the rom inside. An unknown attribute does not refuse the element: after
	// "colour" is reported, the item's info and sharedfeat are still examined as children of a
	// software element.
	problem_case const cases[] = {
		{ "<list><software name=\"a\"/></list>", { "Unknown tag: list" } },
		{ "<softwarelist foo=\"1\"/>", { "Unknown attribute: foo" } },
		{ "<softwarelist><bogus/></softwarelist>", { "Unknown tag: bogus" } },
		{ "<softwarelist><software><description>d</description><part name=\"p\" interface=\"i\"/></software></softwarelist>",
			// the refused description collects no text
			{ "No name defined for item", "Tag description found outside of software context", "Unexpected content", "Tag part found outside of software context" } },
		{ "<softwarelist><software name=\"a\" colour=\"red\"><info name=\"x\"/><sharedfeat value=\"v\"/><bogus/></software></softwarelist>",
			{ "Unknown attribute: colour", "Incomplete other_info definition", "Incomplete sharedfeat definition", "Unknown tag: bogus" } },
		{ "<softwarelist><software name=\"a\"><part name=\"p\"><feature name=\"f\" value=\"v\"/><dataarea name=\"r\" size=\"1\"><rom/></dataarea></part></software></softwarelist>",
			{ "Incomplete part definition", "Tag feature found outside of part context", "Tag dataarea found outside of part context", "Tag rom found outside of part context" } },
		{ in_part("<dataarea name=\"r\"/><diskarea/><feature name=\"f\"/><bogus/>"),
			{ "Incomplete dataarea definition", "Incomplete diskarea definition", "Incomplete feature definition", "Unknown tag: bogus" } },
		{ in_part("<dataarea name=\"r\" size=\"1\" endianness=\"middle\"/>"), { "Invalid dataarea endianness" } },
		{ in_part(area + "<rom name=\"x\"/><rom size=\"1\" crc=\"00000000\" sha1=\"" + SHA_A + "\"/><rom name=\"y\" size=\"1\" crc=\"00000000\"/><bogus/></dataarea>"),
			{ "Incomplete rom definition", "Rom name missing", "Incomplete rom hash definition", "Unknown tag: bogus" } },
		{ in_part("<diskarea name=\"d\"><disk name=\"x\"/><disk name=\"y\" status=\"nodump\"/><disk name=\"z\" sha1=\"" + std::string(SHA_A) + "\" size=\"1\"/></diskarea>"),
			{ "Incomplete disk definition", "Unknown attribute: size" } },
		{ in_part(area + "</dataarea>text<dipswitch><dipvalue/></dipswitch>"), { "Unexpected content" } },
		// a file piece before any area would be read as the part's first region
		{ in_part("<feature name=\"f\" value=\"v\"><rom name=\"x\" size=\"1\" status=\"nodump\"/></feature>"), { "ROM entry added in invalid context" } },
		// area names become region tags below the mounting device
		{ in_part("<dataarea name=\":maincpu\" size=\"1\"/><diskarea name=\"a^b\"/>"), { "Invalid dataarea name :maincpu", "Invalid dataarea name a^b" } },
		// deeper elements are ignored silently
		{ in_part(area + "<rom name=\"x\" size=\"1\" status=\"nodump\"><deeper><deepest/></deeper></rom></dataarea>"), { } },
	};
	for (const problem_case &c : cases)
	{
		softlist_test::parsed_list const list = parse_text(c.text);
		// A non-fatal check, so that one failing case does not hide the cases after it; the text
		// is printed because the cases have no names.
		EXPECT_EQ(c.messages, list.messages()) << c.text;
	}
}

// Looks at what is stored, not at what is reported: a faulty element can give a message and still
// leave an entry, and code walking the entries has to cope with that.
TEST(SoftlistParser, EntriesOfFaultyAndEdgeElements)
{
	struct entry_case
	{
		std::string contents;
		// The lines entry_texts should give for the part, the closing "||0|0|2" included.
		std::vector<std::string> entries;
	};
	// Numbers follow C prefixes: size "0x100" gives 100 in hexadecimal, and offset "010" is octal
	// and gives 8. Size "0x100000000" needs 33 bits and offset "-5" is negative, so both are
	// stored as 0. A ROM with a CRC but no SHA-1 keeps its entry with empty hash data. In the disk
	// case, a missing writeable and writeable="no" give the same flags, 10.
	entry_case const cases[] = {
		// a region and its ROM appended whatever the messages said
		{ "<dataarea name=\"r\" size=\"0x100\" width=\"12\" endianness=\"big\"><rom name=\"x\" size=\"1\" crc=\"00000000\"/></dataarea>",
			{ "r||0|100|401", "x||0|1|0", "||0|0|2" } },
		// a negative or out-of-range number counts as none; text that is no number is 0
		{ "<dataarea name=\"r\" size=\"-1\"><rom name=\"x\" size=\"0x100000000\" offset=\"-5\" status=\"nodump\"/><rom name=\"y\" size=\"junk\" offset=\"010\" status=\"nodump\"/></dataarea>",
			{ "r||0|0|1", "x|!|0|0|0", "y|!|8|0|0", "||0|0|2" } },
		// inside any area element of the part, after whatever came last
		{ "<dataarea name=\"r\" size=\"2\"/><feature name=\"f\" value=\"v\"><rom name=\"x\" size=\"1\" status=\"nodump\" loadflag=\"load32_byte\"/></feature>",
			{ "r||0|2|1", "x|!|0|1|3000", "||0|0|2" } },
		{ "<dataarea name=\"r\" size=\"2\"><rom name=\"x\" size=\"1\" status=\"nodump\" loadflag=\"load16_word_swap\"/><rom name=\"y\" size=\"1\" status=\"nodump\" loadflag=\"load32_word\"/><rom size=\"1\" loadflag=\"reload_plain\"/></dataarea>",
			{ "r||0|2|1", "x|!|0|1|140", "y|!|0|1|2100", "||0|1|3", "||0|0|2" } },
		{ "<diskarea name=\"d\"><disk name=\"a\" sha1=\"abc\" status=\"baddump\"/><disk name=\"b\" sha1=\"abc\" status=\"nodump\" writeable=\"no\"/></diskarea>",
			{ "d||0|1|4001", "a|Sabc^|0|0|10", "b|Sabc!|0|0|10", "||0|0|2" } },
	};
	for (const entry_case &c : cases)
	{
		softlist_test::parsed_list const list = parse_text(in_part(c.contents));
		// Fatal, because calling front() on an empty list in the next line would be undefined.
		ASSERT_EQ(1U, list.items.size()) << c.contents;
		EXPECT_EQ(c.entries, entry_texts(list.items.front().parts().front().rom_entries())) << c.contents;
	}
}

TEST(SoftlistParser, TextsSupportAndSharedFeatures)
{
	// The second description reaches the parser as plain text, a CDATA section and an entity,
	// which must be joined to "two & " with the trailing blank kept. The sharedfeat stands between
	// the two parts on purpose, since its position decides which of them receives it.
	softlist_test::parsed_list const list = parse_text(
			"<softwarelist name=\"t\" description=\"\">"
			"<software name=\"a\" supported=\"YES\"><description>one</description><description>t<![CDATA[w]]>o &amp; </description>"
			"<part name=\"first\" interface=\"i\"/><sharedfeat name=\"late\" value=\"\"/><part name=\"second\" interface=\"i\"/></software>"
			"<software name=\"b\" supported=\"\"/><software name=\"c\" supported=\"partial\"/></softwarelist>");
	// Neither the repeated description nor the empty attribute values count as problems.
	EXPECT_EQ("", list.errors);
	EXPECT_EQ("", list.description);
	const software_info &a = list.item("a");
	// a repeated element overwrites; pieces are kept verbatim
	EXPECT_EQ("two & ", a.long_name());
	EXPECT_EQ(SUPPORT_YES, a.supported());
	// An empty value reads as supported, as does the upper-case "YES" of the first item.
	EXPECT_EQ(SUPPORT_YES, list.item("b").supported());
	EXPECT_EQ(SUPPORT_PARTIAL, list.item("c").supported());
	// a shared feature reaches only the parts that end after it
	EXPECT_TRUE(a.parts().front().features().empty());
	// An empty value is a valid one and prints as nothing behind the equals sign; it is a
	// sharedfeat lacking a name or value attribute that gets refused.
	EXPECT_EQ((std::vector<std::string>{ "late=" }), feature_texts(a.parts().back().features()));
}

TEST(SoftlistParser, ErrorLinesCarryFileLineAndColumn)
{
	std::string text = "<softwarelist name=\"mylist\">\n";
	for (int line = 2; line < 12; ++line)
		text += "\n";
	text += "    <foo/>\n</softwarelist>\n";
	softlist_test::parsed_list const list = parse_text(text, "mylist.xml");
	EXPECT_EQ("mylist.xml(12.4): Unknown tag: foo\n", list.errors);
}

// the fixture list in UTF-16 and UTF-32 with their marks, either order, reads as it does in UTF-8
TEST(SoftlistParser, EveryMarkReadsAsTheFixture)
{
	std::string const text = fixture("parts.xml");
	// The UTF-8 reading serves as the reference, so this test needs no expected texts of its own
	// and follows the fixture when that changes.
	softlist_test::parsed_list const plain = parse_text(text, "parts.xml");
	// Bytes in a code unit: 2 for UTF-16, 4 for UTF-32.
	for (int width : { 2, 4 })
	{
		for (bool big : { false, true })
		{
			std::string wide;
			// the fixture is ASCII: each byte is a character, after the mark
			for (std::size_t i = 0; i <= text.size(); ++i)
			{
				// Index 0 yields the byte order mark and index i the character i - 1, which is why
				// the loop runs up to and including text.size(). The cast to an unsigned byte
				// keeps a negative char from widening into a huge code point.
				const char32_t unit = i ? char32_t(u8(text[i - 1])) : char32_t(0xfeff);
				// Writes the unit byte by byte in the chosen order. With a width of 2 the mark
				// 0xfeff becomes fe ff when big and ff fe when little; with a width of 4 two zero
				// bytes go in front or behind.
				for (int b = 0; b < width; ++b)
					wide += char((unit >> (8 * (big ? (width - 1 - b) : b))) & 0xff);
			}
			softlist_test::parsed_list const list = parse_text(wide, "parts.xml");
			// The error lines contain positions, so this also requires columns to count
			// characters, not the bytes of the wider encoding.
			EXPECT_EQ(plain.errors, list.errors) << width << big;
			EXPECT_EQ(plain.description, list.description) << width << big;
			EXPECT_EQ(plain.items.size(), list.items.size()) << width << big;
		}
	}
}

// Reading stops at the syntax error, at the line xmllint names; the items
// completed before it stay.
TEST(SoftlistParser, CutFileKeepsEarlierItems)
{
	std::string const whole = fixture("parts.xml");
	// The cut falls inside the second item, after its opening tag and before its description, so
	// several elements are still open where the text ends.
	std::string const cut = whole.substr(0, whole.find("<description>Beta"));
	vexo_test::temp_dir dir("softcut");
	std::string const path = dir.write("cut.xml", cut);
	// Error output is merged into the captured text, as the line number wanted here is part of a
	// diagnostic.
	std::string const lint = vexo_test::run("xmllint --noout " + vexo_test::quote(path) + " 2>&1").output;
	// "path:LINE: parser error : ..."
	std::string::size_type const after_path = lint.find(':');
	ASSERT_NE(std::string::npos, after_path) << lint;
	// Takes the digits between the first two colons: "dir/cut.xml:31: parser error" gives "31".
	// This relies on the temporary path having no colon in it.
	std::string const lint_line = lint.substr(after_path + 1, lint.find(':', after_path + 1) - after_path - 1);

	softlist_test::parsed_list const list = parse_text(cut, "cut.xml");
	// Parsed under the name "cut.xml" too, so that its lines carry the same prefix and can be
	// compared as the beginning of the cut list's errors.
	softlist_test::parsed_list const whole_list = parse_text(whole, "cut.xml");
	// the whole file's own three lines, then the syntax error's
	ASSERT_TRUE(list.errors.starts_with(whole_list.errors)) << list.errors;
	std::string const last = list.errors.substr(whole_list.errors.size());
	// The name "cut.xml" has a dot at index 3 and the bracket at index 7, so the search starts at
	// 8 to find the dot between line and column. From "cut.xml(31.5): ..." this keeps
	// "cut.xml(31.", leaving the column uncompared.
	EXPECT_EQ("cut.xml(" + lint_line + ".", last.substr(0, last.find('.', 8) + 1)) << lint;
	EXPECT_TRUE(last.ends_with("): no element found\n")) << last;
	EXPECT_EQ(1, std::count(last.begin(), last.end(), '\n')) << last;
	// The second item counts although its closing tag was never read: it joins the list before it
	// is complete.
	ASSERT_EQ(2U, list.items.size());
	// The same 13 entries that the first test spells out, end entry included.
	EXPECT_EQ(13U, list.items.front().parts().front().rom_entries().size());
}

// a list that stops inside a part (here at a mismatched tag) leaves that part
// ended, so a walk of its entries stops at its end rather than past it
TEST(SoftlistParser, PartTheReaderStopsInIsEnded)
{
	std::string const text = std::string("<softwarelist name=\"t\"><software name=\"item\"><description>d</description>")
			+ "<part name=\"p\" interface=\"i\"><dataarea name=\"rom\" size=\"16\">"
			+ "<rom name=\"a.bin\" size=\"16\" crc=\"12345678\" sha1=\"" + SHA_A + "\"/></dataarea>"
			+ "<mataarea name=\"odd\" size=\"16\"></dataarea></part></software></softwarelist>";
	softlist_test::parsed_list const list = parse_text(text);
	// A search instead of an exact comparison, as the unknown tag may add a line of its own ahead
	// of the syntax error.
	EXPECT_NE(std::string::npos, list.errors.find("mismatched tag")) << list.errors;
	ASSERT_EQ(1U, list.items.size());
	std::vector<rom_entry> const &entries = list.items.front().parts().front().rom_entries();
	// The region, a.bin and the end entry. The last one has to be supplied without the part's
	// closing tag, which the reader never reaches.
	ASSERT_EQ(3U, entries.size());
	EXPECT_EQ(ROMENTRYTYPE_REGION, entries.front().type());
	EXPECT_EQ(ROMENTRYTYPE_END, entries.back().type());
}
