// The DAT view over a data plugin written here: its tabs, the text of each
// with the directive line, the tab steps at both ends, the software view's
// usage tab, the boxes it draws and the main menu's row that opens it.
#include "menu_steps.h"

#include "ui/datmenu.h"
#include "ui/utils.h"

#include "luaengine.h"
#include "vexomain.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using ui_test::marked_row_texts;
using ui_test::run_menu_steps_over;
using ui_test::ui_run;

// A plugin keeping the kinds of the entry listed last, each text counting
// the "data" calls made so far in the global data_calls.
constexpr const char *DATA_PLUGIN = R"lua(
data_calls = 0
local kinds = {}
local lists = {
	[''] = { 'History', 'Story' },
	['zork,sw'] = { 'Manual' },
}
local texts = {
	History = '#jf directive\nfirst line\nsecond line',
	Story = 'story text',
	Manual = 'manual text',
}
emu.register_callback(function (entry) kinds = lists[entry] or {} return kinds end, 'data_list')
emu.register_callback(function (i) return kinds[i + 1] and ('rev ' .. kinds[i + 1]) end, 'data_version')
emu.register_callback(function (i) data_calls = data_calls + 1 return texts[kinds[i + 1]] end, 'data')
)lua";

// Runs the plugin chunk in the running machine's engine, which registers its emu callbacks. The
// tests call this in the setup lambda, ahead of pushing the view or opening it from the main menu,
// so that the callbacks exist when the view asks for its list.
lua_engine &started_engine(const char *plugin)
{
	lua_engine &lua = *vexo_machine_manager::instance()->lua();
	lua.initialize();
	lua.load_string(plugin);
	return lua;
}

// Reads the counter that DATA_PLUGIN keeps as a Lua global; a plugin that doesn't define it would
// read as 0, since nil converts to 0. The pop leaves the engine's Lua stack as it was found.
int data_calls()
{
	lua_State *const L = vexo_machine_manager::instance()->lua()->state();
	lua_getglobal(L, "data_calls");
	const int calls = int(lua_tointeger(L, -1));
	lua_pop(L, 1);
	return calls;
}

// The cast is to a reference, so if another menu is on top it throws std::bad_cast instead of
// letting a step read the wrong object.
ui::menu_dats_view &view_of(ui::menu &top)
{
	return dynamic_cast<ui::menu_dats_view &>(top);
}

std::vector<std::string> drawn_rows(ui::menu &top)
{
	return ui_test::text_rows(top.machine().render().ui_container(), *top.ui().get_font());
}

bool drawn(ui::menu &top, const std::string &text)
{
	const std::vector<std::string> rows = drawn_rows(top);
	return std::find(rows.begin(), rows.end(), text) != rows.end();
}

// the first quad drawn in this colour
const render_container::item *quad_of(ui::menu &top, u32 argb)
{
	// Channels are held as floats, so adding 0.5 before the cut to u8 rounds to the nearest step.
	// A channel of 96 stored as 96/255 may come back as 95.99999, which plain truncation would
	// turn into 95 and the colour would not match.
	for (const render_container::item *quad : ui_test::items_of(top.machine().render().ui_container(), CONTAINER_ITEM_QUAD))
		if (rgb_t(u8(quad->color.a * 255.0f + 0.5f), u8(quad->color.r * 255.0f + 0.5f), u8(quad->color.g * 255.0f + 0.5f), u8(quad->color.b * 255.0f + 0.5f)) == rgb_t(argb))
			return quad;
	return nullptr;
}

// The short and list names have to agree with the 'zork,sw' key in DATA_PLUGIN; with any other
// pair the plugin falls back to an empty list and the Manual tab is gone.
ui_software_info software_item(const char *usage)
{
	ui_software_info item;
	item.short_name = "zork";
	item.long_name = "Zork I";
	item.list_name = "sw";
	item.usage = usage;
	return item;
}

// A null driver stands for the running system, which the plugin sees as the entry ''. Each step
// queues a key whose effect is read by the next step, so values from before and after a key are
// collected in neighbouring lambdas and compared at the end.
TEST(DatView, system_tabs_their_texts_and_no_step_past_either_end)
{
	ui_run run("uitest");
	std::vector<std::string> first, second;
	// The starting values here and below differ from the expected results where they can, so a
	// step that didn't run shows up as a failure: a tab index left at -1 matches neither 0 nor 1,
	// and paused starts true because false is expected.
	int calls_before_left = -1, calls_after_left = -1, calls_before_right = -1, calls_after_right = -1;
	bool paused = true;
	std::vector<ui::menu_dats_view::list_items> tabs;
	bool title = false, revision = false;
	int tab_after_left = -1, tab_after_right = -1;
	EXPECT_TRUE(run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) {
		started_engine(DATA_PLUGIN);
		ui::menu::stack_push<ui::menu_dats_view>(mui, container, static_cast<const game_driver *>(nullptr));
	}, {
		[&] (ui::menu &top) {
			tabs = view_of(top).tabs();
			first = marked_row_texts(top);
			paused = top.machine().paused();
			title = drawn(top, "UI Test");
			revision = drawn(top, "Revision: rev History");
			calls_before_left = data_calls();
			run.tap(IPT_UI_LEFT);
		},
		[&] (ui::menu &top) {
			tab_after_left = view_of(top).current_tab();
			calls_after_left = data_calls();
			run.tap(IPT_UI_RIGHT);
		},
		[&] (ui::menu &top) {
			second = marked_row_texts(top);
			// Counted afresh, so that calls made by the valid step from History to Story don't
			// enter the comparison for the step past the last tab.
			calls_before_right = data_calls();
			run.tap(IPT_UI_RIGHT);
		},
		[&] (ui::menu &top) {
			tab_after_right = view_of(top).current_tab();
			calls_after_right = data_calls();
		},
	}));
	// Fatal on a mismatch, because the lines below index both elements.
	ASSERT_EQ(2U, tabs.size());
	EXPECT_EQ("History", tabs[0].tab_name);
	// The index counts from 0 while Lua tables count from 1: the plugin turns 0 into kinds[1],
	// which is History.
	EXPECT_EQ(0, tabs[0].dat_index);
	EXPECT_EQ("rev History", tabs[0].revision);
	EXPECT_EQ("Story", tabs[1].tab_name);
	EXPECT_EQ(1, tabs[1].dat_index);
	EXPECT_EQ("rev Story", tabs[1].revision);
	// the directive line is left out of the system view
	EXPECT_EQ((std::vector<std::string>{ "first line", "second line", "---", "Return to Previous Menu" }), first);
	EXPECT_EQ((std::vector<std::string>{ "story text", "---", "Return to Previous Menu" }), second);
	EXPECT_FALSE(paused);
	EXPECT_TRUE(title);
	EXPECT_TRUE(revision);
	// neither end steps further nor asks the plugin again
	EXPECT_EQ(0, tab_after_left);
	EXPECT_EQ(calls_before_left, calls_after_left);
	EXPECT_EQ(1, tab_after_right);
	EXPECT_EQ(calls_before_right, calls_after_right);
}

TEST(DatView, software_usage_comes_first_and_keeps_every_line)
{
	struct usage_case { const char *usage; std::vector<std::string> tab_names; std::vector<std::string> rows; const char *revision; };
	// A leading '#' line is dropped from a plugin's text in the system view but must survive in
	// the usage text, whose revision is blank. An empty usage adds no tab, so the view opens on
	// Manual.
	const usage_case cases[] = {
		{ "#not a directive\nline two", { "Software Usage", "Manual" }, { "#not a directive", "line two", "---", "Return to Previous Menu" }, "Revision: " },
		{ "", { "Manual" }, { "manual text", "---", "Return to Previous Menu" }, "Revision: rev Manual" },
	};
	for (const usage_case &c : cases)
	{
		SCOPED_TRACE(c.usage);
		ui_run run("uitest");
		// The view is given this object's address, so it is declared outside the setup lambda and
		// lives until all the steps are done.
		const ui_software_info item = software_item(c.usage);
		std::vector<std::string> tab_names, rows;
		bool title = false, revision = false;
		// Manual is expected at 1 in both cases, even when it is the sole tab, so a missing usage
		// tab doesn't shift the numbering. The plugin itself still has to be asked with 0 to reach
		// kinds[1].
		std::vector<int> indexes;
		EXPECT_TRUE(run_menu_steps_over(run, [&item] (vexo_ui_manager &mui, render_container &container) {
			started_engine(DATA_PLUGIN);
			ui::menu::stack_push<ui::menu_dats_view>(mui, container, &item, static_cast<const game_driver *>(nullptr));
		}, {
			[&] (ui::menu &top) {
				for (const ui::menu_dats_view::list_items &tab : view_of(top).tabs())
				{
					tab_names.push_back(tab.tab_name);
					indexes.push_back(tab.dat_index);
				}
				rows = marked_row_texts(top);
				title = drawn(top, "Zork I");
				revision = drawn(top, c.revision);
			},
		}));
		EXPECT_EQ(c.tab_names, tab_names);
		// the usage text is 0, the plugin's kinds count from 1
		EXPECT_EQ(1, indexes.back());
		EXPECT_EQ(c.rows, rows);
		EXPECT_TRUE(title);
		EXPECT_TRUE(revision) << ::testing::PrintToString(rows);
	}
}

TEST(DatView, no_tab_shows_the_title_and_the_closing_row)
{
	ui_run run("uitest");
	std::vector<std::string> rows;
	bool title = false;
	EXPECT_TRUE(run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) {
		// The list isn't empty, but its entries are numbers instead of names, and they must yield
		// no tab. No 'data' or 'data_version' callback is registered.
		started_engine("emu.register_callback(function (entry) return { 1, 2 } end, 'data_list')");
		ui::menu::stack_push<ui::menu_dats_view>(mui, container, static_cast<const game_driver *>(nullptr));
	}, {
		[&] (ui::menu &top) {
			rows = marked_row_texts(top);
			title = drawn(top, "UI Test");
			run.tap(IPT_UI_RIGHT);
		},
		[&] (ui::menu &top) { EXPECT_EQ(0, view_of(top).current_tab()); },
	}));
	EXPECT_EQ((std::vector<std::string>{ "---", "Return to Previous Menu" }), rows);
	EXPECT_TRUE(title);
}

TEST(DatView, tab_names_and_spacing_span_the_width_from_the_title_box)
{
	ui_run run("uitest");
	float title_left = -1.0f, first_tab_left = -1.0f, last_tab_right = -1.0f;
	EXPECT_TRUE(run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) {
		started_engine(DATA_PLUGIN);
		ui::menu::stack_push<ui::menu_dats_view>(mui, container, static_cast<const game_driver *>(nullptr));
	}, {
		[&] (ui::menu &top) {
			const render_container::item *const title = quad_of(top, 0xef106010);
			const render_container::item *const tab = quad_of(top, 0xffffffff);
			// An ASSERT inside a lambda returns from that lambda alone: the key isn't queued, and
			// the failure is still recorded.
			ASSERT_TRUE(title && tab);
			title_left = title->bounds.x0;
			// Read before the key is tapped, because the white box marks the current tab and moves
			// on to the last of the two.
			first_tab_left = tab->bounds.x0;
			run.tap(IPT_UI_RIGHT);
		},
		[&] (ui::menu &top) {
			const render_container::item *const tab = quad_of(top, 0xffffffff);
			ASSERT_TRUE(tab);
			last_tab_right = tab->bounds.x1;
		},
	}));
	// the current tab's box reaches half a space beyond its name on each
	// side, so the first one starts half a space from the title box's edge
	// and the last one ends half a space before the span's end
	const float half_space = first_tab_left - title_left;
	EXPECT_GT(half_space, 0.0f);
	// The span is 1.0 wide, counted from the title box's left edge. With that edge at 0.01 and a
	// half space of 0.004, the last tab's box must end at 1.006.
	EXPECT_NEAR(title_left + 1.0f, last_tab_right + half_space, 1e-5f);
}

TEST(DatView, a_long_text_scrolls_no_further_than_its_last_page)
{
	ui_run run("uitest");
	int text_lines = 0, top_line = -1, visible = 0;
	// last_shown starts true because false is the expected result.
	bool first_shown = false, last_shown = true, last_at_end = false;
	EXPECT_TRUE(run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) {
		started_engine(R"lua(
			local lines = {}
			for i = 1, 120 do lines[i] = 'line ' .. i end
			emu.register_callback(function (entry) return { 'Long' } end, 'data_list')
			emu.register_callback(function (i) return table.concat(lines, '\n') end, 'data')
		)lua");
		ui::menu::stack_push<ui::menu_dats_view>(mui, container, static_cast<const game_driver *>(nullptr));
	}, {
		[&] (ui::menu &top) {
			// The separator and the closing row are items too, so 122 items mean 120 lines of
			// text.
			text_lines = int(top.items().size()) - 2;
			first_shown = drawn(top, "line 1");
			// the last visible line is the down arrow while more follows
			last_shown = drawn(top, "line " + std::to_string(top.visible_lines()));
			// the end key puts the first line past the end; the drawing
			// brings it back to the last page
			run.tap(IPT_UI_END);
		},
		[&] (ui::menu &top) {
			top_line = top.top_line();
			visible = top.visible_lines();
			last_at_end = drawn(top, "line 120") && !drawn(top, "line " + std::to_string(120 - visible + 1));
		},
	}));
	EXPECT_EQ(120, text_lines);
	EXPECT_TRUE(first_shown);
	EXPECT_FALSE(last_shown);
	EXPECT_TRUE(last_at_end);
	ASSERT_GT(visible, 2);
	// Unless the text is longer than a page, there would be no scrolling to test.
	EXPECT_LT(visible, text_lines);
	EXPECT_EQ(text_lines - visible, top_line);
}

// The setup loads the plugin but pushes no menu, so the first step finds the main menu on top, and
// the view has to come from selecting its row.
TEST(DatView, the_main_menu_row_opens_it_for_the_running_system)
{
	ui_run run("uitest");
	std::vector<std::string> tab_names;
	EXPECT_TRUE(run_menu_steps_over(run, [] (vexo_ui_manager &mui, render_container &container) {
		started_engine(DATA_PLUGIN);
		(void)mui;
		(void)container;
	}, {
		[&] (ui::menu &top) {
			// The row is looked up by its text, so the test doesn't depend on its position; a
			// negative result means it wasn't found and must not be selected.
			const int row = ui_test::row_index(top, "External DAT View");
			ASSERT_GE(row, 0);
			top.set_selected_index(row);
			run.tap(IPT_UI_SELECT);
		},
		[&] (ui::menu &top) {
			for (const ui::menu_dats_view::list_items &tab : view_of(top).tabs())
				tab_names.push_back(tab.tab_name);
		},
	}));
	EXPECT_EQ((std::vector<std::string>{ "History", "Story" }), tab_names);
}

} // anonymous namespace
