#include "ui/menu.h"

#include "ui/mainmenu.h"
#include "ui/ui.h"

#include "cheat.h"
#include "language.h"
#include "vexomain.h"

#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendutil.h"
#include "video/video.h"

#include "corestr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

extern const game_driver driver____empty;

namespace ui {

namespace {

using text_justify = text_layout::text_justify;
using word_wrapping = text_layout::word_wrapping;
using draw_mode = vexo_ui_manager::draw_mode;

constexpr u32 BLEND_ALPHA = 0x100;
constexpr u32 HIGHLIGHT_FLAGS = 0x204100;
constexpr u32 ARROW_FLAGS = 0x200100;
constexpr u32 ARROW_UP = 0, ARROW_DOWN = 2, ARROW_LEFT = 4, ARROW_RIGHT = 5;
constexpr float LINE_WIDTH = 0.002f;
constexpr rgb_t RED_BOX_COLOR = rgb_t(0xf0601010);
constexpr rgb_t ON_COLOR = rgb_t(0xff00ff00), OFF_COLOR = rgb_t(0xffff0000), AUTO_COLOR = rgb_t(0xffffff00);
constexpr u32 UNSELECTABLE_FLAGS = menu::FLAG_MULTILINE | menu::FLAG_DISABLED;

bool is_placeholder_system(running_machine &machine)
{
	return &machine.system() == &driver____empty;
}

// the sizes every drawing step derives from the line height
struct menu_metrics
{
	menu_metrics(vexo_ui_manager &mui, render_container &container)
		: line_height(mui.get_line_height())
		, aspect(container.manager().ui_aspect(&container))
		, lr(mui.box_lr_border(container))
		, tb(mui.box_tb_border())
		, lr_arrow_width(0.4f * line_height * aspect)
		, ud_arrow_width(line_height * aspect)
		, gutter(1.3f * lr_arrow_width)
	{
	}

	float line_height, aspect, lr, tb, lr_arrow_width, ud_arrow_width, gutter;
};

} // anonymous namespace

std::map<running_machine *, std::shared_ptr<menu::global_state> > menu::s_global_states;
std::mutex menu::s_global_state_guard;


//**************************************************************************
//  GLOBAL STATE
//**************************************************************************

menu::global_state::global_state(running_machine &machine, const ui_options &options)
	: widgets_manager(machine)
	, m_machine(machine)
	, m_bgrnd_texture(machine.render().texture_alloc(render_texture::hq_scale), texture_deleter(machine.render()))
{
	m_colors.refresh(options);
	if (!options.use_background_image() || !is_placeholder_system(machine))
		return;

	m_bgrnd_bitmap = std::make_unique<bitmap_argb32>(0, 0);
	emu_file backgroundfile(".", OPEN_FLAG_READ);
	render_load_jpeg(*m_bgrnd_bitmap, backgroundfile, nullptr, "background.jpg");
	if (!m_bgrnd_bitmap->valid())
		render_load_png(*m_bgrnd_bitmap, backgroundfile, nullptr, "background.png");
	if (!m_bgrnd_bitmap->valid())
	{
		m_bgrnd_bitmap->reset();
		return;
	}
	m_bgrnd_texture->set_bitmap(*m_bgrnd_bitmap, m_bgrnd_bitmap->cliprect(), TEXFORMAT_ARGB32);
}

menu::global_state::~global_state()
{
	stack_reset();
	clear_free_list();
	for (const cleanup_callback &callback : m_cleanup_callbacks)
		callback(m_machine);
	m_bgrnd_texture.reset();
	m_bgrnd_bitmap.reset();
	m_cleanup_callbacks.clear();
}

void menu::global_state::stack_push(std::unique_ptr<menu> &&newmenu)
{
	newmenu->m_parent = std::move(m_stack_top);
	m_stack_top = std::move(newmenu);
	m_stack_top->reset(reset_options::SELECT_FIRST);
	m_machine.ui_input().reset();
}

void menu::global_state::stack_pop()
{
	if (!m_stack_top)
		return;
	std::unique_ptr<menu> popped = std::move(m_stack_top);
	m_stack_top = std::move(popped->m_parent);
	popped->m_parent = std::move(m_free_list);
	m_free_list = std::move(popped);
	m_machine.ui_input().reset();
}

void menu::global_state::stack_reset()
{
	while (m_stack_top)
		stack_pop();
}

void menu::global_state::clear_free_list()
{
	// unlinked first so that no destructor walks the chain, then destroyed in
	// the order they were popped: an emptied stack goes from the top, and a
	// menu's destructor that tells its opener finds the opener still there
	std::vector<std::unique_ptr<menu> > popped;
	while (m_free_list)
	{
		std::unique_ptr<menu> next = std::move(m_free_list->m_parent);
		popped.push_back(std::move(m_free_list));
		m_free_list = std::move(next);
	}
	while (!popped.empty())
		popped.pop_back();
}

bool menu::global_state::stack_has_special_main_menu() const
{
	for (const menu *m = m_stack_top.get(); m; m = m->m_parent.get())
		if (m->is_special_main_menu())
			return true;
	return false;
}


//**************************************************************************
//  MACHINE LIFE AND THE HANDLER
//**************************************************************************

void menu::init(running_machine &machine, ui_options &options)
{
	std::lock_guard<std::mutex> guard(s_global_state_guard);
	auto state = std::make_shared<global_state>(machine, options);
	const auto [existing, inserted] = s_global_states.emplace(&machine, state);
	if (inserted)
	{
		machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&menu::exit, &machine));
		return;
	}
	existing->second->stack_reset();
}

void menu::exit(running_machine &machine)
{
	std::shared_ptr<global_state> state = get_global_state(machine);
	if (state)
	{
		state->stack_reset();
		state->clear_free_list();
	}
	std::lock_guard<std::mutex> guard(s_global_state_guard);
	s_global_states.erase(&machine);
}

std::shared_ptr<menu::global_state> menu::get_global_state(running_machine &machine)
{
	std::lock_guard<std::mutex> guard(s_global_state_guard);
	const auto found = s_global_states.find(&machine);
	return (found != s_global_states.end()) ? found->second : nullptr;
}

void menu::stack_push(std::unique_ptr<menu> &&newmenu)
{
	const std::shared_ptr<global_state> state = newmenu->m_global_state;
	state->stack_push(std::move(newmenu));
}

void menu::stack_pop()
{
	m_global_state->stack_pop();
}

u32 menu::ui_handler(render_container &container, vexo_ui_manager &mui)
{
	const std::shared_ptr<global_state> state = get_global_state(mui.machine());
	if (!state->stack_top())
		state->stack_push(std::make_unique<menu_main>(mui, container));

	state->stack_top()->do_handle();
	state->clear_free_list();

	if (mui.is_menu_active())
	{
		if (!state->stack_top())
			return HANDLER_CANCEL;
		if (mui.machine().ui_input().pressed(IPT_UI_CONFIGURE) && !state->stack_has_special_main_menu())
			return HANDLER_CANCEL;
	}
	return 0;
}

void menu::do_handle()
{
	if (m_items.size() < 2)
		populate(m_customtop, m_custombottom);
	handle();
}


//**************************************************************************
//  CONSTRUCTION AND ROWS
//**************************************************************************

menu::menu(vexo_ui_manager &mui, render_container &container)
	: m_global_state(get_global_state(mui.machine()))
	, m_ui(mui)
	, m_container(container)
{
	reset(reset_options::SELECT_FIRST);
	m_top_line = 0;
	m_hover = int(m_items.size()) + 1;
}

menu::~menu() = default;

running_machine &menu::machine() const
{
	return m_ui.machine();
}

bool menu::is_selectable(const menu_item &item)
{
	return !(item.flags & UNSELECTABLE_FLAGS) && (item.type != menu_item_type::SEPARATOR);
}

void menu::reset(reset_options options)
{
	m_resetpos = 0;
	m_resetref = nullptr;
	if (options == reset_options::REMEMBER_POSITION)
		m_resetpos = m_selected;
	else if (options == reset_options::REMEMBER_REF)
		m_resetref = get_selection_ref();

	m_items.clear();
	m_visible_items = 0;
	m_selected = 0;
	m_widths_line_height = -1.0f;

	const bool full_ui = machine().options().ui() != emu_options::UI_SIMPLE;
	const u32 both_arrows = FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW;
	if (!m_parent)
		item_append(TR("Return to Machine"), std::string(), 0, nullptr);
	else if (m_parent->is_special_main_menu())
		item_append(TR("Exit"), std::string(), full_ui ? both_arrows : 0, nullptr);
	else if (full_ui && m_global_state->stack_has_special_main_menu())
		item_append(TR("Return to Previous Menu"), std::string(), both_arrows, nullptr);
	else
		item_append(TR("Return to Previous Menu"), std::string(), 0, nullptr);
}

void menu::repopulate(reset_options options)
{
	reset(options);
	populate(m_customtop, m_custombottom);
}

void menu::item_append(std::string &&text, std::string &&subtext, u32 flags, void *ref, menu_item_type type)
{
	const int index = m_items.empty() ? 0 : int(m_items.size()) - 1;
	menu_item item;
	item.text = std::move(text);
	item.subtext = std::move(subtext);
	item.flags = flags;
	item.ref = ref;
	item.type = type;
	m_items.insert(m_items.begin() + index, std::move(item));
	m_widths_line_height = -1.0f;

	if (index == m_resetpos)
		m_selected = index;
	else if (m_resetref && m_resetref == ref)
		m_selected = index;
	// the trailing row keeps a remembered last position
	if (m_resetpos == int(m_items.size()) - 1)
		m_selected = int(m_items.size()) - 1;
}

void menu::item_append(const std::string &text, const std::string &subtext, u32 flags, void *ref, menu_item_type type)
{
	item_append(std::string(text), std::string(subtext), flags, ref, type);
}

void menu::item_append(const menu_item &item)
{
	item_append(item.text, item.subtext, item.flags, item.ref, item.type);
}

void menu::item_append(menu_item_type type, u32 flags)
{
	if (type == menu_item_type::SEPARATOR)
		item_append(std::string("---"), std::string(), flags, nullptr, menu_item_type::SEPARATOR);
}

void menu::item_append_on_off(const std::string &text, bool state, u32 flags, void *ref, menu_item_type type)
{
	std::string value = state ? TR("On") : TR("Off");
	if (flags & FLAG_DISABLED)
		item_append(std::string(text), std::move(value), flags, nullptr, type);
	else
		item_append(std::string(text), std::move(value), flags | (state ? FLAG_LEFT_ARROW : FLAG_RIGHT_ARROW), ref, type);
}


//**************************************************************************
//  SELECTION
//**************************************************************************

void *menu::get_selection_ref() const
{
	return (m_selected >= 0 && m_selected < int(m_items.size())) ? m_items[m_selected].ref : nullptr;
}

void menu::set_selection(void *ref)
{
	m_selected = -1;
	for (std::size_t i = 0; i < m_items.size(); ++i)
	{
		if (m_items[i].ref == ref)
		{
			m_selected = int(i);
			return;
		}
	}
}

void menu::select_first_item()
{
	m_top_line = 0;
	m_selected = 0;
	validate_selection(1);
}

void menu::select_last_item()
{
	m_top_line = int(m_items.size()) - 1;
	m_selected = int(m_items.size()) - 1;
	validate_selection(-1);
}

void menu::validate_selection(int direction)
{
	const int count = int(m_items.size());
	if (count == 0)
		return;
	if (m_selected < 0)
		m_selected = 0;
	else if (m_selected >= count)
		m_selected = count - 1;
	// bounded, in case no row can be selected
	for (int tries = 0; tries < count && !is_selectable(m_items[m_selected]); ++tries)
		m_selected = (m_selected + direction + count) % count;
}


//**************************************************************************
//  DRAWING
//**************************************************************************

void menu::update_widths(float line_height, float gutter)
{
	if (m_widths_line_height == line_height && m_row_widths.size() == m_items.size())
		return;
	m_row_widths.resize(m_items.size());
	m_widest_row = 0.0f;
	for (std::size_t i = 0; i < m_items.size(); ++i)
	{
		const menu_item &item = m_items[i];
		float width = m_ui.get_string_width(item.text.c_str()) + 2.0f * gutter;
		if (!item.subtext.empty())
			width += 2.0f * gutter + m_ui.get_string_width(item.subtext.c_str());
		m_row_widths[i] = width;
		m_widest_row = std::max(m_widest_row, width);
	}
	m_widths_line_height = line_height;
}

void menu::draw(u32 flags)
{
	const menu_metrics m(m_ui, m_container);
	const int count = int(m_items.size());

	if (m_ui.show_fps_counter())
	{
		m_ui.draw_text_full(m_container, machine().video().speed_text().c_str(), 0.0f, 0.0f, 1.0f,
				text_justify::RIGHT, word_wrapping::WORD, draw_mode::OPAQUE, rgb_t(0xffffffff), rgb_t(0xff000000));
	}
	if (is_placeholder_system(machine()) && !(flags & PROCESS_NOIMAGE))
		draw_background();

	update_widths(m.line_height, m.gutter);
	float visible_width = m_widest_row + 0.01f;
	float visible_main_menu_height = float(count) * m.line_height + 0.01f;
	if (visible_width + 2.0f * m.lr > 1.0f)
		visible_width = 1.0f - 2.0f * m.lr;
	if (m_customtop + m_custombottom + visible_main_menu_height + 2.0f * m.tb > 1.0f)
		visible_main_menu_height = 1.0f - 2.0f * m.tb - (m_customtop + m_custombottom);

	m_visible_lines = std::clamp(int(std::floor(visible_main_menu_height / m.line_height)), 0, count);
	visible_main_menu_height = float(m_visible_lines) * m.line_height;

	const float visible_left = (1.0f - visible_width) * 0.5f;
	const float visible_top = (1.0f - visible_main_menu_height - (m_customtop + m_custombottom)) * 0.5f + m_customtop;
	const float x1 = visible_left - m.lr;
	const float y1 = visible_top - m.tb;
	const float x2 = visible_left + visible_width + m.lr;
	const float y2 = visible_top + visible_main_menu_height + m.tb;
	if (!(flags & PROCESS_CUSTOM_ONLY))
		m_ui.draw_outlined_box(m_container, x1, y1, x2, y2, colors().background_color());

	if (m_top_line < 0 || m_selected == 0)
		m_top_line = 0;
	if (m_selected >= m_top_line + m_visible_lines)
		m_top_line = m_selected - m_visible_lines / 2;
	if (m_top_line > count - m_visible_lines || m_selected == count - 1)
		m_top_line = count - m_visible_lines;

	const bool show_top_arrow = (count > m_visible_lines) && (m_top_line > 0);
	const bool show_bottom_arrow = (count > m_visible_lines) && (m_top_line + m_visible_lines < count);
	m_visible_items = m_visible_lines - (show_top_arrow ? 1 : 0) - (show_bottom_arrow ? 1 : 0);

	if (!(flags & (PROCESS_CUSTOM_ONLY | PROCESS_NOINPUT)))
		map_mouse();
	else
		ignore_mouse();

	m_hover = count + 1;
	bool value_popup = false;
	if (!(flags & PROCESS_CUSTOM_ONLY))
	{
		for (int line = 0; line < m_visible_lines; ++line)
		{
			const bool arrow_up = (line == 0) && show_top_arrow;
			const bool arrow_down = (line == m_visible_lines - 1) && show_bottom_arrow;
			const row_geometry geometry{ visible_left, visible_top, visible_width, x1, x2, m.line_height, m.gutter, m.ud_arrow_width };
			draw_row(m_top_line + line, line, geometry, arrow_up ? ARROW_UP_ROW : arrow_down ? ARROW_DOWN_ROW : PLAIN_ROW, value_popup);
		}
	}

	if (value_popup)
		draw_value_popup(visible_left, visible_top, visible_width, visible_main_menu_height, m.line_height);

	void *const selectedref = (m_selected >= 0 && m_selected < count) ? m_items[m_selected].ref : nullptr;
	custom_render(selectedref, m_customtop, m_custombottom, x1, y1, x2, y2);
}

void menu::draw_row(int row, int line, const row_geometry &g, int kind, bool &value_popup)
{
	const menu_item &item = m_items[row];
	const ui_colors &c = colors();
	const float line_height = g.line_height;
	const float gutter = g.gutter;
	const float visible_left = g.visible_left;
	const float visible_width = g.visible_width;
	const float line_y0 = g.visible_top + float(line) * line_height;
	const float line_y1 = line_y0 + line_height;
	const float effective_left = visible_left + gutter;
	const float effective_width = visible_width - 2.0f * gutter;
	const float line_x0 = g.x1 + 0.001f;
	const float line_x1 = g.x2 - 0.001f;
	const float lr = m_ui.box_lr_border(m_container);
	const float lr_arrow_width = gutter / 1.3f;

	rgb_t fgcolor = c.text_color();
	rgb_t bgcolor = c.text_bg_color();
	rgb_t fgcolor2 = c.subitem_color();
	rgb_t fgcolor3 = c.clone_color();

	if (m_mouse_hit && (line_x0 <= m_mouse_x) && (m_mouse_x < line_x1) && (line_y0 <= m_mouse_y) && (m_mouse_y < line_y1) && is_selectable(item))
		m_hover = row;
	if (row == m_selected)
	{
		fgcolor = fgcolor2 = fgcolor3 = c.selected_color();
		bgcolor = c.selected_bg_color();
	}
	else if (row == m_hover)
	{
		fgcolor = fgcolor2 = fgcolor3 = c.mouseover_color();
		bgcolor = c.mouseover_bg_color();
	}
	if (bgcolor != c.text_bg_color())
		highlight(line_x0, line_y0, line_x1, line_y1, bgcolor);

	// an arrow line stands in for its row, hovered only when the row could be
	if (kind != PLAIN_ROW)
	{
		const float centre = 0.5f * (g.x1 + g.x2);
		draw_arrow(centre - 0.5f * g.ud_arrow_width, line_y0 + 0.25f * line_height,
				centre + 0.5f * g.ud_arrow_width, line_y0 + 0.75f * line_height,
				fgcolor, (kind == ARROW_UP_ROW) ? ARROW_UP : ARROW_DOWN);
		if (m_hover == row)
			m_hover = (kind == ARROW_UP_ROW) ? HOVER_ARROW_UP : HOVER_ARROW_DOWN;
		return;
	}

	const float mid_y = line_y0 + 0.5f * line_height;
	if (item.type == menu_item_type::SEPARATOR)
	{
		m_container.add_line(visible_left, mid_y, visible_left + visible_width, mid_y, LINE_WIDTH, c.border_color(), BLEND_ALPHA);
		return;
	}
	if (item.subtext.empty())
	{
		if (item.flags & FLAG_HEADING)
		{
			const float half = (visible_width - m_ui.get_string_width(item.text.c_str())) * 0.5f;
			m_container.add_line(visible_left, mid_y, visible_left + half - lr, mid_y, LINE_WIDTH, c.border_color(), BLEND_ALPHA);
			m_container.add_line(visible_left + visible_width - half + lr, mid_y, visible_left + visible_width, mid_y, LINE_WIDTH, c.border_color(), BLEND_ALPHA);
		}
		m_ui.draw_text_full(m_container, item.text.c_str(), effective_left, line_y0, effective_width,
				text_justify::CENTER, word_wrapping::TRUNCATE, draw_mode::NORMAL, fgcolor, bgcolor);
		return;
	}

	float item_width = 0.0f;
	m_ui.draw_text_full(m_container, item.text.c_str(), effective_left, line_y0, effective_width,
			text_justify::LEFT, word_wrapping::TRUNCATE, draw_mode::NORMAL, fgcolor, bgcolor, &item_width);

	float subitem_width = 0.0f;
	if (item.flags & FLAG_COLOR_BOX)
	{
		const rgb_t color(u32(std::strtoul(item.subtext.c_str(), nullptr, 16)));
		subitem_width = m_ui.get_string_width("FF00FF00");
		m_ui.draw_outlined_box(m_container, effective_left + effective_width - subitem_width, line_y0,
				effective_left + effective_width, line_y1, color);
	}
	else
	{
		item_width += 2.0f * gutter;
		const char *subitem_text = item.subtext.c_str();
		if (m_ui.get_string_width(subitem_text) > effective_width - item_width)
		{
			subitem_text = "...";
			if (row == m_selected)
				value_popup = true;
		}
		if (!core_stricmp(subitem_text, TR("On")))
			fgcolor2 = ON_COLOR;
		else if (!core_stricmp(subitem_text, TR("Off")))
			fgcolor2 = OFF_COLOR;
		else if (!core_stricmp(subitem_text, TR("Auto")))
			fgcolor2 = AUTO_COLOR;
		m_ui.draw_text_full(m_container, subitem_text, effective_left + item_width, line_y0, effective_width - item_width,
				text_justify::RIGHT, word_wrapping::TRUNCATE, draw_mode::NORMAL,
				(item.flags & FLAG_INVERT) ? fgcolor3 : fgcolor2, bgcolor, &subitem_width);
	}

	if (row != m_selected)
		return;
	if (item.flags & FLAG_LEFT_ARROW)
	{
		const float left = effective_left + effective_width - subitem_width - gutter;
		draw_arrow(left, line_y0 + 0.1f * line_height, left + lr_arrow_width, line_y0 + 0.9f * line_height, fgcolor, ARROW_LEFT);
	}
	if (item.flags & FLAG_RIGHT_ARROW)
	{
		const float right = effective_left + effective_width + gutter;
		draw_arrow(right - lr_arrow_width, line_y0 + 0.1f * line_height, right, line_y0 + 0.9f * line_height, fgcolor, ARROW_RIGHT);
	}
}

void menu::draw_value_popup(float visible_left, float visible_top, float visible_width, float visible_height, float line_height)
{
	const menu_item &item = m_items[m_selected];
	const ui_colors &c = colors();
	const float lr = m_ui.box_lr_border(m_container);
	const float tb = m_ui.box_tb_border();
	const float line_y = visible_top + float(m_selected - m_top_line) * line_height;

	float width = 0.0f, height = 0.0f;
	m_ui.draw_text_full(m_container, item.subtext.c_str(), 0.0f, 0.0f, visible_width * 0.75f,
			text_justify::RIGHT, word_wrapping::WORD, draw_mode::NONE, c.selected_color(), c.selected_bg_color(), &width, &height);
	const float target_x = visible_left + visible_width - width - lr;
	float target_y = line_y + line_height + tb;
	// below the line unless the box would leave the row area
	if (target_y + height + tb > visible_top + visible_height)
		target_y = line_y - height - tb;

	m_ui.draw_outlined_box(m_container, target_x - lr, target_y - tb, target_x + width + lr, target_y + height + tb,
			(item.flags & FLAG_INVERT) ? c.selected_bg_color() : c.background_color());
	m_ui.draw_text_full(m_container, item.subtext.c_str(), target_x, target_y, width,
			text_justify::RIGHT, word_wrapping::WORD, draw_mode::NORMAL, c.selected_color(), c.selected_bg_color());
}

void menu::custom_render(void *, float, float, float, float, float, float)
{
}

void menu::draw_text_box()
{
	const menu_metrics m(m_ui, m_container);
	const ui_colors &c = colors();
	const menu_item &text_item = m_items[0];
	const menu_item &button = m_items[1];
	const float aw = m.lr_arrow_width;

	float width = 0.0f, height = 0.0f;
	m_ui.draw_text_full(m_container, text_item.text.c_str(), 0.0f, 0.0f, 1.0f - 2.0f * m.lr - 2.0f * aw,
			text_justify::LEFT, word_wrapping::WORD, draw_mode::NONE, c.text_color(), c.text_bg_color(), &width, &height);
	height += 2.0f * m.line_height;
	if (height > 1.0f - 2.0f * m.tb)
		height = std::floor((1.0f - 2.0f * m.tb) / m.line_height) * m.line_height;
	width = std::max(width, m_ui.get_string_width(button.text.c_str()) + 2.0f * aw);

	float x = std::max(m.lr + aw, 0.5f - width * 0.5f);
	if (x + width + aw + m.lr > 1.0f)
		x = 1.0f - m.lr - aw - width;
	float y = std::max(m.tb, 0.5f - height * 0.5f);
	if (y + height + m.tb > 1.0f)
		y = 1.0f - m.tb - height;

	m_ui.draw_outlined_box(m_container, x - m.lr - aw, y - m.tb, x + width + aw + m.lr, y + height + m.tb,
			(text_item.flags & FLAG_RED_BOX) ? RED_BOX_COLOR : c.background_color());
	m_ui.draw_text_full(m_container, text_item.text.c_str(), x, y, width,
			text_justify::LEFT, word_wrapping::WORD, draw_mode::NORMAL, c.text_color(), c.text_bg_color());

	highlight(x + 0.001f, y + height - m.line_height, x + width - 0.001f, y + height, c.selected_bg_color());
	m_ui.draw_text_full(m_container, button.text.c_str(), x, y + height - m.line_height, width,
			text_justify::CENTER, word_wrapping::TRUNCATE, draw_mode::NORMAL, c.selected_color(), c.selected_bg_color());

	// a click anywhere acts on the button
	m_hover = int(m_items.size()) - 1;
}

void menu::highlight(float x0, float y0, float x1, float y1, rgb_t color)
{
	m_container.add_quad(x0, y0, x1, y1, color, m_global_state->hilight_texture(), HIGHLIGHT_FLAGS);
}

void menu::draw_arrow(float x0, float y0, float x1, float y1, rgb_t color, u32 orientation)
{
	m_container.add_quad(x0, y0, x1, y1, color, m_global_state->arrow_texture(), orientation | ARROW_FLAGS);
}

void menu::draw_background()
{
	const bitmap_argb32 *const bitmap = m_global_state->bgrnd_bitmap();
	if (m_ui.options().use_background_image() && bitmap && bitmap->valid())
		m_container.add_quad(0.0f, 0.0f, 1.0f, 1.0f, rgb_t(0xffffffff), m_global_state->bgrnd_texture(), BLEND_ALPHA);
}

void menu::extra_text_position(float origx1, float origx2, float origy, float yspan, text_layout &layout, int direction,
		float &x1, float &y1, float &x2, float &y2)
{
	const float lr = m_ui.box_lr_border(m_container);
	const float tb = m_ui.box_tb_border();
	const float width = std::max(layout.actual_width() + 2.0f * lr, origx2 - origx1);
	x1 = 0.5f - width * 0.5f;
	x2 = x1 + width;
	const float far = origy + yspan * float(direction);
	const float near = origy + tb * float(direction);
	y1 = std::min(far, near);
	y2 = std::max(far, near);
}

void menu::extra_text_draw_box(float origx1, float origx2, float origy, float yspan, const char *text, int direction)
{
	text_layout layout = m_ui.create_layout(m_container, 1.0f, text_justify::LEFT, word_wrapping::WORD);
	text_layout::char_style style;
	style.fgcolor = rgb_t(0xffffffff);
	style.bgcolor = rgb_t(0x00000000);
	style.size = 1.0f;
	layout.add_text(text, style);

	float x1, y1, x2, y2;
	extra_text_position(origx1, origx2, origy, yspan, layout, direction, x1, y1, x2, y2);
	m_ui.draw_outlined_box(m_container, x1, y1, x2, y2, colors().background_color());
	layout.emit(m_container, x1 + m_ui.box_lr_border(m_container), y1 + m_ui.box_tb_border());
}

void menu::extra_text_render(float top, float bottom, float origx1, float origy1, float origx2, float origy2,
		const char *header, const char *footer)
{
	if (header && *header)
		extra_text_draw_box(origx1, origx2, origy1, top, header, -1);
	if (footer && *footer)
		extra_text_draw_box(origx1, origx2, origy2, bottom, footer, +1);
}

void menu::map_mouse()
{
	ignore_mouse();
	s32 x = 0, y = 0;
	bool button = false;
	render_target *const target = machine().ui_input().find_mouse(&x, &y, &button);
	m_mouse_button = button;
	if (target && target->map_point_container(x, y, m_container, m_mouse_x, m_mouse_y))
		m_mouse_hit = true;
}

void menu::ignore_mouse()
{
	m_mouse_hit = false;
	m_mouse_button = false;
	m_mouse_x = -1.0f;
	m_mouse_y = -1.0f;
}


//**************************************************************************
//  EVENTS AND KEYS
//**************************************************************************

const menu::event *menu::process(u32 flags, float, float)
{
	m_event.iptkey = 0;
	validate_selection(1);

	if (m_items.size() > 1 && (m_items[0].flags & FLAG_MULTILINE))
		draw_text_box();
	else
		draw(flags);

	if (!(flags & (PROCESS_NOKEYS | PROCESS_NOINPUT)))
	{
		handle_events(flags, m_event);
		if (m_event.iptkey == 0)
			handle_keys(flags, m_event.iptkey);
	}

	if (m_event.iptkey != 0 && m_selected >= 0 && m_selected < int(m_items.size()))
	{
		m_event.itemref = m_items[m_selected].ref;
		m_event.type = m_items[m_selected].type;
		return &m_event;
	}
	return nullptr;
}

bool menu::exclusive_input_pressed(int &iptkey, int key, int repeat)
{
	if (iptkey != 0)
		return false;
	if (!machine().ui_input().pressed_repeat(key, repeat))
		return false;
	iptkey = key;
	return true;
}

// one step towards the top: the view follows the selection
void menu::scroll_up(int amount)
{
	if (m_top_line != 0 && m_top_line >= m_selected)
		m_top_line -= 1;
	if (m_top_line >= m_selected && m_visible_items != m_visible_lines)
		m_top_line -= amount;
}

// one step towards the bottom, keeping the selection above the down arrow
void menu::scroll_down(int amount)
{
	const auto below = [this] () { return m_selected >= m_top_line + m_visible_items + ((m_top_line != 0) ? 1 : 0); };
	if (below())
		m_top_line += 1;
	if (below())
		m_top_line += amount;
}

void menu::handle_events(u32 flags, event &ev)
{
	const int count = int(m_items.size());
	const bool custom_nav = (flags & PROCESS_CUSTOM_NAV) != 0;
	const bool only_char = (flags & PROCESS_ONLYCHAR) != 0;
	ui_event local;
	while (machine().ui_input().pop_event(&local))
	{
		switch (local.kind)
		{
		case ui_event_kind::MOUSE_DOWN:
			if (custom_mouse_down())
				return;
			if (only_char)
				break;
			if (m_hover >= 0 && m_hover < count)
			{
				m_selected = m_hover;
			}
			else if (m_hover == HOVER_ARROW_UP)
			{
				if (!custom_nav)
					m_selected = std::max(0, m_selected - m_visible_items);
				m_top_line -= m_visible_items - ((m_top_line + m_visible_lines >= count) ? 1 : 0);
				if (custom_nav)
					return;
			}
			else if (m_hover == HOVER_ARROW_DOWN)
			{
				if (!custom_nav)
				{
					const bool was_first = (m_selected == 0);
					m_selected += m_visible_lines - 2 + (was_first ? 1 : 0);
					m_selected = std::min(m_selected, count - 1);
				}
				m_top_line += m_visible_lines - 2;
				if (custom_nav)
					return;
			}
			break;

		case ui_event_kind::MOUSE_DOUBLE_CLICK:
			if (only_char)
				break;
			if (m_hover >= 0 && m_hover < count)
			{
				m_selected = m_hover;
				ev.iptkey = IPT_UI_SELECT;
				if (m_selected == count - 1)
				{
					ev.iptkey = IPT_UI_CANCEL;
					stack_pop();
				}
				return;
			}
			break;

		case ui_event_kind::MOUSE_WHEEL:
			if (only_char)
				break;
			if (local.wheel_delta > 0)
			{
				if (custom_nav)
				{
					m_top_line -= local.wheel_lines;
					return;
				}
				if (m_selected == 0)
				{
					select_last_item();
				}
				else
				{
					m_selected = std::clamp(m_selected - local.wheel_lines, 0, count - 1);
					validate_selection(-1);
				}
				scroll_up(local.wheel_lines);
			}
			else
			{
				if (custom_nav)
				{
					m_top_line += local.wheel_lines;
					return;
				}
				if (m_selected == count - 1)
				{
					select_first_item();
				}
				else
				{
					m_selected = std::clamp(m_selected + local.wheel_lines, 0, count - 1);
					validate_selection(1);
				}
				scroll_down(local.wheel_lines);
			}
			break;

		case ui_event_kind::CHAR:
			ev.iptkey = IPT_SPECIAL;
			ev.unichar = local.ch;
			return;

		default:
			break;
		}
	}
}

void menu::handle_keys(u32 flags, int &iptkey)
{
	const bool ignorepause = m_global_state->stack_has_special_main_menu();
	const int count = int(m_items.size());
	if (count == 0)
		return;
	ui_input_manager &input = machine().ui_input();

	if (iptkey == 0 && input.pressed_repeat(IPT_UI_SELECT, 0))
	{
		iptkey = IPT_UI_SELECT;
		if (m_selected == count - 1)
		{
			iptkey = IPT_UI_CANCEL;
			stack_pop();
		}
		return;
	}
	if (flags & PROCESS_ONLYCHAR)
		return;

	if (exclusive_input_pressed(iptkey, IPT_UI_CANCEL, 0))
	{
		if (!menu_has_search_active())
			stack_pop();
		return;
	}

	validate_selection(1);
	const bool dats = (m_items[0].flags & FLAG_UI_DATS) != 0;
	const u32 selected_flags = m_items[m_selected].flags;
	const bool ignoreleft = !dats && !(selected_flags & FLAG_LEFT_ARROW);
	const bool ignoreright = !dats && !(selected_flags & FLAG_RIGHT_ARROW);

	const int lr_repeat = (flags & PROCESS_LR_REPEAT) ? 6 : 0;
	if (!ignoreleft && exclusive_input_pressed(iptkey, IPT_UI_LEFT, lr_repeat))
		return;
	if (!ignoreright && exclusive_input_pressed(iptkey, IPT_UI_RIGHT, lr_repeat))
		return;

	if (exclusive_input_pressed(iptkey, IPT_UI_UP, 6))
	{
		if (dats)
		{
			m_top_line -= 1;
			return;
		}
		if (m_selected == 0)
		{
			select_last_item();
		}
		else
		{
			m_selected -= 1;
			validate_selection(-1);
		}
		scroll_up(1);
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_DOWN, 6))
	{
		if (dats)
		{
			m_top_line += 1;
			return;
		}
		if (m_selected == count - 1)
		{
			select_first_item();
		}
		else
		{
			m_selected += 1;
			validate_selection(1);
		}
		scroll_down(1);
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_PAGE_UP, 6))
	{
		m_selected -= m_visible_items;
		m_top_line -= m_visible_items - ((m_top_line + m_visible_lines >= count) ? 1 : 0);
		validate_selection(1);
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_PAGE_DOWN, 6))
	{
		const bool was_first = (m_selected == 0);
		m_selected += m_visible_lines - 2 + (was_first ? 1 : 0);
		m_top_line += m_visible_lines - 2;
		m_selected = std::min(m_selected, count - 1);
		validate_selection(-1);
	}

	if (exclusive_input_pressed(iptkey, IPT_UI_HOME, 0))
		select_first_item();
	if (exclusive_input_pressed(iptkey, IPT_UI_END, 0))
		select_last_item();

	if (!ignorepause && exclusive_input_pressed(iptkey, IPT_UI_PAUSE, 0))
	{
		if (machine().paused())
			machine().resume();
		else
			machine().pause();
	}

	// switched whenever the keys above were reached, and never reported
	if (input.pressed_repeat(IPT_UI_TOGGLE_CHEAT, 0))
	{
		if (vexo_machine_manager *const manager = vexo_machine_manager::instance())
			if (cheat_manager *const cheat = manager->cheat())
				cheat->set_enable(!cheat->cheats_enabled());
	}

	if (iptkey == 0)
	{
		for (int code = int(IPT_UI_ON_SCREEN_DISPLAY); code <= int(IPT_OSD_16); ++code)
		{
			if ((code == IPT_UI_LEFT && ignoreleft) || (code == IPT_UI_RIGHT && ignoreright) || (code == IPT_UI_PAUSE && ignorepause))
				continue;
			if (exclusive_input_pressed(iptkey, code, 0))
				break;
		}
	}
}

} // namespace ui
