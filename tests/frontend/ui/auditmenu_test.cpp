// The audit menu over uitest with the driver list as the chooser's list:
// the prompt, FAST auditing only the unavailable systems, ALL writing the
// available-systems file in list order, one that cannot be written said, the progress text's numbers, and
// the menu going mid-audit.
#include "ui_fixture.h"

#include "ui/auditmenu.h"
#include "ui/menu.h"
#include "ui/moptions.h"
#include "ui/syslist.h"
#include "ui/ui.h"
#include "ui/utils.h"

#include "audit.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdoptions.h"
#include "render/render.h"
#include "osd_output_capture.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ui::menu_audit;
using ui_test::ui_run;

// every system but the empty one, last driver first, so that the list's
// order is not the driver list's
std::vector<ui_system_info> system_list()
{
	std::vector<ui_system_info> list;
	for (std::size_t i = driver_list::total(); i-- > 0; )
		if (std::strcmp(driver_list::driver(i).name, "___empty"))
			list.emplace_back(driver_list::driver(i), int(i), true);
	return list;
}

// an empty folder as the only "rompath" folder
void empty_rompath(ui_run &run)
{
	std::filesystem::create_directories(run.folder() / "roms");
	run.options().set_value(OPTION_MEDIAPATH, run.folder() / "roms", OPTION_PRIORITY_CMDLINE);
}

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

bool audits_good(emu_options &options, const game_driver &driver)
{
	driver_enumerator enumerator(options, driver);
	enumerator.next();
	media_auditor auditor(enumerator);
	const media_auditor::summary summary = auditor.audit_media("R");
	return summary <= media_auditor::SUMMARY_BEST_AVAILABLE;
}

struct audit_result
{
	std::vector<std::string> prompt;     // rows drawn before the start
	std::vector<std::string> progress;   // progress rows seen while auditing
	bool finished = false;               // the menu popped itself
};

// Pushes the menu over the quit menu, starts the audit on frame 4 and waits
// for the menu to go. With cancel_at, the stack is emptied that many frames
// after the start instead.
audit_result run_audit(ui_run &run, const std::string &uifolder, std::vector<ui_system_info> &list, menu_audit::mode kind, int cancel_at = -1)
{
	audit_result result;
	int started = -1;
	run.run([&] (running_machine &machine, int frame) {
		render_container &container = machine.render().ui_container();
		ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		if (frame == 0)
		{
			run.key_of(IPT_UI_SELECT);
			run.ui().options().set_value("ui_path", uifolder, OPTION_PRIORITY_CMDLINE);
			run.ui().show_menu();
			ui::menu::stack_push<menu_audit>(run.ui(), container, list, kind);
			return;
		}
		if (frame == 3)
			result.prompt = ui_test::text_rows(container, *run.ui().get_font());
		if (frame == 4)
		{
			run.tap(IPT_UI_SELECT);
			started = frame;
			return;
		}
		if (started < 0)
			return;
		for (const std::string &row : ui_test::text_rows(container, *run.ui().get_font()))
			if (row.rfind("Auditing ROMs for machine ", 0) == 0)
				result.progress.push_back(row);
		if ((cancel_at >= 0) && (frame == started + cancel_at))
		{
			ui::menu::get_global_state(machine)->stack_reset();
			machine.schedule_exit();
		}
		else if (!dynamic_cast<menu_audit *>(top) || (frame > 2000000))
		{
			result.finished = !dynamic_cast<menu_audit *>(top);
			machine.schedule_exit();
		}
	});
	return result;
}

// the running number and the total of a progress row
void check_progress(const std::vector<std::string> &rows, std::size_t total)
{
	for (const std::string &row : rows)
	{
		unsigned running = 0, all = 0;
		ASSERT_EQ(2, std::sscanf(row.c_str(), "Auditing ROMs for machine %u of %u...", &running, &all)) << row;
		EXPECT_EQ(total, all);
		EXPECT_GE(running, 1U);
		EXPECT_LE(running, all);
	}
}

std::string expected_file(const std::vector<ui_system_info> &list)
{
	std::string text = "#\n# UI INFO 0.221\n#\n\n";
	for (const ui_system_info &info : list)
		if (info.available)
			text += std::string(info.driver->name) + "\n";
	return text;
}

TEST(AuditMenu, FastAuditsOnlyTheUnavailable)
{
	ui_run run("uitest");
	empty_rompath(run);
	std::vector<ui_system_info> list = system_list();
	ASSERT_GE(list.size(), 4U);

	// a system needing no ROMs, a ZN set and one more marked unavailable;
	// every other stays available though no set of it exists
	const auto find = [&list] (const char *name) {
		return std::find_if(list.begin(), list.end(), [name] (const ui_system_info &info) { return !std::strcmp(info.driver->name, name); });
	};
	std::vector<ui_system_info>::iterator romless = find("uitest"), zn = find("doapp"), other = find("ts2");
	ASSERT_NE(list.end(), romless);
	ASSERT_NE(list.end(), zn);
	ASSERT_NE(list.end(), other);
	romless->available = zn->available = other->available = false;

	const std::string uifolder = run.folder() / "ui";
	const audit_result result = run_audit(run, uifolder, list, menu_audit::mode::FAST);

	EXPECT_NE(result.prompt.end(), std::find(result.prompt.begin(), result.prompt.end(), "Audit ROMs for 3 machines marked unavailable?"));
	EXPECT_NE(result.prompt.end(), std::find(result.prompt.begin(), result.prompt.end(), "(results will be saved to vexo_avail.ini)"));
	EXPECT_NE(result.prompt.end(), std::find(result.prompt.begin(), result.prompt.end(), "Start Audit"));
	ASSERT_TRUE(result.finished);
	ASSERT_FALSE(result.progress.empty());
	check_progress(result.progress, 3);

	for (auto audited : { romless, zn, other })
		EXPECT_EQ(audits_good(run.options(), *audited->driver), audited->available) << audited->driver->name;
	EXPECT_TRUE(romless->available);
	EXPECT_FALSE(zn->available);
	EXPECT_EQ(list.size() - 2, std::size_t(std::count_if(list.begin(), list.end(), [] (const ui_system_info &info) { return info.available; })));
	EXPECT_EQ(expected_file(list), read_file(uifolder + "/vexo_avail.ini"));
}

// A results file that cannot be written is said with the file and the
// reason, and what is in its way left as it was.
TEST(AuditMenu, AResultsFileThatCannotBeWrittenIsSaid)
{
	struct obstacle { const char *what; const char *make; const char *said; };
	const obstacle obstacles[] = {
		{ "folder", "mkdir @", "it is not a regular file (a folder)" },
		{ "read-only", "echo older > @ && chmod 0444 @", "it is read-only" },
		{ "link loop", "ln -s vexo_avail.ini @", "Too many levels of symbolic links" },
	};
	for (const obstacle &o : obstacles)
	{
		SCOPED_TRACE(o.what);
		ui_run run("uitest");
		empty_rompath(run);
		std::vector<ui_system_info> list = system_list();
		list[0].available = false;
		const std::string uifolder = run.folder() / "ui";
		const std::string path = uifolder + "/vexo_avail.ini";
		std::filesystem::create_directories(uifolder);
		std::string make = o.make;
		const std::string quoted = vexo_test::quote(path);
		for (std::string::size_type at = 0; (at = make.find('@', at)) != std::string::npos; at += quoted.size())
			make.replace(at, 1, quoted);
		ASSERT_EQ(0, vexo_test::run(make).status);
		const std::string before = vexo_test::run("ls -la " + vexo_test::quote(uifolder) + " | tail -n +2; cat " + vexo_test::quote(path)).output;
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		ASSERT_TRUE(run_audit(run, uifolder, list, menu_audit::mode::FAST).finished);
		const std::string errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		EXPECT_NE(std::string::npos, errors.find("Could not write audit results file vexo_avail.ini\n")) << errors;
		EXPECT_NE(std::string::npos, errors.find(path + ": " + o.said + "\n")) << errors;
		EXPECT_EQ(before, vexo_test::run("ls -la " + vexo_test::quote(uifolder) + " | tail -n +2; cat " + vexo_test::quote(path)).output);
	}
}

TEST(AuditMenu, AllWritesThePassingSystemsInListOrder)
{
	ui_run run("uitest");
	empty_rompath(run);
	std::vector<ui_system_info> list = system_list();
	list[0].available = false;

	const std::string uifolder = run.folder() / "ui";
	const audit_result result = run_audit(run, uifolder, list, menu_audit::mode::ALL);
	EXPECT_NE(result.prompt.end(), std::find(result.prompt.begin(), result.prompt.end(),
			"Audit ROMs for all " + std::to_string(list.size()) + " machines?"));
	ASSERT_TRUE(result.finished);
	ASSERT_FALSE(result.progress.empty());
	check_progress(result.progress, list.size());

	// each flag as the auditor gives it alone; with no sets, the ZN systems fail
	std::size_t good = 0;
	for (const ui_system_info &info : list)
	{
		SCOPED_TRACE(info.driver->name);
		EXPECT_EQ(audits_good(run.options(), *info.driver), info.available);
		good += info.available ? 1 : 0;
	}
	EXPECT_GT(good, 0U);
	EXPECT_LT(good, list.size());
	EXPECT_EQ(expected_file(list), read_file(uifolder + "/vexo_avail.ini"));
}

// A progress frame lasts a screen frame, so the audit must outlast three of
// them: a quick audit of 20,000 records marked unavailable, which the menu
// leaves long before the end
TEST(AuditMenu, MenuGoingMidAuditWritesNoFile)
{
	ui_run run("uitest");
	empty_rompath(run);
	const std::vector<ui_system_info> systems = system_list();
	std::vector<ui_system_info> list;
	while (list.size() < 20000)
	{
		for (ui_system_info info : systems)
		{
			info.available = false;
			list.push_back(info);
		}
	}
	const std::string uifolder = run.folder() / "ui";
	const audit_result result = run_audit(run, uifolder, list, menu_audit::mode::FAST, 3);
	ASSERT_FALSE(result.progress.empty());
	EXPECT_FALSE(result.finished);
	EXPECT_FALSE(std::filesystem::exists(uifolder + "/vexo_avail.ini"));
}

// The systems the program lists, audited in the system list cache's order
// over the test sets: the file is the one a script makes from the program's
// listing and -verifyroms, and the cache's next reading of it gives back
// the flags the audit set.
TEST(AuditMenu, AllAgreesWithVerifyromsAndIsReadBack)
{
	ui_run run("uitest");
#ifndef VEXO_UI_ZN_ROMS
	empty_rompath(run);
#endif
	const std::string rompath = run.options().media_path();
	const std::string xml = run.folder() / "list.xml";
	const std::string verified = run.folder() / "verified.txt";
	ASSERT_EQ(0, std::system((std::string(VEXO_PROGRAM) + " -listxml > " + xml).c_str()));
	// it fails when any set is bad
	(void)std::system(("cd " + run.folder().path() + " && " VEXO_PROGRAM " -verifyroms -rompath '" + rompath + "' > " + verified + " 2>&1").c_str());
	std::istringstream order(vexo_test::run_command("python3 " VEXO_UI_TEST_DIR "/system_order.py " + xml));
	std::set<std::string> listed;
	for (std::string word; order >> word; )
		listed.insert(word);

	// the records are copied whole, search keys and all, once the keys are done
	ui::menu_select_game::persistent_data &data = ui::menu_select_game::persistent_data::instance();
	data.wait_available(ui::menu_select_game::persistent_data::ALL_STAGES);
	std::vector<ui_system_info> &cached = data.systems();
	std::vector<ui_system_info> list;
	for (const ui_system_info &info : cached)
		if (listed.count(info.driver->name))
			list.push_back(info);
	ASSERT_EQ(108U, list.size());

	const std::string uifolder = run.folder() / "ui";
	const audit_result result = run_audit(run, uifolder, list, menu_audit::mode::ALL);
	ASSERT_TRUE(result.finished);
	const std::string expected = run.folder() / "expected.ini";
	ASSERT_EQ(0, std::system(("python3 " VEXO_UI_TEST_DIR "/system_order.py " + xml + " " + verified + " > " + expected).c_str()));
	EXPECT_EQ(0, std::system(("cmp " + expected + " " + uifolder + "/vexo_avail.ini").c_str())) << read_file(verified);
#ifdef VEXO_UI_ZN_ROMS
	// the root's set alone: its games, none of whose own files is there, are not available
	EXPECT_NE(std::string::npos, read_file(expected).find("\ncoh1002m\n"));
	EXPECT_EQ(std::string::npos, read_file(expected).find("\ndoapp\n"));
	EXPECT_EQ(std::string::npos, read_file(uifolder + "/vexo_avail.ini").find("\ndoapp\n"));
#endif

	std::set<std::string> available;
	for (const ui_system_info &info : list)
		if (info.available)
			available.insert(info.driver->name);
	for (ui_system_info &info : cached)
		info.available = true;
	ui_options options;
	options.set_value("ui_path", uifolder, OPTION_PRIORITY_CMDLINE);
	ASSERT_TRUE(ui::menu_select_game::load_available_machines(options));
	for (const ui_system_info &info : cached)
		EXPECT_EQ(available.count(info.driver->name) != 0, info.available) << info.driver->name;
}

} // anonymous namespace
