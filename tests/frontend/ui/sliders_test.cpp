// The slider menu over the fixture systems: the steps of the modifier keys,
// Alt to the ends, select to the default, adjusters that come and go with
// their condition, the host's sliders after the separator, the bar, and the
// on-screen-display key with and without the menu list.
#include "step_runner.h"
#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/slider.h"
#include "ui/sliders.h"
#include "ui/ui.h"

#include "emucore.h"
#include "input/inputtype.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace sliders_checks {

using ui_test::ui_run;

// a host slider over a plain value, counting the writes
class fake_slider
{
public:
	// The update lambda captures this and item() hands out the address of state, so a fake_slider
	// must stay at one address, and outlive the run, once its item has been given to the host.
	fake_slider(const char *name, s32 min, s32 def, s32 max, s32 step, s32 start)
		: value(start)
	{
		state.update = [this] (running_machine &, void *, int, std::string *str, s32 newval) {
			// SLIDER_UNCHANGED marks a plain read, so asking for the value or its text leaves
			// writes alone. Any other number is stored unchecked and counted, even if it equals
			// the old value; keeping to the range is left to the menu under test.
			if (newval != SLIDER_UNCHANGED)
			{
				value = newval;
				++writes;
			}
			// The text is optional: a caller that only sets the value may pass null, as the
			// brightness write further down does with its own slider.
			if (str)
				*str = std::to_string(value);
			return value;
		};
		state.min_value = min;
		state.default_value = def;
		state.max_value = max;
		state.step = step;
		state.id = 5000;
		state.description = name;
	}

	ui::menu_item item()
	{
		ui::menu_item result;
		result.text = state.description;
		// The ref doubles as the row's identity: select(&slider.state) finds the row again by this
		// same address.
		result.ref = &state;
		result.type = ui::menu_item_type::SLIDER;
		return result;
	}

	slider_state state;
	s32 value;
	int writes = 0;
};

using ui_test::run_step_list;
using ui_test::settle;
using ui_test::step;
using ui_test::top_of;

ui::menu_sliders *sliders_of(running_machine &machine)
{
	// Gives null for an empty stack as well as for another kind of menu on top, so wait steps can
	// poll it before the slider menu exists.
	return dynamic_cast<ui::menu_sliders *>(top_of(machine));
}

// the keys mapped, then the slider menu pushed over the menu handler
step open_sliders(ui_run &run)
{
	return [&run] (running_machine &machine) {
		for (ioport_type type : { IPT_UI_SELECT, IPT_UI_LEFT, IPT_UI_RIGHT, IPT_UI_UP, IPT_UI_DOWN, IPT_UI_CANCEL, IPT_UI_ON_SCREEN_DISPLAY })
			run.key_of(type);
		run.ui().show_menu();
		ui::menu::stack_push<ui::menu_sliders>(run.ui(), machine.render().ui_container(), false);
		return true;
	};
}

step select(void *ref)
{
	// Runs after a settle() or a later wait, because the row carrying this ref has to be in the
	// item list before it can be selected.
	return [ref] (running_machine &machine) { top_of(machine)->set_selection(ref); return true; };
}

// holds the modifier (or none) and taps the key
step press(ui_run &run, input_item_id modifier, ioport_type key)
{
	// The modifier and key are copied because the step runs long after press() has returned; run
	// is held by reference and has to outlive the step list.
	return [&run, modifier, key] (running_machine &) {
		// Sets all six modifiers each time, so one held by an earlier press is let go.
		// ITEM_ID_INVALID matches none of them and releases all: after Alt+Left, a plain Right
		// then moves by one step instead of jumping to the maximum.
		for (input_item_id m : { ITEM_ID_LSHIFT, ITEM_ID_RSHIFT, ITEM_ID_LCONTROL, ITEM_ID_RCONTROL, ITEM_ID_LALT, ITEM_ID_RALT })
			run.host().set(m, m == modifier);
		run.tap(key);
		return true;
	};
}

step until(std::function<bool ()> condition)
{
	// A false result keeps the list at this step and the condition is asked again, so what it
	// captures by reference must live until the run ends.
	return [condition = std::move(condition)] (running_machine &) { return condition(); };
}

TEST(SliderMenu, modifiers_choose_the_step_and_values_stay_in_range)
{
	struct key_case
	{
		const char *what;
		s32 min, def, max, step, start;
		input_item_id modifier;
		ioport_type key;
		s32 expected;
	};
	// Shift moves by a tenth of the step, 20 giving 2 and 1000 giving 100, but by no less than 1:
	// for step 5 a tenth would truncate to 0, and 50 still goes to 49. Ctrl moves by ten steps, so
	// 1000 becomes 1100, while 1950 + 100 = 2050 is cut to 2000. Select ignores the held Shift.
	const key_case cases[] = {
		{ "shift, step 20", 0, 1000, 2000, 20, 1000, ITEM_ID_RSHIFT, IPT_UI_RIGHT, 1002 },
		{ "shift, step 1000", -10000, 0, 10000, 1000, 0, ITEM_ID_LSHIFT, IPT_UI_LEFT, -100 },
		{ "shift, step 10", 100, 1000, 2000, 10, 1000, ITEM_ID_LSHIFT, IPT_UI_RIGHT, 1001 },
		{ "shift, step 5", 0, 50, 100, 5, 50, ITEM_ID_LSHIFT, IPT_UI_LEFT, 49 },
		{ "no modifier", 0, 50, 100, 5, 50, ITEM_ID_INVALID, IPT_UI_RIGHT, 55 },
		{ "ctrl, step 10", 100, 1000, 2000, 10, 1000, ITEM_ID_RCONTROL, IPT_UI_RIGHT, 1100 },
		{ "ctrl, clamped", 100, 1000, 2000, 10, 1950, ITEM_ID_LCONTROL, IPT_UI_RIGHT, 2000 },
		{ "alt, to the minimum", 100, 1000, 2000, 10, 1950, ITEM_ID_LALT, IPT_UI_LEFT, 100 },
		{ "alt, to the maximum", 100, 1000, 2000, 10, 150, ITEM_ID_RALT, IPT_UI_RIGHT, 2000 },
		{ "select, to the default", 100, 1000, 2000, 10, 150, ITEM_ID_LSHIFT, IPT_UI_SELECT, 1000 },
	};
	for (const key_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		ui_run run("uitest");
		fake_slider slider("Fake", c.min, c.def, c.max, c.step, c.start);
		run.host().os_sliders = { slider.item() };
		// Waiting for a write needs a case whose key really changes the value; a new row with
		// expected equal to start would leave this step waiting. The write count is then checked
		// to be exactly one.
		run_step_list(run, { open_sliders(run), settle(), select(&slider.state), press(run, c.modifier, c.key),
				until([&] { return slider.writes > 0; }) });
		EXPECT_EQ(c.expected, slider.value);
		EXPECT_EQ(1, slider.writes);
	}
}

TEST(SliderMenu, alt_at_the_minimum_and_select_at_the_default_do_nothing)
{
	ui_run run("uitest");
	fake_slider low("Low", 0, 10, 20, 2, 10);
	run.host().os_sliders = { low.item() };
	// Sampled twice, first with the value at 0 and then at 2, to see the left arrow go and come
	// back.
	std::vector<u32> flags;
	run_step_list(run, {
		open_sliders(run), settle(), select(&low.state),
		// select at the default: no write
		press(run, ITEM_ID_INVALID, IPT_UI_SELECT),
		press(run, ITEM_ID_LALT, IPT_UI_LEFT),
		until([&] { return low.value == 0; }),
		// at the minimum only the right arrow is left, so a second Alt+Left
		// is not even reported
		[&] (running_machine &machine) { flags.push_back(top_of(machine)->items()[top_of(machine)->selected_index()].flags); return true; },
		settle(),
		press(run, ITEM_ID_LALT, IPT_UI_LEFT),
		press(run, ITEM_ID_INVALID, IPT_UI_RIGHT),
		until([&] { return low.value == 2; }),
		[&] (running_machine &machine) { flags.push_back(top_of(machine)->items()[top_of(machine)->selected_index()].flags); return true; },
	});
	// The two writes are 10 to 0 by Alt+Left and 0 to 2 by Right. A write from Select at the
	// default or from the second Alt+Left would show up here as a third, even if it left the value
	// as it was.
	EXPECT_EQ(2, low.writes);
	const std::vector<u32> expected = { ui::menu::FLAG_RIGHT_ARROW, ui::menu::FLAG_LEFT_ARROW | ui::menu::FLAG_RIGHT_ARROW };
	EXPECT_EQ(expected, flags);
}

std::vector<std::string> row_texts(const ui::menu &m)
{
	std::vector<std::string> texts;
	for (const ui::menu_item &item : m.items())
		texts.push_back((item.type == ui::menu_item_type::SEPARATOR) ? "---" : (item.text + "=" + item.subtext));
	return texts;
}

TEST(SliderMenu, rows_end_with_the_separator_then_the_host_sliders)
{
	// Eight sliders and the separator, which is expected even when the host adds nothing. That
	// makes own.size() 9, the index of the first host row.
	const std::vector<std::string> own = { "Master Volume=  0dB", "Screen Brightness=1.000", "Screen Contrast=1.000", "Screen Gamma=1.000",
		"Screen Horiz Stretch=1.000", "Screen Horiz Position=0.000", "Screen Vert Stretch=1.000", "Screen Vert Position=0.000", "---" };
	for (const bool with_host : { false, true })
	{
		SCOPED_TRACE(with_host ? "host sliders" : "none");
		ui_run run("uitest");
		fake_slider host("Chain", 0, 0, 0, 1, 0);
		// Has neither a slider type nor a ref, to check that a host row which is no slider is
		// listed all the same.
		ui::menu_item plain;
		plain.text = "Heading";
		if (with_host)
			run.host().os_sliders = { host.item(), plain };
		std::vector<std::string> rows;
		std::vector<u32> flags;
		// Rows and flags are copied out inside the step, while the menu is still on the stack; the
		// comparisons after the run use the copies.
		run_step_list(run, { open_sliders(run), settle(), [&] (running_machine &machine) {
			rows = row_texts(*top_of(machine));
			for (const ui::menu_item &item : top_of(machine)->items())
				flags.push_back(item.flags);
			return true;
		} });
		std::vector<std::string> expected = own;
		if (with_host)
			expected.insert(expected.end(), { "Chain=0", "Heading=" });
		expected.push_back("Return to Machine=");
		EXPECT_EQ(expected, rows);
		// the brightness in the middle of its range has both arrows; the
		// volume at its top only the left one; a one-value slider none
		ASSERT_EQ(expected.size(), flags.size());
		EXPECT_EQ(ui::menu::FLAG_LEFT_ARROW, flags[0]);
		EXPECT_EQ(ui::menu::FLAG_LEFT_ARROW | ui::menu::FLAG_RIGHT_ARROW, flags[1]);
		if (with_host)
		{
			// Index 9, the "Chain" row, whose minimum and maximum are both 0.
			EXPECT_EQ(0U, flags[own.size()]);
		}
	}
}

TEST(SliderMenu, an_adjuster_is_listed_while_its_condition_holds)
{
	ui_run run("uisliderx");
	const auto listed = [] (running_machine &machine) {
		bool found = false;
		for (const ui::menu_item &item : top_of(machine)->items())
			found = found || (item.text == "Gated Adjust");
		return found;
	};
	const auto set_gate = [] (running_machine &machine, ioport_value value) {
		ioport_field &gate = *machine.ioport().port(":DSW")->fields().begin();
		ioport_field::user_settings settings;
		// Reads the current settings first so that only the value changes and the other members go
		// back as they were.
		gate.get_user_settings(settings);
		settings.value = value;
		gate.set_user_settings(settings);
	};
	fake_slider host("Host", 0, 5, 10, 1, 5);
	run.host().os_sliders = { host.item() };
	// The host slider's value as of the last finished nudge: 5, then 6, then 7. With a maximum of
	// 10, five nudges fit before the slider stops moving.
	int value = 5;
	// each step of the host slider resets the menu, which re-reads the list
	const auto nudge = [&] () {
		// Both nudges are built before any step runs, so value must be captured by reference. A
		// copy would hold 5 in both, and the second wait, for 6, would be met at once by the first
		// nudge's result.
		return std::vector<step>{ select(&host.state), press(run, ITEM_ID_INVALID, IPT_UI_RIGHT), until([&host, &value] { return host.value == value + 1; }),
			[&value] (running_machine &) { ++value; return true; } };
	};
	std::vector<step> steps = { open_sliders(run), settle(),
		[&] (running_machine &machine) { EXPECT_TRUE(listed(machine)); set_gate(machine, 0); return true; } };
	for (step &s : nudge())
		steps.push_back(std::move(s));
	// The gate was closed before the nudge, so the menu has re-read its list by now and the row
	// should be gone.
	steps.push_back([&] (running_machine &machine) {
		EXPECT_FALSE(listed(machine));
		// the UI's own list keeps it
		int adjusters = 0;
		for (const ui::menu_item &item : vexo_ui_manager::get_slider_list())
			adjusters += (item.text == "Gated Adjust") ? 1 : 0;
		EXPECT_EQ(1, adjusters);
		// Opens the gate again for the second nudge, after which the row must return.
		set_gate(machine, 1);
		return true;
	});
	for (step &s : nudge())
		steps.push_back(std::move(s));
	steps.push_back([&] (running_machine &machine) { EXPECT_TRUE(listed(machine)); return true; });
	run_step_list(run, std::move(steps));
}

// the quads and lines of the bar of the selected slider, checked against the
// geometry its value and default give
void expect_bar(running_machine &machine, vexo_ui_manager &mui, const slider_state &slider, s32 value)
{
	render_container &c = machine.render().ui_container();
	const float lr = mui.box_lr_border(c);
	// The bar keeps the same margin on both sides: with a border of 0.01 it starts at 0.02, is
	// 0.96 wide and ends at 0.98.
	const float left = 2.0f * lr;
	const float width = 1.0f - 4.0f * lr;
	const auto at = [&] (s32 v) {
		// The value's share of the range: 5 in 0 to 20 gives 0.25, a quarter of the way along. A
		// range of one value is taken as 0, since dividing would give 0/0, which is NaN.
		const float p = (slider.max_value == slider.min_value) ? 0.0f : float(v - slider.min_value) / float(slider.max_value - slider.min_value);
		return left + width * p;
	};
	bool fill = false;
	for (const render_container::item *quad : ui_test::items_of(c, CONTAINER_ITEM_QUAD))
		if (!quad->texture && (quad->bounds.x0 == left) && (std::fabs(quad->bounds.x1 - at(value)) < 1e-6f) && (quad->color.a == 1.0f))
			fill = true;
	// a value at the minimum fills nothing
	if (at(value) > left)
	{
		EXPECT_TRUE(fill) << "no fill from " << left << " to " << at(value);
	}
	int markers = 0;
	for (const render_container::item *line : ui_test::items_of(c, CONTAINER_ITEM_LINE))
	{
		// NaN compares unequal to everything, itself included, so a line with a NaN position would
		// otherwise just be left out of the marker count.
		EXPECT_FALSE(std::isnan(line->bounds.x0));
		if ((line->bounds.x0 == line->bounds.x1) && (std::fabs(line->bounds.x0 - at(slider.default_value)) < 1e-6f))
			++markers;
	}
	// Exactly two vertical lines must stand at the default's position.
	EXPECT_EQ(2, markers);
}

TEST(SliderMenu, the_bar_fills_to_the_value_and_marks_the_default)
{
	ui_run run("uitest");
	fake_slider one("One", 7, 7, 7, 1, 7);
	run.host().os_sliders = { one.item() };
	// Filled in by the first step after settle(); the later steps capture the variable by
	// reference and so see the pointer it found.
	slider_state *brightness = nullptr;
	run_step_list(run, { open_sliders(run), settle(),
		[&] (running_machine &machine) {
			for (const ui::menu_item &item : vexo_ui_manager::get_slider_list())
				if (static_cast<slider_state *>(item.ref)->id == 785)
					brightness = static_cast<slider_state *>(item.ref);
			brightness->update(machine, brightness->arg, brightness->id, nullptr, 1500);
			// The value was written behind the menu's back, so its rows are rebuilt. The reset
			// asks for the first row, which is why brightness is selected in a later step, after
			// settling.
			top_of(machine)->reset(ui::menu::reset_options::SELECT_FIRST);
			return true;
		},
		settle(),
		[&] (running_machine &machine) { top_of(machine)->set_selection(brightness); return true; },
		[&] (running_machine &machine) {
			expect_bar(machine, run.ui(), *brightness, 1500);
			const std::vector<std::string> rows = ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font());
			// The bar's text is the last row drawn, and 1500 reads as 1.500. The empty check keeps
			// back() from being called on an empty vector.
			EXPECT_EQ("Screen Brightness 1.500", rows.empty() ? std::string() : rows.back());
			// Selected here but checked in the next step, once a frame has been drawn with it.
			top_of(machine)->set_selection(&one.state);
			return true;
		},
		// a slider of one value: the fill has no width, nothing divides by zero
		[&] (running_machine &machine) { expect_bar(machine, run.ui(), one.state, 7); return true; },
	});
}

TEST(SliderMenu, the_osd_key_shows_the_bar_alone_and_closes_it)
{
	// the display key as a host with a keyboard gives it: with the character it types
	for (const int closer : { int(IPT_UI_ON_SCREEN_DISPLAY), int(IPT_UI_CANCEL), -1 })
	{
		SCOPED_TRACE((closer == IPT_UI_CANCEL) ? "cancel" : (closer < 0) ? "osd key typing a character" : "osd key");
		ui_run run("uitest");
		std::vector<std::string> rows;
		int closed_at = -1;
		int pressed_at = -1;
		int frames = 0;
		run_step_list(run, {
			[&] (running_machine &) { run.key_of(IPT_UI_CANCEL); run.tap(IPT_UI_ON_SCREEN_DISPLAY); return true; },
			[&] (running_machine &machine) {
				ui::menu_sliders *const top = sliders_of(machine);
				// The counter comes last in the chain, so it advances only when the hidden menu is
				// up with its rows; the step passes on the third such call.
				return top && top->menuless_mode() && top->hidden() && (top->items().size() > 1) && (++frames > 2);
			},
			[&] (running_machine &machine) {
				EXPECT_EQ(ui_callback_type::MENU, run.ui().handler_kind());
				rows = ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font());
				run.tap((closer < 0) ? IPT_UI_ON_SCREEN_DISPLAY : ioport_type(closer));
				if (closer < 0)
					machine.ui_input().push_char_event(run.host().window(), U'`');
				// Noted right after the tap, as the base for the frame difference checked at the
				// end.
				pressed_at = run.host().frames();
				return true;
			},
			[&] (running_machine &machine) {
				if (top_of(machine))
					return false;
				closed_at = run.host().frames();
				EXPECT_EQ(ui_callback_type::GENERAL, run.ui().handler_kind());
				return true;
			},
		});
		// the bar's text alone: the first slider, no menu rows
		const std::vector<std::string> expected = { "Master Volume   0dB" };
		EXPECT_EQ(expected, rows);
		// the handler ends in the frame that takes the key
		EXPECT_EQ(pressed_at + 1, closed_at);
	}
}

TEST(SliderMenu, hidden_navigation_skips_the_rows_without_a_bar)
{
	ui_run run("uitest");
	std::vector<std::string> selected;
	const auto record = [&] (running_machine &machine) {
		const ui::menu *const top = top_of(machine);
		// Records the row's text, so the check does not depend on indices.
		selected.push_back(top->items()[top->selected_index()].text);
		return true;
	};
	// Shared, so that copies of the step go on counting in the same integer; the lambda's own copy
	// of a plain int would be const.
	auto frames = std::make_shared<int>(0);
	run_step_list(run, {
		[&] (running_machine &) { run.key_of(IPT_UI_UP); run.key_of(IPT_UI_DOWN); run.tap(IPT_UI_ON_SCREEN_DISPLAY); return true; },
		[frames] (running_machine &machine) { const ui::menu *t = top_of(machine); return t && (t->items().size() > 1) && (++*frames > 2); },
		record,
		// up from the first slider passes the trailing row
		[&] (running_machine &) { run.tap(IPT_UI_UP); return true; },
		[&] (running_machine &machine) { return top_of(machine)->selected_index() != 0; },
		record,
		[&] (running_machine &) { run.tap(IPT_UI_DOWN); return true; },
		[&] (running_machine &machine) { return top_of(machine)->selected_index() == 0; },
		record,
	});
	// The sliders are rows 0 to 7, the separator is 8 and the trailing row 9. Up from 0 wraps past
	// 9 and 8 to 7, and Down from 7 passes them again to reach 0.
	const std::vector<std::string> expected = { "Master Volume", "Screen Vert Position", "Master Volume" };
	EXPECT_EQ(expected, selected);
}

TEST(SliderMenu, the_osd_key_toggles_the_list_of_the_ordinary_menu)
{
	ui_run run("uitest");
	std::vector<bool> hidden;
	std::vector<std::size_t> row_counts;
	const auto record = [&] (running_machine &machine) {
		// Needs the slider menu on top, so each record follows settle() or a wait that has already
		// found it there.
		hidden.push_back(sliders_of(machine)->hidden());
		row_counts.push_back(ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font()).size());
		return true;
	};
	run_step_list(run, {
		open_sliders(run), settle(), record,
		press(run, ITEM_ID_INVALID, IPT_UI_ON_SCREEN_DISPLAY),
		[&] (running_machine &machine) { return sliders_of(machine)->hidden(); }, record,
		press(run, ITEM_ID_INVALID, IPT_UI_ON_SCREEN_DISPLAY),
		[&] (running_machine &machine) { return !sliders_of(machine)->hidden(); }, record,
	});
	const std::vector<bool> expected = { false, true, false };
	EXPECT_EQ(expected, hidden);
	// Stops the test before the indexing below if a record is absent.
	ASSERT_EQ(3U, row_counts.size());
	// nine rows, the separator and the trailing row drawn, plus the bar's text
	EXPECT_EQ(1U, row_counts[1]);
	EXPECT_GT(row_counts[0], 8U);
	EXPECT_EQ(row_counts[0], row_counts[2]);
}

TEST(SliderMenu, the_osd_key_does_nothing_under_the_debugger)
{
	ui_run run("uitest");
	run_step_list(run, {
		[&] (running_machine &machine) {
			run.key_of(IPT_UI_SELECT);
			machine.debug_flags |= DEBUG_FLAG_ENABLED;
			run.tap(IPT_UI_ON_SCREEN_DISPLAY);
			return true;
		},
		// then a key that does act, to know the first was seen
		[&] (running_machine &) { run.tap(IPT_UI_CONFIGURE); return true; },
		[&] (running_machine &machine) {
			// Either key could bring up the menu handler, so reaching it does not tell which one
			// acted; the check for no slider menu on top does.
			if (run.ui().handler_kind() != ui_callback_type::MENU)
				return false;
			machine.debug_flags &= ~DEBUG_FLAG_ENABLED;
			EXPECT_EQ(nullptr, sliders_of(machine));
			return true;
		},
	});
}

TEST(SliderMenu, the_main_menu_opens_the_ordinary_slider_menu)
{
	ui_run run("uitest");
	// Stays -1 when no row has the wanted text, which the check after the run reports.
	int row = -1;
	auto frames = std::make_shared<int>(0);
	run_step_list(run, {
		[&] (running_machine &) { run.key_of(IPT_UI_SELECT); run.ui().show_menu(); return true; },
		[frames] (running_machine &machine) { const ui::menu *t = top_of(machine); return t && (t->items().size() > 1) && (++*frames > 2); },
		[&] (running_machine &machine) {
			ui::menu *const top = top_of(machine);
			// Finds the row by its text, so the test does not rely on its place in the main menu.
			for (std::size_t i = 0; i < top->items().size(); ++i)
				if (top->items()[i].text == "Slider Controls")
					row = int(i);
			top->set_selected_index(row);
			run.tap(IPT_UI_SELECT);
			return true;
		},
		[&] (running_machine &machine) { return sliders_of(machine) != nullptr; },
		[&] (running_machine &machine) {
			EXPECT_FALSE(sliders_of(machine)->menuless_mode());
			EXPECT_FALSE(sliders_of(machine)->hidden());
			return true;
		},
	});
	EXPECT_GE(row, 0);
}

} // namespace sliders_checks
} // anonymous namespace
