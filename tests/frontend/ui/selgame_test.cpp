// The system chooser's texts: the general information page over fixture and
// ZN systems, with and without the audit; the top box under the Year filter
// on a choice and unfiltered; the missing-media text with and without the
// auditor's report; and a catalogue of the texts, with its arguments moved
// about, that msgfmt checks and the chooser then shows translated. Then the
// chooser itself: over the empty system, its search and its launch, its
// errors and BIOS choice, the state it keeps in "ui.ini", its rows' flags,
// its keys, the favourites and the software chooser it opens.
#include "menu_steps.h"
#include "step_run.h"
#include "test_systems.h"

#include "ui/auditmenu.h"
#include "ui/export.h"
#include "ui/filter.h"
#include "ui/inifile.h"
#include "ui/machinfo.h"
#include "ui/moptions.h"
#include "ui/optsmenu.h"
#include "ui/selgame.h"
#include "ui/selsoft.h"
#include "ui/syslist.h"
#include "ui/ui.h"

#include "audit.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "input/inputtype.h"
#include "language.h"
#include "machine/machine.h"
#include "render/render.h"
#include "media/romentry.h"
#include "osdoptions.h"
#include "input/uiinput.h"
#include "vexomain.h"

#include "corestr.h"
#include "unicode.h"
#include "temporaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ui_test::run_menu_steps_over;
using ui_test::system_named;
using ui_test::ui_run;

// the chooser with its texts reachable and rows of its own: the systems
// named, the separator and the final row
class text_chooser : public ui::menu_select_game
{
public:
	text_chooser(vexo_ui_manager &mui, render_container &container, std::vector<std::string> systems)
		: menu_select_game(mui, container)
		, m_systems(std::move(systems))
	{
	}

	std::string info(const char *name)
	{
		std::string text;
		general_info(&system_named(name), text);
		return text;
	}
	std::vector<std::string> topbox() const
	{
		std::vector<std::string> lines(3, "unset");
		make_topbox_text(lines[0], lines[1], lines[2]);
		return lines;
	}
	std::string driver_description(const char *name) const { return make_driver_description(system_named(name)); }
	std::string software_description(const ui_software_info &info) const { return make_software_description(info); }
	void search(const std::string &text) { m_search_text = text; }
	bool searches() const { return accept_search(); }
	void move_info(int step) { change_info_pane(step); }
	int info_top() const { return m_info_top_line; }
	void set_info_top(int line) { m_info_top_line = line; }
	const game_driver *selected() const
	{
		const ui_software_info *software;
		const game_driver *driver;
		get_selection(software, driver);
		return driver;
	}

protected:
	void populate(float &, float &) override
	{
		for (const std::string &name : m_systems)
			item_append(system_named(name.c_str()).type.fullname(), std::string(), 3, const_cast<game_driver *>(&system_named(name.c_str())));
		item_append(ui::menu_item_type::SEPARATOR);
	}
	void handle() override { process(0); }
	void inkey_export() override { }
	float draw_left_panel(float, float y1, float, float) override { return y1; }
	render_texture *get_icon_texture(int, void *) override { return nullptr; }
	void filter_selected() override { }

private:
	std::vector<std::string> m_systems;
};

text_chooser &chooser_of(ui::menu &top)
{
	return dynamic_cast<text_chooser &>(top);
}

// runs fn over the chooser of the systems once it has its rows
bool over_chooser(ui_run &run, std::vector<std::string> systems, const std::function<void (text_chooser &)> &fn)
{
	return run_menu_steps_over(run, [systems] (vexo_ui_manager &mui, render_container &container) {
		ui::menu::stack_push<text_chooser>(mui, container, systems);
	}, { [&fn] (ui::menu &top) { fn(chooser_of(top)); } });
}

constexpr const char *AUDIT_DISABLED = "ROM Audit \tDisabled\nSamples Audit \tDisabled\n";

// the page's lines from the parent line to the sound line
struct info_case
{
	const char *system;
	std::string head; // after "#j2\n" and the Romset, Year and Manufacturer lines
	std::string tail; // from the mechanical line to the CHD line
};

TEST(SystemMenuTexts, general_info_over_fixture_and_zn_systems)
{
	const std::string plain_flags =
			"Mechanical Machine\tNo\nRequires Artwork\tNo\nRequires Clickable Artwork\tNo\nSupport Cocktail\tYes\n"
			"Driver is BIOS\tNo\nSupport Save\tNo\nScreen Orientation\tHorizontal\n";
	const std::vector<info_case> cases = {
		// a clone of a BIOS set counts as a parent; the ZN graphics and sound are imperfect
		{ "ts2", "Driver is Parent\t\nOverall\tWorking\nGraphics\tImperfect\nSound\tImperfect\n", plain_flags + "Requires CHD\tNo\n" },
		// a clone of a regular parent names it
		{ "ts2a", "Driver is Clone of\tts2 (Capcom / Takara 1995)\nOverall\tWorking\nGraphics\tImperfect\nSound\tImperfect\n", plain_flags + "Requires CHD\tNo\n" },
		{ "coh1002m", "Driver is Parent\t\nOverall\tWorking\nGraphics\tImperfect\nSound\tOK\n",
				"Mechanical Machine\tNo\nRequires Artwork\tNo\nRequires Clickable Artwork\tNo\nSupport Cocktail\tYes\n"
				"Driver is BIOS\tYes\nSupport Save\tNo\nScreen Orientation\tHorizontal\nRequires CHD\tNo\n" },
		{ "jdredd", "Driver is Parent\t\nAnalog Controls\tYes\nOverall\tWorking\nGraphics\tImperfect\nSound\tImperfect\n", plain_flags + "Requires CHD\tYes\n" },
		{ "jdreddb", "Driver is Clone of\tJudge Dredd (Rev C Dec. 17 1997)\nAnalog Controls\tYes\nOverall\tWorking\nGraphics\tImperfect\nSound\tImperfect\n", plain_flags + "Requires CHD\tYes\n" },
		{ "bam2", "Driver is Parent\t\nOverall\tNOT WORKING\nGraphics\tImperfect\nSound\tImperfect\n", plain_flags + "Requires CHD\tYes\n" },
		{ "primrag2", "Driver is Parent\t\nOverall\tNOT WORKING\nGraphics\tImperfect\nSound\tImperfect\n", plain_flags + "Requires CHD\tYes\n" },
		// unemulated colours come before imperfect graphics; imperfect
		// protection shows as unemulated; the features in table order
		{ "uisgcolours", "Driver is Parent\t\nOverall\tUnemulated Protection\nGraphics\tWrong Colors\nSound\tOK\n"
				"Punch Tape\tUnimplemented\n(EP)ROM\tImperfect\n",
				"Mechanical Machine\tYes\nRequires Artwork\tYes\nRequires Clickable Artwork\tYes\nSupport Cocktail\tNo\n"
				"Driver is BIOS\tNo\nSupport Save\tYes\nScreen Orientation\tVertical\nRequires CHD\tNo\n" },
		{ "uisgguard", "Driver is Parent\t\nOverall\tUnemulated Protection\nGraphics\tOK\nSound\tOK\n", plain_flags + "Requires CHD\tNo\n" },
		// unimplemented graphics first; a feature imperfect, another
		// unemulated; imperfect timing after the features
		{ "uiinfofeat", "Driver is Parent\t\nOverall\tWorking\nGraphics\tUnimplemented\nSound\tOK\n"
				"Media\tImperfect\nWAN\tUnimplemented\nTiming\tImperfect\n", plain_flags + "Requires CHD\tNo\n" },
		// a sound chip under the no-sound-hardware flag counts as sound; the
		// test system names no sound hardware
		{ "uiinfosnd", "Driver is Parent\t\nOverall\tWorking\nGraphics\tOK\nSound\tOK\n", plain_flags + "Requires CHD\tNo\n" },
		// a keyboard and no sound hardware
		{ "uitestkb", "Driver is Parent\t\nKeyboard Inputs\tYes\nOverall\tWorking\nGraphics\tOK\nSound\tNone\n", plain_flags + "Requires CHD\tNo\n" },
	};

	ui_run run("uitest");
	std::vector<std::string> pages;
	ASSERT_TRUE(over_chooser(run, { "uitest" }, [&] (text_chooser &chooser) {
		for (const info_case &c : cases)
			pages.push_back(chooser.info(c.system));
	}));
	ASSERT_EQ(cases.size(), pages.size());
	for (std::size_t i = 0; i < cases.size(); ++i)
	{
		const game_driver &driver = system_named(cases[i].system);
		const std::string expected = std::string("#j2\n") + "Romset\t" + driver.name + "\nYear\t" + driver.year + "\nManufacturer\t" + driver.manufacturer + "\n"
				+ cases[i].head + cases[i].tail + AUDIT_DISABLED;
		EXPECT_EQ(expected, pages[i]) << cases[i].system;
	}
}

#ifdef VEXO_UI_ZN_ROMS
// with the audit on, a Tecmo set in the ZN test folder audits good and needs no samples
TEST(SystemMenuTexts, general_info_ends_with_the_audit_when_enabled)
{
	ui_run run("uitest");
	run.options().set_value(OPTION_MEDIAPATH, VEXO_UI_ZN_ROMS, OPTION_PRIORITY_CMDLINE);
	std::string good, missing;
	ASSERT_TRUE(over_chooser(run, { "uitest" }, [&] (text_chooser &chooser) {
		chooser.ui().options().set_value("info_audit_enabled", "1", OPTION_PRIORITY_CMDLINE);
		good = chooser.info("coh1002m");
		missing = chooser.info("ts2");
		chooser.ui().options().set_value("info_audit_enabled", "0", OPTION_PRIORITY_CMDLINE);
	}));
	const std::string chd = "Requires CHD\tNo\n";
	EXPECT_EQ(chd + "ROM Audit Result\tOK\nSamples Audit Result\tNone Needed\n", good.substr(good.rfind(chd)));
	// ts2's sound program is not in the folder
	EXPECT_EQ(chd + "ROM Audit Result\tBAD\nSamples Audit Result\tNone Needed\n", missing.substr(missing.rfind(chd)));
}
#endif

TEST(SystemMenuTexts, top_box_with_a_year_chosen_and_unfiltered)
{
	ui::menu_select_game::persistent_data &data = ui::menu_select_game::persistent_data::instance();
	ui::machine_filter_data &filters = data.system_filter_data();
	const int bios = data.bios_system_count();
	ASSERT_FALSE(filters.years().empty());
	const std::string year = filters.years().front();

	ui_run run("uitest");
	std::vector<std::string> unfiltered, chosen;
	std::string driver_text, software_text;
	std::vector<bool> searching;
	ASSERT_TRUE(over_chooser(run, { "uitest", "uitestkb", "ts2" }, [&] (text_chooser &chooser) {
		chooser.search("ts");
		unfiltered = chooser.topbox();
		filters.set_filter(ui::machine_filter::create(ui::machine_filter::YEAR, filters, year.c_str(), nullptr, 0));
		filters.set_current_filter_type(ui::machine_filter::YEAR);
		chosen = chooser.topbox();
		searching.push_back(chooser.searches());
		filters.set_current_filter_type(ui::machine_filter::FAVORITES);
		searching.push_back(chooser.searches());
		filters.set_current_filter_type(ui::machine_filter::UNFILTERED);
		driver_text = chooser.driver_description("ts2");
		const ui_software_info record(system_named("ts2"));
		software_text = chooser.software_description(record);
	}));
	const std::string line0 = "VEXO 0.221 ( 3 / " + std::to_string(driver_list::total() - 1) + " machines (" + std::to_string(bios) + " BIOS) )";
	EXPECT_EQ((std::vector<std::string>{ line0, "Search: ts_", "" }), unfiltered);
	EXPECT_EQ((std::vector<std::string>{ line0, "Year: " + year + " - Search: ts_", "" }), chosen);
	// typing searches except over the favourites
	EXPECT_EQ((std::vector<bool>{ true, false }), searching);
	EXPECT_EQ("Romset: ts2", driver_text);
	EXPECT_EQ("System: ts2 (Capcom / Takara 1995)", software_text);
}

TEST(SystemMenuTexts, error_text_holds_the_report_only_when_asked)
{
	ui_run run("uitest");
	std::filesystem::create_directories(run.folder() / "roms");
	run.options().set_value(OPTION_MEDIAPATH, run.folder() / "roms", OPTION_PRIORITY_CMDLINE);
	const std::string head = "The selected machine is missing one or more required ROM or CHD images. Please select a different machine.\n\n";
	const std::string tail = "Press any key to continue.";
	{
		driver_enumerator enumerator(run.options(), system_named("ts2"));
		enumerator.next();
		media_auditor auditor(enumerator);
		ASSERT_EQ(media_auditor::SUMMARY_NOT_FOUND, auditor.audit_media("R"));
		EXPECT_EQ(head + tail, ui::menu_select_game::make_error_text(false, auditor));
	}

	// every file of ts2's own a byte long: the set is there but incorrect
	std::filesystem::create_directories(run.folder() / "roms/ts2");
	for (const tiny_rom_entry *entry = system_named("ts2").rom; rom_entry_type(entry->flags) != ROMENTRYTYPE_END; ++entry)
		if ((rom_entry_type(entry->flags) == ROMENTRYTYPE_LOAD) && entry->name)
			run.folder().write(std::string("roms/ts2/") + entry->name, "x");
	driver_enumerator enumerator(run.options(), system_named("ts2"));
	enumerator.next();
	media_auditor auditor(enumerator);
	ASSERT_EQ(media_auditor::SUMMARY_BAD, auditor.audit_media("R"));
	std::ostringstream report;
	auditor.summarize(nullptr, &report);
	ASSERT_NE(std::string::npos, report.str().find("INCORRECT LENGTH")) << report.str();
	EXPECT_EQ(head + report.str() + "\n" + tail, ui::menu_select_game::make_error_text(true, auditor));
}

// the information view moves within 0 and the last view, the step cut to
// reach an end; a move puts the text back at its top, no move leaves it
TEST(SystemMenu, information_view_steps_are_clamped)
{
	struct step_case { int from, total, step, to; bool moved; };
	const std::vector<step_case> cases = {
		{ 2, 5, -1, 1, true },
		{ 2, 5, -7, 0, true },
		{ 0, 5, -1, 0, false },
		{ 2, 5, 1, 3, true },
		{ 2, 5, 9, 4, true },
		{ 4, 5, 1, 4, false },
		{ 3, 5, 0, 3, false },
		{ 0, 1, 1, 0, false },
	};
	ui_run run("uitest");
	std::vector<std::pair<int, int> > results;
	const game_driver *selected = nullptr;
	ASSERT_TRUE(over_chooser(run, { "uitest" }, [&] (text_chooser &chooser) {
		selected = chooser.selected();
		for (const step_case &c : cases)
		{
			ui_globals::curdats_view = std::uint16_t(c.from);
			ui_globals::curdats_total = std::uint16_t(c.total);
			chooser.set_info_top(7);
			chooser.move_info(c.step);
			results.emplace_back(ui_globals::curdats_view, chooser.info_top());
		}
	}));
	ui_globals::curdats_view = 0;
	ui_globals::curdats_total = 1;
	EXPECT_EQ(&system_named("uitest"), selected);
	ASSERT_EQ(cases.size(), results.size());
	for (std::size_t i = 0; i < cases.size(); ++i)
		EXPECT_EQ(std::make_pair(cases[i].to, cases[i].moved ? 0 : 7), results[i]) << i;
}

// a .po of the texts with their arguments in another order: msgfmt -c
// checks the formats agree, and the chooser shows the translations
TEST(SystemMenuTexts, a_catalogue_with_moved_arguments_translates_them)
{
	struct entry { const char *from, *to; bool format; };
	const std::vector<entry> entries = {
		{ "Romset\\t%1$-.100s\\n", "Satz\\t%1$-.100s\\n", true },
		{ "Driver is Parent\\t\\n", "Stammtreiber\\t\\n", false },
		{ "Sound\\tImperfect\\n", "Ton\\tUnvollkommen\\n", false },
		{ "ROM Audit \\tDisabled\\nSamples Audit \\tDisabled\\n", "ROM-Pruefung \\tAus\\nSample-Pruefung \\tAus\\n", false },
		{ "%1$s %2$s ( %3$d / %4$d machines (%5$d BIOS) )", "%3$d von %4$d Maschinen (%5$d BIOS) - %1$s %2$s", true },
		{ "Search: %1$s_", "Suche: %1$s_", true },
		{ "Romset: %1$-.100s", "Satz: %1$-.100s", true },
		{ "The selected machine is missing one or more required ROM or CHD images. Please select a different machine.\\n\\n",
				"Es fehlen Dateien.\\n\\n", false },
		{ "Press any key to continue.", "Weiter mit einer Taste.", false },
	};
	ui_run run("uitest");
	std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
	for (const entry &e : entries)
		po += std::string(e.format ? "\n#, c-format" : "") + "\nmsgid \"" + e.from + "\"\nmsgstr \"" + e.to + "\"\n";
	std::filesystem::create_directories(run.folder().file("lang/de"));
	run.folder().write("lang/de/strings.po", po);
	ASSERT_EQ(0, std::system(("msgfmt -c -o '" + run.folder().file("lang/de/strings.mo") + "' '" + run.folder().file("lang/de/strings.po") + "'").c_str()));

	// a format whose arguments do not agree is refused by the same check
	run.folder().write("lang/bad.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n#, c-format\nmsgid \"Romset: %1$-.100s\"\nmsgstr \"Satz: %1$d\"\n");
	EXPECT_NE(0, std::system(("msgfmt -c -o /dev/null '" + run.folder().file("lang/bad.po") + "' 2>/dev/null").c_str()));

	run.options().set_value(OPTION_LANGUAGEPATH, run.folder().file("lang"), OPTION_PRIORITY_CMDLINE);
	run.options().set_value(OPTION_LANGUAGE, "de", OPTION_PRIORITY_CMDLINE);
	load_translation(run.options());
	const int bios = ui::menu_select_game::persistent_data::instance().bios_system_count();
	std::string page, description;
	std::vector<std::string> top;
	const bool ran = over_chooser(run, { "uitest" }, [&] (text_chooser &chooser) {
		page = chooser.info("ts2");
		top = chooser.topbox();
		description = chooser.driver_description("ts2");
	});
	std::filesystem::create_directories(run.folder() / "roms");
	run.options().set_value(OPTION_MEDIAPATH, run.folder() / "roms", OPTION_PRIORITY_CMDLINE);
	driver_enumerator enumerator(run.options(), system_named("ts2"));
	enumerator.next();
	media_auditor auditor(enumerator);
	auditor.audit_media("R");
	const std::string error = ui::menu_select_game::make_error_text(false, auditor);
	run.options().set_value(OPTION_LANGUAGE, "", OPTION_PRIORITY_CMDLINE);
	load_translation(run.options());

	ASSERT_TRUE(ran);
	EXPECT_EQ(0U, page.find("#j2\nSatz\tts2\nYear\t1995\n")) << page;
	EXPECT_NE(std::string::npos, page.find("\nStammtreiber\t\n"));
	EXPECT_NE(std::string::npos, page.find("\nTon\tUnvollkommen\n"));
	EXPECT_EQ("ROM-Pruefung \tAus\nSample-Pruefung \tAus\n", page.substr(page.size() - 39));
	EXPECT_EQ("1 von " + std::to_string(driver_list::total() - 1) + " Maschinen (" + std::to_string(bios) + " BIOS) - VEXO 0.221", top[0]);
	EXPECT_EQ("Suche: _", top[1]);
	EXPECT_EQ("Satz: ts2", description);
	EXPECT_EQ("Es fehlen Dateien.\n\nWeiter mit einer Taste.", error);
}


//**************************************************************************
//  THE CHOOSER
//**************************************************************************

using ui::machine_filter;
using ui::menu_select_game;
using ui_test::list_rows;
using ui_test::stack_top;

// the chooser with its state reachable
class probe_chooser : public menu_select_game
{
public:
	probe_chooser(vexo_ui_manager &mui, render_container &container) : menu_select_game(mui, container) { ++made; }

	// how many were made, so that a test sees a new machine's
	static inline int made = 0;

	int highlighted() const { return m_highlighted_filter; }
	void set_highlighted(int type) { m_highlighted_filter = type; }
	const std::string &search() const { return m_search_text; }
	int command_items() const { return m_command_items; }
	bool searches() const { return accept_search(); }
	void export_list() { inkey_export(); }
	const void *remembered() const { return m_remembered_item; }
	const game_driver *selected_system() const
	{
		const ui_software_info *software;
		const game_driver *driver;
		get_selection(software, driver);
		return driver;
	}
};

// what the chooser's persistent state and the launch memory hold between
// the tests of one program, put back to a first start
void first_start()
{
	ui::menu_select_launch::reselect_last::reset();
	ui_globals::rpanel = 0;
	ui_globals::panels_status = 0;
	ui_globals::reset = false;
	menu_select_game::persistent_data &cache = menu_select_game::persistent_data::instance();
	cache.system_filter_data().set_current_filter_type(machine_filter::UNFILTERED);
	for (ui_system_info &info : cache.systems())
		info.available = true;
}

// the chooser's own files (favourites, custom filter, available systems)
// in the run's folder: "ui.ini" there names it
void private_ui_path(ui_run &run)
{
	run.folder().write("ui.ini", "ui_path " + run.folder().file("ui") + "\n");
}

int row_of(const ui::menu &m, const std::string &text)
{
	for (std::size_t i = 0; i < m.items().size(); ++i)
		if (m.items()[i].text == text)
			return int(i);
	return -1;
}

std::vector<std::string> drawn(ui_run &run, running_machine &machine)
{
	return ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font());
}

bool drawn_row_containing(ui_run &run, running_machine &machine, const std::string &text)
{
	const std::vector<std::string> rows = drawn(run, machine);
	return std::any_of(rows.begin(), rows.end(), [&text] (const std::string &row) { return row.find(text) != std::string::npos; });
}

void type(ui_run &run, running_machine &machine, const std::string &text)
{
	for (char c : text)
		machine.ui_input().push_char_event(run.host().window(), char32_t(u8(c)));
}

// the keys the steps press, each on a letter of its own
void assign_chooser_keys(ui_run &run)
{
	for (ioport_type type : { IPT_UI_SELECT, IPT_UI_CANCEL, IPT_UI_UP, IPT_UI_DOWN, IPT_UI_FAVORITES, IPT_UI_AUDIT_FAST,
			IPT_UI_LEFT, IPT_UI_RIGHT })
		run.key_of(type);
}

using chooser_step = std::function<void (running_machine &machine)>;

// Runs the steps, one every third frame once the menu on top has rows (the
// chooser is pushed over a quit menu as the empty system's start does,
// unless the run is of the empty system, which pushes its own); false when
// they did not all run.
bool run_chooser_steps(ui_run &run, const std::vector<chooser_step> &steps, bool push = true, int max_frames = 900)
{
	std::size_t next = 0;
	int due = -1;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			assign_chooser_keys(run);
			if (push)
			{
				render_container &container = machine.render().ui_container();
				run.ui().show_menu();
				auto quit = std::make_unique<ui::menu_quit_game>(run.ui(), container);
				quit->set_special_main_menu(true);
				ui::menu::stack_push(std::move(quit));
				ui::menu::stack_push<probe_chooser>(run.ui(), container);
			}
			return;
		}
		ui::menu *const top = stack_top(machine);
		if ((due < 0) && top && !top->items().empty())
			due = frame + 3;
		if ((next < steps.size()) && (due >= 0) && (frame >= due))
		{
			steps[next++](machine);
			due = frame + 3;
		}
		// the last step's input is taken before the end
		if (((next == steps.size()) && (frame >= due)) || (frame > max_frames))
			machine.schedule_exit();
	});
	return next == steps.size();
}

template <class Menu>
Menu *top_as(running_machine &machine)
{
	return dynamic_cast<Menu *>(stack_top(machine));
}

// steps that only let frames pass, enough for the typed text to be taken
std::vector<chooser_step> pause_steps(std::size_t count)
{
	return std::vector<chooser_step>(count, [] (running_machine &) { });
}

std::vector<chooser_step> joined(std::initializer_list<std::vector<chooser_step> > lists)
{
	std::vector<chooser_step> all;
	for (const std::vector<chooser_step> &list : lists)
		all.insert(all.end(), list.begin(), list.end());
	return all;
}

// the search order a model gives: each system's best distance over its
// three keys, sorted stably from the previous order
std::vector<const game_driver *> ranked(const std::vector<const game_driver *> &previous, const std::string &text)
{
	const std::u32string key = ustr_from_utf8(normalize_unicode(text, unicode_normalization_form::D, true));
	auto score = [&key] (const game_driver &driver) {
		const std::string maker = std::string(driver.manufacturer) + " " + driver.type.fullname();
		double best = util::edit_distance(key, ustr_from_utf8(normalize_unicode(driver.name, unicode_normalization_form::D, true)));
		for (const std::string &other : { std::string(driver.type.fullname()), maker })
			if (best != 0.0)
				best = std::min(best, util::edit_distance(key, ustr_from_utf8(normalize_unicode(other, unicode_normalization_form::D, true))));
		return best;
	};
	std::vector<std::pair<double, const game_driver *> > scored;
	for (const game_driver *driver : previous)
		scored.emplace_back(score(*driver), driver);
	std::stable_sort(scored.begin(), scored.end(), [] (const auto &a, const auto &b) { return a.first < b.first; });
	std::vector<const game_driver *> result;
	for (const auto &entry : scored)
		result.push_back(entry.second);
	return result;
}

std::vector<const game_driver *> row_drivers(const ui::menu &m)
{
	std::vector<const game_driver *> drivers;
	for (const ui::menu_item *row : list_rows(m))
		drivers.push_back(static_cast<const game_driver *>(row->ref));
	return drivers;
}

// The main road: "vexo" alone shows the chooser over the empty system, the
// top box counts the systems, typing ranks them, and choosing one audits
// and starts it.
TEST(SystemChooser, over_the_empty_system_searches_and_starts_a_system)
{
	first_start();
	ui_run run("");
	private_ui_path(run);
	std::size_t systems = 0;
	int bios = 0;
	for (std::size_t i = 0; i < driver_list::total(); ++i)
	{
		if (std::strcmp(driver_list::driver(i).name, "___empty"))
			++systems;
		if (driver_list::driver(i).flags & machine_flags::IS_BIOS_ROOT)
			++bios;
	}
	const std::string top_line = util::string_format("VEXO 0.221 ( %d / %d machines (%d BIOS) )", int(systems), int(systems), bios);

	std::vector<std::string> machines;
	bool over_quit = false, top_shown = false, starts_unfiltered = false;
	std::vector<const game_driver *> list_order, first_search, second_search, clones_search;
	std::vector<const game_driver *> expected_first, expected_second;
	bool clones_only = true;
	const std::vector<chooser_step> steps = joined({
		{ [&] (running_machine &machine) {
			ui::menu *const top = stack_top(machine);
			over_quit = dynamic_cast<menu_select_game *>(top) && top->parent() && top->parent()->is_special_main_menu()
					&& dynamic_cast<ui::menu_quit_game *>(top->parent());
			top_shown = drawn_row_containing(run, machine, top_line);
			starts_unfiltered = list_rows(*top).size() == systems;
			list_order = row_drivers(*top);
			type(run, machine, "ts2");
		} },
		pause_steps(2),
		{ [&] (running_machine &machine) {
			first_search = row_drivers(*stack_top(machine));
			type(run, machine, "a");
		} },
		pause_steps(1),
		{ [&] (running_machine &machine) {
			second_search = row_drivers(*stack_top(machine));
			// with a filter, the best of those it passes
			ui::machine_filter_data &data = menu_select_game::persistent_data::instance().system_filter_data();
			// as choosing it in the filter panel makes it
			data.get_filter(machine_filter::CLONES);
			data.set_current_filter_type(machine_filter::CLONES);
			stack_top(machine)->reset(ui::menu::reset_options::SELECT_FIRST);
		} },
		{ [&] (running_machine &machine) {
			clones_search = row_drivers(*stack_top(machine));
			ui::machine_filter_data &data = menu_select_game::persistent_data::instance().system_filter_data();
			machine_filter *const clones = data.get_filter(machine_filter::CLONES);
			for (const game_driver *driver : clones_search)
			{
				const auto &all = menu_select_game::persistent_data::instance().systems();
				const auto found = std::find_if(all.begin(), all.end(), [driver] (const ui_system_info &info) { return info.driver == driver; });
				clones_only = clones_only && (found != all.end()) && clones->apply(*found);
			}
			data.set_current_filter_type(machine_filter::UNFILTERED);
			run.tap(IPT_UI_CANCEL);
		} },
		{ [&] (running_machine &machine) { type(run, machine, "coh1002m"); } },
		pause_steps(4),
		{ [&] (running_machine &machine) {
			machines.push_back(machine.system().name);
			run.tap(IPT_UI_SELECT);
		} },
		pause_steps(4),
	});
	const int frames_limit = 1200;
	std::size_t next = 0;
	int due = -1;
	const int result = run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
			assign_chooser_keys(run);
		if (machines.size() && (machine.system().name != machines.front()))
		{
			machines.push_back(machine.system().name);
			machine.schedule_exit();
			return;
		}
		ui::menu *const top = stack_top(machine);
		if ((due < 0) && dynamic_cast<menu_select_game *>(top) && !top->items().empty())
			due = frame + 3;
		if ((next < steps.size()) && (due >= 0) && (frame >= due))
		{
			steps[next++](machine);
			due = frame + 3;
		}
		if (frame > frames_limit)
			machine.schedule_exit();
	});
	EXPECT_EQ(0, result);
	EXPECT_TRUE(over_quit);
	EXPECT_TRUE(top_shown) << top_line;
	EXPECT_TRUE(starts_unfiltered);

	expected_first = ranked(list_order, "ts2");
	expected_first.resize(std::min<std::size_t>(expected_first.size(), 200));
	expected_second = ranked(ranked(list_order, "ts2"), "ts2a");
	expected_second.resize(std::min<std::size_t>(expected_second.size(), 200));
	EXPECT_EQ(expected_first, first_search);
	EXPECT_EQ(expected_second, second_search);
	ASSERT_FALSE(first_search.empty());
	EXPECT_STREQ("ts2", first_search.front()->name);
	EXPECT_FALSE(clones_search.empty());
	EXPECT_TRUE(clones_only);
	EXPECT_LE(clones_search.size(), 200U);
	EXPECT_EQ((std::vector<std::string>{ "___empty", "coh1002m" }), machines);
}

// A set that is not there shows the error without a report; a system with
// two BIOS sets offers both.
TEST(SystemChooser, missing_set_error_and_bios_choice)
{
	first_start();
	ui_run run("uitest");
	private_ui_path(run);
	std::filesystem::create_directories(run.folder() / "roms");
	run.options().set_value(OPTION_MEDIAPATH, run.folder() / "roms", OPTION_PRIORITY_CMDLINE);
	bool error_shown = false, report_shown = true, still_chooser = false, dismissed = false;
	std::vector<std::string> bios_rows;
	const bool ran = run_chooser_steps(run, joined({
		{ [&] (running_machine &machine) { type(run, machine, "ts2"); } },
		pause_steps(2),
		{ [&] (running_machine &) { run.tap(IPT_UI_SELECT); } },
		{ [&] (running_machine &machine) {
			error_shown = drawn_row_containing(run, machine, "The selected machine is missing");
			report_shown = drawn_row_containing(run, machine, "NOT FOUND");
			still_chooser = top_as<probe_chooser>(machine) != nullptr;
			run.tap(IPT_UI_DOWN);
		} },
		{ [&] (running_machine &machine) {
			dismissed = !drawn_row_containing(run, machine, "The selected machine is missing");
			run.tap(IPT_UI_CANCEL);
		} },
		{ [&] (running_machine &machine) { type(run, machine, "uisgbios"); } },
		pause_steps(3),
		{ [&] (running_machine &) { run.tap(IPT_UI_SELECT); } },
		{ [&] (running_machine &machine) {
			if (auto *const menu = top_as<ui::menu_select_launch::bios_selection>(machine))
				for (const ui::menu_item &item : menu->items())
					if (item.type != ui::menu_item_type::SEPARATOR)
						bios_rows.push_back(item.text);
		} },
	}));
	EXPECT_TRUE(ran);
	EXPECT_TRUE(error_shown);
	EXPECT_FALSE(report_shown);
	EXPECT_TRUE(still_chooser);
	EXPECT_TRUE(dismissed);
	ASSERT_GE(bios_rows.size(), 2U);
	EXPECT_EQ("First BIOS", bios_rows[0]);
	EXPECT_EQ("Second BIOS", bios_rows[1]);
}

// Leaving the chooser keeps its filter, right panel, side panels and last
// system in "ui.ini"; the next start restores them.
TEST(SystemChooser, keeps_its_state_in_ui_ini)
{
	first_start();
	const std::string clones = machine_filter::config_name(machine_filter::CLONES);
	std::string ini;
	{
		ui_run run("uitest");
		private_ui_path(run);
		ASSERT_TRUE(run_chooser_steps(run, {
			[&] (running_machine &machine) {
				menu_select_game::persistent_data::instance().system_filter_data().set_current_filter_type(machine_filter::CLONES);
				stack_top(machine)->reset(ui::menu::reset_options::SELECT_FIRST);
			},
			[&] (running_machine &machine) {
				ui::menu &top = *stack_top(machine);
				top.set_selected_index(row_of(top, system_named("ts2a").type.fullname()));
				ui_globals::rpanel = 1;
				ui_globals::panels_status = 1;
				// leaving it uncovers the quit menu, which ends the run
				run.tap(IPT_UI_CANCEL);
			},
		}));
		std::ifstream file(run.folder().file("ui.ini"));
		std::stringstream text;
		text << file.rdbuf();
		ini = text.str();
	}
	EXPECT_NE(std::string::npos, ini.find("\nlast_used_filter")) << ini;
	auto line_of = [&ini] (const char *name) {
		const std::size_t at = ini.find(std::string("\n") + name + " ");
		if (at == std::string::npos)
			return std::string();
		std::string line = ini.substr(at + 1, ini.find('\n', at + 1) - at - 1);
		line.erase(0, std::strlen(name));
		line.erase(0, line.find_first_not_of(' '));
		return line;
	};
	EXPECT_EQ(clones, line_of("last_used_filter"));
	EXPECT_EQ("ts2a", line_of("last_used_machine"));
	EXPECT_EQ("1", line_of("last_right_panel"));
	EXPECT_EQ("1", line_of("hide_main_panel"));

	first_start();
	ui_run run("uitest");
	private_ui_path(run);
	// the first run's file, its own folder for the chooser's files
	run.folder().write("ui.ini", ini + "ui_path " + run.folder().file("ui") + "\n");
	machine_filter::type restored = machine_filter::UNFILTERED;
	std::string selected;
	int rpanel = -1, panels = -1;
	ASSERT_TRUE(run_chooser_steps(run, { [&] (running_machine &machine) {
		restored = menu_select_game::persistent_data::instance().system_filter_data().get_current_filter_type();
		selected = ui_test::selected_text(*stack_top(machine));
		rpanel = ui_globals::rpanel;
		panels = ui_globals::panels_status;
	} }));
	EXPECT_EQ(machine_filter::CLONES, restored);
	EXPECT_EQ(system_named("ts2a").type.fullname(), selected);
	EXPECT_EQ(1, rpanel);
	EXPECT_EQ(1, panels);
	first_start();
}

// Tab after a search: the focus moves once, the selection and the row to
// return to are rows of the narrowed list, and the bottom box describes the
// first of them, whether Tab comes alone, with its character as a keyboard
// gives it, or after the focus had left the list before the search.
TEST(SystemChooser, tab_after_a_search_follows_the_narrowed_list)
{
	using focus = ui::menu_select_launch::focus_area;
	enum class input { SEARCH, TAB, TAB_CHARACTER };
	struct tab_case { const char *what; std::vector<input> inputs; focus after; bool on_command_row; };
	const std::vector<tab_case> cases = {
		{ "Tab alone", { input::SEARCH, input::TAB }, focus::LIST, true },
		{ "Tab with its character", { input::SEARCH, input::TAB_CHARACTER }, focus::LIST, true },
		{ "searching in the filter panel", { input::TAB, input::TAB, input::SEARCH, input::TAB }, focus::TABS, false },
	};
	for (const tab_case &c : cases)
	{
		first_start();
		ui_run run("uitest");
		private_ui_path(run);
		const void *unsearched_first = nullptr;
		const void *first = nullptr, *selected = nullptr, *remembered = nullptr;
		std::string selected_row;
		focus after = focus::LIST;
		bool described = false;
		auto tab = [&run] (running_machine &machine, bool character) {
			if (character)
				machine.ui_input().push_char_event(run.host().window(), char32_t(9));
			run.tap(IPT_UI_FOCUS_NEXT);
		};
		std::vector<chooser_step> steps = { [&] (running_machine &machine) { unsearched_first = list_rows(*stack_top(machine)).front()->ref; } };
		for (const input in : c.inputs)
			steps.push_back([&run, &tab, in] (running_machine &machine) {
				if (in == input::SEARCH)
					type(run, machine, "coh");
				else
					tab(machine, in == input::TAB_CHARACTER);
			});
		steps.push_back([&] (running_machine &machine) {
			probe_chooser &chooser = *top_as<probe_chooser>(machine);
			first = list_rows(chooser).front()->ref;
			selected = chooser.selected_system();
			remembered = chooser.remembered();
			selected_row = ui_test::selected_text(chooser);
			after = chooser.get_focus();
			described = drawn_row_containing(run, machine, std::string("Romset: ") + static_cast<const game_driver *>(first)->name);
		});
		ASSERT_TRUE(run_chooser_steps(run, steps)) << c.what;
		ASSERT_NE(unsearched_first, first) << c.what << ": the search did not narrow the list";
		EXPECT_EQ(c.after, after) << c.what;
		EXPECT_EQ(c.on_command_row ? std::string("Configure Options") : static_cast<const game_driver *>(first)->type.fullname(), selected_row) << c.what;
		EXPECT_EQ(first, remembered) << c.what;
		EXPECT_EQ(first, selected) << c.what;
		EXPECT_TRUE(described) << c.what;
	}
}

// A system started from the chooser over the empty system, left with
// Escape: the chooser comes back with that system selected while
// "remember_last" is on, on its first row when it is off, and with the
// filter "last_used_filter" keeps; "ui.ini" lies in a folder named through
// an environment variable, as the default "$HOME/.vexo" is.
TEST(SystemChooser, escape_from_a_started_system_comes_back_to_it)
{
	const std::string parents = machine_filter::config_name(machine_filter::PARENTS);
	const std::string coh1002m = system_named("coh1002m").type.fullname();
	for (const bool remember : { true, false })
	{
		first_start();
		ui_run run("");
		private_ui_path(run);
		ASSERT_EQ(0, ::setenv("VEXO_CHOOSER_INI", run.folder().path().c_str(), 1));
		run.options().set_value(OPTION_INIPATH, "$VEXO_CHOOSER_INI", OPTION_PRIORITY_CMDLINE);
		if (!remember)
			run.folder().write("ui.ini", "remember_last 0\nui_path " + run.folder().file("ui") + "\n");

		std::vector<std::string> machines;
		std::string chosen, selected, first_row;
		bool described = false;
		machine_filter::type filter = machine_filter::UNFILTERED;
		int step = 0, due = -1;
		const int result = run.run([&] (running_machine &machine, int frame) {
			const std::string name = machine.system().name;
			if (machines.empty() || (machines.back() != name))
			{
				machines.push_back(name);
				due = -1;
			}
			if (frame > 3000)
			{
				machine.schedule_exit();
				return;
			}
			if (name == "coh1002m")
			{
				// the filter comes back from "last_used_filter", not from memory
				menu_select_game::persistent_data::instance().system_filter_data().set_current_filter_type(machine_filter::UNFILTERED);
				if ((frame % 8) == 0)
					run.host().tap(ITEM_ID_ESC);
				return;
			}
			ui::menu *const top = stack_top(machine);
			if ((due < 0) && dynamic_cast<menu_select_game *>(top) && !top->items().empty())
				due = frame + 3;
			if ((due < 0) || (frame < due))
				return;
			due = frame + 3;
			if (machines.size() == 1)
			{
				switch (step++)
				{
				case 0:
				{
					ui::machine_filter_data &data = menu_select_game::persistent_data::instance().system_filter_data();
					data.get_filter(machine_filter::PARENTS);
					data.set_current_filter_type(machine_filter::PARENTS);
					top->reset(ui::menu::reset_options::SELECT_FIRST);
					break;
				}
				case 1:
					type(run, machine, "coh1002m");
					break;
				case 2:
				case 3:
					break;
				default:
					chosen = ui_test::selected_text(*top);
					run.host().tap(ITEM_ID_ENTER);
					break;
				}
				return;
			}
			selected = ui_test::selected_text(*top);
			first_row = list_rows(*top).empty() ? std::string() : list_rows(*top).front()->text;
			filter = menu_select_game::persistent_data::instance().system_filter_data().get_current_filter_type();
			described = drawn_row_containing(run, machine, "Romset: coh1002m");
			machine.schedule_exit();
		});
		::unsetenv("VEXO_CHOOSER_INI");
		const char *const what = remember ? "remembered" : "not remembered";
		EXPECT_EQ(0, result) << what;
		EXPECT_EQ((std::vector<std::string>{ "___empty", "coh1002m", "___empty" }), machines) << what;
		EXPECT_EQ(coh1002m, chosen) << what;
		EXPECT_EQ(machine_filter::PARENTS, filter) << what;
		EXPECT_EQ(remember ? coh1002m : first_row, selected) << what;
		EXPECT_NE(coh1002m, first_row) << what;
		EXPECT_EQ(remember, described) << what;

		std::ifstream file(run.folder().file("ui.ini"));
		std::stringstream text;
		text << file.rdbuf();
		EXPECT_NE(std::string::npos, text.str().find("\nlast_used_filter          " + parents + "\n")) << what << ": " << text.str();
		EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(run.folder().file("ui.ini"))) << what;
	}
}

// A BIOS-parented system lists as a parent, a clone and a system whose
// parent is not in the driver list as clones; the command rows follow, the
// first opening the options menu.
TEST(SystemChooser, row_flags_and_command_rows)
{
	first_start();
	ui_run run("uitest");
	private_ui_path(run);
	std::vector<std::pair<std::string, u32> > flags;
	std::vector<std::string> commands;
	int command_items = -1;
	bool options_opened = false;
	ASSERT_TRUE(run_chooser_steps(run, { [&] (running_machine &machine) {
		probe_chooser &chooser = *top_as<probe_chooser>(machine);
		for (const char *name : { "ts2", "ts2a", "uisgorphan", "coh1002m" })
		{
			const int row = row_of(chooser, system_named(name).type.fullname());
			flags.emplace_back(name, (row >= 0) ? chooser.items()[row].flags : 0U);
		}
		const auto rows = list_rows(chooser);
		for (std::size_t i = rows.size() + 1; i + 1 < chooser.items().size(); ++i)
			commands.push_back(chooser.items()[i].text);
		command_items = chooser.command_items();
		chooser.set_selected_index(row_of(chooser, "Configure Options"));
		run.tap(IPT_UI_SELECT);
	}, [&] (running_machine &machine) {
		options_opened = top_as<ui::menu_game_options>(machine) != nullptr;
	} }));
	const std::vector<std::pair<std::string, u32> > expected = {
		{ "ts2", 3 }, { "ts2a", 7 }, { "uisgorphan", 7 }, { "coh1002m", 3 } };
	EXPECT_EQ(expected, flags);
	EXPECT_EQ((std::vector<std::string>{ "Configure Options", "Configure Machine" }), std::vector<std::string>(commands.begin(), commands.begin() + std::min<std::size_t>(2, commands.size())));
	EXPECT_EQ(int(commands.size()), command_items);
	// "Configure Options" opens the chooser's options menu
	EXPECT_TRUE(options_opened);
}

// each drawn row's text, its characters' height and its right end
struct sized_row { std::string text; float height; float right; };

std::vector<sized_row> sized_rows(ui_run &run, running_machine &machine)
{
	const render_container &container = machine.render().ui_container();
	std::map<float, sized_row> by_top;
	for (const render_container::item &item : container.items())
		if (item.is_char())
		{
			sized_row &row = by_top.try_emplace(item.bounds.y0, sized_row{ std::string(), item.bounds.y1 - item.bounds.y0, 0.0f }).first->second;
			row.height = std::min(row.height, item.bounds.y1 - item.bounds.y0);
			row.right = std::max(row.right, item.bounds.x1);
		}
	const std::vector<std::string> texts = ui_test::text_rows(container, *run.ui().get_font());
	std::vector<sized_row> rows;
	for (auto &[top, row] : by_top)
	{
		row.text = texts.at(rows.size());
		rows.push_back(row);
	}
	return rows;
}

// A search far wider than the header shows its end, cut in front, with the
// title above it at the header's own text size.
TEST(SystemChooser, a_long_search_keeps_the_header_at_its_size)
{
	first_start();
	ui_run run("uitest");
	private_ui_path(run);
	const auto row_with = [] (const std::vector<sized_row> &rows, const char *text) {
		const auto found = std::find_if(rows.begin(), rows.end(), [text] (const sized_row &row) { return row.text.find(text) != std::string::npos; });
		return (found != rows.end()) ? *found : sized_row{ "(none)", 0.0f, 0.0f };
	};
	sized_row title_before, search_before, title_after, search_after;
	std::vector<chooser_step> steps = { [&] (running_machine &machine) {
		const std::vector<sized_row> rows = sized_rows(run, machine);
		title_before = row_with(rows, " machines (");
		search_before = row_with(rows, "Search: _");
	} };
	for (const char *part : { "x", "x", "x", "xend" })
		steps.push_back([&run, part] (running_machine &machine) { type(run, machine, std::string(100, 'x') + part); });
	steps.push_back([&] (running_machine &machine) {
		const std::vector<sized_row> rows = sized_rows(run, machine);
		title_after = row_with(rows, " machines (");
		search_after = row_with(rows, "Search: ");
	});
	ASSERT_TRUE(run_chooser_steps(run, steps));
	ASSERT_GT(search_before.height, 0.0f);
	EXPECT_FLOAT_EQ(title_before.height, title_after.height) << title_after.text;
	EXPECT_FLOAT_EQ(search_before.height, search_after.height) << search_after.text;
	EXPECT_EQ(0U, search_after.text.find("Search: ...xxx")) << search_after.text;
	EXPECT_EQ("xxxend_", search_after.text.substr(search_after.text.size() - 7)) << search_after.text;
	EXPECT_LE(search_after.right, 1.0f);
}

// Up and down move the highlighted filter only while the filters have the
// focus, and stop at the first and the last.
TEST(SystemChooser, filter_keys_stop_at_both_ends_only_in_the_filters)
{
	struct key_case { ui::menu_select_launch::focus_area focus; int from; ioport_type key; int to; bool list_moves; };
	using focus = ui::menu_select_launch::focus_area;
	const std::vector<key_case> cases = {
		{ focus::FILTERS, 0, IPT_UI_UP, 0, false },
		{ focus::FILTERS, 21, IPT_UI_DOWN, 21, false },
		{ focus::FILTERS, 5, IPT_UI_UP, 4, false },
		{ focus::FILTERS, 20, IPT_UI_DOWN, 21, false },
		{ focus::LIST, 5, IPT_UI_UP, 5, true },
		{ focus::LIST, 5, IPT_UI_DOWN, 5, true },
	};
	first_start();
	ui_run run("uitest");
	private_ui_path(run);
	std::vector<int> after;
	std::vector<bool> moved;
	std::vector<chooser_step> steps;
	for (const key_case &c : cases)
	{
		steps.push_back([&run, c] (running_machine &machine) {
			probe_chooser &chooser = *top_as<probe_chooser>(machine);
			chooser.set_focus(c.focus);
			chooser.set_highlighted(c.from);
			chooser.set_selected_index(3);
			run.tap(c.key);
		});
		steps.push_back([&after, &moved] (running_machine &machine) {
			probe_chooser &chooser = *top_as<probe_chooser>(machine);
			after.push_back(chooser.highlighted());
			moved.push_back(chooser.selected_index() != 3);
		});
	}
	ASSERT_TRUE(run_chooser_steps(run, steps));
	ASSERT_EQ(cases.size(), after.size());
	for (std::size_t i = 0; i < cases.size(); ++i)
	{
		EXPECT_EQ(cases[i].to, after[i]) << i;
		EXPECT_EQ(cases[i].list_moves, bool(moved[i])) << i;
	}
}

// The favourites key adds and removes a system with its popups and does
// nothing on a command row; the favourites mode lists them in the
// favourites' order, clears and refuses a search and exports only systems.
TEST(SystemChooser, favourites)
{
	first_start();
	ui_run run("uitest");
	private_ui_path(run);
	std::vector<std::string> popups;
	bool after_add = false, after_remove = true, command_ignored = false;
	std::vector<std::string> favourite_rows, expected_rows;
	std::string search_after = "unset";
	bool searches = true;
	std::size_t exported = 0;
	bool export_shown = false;
	auto favourites = [] { return vexo_machine_manager::instance()->favorite(); };
	ASSERT_TRUE(run_chooser_steps(run, {
		[&] (running_machine &machine) {
			probe_chooser &chooser = *top_as<probe_chooser>(machine);
			chooser.set_selected_index(row_of(chooser, system_named("ts2").type.fullname()));
			vexo_ui_manager::messagebox_poptext.clear();
			run.tap(IPT_UI_FAVORITES);
		},
		[&] (running_machine &) {
			popups.push_back(vexo_ui_manager::messagebox_poptext);
			after_add = favourites()->is_favorite_system(system_named("ts2"));
			run.tap(IPT_UI_FAVORITES);
		},
		[&] (running_machine &machine) {
			popups.push_back(vexo_ui_manager::messagebox_poptext);
			after_remove = favourites()->is_favorite_system(system_named("ts2"));
			probe_chooser &chooser = *top_as<probe_chooser>(machine);
			chooser.set_selected_index(row_of(chooser, "Configure Options"));
			vexo_ui_manager::messagebox_poptext.clear();
			run.tap(IPT_UI_FAVORITES);
		},
		[&] (running_machine &machine) {
			command_ignored = vexo_ui_manager::messagebox_poptext.empty() && (top_as<probe_chooser>(machine) != nullptr);
			// two systems and a software item
			favourites()->add_favorite_system(system_named("ts2a"));
			favourites()->add_favorite_system(system_named("coh1002m"));
			ui_software_info item;
			item.driver = &system_named("uisoft");
			item.short_name = "alpha";
			item.long_name = "Aardvark Alpha";
			item.list_name = "uisoft_a";
			item.start_empty = 0;
			favourites()->add_favorite_software(item);
			favourites()->visit_sorted([&expected_rows] (const ui_software_info &info) { expected_rows.push_back(info.long_name); });
			type(run, machine, "ts");
		},
		pause_steps(1).front(),
		[&] (running_machine &machine) {
			menu_select_game::persistent_data::instance().system_filter_data().set_current_filter_type(machine_filter::FAVORITES);
			stack_top(machine)->reset(ui::menu::reset_options::SELECT_FIRST);
		},
		[&] (running_machine &machine) {
			probe_chooser &chooser = *top_as<probe_chooser>(machine);
			for (const ui::menu_item *row : list_rows(chooser))
				favourite_rows.push_back(row->text);
			search_after = chooser.search();
			searches = chooser.searches();
			chooser.export_list();
		},
		[&] (running_machine &machine) {
			export_shown = top_as<ui::menu_export>(machine) != nullptr;
			exported = 0;
			if (export_shown)
				stack_top(machine)->stack_pop();
			favourites()->visit_sorted([&exported] (const ui_software_info &info) { exported += info.start_empty ? 1 : 0; });
		},
		[&] (running_machine &machine) {
			// the software favourite goes with its popup, the first row selected
			probe_chooser &chooser = *top_as<probe_chooser>(machine);
			chooser.set_selected_index(row_of(chooser, "Aardvark Alpha"));
			vexo_ui_manager::messagebox_poptext.clear();
			run.tap(IPT_UI_FAVORITES);
		},
		[&] (running_machine &machine) {
			popups.push_back(vexo_ui_manager::messagebox_poptext);
			probe_chooser &chooser = *top_as<probe_chooser>(machine);
			EXPECT_EQ(-1, row_of(chooser, "Aardvark Alpha"));
			EXPECT_EQ(0, chooser.selected_index());
		},
	}));
	EXPECT_EQ((std::vector<std::string>{ "ts2 (Capcom / Takara 1995)\n added to favorites list.",
			"ts2 (Capcom / Takara 1995)\n removed from favorites list.", "Aardvark Alpha\n removed from favorites list." }), popups);
	EXPECT_TRUE(after_add);
	EXPECT_FALSE(after_remove);
	EXPECT_TRUE(command_ignored);
	EXPECT_EQ(expected_rows, favourite_rows);
	EXPECT_EQ("", search_after);
	EXPECT_FALSE(searches);
	EXPECT_TRUE(export_shown);
	EXPECT_EQ(2U, exported);
	first_start();
}

// A favourite the file cannot take is said in its popup, with the file and
// why, and never as added or removed; what was in the way stays.
TEST(SystemChooser, favourites_not_saved_are_said)
{
	first_start();
	ui_run run("uitest");
	private_ui_path(run);
	const std::string in_the_way = run.folder().file("ui/favorites.ini");
	std::filesystem::create_directories(in_the_way);
	std::vector<std::string> popups;
	bool kept_in_memory = false;
	ASSERT_TRUE(run_chooser_steps(run, {
		[&] (running_machine &machine) {
			probe_chooser &chooser = *top_as<probe_chooser>(machine);
			chooser.set_selected_index(row_of(chooser, system_named("ts2").type.fullname()));
			vexo_ui_manager::messagebox_poptext.clear();
			run.tap(IPT_UI_FAVORITES);
		},
		[&] (running_machine &) {
			popups.push_back(vexo_ui_manager::messagebox_poptext);
			kept_in_memory = vexo_machine_manager::instance()->favorite()->is_favorite_system(system_named("ts2"));
			run.tap(IPT_UI_FAVORITES);
		},
		[&] (running_machine &) { popups.push_back(vexo_ui_manager::messagebox_poptext); },
	}));
	const std::string why = "Error replacing " + in_the_way + ": it is not a regular file";
	ASSERT_EQ(2U, popups.size());
	EXPECT_EQ(0U, popups[0].find("ts2 (Capcom / Takara 1995)\n could not be added to the favorites file:\n" + why)) << popups[0];
	EXPECT_EQ(0U, popups[1].find("ts2 (Capcom / Takara 1995)\n could not be removed from the favorites file:\n" + why)) << popups[1];
	EXPECT_TRUE(kept_in_memory);
	EXPECT_TRUE(std::filesystem::is_directory(in_the_way));
	first_start();
}

// The fast audit is offered only while a system is unavailable; a system
// whose list has items opens the software chooser; the settings menus'
// reset request restarts the machine with the menus gone.
TEST(SystemChooser, fast_audit_software_chooser_and_reset)
{
	first_start();
	ui_run run("uitest");
	private_ui_path(run);
	namespace fs = std::filesystem;
	const fs::path root(run.folder().path());
	fs::create_directories(root / "hash");
	std::ofstream(root / "hash" / "uisoft_a.xml") << "<?xml version=\"1.0\"?>\n<softwarelist name=\"uisoft_a\" description=\"Soft A\">\n"
			"\t<software name=\"alpha\">\n\t\t<description>Aardvark Alpha</description>\n\t\t<year>1990</year>\n\t\t<publisher>Acme</publisher>\n"
			"\t\t<sharedfeat name=\"compatibility\" value=\"NTSC\"/>\n\t\t<part name=\"cart\" interface=\"testcart\"/>\n\t</software>\n</softwarelist>\n";
	run.options().set_value(OPTION_HASHPATH, (root / "hash").string(), OPTION_PRIORITY_CMDLINE);
	bool audit_when_all = true, audit_when_one = false, software_opened = false, restarted = false;
	int made_before = 0;
	const bool ran = run_chooser_steps(run, {
		[&] (running_machine &) {
			for (ui_system_info &info : menu_select_game::persistent_data::instance().systems())
				info.available = true;
			run.tap(IPT_UI_AUDIT_FAST);
		},
		[&] (running_machine &machine) {
			audit_when_all = top_as<ui::menu_audit>(machine) != nullptr;
			menu_select_game::persistent_data::instance().systems()[3].available = false;
			run.tap(IPT_UI_AUDIT_FAST);
		},
		[&] (running_machine &machine) {
			audit_when_one = top_as<ui::menu_audit>(machine) != nullptr;
			if (audit_when_one)
				run.tap(IPT_UI_CANCEL);
			menu_select_game::persistent_data::instance().systems()[3].available = true;
		},
		pause_steps(8).front(),
		[&] (running_machine &machine) {
			probe_chooser *const chooser = top_as<probe_chooser>(machine);
			if (chooser)
			{
				chooser->set_selected_index(row_of(*chooser, system_named("uisoft").type.fullname()));
				run.tap(IPT_UI_SELECT);
			}
		},
		[&] (running_machine &machine) {
			software_opened = top_as<ui::menu_select_software>(machine) != nullptr;
			if (software_opened)
				run.tap(IPT_UI_CANCEL);
		},
		[&] (running_machine &) {
			ui_globals::reset = true;
			made_before = probe_chooser::made;
		},
		[&] (running_machine &) {
			// the runner puts a chooser up only at a machine's first frame:
			// the machine started again without its menus
			restarted = probe_chooser::made == made_before + 1;
		},
	});
	EXPECT_TRUE(ran);
	EXPECT_FALSE(audit_when_all);
	EXPECT_TRUE(audit_when_one);
	EXPECT_TRUE(software_opened);
	EXPECT_TRUE(restarted);
	EXPECT_FALSE(ui_globals::reset);
	first_start();
}

} // anonymous namespace
