// The export menu over a plain menu standing for the selection menu: the
// names it picks in the UI folder, the text list against the program's own
// -listfull and the XML against -listxml for the same systems (both valid
// for xmllint), the XML without devices, the keys that do nothing, and a
// write that fails half-way leaving no file and no message.
#include "file_size_limit.h"
#include "step_run.h"
#include "ui_fixture.h"

#include "ui/export.h"
#include "ui/menu.h"
#include "ui/moptions.h"
#include "ui/ui.h"

#include "emuinfo.h"
#include "infoxml.h"

#include "device/gamedrv.h"
#include "input/inputtype.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdoptions.h"
#include "render/render.h"

#include "osd_output_capture.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ui_test::parent_menu;
using ui_test::run_step;
using ui_test::run_steps;
using ui_test::ui_run;
using vexo_test::quote;

// These texts serve twice: the rows test expects them as labels, and run_export hands them to
// select_row to find the row for a key. A change to a label in the menu has to be repeated here.
const char XML_DEVICES[] = "Export list in XML format (like -listxml)";
const char XML_NO_DEVICES[] = "Export list in XML format (like -listxml, but exclude devices)";
const char TEXT[] = "Export list in TXT format (like -listfull)";

// The stream is a temporary, so the file is flushed and closed by the end of the statement. It
// creates no folders; the caller makes them first.
void write_file(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

// Binary mode keeps the byte order mark and line ends as they are on disk. A file that cannot be
// opened reads as no text at all.
std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder that does not exist counts as empty, which suits the case in which no key exports. The
// names are sorted because a directory iterator gives them in no set order.
std::vector<std::string> files_in(const std::string &folder)
{
	std::vector<std::string> names;
	if (std::filesystem::is_directory(folder))
		for (const auto &entry : std::filesystem::directory_iterator(folder))
			names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

// Order and repeats are kept, so a caller can hand the menu an unsorted list with a system in it
// twice. The names must be in the driver list, as the index found is used without a check.
std::vector<const game_driver *> drivers(const std::vector<const char *> &names)
{
	std::vector<const game_driver *> list;
	for (const char *name : names)
		list.push_back(&driver_list::driver(std::size_t(driver_list::find(name))));
	return list;
}

struct press { const char *row; ioport_type key; };

// the export menu over a plain one with the UI folder in the run's own
// folder; the pop-up text after each key, "" when there was none
std::vector<std::string> run_export(ui_run &run, const std::string &uifolder, const std::vector<const char *> &names, const std::vector<press> &keys)
{
	std::vector<std::string> popups;
	// The folder is set before the export menu can act, and the plain menu is pushed first so that
	// the export menu lies on top of it.
	std::vector<run_step> steps = {
		[&] (running_machine &machine) {
			run.ui().options().set_value("ui_path", uifolder, OPTION_PRIORITY_CMDLINE);
			run.ui().show_menu();
			ui::menu::stack_push<parent_menu>(run.ui(), machine.render().ui_container());
			ui::menu::stack_push<ui::menu_export>(run.ui(), machine.render().ui_container(), drivers(names));
		},
	};
	// A press takes two steps: one selects the row and taps the key, the next reads the result.
	// The menu handles the key between them, so reading in the tapping step would be too early.
	for (const press &p : keys)
	{
		// The step holds its own copy of p, because it runs after this loop has ended.
		steps.push_back([&run, p] (running_machine &machine) {
			ASSERT_TRUE(ui_test::select_row(*ui_test::stack_top(machine), p.row)) << p.row;
			// The text is static and outlives a message, so it is cleared before the tap;
			// otherwise a key that shows nothing would be credited with the message of the key
			// before.
			vexo_ui_manager::messagebox_poptext.clear();
			run.tap(p.key);
		});
		// Besides collecting the text this checks that the export menu is still on top, so neither
		// an export nor an idle key closes it.
		steps.push_back([&popups] (running_machine &machine) {
			popups.push_back(vexo_ui_manager::messagebox_poptext);
			EXPECT_NE(nullptr, dynamic_cast<ui::menu_export *>(ui_test::stack_top(machine)));
		});
	}
	// The steps run here, so popups is filled by the time it is returned. Both locals outlive the
	// run, which the captures by reference need.
	run_steps(run, steps);
	return popups;
}

TEST(ExportMenu, rows_and_the_names_it_picks)
{
	{
		// This run has a block of its own, so that it is gone before the cases below start theirs.
		ui_run run("uitest");
		std::vector<std::string> rows;
		run.run([&] (running_machine &machine, int frame) {
			if (frame == 0)
			{
				run.ui().show_menu();
				ui::menu::stack_push<parent_menu>(run.ui(), machine.render().ui_container());
				ui::menu::stack_push<ui::menu_export>(run.ui(), machine.render().ui_container(), drivers({ "uitest" }));
			}
			else if (frame == 2)
			{
				// A row is flattened to text/reference/flags, so one string comparison covers the
				// three.
				for (const ui::menu_item &item : ui_test::stack_top(machine)->items())
					rows.push_back(item.text + "/" + std::to_string(reinterpret_cast<std::uintptr_t>(item.ref)) + "/" + std::to_string(item.flags));
				machine.schedule_exit();
			}
		});
		// The references do not follow the order on screen: the row without devices is 3 and comes
		// second, the text row is 2 and comes third. The separator and the closing row carry 0.
		EXPECT_EQ((std::vector<std::string>{ std::string(XML_DEVICES) + "/1/0", std::string(XML_NO_DEVICES) + "/3/0", std::string(TEXT) + "/2/0", "---/0/0",
				"Return to Previous Menu/0/0" }), rows);
	}
	struct naming_case
	{
		// present is put in the folder beforehand, popups has one entry for a key, and after is in
		// sorted order: "exported.txt" comes before "exported_0000.txt" because '.' sorts before
		// '_'.
		std::vector<const char *> present;
		std::vector<press> keys;
		std::vector<std::string> popups;
		std::vector<std::string> after;
	};
	// The two XML rows share one series of names, so the second XML export in a run gets
	// exported_0000.xml, whichever row made the first. Text files are numbered apart from them.
	const naming_case cases[] = {
		{ {}, { { TEXT, IPT_UI_SELECT }, { TEXT, IPT_UI_SELECT } },
			{ "exported.txt saved under ui folder.", "exported_0000.txt saved under ui folder." },
			{ "exported.txt", "exported_0000.txt" } },
		// a gap is filled, and an XML export does not count
		{ { "exported.txt", "exported_0001.txt", "exported.xml" }, { { TEXT, IPT_UI_SELECT } },
			{ "exported_0000.txt saved under ui folder." },
			{ "exported.txt", "exported.xml", "exported_0000.txt", "exported_0001.txt" } },
		{ { "exported.txt" }, { { XML_NO_DEVICES, IPT_UI_SELECT }, { XML_DEVICES, IPT_UI_SELECT } },
			{ "exported.xml saved under ui folder.", "exported_0000.xml saved under ui folder." },
			{ "exported.txt", "exported.xml", "exported_0000.xml" } },
		// only select exports
		{ {}, { { TEXT, IPT_UI_LEFT }, { TEXT, IPT_UI_RIGHT }, { XML_DEVICES, IPT_UI_RIGHT }, { XML_NO_DEVICES, IPT_UI_LEFT } },
			{ "", "", "", "" }, {} },
	};
	for (const naming_case &c : cases)
	{
		SCOPED_TRACE(c.popups.front());
		ui_run run("uitest");
		const std::string folder = run.folder().file("ui");
		// The folder is made only when files have to lie in it. In the first case it is missing at
		// the start, so the export has to create it.
		if (!c.present.empty())
			std::filesystem::create_directories(folder);
		for (const char *name : c.present)
			write_file(folder + "/" + name, "x");
		EXPECT_EQ(c.popups, run_export(run, folder, { "uitest" }, c.keys));
		EXPECT_EQ(c.after, files_in(folder));
	}
}

// what the program prints for -listfull of these names, run in this process
std::string listfull(const std::vector<const char *> &names)
{
	// The verb is run through start_frontend with a host and options of its own. The capture is in
	// place before the call and takes the information channel only, so warnings do not mix with
	// the list.
	emu_options options;
	ui_test::ui_host host;
	std::vector<std::string> args{ "vexo", "-listfull" };
	args.insert(args.end(), names.begin(), names.end());
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_INFO));
	EXPECT_EQ(0, emulator_info::start_frontend(options, host, args));
	return capture.text(OSD_OUTPUT_CHANNEL_INFO);
}

// The expression is wrapped in count(), so the output is a single number. Output that is no number
// counts as 0.
int xpath_count(const std::string &file, const char *expression)
{
	const auto r = vexo_test::run("xmllint --xpath " + quote(std::string("count(") + expression + ")") + " " + quote(file));
	return std::atoi(r.output.c_str());
}

TEST(ExportMenu, the_exports_match_the_listing_verbs)
{
	// The names are unsorted and uitestkb is there twice; the XML checks below still expect three
	// systems.
	const std::vector<const char *> names = { "uitestkb", "coh1002m", "uitest", "uitestkb" };
	// before the run: the command line brings a machine manager of its own
	const std::string listed_text = listfull(names);
	ui_run run("uitest");
	const std::string folder = run.folder().file("ui");
	const auto popups = run_export(run, folder, names, {
		{ TEXT, IPT_UI_SELECT }, { XML_DEVICES, IPT_UI_SELECT }, { XML_NO_DEVICES, IPT_UI_SELECT } });
	EXPECT_EQ((std::vector<std::string>{ "exported.txt saved under ui folder.", "exported.xml saved under ui folder.",
			"exported_0000.xml saved under ui folder." }), popups);

	// the list after the UTF-8 byte order mark every text file gets
	std::string text = read_file(folder + "/exported.txt");
	ASSERT_EQ(0U, text.find("\xef\xbb\xbf"));
	// The captured listing has no mark, so its three bytes are taken off before comparing.
	text.erase(0, 3);
	EXPECT_EQ(listed_text, text);
	EXPECT_EQ(4, std::count(text.begin(), text.end(), '\n')) << text;

	{
		// The reference document comes from the creator directly, with default options, and has to
		// equal the file byte for byte.
		std::ostringstream listed;
		emu_options options;
		info_xml_creator(options, true).output(listed, std::vector<std::string>(names.begin(), names.end()));
		EXPECT_EQ(listed.str(), read_file(folder + "/exported.xml"));
	}
	// The comparisons above need no tool and have run by now; what follows is skipped without
	// xmllint.
	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is missing";
	const std::string with = folder + "/exported.xml", without = folder + "/exported_0000.xml";
	for (const std::string &file : { with, without })
		EXPECT_EQ(0, vexo_test::run("xmllint --valid --noout " + quote(file)).status) << file;
	// Both files hold the three systems. The count without a condition on the second file shows
	// that no device entry is left in it, and the last check that the first file had some to leave
	// out.
	EXPECT_EQ(3, xpath_count(with, "//machine[not(@isdevice='yes')]"));
	EXPECT_EQ(3, xpath_count(without, "//machine"));
	EXPECT_LT(0, xpath_count(with, "//machine[@isdevice='yes']"));
	// with the device entries taken out, the two are the same document
	const auto stripped = vexo_test::run("xmllint --dropdtd --xpath '/*/machine[not(@isdevice=\"yes\")]' " + quote(with));
	const auto plain = vexo_test::run("xmllint --dropdtd --xpath '/*/machine' " + quote(without));
	EXPECT_EQ(plain.output, stripped.output);
}

TEST(ExportMenu, a_write_that_fails_leaves_no_file_and_no_message)
{
	for (const char *row : { TEXT, XML_DEVICES, XML_NO_DEVICES })
	{
		SCOPED_TRACE(row);
		ui_run run("uitest");
		const std::string folder = run.folder().file("ui");
		// The folder exists beforehand, so the failure comes from the write and not from a missing
		// folder.
		std::filesystem::create_directories(folder);
		std::vector<std::string> popups;
		{
			// The limit lasts for this block only, so that the checks after it run without it.
			const emu_test::file_size_limit limit(16);
			popups = run_export(run, folder, { "uitest", "uitestkb" }, { { row, IPT_UI_SELECT } });
		}
		EXPECT_EQ((std::vector<std::string>{ "" }), popups);
		EXPECT_EQ(std::vector<std::string>{}, files_in(folder));
	}
}

} // namespace
