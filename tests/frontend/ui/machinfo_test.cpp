// The machine information menus: the bookkeeping text over emulated time on
// uitestdev's one-second frames, the network devices over no and two fake
// host adapters, the BIOS selection stepping and where it stores a choice,
// the keyboard mode on uitestkb, and the quit menu ending the run.
#include "menu_steps.h"

#include "ui/machinfo.h"
#include "ui/ptyinfo.h"

#include "fake_netdev.h"

#include "device/dinetwork.h"
#include "input/ioport.h"
#include "input/natkeyboard.h"
#include "machine/bookkeeping.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/osdnet.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ui_test::menu_step;
using ui_test::row_index;
using ui_test::marked_row_texts;
using ui_test::run_menu_steps;
using ui_test::ui_run;

// the subtexts of the rows, in row order
std::vector<std::string> subtexts(const ui::menu &m)
{
	std::vector<std::string> result;
	for (const ui::menu_item &item : m.items())
		result.push_back(item.subtext);
	return result;
}

std::string coin_lines(const std::string &first, const std::string &second)
{
	std::string text = "Coin A: " + first + "\nCoin B: " + second + "\n";
	for (char letter = 'C'; letter <= 'H'; ++letter)
		text += std::string("Coin ") + letter + ": NA\n";
	return text;
}

TEST(BookkeepingMenu, the_uptime_takes_hours_at_3600_seconds_and_stops_while_paused)
{
	ui_run run("uitestdev");
	std::map<long long, std::string> by_second;
	std::vector<std::string> while_paused;
	int paused_at = -1;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			machine.bookkeeping().coin_lockout_w(0, 1);
			machine.bookkeeping().coin_counter_w(1, 1);
			run.ui().show_menu();
			ui::menu::stack_push<ui::menu_bookkeeping>(run.ui(), machine.render().ui_container());
			return;
		}
		const ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		if (!top || top->items().empty())
			return;
		const long long second = machine.time().seconds();
		if (paused_at >= 0)
		{
			while_paused.push_back(top->items()[0].text);
			if (frame == paused_at + 4)
				machine.schedule_exit();
			return;
		}
		by_second[second] = top->items()[0].text;
		if (second == 3602)
		{
			machine.bookkeeping().increment_dispensed_tickets(2);
			machine.pause();
			paused_at = frame;
		}
		if (frame > 4000)
			machine.schedule_exit();
	});
	ASSERT_TRUE(by_second.count(3599) && by_second.count(3600) && by_second.count(62));
	EXPECT_EQ("Uptime: 1:02\n\n" + coin_lines("NA (locked)", "1"), by_second[62]);
	EXPECT_EQ("Uptime: 59:59\n\n" + coin_lines("NA (locked)", "1"), by_second[3599]);
	EXPECT_EQ("Uptime: 1:00:00\n\n" + coin_lines("NA (locked)", "1"), by_second[3600]);
	// paused, the text keeps its second even with a ticket line due
	ASSERT_EQ(4U, while_paused.size());
	for (const std::string &text : while_paused)
		EXPECT_EQ(by_second[3602], text);
}

TEST(BookkeepingMenu, tickets_get_a_line_of_their_own_in_one_text_box)
{
	ui_run run("uitestdev");
	ui::menu_item row;
	EXPECT_TRUE(run_menu_steps<ui::menu_bookkeeping>(run, {
		[&] (ui::menu &top) { top.machine().bookkeeping().increment_dispensed_tickets(3); },
		// the text is rebuilt when the next emulated second starts
		[&] (ui::menu &top) { row = top.items()[0]; },
	}));
	EXPECT_NE(std::string::npos, row.text.find("\n\nTickets dispensed: 3\n\nCoin A: NA\n")) << row.text;
	EXPECT_EQ(ui::menu::FLAG_MULTILINE, row.flags);
	EXPECT_EQ(nullptr, row.ref);
}

// host adapters that the test registers, and forgets afterwards
class NetworkMenu : public ::testing::Test
{
protected:
	NetworkMenu() { clear_netdev(); }
	~NetworkMenu() override { clear_netdev(); }

	void add_adapters(int count)
	{
		for (int i = 0; i < count; ++i)
		{
			const std::string name = "fake" + std::to_string(i);
			add_netdev(name.c_str(), ("Fake adapter " + std::to_string(i)).c_str(),
					[this] (const char *, device_network_interface *ifdev, int rate)
					{
						return std::make_unique<emu_test::fake_netdev>(m_host, ifdev, rate);
					});
		}
	}

	// the interface's row after each step of presses, and its adapter
	void expect_cycle(const std::vector<int> &keys, const std::vector<std::string> &texts, const std::vector<int> &indices)
	{
		ui_run run("uitestdev");
		std::vector<std::string> seen;
		std::vector<int> seen_indices;
		std::vector<menu_step> steps;
		auto look = [&] (ui::menu &top) {
			const int row = row_index(top, ":net");
			ASSERT_GE(row, 0);
			seen.push_back(top.items()[row].subtext);
			seen_indices.push_back(static_cast<device_network_interface *>(top.items()[row].ref)->get_interface());
		};
		steps.push_back([&] (ui::menu &top) { look(top); top.set_selected_index(row_index(top, ":net")); });
		for (int key : keys)
		{
			steps.push_back([&run, key] (ui::menu &) { run.tap(ioport_type(key)); });
			steps.push_back(look);
		}
		EXPECT_TRUE(run_menu_steps<ui::menu_network_devices>(run, steps));
		EXPECT_EQ(texts, seen);
		EXPECT_EQ(indices, seen_indices);
	}

	emu_test::fake_host m_host;
};

TEST_F(NetworkMenu, without_host_adapters_the_interface_stays_on_none)
{
	expect_cycle({ IPT_UI_RIGHT, IPT_UI_LEFT }, { "------", "------", "------" }, { -1, -1, -1 });
}

TEST_F(NetworkMenu, two_adapters_cycle_none_0_1_none_and_left_from_none_takes_the_last)
{
	add_adapters(2);
	expect_cycle({ IPT_UI_RIGHT, IPT_UI_RIGHT, IPT_UI_RIGHT, IPT_UI_LEFT, IPT_UI_LEFT },
			{ "------", "Fake adapter 0", "Fake adapter 1", "------", "Fake adapter 1", "Fake adapter 0" },
			{ -1, 0, 1, -1, 1, 0 });
}

TEST(BiosSelectionMenu, arrows_step_and_wrap_and_the_choices_take_effect_at_the_reset)
{
	ui_run run("uitestdev");
	std::vector<std::string> first_rows, first_values;
	std::vector<u32> first_flags;
	std::vector<std::string> values;
	std::vector<std::string> bios_option;
	std::string card_bios, fw_after;
	bool reset_before = true;
	int root_bios = -1, card_bios_number = -1, fw_bios = -1;
	auto press = [&] (const char *row, ioport_type key) {
		return [&run, row, key] (ui::menu &top) { top.set_selected_index(row_index(top, row)); run.tap(key); };
	};
	auto value_of = [&] (const char *row) {
		return [&values, &bios_option, row] (ui::menu &top) {
			values.push_back(top.items()[row_index(top, row)].subtext);
			bios_option.push_back(top.machine().options().value(OPTION_BIOS));
		};
	};
	EXPECT_TRUE(run_menu_steps<ui::menu_bios_selection>(run, {
		[&] (ui::menu &top) {
			first_rows = marked_row_texts(top);
			first_values = subtexts(top);
			for (const ui::menu_item &item : top.items())
				first_flags.push_back(item.flags);
		},
		press("driver", IPT_UI_LEFT), value_of("driver"),
		press("driver", IPT_UI_RIGHT), value_of("driver"),
		press("driver", IPT_UI_LEFT), value_of("driver"),
		press("slot:a", IPT_UI_RIGHT), value_of("slot:a"),
		[&] (ui::menu &top) { card_bios = top.machine().options().slot_option("slot").specified_bios(); },
		press("fw", IPT_UI_LEFT), value_of("fw"),
		// select on a device row does nothing; select on Reset resets
		press("fw", IPT_UI_SELECT),
		[&] (ui::menu &top) {
			reset_before = top.machine().hard_reset_pending();
			top.set_selected_index(row_index(top, "Reset"));
			run.tap(IPT_UI_SELECT);
		},
		// the steps go on over the new machine, with the menu opened again
		[&] (ui::menu &top) {
			device_t &root = top.machine().root_device();
			root_bios = root.system_bios();
			card_bios_number = root.subdevice("slot:a")->system_bios();
			fw_bios = root.subdevice("fw")->system_bios();
		},
	}, 800));
	const std::vector<std::string> rows = { "driver", "slot:a", "fw", "blank", "---", "Reset", "Return to Previous Menu" };
	EXPECT_EQ(rows, first_rows);
	const std::vector<std::string> initial = { "First set", "Card firmware 1", "Firmware 1", "default", "", "", "" };
	EXPECT_EQ(initial, first_values);
	// a ROM definition without BIOS sets has nothing to step through
	const u32 arrows = ui::menu::FLAG_LEFT_ARROW | ui::menu::FLAG_RIGHT_ARROW;
	ASSERT_EQ(7U, first_flags.size());
	EXPECT_EQ(arrows, first_flags[0]);
	EXPECT_EQ(arrows, first_flags[2]);
	EXPECT_EQ(0U, first_flags[3]);
	EXPECT_EQ(0U, first_flags[5]);

	// left from the first of three is the third, right from the third the
	// first; a device in no slot has no option to keep its choice in
	EXPECT_EQ((std::vector<std::string>{ "Third set", "First set", "Third set", "Card firmware 2", "Firmware 2" }), values);
	EXPECT_EQ((std::vector<std::string>{ "2", "0", "2", "2", "2" }), bios_option);
	EXPECT_EQ("1", card_bios);
	EXPECT_FALSE(reset_before);
	EXPECT_EQ(3, root_bios);
	EXPECT_EQ(2, card_bios_number);
	EXPECT_EQ(1, fw_bios);
}

TEST(KeyboardModeMenu, the_arrows_turn_the_natural_keyboard_on_and_off)
{
	ui_run run("uitestkb");
	std::vector<std::string> values;
	std::vector<u32> flags;
	std::vector<bool> in_use;
	auto look = [&] (ui::menu &top) {
		values.push_back(top.items()[0].subtext);
		flags.push_back(top.items()[0].flags);
		in_use.push_back(top.machine().ioport().natkeyboard().in_use());
	};
	auto tap = [&] (ioport_type key) { return [&run, key] (ui::menu &) { run.tap(key); }; };
	EXPECT_TRUE(run_menu_steps<ui::menu_keyboard_mode>(run, {
		look, tap(IPT_UI_LEFT), look, tap(IPT_UI_RIGHT), look, tap(IPT_UI_RIGHT), look, tap(IPT_UI_LEFT), look,
	}));
	// the arrow the row lacks is never reported
	EXPECT_EQ((std::vector<std::string>{ "Emulated", "Emulated", "Natural", "Natural", "Emulated" }), values);
	EXPECT_EQ((std::vector<bool>{ false, false, true, true, false }), in_use);
	ASSERT_EQ(5U, flags.size());
	EXPECT_EQ(ui::menu::FLAG_RIGHT_ARROW, flags[0]);
	EXPECT_EQ(ui::menu::FLAG_LEFT_ARROW, flags[2]);
}

TEST(QuitMenu, ends_the_run_in_the_frame_it_is_first_handled_on_top)
{
	ui_run run("uitest");
	int on_top_frame = -1;
	int empty_frame = -1;
	int last_frame = -1;
	bool exiting = false;
	const int code = run.run([&] (running_machine &machine, int frame) {
		last_frame = frame;
		const ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		if (frame == 0)
		{
			// under another menu, as a forced chooser leaves it
			ui::menu::stack_push<ui::menu_quit_game>(run.ui(), machine.render().ui_container());
			ui::menu::stack_push<ui::menu_pty_info>(run.ui(), machine.render().ui_container());
			run.ui().show_menu();
		}
		else if (frame == 3)
			run.tap(IPT_UI_CANCEL);
		if ((on_top_frame < 0) && dynamic_cast<const ui::menu_quit_game *>(top))
			on_top_frame = frame;
		if ((frame > 0) && (empty_frame < 0) && !top)
		{
			empty_frame = frame;
			exiting = machine.exit_pending();
		}
		if (frame > 60)
			machine.schedule_exit();
	});
	EXPECT_EQ(0, code);
	// the cancel is handled in frame 4, the quit menu in frame 5, the last one
	EXPECT_EQ(4, on_top_frame);
	EXPECT_EQ(5, empty_frame);
	EXPECT_TRUE(exiting);
	EXPECT_EQ(5, last_frame);
}

} // anonymous namespace
