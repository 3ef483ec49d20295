// The save-state slot menus over uitest: a slot key saves or loads at once,
// the slots with files are listed newest first with their times as the C
// library's date command prints them, and the machine is paused only while
// a menu that paused it is open.
#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/state.h"
#include "ui/ui.h"

#include "machine/machine.h"
#include "render/render.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace state_checks {

using ui_test::ui_run;

// local time is UTC for the whole program, as the expected texts are
class utc_zone
{
public:
	// The old value is copied into m_old before setenv runs, since the pointer from getenv may
	// stop being valid once the environment changes. The C library reads TZ again only at tzset,
	// so that call comes last.
	utc_zone()
	{
		const char *const old = std::getenv("TZ");
		m_had = old != nullptr;
		if (m_had)
			m_old = old;
		setenv("TZ", "UTC", 1);
		tzset();
	}
	// A variable that was unset is removed again rather than set to an empty text, which the C
	// library would treat as a zone of its own.
	~utc_zone()
	{
		if (m_had)
			setenv("TZ", m_old.c_str(), 1);
		else
			unsetenv("TZ");
		tzset();
	}

private:
	// Tells a TZ that was unset from one that was set but empty; m_old is empty in both cases.
	bool m_had = false;
	std::string m_old;
};

// an empty file dated at a time in seconds since the epoch, through touch
void dated_file(const std::filesystem::path &path, long long seconds)
{
	// The stream is a temporary, closed at the end of this statement, so no later write can move
	// the time that touch sets next.
	std::ofstream(path).put('\0');
	const std::string command = "touch -d @" + std::to_string(seconds) + " " + vexo_test::quote(path.string());
	// A failed ASSERT here returns from this helper only; the calling test is marked failed but
	// runs on.
	ASSERT_TRUE(vexo_test::run(command).ok()) << command;
}

// the time as `LC_ALL=C TZ=UTC date -d @T +%c` prints it
std::string date_text(long long seconds)
{
	std::string out = vexo_test::run_command("LC_ALL=C TZ=UTC date -d @" + std::to_string(seconds) + " +%c");
	// The command's output ends in a newline, which a menu row's text doesn't have.
	while (!out.empty() && (out.back() == '\n'))
		out.pop_back();
	return out;
}

// Takes every item, separators included, so an unexpected separator would show up as an extra
// entry when the list is compared.
std::vector<std::string> row_texts(const ui::menu &m)
{
	std::vector<std::string> texts;
	for (const ui::menu_item &item : m.items())
		texts.push_back(item.text);
	return texts;
}

// The reference is taken before the pointer is moved, as the menu stack owns the menu from then
// on. It may be used only while the menu is still on the stack.
template <class Menu>
Menu &push_slot_menu(ui_run &run, running_machine &machine)
{
	run.ui().show_menu();
	auto made = std::make_unique<Menu>(run.ui(), machine.render().ui_container());
	Menu &result = *made;
	ui::menu::stack_push(std::move(made));
	return result;
}

class SlotMenus : public ::testing::Test
{
protected:
	// The last slot used is static and outlasts a run, so it is cleared before and after each
	// test; otherwise a slot saved in one test could be preselected in another.
	SlotMenus() { ui::menu_load_save_state_base::reset_last_file_selected(); }
	~SlotMenus() override { ui::menu_load_save_state_base::reset_last_file_selected(); }

	// As a member it is built before the test body starts and restored after it ends, so every row
	// text is formatted in UTC.
	utc_zone m_zone;
};

TEST_F(SlotMenus, a_slot_key_saves_at_once_and_the_next_menu_lists_newest_first_with_it_preselected)
{
	ui_run run("uitest");
	const std::filesystem::path folder = std::filesystem::path(run.folder().path()) / "uitest";
	ui::menu *open = nullptr;
	bool paused_while_open = false;
	bool resumed_after = false;
	std::vector<std::string> listed;
	int selected = -1;
	int saved_frame = -1;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
			open = &push_slot_menu<ui::menu_save_state>(run, machine);
		else if (frame == 2)
		{
			paused_while_open = machine.paused();
			run.host().tap(ITEM_ID_K);
		}
		else if ((frame > 2) && (saved_frame < 0) && std::filesystem::exists(folder / "k.sta"))
		{
			saved_frame = frame;
			// Looked at in the first frame that finds the file, before the load menu is pushed,
			// which could pause the machine again.
			resumed_after = !machine.paused() && (ui::menu::get_global_state(machine)->stack_top() == nullptr);
			// older files and one with its extension in capitals, a newer one
			// above the slot used last; files of other kinds are not slots
			dated_file(folder / "z.sta", 4000000000);
			dated_file(folder / "a.sta", 1000000000);
			dated_file(folder / "X.STA", 1500000000);
			dated_file(folder / "notes.txt", 1600000000);
			std::filesystem::create_directory(folder / "d.sta");
			// One hour before a.sta is 1000000000 - 3600 = 999996400, which puts the directory
			// last. It is listed like a file, because its name has the extension.
			std::filesystem::last_write_time(folder / "d.sta", std::filesystem::last_write_time(folder / "a.sta") - std::chrono::hours(1));
			// The save menu has left the stack by now, so the pointer is replaced here before it
			// is used again.
			open = &push_slot_menu<ui::menu_load_state>(run, machine);
		}
		else if ((saved_frame >= 0) && (frame == saved_frame + 2))
		{
			// Two frames after the push the menu has been populated, so its rows and its selection
			// can be read.
			listed = row_texts(*open);
			selected = open->selected_index();
			machine.schedule_exit();
		}
		// Ends the run if the file never appears; saved_frame then stays -1 and the test fails
		// instead of hanging.
		if (frame > 120)
			machine.schedule_exit();
	});
	ASSERT_GE(saved_frame, 0) << "no k.sta in " << folder;
	EXPECT_TRUE(paused_while_open);
	EXPECT_TRUE(resumed_after);

	// The save itself dated k.sta, so its time is read back from the file rather than fixed
	// beforehand.
	const auto k_time = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(std::filesystem::last_write_time(folder / "k.sta")));
	const long long d_seconds = std::chrono::system_clock::to_time_t(
			std::chrono::file_clock::to_sys(std::filesystem::last_write_time(folder / "d.sta")));
	const std::vector<std::string> expected = {
		"z: " + date_text(4000000000),
		"k: " + date_text(k_time),
		"X: " + date_text(1500000000),
		"a: " + date_text(1000000000),
		"d: " + date_text(d_seconds),
		"Return to Machine",
	};
	// k.sta carries the present time, which falls between X at 1500000000 and z at 4000000000.
	// notes.txt gives no row.
	EXPECT_EQ(expected, listed);
	// Row 1 is k, the slot just saved. Row 0, z, is newer, so the preselection follows the last
	// use and not the date.
	EXPECT_EQ(1, selected);
}

TEST_F(SlotMenus, the_load_menu_ignores_a_slot_without_a_file_and_leaves_a_paused_machine_paused)
{
	ui_run run("uitest");
	const std::filesystem::path folder = std::filesystem::path(run.folder().path()) / "uitest";
	std::filesystem::create_directories(folder);
	dated_file(folder / "m.sta", 1200000000);
	ui::menu *open = nullptr;
	bool open_after_z = false;
	// Starts as the opposite of the expected value, so a step that never ran makes the test fail.
	bool pending_after_z = true;
	bool closed_by_cancel = false;
	bool paused_after_cancel = false;
	bool closed_by_m = false;
	run.run([&] (running_machine &machine, int frame) {
		const auto top = [&machine] { return ui::menu::get_global_state(machine)->stack_top(); };
		// slot keys: Z has no file, M has one
		if ((frame == 2) || (frame == 8))
			run.host().tap((frame == 2) ? ITEM_ID_Z : ITEM_ID_M);
		// Each action is checked two frames later: Z at 2 is checked at 4, the cancel at 4 is
		// checked at 6, and M at 8 is checked at 10.
		switch (frame)
		{
		case 0:
			// Paused before the menu opens, so the pause isn't the menu's own and must still hold
			// at frame 6, after the cancel.
			machine.pause();
			open = &push_slot_menu<ui::menu_load_state>(run, machine);
			run.key_of(IPT_UI_CANCEL);
			break;
		case 4:
			open_after_z = top() == open;
			pending_after_z = machine.save_or_load_pending();
			run.tap(IPT_UI_CANCEL);
			break;
		case 6:
			closed_by_cancel = top() == nullptr;
			paused_after_cancel = machine.paused();
			open = &push_slot_menu<ui::menu_load_state>(run, machine);
			break;
		case 10:
			closed_by_m = top() == nullptr;
			machine.schedule_exit();
			break;
		default:
			break;
		}
	});
	EXPECT_TRUE(open_after_z);
	EXPECT_FALSE(pending_after_z);
	EXPECT_TRUE(closed_by_cancel);
	EXPECT_TRUE(paused_after_cancel);
	EXPECT_TRUE(closed_by_m);
}

TEST_F(SlotMenus, button_3_of_the_second_joystick_saves_slot_joy1_3)
{
	ui_run run("uitest");
	const std::filesystem::path file = std::filesystem::path(run.folder().path()) / "uitest" / "joy1-3.sta";
	// Devices count from 0 here, so index 1 is the second joystick, while the slot's file name
	// says joy1-3.
	emu_test::fake_item &button = run.host().item(emu_test::switch_code(DEVICE_CLASS_JOYSTICK, 1, ITEM_ID_BUTTON3));
	int saved_frame = -1;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
			push_slot_menu<ui::menu_save_state>(run, machine);
		// Set every frame, so the button is down during frame 2 only and is released at frame 3.
		button.value = (frame == 2) ? 1 : 0;
		if ((frame > 2) && (saved_frame < 0) && std::filesystem::exists(file))
		{
			saved_frame = frame;
			machine.schedule_exit();
		}
		if (frame > 60)
			machine.schedule_exit();
	});
	EXPECT_GE(saved_frame, 0) << "no " << file;
}

TEST_F(SlotMenus, the_save_and_load_hot_keys_open_their_slot_menus)
{
	ui_run run("uitest");
	const std::filesystem::path folder = std::filesystem::path(run.folder().path()) / "uitest";
	bool save_menu = false;
	bool load_menu = false;
	int load_frame = -1;
	run.run([&] (running_machine &machine, int frame) {
		const auto top = [&machine] { return ui::menu::get_global_state(machine)->stack_top(); };
		if (frame == 0)
		{
			run.key_of(IPT_UI_LOAD_STATE);
			run.tap(IPT_UI_SAVE_STATE);
		}
		else if (frame == 3)
		{
			// The cast gives null both for another kind of menu and for an empty stack, so either
			// one leaves the flag false.
			save_menu = dynamic_cast<ui::menu_save_state *>(top()) != nullptr;
			run.host().tap(ITEM_ID_K);
		}
		else if ((frame > 3) && (load_frame < 0) && std::filesystem::exists(folder / "k.sta"))
		{
			// load_frame both keeps this branch from running again and sets the time of the check,
			// three frames after the hot key.
			load_frame = frame;
			run.tap(IPT_UI_LOAD_STATE);
		}
		else if ((load_frame >= 0) && (frame == load_frame + 3))
		{
			load_menu = dynamic_cast<ui::menu_load_state *>(top()) != nullptr;
			machine.schedule_exit();
		}
		if (frame > 120)
			machine.schedule_exit();
	});
	EXPECT_TRUE(save_menu);
	ASSERT_GE(load_frame, 0) << "no k.sta in " << folder;
	EXPECT_TRUE(load_menu);
}

} // namespace state_checks
} // anonymous namespace
