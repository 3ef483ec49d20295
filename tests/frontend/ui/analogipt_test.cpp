// The analog controls menu over the fixture systems: the rows of each kind
// of field, the arrows at the limits, steps of one and of ten with Shift,
// restoring the definition's value, the bars of the live display and the
// cap on how many of them are drawn.
#include "menu_steps.h"

#include "ui/analogipt.h"
#include "ui/menu.h"
#include "ui/ui.h"

#include "machine/machine.h"
#include "render/render.h"
#include "render/rendfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using ui_test::row_index;
using ui_test::ui_run;

constexpr u32 LEFT = ui::menu::FLAG_LEFT_ARROW, RIGHT = ui::menu::FLAG_RIGHT_ARROW;

struct row { std::string text, value; u32 flags; };

// EXPECT_EQ on vectors of rows needs this comparison, and the stream operator below makes a
// mismatch readable.
bool operator==(const row &a, const row &b) { return (a.text == b.text) && (a.value == b.value) && (a.flags == b.flags); }

std::ostream &operator<<(std::ostream &out, const row &r) { return out << r.text << " = " << r.value << " (" << r.flags << ")"; }

// The texts are copied, so the rows can still be compared after the menu has gone.
std::vector<row> rows_of(const ui::menu &m)
{
	std::vector<row> rows;
	for (const ui::menu_item &item : m.items())
		rows.push_back({ (item.type == ui::menu_item_type::SEPARATOR) ? "---" : item.text, item.subtext, item.flags });
	return rows;
}

const ui::menu_item &row_named(const ui::menu &m, const std::string &text)
{
	// A negative index turns into a huge one in the cast, and at() then throws instead of reading
	// outside the list.
	return m.items().at(std::size_t(row_index(m, text)));
}

TEST(AnalogMenu, no_fields_gives_no_rows_and_an_empty_box)
{
	ui_run run("uitest");
	std::size_t rows = 0;
	int empty_boxes = 0;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_analog>(run, {
		[&] (ui::menu &top) {
			// The count is kept for after the run. The expected one is the item the menu holds
			// even without fields.
			rows = top.items().size();
			// the display's box is two borders high, around no lines
			const float tb = run.ui().box_tb_border();
			for (const render_container::item *quad : ui_test::items_of(top.machine().render().ui_container(), CONTAINER_ITEM_QUAD))
				if (!quad->texture && (std::fabs((quad->bounds.y1 - quad->bounds.y0) - (2.0f * tb)) < 1e-4f))
					++empty_boxes;
		},
	}));
	EXPECT_EQ(1U, rows);
	EXPECT_EQ(1, empty_boxes);
}

// An arrow is shown only where the value can still move: Paddle Sensitivity rests at its lowest
// value, 1, and has the right arrow alone, while Ball Reverse is already On and has the left
// alone. Fields that do not re-centre have no Autocenter row.
TEST(AnalogMenu, rows_by_kind_of_field)
{
	ui_run run("uiinput");
	std::vector<row> rows;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_analog>(run, {
		[&] (ui::menu &top) { rows = rows_of(top); },
	}));
	// the trackball, the dial and the wrapping wheel do not re-centre
	const std::vector<row> expected = {
		{ "[root:]", "", 0 },
		{ "Paddle Digital Speed", "250", LEFT | RIGHT },
		{ "Paddle Autocenter Speed", "20", LEFT | RIGHT },
		{ "Paddle Reverse", "Off", RIGHT },
		{ "Paddle Sensitivity", "1", RIGHT },
		{ "Wheel Digital Speed", "10", LEFT | RIGHT },
		{ "Wheel Reverse", "Off", RIGHT },
		{ "Wheel Sensitivity", "50", LEFT | RIGHT },
		{ "Ball Digital Speed", "5", LEFT | RIGHT },
		{ "Ball Reverse", "On", LEFT },
		{ "Ball Sensitivity", "30", LEFT | RIGHT },
		{ "Knob Digital Speed", "5", LEFT | RIGHT },
		{ "Knob Reverse", "Off", RIGHT },
		{ "Knob Sensitivity", "25", LEFT | RIGHT },
		{ "Return to Previous Menu", "", 0 },
	};
	EXPECT_EQ(expected, rows);
}

TEST(AnalogMenu, steps_limits_and_defaults)
{
	ui_run run("uiinput");
	std::vector<std::string> speed, reverse;
	std::string sensitivity;
	int sensitivity_row = -1;
	// A key tapped in one step is acted on after that step returns, so each step first reads the
	// result of the tap before it and then makes its own.
	const auto select = [&] (ui::menu &top, const char *text, ioport_type key) {
		top.set_selected_index(row_index(top, text));
		run.tap(key);
	};
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_analog>(run, {
		[&] (ui::menu &top) {
			// Shift stays down until the next step has read the value. The step of ten would take
			// 250 to 260, which is held at the limit of 255.
			run.host().set(ITEM_ID_LSHIFT, true);
			select(top, "Paddle Digital Speed", IPT_UI_RIGHT);
		},
		[&] (ui::menu &top) {
			speed.push_back(row_named(top, "Paddle Digital Speed").subtext);
			run.host().set(ITEM_ID_LSHIFT, false);
			run.tap(IPT_UI_LEFT);
		},
		[&] (ui::menu &top) {
			speed.push_back(row_named(top, "Paddle Digital Speed").subtext);
			run.tap(IPT_UI_RIGHT);
		},
		[&] (ui::menu &top) {
			speed.push_back(row_named(top, "Paddle Digital Speed").subtext);
			// Select puts back the definition's value, so 255 returns to 250.
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			speed.push_back(row_named(top, "Paddle Digital Speed").subtext);
			// left without its arrow is never reported
			sensitivity_row = row_index(top, "Paddle Sensitivity");
			select(top, "Paddle Sensitivity", IPT_UI_LEFT);
		},
		[&] (ui::menu &top) {
			sensitivity = row_named(top, "Paddle Sensitivity").subtext;
			// The refused key must not move the selection either.
			EXPECT_EQ(sensitivity_row, top.selected_index());
			// Ball Reverse is On by definition: left turns it Off, and Select in the next step
			// brings it back to On.
			select(top, "Ball Reverse", IPT_UI_LEFT);
		},
		[&] (ui::menu &top) {
			reverse.push_back(row_named(top, "Ball Reverse").subtext);
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) { reverse.push_back(row_named(top, "Ball Reverse").subtext); },
	}));
	const std::vector<std::string> expected_speed = { "255", "254", "255", "250" };
	EXPECT_EQ(expected_speed, speed);
	EXPECT_EQ("1", sensitivity);
	const std::vector<std::string> expected_reverse = { "Off", "On" };
	EXPECT_EQ(expected_reverse, reverse);
}

// the live display's bars: fills, and the vertical lines in each bar's height
struct bar_lines
{
	render_bounds fill;
	// Horizontal positions in the order drawn, not sorted.
	std::vector<float> verticals;
};

// A bar is recognised by its look: a quad without texture, 0.6 of a line high. The quads are
// gathered first because the lines are then matched to them. Bars come back in drawing order, from
// which the tests know whose they are.
std::vector<bar_lines> bars_of(ui_run &run, const ui::menu &m)
{
	const render_container &container = m.machine().render().ui_container();
	const float lh = run.ui().get_line_height();
	std::vector<bar_lines> bars;
	for (const render_container::item *quad : ui_test::items_of(container, CONTAINER_ITEM_QUAD))
		if (!quad->texture && (std::fabs((quad->bounds.y1 - quad->bounds.y0) - (0.6f * lh)) < 1e-4f))
			bars.push_back({ quad->bounds, { } });
	for (const render_container::item *line : ui_test::items_of(container, CONTAINER_ITEM_LINE))
		for (bar_lines &bar : bars)
			if ((line->bounds.x0 == line->bounds.x1) && (std::fabs(std::min(line->bounds.y0, line->bounds.y1) - bar.fill.y0) < 1e-4f))
				bar.verticals.push_back(line->bounds.x0);
	return bars;
}

TEST(AnalogMenu, a_wrapping_positional_bar_starts_at_the_left_and_marks_its_centre)
{
	ui_run run("uiinput");
	std::vector<bar_lines> bars;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_analog>(run, {
		[&] (ui::menu &top) { bars = bars_of(run, top); },
	}));
	// One bar for each field: paddle, wheel, ball and knob.
	ASSERT_EQ(4U, bars.size());
	// the paddle's bar starts at its centre, where it rests; the wheel's at the left end
	const bar_lines &paddle = bars[0], &wheel = bars[1];
	// Three lines are the two ends and the centre mark; a bar without the mark has two.
	ASSERT_EQ(3U, paddle.verticals.size());
	ASSERT_EQ(3U, wheel.verticals.size());
	std::vector<float> lines = wheel.verticals;
	std::sort(lines.begin(), lines.end());
	const float left = lines[0];
	// The outline is 0.4 wide, so the centre mark lies 0.2 from its left end. The wheel's fill
	// runs from the left end to that mark, whereas the paddle's, which starts at the centre, has
	// no width at rest.
	EXPECT_NEAR(left + 0.2f, lines[1], 0.002f);
	EXPECT_NEAR(left + 0.4f, lines[2], 1e-4f);
	// The fill's two x values may come in either order, hence min and max.
	EXPECT_NEAR(left, std::min(wheel.fill.x0, wheel.fill.x1), 1e-4f);
	EXPECT_NEAR(left + 0.2f, std::max(wheel.fill.x0, wheel.fill.x1), 0.002f);
	EXPECT_NEAR(paddle.fill.x0, paddle.fill.x1, 0.002f);
	// the trackball and the dial rest at their minimum: no centre mark
	EXPECT_EQ(2U, bars[2].verticals.size());
	EXPECT_EQ(2U, bars[3].verticals.size());
}

TEST(AnalogMenu, the_display_shows_as_many_fields_as_fit)
{
	ui_run run("uianalogmany");
	int drawn = 0, expected = 0;
	ASSERT_TRUE(ui_test::run_menu_steps<ui::menu_analog>(run, {
		[&] (ui::menu &top) {
			// The display takes 0.6 of the screen's height and at most 20 fields. With a line
			// height of 0.035, 0.6 / 0.035 is 17.1, so 17 would fit.
			expected = std::min(20, int(0.6f / run.ui().get_line_height()));
			for (const std::string &text : ui_test::text_rows(top.machine().render().ui_container(), *run.ui().get_font()))
				if ((text.size() == 7) && (text.compare(0, 5, "Axis ") == 0))
					++drawn;
		},
	}));
	// Makes sure that the room on the screen sets the number here, not the cap of 20.
	EXPECT_LT(expected, 20);
	EXPECT_EQ(expected, drawn);
}

} // anonymous namespace
