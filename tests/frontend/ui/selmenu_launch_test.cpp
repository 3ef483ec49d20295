// The launch path of the choosers: the BIOS list of a system (its default
// first), the BIOS menu and what choosing in it writes and schedules, the
// part menu of a software item over uimedia's "twodisk" with its part_id,
// the options a software launch writes, a start-empty record, records that
// name no plain list, item, part or media device, and a record whose list
// or item is gone.
#include "step_run.h"
#include "test_systems.h"
#include "ui_fixture.h"

#include "ui/selmenu.h"
#include "ui/ui.h"
#include "ui/utils.h"

#include "device/diimage.h"
#include "device/gamedrv.h"
#include "input/inputtype.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"
#include "osdoptions.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace selmenu_launch_checks {

using launch = ui::menu_select_launch;
using ui_test::run_step;
using ui_test::select_row;
using ui_test::stack_top;
using ui_test::ui_run;
using ui_test::system_named;

// rom_bios_flags numbers the sets from 1, while the tests below expect numbers from 0: "two" has
// flag 2 and comes out as number 1, "one" as 0. The third entry marks "two" as the default by
// name.
const tiny_rom_entry second_is_default[] = {
	{ "one", "First set", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
	{ "two", "Second set", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
	{ "two", nullptr, 0, 0, ROMENTRYTYPE_DEFAULT_BIOS },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END } };

// a value the menus set and the priority it was set at
struct set_value
{
	std::string value;
	int priority;
	bool operator==(const set_value &) const = default;
};

// An unknown option gives "(no option)" at priority -1 rather than an error, so a misspelled name
// shows up as a mismatch in an equality check.
set_value value_of(const emu_options &options, const std::string &name)
{
	const auto entry = options.get_entry(name);
	if (!entry)
		return { "(no option)", -1 };
	return { entry->value() ? entry->value() : "", entry->priority() };
}

// uimedia run with its lists along the hash path
ui_run &with_lists(ui_run &run)
{
	run.options().set_default_value(OPTION_HASHPATH, VEXO_UI_TEST_DIR "/media");
	return run;
}

// The name under which the cartridge slot's image option is looked up. It is asked from the
// machine, not written out, and is empty if "cart" turns out null or is no image device:
// dynamic_cast passes a null pointer through.
std::string cart_instance(running_machine &machine)
{
	device_image_interface *const image = dynamic_cast<device_image_interface *>(machine.root_device().subdevice("cart"));
	return image ? image->instance_name() : std::string();
}

// uimedia's "twodisk" item as its original list lists it, for the cartridge
ui_software_info twodisk_record(running_machine &machine, const software_info *&info)
{
	// The item comes back through info as well as in the record, since select_part takes both. A
	// missing list or item leaves info null with an empty record, so the caller checks info before
	// it uses either.
	software_list_device *const list = software_list_device::find_by_name(machine.config(), "uimedia_orig");
	info = list ? list->find("twodisk") : nullptr;
	if (!info)
		return ui_software_info();
	ui_software_info record(*info, info->parts().front(), machine.system(), "uimedia_orig", cart_instance(machine), "Test Cartridge");
	record.interface_name = "testcart";
	return record;
}

// The steps over the first machine only: a launch ends it, and the machine
// it starts ends at its first frame.
void run_first_machine(ui_run &run, const std::vector<run_step> &steps)
{
	int machines = 0;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
			++machines;
		// A step runs on every even frame and the odd frame after it is left to the menus, so a
		// key tapped in step 0 at frame 0 has had its frames when step 1 runs at frame 2. With two
		// steps the exit is scheduled at frame 4.
		const std::size_t step = std::size_t(frame / 2);
		// The machine count is tested first: a second machine would otherwise run the steps again
		// from frame 0 and overwrite what the first one left in the captured variables.
		if ((machines > 1) || (step >= steps.size()))
			machine.schedule_exit();
		else if ((frame % 2) == 0)
			steps[step](machine);
	});
}

// what the menu under the launch menus sees when a launch empties the stack
// of the machine that still runs
struct launch_seen
{
	// Stays false when no launch empties the stack of a running machine, so the tests use it to
	// tell a launch from a plain end of the run.
	bool emptied = false;
	bool reset_pending = false;
	std::string system;
	set_value bios, snapname, image;
};

// Pushed before the launch menus, it lies beneath them and is destroyed when the whole stack goes.
// Its destructor is the moment to read the options: the launch has written them and the machine
// that holds them still runs.
class watching_parent : public ui_test::parent_menu
{
public:
	// seen is held by reference and written on destruction, so it must outlive the run; the tests
	// declare it outside their steps. An empty image name means no image option is read.
	watching_parent(vexo_ui_manager &mui, render_container &container, launch_seen &seen, std::string image = std::string())
		: parent_menu(mui, container), m_seen(seen), m_image(std::move(image))
	{
	}

	~watching_parent() override
	{
		running_machine &m = machine();
		// A menu destroyed in any other phase, as when the machine is shutting down, must not
		// count as a launch, so nothing is recorded.
		if (m.phase() != machine_phase::RUNNING)
			return;
		m_seen.emptied = true;
		m_seen.reset_pending = m.hard_reset_pending();
		m_seen.system = m.options().system_name();
		m_seen.bios = value_of(m.options(), OPTION_BIOS);
		m_seen.snapname = value_of(m.options(), OPTION_SNAPNAME);
		if (!m_image.empty())
			m_seen.image = value_of(m.options(), m_image);
	}

private:
	launch_seen &m_seen;
	std::string m_image;
};

// Each system is asked twice, once by driver and once through a record, and both must give the
// same answer. For the table above, "two" is number 1 and moves to the front with " (default)"
// added, and "First set" follows with number 0: the order changes, the numbers don't.
TEST(SelectLaunch, BiosListsPutTheDefaultFirst)
{
	// Copies of the drivers, so that swapping the ROM table leaves the shared ones as they are.
	game_driver defaulted = system_named("uitestdev");
	defaulted.rom = second_is_default;
	game_driver romless = system_named("uitest");
	romless.rom = nullptr;
	struct bios_case { const game_driver *driver; bool multiple; launch::bios_vector expected; };
	const bios_case cases[] = {
		{ &system_named("ts2"), true, { { "japan", 0 }, { "english (debug)", 1 } } },
		{ &system_named("uitestdev"), true, { { "First set", 0 }, { "Second set", 1 }, { "Third set", 2 } } },
		{ &defaulted, true, { { "Second set (default)", 1 }, { "First set", 0 } } },
		{ &system_named("uitest"), false, { } },
		{ &romless, false, { } },
	};
	for (const bios_case &c : cases)
	{
		SCOPED_TRACE(c.driver->name);
		launch::bios_vector bios;
		EXPECT_EQ(c.multiple, launch::has_multiple_bios(*c.driver, bios));
		EXPECT_EQ(c.expected, bios);
		// a record asks its system
		ui_software_info record(*c.driver);
		launch::bios_vector through_record;
		EXPECT_EQ(c.multiple, launch::has_multiple_bios(record, through_record));
		EXPECT_EQ(c.expected, through_record);
	}
	ui_software_info orphan;
	launch::bios_vector none;
	EXPECT_FALSE(launch::has_multiple_bios(orphan, none));
}

TEST(SelectLaunch, ChoosingABiosWritesItsNumberAndSchedulesTheSystem)
{
	struct choice_case { bool inlist; const char *software; bool reselect; };
	// The inlist flag given to the menu decides what is kept for reselection: "[Start empty]" with
	// the request flag off inside a software list, an empty name with the flag on from the system
	// list.
	const choice_case cases[] = {
		{ false, "", true },
		{ true, "[Start empty]", false },
	};
	for (const choice_case &c : cases)
	{
		SCOPED_TRACE(c.inlist ? "in a software list" : "from the system list");
		// reselect_last is static state that outlives a run, so each case starts from a cleared
		// one.
		launch::reselect_last::reset();
		ui_run run("uitest");
		const game_driver &ts2 = system_named("ts2");
		std::vector<std::string> rows;
		launch_seen seen;
		run_first_machine(run, {
			[&] (running_machine &machine) {
				run.key_of(IPT_UI_SELECT);
				run.key_of(IPT_UI_CANCEL);
				run.ui().show_menu();
				ui::menu::stack_push<watching_parent>(run.ui(), machine.render().ui_container(), seen);
				launch::bios_vector list;
				ASSERT_TRUE(launch::has_multiple_bios(ts2, list));
				ui::menu::stack_push<launch::bios_selection>(run.ui(), machine.render().ui_container(), std::move(list), ts2, c.inlist);
			},
			[&] (running_machine &machine) {
				rows = ui_test::row_texts(*stack_top(machine));
				ASSERT_TRUE(select_row(*stack_top(machine), "english (debug)"));
				run.tap(IPT_UI_SELECT);
			},
		});
		EXPECT_EQ((std::vector<std::string>{ "japan", "english (debug)", "Return to Previous Menu" }), rows);
		EXPECT_TRUE(seen.emptied);
		// The BIOS is written by number: "english (debug)" is number 1, so the option reads "1".
		// The snapshot folder is left alone, as no software was launched.
		EXPECT_EQ((set_value{ "1", OPTION_PRIORITY_CMDLINE }), seen.bios);
		EXPECT_NE(OPTION_PRIORITY_CMDLINE, seen.snapname.priority);
		EXPECT_EQ("ts2", seen.system);
		EXPECT_TRUE(seen.reset_pending);
		EXPECT_EQ("ts2", launch::reselect_last::driver());
		EXPECT_EQ(c.software, launch::reselect_last::software());
		EXPECT_EQ(c.reselect, launch::reselect_last::get());
	}
}

TEST(SelectLaunch, APartChosenWritesTheImageOptionAndTheSnapshotFolder)
{
	launch::reselect_last::reset();
	ui_run run("uimedia");
	with_lists(run);
	std::vector<std::string> rows;
	// Both start opposite to what is expected, so a step that never ran or stopped early fails the
	// test.
	bool opened = false, skipped = true;
	launch_seen seen;
	std::string instance;
	const software_info *info = nullptr;
	ui_software_info record;
	run_first_machine(run, {
		[&] (running_machine &machine) {
			run.key_of(IPT_UI_SELECT);
			run.ui().show_menu();
			record = twodisk_record(machine, info);
			ASSERT_NE(nullptr, info);
			instance = record.instance_name;
			ui::menu::stack_push<watching_parent>(run.ui(), machine.render().ui_container(), seen, instance);
			// the options menu's switch leaves the parts to the caller
			run.ui().options().set_value("skip_partsmenu", 1, OPTION_PRIORITY_CMDLINE);
			skipped = launch::select_part(run.ui(), machine.render().ui_container(), *info, record);
			run.ui().options().set_value("skip_partsmenu", 0, OPTION_PRIORITY_CMDLINE);
			opened = launch::select_part(run.ui(), machine.render().ui_container(), *info, record);
		},
		[&] (running_machine &machine) {
			rows = ui_test::row_texts(*stack_top(machine), true);
			ASSERT_TRUE(select_row(*stack_top(machine), "side1"));
			run.tap(IPT_UI_SELECT);
		},
	});
	EXPECT_FALSE(skipped);
	EXPECT_TRUE(opened);
	EXPECT_FALSE(instance.empty());
	EXPECT_EQ((std::vector<std::string>{ "side1=(Side A)", "side2=side2", "Return to Previous Menu=" }), rows);
	EXPECT_TRUE(seen.emptied);
	EXPECT_EQ((set_value{ "uimedia_orig:twodisk:side1", OPTION_PRIORITY_CMDLINE }), seen.image);
	EXPECT_EQ((set_value{ "uimedia_orig/twodisk", OPTION_PRIORITY_CMDLINE }), seen.snapname);
	EXPECT_NE(OPTION_PRIORITY_CMDLINE, seen.bios.priority);
	EXPECT_EQ("uimedia", launch::reselect_last::driver());
	EXPECT_EQ("twodisk", launch::reselect_last::software());
	EXPECT_EQ("uimedia_orig", launch::reselect_last::swlist());
}

// Launches made straight from a step: a start-empty record, a record without
// a part, and records whose names may not stand in a path or an option.
TEST(SelectLaunch, OnlyPlainNamesOfTheSystemsOwnMediaAreLaunched)
{
	struct record_case
	{
		const char *what;
		// instance has three forms: null for no device name, "" for the cartridge's real name
		// looked up at run time, and any other text used as it is.
		const char *list, *item, *part, *instance;
		bool start_empty;
		bool launched;
		const char *image, *snapname, *software;
	};
	// Two cases launch and five are refused. A refused one must leave no trace: no pending reset,
	// no image, nothing to reselect. "rompath" is a real option but no media device, so it is
	// turned down and must keep its value.
	const record_case cases[] = {
		{ "a whole item", "uimedia_orig", "zork", nullptr, "", false, true, "uimedia_orig:zork", "uimedia_orig/zork", "zork" },
		{ "start empty", "", "uimedia", nullptr, "", true, true, "", "", "[Start empty]" },
		{ "a list climbing out", "../uimedia_orig", "zork", nullptr, "", false, false, "", "", "" },
		{ "an item with a folder", "uimedia_orig", "a/zork", nullptr, "", false, false, "", "", "" },
		{ "a part of dots", "uimedia_orig", "zork", "..", "", false, false, "", "", "" },
		{ "a device it has not", "uimedia_orig", "zork", nullptr, "rompath", false, false, "", "", "" },
		{ "no device", "uimedia_orig", "zork", nullptr, nullptr, false, false, "", "", "" },
	};
	for (const record_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		launch::reselect_last::reset();
		ui_run run("uimedia");
		with_lists(run);
		bool launched = !c.launched;
		std::string instance, system;
		set_value image, snapname, rompath;
		bool reset_pending = false;
		run_first_machine(run, {
			[&] (running_machine &machine) {
				ui_software_info record;
				if (c.start_empty)
					record = ui_software_info(machine.system());
				record.list_name = c.list;
				record.short_name = c.item;
				instance = cart_instance(machine);
				record.instance_name = c.instance ? (*c.instance ? c.instance : instance.c_str()) : "";
				const std::string part = c.part ? c.part : "";
				rompath = value_of(machine.options(), "rompath");
				// The launch just schedules a reset, so this machine and its options are still
				// there to be read in the same step. The part is passed by pointer: null means the
				// whole item, and ".." must be turned down.
				launched = launch::launch_system(run.ui(), system_named("uimedia"), &record, c.part ? &part : nullptr, nullptr);
				image = value_of(machine.options(), instance);
				snapname = value_of(machine.options(), OPTION_SNAPNAME);
				system = machine.options().system_name();
				reset_pending = machine.hard_reset_pending();
				if (c.instance && *c.instance)
				{
					EXPECT_EQ(rompath, value_of(machine.options(), c.instance));
				}
			},
		});
		EXPECT_EQ(c.launched, launched);
		EXPECT_EQ(c.launched, reset_pending);
		EXPECT_EQ(c.image, image.value);
		if (*c.snapname)
		{
			EXPECT_EQ((set_value{ c.snapname, OPTION_PRIORITY_CMDLINE }), snapname);
		}
		else
		{
			EXPECT_NE(OPTION_PRIORITY_CMDLINE, snapname.priority);
		}
		EXPECT_EQ(*c.image ? OPTION_PRIORITY_CMDLINE : image.priority, image.priority);
		EXPECT_EQ(c.software, launch::reselect_last::software());
		EXPECT_EQ("uimedia", system);
	}
}

// A software item's BIOS goes with the launch its part menu makes: leaving
// that menu leaves "bios" as it was. A record whose list or item is gone
// closes the BIOS menu and launches nothing.
TEST(SelectLaunch, ASoftwareBiosWaitsForThePartAndAMissingItemLaunchesNothing)
{
	// Declared outside the loop because each record keeps a pointer to it through the run.
	game_driver with_bios = system_named("uimedia");
	with_bios.rom = second_is_default;
	struct software_case { const char *what; const char *list, *item; bool parts; };
	// "zork" launches as soon as a BIOS is chosen, "twodisk" goes through the part menu first, and
	// the two "nosuch" cases fall back to the watcher.
	const software_case cases[] = {
		{ "two parts", "uimedia_orig", "twodisk", true },
		{ "one part", "uimedia_orig", "zork", false },
		{ "no such list", "nosuch", "twodisk", false },
		{ "no such item", "uimedia_orig", "nosuch", false },
	};
	for (const software_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		launch::reselect_last::reset();
		ui_run run("uimedia");
		with_lists(run);
		ui_software_info record;
		bool part_menu = false, chooser_back = false, part_menu_left = false;
		set_value bios_in_part_menu, bios_after_cancel;
		launch_seen seen;
		std::vector<run_step> steps = {
			[&] (running_machine &machine) {
				run.key_of(IPT_UI_SELECT);
				run.key_of(IPT_UI_CANCEL);
				run.ui().show_menu();
				record.list_name = c.list;
				record.short_name = c.item;
				record.interface_name = "testcart";
				record.driver = &with_bios;
				record.instance_name = cart_instance(machine);
				ui::menu::stack_push<watching_parent>(run.ui(), machine.render().ui_container(), seen, record.instance_name);
				launch::bios_vector list;
				ASSERT_TRUE(launch::has_multiple_bios(record, list));
				ui::menu::stack_push<launch::bios_selection>(run.ui(), machine.render().ui_container(), std::move(list), record, false);
			},
			[&] (running_machine &machine) {
				ASSERT_TRUE(select_row(*stack_top(machine), "First set"));
				run.tap(IPT_UI_SELECT);
			},
			// a launch made in the step before ends the run here
			[&] (running_machine &machine) {
				// Tells what choosing the BIOS led to: the part menu on top for two parts, the
				// watcher on top when the record could not be found and the BIOS menu closed
				// itself.
				part_menu = dynamic_cast<launch::software_parts *>(stack_top(machine)) != nullptr;
				chooser_back = dynamic_cast<watching_parent *>(stack_top(machine)) != nullptr;
				bios_in_part_menu = value_of(machine.options(), OPTION_BIOS);
				if (part_menu)
					run.tap(IPT_UI_CANCEL);
			},
		};
		if (c.parts)
		{
			// Cancelling the part menu uncovers the BIOS menu, and the choice is made a second
			// time, this time through to a part.
			steps.push_back([&] (running_machine &machine) {
				part_menu_left = dynamic_cast<launch::bios_selection *>(stack_top(machine)) != nullptr;
				bios_after_cancel = value_of(machine.options(), OPTION_BIOS);
				ASSERT_TRUE(select_row(*stack_top(machine), "First set"));
				run.tap(IPT_UI_SELECT);
			});
			steps.push_back([&] (running_machine &machine) {
				ASSERT_TRUE(select_row(*stack_top(machine), "side2"));
				run.tap(IPT_UI_SELECT);
			});
		}
		run_first_machine(run, steps);

		const bool found = std::string(c.list) != "nosuch" && std::string(c.item) != "nosuch";
		EXPECT_EQ(c.parts, part_menu);
		EXPECT_EQ(!found, chooser_back);
		EXPECT_EQ(found, seen.emptied);
		if (c.parts)
		{
			EXPECT_NE(OPTION_PRIORITY_CMDLINE, bios_in_part_menu.priority);
			EXPECT_TRUE(part_menu_left);
			EXPECT_NE(OPTION_PRIORITY_CMDLINE, bios_after_cancel.priority);
		}
		if (found)
		{
			EXPECT_EQ((set_value{ "0", OPTION_PRIORITY_CMDLINE }), seen.bios);
			EXPECT_TRUE(seen.reset_pending);
			EXPECT_EQ(std::string("uimedia_orig:") + (c.parts ? "twodisk:side2" : c.item), seen.image.value);
			// the part menu's launch leaves the reselection to its opener
			EXPECT_EQ(!c.parts, launch::reselect_last::get());
			EXPECT_EQ(c.item, launch::reselect_last::software());
		}
		else
		{
			EXPECT_NE(OPTION_PRIORITY_CMDLINE, bios_in_part_menu.priority);
			EXPECT_EQ("", launch::reselect_last::driver());
		}
	}
}

} // namespace selmenu_launch_checks
} // anonymous namespace
