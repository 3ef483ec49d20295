/*
 * Builds a menu whose rows carry integer references and turns a selected row into either a pushed
 * submenu or a save. populate() casts each reference to a pointer, handle() passes on only events
 * that carry one, and handle_item_event() casts it back for its switch. On destruction the UI
 * options are saved first and the handler is called after that.
 */
#include "ui/simpleopt.h"

#include "ui/inputmap.h"
#include "ui/selector.h"
#include "ui/selmenu.h"
#include "ui/sndmenu.h"
#include "ui/submenu.h"
#include "ui/ui.h"

#include "language.h"

#include "input/inputtype.h"
#include "machine/machine.h"

#include <string>

namespace ui {

namespace {

// References have to be nonzero, because handle() drops an event whose itemref is null.
void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

} // anonymous namespace

menu_simple_game_options::menu_simple_game_options(vexo_ui_manager &mui, render_container &container,
		std::function<void ()> &&handler)
	: menu(mui, container)
	, m_handler(std::move(handler))
{
}

menu_simple_game_options::~menu_simple_game_options()
{
	ui().save_ui_options();
	// Calling an empty std::function throws, so a menu opened without a handler skips the call.
	if (m_handler)
		m_handler();
}

void menu_simple_game_options::populate(float &customtop, float &custombottom)
{
	item_append(TR("Video Options"), std::string(), 0, ref_of(VIDEO_OPTIONS));
	item_append(TR("Sound Options"), std::string(), 0, ref_of(SOUND_OPTIONS));
	item_append(TR("Miscellaneous Options"), std::string(), 0, ref_of(MISC_OPTIONS));
	item_append(TR("Device Mapping"), std::string(), 0, ref_of(CONTROLLER_OPTIONS));
	item_append(TR("General Inputs"), std::string(), 0, ref_of(INPUT_GROUPS));
	item_append(TR("Advanced Options"), std::string(), 0, ref_of(ADVANCED_OPTIONS));
	item_append(menu_item_type::SEPARATOR);
	item_append(TR("Save Configuration"), std::string(), 0, ref_of(SAVE_CONFIG));

	// One text line, a border above and below it inside the title box, and a border's gap before
	// the rows. With a line of 0.04 and a border of 0.01 this is 0.07, and custom_render() draws a
	// box 0.06 high.
	customtop = ui().get_line_height() + (3.0f * ui().box_tb_border());
	custombottom = (2.0f * ui().get_line_height()) + (3.0f * ui().box_tb_border());
}

void menu_simple_game_options::handle()
{
	const event *const ev = process(PROCESS_LR_REPEAT);
	if (ev && ev->itemref)
		handle_item_event(*ev);
}

void menu_simple_game_options::handle_item_event(const event &ev)
{
	if (ev.iptkey != IPT_UI_SELECT)
		return;
	// A new row needs both an entry in populate() and a case here; an unknown reference is
	// ignored.
	switch (reinterpret_cast<std::uintptr_t>(ev.itemref))
	{
	case VIDEO_OPTIONS:
		stack_push<submenu>(ui(), container(), submenu::video_options, nullptr, nullptr);
		ui_globals::reset = true;
		break;
	case SOUND_OPTIONS:
		stack_push<menu_sound_options>(ui(), container());
		ui_globals::reset = true;
		break;
	case MISC_OPTIONS:
		stack_push<submenu>(ui(), container(), submenu::misc_options, nullptr, nullptr);
		ui_globals::reset = true;
		break;
	case CONTROLLER_OPTIONS:
		stack_push<submenu>(ui(), container(), submenu::control_options, nullptr, nullptr);
		break;
	case INPUT_GROUPS:
		stack_push<menu_input_groups>(ui(), container());
		break;
	case ADVANCED_OPTIONS:
		stack_push<submenu>(ui(), container(), submenu::advanced_options, nullptr, nullptr);
		ui_globals::reset = true;
		break;
	case SAVE_CONFIG:
		ui().save_main_option();
		break;
	default:
		break;
	}
}

void menu_simple_game_options::custom_render(void *, float top, float, float x1, float y1, float x2, float)
{
	draw_title_box(ui(), container(), colors(), TR("Settings"), text_layout::word_wrapping::TRUNCATE, x1, x2,
			y1 - top, y1 - ui().box_tb_border(), y1 - top + ui().box_tb_border(), rgb_t(0xef106010));
}

} // namespace ui
