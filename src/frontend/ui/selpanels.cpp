// The selection frame's side panels: the filter list, the right panel with
// its tabs, the collapsed strips, the view and page arrows, the artwork view
// and the list icons, and the information panel's pages from the data plugin.
#include "ui/selmenu.h"

#include "ui/datmenu.h"
#include "ui/filter.h"
#include "ui/icorender.h"
#include "ui/ui.h"

#include "language.h"

#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "media/softlist.h"
#include "render/render.h"
#include "render/rendfont.h"
#include "render/rendutil.h"

#include "osdcore.h"
#include "osdfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace ui {

namespace {

using text_justify = text_layout::text_justify;
using word_wrapping = text_layout::word_wrapping;
using draw_mode = vexo_ui_manager::draw_mode;

constexpr u32 BLEND_ALPHA = 0x100;
constexpr u32 TEXTURED_BOX_FLAGS = BLEND_ALPHA | PRIMFLAG_TEXWRAP_MASK;
constexpr u32 ARROW_UP = 0, ARROW_DOWN = 2, ARROW_LEFT = 4, ARROW_RIGHT = 5;
constexpr float LINE_WIDTH = 0.002f;
constexpr rgb_t STRIP_COLOR(0xef12477b);
constexpr rgb_t FOCUS_FG(0xffffff00), FOCUS_BG(0xffffffff);
constexpr rgb_t FOCUS_BORDER(0xff2b2b2b);

// the width of a text drawn at a size, measured without drawing
float text_width(vexo_ui_manager &mui, render_container &container, const std::string &text, float x, float y, float width,
		text_justify justify, float size)
{
	// The two colours have no effect here, since draw_mode::NONE paints nothing and the result
	// comes back through the measured out-parameter.
	float measured = 0.0f;
	mui.draw_text_full(container, text.c_str(), x, y, width, justify, word_wrapping::NEVER, draw_mode::NONE,
			rgb_t(0xffffffff), rgb_t(0xff000000), &measured, nullptr, size);
	return measured;
}

// The arrow of a panel's strip, just below the strip's middle, and whether
// the mouse is over the strip.
struct strip_arrow
{
	// All sizes follow the strip's width. With a strip from x 0.1 to 0.2, y 0 to 1 and an aspect
	// of 1, space is 0.1 and the arrow is 0.04 wide, so it spans x 0.13 to 0.17 and y 0.51 to
	// 0.59.
	strip_arrow(float sx1, float y1, float sx2, float y2, float aspect, bool mouse_hit, float mouse_x, float mouse_y)
	{
		const float space = sx2 - sx1;
		const float arrow_width = 0.4f * space * aspect;
		x0 = 0.5f * (sx1 + sx2) - 0.5f * arrow_width;
		x1 = x0 + arrow_width;
		y0 = 0.5f * (y1 + y2) + 0.1f * space;
		// The parameter y1 hides the member, so this-> is required. A plain assignment would
		// change the parameter, which the hover test below still reads as the strip's top.
		this->y1 = 0.5f * (y1 + y2) + 0.9f * space;
		// The test covers the whole strip and not just the arrow. The right and bottom edges are
		// excluded, so a point on the border of two adjoining areas belongs to one of them.
		hovered = mouse_hit && (mouse_x >= sx1) && (mouse_x < sx2) && (mouse_y >= y1) && (mouse_y < y2);
	}

	float x0, y0, x1, y1;
	bool hovered;
};

// the artwork kinds: title and folder option; the first is an emulator option
struct art_kind { const char *title; const char *option; };
// The index is the value of m_art_view, so the order matters. Entry 0 is looked up in the emulator
// options and the rest in the UI options, and arts_render picks 0 or 1 by itself for an entry.
constexpr art_kind arts_info[] = {
	{ "Snapshots", OPTION_SNAPSHOT_DIRECTORY },
	{ "Cabinets", "cabinets_directory" },
	{ "Control Panels", "cpanels_directory" },
	{ "PCBs", "pcbs_directory" },
	{ "Flyers", "flyers_directory" },
	{ "Titles", "titles_directory" },
	{ "Ends", "ends_directory" },
	{ "Artwork Preview", "artwork_preview_directory" },
	{ "Bosses", "bosses_directory" },
	{ "Logos", "logos_directory" },
	{ "Versus", "versus_directory" },
	{ "Game Over", "gameover_directory" },
	{ "HowTo", "howto_directory" },
	{ "Scores", "scores_directory" },
	{ "Select", "select_directory" },
	{ "Marquees", "marquees_directory" },
	{ "Covers", "covers_directory" } };
// The highest valid view: 17 kinds give 16. Adding a row to the table moves it along.
constexpr int LAST_ART_VIEW = int(std::size(arts_info)) - 1;

// an option's default value in an option table, empty when it has none
std::string default_of(const options_entry *entries, const char *name)
{
	// The table ends at an entry that has neither a name nor a valid type. An entry with just the
	// name missing is skipped, so it does not end the search early.
	for (const options_entry *entry = entries; entry->name || (entry->type != core_options::option_type::INVALID); ++entry)
	{
		if (!entry->name)
			continue;
		// An entry may list several names with ';' between them, and the first is compared:
		// "name;alias" matches "name" but not "alias". With no ';' the whole string is compared.
		const std::string_view names(entry->name);
		if (names.substr(0, names.find(';')) == name)
			return entry->defvalue ? entry->defvalue : "";
	}
	return std::string();
}

// the default folders of every artwork kind, read once
const std::string &art_default(int view)
{
	// A function-local static, so the tables are searched on the first call and later calls just
	// index the vector.
	static const std::vector<std::string> defaults = [] () {
		std::vector<std::string> result;
		// The result is still empty for the first kind alone, which sends that lookup to the
		// emulator's table and the later ones to the UI's table. This relies on one push for each
		// kind, even when no default was found.
		for (const art_kind &kind : arts_info)
			result.push_back(default_of(result.empty() ? emu_options::s_option_entries : ui_options::s_option_entries, kind.option));
		return result;
	}();
	// The index is not checked here, so the caller must pass 0 to LAST_ART_VIEW. get_title_search
	// clamps its view before it calls.
	return defaults[std::size_t(view)];
}

// the UI render target's size in pixels, as the container is laid out
std::pair<float, float> ui_target_pixels(running_machine &machine)
{
	// A target turned by a quarter has its axes exchanged to match the container: 1920 by 1080
	// comes back as 1080 by 1920. The artwork and icon code multiplies container sizes by these
	// values to get pixels.
	const render_target &target = *machine.render().ui_target();
	float width = float(target.width()), height = float(target.height());
	if (target.orientation() & ORIENTATION_SWAP_XY)
		std::swap(width, height);
	return { width, height };
}

// src copied into dst at (x, y), clipped to dst
void copy_into(bitmap_argb32 &dst, const bitmap_argb32 &src, int x, int y)
{
	// Pixels replace those in dst without blending, alpha included. The offset may be negative: a
	// source 300 wide at x = -10 in a dst 280 wide puts its columns 10 to 289 into columns 0 to
	// 279.
	for (int sy = 0; sy < src.height(); ++sy)
	{
		const int dy = y + sy;
		if ((dy < 0) || (dy >= dst.height()))
			continue;
		for (int sx = 0; sx < src.width(); ++sx)
		{
			const int dx = x + sx;
			if ((dx >= 0) && (dx < dst.width()))
				dst.pix(dy, dx) = src.pix(sy, sx);
		}
	}
}

// an icon folder, below the list's folder when a list name is given
std::string icon_folder(std::string folder, const char *listname)
{
	if (listname)
	{
		// The slash is added only where one is needed: "icons" and "icons/" both give
		// "icons/list". An empty folder gets none, as a leading slash would turn a relative path
		// into an absolute one.
		if (!folder.empty() && (folder.back() != '/'))
			folder.push_back('/');
		folder.append(listname);
	}
	return folder;
}

} // anonymous namespace


//**************************************************************************
//  LEFT PANEL
//**************************************************************************

void menu_select_launch::draw_strip_arrow(float sx1, float y1, float sx2, float y2, u32 orientation, int hover, rgb_t hover_color)
{
	// m_hover is written only when the mouse is over the strip, so a target found earlier in the
	// same drawing pass is kept.
	const strip_arrow arrow(sx1, y1, sx2, y2, container().manager().ui_aspect(&container()), m_mouse_hit, m_mouse_x, m_mouse_y);
	if (arrow.hovered)
		m_hover = hover;
	draw_arrow(arrow.x0, arrow.y0, arrow.x1, arrow.y1, arrow.hovered ? hover_color : colors().text_color(), orientation);
}

// The whole strip acts as the toggle. The result is where the list box begins, one border width to
// the right of the strip, the same gap the open panel leaves.
float menu_select_launch::draw_collapsed_left_panel(float x1, float y1, float x2, float y2)
{
	ui().draw_outlined_box(container(), x1, y1, x2, y2, STRIP_COLOR);
	draw_strip_arrow(x1, y1, x2, y2, ARROW_RIGHT, LEFT_PANEL_TOGGLE, ui().colors().mouseover_color());
	return x2 + ui().box_lr_border(container());
}

// Filter has to supply type, ptr, COUNT, display_name and adorned_display_name, with its types
// numbered from 0 to COUNT - 1. The open panel is as wide as its longest name, so x2 matters only
// for the collapsed strip.
template <typename Filter>
float menu_select_launch::draw_left_panel(typename Filter::type current, const std::map<typename Filter::type, typename Filter::ptr> &filters,
		float x1, float y1, float x2, float y2)
{
	(void)x2;
	if ((ui_globals::panels_status == 1) || (ui_globals::panels_status == 3))
		return draw_collapsed_left_panel(x1, y1, x2, y2);

	const ui_colors &c = colors();
	const float lr = ui().box_lr_border(container());
	const float tb = ui().box_tb_border();
	const float text_size = ui().options().infos_size();
	float line_height = ui().get_line_height() * text_size;
	const float count = float(Filter::COUNT);
	// When the rows do not fit, they are packed closer so that the last filter stays inside the
	// box. 20 rows of 0.05 need 1.0; with 0.8 free each gets 0.04. The text size is left as it is.
	if (count * line_height > y2 - y1 - 2.0f * tb)
		line_height = (y2 - y1 - 2.0f * tb) / count;

	// the names are measured again only when their size or the aspect changes
	const float aspect = container().manager().ui_aspect(&container());
	panel_measures &measures = m_filter_measures;
	if ((measures.size != text_size) || (measures.aspect != aspect))
	{
		// convert_command_glyph rewrites the string in place, so the marker has to be converted
		// before it is measured.
		std::string marker("_# ");
		convert_command_glyph(marker);
		measures.size = text_size;
		measures.aspect = aspect;
		measures.marker_width = text_width(ui(), container(), marker, 0.0f, 0.0f, 1.0f, text_justify::LEFT, text_size);
		measures.names_width = 0.0f;
		for (unsigned i = 0; i < unsigned(Filter::COUNT); ++i)
		{
			const std::string name = Filter::display_name(typename Filter::type(i));
			// Room for the marker is added to each name, since any of them can become the marked
			// one. The panel therefore keeps its width when the current filter changes.
			measures.names_width = std::max(measures.names_width,
					text_width(ui(), container(), name, 0.0f, 0.0f, 1.0f, text_justify::LEFT, text_size) + measures.marker_width);
		}
	}
	const float marker_width = measures.marker_width;
	const float panel_width = measures.names_width;

	const float px2 = x1 + panel_width + 2.0f * lr;
	ui().draw_outlined_box(container(), x1, y1, px2, y2, c.background_color());
	const float tx1 = x1 + lr;
	const float tx2 = px2 - lr;

	std::string current_marker("_> ");
	convert_command_glyph(current_marker);
	const auto found = filters.find(current);
	// The map may hold no filter object for the current type. The rows then get their marker here
	// instead of from adorned_display_name.
	const Filter *const current_filter = (found != filters.end()) ? found->second.get() : nullptr;
	float y = y1 + tb;
	for (unsigned i = 0; i < unsigned(Filter::COUNT); ++i, y += line_height)
	{
		const typename Filter::type type = typename Filter::type(i);
		const std::string plain = Filter::display_name(type);
		std::string text;
		if (current_filter)
			text = current_filter->adorned_display_name(type);
		else
			text = (type == current) ? (current_marker + plain) : plain;

		rgb_t fgcolor = c.text_color();
		rgb_t bgcolor = c.text_bg_color();
		if (m_mouse_hit && (m_mouse_x >= tx1) && (m_mouse_x < tx2) && (m_mouse_y >= y) && (m_mouse_y < y + line_height))
		{
			// The hover ids leave 23 places for filters, FILTER_FIRST to FILTER_LAST. A Filter
			// with a larger COUNT would run into TAB_FIRST, and its last rows would be taken for
			// tabs.
			m_hover = FILTER_FIRST + int(i);
			fgcolor = c.mouseover_color();
			bgcolor = c.mouseover_bg_color();
			highlight(tx1, y, tx2, y + line_height, bgcolor);
		}
		// Tested after the mouse so that the focus colours win when both apply to a row. m_hover
		// stays set, so the row under the mouse can still be clicked.
		if ((int(i) == m_highlighted_filter) && (get_focus() == focus_area::FILTERS))
		{
			fgcolor = FOCUS_FG;
			bgcolor = FOCUS_BG;
			ui().draw_textured_box(container(), tx1, y, tx2, y + line_height, bgcolor, FOCUS_BORDER,
					state()->hilight_texture(), TEXTURED_BOX_FLAGS);
		}
		// unmarked names start where the marked one's name does
		const float indent = (text == plain) ? marker_width : 0.0f;
		ui().draw_text_full(container(), text.c_str(), tx1 + indent, y, tx2 - tx1, text_justify::LEFT, word_wrapping::NEVER,
				draw_mode::NORMAL, fgcolor, bgcolor, nullptr, nullptr, text_size);
	}

	// the strip that collapses the panel
	ui().draw_outlined_box(container(), px2, y1, px2 + 2.0f * lr, y2, STRIP_COLOR);
	draw_strip_arrow(px2, y1, px2 + 2.0f * lr, y2, ARROW_LEFT, LEFT_PANEL_TOGGLE, c.mouseover_color());
	// The list box begins one border width past the strip, which itself is two border widths wide.
	return px2 + 2.0f * lr + lr;
}

// The template's body is in this source file, so other sources can link only to the instantiations
// named here. A chooser with a new filter class needs its own line.
template float menu_select_launch::draw_left_panel<machine_filter>(machine_filter::type, const std::map<machine_filter::type, machine_filter::ptr> &,
		float, float, float, float);
template float menu_select_launch::draw_left_panel<software_filter>(software_filter::type, const std::map<software_filter::type, software_filter::ptr> &,
		float, float, float, float);


//**************************************************************************
//  RIGHT PANEL
//**************************************************************************

void menu_select_launch::draw_right_panel(float x1, float y1, float x2, float y2)
{
	const bool collapsed = (ui_globals::panels_status == 2) || (ui_globals::panels_status == 3);
	// A collapsed panel is nothing but the strip, which fills the area given. Otherwise the strip
	// takes two border widths at the left and the tabs and their content start at sx2.
	const float sx2 = collapsed ? x2 : (x1 + 2.0f * ui().box_lr_border(container()));
	ui().draw_outlined_box(container(), x1, y1, x2, y2, STRIP_COLOR);
	draw_strip_arrow(x1, y1, sx2, y2, collapsed ? ARROW_LEFT : ARROW_RIGHT, RIGHT_PANEL_TOGGLE, ui().colors().mouseover_color());
	if (collapsed)
		return;
	// The tab row comes first because it returns the height at which the chosen page may begin.
	const float y = draw_right_box_title(sx2, y1, x2, y2);
	if (ui_globals::rpanel == 1)
		infos_render(sx2, y, x2, y2);
	else
		arts_render(sx2, y, x2, y2);
}

// Draws the background of the whole panel and the two tabs, each half the width. It has to run
// before the page's content, which its background box would otherwise cover.
float menu_select_launch::draw_right_box_title(float x1, float y1, float x2, float y2)
{
	const ui_colors &c = colors();
	const float line_height = ui().get_line_height();
	const float midl = 0.5f * (x2 - x1);
	ui().draw_outlined_box(container(), x1, y1, x2, y2, c.background_color());
	container().add_line(x1 + midl, y1, x1 + midl, y1 + line_height, LINE_WIDTH, c.border_color(), BLEND_ALPHA);

	const std::string tabs[2] = { TR("Images"), TR("Infos") };
	float text_size = 1.0f;
	for (const std::string &tab : tabs)
	{
		// Both tabs share one text size, set by the one that needs the most shrinking. With a half
		// width of 0.1 and a label of 0.11, the margin makes 0.12 and the size becomes 0.1 / 0.12,
		// about 0.83.
		const float width = text_width(ui(), container(), tab, 0.0f, 0.0f, 1.0f, text_justify::CENTER, 1.0f) + 0.01f;
		if (midl < width)
			text_size = std::min(text_size, midl / width);
	}

	float x = x1;
	for (int t = 0; t < 2; ++t, x += midl)
	{
		const bool selected = (t == ui_globals::rpanel);
		rgb_t fgcolor = c.text_color();
		rgb_t bgcolor = c.text_bg_color();
		// The selected tab does not react to the mouse, so hovering it offers no switch to the
		// page already shown.
		if (!selected && m_mouse_hit && (m_mouse_x >= x) && (m_mouse_x < x + midl) && (m_mouse_y >= y1) && (m_mouse_y < y1 + line_height))
		{
			m_hover = TAB_FIRST + t;
			fgcolor = ui().colors().mouseover_color();
			bgcolor = c.mouseover_bg_color();
		}
		if (!selected)
		{
			// A line is drawn below the unselected tab alone, which leaves the selected one open
			// towards its page.
			container().add_line(x, y1 + line_height, x + midl, y1 + line_height, LINE_WIDTH, c.border_color(), BLEND_ALPHA);
			// The text colour doubles as the hover flag: a tab that did not get the mouseover
			// colour above is dimmed to the clone colour. Both places must therefore use the same
			// colour.
			if (fgcolor != ui().colors().mouseover_color())
				fgcolor = c.clone_color();
		}
		if (selected && (get_focus() == focus_area::TABS))
		{
			fgcolor = FOCUS_FG;
			bgcolor = FOCUS_BG;
			ui().draw_textured_box(container(), x + LINE_WIDTH, y1 + LINE_WIDTH, x + midl - LINE_WIDTH, y1 + line_height,
					bgcolor, FOCUS_BORDER, state()->hilight_texture(), TEXTURED_BOX_FLAGS);
		}
		else if (bgcolor == c.mouseover_bg_color())
		{
			container().add_rect(x + LINE_WIDTH, y1 + LINE_WIDTH, x + midl - LINE_WIDTH, y1 + line_height, bgcolor, TEXTURED_BOX_FLAGS);
		}
		ui().draw_text_full(container(), tabs[t].c_str(), x + LINE_WIDTH, y1, midl - LINE_WIDTH, text_justify::CENTER, word_wrapping::NEVER,
				draw_mode::NORMAL, fgcolor, bgcolor, nullptr, nullptr, text_size);
	}
	// Content starts just below the line under the tabs, so that it does not paint over it.
	return y1 + line_height + LINE_WIDTH;
}

void menu_select_launch::draw_common_arrow(float x1, float y1, float x2, float y2, int current, int dmin, int dmax, float title)
{
	(void)y2;
	const ui_colors &c = colors();
	const float line_height = ui().get_line_height();
	const float aspect = container().manager().ui_aspect(&container());
	const float aw = 0.4f * line_height * aspect;
	const float middle = 0.5f * (x1 + x2);
	// title is the width of the text between the arrows, and each arrow stays 0.3 of its own width
	// clear of it. With the middle at 0.5, a title of 0.2 and aw 0.01, the left arrow spans 0.387
	// to 0.397 and the right one 0.603 to 0.613.
	const float lx1 = middle - 0.5f * title - 1.3f * aw, lx2 = lx1 + aw;
	const float rx2 = middle + 0.5f * title + 1.3f * aw, rx1 = rx2 - aw;
	const float ay1 = y1 + 0.1f * line_height, ay2 = y1 + 0.9f * line_height;
	rgb_t left_color = c.text_color(), right_color = c.text_color();
	const auto inside = [this, ay1, ay2] (float ax1, float ax2) {
		return m_mouse_hit && (m_mouse_x >= ax1) && (m_mouse_x < ax2) && (m_mouse_y >= ay1) && (m_mouse_y < ay2);
	};
	// An arrow reacts only while there is a page in its direction, so VIEW_NEXT is not reported on
	// the last page nor VIEW_PREVIOUS on the first.
	if (inside(rx1, rx2) && (current != dmax))
	{
		ui().draw_textured_box(container(), rx1 + 0.01f, ay1, rx2 - 0.01f, ay2, c.mouseover_bg_color(), FOCUS_BORDER,
				state()->hilight_texture(), TEXTURED_BOX_FLAGS);
		m_hover = VIEW_NEXT;
		right_color = c.mouseover_color();
	}
	else if (inside(lx1, lx2) && (current != dmin))
	{
		ui().draw_textured_box(container(), lx1 + 0.01f, ay1, lx2 - 0.01f, ay2, c.mouseover_bg_color(), FOCUS_BORDER,
				state()->hilight_texture(), TEXTURED_BOX_FLAGS);
		m_hover = VIEW_PREVIOUS;
		left_color = c.mouseover_color();
	}
	if (dmin == dmax)
		return;
	if (current != dmax)
		draw_arrow(rx1, ay1, rx2, ay2, right_color, ARROW_RIGHT);
	if (current != dmin)
		draw_arrow(lx1, ay1, lx2, ay2, left_color, ARROW_LEFT);
}

void menu_select_launch::draw_info_arrow(int ub, float origx1, float origx2, float oy1, float line_height, float text_size, float ud_arrow_width)
{
	const ui_colors &c = colors();
	const float scaled = line_height * text_size;
	rgb_t color = c.text_color();
	// The whole row is the target, not just the arrow in its middle. A nonzero ub stands for the
	// lower row and pages down; zero pages up.
	if (m_mouse_hit && (m_mouse_x >= origx1) && (m_mouse_x < origx2) && (m_mouse_y >= oy1) && (m_mouse_y < oy1 + scaled))
	{
		ui().draw_textured_box(container(), origx1 + 0.01f, oy1, origx2 - 0.01f, oy1 + scaled, c.mouseover_bg_color(), FOCUS_BORDER,
				state()->hilight_texture(), TEXTURED_BOX_FLAGS);
		m_hover = ub ? INFO_PAGE_DOWN : INFO_PAGE_UP;
		color = c.mouseover_color();
	}
	const float middle = 0.5f * (origx1 + origx2);
	// The arrow takes the middle half of the row's height and shrinks with the text size, so it
	// stays inside a row of small text.
	draw_arrow(middle - 0.5f * ud_arrow_width * text_size, oy1 + 0.25f * scaled, middle + 0.5f * ud_arrow_width * text_size, oy1 + 0.75f * scaled,
			color, ub ? ARROW_DOWN : ARROW_UP);
}


//**************************************************************************
//  ARTWORK
//**************************************************************************

void menu_select_launch::next_image_view()
{
	// Stops at the last kind instead of wrapping round. The reload flag is needed because the
	// selected entry stays the same and arts_render would otherwise keep the picture it has.
	// Turning the automatic choice off stops arts_render from resetting the view on the next draw.
	if (m_art_view < LAST_ART_VIEW)
	{
		++m_art_view;
		m_reload_image = true;
		m_auto_image_view = false;
	}
}

void menu_select_launch::previous_image_view()
{
	// m_art_view is unsigned, so it must be tested before the decrement: going below 0 would give
	// 255.
	if (m_art_view > 0)
	{
		--m_art_view;
		m_reload_image = true;
		m_auto_image_view = false;
	}
}

void menu_select_launch::get_title_search(std::string &title, std::string &search)
{
	const int view = std::min<int>(m_art_view, LAST_ART_VIEW);
	title = TR(arts_info[view].title);
	// Snapshots are configured in the emulator's options, the other kinds in the UI's. This must
	// agree with the table art_default reads for the same index.
	const char *const configured = (view == 0)
			? machine().options().value(arts_info[view].option)
			: ui().options().value(arts_info[view].option);
	const std::string_view value(configured ? configured : "");

	// each configured folder also with the default folders below it
	if ((view != m_art_search_view) || (value != m_art_search_value))
	{
		// The view and the configured value together identify the stored path, so it is built
		// again after a change of kind or of the setting, and reused on the other draws.
		m_art_search_view = view;
		m_art_search_value = value;
		m_art_search = m_art_search_value;
		// The loop walks the configured value and appends to a different string, so it does not
		// meet its own additions. With "a;b" configured and a default of "snap" the result is
		// "a;b;a/snap;b/snap", which puts the configured folders first.
		path_iterator folders(m_art_search_value);
		std::string folder;
		while (folders.next(folder))
		{
			path_iterator defaults(art_default(view));
			std::string below;
			while (defaults.next(below))
				m_art_search.append(";").append(folder).append("/").append(below);
		}
	}
	search = m_art_search;
}

// Draws the title and its arrows and returns the search path for the kind shown. m_art_view must
// be settled before the call, as both depend on it.
std::string menu_select_launch::arts_render_common(float x1, float y1, float x2, float y2)
{
	const float line_height = ui().get_line_height();
	const float aspect = container().manager().ui_aspect(&container());
	const float tb = ui().box_tb_border();
	const float gap = 1.3f * (0.4f * line_height * aspect);
	std::string title, path;
	get_title_search(title, path);

	// the widest title, so the box keeps its width through the kinds
	panel_measures &titles = m_art_title_measures;
	// Measuring all the titles is repeated only when the panel's width or the aspect changes. The
	// text is measured truncated to the panel, so one long title cannot exceed it by much.
	if ((titles.size != x2 - x1) || (titles.aspect != aspect))
	{
		titles.size = x2 - x1;
		titles.aspect = aspect;
		titles.names_width = 0.0f;
		for (const art_kind &kind : arts_info)
		{
			const std::string name = TR(kind.title);
			float measured = 0.0f;
			ui().draw_text_full(container(), name.c_str(), x1, y1, x2 - x1, text_justify::CENTER, word_wrapping::TRUNCATE,
					draw_mode::NONE, rgb_t(0xffffffff), rgb_t(0xff000000), &measured, nullptr);
			titles.names_width = std::max(titles.names_width, measured + 0.01f);
		}
	}
	float title_width = titles.names_width;
	float text_size = 1.0f;
	if (title_width + 2.0f * gap > x2 - x1)
	{
		// With a panel of 0.3, a gap of 0.02 and a title of 0.32, the needed 0.36 is too wide: the
		// size becomes 0.26 / 0.36, about 0.72, and the title 0.23 wide, leaving room for both
		// arrows.
		text_size = (x2 - x1 - 2.0f * gap) / (title_width + 2.0f * gap);
		title_width *= text_size;
	}

	const ui_colors &c = colors();
	rgb_t fgcolor = c.text_color(), bgcolor = c.text_bg_color();
	if (get_focus() == focus_area::VIEW)
	{
		fgcolor = FOCUS_FG;
		bgcolor = FOCUS_BG;
		ui().draw_textured_box(container(), x1 + 0.5f * ((x2 - x1) - title_width), y1 + tb, x1 + 0.5f * ((x2 - x1) + title_width),
				y1 + tb + line_height, bgcolor, FOCUS_BORDER, state()->hilight_texture(), TEXTURED_BOX_FLAGS);
	}
	ui().draw_text_full(container(), title.c_str(), x1, y1 + tb, x2 - x1, text_justify::CENTER, word_wrapping::TRUNCATE,
			draw_mode::NORMAL, fgcolor, bgcolor, nullptr, nullptr, text_size);
	draw_common_arrow(x1, y1 + tb, x2, y2, m_art_view, 0, LAST_ART_VIEW, title_width);
	return path;
}

void menu_select_launch::arts_render(float x1, float y1, float x2, float y2)
{
	const ui_software_info *software = nullptr;
	const game_driver *driver = nullptr;
	get_selection(software, driver);
	if (!software && !driver)
		return;

	cache &pictures = *m_shared_cache;
	// PNG is preferred; the JPEG is looked for only when no valid PNG was loaded. The result tells
	// the caller whether to go on to the next place.
	const auto try_load = [] (emu_file &file, bitmap_argb32 &bitmap, const char *folder, const std::string &name) {
		render_load_png(bitmap, file, folder, (name + ".png").c_str());
		if (!bitmap.valid())
			render_load_jpeg(bitmap, file, folder, (name + ".jpg").c_str());
		return bitmap.valid();
	};

	// A record that starts the system without media is treated as the system itself when the
	// driver is known. The other branch can thus rely on a driver: either there is no software and
	// the test above ruled out both being null, or this condition found one.
	if (software && (!software->start_empty || !driver))
	{
		// Until the user picks a kind, real software starts with snapshots and a system entry with
		// cabinets. This comes before arts_render_common, which builds the title and path from the
		// view.
		if (m_auto_image_view)
			m_art_view = software->start_empty ? 1 : 0;
		const std::string path = arts_render_common(x1, y1, x2, y2);
		// The folders are searched only for another entry, a missing bitmap or a changed kind. On
		// other draws the shared bitmap is used again.
		if ((pictures.art_software() != software) || !pictures.art_bitmap().valid() || m_reload_image)
		{
			emu_file file(path, OPEN_FLAG_READ);
			bitmap_argb32 loaded;
			// names from hash files and favourites are outside text: only plain
			// names are looked up
			if (software->start_empty)
			{
				if (software->driver && is_plain_path_name(software->driver->name))
					try_load(file, loaded, nullptr, software->driver->name);
			}
			else if (is_plain_path_name(software->short_name))
			{
				// The software list's folder is tried first, as list/name. A list name that fails
				// the check skips this step but not the one below.
				if (is_plain_path_name(software->list_name))
					try_load(file, loaded, software->list_name.c_str(), software->short_name);
				if (!loaded.valid() && software->driver && is_plain_path_name(software->part_name))
				{
					// The second place is a folder named after the system and the part run
					// together: system "abc" with part "cart" looks in "abccart". The joined name
					// is checked as well, since it is what becomes the folder.
					const std::string folder = std::string(software->driver->name) + software->part_name;
					if (is_plain_path_name(folder))
						try_load(file, loaded, folder.c_str(), software->short_name);
				}
			}
			// Recorded even when nothing was found, so a failed search is remembered for this
			// entry too. Clearing the system makes a later return to it load its own picture
			// again.
			pictures.set_art(nullptr, software);
			m_reload_image = false;
			arts_render_images(std::move(loaded), x1, y1, x2, y2);
		}
	}
	else
	{
		// Arcade systems start with snapshots, the others with cabinets, until next_image_view or
		// previous_image_view turns the automatic choice off.
		if (m_auto_image_view)
			m_art_view = ((driver->flags & machine_flags::MASK_TYPE) == machine_flags::TYPE_ARCADE) ? 0 : 1;
		const std::string path = arts_render_common(x1, y1, x2, y2);
		if ((pictures.art_system() != driver) || !pictures.art_bitmap().valid() || m_reload_image)
		{
			emu_file file(path, OPEN_FLAG_READ);
			bitmap_argb32 loaded;
			// A picture called 0000 in the system's own folder goes before a file named after the
			// system, so "abc/0000.png" wins over "abc.png".
			if (!try_load(file, loaded, driver->name, "0000"))
				try_load(file, loaded, nullptr, driver->name);
			if (!loaded.valid() && std::strcmp(driver->parent, "0"))
			{
				// A parent of "0" means there is none. The parent's picture stands in for a
				// clone's, except when the parent is a BIOS root, whose picture would not show the
				// selected system. A parent the driver list does not know is still tried.
				const int parent = driver_list::find(driver->parent);
				if ((parent < 0) || !(driver_list::driver(std::size_t(parent)).flags & machine_flags::IS_BIOS_ROOT))
					try_load(file, loaded, nullptr, driver->parent);
			}
			// Clearing the software here mirrors the other branch: at most one of the two is set,
			// so switching between a system and an item counts as a change.
			pictures.set_art(driver, nullptr);
			m_reload_image = false;
			arts_render_images(std::move(loaded), x1, y1, x2, y2);
		}
	}

	if (pictures.art_bitmap().valid())
		draw_snapx(x1, y1, x2, y2);
}

void menu_select_launch::arts_render_images(bitmap_argb32 &&tmp, float x1, float y1, float x2, float y2)
{
	cache &pictures = *m_shared_cache;
	bitmap_argb32 &art = pictures.art_bitmap();
	bool placeholder = false;
	if (!tmp.valid())
	{
		// Without a loaded picture the shared placeholder is shown. If that is not valid either,
		// the bitmap is emptied and arts_render draws no picture.
		const bitmap_argb32 &missing = pictures.missing_art_bitmap();
		if (!missing.valid())
		{
			art.reset();
			return;
		}
		// The placeholder is copied, since the shared one is const and tmp is what the code below
		// scales. Anything beyond 256 by 256 is clipped.
		tmp.allocate(256, 256);
		copy_into(tmp, missing, 0, 0);
		placeholder = true;
	}

	const float tb = ui().box_tb_border();
	const float line_height = ui().get_line_height();
	// The 0.02 is the sum of the two side margins draw_snapx leaves, so the bitmap is as many
	// pixels wide as the quad that shows it. Change both together.
	const float panel_width = x2 - x1 - 0.02f;
	const float panel_height = y2 - y1 - 0.02f - 3.0f * tb - 2.0f * line_height;
	const auto [target_width, target_height] = ui_target_pixels(machine());
	const int pw = std::max(int(panel_width * target_width), 0);
	const int ph = std::max(int(panel_height * target_height), 0);
	// A ratio below 1 means the picture is larger than the panel in that direction.
	const float ratio_w = float(pw) / float(tmp.width());
	const float ratio_h = float(ph) / float(tmp.height());

	int dest_width = tmp.width(), dest_height = tmp.height();
	if (ui().options().forced_4x3_snapshot() && (float(tmp.height()) / float(tmp.width()) < 0.75f) && (m_art_view == 0))
	{
		// wide snapshots are shown at 4:3
		const int stretched = int(0.75f * float(tmp.width()));
		// A 400 by 224 snapshot is treated as 400 by 300. In a panel of 800 by 450 the ratios are
		// 1.5 for the height and 2 for the width; the smaller one gives 600 by 450.
		const float ratio = std::min(float(ph) / float(stretched), ratio_w);
		dest_width = int(float(tmp.width()) * ratio);
		dest_height = int(float(stretched) * ratio);
	}
	else if ((ratio_w < 1.0f) || (ratio_h < 1.0f) || (ui().options().enlarge_snaps() && !placeholder))
	{
		// The smaller ratio fits both directions and keeps the proportions: 512 by 512 in 400 by
		// 300 becomes 300 by 300. Too large a picture is shrunk in any case; enlarging depends on
		// the option and leaves the placeholder at its own size.
		const float ratio = std::min(ratio_w, ratio_h);
		dest_width = int(float(tmp.width()) * ratio);
		dest_height = int(float(tmp.height()) * ratio);
	}

	// The bitmap covers the whole panel and not just the picture, and is at least one pixel each
	// way even when there is no room. Filling it with 0 makes the part around the picture
	// transparent.
	art.allocate(std::max(pw, 1), std::max(ph, 1));
	art.fill(0, art.cliprect());
	if ((dest_width > 0) && (dest_height > 0))
	{
		const int x = int(0.5f * float(pw) - 0.5f * float(dest_width));
		const int y = int(0.5f * float(ph) - 0.5f * float(dest_height));
		// A picture at its own size is copied pixel for pixel, which spares the resampling.
		if ((dest_width == tmp.width()) && (dest_height == tmp.height()))
		{
			copy_into(art, tmp, x, y);
		}
		else
		{
			bitmap_argb32 scaled(dest_width, dest_height);
			render_resample_argb_bitmap_hq(scaled, tmp, render_color{ 1.0f, 1.0f, 1.0f, 1.0f }, true);
			copy_into(art, scaled, x, y);
		}
	}
	// The texture gets the bitmap after the last pixel is written, with the bounds of the new
	// allocation, as its size may differ from the previous one.
	pictures.art_texture().set_bitmap(art, art.cliprect(), TEXFORMAT_ARGB32);
}

void menu_select_launch::draw_snapx(float x1, float y1, float x2, float y2)
{
	cache &pictures = *m_shared_cache;
	if (!pictures.art_bitmap().valid())
		return;
	const float tb = ui().box_tb_border();
	const float line_height = ui().get_line_height();
	// Leaves one line above for the title and one line free below. Alpha blending lets the panel's
	// background show through the transparent margins of the bitmap.
	container().add_quad(x1 + 0.01f, y1 + 2.0f * tb + line_height, x2 - 0.01f, y2 - tb - line_height, rgb_t(0xffffffff),
			&pictures.art_texture(), PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA));
}


//**************************************************************************
//  LIST ICONS
//**************************************************************************

menu_select_launch::texture_and_bitmap::texture_and_bitmap(render_manager &render)
	: m_render(&render)
	, m_texture(render.texture_alloc())
{
}

// Takes over the texture and leaves null behind, so the source's destructor does not free a
// texture that now belongs to this object.
menu_select_launch::texture_and_bitmap::texture_and_bitmap(texture_and_bitmap &&that) noexcept
	: m_render(that.m_render)
	, m_texture(std::exchange(that.m_texture, nullptr))
	, m_bitmap(std::move(that.m_bitmap))
{
}

menu_select_launch::texture_and_bitmap &menu_select_launch::texture_and_bitmap::operator=(texture_and_bitmap &&that) noexcept
{
	// Assigning an object to itself must do nothing, because the texture it is about to keep would
	// be freed first.
	if (this != &that)
	{
		// The old texture goes back to the manager it came from, so it has to be freed before
		// m_render is replaced.
		if (m_texture)
			m_render->texture_free(m_texture);
		m_render = that.m_render;
		m_texture = std::exchange(that.m_texture, nullptr);
		m_bitmap = std::move(that.m_bitmap);
	}
	return *this;
}

menu_select_launch::texture_and_bitmap::~texture_and_bitmap()
{
	// The pointer is null once the object has been moved from, and there is then nothing to free.
	if (m_texture)
		m_render->texture_free(m_texture);
}

void menu_select_launch::check_for_icons(const char *listname)
{
	// A positive answer is kept, whatever list name a later call brings; nothing here sets the
	// flag back to false.
	if (m_icons_found)
		return;
	path_iterator folders(ui().options().value("icons_directory"));
	std::string folder;
	while (folders.next(folder))
	{
		const std::string current = icon_folder(folder, listname);
		osd_printf_verbose("Checking for icons in directory %s\n", current);
		const osd::directory::ptr dir = osd::directory::open(current);
		// A folder that cannot be opened does not end the search, and the next one is tried.
		if (!dir)
			continue;
		while (const osd::directory::entry *const entry = dir->read())
		{
			const std::string_view name(entry->name);
			if (name.ends_with(".ico"))
			{
				osd_printf_verbose("Entry %s is a candidate icon file\n", entry->name);
				m_icons_found = true;
				return;
			}
			// Matches a folder called "icons" or a file such as "icons.zip", but not "icons2".
			// make_icon_paths adds the same name to the search path.
			if ((name == "icons") || name.starts_with("icons."))
			{
				osd_printf_verbose("Entry %s is a candidate icon collection\n", entry->name);
				m_icons_found = true;
				return;
			}
		}
	}
	osd_printf_verbose("No candidate icons found for %s%s\n", listname ? "software list " : "", listname ? listname : "machines");
}

std::string menu_select_launch::make_icon_paths(const char *listname) const
{
	std::string result;
	path_iterator folders(ui().options().value("icons_directory"));
	std::string folder;
	while (folders.next(folder))
	{
		// Each folder adds two places, loose files first. Folders "a;b" with the list "x" give
		// "a/x;a/x/icons;b/x;b/x/icons". An empty folder without a list name adds just "icons",
		// with no slash before it.
		const std::string current = icon_folder(folder, listname);
		if (!result.empty())
			result.push_back(';');
		result.append(current);
		if (!current.empty())
		{
			result.push_back(';');
			result.append(current);
			if (current.back() != '/')
				result.push_back('/');
		}
		result.append("icons");
	}
	osd_printf_verbose("Icon path for %s%s set to %s\n", listname ? "software list " : "", listname ? listname : "machines", result);
	return result;
}

bool menu_select_launch::scale_icon(bitmap_argb32 &&src, texture_and_bitmap &dst) const
{
	if (!src.valid())
	{
		// Emptying the bitmap removes an icon left from an earlier use of dst. The texture is not
		// updated, so the caller has to go by the false result.
		dst.bitmap().reset();
		return false;
	}
	const float aspect = container().manager().ui_aspect(&container());
	const float line_height = ui().get_line_height();
	const auto [target_width, target_height] = ui_target_pixels(machine());
	// The cell is one line high and as wide as the aspect makes it square, the same measure
	// draw_icon uses for its quad. At least one pixel is kept for a very small window.
	const int pw = std::max(int(aspect * line_height * target_width), 1);
	const int ph = std::max(int(line_height * target_height), 1);
	const float ratio = std::min(float(pw) / float(src.width()), float(ph) / float(src.height()));

	bitmap_argb32 &bitmap = dst.bitmap();
	bitmap.allocate(pw, ph);
	bitmap.fill(0, bitmap.cliprect());
	// An icon that fits is copied at its own size into the top left corner; icons are not
	// enlarged.
	if (!(ratio < 1.0f))
	{
		copy_into(bitmap, src, 0, 0);
	}
	else
	{
		// A 64 by 32 icon in a 24 by 24 cell has the ratios 0.375 and 0.75, and the smaller makes
		// it 24 by 12. The lower limit of 1 keeps a very flat icon from getting an empty bitmap.
		bitmap_argb32 scaled(std::max(int(ratio * float(src.width())), 1), std::max(int(ratio * float(src.height())), 1));
		render_resample_argb_bitmap_hq(scaled, src, render_color{ 1.0f, 1.0f, 1.0f, 1.0f }, true);
		copy_into(bitmap, scaled, 0, 0);
	}
	dst.texture()->set_bitmap(bitmap, bitmap.cliprect(), TEXFORMAT_ARGB32);
	return true;
}

bool menu_select_launch::load_icon(const std::string &searchpath, const std::string &name, texture_and_bitmap &dst) const
{
	// names from hash files and favourites are outside text
	bitmap_argb32 icon;
	// When the name is refused or the file does not open, icon stays invalid. scale_icon then
	// empties dst and returns false, so these failures need no handling of their own.
	if (is_plain_path_name(name))
	{
		emu_file file(searchpath, OPEN_FLAG_READ);
		if (file.open(name + ".ico") == osd_file::error::NONE)
		{
			// The most detailed image of the file is taken, since scale_icon can shrink it but
			// will not enlarge a small one.
			render_load_ico_highest_detail(file, icon);
			file.close();
		}
	}
	return scale_icon(std::move(icon), dst);
}

void menu_select_launch::draw_icon(int linenum, void *selectedref, float x1, float y1)
{
	// A null texture means this row has no icon, and its cell is left empty.
	render_texture *const texture = get_icon_texture(linenum, selectedref);
	if (!texture)
		return;
	const float line_height = ui().get_line_height();
	const float aspect = container().manager().ui_aspect(&container());
	container().add_quad(x1, y1, x1 + line_height * aspect, y1 + line_height, rgb_t(0xffffffff), texture, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA));
}


//**************************************************************************
//  INFORMATION PANEL
//**************************************************************************

void menu_select_launch::infos_render(float x1, float y1, float x2, float y2)
{
	const ui_software_info *software = nullptr;
	const game_driver *driver = nullptr;
	get_selection(software, driver);
	if (!software && !driver)
		return;

	const ui_colors &c = colors();
	const float aspect = container().manager().ui_aspect(&container());
	const float line_height = ui().get_line_height();
	const float tb = ui().box_tb_border();
	const float text_size = ui().options().infos_size();
	const float width = x2 - x1;
	const float gutter = 0.4f * line_height * aspect * 1.3f;
	const float ud_arrow_width = line_height * aspect;

	// Pick the entry and rebuild its page when the entry or the page changed:
	// another entry starts at page 0 with the plugin's kinds read again.
	const auto update_page = [this] (bool same_entry, std::uint16_t &view, std::uint16_t &total, const std::string &key, const auto &first_text) {
		// The view is the page asked for and m_info_page the one whose text is held. The text is
		// fetched again only when they differ or the entry is another one.
		if (same_entry && (m_info_page == int(view)))
			return;
		m_info_text.clear();
		// The stored line breaks are offsets into the old text, so they have to be found again for
		// the new one.
		m_info_wrapped = false;
		if (same_entry)
		{
			m_info_page = view;
		}
		else
		{
			m_info_page = 0;
			// view refers to the global the arrows and keys work with, so the next draw also sees
			// page 0 and does not rebuild.
			view = 0;
			m_info_page_names = dat_kind_names(key);
			// No width is negative, so this forces the titles to be measured again. The page count
			// alone would not show the change when two entries have the same number of pages but
			// other names.
			m_info_title_measures.size = -1.0f;
			// The extra page is the built-in first one: three kinds from the plugin give four
			// pages, 0 to 3.
			total = std::uint16_t(m_info_page_names.size() + 1);
		}
		// Page 0 comes from the caller's function. The plugin's kinds count from 0, so page 1
		// shows kind 0.
		if (m_info_page == 0)
			first_text();
		else
			m_info_text = dat_text(m_info_page - 1);
	};
	int total_pages;
	std::string first_page;
	if (software && (!software->start_empty || !driver))
	{
		// Forgetting the system makes a later return to it count as another entry. The comparison
		// below must come before m_info_item is overwritten, or it would always find the same
		// item.
		m_info_system = nullptr;
		const bool same = software == m_info_item;
		m_info_item = software;
		update_page(same, ui_globals::cur_sw_dats_view, ui_globals::cur_sw_dats_total, dat_software_key(*software),
				[this, software] () { m_info_text = software->usage; });
		total_pages = ui_globals::cur_sw_dats_total;
		first_page = TR("Usage");
	}
	else
	{
		m_info_item = nullptr;
		const bool same = driver == m_info_system;
		m_info_system = driver;
		update_page(same, ui_globals::curdats_view, ui_globals::curdats_total, driver->name,
				[this, driver] () { general_info(driver, m_info_text); });
		total_pages = ui_globals::curdats_total;
		first_page = TR("General Info");
	}

	// the page's name centred over the panel, with the page arrows beside it
	const auto page_name = [this, &first_page] (int page) -> const std::string & {
		// Page 0 and any number beyond the plugin's names fall back to the first page's title, so
		// the index stays within the vector.
		return ((page <= 0) || (std::size_t(page) > m_info_page_names.size())) ? first_page : m_info_page_names[page - 1];
	};
	const float y = y1 + tb;
	float oy = y + line_height;
	panel_measures &titles = m_info_title_measures;
	if ((titles.size != width) || (titles.aspect != aspect) || (m_info_title_pages != std::size_t(total_pages)))
	{
		titles.size = width;
		titles.aspect = aspect;
		m_info_title_pages = std::size_t(total_pages);
		titles.names_width = 0.0f;
		for (int page = 0; page < total_pages; ++page)
			titles.names_width = std::max(titles.names_width, text_width(ui(), container(), page_name(page), x1, y, width, text_justify::CENTER, 1.0f));
	}
	float title_width = titles.names_width;
	title_width += 0.01f;
	title_width += 2.0f * gutter;

	rgb_t fgcolor = c.text_color();
	rgb_t bgcolor = c.text_bg_color();
	if (get_focus() == focus_area::VIEW)
	{
		fgcolor = FOCUS_FG;
		bgcolor = FOCUS_BG;
	}
	float title_size = 1.0f;
	if (title_width > width)
	{
		title_size = (width - 2.0f * gutter) / title_width;
		title_width *= title_size;
	}
	// The background differs from the default when the title has the focus, so the box is drawn
	// for the focused title.
	if (bgcolor != c.text_bg_color())
	{
		ui().draw_textured_box(container(), x1 + 0.5f * (width - title_width), y, x1 + 0.5f * (width + title_width), oy,
				bgcolor, FOCUS_BORDER, state()->hilight_texture(), TEXTURED_BOX_FLAGS);
	}
	ui().draw_text_full(container(), page_name(m_info_page).c_str(), x1, y, width, text_justify::CENTER, word_wrapping::NEVER,
			draw_mode::NORMAL, fgcolor, bgcolor, nullptr, nullptr, title_size);
	draw_common_arrow(x1, y, x2, y2, m_info_page, 0, total_pages - 1, title_width);

	// the layout directive of the text's first line
	char justify = 'l';
	// "#j" and a letter choose the layout. 'f' wraps at nearly the full container width and 'p' at
	// the panel's, and both shrink lines that are still too wide; '2' sets two columns split at a
	// tab. Other letters, or no directive, give plain wrapped text.
	if ((m_info_text.size() > 2) && (m_info_text[0] == '#') && (m_info_text[1] == 'j'))
		justify = m_info_text[2];

	// the text is wrapped again only when it, the width or the size changes
	const float usable = width - 2.0f * gutter;
	// For 'f' the lines are broken as if the whole container width were free, which keeps wide
	// tables together. The drawing below then shrinks each line to the panel.
	const float wrap_width = (justify == 'f') ? (1.0f - 2.0f * gutter) : usable;
	if (!m_info_wrapped || (m_info_wrap_width != wrap_width) || (m_info_wrap_size != text_size) || (m_info_wrap_aspect != aspect))
	{
		m_info_wrapped = true;
		m_info_wrap_width = wrap_width;
		m_info_wrap_size = text_size;
		m_info_wrap_aspect = aspect;
		m_info_xstart.clear();
		m_info_xend.clear();
		if (justify == 'f')
			ui().wrap_text(container(), m_info_text.c_str(), 0.0f, 0.0f, wrap_width, m_info_xstart, m_info_xend, text_size);
		else
			ui().wrap_text(container(), m_info_text.c_str(), x1, y, wrap_width, m_info_xstart, m_info_xend, text_size);
	}
	const std::vector<int> &xstart = m_info_xstart, &xend = m_info_xend;
	// Taking the smaller size keeps a line number valid in both vectors.
	m_info_total_lines = int(std::min(xstart.size(), xend.size()));

	// Whole rows only: 0.5 of free height with rows of 0.04 at size 0.75 takes 0.5 / 0.03, so 16
	// rows. The clamp below covers a short text and a panel with no height left.
	int lines = int(std::floor((y2 - oy) / (line_height * text_size)));
	lines = std::max(std::min(lines, m_info_total_lines), 0);
	if (m_info_top_line < 0)
		m_info_top_line = 0;
	// Keeps the last page full. With 50 lines and 16 rows, a top line of 40 goes back to 34. The
	// result cannot be negative, since lines is at most the total.
	if (m_info_top_line + lines >= m_info_total_lines)
		m_info_top_line = m_info_total_lines - lines;

	// Set before the rows are drawn, so that draw_info_arrow can replace it with a page target
	// when the mouse is on an arrow row.
	if (m_mouse_hit && (m_mouse_x >= x1 + gutter) && (m_mouse_x < x2 - gutter) && (m_mouse_y >= oy) && (m_mouse_y < y2))
		m_hover = INFO_TEXT;

	const std::string &text = m_info_text;
	for (int k = 0; k < lines; ++k)
	{
		const int line = m_info_top_line + k;
		// Offsets are forced into the text, and the end to no less than the start, so the view
		// below cannot reach outside the string.
		const std::size_t start = std::min<std::size_t>(std::size_t(std::max(xstart[line], 0)), text.size());
		const std::size_t end = std::clamp<std::size_t>(std::size_t(std::max(xend[line], 0)), start, text.size());
		const std::string_view view(text.data() + start, end - start);
		// the directive's line is not shown and takes no room
		if (!view.empty() && (view[0] == '#'))
			continue;
		if ((k == 0) && (m_info_top_line != 0))
		{
			draw_info_arrow(0, x1, x2, oy, line_height, text_size, ud_arrow_width);
		}
		else if ((k == lines - 1) && (line != m_info_total_lines - 1))
		{
			draw_info_arrow(1, x1, x2, oy, line_height, text_size, ud_arrow_width);
		}
		else if (justify == '2')
		{
			// The text before the tab goes to the left edge and the rest to the right edge. A line
			// without a tab has an empty left part and is drawn at the right.
			const std::size_t tab = view.find('\t');
			const std::string left(tab == std::string_view::npos ? std::string_view() : view.substr(0, tab));
			const std::string right(tab == std::string_view::npos ? view : view.substr(tab + 1));
			const float left_width = text_width(ui(), container(), left, 0.0f, 0.0f, 1.0f, text_justify::LEFT, text_size);
			const float right_width = text_width(ui(), container(), right, 0.0f, 0.0f, 1.0f, text_justify::LEFT, text_size);
			float size = text_size;
			// Both parts shrink by one factor so that they do not overlap: widths of 0.3 and 0.2
			// in a usable 0.4 are drawn at 0.8 of the size.
			if (left_width + right_width > usable)
				size = text_size * usable / (left_width + right_width);
			ui().draw_text_full(container(), left.c_str(), x1 + gutter, oy, usable, text_justify::LEFT, word_wrapping::TRUNCATE,
					draw_mode::NORMAL, c.text_color(), c.text_bg_color(), nullptr, nullptr, size);
			ui().draw_text_full(container(), right.c_str(), x1 + gutter, oy, usable, text_justify::RIGHT, word_wrapping::TRUNCATE,
					draw_mode::NORMAL, c.text_color(), c.text_bg_color(), nullptr, nullptr, size);
		}
		else
		{
			const std::string shown(view);
			float size = text_size;
			if ((justify == 'f') || (justify == 'p'))
			{
				const float shown_width = text_width(ui(), container(), shown, 0.0f, 0.0f, 1.0f, text_justify::LEFT, text_size);
				if (shown_width > usable)
					size = text_size * usable / shown_width;
			}
			ui().draw_text_full(container(), shown.c_str(), x1 + gutter, oy, width, text_justify::LEFT, word_wrapping::TRUNCATE,
					draw_mode::NORMAL, c.text_color(), c.text_bg_color(), nullptr, nullptr, size);
		}
		oy += line_height * text_size;
	}

	// Counts the rows that hold text and leaves out the arrow rows: 16 rows with both arrows give
	// 14. It depends on the same two conditions that put the arrows there, so they have to change
	// together.
	m_info_visible_lines = lines - ((m_info_top_line != 0) ? 1 : 0) - ((m_info_top_line + lines != m_info_total_lines) ? 1 : 0);
}

void menu_select_launch::inkey_dats()
{
	const ui_software_info *software = nullptr;
	const game_driver *driver = nullptr;
	get_selection(software, driver);
	if (software)
	{
		// A record that starts the system without media opens the system's own view, provided
		// there is data for it. Otherwise the item is tried below like any other software.
		if (software->start_empty && software->driver && dat_check(software->driver->name))
		{
			stack_push<menu_dats_view>(ui(), container(), software->driver);
			return;
		}
		// Usage text alone is enough to open the view, even when the plugin has nothing for the
		// item.
		if (dat_check(dat_software_key(*software)) || !software->usage.empty())
			stack_push<menu_dats_view>(ui(), container(), software, driver);
	}
	else if (driver && dat_check(driver->name))
	{
		stack_push<menu_dats_view>(ui(), container(), driver);
	}
}

} // namespace ui
