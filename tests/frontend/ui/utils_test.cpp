// The selection records and the text helpers: the software record from a
// parsed list item, the system record, the four helpers, and the line reader
// over lines of any length, line ends and byte order marks.
#include "ui/utils.h"

#include "device/gamedrv.h"
#include "machine/drivenum.h"
#include "machine/fileio.h"

#include "media/softlist/softlist_test_support.h"
#include "test_tempdir.h"

#include "test_systems.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ui_test::system_named;

TEST(SelectionRecords, SoftwareRecordTakesTheItemPartAndFirstUsage)
{
	softlist_test::parsed_list const list = softlist_test::parse_text(
			"<softwarelist name=\"carts\" description=\"Carts\">"
			"<software name=\"game2\" cloneof=\"game\" supported=\"partial\">"
			"<description>Game II</description><year>1999</year><publisher>Maker</publisher>"
			"<info name=\"serial\" value=\"X-1\"/><info name=\"usage\" value=\"first\"/><info name=\"usage\" value=\"second\"/>"
			"<part name=\"cart\" interface=\"cart_if\"><dataarea name=\"rom\" size=\"4\"><rom name=\"a\" size=\"4\" crc=\"00000000\" sha1=\"0000000000000000000000000000000000000000\"/></dataarea></part>"
			"</software>"
			"<software name=\"plain\" supported=\"no\"><description>Plain</description><year>2000</year><publisher>P</publisher>"
			"<part name=\"flop1\" interface=\"floppy\"><dataarea name=\"rom\" size=\"4\"><rom name=\"b\" size=\"4\" crc=\"00000000\" sha1=\"0000000000000000000000000000000000000000\"/></dataarea></part>"
			"</software></softwarelist>");
	ASSERT_EQ("", list.errors);
	game_driver const &system = system_named("coh1002m");

	software_info const &clone = list.item("game2");
	// The last three arguments come from the caller, not from the item: they end up in list_name,
	// instance_name and device_type_name, while the part supplies part_name and interface_name.
	ui_software_info const a(clone, clone.parts().front(), system, "carts", "cart1", "cartridge");
	EXPECT_EQ("game2", a.short_name);
	EXPECT_EQ("Game II", a.long_name);
	EXPECT_EQ("game", a.parent_name);
	EXPECT_EQ("1999", a.year);
	EXPECT_EQ("Maker", a.publisher);
	// Support is kept as a number: partial gives 1 here, no gives 2 below, and records without a
	// software item hold 0.
	EXPECT_EQ(1, a.support);
	EXPECT_EQ("cart", a.part_name);
	EXPECT_EQ(&system, a.driver);
	EXPECT_EQ("carts", a.list_name);
	EXPECT_EQ("cart_if", a.interface_name);
	EXPECT_EQ("cart1", a.instance_name);
	EXPECT_EQ(0, a.start_empty);
	// The parent is known by its short name alone: the constructor receives just the clone, and
	// the list has no item named game to look a title up in.
	EXPECT_EQ("", a.parent_long_name);
	EXPECT_EQ("first", a.usage);
	EXPECT_EQ("cartridge", a.device_type_name);
	EXPECT_FALSE(a.available);

	software_info const &plain = list.item("plain");
	ui_software_info const b(plain, plain.parts().front(), system, "carts", "flop", "floppydisk");
	EXPECT_EQ(2, b.support);
	EXPECT_EQ("", b.usage);
	EXPECT_EQ("", b.parent_name);

	// copies carry every field
	ui_software_info c = a;
	// d is moved from the copy c, so a field dropped by either operation shows up in d; c is not
	// read again, as moved-from strings hold unspecified text.
	ui_software_info const d = std::move(c);
	EXPECT_EQ("first", d.usage);
	EXPECT_EQ("cart1", d.instance_name);
}

TEST(SelectionRecords, SystemAndDefaultRecords)
{
	game_driver const &system = system_named("coh1002m");
	ui_software_info const whole(system);
	EXPECT_EQ(system.name, whole.short_name);
	EXPECT_STREQ(system.type.fullname(), whole.long_name.c_str());
	EXPECT_EQ(&system, whole.driver);
	EXPECT_EQ(1, whole.start_empty);
	EXPECT_TRUE(whole.available);
	EXPECT_EQ(0, whole.support);
	for (const std::string *field : { &whole.part_name, &whole.list_name, &whole.instance_name, &whole.device_type_name, &whole.usage, &whole.parent_name })
		EXPECT_EQ("", *field);

	// There are no arguments to take values from here, so the zeros, false and null must come from
	// the type's own initialisers.
	ui_software_info const blank;
	EXPECT_EQ(nullptr, blank.driver);
	EXPECT_EQ(0, blank.start_empty);
	EXPECT_EQ(0, blank.support);
	EXPECT_FALSE(blank.available);
	EXPECT_EQ("", blank.short_name);

	ui_system_info const entry(system, driver_list::find(system.name), true);
	EXPECT_EQ(&system, entry.driver);
	EXPECT_EQ(driver_list::find("coh1002m"), entry.index);
	EXPECT_TRUE(entry.available);
	EXPECT_TRUE(entry.search_short_name.empty() && entry.search_description.empty() && entry.search_manufacturer_description.empty());
}

TEST(SelectionTextHelpers, CaseTable)
{
	// The cut can fall inside the text: "a\nb\nc" loses what follows its last newline, and
	// "x\ry\n" is cut back to the carriage return.
	struct trim_case { const char *text; const char *expected; };
	for (trim_case const &c : std::vector<trim_case>{
			{ "a\r\n", "a" }, { "a\nb", "a" }, { "a\n", "a" }, { "a\r", "a" }, { "plain", "plain" }, { "", "" },
			{ "x\ry\n", "x" }, { "a\nb\nc", "a\nb" } })
	{
		std::string buffer(c.text);
		char *const result = chartrimcarriage(buffer.data());
		// The same pointer comes back. A cut ends the text with a zero byte, so buffer.size() is
		// stale and result is compared as a C string.
		EXPECT_EQ(buffer.data(), result);
		EXPECT_STREQ(c.expected, result) << '"' << c.text << '"';
	}

	EXPECT_STREQ("", strensure(nullptr));
	char const *const text = "kept";
	EXPECT_EQ(text, strensure(text));

	// The result counts the characters after the first point, so "1.2.3" gives 3 for "2.3"; text
	// without a point gives 1, not 0.
	struct precision_case { const char *text; int expected; };
	for (precision_case const &c : std::vector<precision_case>{
			{ "1.25", 2 }, { "1.", 0 }, { "7", 1 }, { "0.001", 3 }, { "", 1 }, { "1.2.3", 3 } })
		EXPECT_EQ(c.expected, getprecisionchr(c.text)) << c.text;

	// Empty pieces are dropped, so a token's place in the result does not tell its field: "a,,b"
	// puts b second, though it is the third field.
	struct token_case { const char *text; char sep; std::vector<std::string> expected; };
	for (token_case const &c : std::vector<token_case>{
			{ "a,b,c", ',', { "a", "b", "c" } },
			{ "a,,b", ',', { "a", "b" } },
			{ ",a,", ',', { "a" } },
			{ "", ',', { } },
			{ ",,,", ',', { } },
			{ "one", ',', { "one" } },
			{ "a b;c", ';', { "a b", "c" } } })
	{
		std::vector<std::string> const tokens = tokenize(c.text, c.sep);
		EXPECT_EQ(c.expected, tokens) << '"' << c.text << '"';
		EXPECT_GE(tokens.capacity(), 64U);
	}
}

TEST(SelectionTextHelpers, LineReaderTakesWholeLines)
{
	vexo_test::temp_dir folder("uilines");
	std::string const long_line(1000, 'x');
	// The zero byte is appended separately, since building the string from a literal such as
	// "a\0b" would stop at the zero.
	std::string with_zero("a");
	with_zero.push_back('\0');
	with_zero += "b";
	// The byte order mark is a literal of its own because a hex escape takes in all hex digits
	// that follow: joined on, the f of first would extend \xbf.
	std::string const text = "\xef\xbb\xbf" "first\r\n" + long_line + "\n[" + long_line + "\r\nlone\rmid\n\n" + with_zero + "\nlast";
	folder.write("lines.txt", text);

	emu_file file(folder.path(), OPEN_FLAG_READ);
	ASSERT_EQ(osd_file::error::NONE, file.open("lines.txt"));
	std::vector<std::string> lines;
	unsigned number = 0;
	for (std::string line; ui::read_text_line(file, line, number); )
		lines.push_back(line);
	// the line holding a zero byte is passed over alone, and said, and counts
	std::vector<std::string> const expected{ "first", long_line, '[' + long_line, "lone", "mid", "", "last" };
	EXPECT_EQ(expected, lines);
	// Eight lines are counted though seven are returned, because the skipped one has its number
	// too; number therefore matches the position in the file.
	EXPECT_EQ(8U, number);
}

} // anonymous namespace
