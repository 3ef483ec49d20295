/*
 * Shows a data plugin's texts full screen, one tab per kind, and wraps the plugin calls that fetch
 * them. A constructor lists the kinds once and stores a tab with an index and a revision for each;
 * the text itself is fetched when populate runs, for the current tab only. handle changes the tab
 * and resets the menu so that the rows are built again. draw lays out those rows and then calls
 * custom_render for the title, tab and revision boxes, which have to fit the heights populate
 * reserved for them.
 */
#include "ui/datmenu.h"

#include "ui/ui.h"
#include "ui/utils.h"

#include "language.h"
#include "luaengine.h"
#include "vexomain.h"

#include "device/gamedrv.h"
#include "input/inputtype.h"
#include "machine/machine.h"
#include "render/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ui {

namespace {

using text_justify = text_layout::text_justify;
using word_wrapping = text_layout::word_wrapping;
using draw_mode = vexo_ui_manager::draw_mode;

constexpr rgb_t TITLE_BOX_COLOR = rgb_t(0xef106010);
constexpr rgb_t TAB_COLOR = rgb_t(0xffffff00);
constexpr rgb_t TAB_BG_COLOR = rgb_t(0xffffffff);
constexpr rgb_t TAB_BORDER_COLOR = rgb_t(0xff2b2b2b);
constexpr u32 TAB_BOX_FLAGS = 0x4100;
constexpr u32 BLEND_ALPHA = 0x100;
constexpr u32 ARROW_UP = 0, ARROW_DOWN = 2;
constexpr float LINE_WIDTH = 0.002f;

// Gives null when there is no manager, so the callers cover that case and a missing engine with
// one test and leave their result empty or false.
lua_engine *plugin_engine()
{
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	return manager ? manager->lua() : nullptr;
}

void *line_ref(std::size_t line)
{
	return reinterpret_cast<void *>(std::uintptr_t(line + 1));
}

} // anonymous namespace


//**************************************************************************
//  THE DATA PLUGIN
//**************************************************************************

std::vector<std::string> dat_kind_names(const std::string &entry)
{
	std::vector<std::string> names;
	if (lua_engine *const lua = plugin_engine())
		lua->call_plugin("data_list", entry.c_str(), names);
	if (names.size() > MAX_DAT_KINDS)
		names.resize(MAX_DAT_KINDS);
	return names;
}

std::string dat_text(int index)
{
	std::string text;
	if (lua_engine *const lua = plugin_engine())
		lua->call_plugin("data", index, text);
	return text;
}

std::string dat_revision(int index)
{
	std::string text;
	if (lua_engine *const lua = plugin_engine())
		lua->call_plugin("data_version", index, text);
	return text;
}

std::string dat_software_key(const ui_software_info &item)
{
	return item.short_name + ',' + item.list_name;
}

bool dat_check(const std::string &entry)
{
	lua_engine *const lua = plugin_engine();
	return lua && lua->call_plugin_check("data_list", entry.c_str(), true);
}


//**************************************************************************
//  CONSTRUCTION AND ROWS
//**************************************************************************

menu_dats_view::menu_dats_view(vexo_ui_manager &mui, render_container &container, const game_driver *driver)
	: menu(mui, container)
	, m_system(driver ? driver : &mui.machine().system())
{
	add_kinds(driver ? std::string(driver->name) : std::string(), 0);
}

menu_dats_view::menu_dats_view(vexo_ui_manager &mui, render_container &container, const ui_software_info *item, const game_driver *driver)
	: menu(mui, container)
	, m_system(driver ? driver : &mui.machine().system())
	, m_software(item)
	, m_software_mode(true)
{
	if (!item->usage.empty())
		m_tabs.push_back(list_items{ TR("Software Usage"), 0, std::string() });
	// The plugin's kinds start at 1 even without a usage tab, because index 0 means the usage text
	// to get_data_sw. An item with usage and two kinds has the indexes 0, 1 and 2, and the last
	// two ask the plugin for 0 and 1. The item is kept by pointer and read again later, so it has
	// to outlive the menu.
	add_kinds(dat_software_key(*item), 1);
}

// one tab per kind the plugin lists, the first one numbered first_index
void menu_dats_view::add_kinds(const std::string &entry, int first_index)
{
	// The revisions are read right after the listing, while the plugin still answers for this
	// entry, and by the plugin's own position i rather than the shifted index the tab keeps.
	const std::vector<std::string> names = dat_kind_names(entry);
	for (std::size_t i = 0; i < names.size(); ++i)
		m_tabs.push_back(list_items{ names[i], first_index + int(i), dat_revision(int(i)) });
}

void menu_dats_view::populate(float &customtop, float &custombottom)
{
	// Remembers whether the pause is this call's own, so that a machine already paused stays
	// paused afterwards.
	const bool paused_here = (machine().phase() == machine_phase::RUNNING) && !machine().paused();
	if (paused_here)
		machine().pause();

	if (m_software_mode)
		get_data_sw();
	else
		get_data();
	// draw counts the last two rows as this separator and the closing row, so no further row may
	// be appended after the text.
	item_append(menu_item_type::SEPARATOR, FLAG_UI_DATS | FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW);

	const float line_height = ui().get_line_height();
	const float tb = ui().box_tb_border();
	// Must match the boxes of custom_render. Above: a title box of one line and two borders, a gap
	// of one border, then a tab bar of one line and one border. Below: a gap of one border and a
	// revision box of one line and two borders.
	customtop = 2.0f * line_height + 4.0f * tb;
	custombottom = line_height + 3.0f * tb;

	if (paused_here)
		machine().resume();
}

void menu_dats_view::get_data()
{
	if (m_tabs.empty())
		return;
	const float aspect = container().manager().ui_aspect(&container());
	// Leaves out the same gutter of 0.52 line heights on each side that draw keeps free; the two
	// have to change together, as draw does not wrap the rows again.
	const float width = 1.0f - 2.0f * ui().box_lr_border(container()) - 2.0f * 0.52f * ui().get_line_height() * aspect;
	add_lines(dat_text(m_tabs[m_current_tab].dat_index), width, true);
}

void menu_dats_view::get_data_sw()
{
	if (m_tabs.empty())
		return;
	const int index = m_tabs[m_current_tab].dat_index;
	const float width = 1.0f - 4.0f * ui().box_lr_border(container());
	add_lines((index == 0) ? m_software->usage : dat_text(index - 1), width, false);
}

// one disabled text-view row per wrapped line; with drop_directive a first
// line starting with '#' is left out
void menu_dats_view::add_lines(const std::string &text, float width, bool drop_directive)
{
	std::vector<int> xstart, xend;
	const int lines = ui().wrap_text(container(), text.c_str(), 0.0f, 0.0f, width, xstart, xend);
	for (int i = 0; i < lines; ++i)
	{
		// Both offsets are forced into the text, the start first because clamp needs its lower
		// bound to be no greater than its upper one. For a text of 10 characters, offsets 12 and 8
		// both become 10 and give an empty row instead of an exception from substr.
		const std::size_t start = std::min<std::size_t>(std::size_t(std::max(xstart[i], 0)), text.size());
		const std::size_t end = std::clamp<std::size_t>(std::size_t(std::max(xend[i], 0)), start, text.size());
		// The refs keep counting the left out line, so the first row shown then has ref 2.
		if (drop_directive && (i == 0) && (end > start) && (text[start] == '#'))
			continue;
		item_append(text.substr(start, end - start), std::string(), FLAG_UI_DATS | FLAG_DISABLED, line_ref(std::size_t(i)));
	}
}

void menu_dats_view::handle()
{
	const event *const ev = process(PROCESS_CUSTOM_NAV);
	if (!ev)
		return;
	// The two tests keep the tab index inside m_tabs; without tabs neither can pass and it stays
	// 0.
	if ((ev->iptkey == IPT_UI_LEFT) && (m_current_tab > 0))
	{
		m_current_tab -= 1;
		reset(reset_options::SELECT_FIRST);
	}
	else if ((ev->iptkey == IPT_UI_RIGHT) && (m_current_tab + 1 < int(m_tabs.size())))
	{
		m_current_tab += 1;
		reset(reset_options::SELECT_FIRST);
	}
}


//**************************************************************************
//  DRAWING
//**************************************************************************

void menu_dats_view::draw(u32 flags)
{
	(void)flags;
	const ui_colors &c = colors();
	const float aspect = container().manager().ui_aspect(&container());
	const float line_height = ui().get_line_height();
	const float tb = ui().box_tb_border();
	const float ud_arrow_width = line_height * aspect;
	const float gutter = 0.52f * line_height * aspect;
	const float visible_width = 1.0f - 2.0f * tb * aspect;
	const float visible_left = (1.0f - visible_width) * 0.5f;
	const float extra_height = 2.0f * line_height;
	const float visible_extra_menu_height = m_customtop + m_custombottom + extra_height;
	const float text_left = visible_left + gutter;
	const float text_width = visible_width - 2.0f * gutter;

	draw_background();
	map_mouse();

	const int count = int(m_items.size());
	// Whole lines that fit between the boxes. With a line height of 0.04 and a border of 0.005 the
	// reserved height is 0.1 + 0.055 + 0.08 = 0.235, which leaves 0.755 and so 18 lines.
	int visible_lines = int((1.0f - 2.0f * tb - visible_extra_menu_height) / line_height);
	// Taken before visible_lines is cut down to the text's length, so the box keeps its full
	// height under a short text.
	const float visible_main_menu_height = float(visible_lines) * line_height;
	const float visible_top = (1.0f - (visible_main_menu_height + visible_extra_menu_height)) * 0.5f + m_customtop;

	const float x1 = visible_left;
	const float y1 = visible_top - tb;
	const float x2 = visible_left + visible_width;
	const float y2 = visible_top + visible_main_menu_height + tb + extra_height;
	ui().draw_outlined_box(container(), x1, y1, x2, y2, c.background_color());

	// the text lines: every row but the separator and the closing row
	const int text_lines = std::max(count - 2, 0);
	visible_lines = std::max(std::min(visible_lines, text_lines), 0);
	if (m_top_line < 0)
		m_top_line = 0;
	// Stops scrolling at the last full page: 50 text lines with 18 visible give a top line of at
	// most 32. A text that fits has visible_lines equal to text_lines and goes back to 0.
	if (m_top_line + visible_lines >= text_lines)
		m_top_line = text_lines - visible_lines;

	// An index past every row stands for the mouse being over none of them; the loops below
	// replace it on a hit.
	m_hover = count + 1;
	const auto mouse_in = [this] (float left, float top, float right, float bottom) {
		return m_mouse_hit && (m_mouse_x >= left) && (m_mouse_x < right) && (m_mouse_y >= top) && (m_mouse_y < bottom);
	};
	for (int line = 0; line < visible_lines; ++line)
	{
		const int item = m_top_line + line;
		const float line_y = visible_top + float(line) * line_height;
		const float line_x0 = x1 + 0.001f, line_x1 = x2 - 0.001f;
		const float line_y0 = line_y, line_y1 = line_y + line_height;
		// An arrow takes the place of its text line, which shows only after scrolling. If a single
		// line is visible and both apply, the up arrow wins.
		const bool arrow_up = (line == 0) && (m_top_line != 0);
		const bool arrow_down = (line == visible_lines - 1) && (item != text_lines - 1);
		if (arrow_up || arrow_down)
		{
			rgb_t fgcolor = c.text_color();
			if (mouse_in(line_x0, line_y0, line_x1, line_y1))
			{
				fgcolor = c.mouseover_color();
				highlight(line_x0, line_y0, line_x1, line_y1, c.mouseover_bg_color());
				m_hover = arrow_up ? HOVER_ARROW_UP : HOVER_ARROW_DOWN;
			}
			draw_arrow(0.5f * (x1 + x2) - 0.5f * ud_arrow_width, line_y + 0.25f * line_height,
					0.5f * (x1 + x2) + 0.5f * ud_arrow_width, line_y + 0.75f * line_height,
					fgcolor, arrow_up ? ARROW_UP : ARROW_DOWN);
		}
		else if (m_items[item].subtext.empty())
		{
			ui().draw_text_full(container(), m_items[item].text.c_str(), text_left, line_y, text_width,
					text_justify::LEFT, word_wrapping::NEVER, draw_mode::NORMAL, c.text_color(), c.text_bg_color());
		}
	}

	// the separator and the closing row under the text
	for (int item = text_lines; item < count; ++item)
	{
		const menu_item &row = m_items[item];
		const float line_y = visible_top + visible_main_menu_height + float(item - text_lines) * line_height;
		const float line_x0 = x1 + 0.001f, line_x1 = x2 - 0.001f;
		const float line_y0 = line_y, line_y1 = line_y + line_height;
		if (mouse_in(line_x0, line_y0, line_x1, line_y1) && is_selectable(row))
			m_hover = item;
		if (row.type == menu_item_type::SEPARATOR)
		{
			container().add_line(visible_left, line_y + 0.5f * line_height, visible_left + visible_width, line_y + 0.5f * line_height,
					LINE_WIDTH, c.text_color(), BLEND_ALPHA);
		}
		else
		{
			// Drawn as selected without a test, since the text rows above it are all disabled.
			highlight(line_x0, line_y0, line_x1, line_y1, c.selected_bg_color());
			ui().draw_text_full(container(), row.text.c_str(), text_left, line_y, text_width,
					text_justify::CENTER, word_wrapping::TRUNCATE, draw_mode::NORMAL, c.selected_color(), c.selected_bg_color());
		}
	}

	void *const selectedref = (m_selected >= 0 && m_selected < count) ? m_items[m_selected].ref : nullptr;
	custom_render(selectedref, m_customtop, m_custombottom, x1, y1, x2, y2);

	m_visible_lines = visible_lines;
	m_visible_items = visible_lines - ((m_top_line != 0) ? 1 : 0) - ((m_top_line + visible_lines != text_lines) ? 1 : 0);
}

float menu_dats_view::measure(const char *text, text_justify justify, word_wrapping wrap)
{
	float width = 0.0f;
	ui().draw_text_full(container(), text, 0.0f, 0.0f, 1.0f, justify, wrap, draw_mode::NONE,
			rgb_t(0xffffffff), rgb_t(0xff000000), &width, nullptr);
	return width;
}

void menu_dats_view::custom_render(void *, float top, float bottom, float x1, float y1, float x2, float y2)
{
	const ui_colors &c = colors();
	const float aspect = container().manager().ui_aspect(&container());
	const float line_height = ui().get_line_height();
	const float tb = ui().box_tb_border();
	const float lr = tb * aspect;

	// the texts of the boxes are set when the view is made, only the
	// revision follows the tab
	const char *const title = m_software_mode ? m_software->long_name.c_str() : m_system->type.fullname();
	// The stored metrics start at -1, so the first drawing measures. The tabs are fixed after
	// construction, which keeps the list of widths as long as m_tabs.
	if ((m_measured.line_height != line_height) || (m_measured.aspect != aspect))
	{
		m_measured.line_height = line_height;
		m_measured.aspect = aspect;
		m_measured.title = measure(title, text_justify::CENTER, word_wrapping::TRUNCATE);
		m_measured.names = 0.0f;
		m_measured.tabs.clear();
		for (const list_items &tab : m_tabs)
		{
			m_measured.names += measure(tab.tab_name.c_str(), text_justify::CENTER, word_wrapping::NEVER);
			m_measured.tabs.push_back(measure(tab.tab_name.c_str(), text_justify::LEFT, word_wrapping::NEVER));
		}
		// The revision's width depends on the same metrics, so this forces the block further down
		// to measure it again.
		m_measured.revision_tab = -1;
	}

	// the title box
	float width = std::max(m_measured.title + 2.0f * lr, x2 - x1);
	// Centred on the screen and at least as wide as the main box; a longer title widens it evenly
	// to both sides.
	const float bx1 = 0.5f - 0.5f * width;
	const float bx2 = bx1 + width;
	const float by1 = y1 - top;
	const float by2 = y1 - 2.0f * tb - line_height;
	ui().draw_outlined_box(container(), bx1, by1, bx2, by2, TITLE_BOX_COLOR);
	ui().draw_text_full(container(), title, bx1 + lr, by1 + tb, (bx2 - lr) - (bx1 + lr),
			text_justify::CENTER, word_wrapping::NEVER, draw_mode::NORMAL, c.text_color(), c.text_bg_color());

	// a view without tabs has nothing more to show
	if (m_tabs.empty())
		return;

	// the tab bar, names spread over the container's width
	const float space = (1.0f - m_measured.names) / (2.0f * float(m_tabs.size()));
	ui().draw_outlined_box(container(), bx1, by2 + tb, bx2, y1, c.background_color());
	const float ty = by2 + 2.0f * tb;
	float x = bx1;
	for (std::size_t i = 0; i < m_tabs.size(); ++i)
	{
		// Each name has one space before and one after it. Names of 0.1, 0.2 and 0.1 leave 0.6 for
		// six spaces of 0.1, so they start 0.1, 0.4 and 0.8 right of the box's edge.
		x += space;
		const bool current = int(i) == m_current_tab;
		const rgb_t fgcolor = current ? TAB_COLOR : c.text_color();
		const rgb_t bgcolor = current ? TAB_BG_COLOR : c.text_bg_color();
		const float name_width = m_measured.tabs[i];
		if (current)
		{
			// Reaches half a space past the name on each side, which leaves one and a half spaces
			// to the neighbouring name.
			ui().draw_textured_box(container(), x - 0.5f * space, ty, x + name_width + 0.5f * space, y1,
					bgcolor, TAB_BORDER_COLOR, state()->hilight_texture(), TAB_BOX_FLAGS);
		}
		ui().draw_text_full(container(), m_tabs[i].tab_name.c_str(), x, ty, 1.0f,
				text_justify::LEFT, word_wrapping::NEVER, draw_mode::NORMAL, fgcolor, bgcolor);
		x += name_width + space;
	}

	// the revision box under the text
	if (m_measured.revision_tab != m_current_tab)
	{
		// Text and width are made once per tab and reused for later frames; the index is valid
		// here because a view without tabs has already returned.
		m_measured.revision_tab = m_current_tab;
		m_measured.revision_text = TR("Revision: ") + m_tabs[m_current_tab].revision;
		m_measured.revision = measure(m_measured.revision_text.c_str(), text_justify::CENTER, word_wrapping::TRUNCATE);
	}
	const std::string &revision = m_measured.revision_text;
	width = std::max(m_measured.revision + 2.0f * lr, x2 - x1);
	const float rx1 = 0.5f - 0.5f * width;
	const float rx2 = rx1 + width;
	const float ry1 = y2 + tb;
	const float ry2 = y2 + bottom;
	ui().draw_outlined_box(container(), rx1, ry1, rx2, ry2, TITLE_BOX_COLOR);
	ui().draw_text_full(container(), revision.c_str(), rx1 + lr, ry1 + tb, (rx2 - lr) - (rx1 + lr),
			text_justify::CENTER, word_wrapping::TRUNCATE, draw_mode::NORMAL, c.text_color(), c.text_bg_color());
}

} // namespace ui
