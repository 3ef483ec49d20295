// The selection frame's side panels drawn into rectangles of the test's
// choosing, the mouse placed over each of their targets: the filter lines,
// the strips, the tabs, the view and page arrows and the information text;
// the filter list squeezed into a short panel, its names' left edges, and
// the arrows shown at the ends of a range.
#include "fixed_chooser.h"
#include "menu_steps.h"

#include "ui/filter.h"
#include "ui/selmenu.h"
#include "ui/ui.h"

#include "render/render.h"
#include "render/rendfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using launch = ui::menu_select_launch;
using ui_test::fixed_chooser;
using ui_test::run_menu_steps_over;
using ui_test::ui_run;

ui_test::menu_pusher panels_chooser()
{
	return [] (vexo_ui_manager &mui, render_container &container) {
		ui_globals::panels_status = 0;
		ui_globals::rpanel = 0;
		ui::menu::stack_push<fixed_chooser>(mui, container);
	};
}

fixed_chooser &chooser(ui::menu &top)
{
	return dynamic_cast<fixed_chooser &>(top);
}

struct units
{
	float lh, tb, lr, aspect, size;
};

units units_of(ui::menu &top)
{
	render_container &container = top.machine().render().ui_container();
	const float aspect = container.manager().ui_aspect(&container);
	const float tb = top.ui().box_tb_border();
	return { top.ui().get_line_height(), tb, tb * aspect, aspect, top.ui().options().infos_size() };
}

// the glyphs drawn from the given container item on, by row: the left edge
// of the first glyph of a printable character and the glyphs' height
struct glyph_row { float left = 2.0f; float height = 0.0f; std::string text; };
std::map<float, glyph_row> glyph_rows_from(ui::menu &top, std::size_t first)
{
	render_font &font = *top.ui().get_font();
	std::map<const render_texture *, char> chars;
	for (char ch = '!'; ch <= '~'; ++ch)
	{
		render_bounds bounds = { 0, 0, 0, 0 };
		if (render_texture *const texture = font.get_char_texture_and_bounds(0.05f, 1.0f, char32_t(ch), bounds))
			chars.emplace(texture, ch);
	}
	std::map<float, glyph_row> rows;
	const auto &items = top.machine().render().ui_container().items();
	for (std::size_t i = first; i < items.size(); ++i)
	{
		const render_container::item &item = items[i];
		const auto found = item.is_char() ? chars.find(item.texture) : chars.end();
		if (found == chars.end())
			continue;
		glyph_row &row = rows[item.bounds.y0];
		row.text += found->second;
		row.left = std::min(row.left, item.bounds.x0);
		row.height = std::max(row.height, item.bounds.y1 - item.bounds.y0);
	}
	return rows;
}

TEST(SidePanels, every_target_sets_its_hover_code)
{
	ui_run run("uitest");
	struct target { const char *name; int expected; int seen; };
	std::vector<target> targets;
	EXPECT_TRUE(run_menu_steps_over(run, panels_chooser(), {
		[&] (ui::menu &top) {
			fixed_chooser &m = chooser(top);
			const units u = units_of(top);
			const auto add = [&targets] (const char *name, int expected, int seen) { targets.push_back({ name, expected, seen }); };

			// the filter lines, 22 of them in a tall panel, and its strip
			const float y1 = 0.05f, y2 = 0.95f;
			float line = u.lh * u.size;
			if (22.0f * line > y2 - y1 - 2.0f * u.tb)
				line = (y2 - y1 - 2.0f * u.tb) / 22.0f;
			float list_x = 0.0f;
			m.hover_at(-1.0f, -1.0f, [&] (fixed_chooser &c) { list_x = c.left_panel(0.02f, y1, 0.5f, y2); });
			for (int i = 0; i < 22; ++i)
			{
				add("filter line", launch::FILTER_FIRST + i, m.hover_at(0.02f + 2.0f * u.lr, y1 + u.tb + (i + 0.5f) * line,
						[&] (fixed_chooser &c) { c.left_panel(0.02f, y1, 0.5f, y2); }));
			}
			add("filter strip", launch::LEFT_PANEL_TOGGLE, m.hover_at(list_x - 2.0f * u.lr, 0.5f,
					[&] (fixed_chooser &c) { c.left_panel(0.02f, y1, 0.5f, y2); }));
			ui_globals::panels_status = 1;
			add("collapsed filter panel", launch::LEFT_PANEL_TOGGLE, m.hover_at(0.03f, 0.2f,
					[&] (fixed_chooser &c) { c.left_panel(0.02f, y1, 0.02f + 2.0f * u.lr, y2); }));
			ui_globals::panels_status = 0;

			// the right panel's strip, open and collapsed over the whole width
			add("right strip", launch::RIGHT_PANEL_TOGGLE, m.hover_at(0.6f + u.lr, 0.5f,
					[&] (fixed_chooser &c) { c.draw_right_panel(0.6f, y1, 0.98f, y2); }));
			ui_globals::panels_status = 2;
			add("collapsed right panel", launch::RIGHT_PANEL_TOGGLE, m.hover_at(0.9f, 0.9f,
					[&] (fixed_chooser &c) { c.draw_right_panel(0.6f, y1, 0.98f, y2); }));
			ui_globals::panels_status = 0;

			// the tabs: only the one not selected
			for (int selected : { 0, 1 })
			{
				ui_globals::rpanel = selected;
				for (int tab : { 0, 1 })
				{
					add(selected == tab ? "selected tab" : "other tab", selected == tab ? 1 : launch::TAB_FIRST + tab,
							m.hover_at(0.6f + (tab + 0.5f) * 0.19f, y1 + 0.5f * u.lh,
							[&] (fixed_chooser &c) { c.draw_right_box_title(0.6f, y1, 0.98f, y2); }));
				}
			}
			ui_globals::rpanel = 0;

			// the view arrows beside a title 0.1 wide over a panel centred at 0.8
			const float aw = 0.4f * u.lh * u.aspect;
			const float left_arrow = 0.8f - 0.05f - 1.3f * aw + 0.5f * aw, right_arrow = 0.8f + 0.05f + 1.3f * aw - 0.5f * aw;
			const float arrow_y = 0.5f + 0.5f * u.lh;
			for (int current : { 0, 1, 2 })
			{
				add(current == 0 ? "left arrow at the minimum" : "left arrow", current == 0 ? 1 : launch::VIEW_PREVIOUS,
						m.hover_at(left_arrow, arrow_y, [&] (fixed_chooser &c) { c.draw_common_arrow(0.6f, 0.5f, 1.0f, 0.9f, current, 0, 2, 0.1f); }));
				add(current == 2 ? "right arrow at the maximum" : "right arrow", current == 2 ? 1 : launch::VIEW_NEXT,
						m.hover_at(right_arrow, arrow_y, [&] (fixed_chooser &c) { c.draw_common_arrow(0.6f, 0.5f, 1.0f, 0.9f, current, 0, 2, 0.1f); }));
			}

			// the page arrows of the information text
			for (int down : { 0, 1 })
			{
				add(down ? "page down" : "page up", down ? launch::INFO_PAGE_DOWN : launch::INFO_PAGE_UP,
						m.hover_at(0.7f, 0.5f + 0.5f * u.lh * u.size,
						[&] (fixed_chooser &c) { c.draw_info_arrow(down, 0.6f, 0.98f, 0.5f, u.lh, u.size, u.lh * u.aspect); }));
			}
			add("information text", launch::INFO_TEXT, m.hover_at(0.79f, 0.7f,
					[&] (fixed_chooser &c) { c.infos_render(0.6f, 0.3f, 0.98f, 0.95f); }));
			add("above the information text", 1, m.hover_at(0.79f, 0.3f + 0.5f * u.tb,
					[&] (fixed_chooser &c) { c.infos_render(0.6f, 0.3f, 0.98f, 0.95f); }));
		},
	}));
	ASSERT_FALSE(targets.empty());
	std::vector<int> codes;
	for (const target &t : targets)
	{
		EXPECT_EQ(t.expected, t.seen) << t.name;
		codes.push_back(t.expected);
	}
	// every panel code is among them
	for (int code : { int(launch::INFO_PAGE_UP), int(launch::INFO_PAGE_DOWN), int(launch::VIEW_PREVIOUS), int(launch::VIEW_NEXT),
			int(launch::RIGHT_PANEL_TOGGLE), int(launch::LEFT_PANEL_TOGGLE), int(launch::TAB_FIRST), int(launch::TAB_FIRST + 1),
			int(launch::INFO_TEXT) })
		EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), code)) << code;
}

TEST(SidePanels, a_short_filter_panel_keeps_the_text_size_and_lines_up_the_names)
{
	ui_run run("uitest");
	std::map<float, glyph_row> tall, squeezed;
	units u{};
	EXPECT_TRUE(run_menu_steps_over(run, panels_chooser(), {
		[&] (ui::menu &top) {
			u = units_of(top);
			render_container &container = top.machine().render().ui_container();
			std::size_t first = container.items().size();
			chooser(top).left_panel(0.02f, 0.05f, 0.5f, 0.95f);
			tall = glyph_rows_from(top, first);
			first = container.items().size();
			chooser(top).left_panel(0.02f, 0.05f, 0.5f, 0.25f);
			squeezed = glyph_rows_from(top, first);
		},
	}));
	ASSERT_EQ(22U, tall.size());
	ASSERT_FALSE(squeezed.empty());
	const float tall_height = tall.begin()->second.height;
	for (const auto &[y, row] : squeezed)
		EXPECT_FLOAT_EQ(tall_height, row.height) << row.text;
	// the rows are closer together than a line: (0.2 - 2 borders) / 22 apart
	std::vector<float> ys;
	for (const auto &[y, row] : squeezed)
		ys.push_back(y);
	ASSERT_GE(ys.size(), 2U);
	EXPECT_NEAR((0.2f - 2.0f * u.tb) / 22.0f, ys[1] - ys[0], 1e-4f);
	// the marked current filter's name starts where the others' names do
	const float left = tall.begin()->second.left;
	for (const auto &[y, row] : tall)
		EXPECT_NEAR(left, row.left, 0.002f) << row.text;
}

TEST(SidePanels, the_view_arrows_shown_at_the_ends_of_a_range)
{
	ui_run run("uitest");
	struct arrows_case { int current, dmin, dmax; std::size_t arrows; };
	const arrows_case cases[] = { { 0, 0, 0, 0 }, { 0, 0, 16, 1 }, { 16, 0, 16, 1 }, { 5, 0, 16, 2 } };
	std::vector<std::size_t> seen;
	EXPECT_TRUE(run_menu_steps_over(run, panels_chooser(), {
		[&] (ui::menu &top) {
			render_container &container = top.machine().render().ui_container();
			for (const arrows_case &c : cases)
			{
				const std::size_t before = container.items().size();
				chooser(top).draw_common_arrow(0.6f, 0.5f, 1.0f, 0.9f, c.current, c.dmin, c.dmax, 0.1f);
				seen.push_back(container.items().size() - before);
			}
		},
	}));
	ASSERT_EQ(std::size(cases), seen.size());
	for (std::size_t i = 0; i < seen.size(); ++i)
		EXPECT_EQ(cases[i].arrows, seen[i]) << "current " << cases[i].current << " of " << cases[i].dmin << "-" << cases[i].dmax;
}

} // anonymous namespace
