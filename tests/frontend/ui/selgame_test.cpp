// The system chooser's texts: the general information page over fixture and
// ZN systems, with and without the audit; the top box under the Year filter
// on a choice and unfiltered; the missing-media text with and without the
// auditor's report; and a catalogue of the texts, with its arguments moved
// about, that msgfmt checks and the chooser then shows translated.
#include "menu_steps.h"
#include "test_systems.h"

#include "ui/filter.h"
#include "ui/moptions.h"
#include "ui/selgame.h"
#include "ui/syslist.h"
#include "ui/ui.h"

#include "audit.h"
#include "drivenum.h"
#include "emuopts.h"
#include "language.h"
#include "romentry.h"
#include "osdoptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

TEST(system_menu_texts, general_info_over_fixture_and_zn_systems)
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
TEST(system_menu_texts, general_info_ends_with_the_audit_when_enabled)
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

TEST(system_menu_texts, top_box_with_a_year_chosen_and_unfiltered)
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

TEST(system_menu_texts, error_text_holds_the_report_only_when_asked)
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
TEST(system_menu, information_view_steps_are_clamped)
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
TEST(system_menu_texts, a_catalogue_with_moved_arguments_translates_them)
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

} // anonymous namespace
