// The menu framework over a running fixture system: trailing rows, resets
// that remember, the stack with its deferred deletion, the configure key,
// scrolling by keys and wheel, the reported inputs and process flags, and
// the drawing of values, pop-ups, colour boxes and the background picture.
#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/ui.h"

#include "input/inputtype.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using ui::menu;
using ui_test::items_of;
using ui_test::text_rows;
using ui_test::ui_run;

// The pointer is a tag to compare, not an address to follow. Rows count from 1, as ref_of(0) would
// equal the nullptr of a row without a ref.
void *ref_of(int n) { return reinterpret_cast<void *>(std::uintptr_t(n)); }

// what the test menus saw, kept past their deletion
struct menu_log
{
	// Events are copied in by value, so a test can read them after the menu that reported them is
	// gone.
	std::vector<menu::event> events;
	// Counts the destructor runs of all menus sharing this log, so a test with two menus can tell
	// "one deleted" from "none deleted".
	int destroyed = 0;
	int populated = 0;
};

// Turns the virtual hooks of the menu into callables, so each test describes its menu with lambdas
// instead of a class of its own. What happens in the menu reaches the test through the log.
class test_menu : public menu
{
public:
	using populate_function = std::function<void (test_menu &, float &, float &)>;
	using handle_function = std::function<void (test_menu &)>;

	// The log is held by reference and written to in the destructor, so it has to live longer than
	// the menu. The callable is moved in and kept, as populate() may run many times.
	test_menu(vexo_ui_manager &mui, render_container &container, menu_log &log, populate_function populate, u32 flags = 0)
		: menu(mui, container), m_log(log), m_populate(std::move(populate)), m_flags(flags)
	{
	}
	~test_menu() override { ++m_log.destroyed; }

	using menu::draw_background;
	using menu::colors;

	// Takes effect the next time handle() runs, which passes m_flags to process() afresh.
	void set_flags(u32 flags) { m_flags = flags; }
	void set_search_active(bool active) { m_search_active = active; }
	void on_handle(handle_function f) { m_on_handle = std::move(f); }
	void set_top_line(int line) { m_top_line = line; }

protected:
	// top and bottom are handed on by reference, so the callable can reserve space above or below
	// the rows as well as append them.
	void populate(float &top, float &bottom) override
	{
		++m_log.populated;
		if (m_populate)
			m_populate(*this, top, bottom);
	}
	void handle() override
	{
		// process() gives null when there is nothing to report, so the log holds real events and
		// an empty log means no input got through.
		if (const event *ev = process(m_flags))
			m_log.events.push_back(*ev);
		// Runs after process() whether or not there was an event. It comes last because the
		// callable may pop this very menu.
		if (m_on_handle)
			m_on_handle(*this);
	}
	bool menu_has_search_active() override { return m_search_active; }

private:
	menu_log &m_log;
	populate_function m_populate;
	handle_function m_on_handle;
	u32 m_flags;
	bool m_search_active = false;
};

// rows "row 1" ... "row n" with refs 1 ... n, before the trailing row
test_menu::populate_function rows(int n, u32 flags = 0)
{
	// n and flags are captured by value, since the returned callable runs long after this
	// function's arguments are gone.
	return [n, flags] (test_menu &m, float &, float &)
	{
		for (int i = 1; i <= n; ++i)
			m.item_append("row " + std::to_string(i), std::string(), flags, ref_of(i));
	};
}

render_container &ui_container(running_machine &machine) { return machine.render().ui_container(); }

// the menus' state made, and the menu handler in charge
std::shared_ptr<menu::global_state> start_menus(ui_run &run, running_machine &machine)
{
	run.ui().show_menu();
	return menu::get_global_state(machine);
}

// Hands the new menu to the stack and returns a reference for the test to steer it by. That
// reference does not own the menu and is good until the stack's deferred deletion.
test_menu &push(ui_run &run, running_machine &machine, menu_log &log, test_menu::populate_function populate, u32 flags = 0)
{
	auto made = std::make_unique<test_menu>(run.ui(), ui_container(machine), log, std::move(populate), flags);
	// Taken before the move, which leaves the unique_ptr empty.
	test_menu &result = *made;
	menu::stack_push(std::move(made));
	return result;
}

TEST(MenuFramework, trailing_rows_follow_the_stack)
{
	struct trailing_case
	{
		const char *ui;
		// Counts the menus between the special one and the top: with 0 the top lies directly on
		// it, with 1 there is one ordinary menu in between.
		int depth_over_special;     // -1: no special main menu at all
		const char *text;
		u32 flags;
	};
	const trailing_case cases[] = {
		{ "cabinet", -1, "Return to Machine", 0 },
		{ "cabinet", 0, "Exit", 3 },
		{ "simple", 0, "Exit", 0 },
		{ "cabinet", 1, "Return to Previous Menu", 3 },
		{ "simple", 1, "Return to Previous Menu", 0 },
	};
	for (const trailing_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.ui) + " " + std::to_string(c.depth_over_special));
		ui_run run("uitest");
		run.options().set_value(OPTION_UI, c.ui, 151);
		menu_log log;
		std::vector<std::string> texts;
		// A value no case expects, so a frame callback that did not run cannot pass for a row with
		// flags 0.
		u32 flags = 99;
		run.run([&] (running_machine &machine, int) {
			start_menus(run, machine);
			test_menu *top = &push(run, machine, log, rows(2));
			if (c.depth_over_special >= 0)
			{
				top->set_special_main_menu(true);
				// Runs depth + 1 times, because the top menu itself is one of those pushed: depth
				// 1 pushes two, and the second is the one examined.
				for (int i = 0; i <= c.depth_over_special; ++i)
					top = &push(run, machine, log, rows(2));
			}
			// Builds the rows at once, so that they can be read in this same callback without
			// waiting for the menu to be handled.
			top->repopulate(menu::reset_options::SELECT_FIRST);
			for (const ui::menu_item &item : top->items())
				texts.push_back(item.text);
			flags = top->items().back().flags;
			machine.schedule_exit();
		});
		EXPECT_EQ((std::vector<std::string>{ "row 1", "row 2", c.text }), texts);
		EXPECT_EQ(c.flags, flags);
	}
}

TEST(MenuFramework, rows_selection_and_resets)
{
	ui_run run("uitest");
	menu_log log;
	run.run([&] (running_machine &machine, int) {
		start_menus(run, machine);
		std::vector<int> order{ 1, 2, 3, 4 };
		// order is captured by reference: assigning to it changes nothing until the next
		// repopulate() runs this lambda over the new numbers.
		test_menu &m = push(run, machine, log, [&order] (test_menu &menu, float &, float &) {
			for (int n : order)
				menu.item_append("row " + std::to_string(n), std::string(), 0, ref_of(n));
			menu.item_append(ui::menu_item_type::SEPARATOR);
			menu.item_append(ui::menu_item_type::SLIDER);
			menu.item_append_on_off("switch", true, 0, ref_of(7));
			menu.item_append_on_off("locked", false, menu::FLAG_DISABLED, ref_of(8));
		});
		m.repopulate(menu::reset_options::SELECT_FIRST);
		// Four rows, the separator, the two switches and the trailing row make eight, so appending
		// a bare SLIDER adds no row.
		ASSERT_EQ(8u, m.items().size());
		EXPECT_EQ(0, m.selected_index());
		EXPECT_EQ("---", m.items()[4].text);
		EXPECT_EQ(ui::menu_item_type::SEPARATOR, m.items()[4].type);
		EXPECT_EQ("On", m.items()[5].subtext);
		// A switch that is on can go left to "Off", hence the left arrow alone.
		EXPECT_EQ(menu::FLAG_LEFT_ARROW, m.items()[5].flags);
		EXPECT_EQ(ref_of(7), m.items()[5].ref);
		EXPECT_EQ("Off", m.items()[6].subtext);
		EXPECT_EQ(menu::FLAG_DISABLED, m.items()[6].flags);
		// The disabled switch was given ref_of(8) but holds none, so it cannot be found by its
		// ref.
		EXPECT_EQ(nullptr, m.items()[6].ref);

		// the separator is stepped over either way
		m.set_selected_index(4);
		// The argument is the direction to look in from an unselectable row: from 4, +1 gives 5
		// and -1 gives 3.
		m.validate_selection(1);
		EXPECT_EQ(5, m.selected_index());
		m.set_selected_index(4);
		m.validate_selection(-1);
		EXPECT_EQ(3, m.selected_index());

		// the same ref wherever it moved; the first row when it is gone
		m.set_selection(ref_of(3));
		order = { 4, 3, 2, 1 };
		m.repopulate(menu::reset_options::REMEMBER_REF);
		EXPECT_EQ(1, m.selected_index());
		order = { 1, 2 };
		// The items are still 4, 3, 2, 1 here although order has changed, so ref 4 can be
		// selected. The rebuild that follows then has no such row.
		m.set_selection(ref_of(4));
		m.repopulate(menu::reset_options::REMEMBER_REF);
		EXPECT_EQ(0, m.selected_index());

		// the same index, the trailing row included; too few rows: the first
		order = { 1, 2, 3 };
		m.repopulate(menu::reset_options::SELECT_FIRST);
		m.set_selected_index(2);
		m.repopulate(menu::reset_options::REMEMBER_POSITION);
		EXPECT_EQ(2, m.selected_index());
		// With order 1, 2, 3 there are seven rows, so this is index 6, the trailing row that the
		// framework adds itself.
		m.select_last_item();
		m.repopulate(menu::reset_options::REMEMBER_POSITION);
		EXPECT_EQ(int(m.items().size()) - 1, m.selected_index());
		// Index 5 exists among the present seven rows. With order { 1 } just five are left,
		// indices 0 to 4, so the position cannot be kept.
		m.set_selected_index(5);
		order = { 1 };
		m.repopulate(menu::reset_options::REMEMBER_POSITION);
		EXPECT_EQ(0, m.selected_index());
		machine.schedule_exit();
	});
}

TEST(MenuFramework, a_menu_popping_itself_lives_to_the_end_of_its_frame)
{
	ui_run run("uitest");
	menu_log log;
	int seen_after_pop = 0, destroyed_in_frame_1 = -1, destroyed_in_frame_2 = -1;
	std::vector<ui_callback_type> kinds;
	run.run([&] (running_machine &machine, int frame) {
		kinds.push_back(run.ui().handler_kind());
		if (frame == 0)
		{
			start_menus(run, machine);
			// The lambda goes on using m after popping it, which works because the pop takes the
			// menu off the stack without deleting it yet.
			push(run, machine, log, rows(3)).on_handle([&] (test_menu &m) {
				m.stack_pop();
				// still whole after the pop: the handler deletes it later
				seen_after_pop += int(m.items().size());
			});
		}
		else if (frame == 1)
		{
			destroyed_in_frame_1 = log.destroyed;
		}
		else
		{
			destroyed_in_frame_2 = log.destroyed;
			machine.schedule_exit();
		}
	});
	// Three rows and the trailing one, added once. A second run of the handler would have made it
	// 8.
	EXPECT_EQ(4, seen_after_pop);
	EXPECT_EQ(1, destroyed_in_frame_1);
	// Still one a frame later: the deferred deletion does not happen twice.
	EXPECT_EQ(1, destroyed_in_frame_2);
	// An assertion and not an expectation, as kinds[2] is read next.
	ASSERT_GE(kinds.size(), 3u);
	// popping the last menu hands back to the in-game handler that frame
	EXPECT_EQ(ui_callback_type::GENERAL, kinds[2]);
}

TEST(MenuFramework, the_configure_key_ends_the_menus_unless_a_chooser_is_stacked)
{
	// The same two menus and the same key press, differing in whether the bottom one is marked as
	// the special main menu.
	for (const bool special : { false, true })
	{
		SCOPED_TRACE(special);
		ui_run run("uitest");
		menu_log log;
		int destroyed = -1;
		std::vector<ui_callback_type> kinds;
		run.run([&] (running_machine &machine, int frame) {
			if (frame == 0)
			{
				start_menus(run, machine);
				test_menu &bottom = push(run, machine, log, rows(2));
				bottom.set_special_main_menu(special);
				push(run, machine, log, rows(2));
				run.key_of(IPT_UI_CONFIGURE);
			}
			// The kind is recorded after the tap in the same frame and is still MENU there. The
			// handler sees the key afterwards, so a change first shows in frame 3.
			if (frame == 2)
				run.tap(IPT_UI_CONFIGURE);
			kinds.push_back(run.ui().handler_kind());
			if (frame == 4)
			{
				destroyed = log.destroyed;
				machine.schedule_exit();
			}
		});
		const ui_callback_type before = ui_callback_type::MENU;
		const ui_callback_type after = special ? ui_callback_type::MENU : ui_callback_type::GENERAL;
		// One entry for each of frames 0 to 4, with the tap in frame 2: three before its effect
		// and two after.
		EXPECT_EQ((std::vector<ui_callback_type>{ before, before, before, after, after }), kinds);
		// the menus stay on the stack for the next time
		EXPECT_EQ(0, destroyed);
	}
}

// 19 rows and the trailing row in a box of 10 lines
void ten_lines(test_menu &m, float &top, float &)
{
	vexo_ui_manager &mui = m.ui();
	const float lh = mui.get_line_height();
	// Leaves the box its two borders and 10.5 line heights. The odd half line keeps float rounding
	// from turning ten whole lines into nine.
	top = 1.0f - 2.0f * mui.box_tb_border() - 10.5f * lh;
	// The callable made by rows() ignores both floats, so passing top twice has no effect.
	rows(19)(m, top, top);
}

TEST(MenuKeys, twenty_rows_in_ten_lines_scroll_and_wrap)
{
	ui_run run("uitest");
	menu_log log;
	test_menu *m = nullptr;
	// The view as it stood when a row was first seen selected: the selected index, the first line
	// shown and the number of lines shown.
	struct step { int selected, top_line, visible_lines; };
	std::vector<step> steps;   // one for each new selection
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			start_menus(run, machine);
			m = &push(run, machine, log, ten_lines);
			run.key_of(IPT_UI_DOWN);
		}
		// Starts at frame 1, when the menu has been handled once and its layout is known. Frames
		// in which the selection did not move add nothing.
		if (frame >= 1 && (steps.empty() || steps.back().selected != m->selected_index()))
			steps.push_back({ m->selected_index(), m->top_line(), m->visible_lines() });
		// One press every other frame, leaving a frame between presses for the selection to move.
		if (frame % 2 == 1)
			run.tap(IPT_UI_DOWN);
		// Twenty rows and the wrap back to the first make 21 steps, about 40 frames. The limit of
		// 100 ends the run if the selection gets stuck.
		if (steps.size() >= 21 || frame > 100)
			machine.schedule_exit();
	});
	ASSERT_EQ(21u, steps.size());
	for (std::size_t i = 0; i < steps.size(); ++i)
	{
		const step &s = steps[i];
		SCOPED_TRACE(i);
		// Step 20 gives 20 % 20 = 0: down from the trailing row wraps to the first.
		EXPECT_EQ(int(i) % 20, s.selected);
		EXPECT_EQ(10, s.visible_lines);
		// inside the view, below the up arrow and above the down arrow
		const bool up = s.top_line > 0, down = s.top_line + 10 < 20;
		EXPECT_GE(s.selected, s.top_line + (up ? 1 : 0));
		EXPECT_LT(s.selected, s.top_line + 10 - (down ? 1 : 0));
	}
	// On the last row the view ends with the list, 20 - 10 = 10, and after the wrap it is back at
	// the top.
	EXPECT_EQ(10, steps[19].top_line);
	EXPECT_EQ(0, steps[20].top_line);
}

TEST(MenuKeys, reported_inputs_and_process_flags)
{
	struct key_case
	{
		const char *name;
		u32 row_flags;          // on every populated row
		u32 process_flags;
		ioport_type key;
		int reported;           // iptkey, 0 for nothing
	};
	// The first row is selected throughout, so its flags decide the arrow cases: left and right
	// count when the row shows that arrow, while a text view reports left without one.
	const key_case cases[] = {
		{ "left without its arrow", 0, 0, IPT_UI_LEFT, 0 },
		{ "left with its arrow", menu::FLAG_LEFT_ARROW, 0, IPT_UI_LEFT, IPT_UI_LEFT },
		{ "right without its arrow", menu::FLAG_LEFT_ARROW, 0, IPT_UI_RIGHT, 0 },
		{ "left on a text view", menu::FLAG_UI_DATS, 0, IPT_UI_LEFT, IPT_UI_LEFT },
		{ "select", 0, 0, IPT_UI_SELECT, IPT_UI_SELECT },
		{ "select with only characters", 0, menu::PROCESS_ONLYCHAR, IPT_UI_SELECT, IPT_UI_SELECT },
		{ "cancel with only characters", 0, menu::PROCESS_ONLYCHAR, IPT_UI_CANCEL, 0 },
		{ "a key of the scan", 0, 0, IPT_UI_CLEAR, IPT_UI_CLEAR },
		{ "the configure key", 0, 0, IPT_UI_CONFIGURE, 0 },
		{ "no keys", 0, menu::PROCESS_NOKEYS, IPT_UI_SELECT, 0 },
	};
	for (const key_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ui_run run("uitest");
		menu_log log;
		run.run([&] (running_machine &machine, int frame) {
			if (frame == 0)
			{
				start_menus(run, machine);
				// a chooser underneath keeps the configure key from closing the menus
				push(run, machine, log, rows(1)).set_special_main_menu(true);
				// This menu is on top and gets the key. The one underneath writes to the same log.
				push(run, machine, log, rows(3, c.row_flags), c.process_flags);
				run.key_of(c.key);
			}
			if (frame == 2)
				run.tap(c.key);
			// Three frames after the tap, so a key reported late or repeatedly would still be
			// caught in the log.
			if (frame == 5)
				machine.schedule_exit();
		});
		if (c.reported == 0)
		{
			EXPECT_TRUE(log.events.empty());
			continue;
		}
		// Exactly one event for one tap, and it names the selected row.
		ASSERT_EQ(1u, log.events.size());
		EXPECT_EQ(c.reported, log.events[0].iptkey);
		EXPECT_EQ(ref_of(1), log.events[0].itemref);
	}
}

TEST(MenuKeys, text_views_scroll_and_cancel_waits_for_a_search)
{
	ui_run run("uitest");
	menu_log log;
	test_menu *m = nullptr;
	std::vector<int> tops, selections;
	int destroyed_before_exit = -1;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			start_menus(run, machine);
			// The row flagged FLAG_UI_DATS makes the whole menu a text view. With the 19 rows and
			// the trailing one there are 21 rows for ten lines, so there is room to scroll.
			m = &push(run, machine, log, [] (test_menu &menu, float &top, float &bottom) {
				menu.item_append("dats", std::string(), menu::FLAG_UI_DATS, nullptr);
				ten_lines(menu, top, bottom);
			});
			// The rows have to exist before index 5 can be selected.
			m->repopulate(menu::reset_options::SELECT_FIRST);
			m->set_selected_index(5);
			// With a search active, cancel is reported to the menu but does not pop it, which the
			// destroyed count of 0 confirms below.
			m->set_search_active(true);
			run.key_of(IPT_UI_DOWN);
			run.key_of(IPT_UI_CANCEL);
		}
		if (frame == 2 || frame == 4)
			run.tap(IPT_UI_DOWN);
		if (frame == 6)
			run.tap(IPT_UI_CANCEL);
		if (frame >= 2 && frame <= 7)
		{
			tops.push_back(m->top_line());
			selections.push_back(m->selected_index());
		}
		if (frame == 8)
		{
			destroyed_before_exit = log.destroyed;
			machine.schedule_exit();
		}
	});
	// the text view scrolls by one line a press and the selection stays
	EXPECT_EQ((std::vector<int>{ 0, 1, 1, 2, 2, 2 }), tops);
	for (int s : selections)
		EXPECT_EQ(selections[0], s);
	ASSERT_FALSE(log.events.empty());
	EXPECT_EQ(IPT_UI_CANCEL, log.events.back().iptkey);
	EXPECT_EQ(0, destroyed_before_exit);
}

TEST(MenuEvents, wheel_characters_and_double_clicks)
{
	ui_run run("uitest");
	menu_log log;
	test_menu *m = nullptr;
	std::vector<int> selections;
	run.run([&] (running_machine &machine, int frame) {
		ui_input_manager &input = machine.ui_input();
		render_target *const window = run.host().window();
		if (frame == 0)
		{
			start_menus(run, machine);
			m = &push(run, machine, log, [] (test_menu &menu, float &, float &) {
				for (int i = 1; i <= 6; ++i)
				{
					menu.item_append("row " + std::to_string(i), std::string(), 0, ref_of(i));
					if (i == 3)
						menu.item_append(ui::menu_item_type::SEPARATOR);
				}
			});
		}
		// A delta of -120 at three lines moves the selection down three rows, from 0 to the
		// separator at 3, which is stepped over to 4.
		if (frame == 2)
			input.push_mouse_wheel_event(window, 0, 0, -120, 3);
		if (frame == 3)
		{
			selections.push_back(m->selected_index());
			// three more: past the separator, onto the fourth row below it
			input.push_mouse_wheel_event(window, 0, 0, -120, 3);
		}
		if (frame == 4)
		{
			selections.push_back(m->selected_index());
			// From here on just characters count, so of the two inputs pushed next the wheel step
			// is dropped and the selection stays at 7.
			m->set_flags(menu::PROCESS_ONLYCHAR);
			input.push_mouse_wheel_event(window, 0, 0, 120, 1);
			input.push_char_event(window, U'x');
		}
		if (frame == 5)
			selections.push_back(m->selected_index());
		if (frame == 6)
			machine.schedule_exit();
	});
	// rows 0-2, the separator at 3, rows 4-6, the trailing row at 7
	EXPECT_EQ((std::vector<int>{ 3 + 1, 7, 7 }), selections);
	// Wheel moves change the selection without being reported, so the character is the sole event.
	ASSERT_EQ(1u, log.events.size());
	EXPECT_EQ(IPT_SPECIAL, log.events[0].iptkey);
	EXPECT_EQ(U'x', log.events[0].unichar);
}

// the glyph quads drawn in a colour, counted
int glyphs_in(const render_container &container, rgb_t colour)
{
	int count = 0;
	for (const render_container::item &i : container.items())
	{
		if (!i.is_char())
			continue;
		// Colours are stored as floats. Neighbouring 8-bit levels lie 1/255, about 0.0039, apart,
		// so a tolerance of 0.002 absorbs rounding without accepting the next level.
		if (std::fabs(i.color.r - colour.r() / 255.0f) < 0.002f && std::fabs(i.color.g - colour.g() / 255.0f) < 0.002f
				&& std::fabs(i.color.b - colour.b() / 255.0f) < 0.002f)
			++count;
	}
	return count;
}

TEST(MenuDrawing, values_pop_ups_and_colour_boxes)
{
	ui_run run("uitest");
	menu_log log;
	test_menu *m = nullptr;
	std::vector<std::string> shown;
	int green = 0, inverted_green = 0;
	std::vector<render_container::item> boxes;
	float box_width = 0.0f, value_width = 0.0f, line_height = 0.0f;
	// Long enough not to fit beside its label, and made of one letter so that the pop-up's lines
	// can be told from other text.
	const std::string long_value(120, 'v');
	run.run([&] (running_machine &machine, int frame) {
		render_container &container = ui_container(machine);
		if (frame == 0)
		{
			start_menus(run, machine);
			m = &push(run, machine, log, [&long_value] (test_menu &menu, float &, float &) {
				menu.item_append("first", "oN", 0, ref_of(1));
				menu.item_append("second", "oN", menu::FLAG_INVERT, ref_of(2));
				menu.item_append("long", long_value, 0, ref_of(3));
				menu.item_append("colour", "FF0000FF", menu::FLAG_COLOR_BOX, ref_of(4));
			});
		}
		if (frame == 2)
		{
			// "On" in any case is green, selected too; inverted rows keep their colour
			green = glyphs_in(container, rgb_t(0xff00ff00));
			// A selection set here is drawn when the menu is next handled, so its effect is read
			// one frame later.
			m->set_selected_index(1);
		}
		if (frame == 3)
		{
			inverted_green = glyphs_in(container, rgb_t(0xff00ff00));
			// The long row has to be the selected one for its full value to pop up in frame 4.
			m->set_selected_index(2);
		}
		if (frame == 4)
		{
			shown = text_rows(container, *run.ui().get_font());
			// The blue is that of the value "FF0000FF", read as alpha, red, green, blue. Requiring
			// no texture leaves out glyphs and pictures.
			for (const render_container::item *q : items_of(container, CONTAINER_ITEM_QUAD))
				if (q->color.a == 1.0f && q->color.r == 0.0f && q->color.g == 0.0f && q->color.b == 1.0f && !q->texture)
					boxes.push_back(*q);
			box_width = boxes.empty() ? 0.0f : boxes[0].bounds.x1 - boxes[0].bounds.x0;
			// The colour box is as wide as this fixed sample text, whatever the value of the row.
			value_width = run.ui().get_string_width("FF00FF00");
			line_height = run.ui().get_line_height();
			machine.schedule_exit();
		}
	});
	// The two glyphs of "On" in the first row. The inverted second row would have made it 4.
	EXPECT_EQ(2, green);
	EXPECT_EQ(2, inverted_green);
	// the over-long value shows as "..." in its row and whole in a box of its own
	bool dots = false;
	std::size_t popup_chars = 0;
	for (const std::string &row : shown)
	{
		if (row.find("long") != std::string::npos && row.find("...") != std::string::npos)
			dots = true;
		// The value may wrap over several lines, so their lengths are added up. The shortened row
		// holds "long" and dots and is not counted.
		if (row.find_first_not_of('v') == std::string::npos)
			popup_chars += row.size();
	}
	EXPECT_TRUE(dots);
	EXPECT_EQ(long_value.size(), popup_chars);
	// Has to stop the test when no box was found, since boxes[0] is read next.
	ASSERT_EQ(1u, boxes.size());
	EXPECT_FLOAT_EQ(value_width, box_width);
	EXPECT_FLOAT_EQ(line_height, boxes[0].bounds.y1 - boxes[0].bounds.y0);
}

TEST(MenuDrawing, custom_only_draws_no_rows_and_still_renders)
{
	ui_run run("uitest");
	menu_log log;
	// Starts at a value that fails the test, so a run that never reached frame 2 is not taken for
	// one that drew nothing.
	std::size_t chars = 99;
	int hover = 0, count = 0;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 0)
		{
			start_menus(run, machine);
			push(run, machine, log, rows(3), menu::PROCESS_CUSTOM_ONLY);
		}
		if (frame == 2)
		{
			chars = text_rows(ui_container(machine), *run.ui().get_font()).size();
			const menu *top = menu::get_global_state(machine)->stack_top();
			hover = top->hover();
			count = int(top->items().size());
			machine.schedule_exit();
		}
	});
	EXPECT_EQ(0u, chars);
	// With four items the hover value is 5, beyond the last index 3, which stands for no row under
	// the pointer.
	EXPECT_EQ(count + 1, hover);
}

TEST(MenuDrawing, a_multi_line_first_row_makes_a_text_box_whose_button_takes_clicks)
{
	ui_run run("uitest");
	menu_log log;
	std::vector<std::string> shown;
	bool red_box = false;
	int hover = 0, destroyed_after_click = -1;
	run.run([&] (running_machine &machine, int frame) {
		render_container &container = ui_container(machine);
		if (frame == 0)
		{
			start_menus(run, machine);
			push(run, machine, log, [] (test_menu &m, float &, float &) {
				// A single row whose text holds a line break. It becomes two lines of the box, so
				// the trailing row is at index 1, where the hover is expected.
				m.item_append("First line\nSecond line", std::string(), menu::FLAG_MULTILINE | menu::FLAG_RED_BOX, nullptr);
			});
		}
		if (frame == 2)
		{
			shown = text_rows(container, *run.ui().get_font());
			// The box is recognised by its alpha 0xf0 and red 0x60, within less than one 8-bit
			// level. Having no texture tells it from text.
			for (const render_container::item *q : items_of(container, CONTAINER_ITEM_QUAD))
				if (std::fabs(q->color.a - 0xf0 / 255.0f) < 0.002f && std::fabs(q->color.r - 0x60 / 255.0f) < 0.002f && !q->texture)
					red_box = true;
			hover = menu::get_global_state(machine)->stack_top()->hover();
			// anywhere: the click lands on the button, the trailing row
			machine.ui_input().push_mouse_double_click_event(run.host().window(), 1, 1);
		}
		if (frame == 4)
		{
			destroyed_after_click = log.destroyed;
			machine.schedule_exit();
		}
	});
	EXPECT_EQ((std::vector<std::string>{ "First line", "Second line", "Return to Machine" }), shown);
	EXPECT_TRUE(red_box);
	EXPECT_EQ(1, hover);
	// The click acts as cancel: the event is logged and the menu is popped and deleted as well.
	EXPECT_EQ(1, destroyed_after_click);
	ASSERT_EQ(1u, log.events.size());
	EXPECT_EQ(IPT_UI_CANCEL, log.events[0].iptkey);
}

// background.jpg, else background.png, from the working folder, for the empty system only
TEST(MenuDrawing, the_background_picture_falls_back_to_png)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "no ffmpeg";
	struct picture_case { bool good_jpeg; bool png; bool loaded; };
	// A good JPEG, a broken JPEG with a PNG beside it, and a broken JPEG alone.
	const picture_case cases[] = { { true, false, true }, { false, true, true }, { false, false, false } };
	for (const picture_case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.good_jpeg) + std::to_string(c.png));
		ui_run run("___empty");
		const std::string folder = run.folder().path();
		const std::string ffmpeg = "ffmpeg -v error -y -f lavfi -i color=c=blue:s=16x8 -frames:v 1 ";
		if (c.good_jpeg)
		{
			ASSERT_TRUE(vexo_test::run(ffmpeg + vexo_test::quote(folder + "/background.jpg")).ok());
		}
		else
		{
			// The file exists but cannot be decoded, so the fallback is tried on a failed load and
			// not on a missing file.
			run.folder().write("background.jpg", "\xff\xd8\xff\xe0 not a picture");
		}
		if (c.png)
		{
			ASSERT_TRUE(vexo_test::run(ffmpeg + vexo_test::quote(folder + "/background.png")).ok());
		}
		const std::filesystem::path old_dir = std::filesystem::current_path();
		// The picture is looked up relative to the working folder. The assertions that can leave
		// the test early come before this line, so they return with the folder unchanged.
		std::filesystem::current_path(folder);
		bool valid = false;
		int width = 0;
		menu_log log;
		std::size_t background_quads = 0;
		run.run([&] (running_machine &machine, int frame) {
			if (frame == 0)
			{
				// The pictures are already in place, as the bitmap is read here straight after the
				// menus' state is obtained.
				const std::shared_ptr<menu::global_state> state = start_menus(run, machine);
				valid = state->bgrnd_bitmap() && state->bgrnd_bitmap()->valid();
				width = valid ? state->bgrnd_bitmap()->width() : 0;
				push(run, machine, log, rows(1));
			}
			if (frame == 2)
			{
				const render_texture *texture = menu::get_global_state(machine)->bgrnd_texture();
				// The background is identified by its texture, so the other quads of the menu are
				// not counted.
				for (const render_container::item *q : items_of(ui_container(machine), CONTAINER_ITEM_QUAD))
					if (q->texture == texture)
						++background_quads;
				machine.schedule_exit();
			}
		});
		// Put back before anything is checked, so the next case and later tests start from the
		// original folder.
		std::filesystem::current_path(old_dir);
		EXPECT_EQ(c.loaded, valid);
		// 16 is the width given to ffmpeg, which shows that the picture itself was decoded.
		EXPECT_EQ(c.loaded ? 16 : 0, width);
		EXPECT_EQ(c.loaded ? 1u : 0u, background_quads);
	}
}

} // anonymous namespace
