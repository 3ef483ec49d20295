// The software chooser's list over "uisoft": which items are listed, the
// parents' titles of clones, availability by the list's folder, family
// order, the filters' values, and the search's penalties and order. Then
// the menu over a running "uisoft": its rows and header with and without
// "[Start empty]", the search's 200 rows, choosing the system alone, a
// usable, a wrong and a missing item and one gone from its list, the
// favourites key, the custom filter's file and the selection after a run.
#include "step_run.h"
#include "ui_fixture.h"

#include "ui/inifile.h"
#include "ui/moptions.h"
#include "ui/selsoft.h"
#include "ui/ui.h"

#include "device/gamedrv.h"
#include "input/inputtype.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdoptions.h"
#include "render/render.h"
#include "vexomain.h"

#include "corestr.h"
#include "strformat.h"
#include "unicode.h"

#include "test_systems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using ui::menu_select_software;
namespace fs = std::filesystem;

// Each item stands for one case. "kidj" comes before its parent and "zeta" names a parent that is
// nowhere. The list's filter is "NTSC": "palonly" asks for PAL and "notntsc" rules NTSC out, so
// both are left out, though "palclone" still takes its title from "palonly". "floppy" fits no
// slot. "UPPER" has a short name in capitals for the availability test, and the lower-case "beta
// Blast" checks that sorting ignores case. "betaa" sorts before "betab" by its own title, but
// stays behind the parent.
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

// "puzzle" is in both lists, so an item is known by list and short name together. This list has no
// compatibility filter.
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
class SelSoftTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The folder name takes the process number and the test's name, so tests running side by
		// side don't share files. remove_all first clears what a killed run with the same number
		// may have left.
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

	// Fills m_items and m_values from the lists on the hash path and notes in m_seen each list
	// name the builder reports. Files must be written before this is called, as availability is
	// worked out here.
	void build()
	{
		menu_select_software::build_software_list(ui_test::system_named("uisoft"), m_options, m_items, m_values,
				[this] (const char *list) { m_seen.emplace_back(list); });
	}

	// Null if the item was left out of the list. The pointer goes into m_items, so it is void once
	// that vector is rebuilt.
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

TEST_F(SelSoftTest, lists_what_the_system_runs_in_family_order)
{
	build();
	ASSERT_FALSE(m_items.empty());
	// The first record is the system itself, for starting without software; the loops over the
	// software items begin at 1 to pass it by.
	EXPECT_EQ(1, m_items[0].start_empty);
	EXPECT_EQ("uisoft", m_items[0].short_name);

	// incompatible parts and parts no image device takes are left out; the
	// parent that is not listed still titles its clone
	std::vector<std::string> order;
	for (std::size_t i = 1; i < m_items.size(); ++i)
		order.push_back(m_items[i].list_name + ":" + m_items[i].short_name);
	// Families are ordered by the parent's title and clones follow their parent by their own.
	// "palclone" shows it: its title "Other Hidden" would come after "Kid Quest", but its unlisted
	// parent is "Hidden Parent", which falls between "Folder Game" and "Kid Quest". "zeta" has no
	// parent title and goes by "Alpha Zeta". The two "puzzle" items are of different lists and are
	// sorted as separate families.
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
	// One type, the cartridge's: the floppy item was left out and adds nothing to the filter
	// values.
	EXPECT_EQ(1U, m_values.device_types().size());
}

TEST_F(SelSoftTest, availability_by_the_lists_folder)
{
	// the second rompath folder counts as well; names lose their extension
	// and are lower-cased, so an upper-case short name never matches
	write(m_root / "roms1" / "uisoft_a" / "PUZZLE.BIN", "x");
	// Both "UPPER.bin" and "upper.zip" give the name "upper", which is not equal to the short name
	// "UPPER".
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
	// m_items is in family order, so the names are sorted for a comparison that doesn't depend on
	// it.
	std::sort(available.begin(), available.end());
	// "uisoft_b:puzzle" is missing although "PUZZLE.BIN" exists, because that file is in the
	// folder of the other list. "beta" and "zeta" fail in the same way: one file lies outside a
	// list's folder, the other in that of an unknown list.
	EXPECT_EQ((std::vector<std::string>{ "uisoft_a:kidj", "uisoft_a:puzzle", "uisoft_b:folder" }), available);
}

TEST_F(SelSoftTest, availability_looks_only_into_plain_list_folders)
{
	// a list name that is not one path component is never a folder to read
	write(m_root / "roms1" / "x" / "kid.zip", "x");
	build();
	// The rename comes after the build, so that just mark_available is put to the test with the
	// odd list name.
	for (ui_software_info &info : m_items)
		if (info.short_name == "kid")
			info.list_name = "roms1/x";
	// Joined to the media path, each name would reach a real folder: "roms1/x" under the root
	// holds kid.zip, ".." from roms1 is the root, and "" is the media folder itself.
	const std::vector<std::string> lists{ "roms1/x", "..", "" };
	menu_select_software::mark_available((m_root.string() + "/;" + (m_root / "roms1").string()).c_str(), lists, m_items);
	for (const ui_software_info &info : m_items)
		EXPECT_FALSE(info.available && !info.start_empty) << info.short_name;
}

// The form in which names and search text are compared: decomposed, folded and turned into UTF-32,
// so the edit distance counts code points and not bytes.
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

// find_matches is held against a reference worked out in the test. With 37 short names over 300
// records, "s12" belongs to records 12, 49, 86 and so on up to 271, eight in all, which tie at 0
// and must stay in that order.
TEST(SelSoftSearch, penalties_in_order_ties_in_list_order)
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
		// search is reused for each text, so the call has to replace what the last one left; a
		// size equal to that of items shows that nothing piles up or is left out.
		ASSERT_EQ(items.size(), search.size());

		// what a plain loop gives: the scores of both keys, stably sorted
		const std::u32string k = key(text);
		std::vector<std::pair<double, const ui_software_info *> > plain;
		for (const ui_software_info &info : items)
		{
			// The long name is not asked when the short name already scores 0, as no score is
			// lower; otherwise the better of the two counts.
			double p = util::edit_distance(k, key(info.short_name));
			if (p != 0.0)
				p = std::min(p, util::edit_distance(k, key(info.long_name)));
			plain.emplace_back(p, &info);
		}
		// A stable sort keeps equal scores in list order, which is the order find_matches must
		// give for ties.
		std::stable_sort(plain.begin(), plain.end(), [] (const auto &a, const auto &b) { return a.first < b.first; });
		for (std::size_t i = 0; i < plain.size(); ++i)
		{
			// Addresses are compared, as many records have equal names. This also requires each
			// search item to refer to the caller's record and not to a copy.
			ASSERT_EQ(plain[i].second, &search[i].record()) << i;
			ASSERT_EQ(plain[i].first, search[i].penalty()) << i;
		}
	}

	// a key resembling nothing still ranks every record: no threshold
	menu_select_software::find_matches("\xe2\x98\x83", items, search);
	EXPECT_EQ(items.size(), search.size());
}

TEST(SelSoftSearch, a_short_name_match_scores_zero)
{
	// The middle record matches by its long name and the other two by their short names; all score
	// 0, so list order decides.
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
	// Before a search the penalty is 1, the worst score here; set_penalty then replaces it for
	// each key, so a match for "abc" doesn't linger when "xyz" is asked.
	EXPECT_EQ(1.0, item.penalty());
	item.set_penalty(key("abc"));
	EXPECT_EQ(0.0, item.penalty());
	item.set_penalty(key("abd"));
	EXPECT_EQ(0.0, item.penalty());
	item.set_penalty(key("xyz"));
	EXPECT_EQ(1.0, item.penalty());
}


//**************************************************************************
//  THE MENU
//**************************************************************************

using ui_test::run_step;
using ui_test::list_rows;
using ui_test::stack_top;
using ui_test::ui_run;

// "good" needs no files, "wrong" and "gone" one each; the second list has
// 250 items, more than a search lists
constexpr char MENU_LIST_A[] = R"(<?xml version="1.0"?>
<softwarelist name="uisoft_a" description="Soft A">
	<software name="good">
		<description>Good Game</description>
		<year>1990</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="goodj" cloneof="good">
		<description>Good Game (Japan)</description>
		<year>1990</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart"/>
	</software>
	<software name="wrong">
		<description>Wrong Game</description>
		<year>1991</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart">
			<dataarea name="rom" size="4">
				<rom name="w.bin" size="4" crc="12345678" sha1="0123456789abcdef0123456789abcdef01234567"/>
			</dataarea>
		</part>
	</software>
	<software name="gone">
		<description>Gone Game</description>
		<year>1992</year>
		<publisher>Acme</publisher>
		<part name="cart" interface="testcart">
			<dataarea name="rom" size="4">
				<rom name="g.bin" size="4" crc="87654321" sha1="76543210fedcba9876543210fedcba9876543210"/>
			</dataarea>
		</part>
	</software>
</softwarelist>
)";

// 37 and 250 have no common factor, so (i * 37) % 250 gives each title number from 0 to 249 once.
// item001 is "Title 037" and item007 is "Title 009": order by title differs from order by short
// name, and equal titles can't hide a wrong row.
std::string many_items()
{
	std::string xml = "<?xml version=\"1.0\"?>\n<softwarelist name=\"uisoft_b\" description=\"Soft B\">\n";
	for (int i = 0; i < 250; ++i)
		xml += util::string_format(
				"\t<software name=\"item%03d\"><description>Title %03d</description><year>2000</year>"
				"<publisher>Bulk</publisher><part name=\"cart\" interface=\"testcart\"/></software>\n", i, (i * 37) % 250);
	return xml + "</softwarelist>\n";
}

// the menu with its header and filter choice reachable, telling what the
// options say when it goes while a launch is pending
class probe_menu : public menu_select_software
{
public:
	using on_launch = std::function<void (running_machine &)>;

	probe_menu(vexo_ui_manager &mui, render_container &container, const game_driver &driver, on_launch launched = nullptr)
		: menu_select_software(mui, container, driver), m_launched(std::move(launched))
	{
	}

	// The launch empties the menu stack while the machine still runs, so the options it wrote can
	// be read here. This body runs before the base class is torn down, which keeps machine()
	// usable. Without a pending reset the menu is going for another reason and the callback isn't
	// made.
	~probe_menu() override
	{
		if (m_launched && machine().hard_reset_pending())
			m_launched(machine());
	}

	std::string header(int line) const
	{
		std::string lines[3];
		make_topbox_text(lines[0], lines[1], lines[2]);
		return lines[line];
	}
	int highlighted_filter() const { return m_highlighted_filter; }
	// Moves the highlight first, since filter_selected has no argument and acts on the menu's own
	// state.
	void choose_filter(ui::software_filter::type type)
	{
		m_highlighted_filter = type;
		filter_selected();
	}

private:
	on_launch m_launched;
};

// the lists along the hash path, "rompath" and "ui_path" in the run's folder
void set_up_folders(ui_run &run)
{
	namespace fs = std::filesystem;
	const fs::path root(run.folder().path());
	fs::create_directories(root / "hash");
	fs::create_directories(root / "roms" / "uisoft_a" / "wrong");
	std::ofstream(root / "hash" / "uisoft_a.xml") << MENU_LIST_A;
	std::ofstream(root / "hash" / "uisoft_b.xml") << many_items();
	// "w.bin" has the listed size of 4 bytes but not the listed checksum, which makes the item
	// "incorrect" to the auditor. No file is written for "gone", so that one is "not found".
	std::ofstream(root / "roms" / "uisoft_a" / "wrong" / "w.bin") << "abcd";
	for (int i = 0; i < 250; i += 25)
		std::ofstream(root / "roms" / "uisoft_b" / util::string_format("item%03d.zip", i)) << "x";
	run.options().set_value(OPTION_HASHPATH, (root / "hash").string(), OPTION_PRIORITY_CMDLINE);
	run.options().set_value(OPTION_MEDIAPATH, (root / "roms").string(), OPTION_PRIORITY_CMDLINE);
}

// Does its work in the order needed: "ui_path" is changed before the menu is made, so that what
// the menu writes lands in the run's folder. launched may be left out if the test doesn't look at
// a launch. The cast holds because the menu was pushed just before.
probe_menu &push_menu(ui_run &run, running_machine &machine, const char *system, probe_menu::on_launch launched = nullptr)
{
	for (ioport_type type : { IPT_UI_SELECT, IPT_UI_CANCEL, IPT_UI_FAVORITES, IPT_UI_END, IPT_UI_DOWN })
		run.key_of(type);
	run.ui().options().set_value("ui_path", run.folder().file("ui"), OPTION_PRIORITY_CMDLINE);
	run.ui().show_menu();
	ui::menu::stack_push<probe_menu>(run.ui(), machine.render().ui_container(), ui_test::system_named(system), std::move(launched));
	return *static_cast<probe_menu *>(stack_top(machine));
}

// Valid just while a probe_menu is on top, as static_cast makes no check. Steps that may find
// another menu there use dynamic_cast instead.
probe_menu &top_menu(running_machine &machine)
{
	return *static_cast<probe_menu *>(stack_top(machine));
}

// The number of rows shown, taken from the header: in "( 254 / 254 software packages )" stoi
// starts after "( " and stops at the blank, giving 254. A header without "( " gives -1.
int header_count(const probe_menu &m)
{
	// "VEXO 0.221 ( n / total software packages )"
	const std::string line = m.header(0);
	const std::size_t open = line.find("( ");
	return (open == std::string::npos) ? -1 : std::stoi(line.substr(open + 2));
}

// One event for each byte, so the text must be ASCII. The cast to u8 keeps a char above 127 from
// turning into a huge char32_t where char is signed.
void type(ui_run &run, running_machine &machine, const std::string &text)
{
	for (char c : text)
		machine.ui_input().push_char_event(run.host().window(), char32_t(u8(c)));
}

// steps over one machine after the other: a launch ends one, and the one it
// starts runs the next list of steps, one step every other frame
void run_machines(ui_run &run, const std::vector<std::vector<run_step> > &machines)
{
	// Raised to 0 at the first machine's frame 0 and by one at each later start. A launch that
	// ends a machine early therefore skips the steps it had left, and the next machine begins with
	// its own list.
	int current = -1;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
			++current;
		const std::size_t step = std::size_t(frame / 2);
		if ((current >= int(machines.size())) || (step >= machines[std::size_t(current)].size()))
			machine.schedule_exit();
		else if ((frame % 2) == 0)
			machines[std::size_t(current)][step](machine);
	});
}

TEST(SoftwareChooser, RowsAndHeaderWithAndWithoutStartEmpty)
{
	struct rows_case { const char *system; bool start_empty; };
	for (const rows_case &c : { rows_case{ "uisoft", true }, rows_case{ "uisoftm", false } })
	{
		SCOPED_TRACE(c.system);
		ui_run run("uisoft");
		set_up_folders(run);
		std::vector<std::string> rows;
		int count = -1;
		std::string lines[3];
		std::size_t records = 0;
		bool first_is_system = false, flags_right = true;
		ui_test::run_steps(run, {
			[&] (running_machine &machine) { push_menu(run, machine, c.system); },
			[&] (running_machine &machine) {
				probe_menu &m = top_menu(machine);
				count = header_count(m);
				for (int i = 0; i < 3; ++i)
					lines[i] = m.header(i);
				records = m.records().size();
				const std::vector<const ui::menu_item *> items = list_rows(m);
				ASSERT_FALSE(items.empty());
				first_is_system = items[0]->ref == &m.records().front();
				for (const ui::menu_item *row : items)
				{
					rows.push_back(row->text);
					const auto &info = *static_cast<const ui_software_info *>(row->ref);
					// 7 is expected for clones and 3 for the rest, the system's row included.
					// "goodj" is the one clone in these lists.
					const u32 expected = (info.start_empty || info.parent_name.empty()) ? 3U : 7U;
					if (row->flags != expected)
						flags_right = false;
				}
			} });
		ASSERT_EQ(255U, records); // the system and 4 + 250 items
		EXPECT_EQ(c.start_empty, first_is_system);
		EXPECT_EQ(c.start_empty, !rows.empty() && (rows[0] == "[Start empty]"));
		// 255 rows with "[Start empty]" and 254 without: "uisoftm" can't start without a
		// cartridge, so its record exists but has no row.
		EXPECT_EQ(int(records) - 1 + (c.start_empty ? 1 : 0), int(rows.size()));
		// the count is that of the software rows
		EXPECT_EQ(int(records) - 1, count);
		EXPECT_EQ("VEXO 0.221 ( 254 / 254 software packages )", lines[0]);
		EXPECT_EQ(util::string_format("Driver: \"%s\" software list ", ui_test::system_named(c.system).type.fullname()), lines[1]);
		EXPECT_EQ("Search: _", lines[2]);
		EXPECT_TRUE(flags_right);
	}
}

TEST(SoftwareChooser, SearchListsTwoHundredRowsInPenaltyOrder)
{
	struct search_case { const char *name; ui::software_filter::type filter; };
	const search_case cases[] = {
		{ "unfiltered", ui::software_filter::UNFILTERED },
		{ "unavailable ones only", ui::software_filter::UNAVAILABLE },
	};
	for (const search_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ui_run run("uisoft");
		set_up_folders(run);
		std::vector<std::string> shown, expected;
		std::string header;
		ui_test::run_steps(run, {
			[&] (running_machine &machine) { push_menu(run, machine, "uisoft"); },
			[&] (running_machine &machine) {
				top_menu(machine).choose_filter(c.filter);
				type(run, machine, "qz");
			},
			[] (running_machine &) { },
			[&] (running_machine &machine) {
				probe_menu &m = top_menu(machine);
				for (const ui::menu_item *row : list_rows(m))
					shown.push_back(row->text);
				header = m.header(2);

				// what the search ranks, filtered in order
				std::vector<menu_select_software::search_item> ranked;
				menu_select_software::find_matches("qz", m.records(), ranked);
				// The limit of 200 counts records that pass the filter. Cutting the ranking at 200
				// first and filtering after could give fewer rows.
				for (const auto &item : ranked)
					if ((expected.size() < 200) && ((c.filter == ui::software_filter::UNFILTERED) || !item.record().available))
						expected.push_back(item.record().long_name);
			} });
		EXPECT_EQ(200U, shown.size());
		EXPECT_EQ(expected, shown);
		if (c.filter == ui::software_filter::UNFILTERED)
		{
			// The system is ranked under its own name, "UI Software Test", not as "[Start empty]".
			EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), "UI Software Test")) << "the system takes part";
		}
		EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), "[Start empty]"));
		EXPECT_NE(std::string::npos, header.find("Search: qz_"));
	}
}

// the rows drawn this frame, joined by blanks
std::string drawn_text(ui_run &run, running_machine &machine)
{
	// Joining the rows lets a message that was wrapped over several lines be found as one text.
	std::string text;
	for (const std::string &row : ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font()))
		text.append(row).append(" ");
	return text;
}

// what a launch left in the options
struct launched
{
	bool launched = false;
	std::string system, cart, software;
	bool reselect = false;
};

TEST(SoftwareChooser, ChoosingAuditsAndLaunches)
{
	const std::string missing = "The selected software is missing one or more required files. Please select a different software.";
	struct choose_case
	{
		const char *row;
		bool launches;
		const char *cart;       // the cartridge option a launch sets
		const char *software;   // what the next chooser reselects
		bool report;            // the auditor's lines in the error box
		bool drop_item;         // the item leaves its list once the menu shows
		bool odd_item = false;  // a list item named as no file can be
	};
	// Two choices launch and four are refused, each for another reason: a wrong checksum, a
	// missing file, an item gone from its list and a name with a slash. All four must show the
	// same message, and the wrong checksum alone adds the auditor's lines.
	const choose_case cases[] = {
		{ "[Start empty]", true, "", "[Start empty]", false, false },
		{ "Good Game", true, "uisoft_a:good", "good", false, false },
		{ "Wrong Game", false, "", "", true, false },    // summary 3: incorrect
		{ "Gone Game", false, "", "", false, false },    // summary 4: not found
		{ "Good Game", false, "", "", false, true },     // no longer in its list
		{ "Odd Game", false, "", "", false, false, true }, // the launch refuses its name
	};
	for (const choose_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.row) + (c.drop_item ? ", dropped from its list" : ""));
		ui::menu_select_launch::reselect_last::reset();
		ui_run run("uisoft");
		set_up_folders(run);
		if (c.odd_item)
		{
			// The odd item is written before the run starts, so the menu lists it like the others
			// and the refusal comes when it is chosen.
			std::string list(MENU_LIST_A);
			list.insert(list.find("</softwarelist>"), "\t<software name=\"odd/game\">\n\t\t<description>Odd Game</description>\n"
					"\t\t<year>1993</year>\n\t\t<publisher>Acme</publisher>\n\t\t<part name=\"cart\" interface=\"testcart\"/>\n\t</software>\n");
			std::ofstream(std::filesystem::path(run.folder().path()) / "hash" / "uisoft_a.xml") << list;
		}
		launched seen;
		std::string drawn;
		bool dismissed = false;
		run_machines(run, { {
			[&] (running_machine &machine) {
				push_menu(run, machine, "uisoft", [&seen] (running_machine &m) {
					seen.launched = true;
					seen.system = m.options().system_name();
					const auto entry = m.options().get_entry("cartridge");
					seen.cart = (entry && entry->value()) ? entry->value() : "";
					seen.software = ui::menu_select_launch::reselect_last::software();
					seen.reselect = ui::menu_select_launch::reselect_last::get();
				});
			},
			[&] (running_machine &machine) {
				ASSERT_TRUE(ui_test::select_row(top_menu(machine), c.row));
				// The menu has built its rows by now, so the list file changes behind its back:
				// the row stays, but the item can no longer be found when it is chosen.
				if (c.drop_item)
				{
					std::string list(MENU_LIST_A);
					const std::size_t first = list.find("\t<software name=\"good\">");
					list.erase(first, list.find("\t<software name=\"goodj\"") - first);
					std::ofstream(std::filesystem::path(run.folder().path()) / "hash" / "uisoft_a.xml") << list;
				}
				run.tap(IPT_UI_SELECT);
			},
			[&] (running_machine &machine) {
				drawn = drawn_text(run, machine);
				// IPT_UI_DOWN is a key that would move the selection if the box let it through,
				// which the next step checks.
				run.tap(IPT_UI_DOWN);
			},
			[&] (running_machine &machine) {
				// any key takes the box away; the list stays where it was
				const ui::menu *const m = stack_top(machine);
				dismissed = drawn_text(run, machine).find("Press any key") == std::string::npos;
				if (!c.launches)
				{
					EXPECT_EQ(c.row, m ? ui_test::selected_text(*m) : std::string());
				}
			} } });
		EXPECT_EQ(c.launches, seen.launched);
		if (c.launches)
		{
			EXPECT_EQ("uisoft", seen.system);
			EXPECT_EQ(c.cart, seen.cart);
			EXPECT_EQ(c.software, seen.software);
			EXPECT_TRUE(seen.reselect);
			continue;
		}
		EXPECT_NE(std::string::npos, drawn.find("missing one or more required files")) << drawn;
		EXPECT_NE(std::string::npos, drawn.find("Press any key to continue.")) << drawn;
		EXPECT_EQ(c.report, drawn.find("w.bin") != std::string::npos) << drawn;
		EXPECT_EQ(c.report, drawn.find("INCORRECT CHECKSUM") != std::string::npos) << drawn;
		EXPECT_EQ(std::string::npos, drawn.find("g.bin")) << drawn;
		EXPECT_TRUE(dismissed) << "the box stays after a key";
	}
}

TEST(SoftwareChooser, FavoritesKeyTogglesTheItemOrTheSystem)
{
	ui_run run("uisoft");
	set_up_folders(run);
	std::vector<std::string> popups;
	std::vector<bool> system_favorite, item_favorite;
	// Run after each key, it adds one entry to each of the three vectors, so their index is the
	// number of the key press.
	const auto look = [&] (running_machine &) {
		popups.push_back(vexo_ui_manager::messagebox_poptext);
		const favorite_manager &favorites = *vexo_machine_manager::instance()->favorite();
		system_favorite.push_back(favorites.is_favorite_system(ui_test::system_named("uisoft")));
		ui_software_info good;
		good.list_name = "uisoft_a";
		good.short_name = "good";
		item_favorite.push_back(favorites.is_favorite_software(good));
	};
	ui_test::run_steps(run, {
		[&] (running_machine &machine) { push_menu(run, machine, "uisoft"); },
		[&] (running_machine &machine) { ASSERT_TRUE(ui_test::select_row(top_menu(machine), "[Start empty]")); run.tap(IPT_UI_FAVORITES); },
		look,
		[&] (running_machine &machine) { ASSERT_TRUE(ui_test::select_row(top_menu(machine), "Good Game")); run.tap(IPT_UI_FAVORITES); },
		look,
		[&] (running_machine &machine) { ASSERT_TRUE(ui_test::select_row(top_menu(machine), "[Start empty]")); run.tap(IPT_UI_FAVORITES); },
		look,
	});
	EXPECT_EQ((std::vector<std::string>{
			"UI Software Test\n added to favorites list.",
			"Good Game\n added to favorites list.",
			"UI Software Test\n removed from favorites list." }), popups);
	// Read in order, the system is added, untouched by the item's turn, then removed; the item is
	// added second and stays. The two are separate favourites, even though the item runs on that
	// system.
	EXPECT_EQ((std::vector<bool>{ true, true, false }), system_favorite);
	EXPECT_EQ((std::vector<bool>{ false, true, true }), item_favorite);
}

TEST(SoftwareChooser, ConfirmingTheCustomFilterWritesItsFile)
{
	ui_run run("uisoft");
	set_up_folders(run);
	const std::string file = run.folder().file("ui/custom_uisoft_filter.ini");
	int highlighted = -1;
	bool before = true, configuring = false;
	ui::software_filter::type current = ui::software_filter::UNFILTERED;
	ui_test::run_steps(run, {
		[&] (running_machine &machine) { push_menu(run, machine, "uisoft"); },
		[&] (running_machine &machine) {
			top_menu(machine).set_focus(ui::menu_select_launch::focus_area::FILTERS);
			run.tap(IPT_UI_END);
		},
		[&] (running_machine &machine) {
			highlighted = top_menu(machine).highlighted_filter();
			// Read before the choice is confirmed, to show that highlighting the filter writes
			// nothing yet.
			before = std::filesystem::exists(file);
			run.tap(IPT_UI_SELECT);
		},
		[&] (running_machine &machine) {
			// the custom filter's own menu, left unchanged
			configuring = !dynamic_cast<probe_menu *>(stack_top(machine));
			// Leaving the filter's menu by the cancel key still confirms it: the checks below want
			// the filter current and its file written.
			run.tap(IPT_UI_CANCEL);
		},
		[&] (running_machine &machine) {
			if (probe_menu *const m = dynamic_cast<probe_menu *>(stack_top(machine)))
				current = m->current_filter();
		},
	});
	EXPECT_EQ(int(ui::software_filter::CUSTOM_FILTER), highlighted);
	EXPECT_TRUE(configuring);
	EXPECT_FALSE(before);
	EXPECT_EQ(ui::software_filter::CUSTOM_FILTER, current);
	std::ifstream in(file);
	std::string first;
	ASSERT_TRUE(std::getline(in, first)) << file;
	// Drops the three bytes of a UTF-8 byte order mark, which would otherwise push the setting's
	// name away from position 0.
	if (first.starts_with("\xef\xbb\xbf"))
		first.erase(0, 3);
	EXPECT_EQ(0U, first.find(std::string(ui::software_filter::config_name(ui::software_filter::CUSTOM_FILTER)) + " = ")) << first;
}

TEST(SoftwareChooser, FilterKeysStopAtTheFirstAndLastKind)
{
	ui_run run("uisoft");
	set_up_folders(run);
	struct key_case { ioport_type key; bool filters; int expected; };
	// The cases build on each other, as one menu takes all the keys: End gives LAST, Down stays
	// there, Up goes to LAST - 1, Home to FIRST, Up stays, Down goes to FIRST + 1. The last two
	// keys go to the list and leave the highlight at FIRST + 1.
	const key_case cases[] = {
		{ IPT_UI_END, true, ui::software_filter::LAST },
		{ IPT_UI_DOWN, true, ui::software_filter::LAST },
		{ IPT_UI_UP, true, ui::software_filter::LAST - 1 },
		{ IPT_UI_HOME, true, ui::software_filter::FIRST },
		{ IPT_UI_UP, true, ui::software_filter::FIRST },
		{ IPT_UI_DOWN, true, ui::software_filter::FIRST + 1 },
		{ IPT_UI_DOWN, false, ui::software_filter::FIRST + 1 },   // the list has the keys
		{ IPT_UI_END, false, ui::software_filter::FIRST + 1 },
	};
	std::vector<int> seen;
	// Up and Home are not among the keys push_menu sets up.
	std::vector<run_step> steps{ [&] (running_machine &machine) {
		for (ioport_type type : { IPT_UI_UP, IPT_UI_HOME })
			run.key_of(type);
		push_menu(run, machine, "uisoft");
	} };
	for (const key_case &c : cases)
	{
		// c is captured by reference and used when the run gets there, so it must refer to the
		// array and not to a copy made in the loop.
		steps.push_back([&run, &c] (running_machine &machine) {
			top_menu(machine).set_focus(c.filters ? ui::menu_select_launch::focus_area::FILTERS : ui::menu_select_launch::focus_area::LIST);
			run.tap(c.key);
		});
		// The highlight is read a step later, when the menu has had its frames to handle the key.
		steps.push_back([&seen] (running_machine &machine) { seen.push_back(top_menu(machine).highlighted_filter()); });
	}
	ui_test::run_steps(run, steps);
	std::vector<int> expected;
	for (const key_case &c : cases)
		expected.push_back(c.expected);
	EXPECT_EQ(expected, seen);
}

TEST(SoftwareChooser, TheNextMenuSelectsWhatWasLaunched)
{
	struct reselect_case { const char *row; const char *selected; };
	for (const reselect_case &c : { reselect_case{ "Good Game (Japan)", "Good Game (Japan)" }, reselect_case{ "[Start empty]", "[Start empty]" } })
	{
		SCOPED_TRACE(c.row);
		ui::menu_select_launch::reselect_last::reset();
		ui_run run("uisoft");
		set_up_folders(run);
		std::string selected, software_after;
		bool flag_before = false, flag_after = true;
		// The first list belongs to the machine that launches, the second to the machine the
		// launch starts. reselect_last carries the choice from one to the other.
		run_machines(run, {
			{
				[&] (running_machine &machine) { push_menu(run, machine, "uisoft"); },
				[&] (running_machine &machine) {
					ASSERT_TRUE(ui_test::select_row(top_menu(machine), c.row));
					run.tap(IPT_UI_SELECT);
				},
				[] (running_machine &) { },
			},
			{
				[&] (running_machine &machine) {
					flag_before = ui::menu_select_launch::reselect_last::get();
					run.ui().show_menu();
					ui::menu::stack_push<probe_menu>(run.ui(), machine.render().ui_container(), ui_test::system_named("uisoft"));
					// Read right after the push, so it is the menu's construction that clears the
					// flag; the stored name is cleared later, when the rows are filled in.
					flag_after = ui::menu_select_launch::reselect_last::get();
				},
				[&] (running_machine &machine) {
					selected = ui_test::selected_text(top_menu(machine));
					software_after = ui::menu_select_launch::reselect_last::software();
				},
			} });
		EXPECT_TRUE(flag_before);
		EXPECT_FALSE(flag_after) << "the menu clears the request";
		EXPECT_EQ(c.selected, selected);
		EXPECT_EQ("", software_after) << "populating forgets the launch";
	}
}

} // anonymous namespace
