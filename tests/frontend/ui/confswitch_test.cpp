// The DIP switch and configuration switch menus over the fixture systems:
// their rows and headings, stepping and restoring a field, the drawn banks
// (unused switches as bars, an inverted location, equal bank names on two
// devices, the cap on visible banks), "Reset" keeping the values across the
// hard reset, and the settings in the .cfg as xmllint reads it.
#include "menu_steps.h"

#include "ui/confswitch.h"
#include "ui/menu.h"
#include "ui/ui.h"

#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using ui_test::row_index;
using ui_test::marked_row_texts;
using ui_test::ui_run;

constexpr u8 QUAD = CONTAINER_ITEM_QUAD;

// the DIP switch menu with its banks in view
class dip_probe : public ui::menu_settings_dip_switches
{
public:
	using ui::menu_settings_dip_switches::menu_settings_dip_switches;

	// The owner is kept as its tag and not as a device pointer, because the checks read these
	// copies after the steps have returned. In mask, bit 0 is switch 1 and bit 7 is switch 8.
	struct bank { std::string name, owner; u32 mask, state; };
	std::vector<bank> banks() const
	{
		std::vector<bank> result;
		for (const switch_group_descriptor &group : m_switch_groups)
			result.push_back({ group.name, group.owner->tag(), group.mask, group.state });
		return result;
	}
};

// A separator becomes "---" whatever text it carries, while a heading such as "[root:]" keeps its
// own, so the expected lists can tell the two apart.
std::vector<std::pair<std::string, std::string> > rows_with_values(const ui::menu &m)
{
	std::vector<std::pair<std::string, std::string> > rows;
	for (const ui::menu_item &item : m.items())
		rows.emplace_back((item.type == ui::menu_item_type::SEPARATOR) ? "---" : item.text, item.subtext);
	return rows;
}

// One byte step is 1/255, about 0.0039, so the tolerance of 0.002 absorbs float rounding but still
// fails a channel that is off by one.
bool same_color(const render_color &c, rgb_t argb)
{
	const auto near = [] (float f, u8 v) { return std::fabs(f - float(v) / 255.0f) < 0.002f; };
	return near(c.a, argb.a()) && near(c.r, argb.r()) && near(c.g, argb.g()) && near(c.b, argb.b());
}

// Textured quads are passed over, so a picture tinted with the same colour is not counted. The
// pointers lead to the container's own items; the tests copy bounds or take the size within the
// step and keep no pointer.
std::vector<const render_container::item *> quads_of(const ui::menu &m, rgb_t color)
{
	std::vector<const render_container::item *> found;
	for (const render_container::item *item : ui_test::items_of(m.machine().render().ui_container(), QUAD))
		if (!item->texture && same_color(item->color, color))
			found.push_back(item);
	return found;
}

TEST(SwitchMenus, a_system_without_switches_lists_only_reset)
{
	ui_run run("uitest");
	std::vector<std::string> rows;
	// Starts at a value the check rejects, so a step that did not count cannot pass as zero bars.
	std::size_t bars = 1;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_settings_dip_switches>(run, {
		[&] (ui::menu &top) {
			rows = marked_row_texts(top);
			bars = quads_of(top, run.ui().colors().unavailable_color()).size();
		},
	}));
	const std::vector<std::string> expected = { "---", "Reset", "Return to Previous Menu" };
	EXPECT_EQ(expected, rows);
	EXPECT_EQ(0U, bars);
}

TEST(SwitchMenus, rows_banks_and_the_drawn_switches)
{
	ui_run run("uiinput");
	std::vector<std::pair<std::string, std::string> > rows;
	std::vector<dip_probe::bank> banks;
	std::vector<render_bounds> bars, knobs;
	ASSERT_TRUE(ui_test::run_menu_steps<dip_probe>(run, {
		[&] (ui::menu &top) {
			rows = rows_with_values(top);
			banks = static_cast<dip_probe &>(top).banks();
			for (const render_container::item *item : quads_of(top, run.ui().colors().unavailable_color()))
				bars.push_back(item->bounds);
			// the knobs are the text-coloured quads of a knob's width
			const float lh = run.ui().get_line_height();
			const float aspect = top.machine().render().ui_aspect(&top.container());
			for (const render_container::item *item : quads_of(top, run.ui().colors().text_color()))
				if (std::fabs((item->bounds.x1 - item->bounds.x0) - (0.64f * lh * aspect)) < 1e-4f)
					knobs.push_back(item->bounds);
		},
	}));
	const std::vector<std::pair<std::string, std::string> > expected = {
		{ "[root:]", "" }, { "Lives", "3" }, { "Bonus", "Off" },
		{ "---", "" }, { "[root:board]", "" }, { "Board Mode", "Play" },
		{ "---", "" }, { "Reset", "" }, { "Return to Previous Menu", "" },
	};
	EXPECT_EQ(expected, rows);

	// one "S551" on each device; switches 1, 2 and 8 of the first, 8 inverted
	// and clear, so it sits low like switch 1 whose bit is set
	ASSERT_EQ(2U, banks.size());
	EXPECT_EQ("S551", banks[0].name);
	EXPECT_EQ(":", banks[0].owner);
	EXPECT_EQ(0x83U, banks[0].mask);
	// 0x81 is bit 0 for switch 1 plus bit 7 for switch 8, whose clear bit the inversion turns
	// round; switch 2 (0x02) stays clear.
	EXPECT_EQ(0x81U, banks[0].state);
	EXPECT_EQ("S551", banks[1].name);
	EXPECT_EQ(":board", banks[1].owner);
	// the board's jumper, without settings, still takes its switch
	EXPECT_EQ(0x03U, banks[1].mask);
	EXPECT_EQ(0x01U, banks[1].state);

	// switches 3 to 7 are bars from the upper to the lower position
	ASSERT_EQ(5U, bars.size());
	// Three knobs come from the bits of mask 0x83 and two from 0x03. The five bars are used up by
	// switches 3 to 7 of the first bank, so the board's bank has none.
	ASSERT_EQ(5U, knobs.size());
	// the first bank's knobs, left to right: switch 1 low, 2 high, 8 low;
	// the bars span both positions
	const float high = bars[0].y0, low = bars[0].y1;
	std::vector<render_bounds> first;
	// A knob belongs to the first bank when it lies within the height of that bank's bar, so the
	// board's two knobs are dropped here.
	for (const render_bounds &knob : knobs)
		if ((knob.y0 >= high - 1e-4f) && (knob.y1 <= low + 1e-4f))
			first.push_back(knob);
	// Has to stop the test on a wrong count, since the lines below index first[0] to first[2].
	ASSERT_EQ(3U, first.size());
	std::sort(first.begin(), first.end(), [] (const render_bounds &a, const render_bounds &b) { return a.x0 < b.x0; });
	// y grows downwards: a low knob shares its bottom edge y1 with the bar, a high one its top
	// edge y0.
	EXPECT_NEAR(low, first[0].y1, 1e-4f);
	EXPECT_NEAR(high, first[1].y0, 1e-4f);
	EXPECT_NEAR(low, first[2].y1, 1e-4f);
	for (const render_bounds &bar : bars)
	{
		EXPECT_GT(bar.x0, first[1].x0);
		EXPECT_LT(bar.x0, first[2].x0);
	}
}

TEST(SwitchMenus, the_configuration_menu_lists_the_configuration_fields)
{
	ui_run run("uiinput");
	std::vector<std::pair<std::string, std::string> > rows;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_settings_machine_config>(run, {
		[&] (ui::menu &top) { rows = rows_with_values(top); },
	}));
	const std::vector<std::pair<std::string, std::string> > expected = {
		{ "[root:]", "" }, { "Screen", "Single" }, { "---", "" }, { "Reset", "" }, { "Return to Previous Menu", "" },
	};
	EXPECT_EQ(expected, rows);
}

TEST(SwitchMenus, stepping_restoring_and_the_configuration_file)
{
	ui_run run("uiinput");
	std::vector<std::string> lives;
	std::vector<u32> flags;
	std::string bonus;
	int selected = -1, lives_row = -1;
	// Called at the start of a step, so it records the outcome of the tap made in the step before.
	// The row is looked up by its text again at each call.
	auto note = [&] (ui::menu &top) {
		const ui::menu_item &item = top.items()[row_index(top, "Lives")];
		lives.push_back(item.subtext);
		flags.push_back(item.flags);
	};
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_settings_dip_switches>(run, {
		[&] (ui::menu &top) {
			// Bonus to On, then Lives stepped both ways
			top.set_selected_index(row_index(top, "Bonus"));
			run.tap(IPT_UI_RIGHT);
		},
		[&] (ui::menu &top) {
			bonus = top.items()[row_index(top, "Bonus")].subtext;
			lives_row = row_index(top, "Lives");
			top.set_selected_index(lives_row);
			run.tap(IPT_UI_RIGHT);
		},
		[&] (ui::menu &top) { note(top); selected = top.selected_index(); run.tap(IPT_UI_RIGHT); },
		[&] (ui::menu &top) { note(top); run.tap(IPT_UI_RIGHT); },
		[&] (ui::menu &top) { note(top); run.tap(IPT_UI_SELECT); },
		[&] (ui::menu &top) { note(top); run.tap(IPT_UI_LEFT); },
		[&] (ui::menu &top) { note(top); run.tap(IPT_UI_LEFT); },
		[&] (ui::menu &top) { note(top); run.tap(IPT_UI_RIGHT); run.tap(IPT_UI_RIGHT); },
		[&] (ui::menu &top) { note(top); },
	}));
	EXPECT_EQ("On", bonus);
	EXPECT_EQ(lives_row, selected);
	// right at the last setting does nothing; select restores only this field
	const std::vector<std::string> expected = { "4", "5", "5", "3", "2", "2", "3" };
	// From 3: right gives 4, right 5, right stays at 5, select returns to 3, left gives 2, left
	// stays at 2. The last two rights are tapped within one step and move the field just once, to
	// 3.
	EXPECT_EQ(expected, lives);
	const u32 both = ui::menu::FLAG_LEFT_ARROW | ui::menu::FLAG_RIGHT_ARROW;
	// 4 lies between the ends and has both arrows, 5 is the last setting and has the left one
	// alone, 2 is the first and has the right one alone.
	const std::vector<u32> expected_flags = { both, ui::menu::FLAG_LEFT_ARROW, ui::menu::FLAG_LEFT_ARROW, both,
		ui::menu::FLAG_RIGHT_ARROW, ui::menu::FLAG_RIGHT_ARROW, both };
	EXPECT_EQ(expected_flags, flags);

	if (!vexo_test::have_command("xmllint"))
		GTEST_SKIP() << "xmllint is missing";
	const std::string cfg = run.folder().file("uiinput.cfg");
	EXPECT_EQ("128", ui_test::xpath_of(cfg, "string(//port[@tag=':DSW'][@mask='128']/@value)"));
	// Lives ended on the 3 it began with and Bonus alone differs, so the port has a single entry,
	// the one with mask 128, which is switch 8.
	EXPECT_EQ("1", ui_test::xpath_of(cfg, "count(//port[@tag=':DSW'])"));
}

TEST(SwitchMenus, reset_restarts_the_machine_with_the_values_kept)
{
	ui_run run("uiinput");
	int starts = 0;
	int due = -1;
	int step = 0;
	std::string lives_after;
	run.run([&] (running_machine &machine, int frame) {
		// Frame 0 comes once for the first machine and again after the hard reset, so the keys and
		// the menu are set up anew here, and starts counts the machines.
		if (frame == 0)
		{
			++starts;
			ui_test::assign_menu_keys(run);
			run.ui().show_menu();
			ui::menu::stack_push<ui::menu_settings_dip_switches>(run.ui(), machine.render().ui_container());
			due = 3;
			return;
		}
		ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		if (frame != due || !top)
		{
			// Ends the run when the reset or the menu does not come; the checks on starts or
			// lives_after then fail.
			if (frame > 200)
				machine.schedule_exit();
			return;
		}
		due = frame + 2;
		// The second machine just reads the row: it must show the 4 set in step 0, not the 3 the
		// system begins with.
		if (starts == 2)
		{
			lives_after = top->items()[row_index(*top, "Lives")].subtext;
			machine.schedule_exit();
		}
		else if (step == 0)
		{
			top->set_selected_index(row_index(*top, "Lives"));
			run.tap(IPT_UI_RIGHT);
			++step;
		}
		else if (step == 1)
		{
			top->set_selected_index(row_index(*top, "Reset"));
			run.tap(IPT_UI_SELECT);
			++step;
		}
	});
	EXPECT_EQ(2, starts);
	EXPECT_EQ("4", lives_after);
}

TEST(SwitchMenus, the_display_shows_as_many_banks_as_fit)
{
	ui_run run("uidipmany");
	int drawn = 0, expected = 0;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_settings_dip_switches>(run, {
		[&] (ui::menu &top) {
			const float lh = run.ui().get_line_height();
			// With a line height of 0.04, for example, a bank takes 1.92 * 0.04 = 0.0768, and 0.7
			// / 0.0768 = 9.1 gives 9 banks. The cast drops a bank that fits in part.
			expected = std::min(12, int(0.7f / (1.92f * lh)));
			for (const std::string &row : ui_test::text_rows(top.machine().render().ui_container(), *run.ui().get_font()))
				if ((row.size() == 3) && (row[0] == 'B'))
					++drawn;
		},
	}));
	// Makes sure the limit is at work; with room for all twelve the next check would pass without
	// testing it.
	EXPECT_LT(expected, 12);
	EXPECT_EQ(expected, drawn);
}

} // anonymous namespace
