// The selection frame's information panel over a chooser with two fixed
// systems and a data plugin written here: its pages, the return to the first
// page for another system, the layout directives, a plugin that raises and
// one that answers with numbers; and the DAT key's checks.
#include "fixed_chooser.h"
#include "menu_steps.h"

#include "ui/datmenu.h"
#include "ui/selmenu.h"

#include "luaengine.h"
#include "vexomain.h"

#include "render/rendfont.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {
namespace selinfo_checks {

using ui_test::run_menu_steps_over;
using ui_test::ui_run;

using info_chooser = ui_test::fixed_chooser;

// kinds for uitest only; each text as the plugin's table holds it
constexpr const char *INFO_PLUGIN = R"lua(
local kinds = {}
local texts = {
	History = 'history of the system',
	Mameinfo = '#j2\nLabel\tValue',
	Wide = '#jf\n' .. string.rep('wide words ', 40),
}
emu.register_callback(function (entry) kinds = (entry == 'uitest') and { 'History', 'Mameinfo', 'Wide' } or {} return kinds end, 'data_list')
emu.register_callback(function (i) return kinds[i + 1] and ('rev ' .. i) end, 'data_version')
emu.register_callback(function (i) return texts[kinds[i + 1]] end, 'data')
)lua";

info_chooser &chooser_of(ui::menu &top)
{
	return dynamic_cast<info_chooser &>(top);
}

// pushes the chooser over a plugin with the information tab shown
ui_test::menu_pusher chooser_over(const char *plugin)
{
	return [plugin] (vexo_ui_manager &mui, render_container &container) {
		lua_engine &lua = *vexo_machine_manager::instance()->lua();
		lua.initialize();
		lua.load_string(plugin);
		ui_globals::panels_status = 0;
		ui_globals::rpanel = 1;
		ui_globals::curdats_view = 0;
		ui::menu::stack_push<info_chooser>(mui, container);
	};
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

// the rows of glyphs drawn, by top edge: the characters, the left edge of
// the first glyph and the right edge of the last
struct glyph_row { std::string text; float left = 2.0f, right = -1.0f; };
std::map<float, glyph_row> glyph_rows(ui::menu &top)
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
	for (const render_container::item &item : top.machine().render().ui_container().items())
	{
		const auto found = item.is_char() ? chars.find(item.texture) : chars.end();
		if (found == chars.end())
			continue;
		glyph_row &row = rows[item.bounds.y0];
		row.text += found->second;
		row.left = std::min(row.left, item.bounds.x0);
		row.right = std::max(row.right, item.bounds.x1);
	}
	return rows;
}

// the glyph row holding this text, an empty one when none does
glyph_row row_with(ui::menu &top, const std::string &text)
{
	for (const auto &[y, row] : glyph_rows(top))
		if (row.text.find(text) != std::string::npos)
			return row;
	return glyph_row();
}

TEST(InfoPanel, pages_of_a_system_and_back_to_the_first_for_another)
{
	ui_run run("uitest");
	struct seen { const game_driver *system; int page; int total; std::string text; bool title; };
	std::vector<seen> views;
	std::vector<std::string> names;
	EXPECT_TRUE(run_menu_steps_over(run, chooser_over(INFO_PLUGIN), {
		[&] (ui::menu &top) {
			info_chooser &m = chooser_of(top);
			names = m.info_page_names();
			views.push_back({ m.info_system(), m.info_page(), ui_globals::curdats_total, m.info_text(), drawn(top, "General Info") });
			ui_globals::curdats_view = 1;
		},
		[&] (ui::menu &top) {
			info_chooser &m = chooser_of(top);
			views.push_back({ m.info_system(), m.info_page(), ui_globals::curdats_total, m.info_text(), drawn(top, "History") });
			top.set_selected_index(1);
		},
		[&] (ui::menu &top) {
			info_chooser &m = chooser_of(top);
			views.push_back({ m.info_system(), m.info_page(), ui_globals::curdats_total, m.info_text(), drawn(top, "General Info") });
		},
	}));
	EXPECT_EQ((std::vector<std::string>{ "History", "Mameinfo", "Wide" }), names);
	ASSERT_EQ(3U, views.size());
	EXPECT_STREQ("uitest", views[0].system->name);
	EXPECT_EQ(0, views[0].page);
	EXPECT_EQ(4, views[0].total);
	EXPECT_EQ("about uitest", views[0].text);
	EXPECT_TRUE(views[0].title);
	EXPECT_EQ(1, views[1].page);
	EXPECT_EQ("history of the system", views[1].text);
	EXPECT_TRUE(views[1].title);
	// another system: page 0, and a single page without kinds
	EXPECT_STREQ("uitestkb", views[2].system->name);
	EXPECT_EQ(0, views[2].page);
	EXPECT_EQ(0, ui_globals::curdats_view);
	EXPECT_EQ(1, views[2].total);
	EXPECT_EQ("about uitestkb", views[2].text);
	EXPECT_TRUE(views[2].title);
}

TEST(InfoPanel, layout_directives_are_hidden_and_lay_out_their_lines)
{
	ui_run run("uitest");
	bool directive_shown = true;
	glyph_row plain, pair, wide;
	int wide_lines = 0, wide_visible = 0, full_width_lines = -1, panel_width_lines = -1;
	EXPECT_TRUE(run_menu_steps_over(run, chooser_over(INFO_PLUGIN), {
		[&] (ui::menu &) { ui_globals::curdats_view = 1; },
		[&] (ui::menu &top) {
			plain = row_with(top, "historyofthesystem");
			ui_globals::curdats_view = 2;
		},
		[&] (ui::menu &top) {
			pair = row_with(top, "LabelValue");
			directive_shown = !row_with(top, "#j").text.empty();
			ui_globals::curdats_view = 3;
		},
		[&] (ui::menu &top) {
			wide = row_with(top, "widewords");
			info_chooser &m = chooser_of(top);
			wide_lines = m.info_total_lines();
			wide_visible = m.info_visible_lines();
			render_container &container = top.machine().render().ui_container();
			const float gutter = 0.4f * top.ui().get_line_height() * container.manager().ui_aspect(&container) * 1.3f;
			const float size = top.ui().options().infos_size();
			std::vector<int> xstart, xend;
			full_width_lines = top.ui().wrap_text(container, m.info_text().c_str(), 0.0f, 0.0f, 1.0f - 2.0f * gutter, xstart, xend, size);
			panel_width_lines = top.ui().wrap_text(container, m.info_text().c_str(), 0.0f, 0.0f, 0.3f - 2.0f * gutter, xstart, xend, size);
		},
	}));
	EXPECT_FALSE(directive_shown);
	ASSERT_FALSE(plain.text.empty());
	ASSERT_FALSE(pair.text.empty());
	// the label starts where plain lines do; the value ends at the right
	// panel's far side, near the container's right edge
	EXPECT_NEAR(plain.left, pair.left, 1e-4f);
	EXPECT_GT(pair.right, 0.9f);
	EXPECT_LT(plain.right, pair.right);
	// wrapped to almost the whole width: few lines, each shrunk into the panel
	ASSERT_FALSE(wide.text.empty());
	EXPECT_GT(wide.text.size(), 30U);
	EXPECT_NEAR(plain.left, wide.left, 0.005f);
	EXPECT_LE(wide.right, pair.right + 1e-4f);
	EXPECT_EQ(full_width_lines, wide_lines);
	EXPECT_LT(wide_lines, panel_width_lines);
	EXPECT_GE(wide_visible, 1);
}

TEST(InfoPanel, a_plugin_that_raises_or_answers_numbers_gives_one_page)
{
	struct plugin_case { const char *plugin; int errors; };
	const plugin_case cases[] = {
		{ "emu.register_callback(function (entry) error('broken list') end, 'data_list')", 1 },
		{ "emu.register_callback(function (entry) return { 1, 2, 3 } end, 'data_list')", 0 },
	};
	for (const plugin_case &c : cases)
	{
		SCOPED_TRACE(c.plugin);
		ui_run run("uitest");
		osd_output_capture capture;
		int total = -1;
		std::size_t names = 1;
		bool check = true;
		std::string errors;
		EXPECT_TRUE(run_menu_steps_over(run, chooser_over(c.plugin), {
			[&] (ui::menu &top) {
				total = ui_globals::curdats_total;
				names = chooser_of(top).info_page_names().size();
				errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
				check = ui::dat_check("uitest");
				// the DAT key opens nothing
				chooser_of(top).dats();
			},
			[&] (ui::menu &top) { EXPECT_NE(nullptr, dynamic_cast<info_chooser *>(&top)); },
		}));
		EXPECT_EQ(1, total);
		EXPECT_EQ(0U, names);
		EXPECT_FALSE(check);
		if (c.errors)
			EXPECT_NE(std::string::npos, errors.find("[LUA ERROR] in call_plugin: ")) << errors;
		else
			EXPECT_EQ("", errors);
	}
}

TEST(InfoPanel, the_dat_key_opens_the_view_of_the_selected_system)
{
	ui_run run("uitest");
	std::vector<std::string> tabs;
	std::string title;
	EXPECT_TRUE(run_menu_steps_over(run, chooser_over(INFO_PLUGIN), {
		[&] (ui::menu &top) { chooser_of(top).dats(); },
		[&] (ui::menu &top) {
			for (const ui::menu_dats_view::list_items &tab : dynamic_cast<ui::menu_dats_view &>(top).tabs())
				tabs.push_back(tab.tab_name);
		},
	}));
	EXPECT_EQ((std::vector<std::string>{ "History", "Mameinfo", "Wide" }), tabs);
}

} // namespace selinfo_checks
} // anonymous namespace
