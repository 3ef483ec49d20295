/*
 * Shows the UI manager's sliders and those of the OSD layer in one menu and changes them by key.
 * Filling the list asks each slider's update callback for its value and text; a key press reads
 * the value again, works out a new one within the slider's range and sends it through the same
 * callback. A panel at the bottom draws the selected slider from a fresh read. The menu can also
 * run without its list, pushed and kept alive by ui_handler, with only the panel visible.
 */
#include "ui/sliders.h"

#include "ui/ui.h"

#include "emucore.h"
#include "input/input.h"
#include "input/inputcode.h"
#include "input/inputtype.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "input/uiinput.h"
#include "osdepend.h"
#include "render/render.h"

#include <algorithm>

namespace ui {

namespace {

constexpr u32 BLEND_ALPHA = 0x100;
constexpr float LINE_WIDTH = 0.002f;

// the adjuster sliders' id range
constexpr int ADJUSTER_FIRST = 257;
// The 256 adjuster ids end at 257 + 255 = 512, just below the overclock base in slider.cpp. Both
// bounds must change along with the ranges there.
constexpr int ADJUSTER_LAST = 512;

constexpr input_code keyboard_code(input_item_id itemid)
{
	return input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, itemid);
}

bool either_pressed(input_manager &input, input_item_id left, input_item_id right)
{
	return input.code_pressed(keyboard_code(left)) || input.code_pressed(keyboard_code(right));
}

// where a value lies in a slider's range, 0 to 1; a range of one value is 0
float range_fraction(const slider_state &slider, s32 value)
{
	if (slider.max_value == slider.min_value)
		return 0.0f;
	// For a range of -10000 to 10000, a value of 0 gives 10000 / 20000 = 0.5.
	return float(value - slider.min_value) / float(slider.max_value - slider.min_value);
}

} // anonymous namespace

// Menuless mode starts hidden and stays so, because the display key then closes the menu instead
// of toggling m_hidden.
menu_sliders::menu_sliders(vexo_ui_manager &mui, render_container &container, bool menuless_mode)
	: menu(mui, container)
	, m_menuless_mode(menuless_mode)
	, m_hidden(menuless_mode)
{
}

menu_sliders::~menu_sliders() = default;

void menu_sliders::append_slider(const menu_item &item, bool check_adjuster)
{
	if ((item.type != menu_item_type::SLIDER) || !item.ref)
	{
		item_append(item);
		return;
	}
	slider_state &slider = *static_cast<slider_state *>(item.ref);
	// Inside this id range arg is an ioport_field, but only for the UI manager's own sliders. The
	// OSD list passes false, so that its arg is never read as a field.
	if (check_adjuster && (slider.id >= ADJUSTER_FIRST) && (slider.id <= ADJUSTER_LAST)
			&& !static_cast<const ioport_field *>(slider.arg)->enabled())
		return;
	std::string text;
	const s32 value = slider.update(machine(), slider.arg, slider.id, &text, SLIDER_UNCHANGED);
	u32 flags = 0;
	if (value > slider.min_value)
		flags |= FLAG_LEFT_ARROW;
	if (value < slider.max_value)
		flags |= FLAG_RIGHT_ARROW;
	item_append(std::string(slider.description), std::move(text), flags, &slider, menu_item_type::SLIDER);
}

void menu_sliders::populate(float &, float &custombottom)
{
	const std::vector<menu_item> ui_sliders = vexo_ui_manager::get_slider_list();
	for (const menu_item &item : ui_sliders)
		append_slider(item, true);

	item_append(menu_item_type::SEPARATOR);

	for (const menu_item &item : machine().osd().get_slider_list())
		append_slider(item, false);

	// Room for the two text lines of custom_render, one for the bar and one for the caption, plus
	// a border above and below.
	custombottom = 2.0f * ui().get_line_height() + 2.0f * ui().box_tb_border();
}

void menu_sliders::handle()
{
	const event *const ev = process(PROCESS_LR_REPEAT | (m_hidden ? PROCESS_CUSTOM_ONLY : 0));
	if (!ev)
		return;

	// The on-screen-display key usually types a character too, which the
	// framework reports instead of scanning the keys in that frame: the key
	// is looked at here, or it could never close the display again.
	int iptkey = ev->iptkey;
	if ((iptkey == IPT_SPECIAL) && machine().ui_input().pressed(IPT_UI_ON_SCREEN_DISPLAY))
		iptkey = IPT_UI_ON_SCREEN_DISPLAY;

	if (ev->itemref && (ev->type == menu_item_type::SLIDER))
	{
		slider_state &slider = *static_cast<slider_state *>(ev->itemref);
		const s32 current = slider.update(machine(), slider.arg, slider.id, nullptr, SLIDER_UNCHANGED);
		input_manager &input = machine().input();
		const bool alt = either_pressed(input, ITEM_ID_LALT, ITEM_ID_RALT);
		const bool shift = either_pressed(input, ITEM_ID_LSHIFT, ITEM_ID_RSHIFT);
		const bool ctrl = either_pressed(input, ITEM_ID_LCONTROL, ITEM_ID_RCONTROL);
		// Steps of 10 or less get a fine step of 1, so it can never be 0; 50 gives 5. Shift wins
		// if ctrl is held too.
		const s32 fine = (slider.step > 10) ? (slider.step / 10) : 1;
		const s32 step = shift ? fine : ctrl ? (slider.step * 10) : slider.step;

		s32 increment = 0;
		switch (iptkey)
		{
		case IPT_UI_ON_SCREEN_DISPLAY:
			if (m_menuless_mode)
				stack_pop();
			else
				m_hidden = !m_hidden;
			break;
		case IPT_UI_LEFT:
			// With alt the increment is the whole distance to the end of the range, so the value
			// lands exactly on the limit.
			increment = alt ? (slider.min_value - current) : -step;
			break;
		case IPT_UI_RIGHT:
			increment = alt ? (slider.max_value - current) : step;
			break;
		case IPT_UI_SELECT:
			increment = slider.default_value - current;
			break;
		default:
			break;
		}

		if (increment != 0)
		{
			// A step may overshoot: 1980 + 50 is cut to a maximum of 2000.
			const s32 newval = std::clamp(current + increment, slider.min_value, slider.max_value);
			slider.update(machine(), slider.arg, slider.id, nullptr, newval);
			// The item's text and arrows were computed before the change, so the list has to be
			// filled again.
			reset(reset_options::REMEMBER_REF);
		}
	}
	else if (m_hidden)
	{
		// With the list hidden, an item that is not a slider leaves the panel blank, so the
		// selection moves on in the direction of the key and wraps at either end.
		const int count = int(m_items.size());
		switch (ev->iptkey)
		{
		case IPT_UI_UP:
		case IPT_UI_PAGE_UP:
			if (m_selected == 0)
			{
				select_last_item();
			}
			else
			{
				m_selected -= 1;
				validate_selection(-1);
			}
			break;
		case IPT_UI_DOWN:
		case IPT_UI_PAGE_DOWN:
			if (m_selected == count - 1)
			{
				select_first_item();
			}
			else
			{
				m_selected += 1;
				validate_selection(1);
			}
			break;
		default:
			break;
		}
	}
}

void menu_sliders::custom_render(void *selectedref, float, float bottom, float, float, float, float)
{
	if (!selectedref || (m_selected < 0) || (m_selected >= int(m_items.size())) || (m_items[m_selected].type != menu_item_type::SLIDER))
		return;
	const slider_state &slider = *static_cast<const slider_state *>(selectedref);

	std::string valuetext;
	const s32 value = slider.update(machine(), slider.arg, slider.id, &valuetext, SLIDER_UNCHANGED);
	const float percent = range_fraction(slider, value);
	const float default_percent = range_fraction(slider, slider.default_value);
	const std::string text = slider.description + " " + valuetext;

	render_container &c = container();
	const ui_colors &col = colors();
	const float lr = ui().box_lr_border(c);
	const float tb = ui().box_tb_border();
	const float line_height = ui().get_line_height();

	const float x1 = lr;
	const float x2 = 1.0f - lr;
	const float y2 = 1.0f - tb;
	float y1 = y2 - bottom;
	ui().draw_outlined_box(c, x1, y1, x2, y2, col.background_color());
	y1 += tb;

	const float left = x1 + lr;
	const float width = x2 - x1 - 2.0f * lr;
	const float bar_top = y1 + 0.125f * line_height;
	const float bar_bottom = y1 + 0.875f * line_height;
	const float default_x = left + width * default_percent;
	const float current_x = left + width * percent;

	c.add_quad(left, bar_top, current_x, bar_bottom, col.slider_color(), nullptr, BLEND_ALPHA);
	c.add_line(left, bar_top, left + width, bar_top, LINE_WIDTH, col.border_color(), BLEND_ALPHA);
	c.add_line(left, bar_bottom, left + width, bar_bottom, LINE_WIDTH, col.border_color(), BLEND_ALPHA);
	// The default is marked by two short ticks, above and below the bar, so the fill never covers
	// it.
	c.add_line(default_x, y1, default_x, bar_top, LINE_WIDTH, col.border_color(), BLEND_ALPHA);
	c.add_line(default_x, bar_bottom, default_x, y1 + line_height, LINE_WIDTH, col.border_color(), BLEND_ALPHA);

	ui().draw_text_full(c, text.c_str(), left, y1 + line_height, width, text_layout::text_justify::CENTER,
			text_layout::word_wrapping::WORD, vexo_ui_manager::draw_mode::NORMAL, col.text_color(), col.text_bg_color());
}

u32 menu_sliders::ui_handler(render_container &container, vexo_ui_manager &mui)
{
	const std::shared_ptr<global_state> state = get_global_state(mui.machine());
	if (!dynamic_cast<menu_sliders *>(state->stack_top()))
		state->stack_push(std::make_unique<menu_sliders>(mui, container, true));

	if (menu::ui_handler(container, mui) == HANDLER_CANCEL)
		state->stack_pop();

	// Looked up again because handle or the cancel above may have popped the menu. Returning 0
	// keeps this handler running; HANDLER_CANCEL ends it.
	const menu_sliders *const top = dynamic_cast<menu_sliders *>(state->stack_top());
	return (top && top->m_menuless_mode) ? 0 : HANDLER_CANCEL;
}

} // namespace ui
