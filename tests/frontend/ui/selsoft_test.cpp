// The software chooser's list over "uisoft": which items are listed, the
// parents' titles of clones, availability by the list's folder, family
// order, the filters' values, and the search's penalties and order.
#include "ui/selsoft.h"

#include "emuopts.h"
#include "gamedrv.h"
#include "osdoptions.h"

#include "corestr.h"
#include "unicode.h"

#include "test_systems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using ui::menu_select_software;
namespace fs = std::filesystem;

constexpr char LIST_A[] = R"(<?xml version="1.0"?>
<softwarelist name="uisoft_a" description="Soft A">
	<software name="kidj" cloneof="kid">
		<description>Kid Quest (Japan)</description>
		<year>1991</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="kid">
		<description>Kid Quest</description>
		<year>1990</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="puzzle">
		<description>Puzzle Kid</description>
		<year>1992</year>
		<publisher>Bolt</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="zeta" cloneof="missing">
		<description>Alpha Zeta</description>
		<year>1993</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="palonly">
		<description>Hidden Parent</description>
		<year>1994</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart">
			<feature name="compatibility" value="PAL"/>
		</part>
	</software>
	<software name="palclone" cloneof="palonly">
		<description>Other Hidden</description>
		<year>1994</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="notntsc">
		<description>Not For This One</description>
		<year>1994</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart">
			<feature name="incompatibility" value="NTSC"/>
		</part>
	</software>
	<software name="floppy">
		<description>Floppy Only</description>
		<year>1995</year>
		<publisher>Acme</publisher>
		<part name="flop" interface="floppy"/>
	</software>
	<software name="UPPER">
		<description>Upper Game</description>
		<year>1996</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="beta">
		<description>beta Blast</description>
		<year>1997</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="betab" cloneof="beta">
		<description>Beta Blast (Alt)</description>
		<year>1997</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="betaa" cloneof="beta">
		<description>Aardvark Beta</description>
		<year>1997</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart"/>
	</software>
</softwarelist>
)";

constexpr char LIST_B[] = R"(<?xml version="1.0"?>
<softwarelist name="uisoft_b" description="Soft B">
	<software name="puzzle">
		<description>Puzzle Kid (Disk)</description>
		<year>1992</year>
		<publisher>Bolt</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="folder">
		<description>Folder Game</description>
		<year>1998</year>
		<publisher>Cone</publisher>
		<part name="cart" interface="testcart"/>
	</software>
</softwarelist>
)";

// hash and rom folders of the test's own, removed with it
class selsoft_test : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_root = fs::temp_directory_path() / ("vexo_selsoft_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::remove_all(m_root);
		fs::create_directories(m_root / "hash");
		fs::create_directories(m_root / "roms1");
		fs::create_directories(m_root / "roms2");
		write(m_root / "hash" / "uisoft_a.xml", LIST_A);
		write(m_root / "hash" / "uisoft_b.xml", LIST_B);
		m_options.set_value(OPTION_HASHPATH, (m_root / "hash").string(), OPTION_PRIORITY_CMDLINE);
		m_options.set_value(OPTION_MEDIAPATH, (m_root / "roms1").string() + ";" + (m_root / "roms2").string(), OPTION_PRIORITY_CMDLINE);
	}

	void TearDown() override { fs::remove_all(m_root); }

	static void write(const fs::path &path, const char *text)
	{
		fs::create_directories(path.parent_path());
		std::ofstream(path) << text;
	}

	void build()
	{
		menu_select_software::build_software_list(ui_test::system_named("uisoft"), m_options, m_items, m_values,
				[this] (const char *list) { m_seen.emplace_back(list); });
	}

	const ui_software_info *record(const std::string &list, const std::string &name) const
	{
		const auto found = std::find_if(m_items.begin(), m_items.end(),
				[&] (const ui_software_info &info) { return (info.list_name == list) && (info.short_name == name); });
		return (found != m_items.end()) ? &*found : nullptr;
	}

	fs::path m_root;
	emu_options m_options;
	std::vector<ui_software_info> m_items;
	ui::software_filter_data m_values;
	std::vector<std::string> m_seen;
};

TEST_F(selsoft_test, lists_what_the_system_runs_in_family_order)
{
	build();
	ASSERT_FALSE(m_items.empty());
	EXPECT_EQ(1, m_items[0].start_empty);
	EXPECT_EQ("uisoft", m_items[0].short_name);

	// incompatible parts and parts no image device takes are left out; the
	// parent that is not listed still titles its clone
	std::vector<std::string> order;
	for (std::size_t i = 1; i < m_items.size(); ++i)
		order.push_back(m_items[i].list_name + ":" + m_items[i].short_name);
	const std::vector<std::string> expected{
			"uisoft_a:zeta",
			"uisoft_a:beta", "uisoft_a:betaa", "uisoft_a:betab",
			"uisoft_b:folder",
			"uisoft_a:palclone",
			"uisoft_a:kid", "uisoft_a:kidj",
			"uisoft_a:puzzle", "uisoft_b:puzzle",
			"uisoft_a:UPPER" };
	EXPECT_EQ(expected, order);

	struct parent_case { const char *name; const char *parent; const char *parent_long; };
	const parent_case parents[] = {
			{ "kidj", "kid", "Kid Quest" },         // listed before its parent
			{ "zeta", "missing", "" },              // parent in no list: still a clone by its parent name
			{ "palclone", "palonly", "Hidden Parent" },
			{ "betab", "beta", "beta Blast" },
			{ "kid", "", "" } };
	for (const parent_case &c : parents)
	{
		SCOPED_TRACE(c.name);
		const ui_software_info *const info = record("uisoft_a", c.name);
		ASSERT_NE(nullptr, info);
		EXPECT_EQ(c.parent, info->parent_name);
		EXPECT_EQ(c.parent_long, info->parent_long_name);
	}

	// every record names the slot that takes it
	for (std::size_t i = 1; i < m_items.size(); ++i)
	{
		EXPECT_EQ("cartridge", m_items[i].instance_name);
		EXPECT_EQ(&ui_test::system_named("uisoft"), m_items[i].driver);
		EXPECT_EQ(0, m_items[i].start_empty);
	}

	EXPECT_EQ((std::vector<std::string>{ "uisoft_a", "uisoft_b" }), m_seen);
	EXPECT_EQ((std::vector<std::string>{ "uisoft_a", "uisoft_b" }), m_values.list_names());
	EXPECT_EQ((std::vector<std::string>{ "Soft A", "Soft B" }), m_values.list_descriptions());
	const std::vector<std::string> &years = m_values.years();
	EXPECT_NE(years.end(), std::find(years.begin(), years.end(), "1998"));
	EXPECT_EQ(years.end(), std::find(years.begin(), years.end(), "1995")); // only the floppy item's
	const std::vector<std::string> &publishers = m_values.publishers();
	EXPECT_NE(publishers.end(), std::find(publishers.begin(), publishers.end(), "Cone"));
	EXPECT_EQ(1U, m_values.device_types().size());
}

TEST_F(selsoft_test, availability_by_the_lists_folder)
{
	// the second rompath folder counts as well; names lose their extension
	// and are lower-cased, so an upper-case short name never matches
	write(m_root / "roms1" / "uisoft_a" / "PUZZLE.BIN", "x");
	write(m_root / "roms1" / "uisoft_a" / "UPPER.bin", "x");
	write(m_root / "roms1" / "uisoft_a" / "upper.zip", "x");
	write(m_root / "roms2" / "uisoft_a" / "kidj.7z", "x");
	write(m_root / "roms2" / "uisoft_b" / "folder" / "f.bin", "x");
	write(m_root / "roms2" / "beta.zip", "x"); // not in a list's folder
	write(m_root / "roms2" / "uisoft_c" / "zeta.zip", "x"); // no such list
	build();

	std::vector<std::string> available;
	for (const ui_software_info &info : m_items)
		if (info.available && !info.start_empty)
			available.push_back(info.list_name + ":" + info.short_name);
	std::sort(available.begin(), available.end());
	EXPECT_EQ((std::vector<std::string>{ "uisoft_a:kidj", "uisoft_a:puzzle", "uisoft_b:folder" }), available);
}

TEST_F(selsoft_test, availability_looks_only_into_plain_list_folders)
{
	// a list name that is not one path component is never a folder to read
	write(m_root / "roms1" / "x" / "kid.zip", "x");
	build();
	for (ui_software_info &info : m_items)
		if (info.short_name == "kid")
			info.list_name = "roms1/x";
	const std::vector<std::string> lists{ "roms1/x", "..", "" };
	menu_select_software::mark_available((m_root.string() + "/;" + (m_root / "roms1").string()).c_str(), lists, m_items);
	for (const ui_software_info &info : m_items)
		EXPECT_FALSE(info.available && !info.start_empty) << info.short_name;
}

std::u32string key(const std::string &text)
{
	return ustr_from_utf8(normalize_unicode(text, unicode_normalization_form::D, true));
}

ui_software_info named(const std::string &short_name, const std::string &long_name)
{
	ui_software_info info;
	info.short_name = short_name;
	info.long_name = long_name;
	return info;
}

TEST(selsoft_search, penalties_in_order_ties_in_list_order)
{
	// 300 records, many with equal names, so that ties are common
	std::vector<ui_software_info> items;
	for (int i = 0; i < 300; ++i)
		items.push_back(named("s" + std::to_string(i % 37), "Title " + std::to_string(i % 11)));
	items.push_back(named("Straße", "Zzz"));

	std::vector<menu_select_software::search_item> search;
	for (const char *text : { "s12", "title 3", "qqqq", "STRASSE", "straße" })
	{
		SCOPED_TRACE(text);
		menu_select_software::find_matches(text, items, search);
		ASSERT_EQ(items.size(), search.size());

		// what a plain loop gives: the scores of both keys, stably sorted
		const std::u32string k = key(text);
		std::vector<std::pair<double, const ui_software_info *> > plain;
		for (const ui_software_info &info : items)
		{
			double p = util::edit_distance(k, key(info.short_name));
			if (p != 0.0)
				p = std::min(p, util::edit_distance(k, key(info.long_name)));
			plain.emplace_back(p, &info);
		}
		std::stable_sort(plain.begin(), plain.end(), [] (const auto &a, const auto &b) { return a.first < b.first; });
		for (std::size_t i = 0; i < plain.size(); ++i)
		{
			ASSERT_EQ(plain[i].second, &search[i].record()) << i;
			ASSERT_EQ(plain[i].first, search[i].penalty()) << i;
		}
	}

	// a key resembling nothing still ranks every record: no threshold
	menu_select_software::find_matches("\xe2\x98\x83", items, search);
	EXPECT_EQ(items.size(), search.size());
}

TEST(selsoft_search, a_short_name_match_scores_zero)
{
	std::vector<ui_software_info> items{ named("puzzle", "Nothing Alike"), named("kid", "Puzzle"), named("Puzzle", "Other") };
	std::vector<menu_select_software::search_item> search;
	menu_select_software::find_matches("PUZZLE", items, search);
	ASSERT_EQ(3U, search.size());
	// both short names fold to the key; the long name alike is 0 as well
	EXPECT_EQ(0.0, search[0].penalty());
	EXPECT_EQ(0.0, search[1].penalty());
	EXPECT_EQ(0.0, search[2].penalty());
	EXPECT_EQ(&items[0], &search[0].record());
	EXPECT_EQ(&items[1], &search[1].record());
	EXPECT_EQ(&items[2], &search[2].record());

	menu_select_software::search_item item(named("abc", "abd"));
	EXPECT_EQ(1.0, item.penalty());
	item.set_penalty(key("abc"));
	EXPECT_EQ(0.0, item.penalty());
	item.set_penalty(key("abd"));
	EXPECT_EQ(0.0, item.penalty());
	item.set_penalty(key("xyz"));
	EXPECT_EQ(1.0, item.penalty());
}

} // anonymous namespace
