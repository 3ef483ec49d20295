// Item names as users type them, checked against grep's reading of the same
// rule, and the records' look-ups by part name and interface.
#include "softlist_test_support.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using softlist_test::parse_text;

// Checks the name rules and record look-ups that mounting an item rests on. Typed identifiers are
// split by software_name_parse, first against a table and then against grep on generated names.
// The record tests parse a small list or build a part directly, and query it by part name,
// interface and feature. The last test covers which names is_plain_path_name accepts as a single
// path component.
TEST(SoftwareNameParse, SplitsListItemAndPart)
{
	struct name_case
	{
		const char *identifier;
		const char *list;
		const char *item;
		const char *part;
	};
	// One word is the item, two are item and part, three are list, item and part. Further colons
	// stay in the part, so "a:b:c:d" gives part "c:d".
	name_case const cases[] = {
		{ "puzzle", "", "puzzle", "" },
		{ "puzzle:cart2", "", "puzzle", "cart2" },
		{ "gen:puzzle:cart2", "gen", "puzzle", "cart2" },
		{ "a:b:c:d", "a", "b", "c:d" },
		{ "A_1:z9", "", "A_1", "z9" },
	};
	for (const name_case &c : cases)
	{
		// Filled beforehand so that a missing list or part must be stored as empty, not merely
		// left alone.
		std::string list = "old", item = "old", part = "old";
		EXPECT_TRUE(software_name_parse(c.identifier, &list, &item, &part)) << c.identifier;
		EXPECT_EQ(c.list, list) << c.identifier;
		EXPECT_EQ(c.item, item) << c.identifier;
		EXPECT_EQ(c.part, part) << c.identifier;
	}
	// outputs not asked for are not stored
	std::string item;
	EXPECT_TRUE(software_name_parse("gen:puzzle:cart2", nullptr, &item, nullptr));
	EXPECT_EQ("puzzle", item);

	// Empty words, spaces, hyphens and non-ASCII bytes are refused, and a refused name leaves the
	// outputs as they were.
	for (const char *bad : { ":x", "x:", "a::b", "a b", "a-b", "", ":", "a:\xc3\xa9" })
	{
		std::string list = "l", name = "n", part = "p";
		EXPECT_FALSE(software_name_parse(bad, &list, &name, &part)) << bad;
		EXPECT_EQ("l", list);
		EXPECT_EQ("n", name);
		EXPECT_EQ("p", part);
	}
}

TEST(SoftwareNameParse, AgreesWithGrepOnGeneratedNames)
{
	// The fixed seed gives the same names on each run, so a mismatch can be repeated.
	std::mt19937 random(67);
	static constexpr char alphabet[] = "aZ9_:- .";
	std::vector<std::string> names;
	for (int i = 0; i < 3000; ++i)
	{
		std::string name;
		// Lengths run from 1 to 7, so no empty name is generated.
		int const length = 1 + int(random() % 7);
		for (int j = 0; j < length; ++j)
			name.push_back(alphabet[random() % (sizeof(alphabet) - 1)]);
		names.push_back(name);
	}
	std::string all;
	for (const std::string &name : names)
		all += name + '\n';
	vexo_test::temp_dir dir("swnames");
	std::string const path = dir.write("names.txt", all);
	// The C locale limits alnum to ASCII. With -n each match is prefixed by its line number, which
	// leads back to the name.
	vexo_test::command_result const grep = vexo_test::run("LC_ALL=C grep -n -E '^[[:alnum:]_]+(:[[:alnum:]_]+)*$' " + vexo_test::quote(path));
	// grep exits with 0 for matches and 1 for none; higher values mean an error.
	ASSERT_LE(grep.status, 1);
	std::vector<bool> expected(names.size(), false);
	std::istringstream lines(grep.output);
	// For a line "12:aZ" the text before the first colon is 12, so entry 11 is marked. Colons in
	// the name itself come later and don't matter.
	for (std::string line; std::getline(lines, line); )
		expected[std::stoul(line.substr(0, line.find(':'))) - 1] = true;

	int accepted = 0;
	for (std::size_t i = 0; i < names.size(); ++i)
	{
		EXPECT_EQ(bool(expected[i]), software_name_parse(names[i])) << names[i];
		accepted += expected[i] ? 1 : 0;
	}
	// both outcomes are well represented
	EXPECT_GT(accepted, 200);
	EXPECT_LT(accepted, 2800);
}

TEST(SoftwareRecords, InterfacesPartsAndFeatures)
{
	softlist_test::parsed_list const list = parse_text(
			"<softwarelist name=\"t\">"
			"<software name=\"one\"><sharedfeat name=\"f\" value=\"shared\"/>"
			"<part name=\"p1\" interface=\"a\"><feature name=\"f\" value=\"own\"/></part>"
			"<part name=\"p2\" interface=\"b\"/><part name=\"p3\" interface=\"ab\"/></software>"
			"</softwarelist>");
	ASSERT_EQ("", list.errors);
	const software_info &one = list.item("one");
	const software_part &p1 = one.parts().front();
	const software_part &p3 = one.parts().back();

	struct membership_case
	{
		const software_part *part;
		const char *list;
		bool member;
	};
	// List entries are compared whole: "ab" is not found in "abc" or "xab". A trailing comma does
	// no harm, but a space counts, so "b, a" doesn't contain "a".
	membership_case const cases[] = {
		{ &p3, "xy,ab", true }, { &p3, "abc", false }, { &p3, "xab", false }, { &p3, "ab,", true },
		{ &p3, "a,b", false }, { &p1, "a", true }, { &p1, "b, a", false }, { &p1, "", false },
	};
	for (const membership_case &c : cases)
		EXPECT_EQ(c.member, c.part->matches_interface(c.list)) << c.part->interface() << " in " << c.list;

	// An empty name takes the first part that fits. If a name and an interface are both given,
	// both must match.
	EXPECT_EQ(&p1, one.find_part(""));
	EXPECT_EQ(nullptr, one.find_part("p9"));
	EXPECT_EQ("p2", one.find_part("", "b")->name());
	EXPECT_EQ(nullptr, one.find_part("p1", "b"));
	// Only matching parts count: "a" fits p1 alone, since p3's "ab" is another interface, while
	// "a,b" fits p1 and p2.
	EXPECT_FALSE(one.has_multiple_parts("a"));
	EXPECT_TRUE(one.has_multiple_parts("a,b"));

	// the part's own feature before the shared copy
	EXPECT_STREQ("own", p1.feature("f"));
	EXPECT_STREQ("shared", p3.feature("f"));
	EXPECT_EQ(nullptr, p3.feature("F"));
}

TEST(SoftwareRecords, PartWithoutInterfaceMatchesEveryList)
{
	std::list<software_info> items;
	software_info &info = items.emplace_back("x", "", "yes");
	software_part const part(info, "p", "");
	EXPECT_TRUE(part.matches_interface(""));
	EXPECT_TRUE(part.matches_interface("any,thing"));
}

TEST(PlainPathName, RefusesWhatIsNoSingleComponent)
{
	// Position matters: "x~" passes and "~home" does not, just as "sock.et" passes and "socket.x"
	// does not.
	for (const char *good : { "puzzle", "a.bin", "my game (v1)", "x~", "sock.et" })
		EXPECT_TRUE(is_plain_path_name(good)) << good;
	for (const char *bad : { "", ".", "..", "a/b", "a\\b", "c:", "~home", "$HOME", "socket.x", "domain.y", "/abs" })
		EXPECT_FALSE(is_plain_path_name(bad)) << bad;
	// The explicit length keeps the zero byte inside the view; a plain C string would end after
	// "a" and be accepted.
	EXPECT_FALSE(is_plain_path_name(std::string_view("a\0b", 3)));
}
