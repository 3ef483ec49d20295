/*
 * Runs the user interface over the emulated machine. One handler callback is in charge at a time;
 * update_and_render calls it for each frame, then draws the popup and the mouse pointer above it.
 * A handler returning HANDLER_CANCEL gives way to the in-game handler, which polls the UI keys and
 * installs the menu, slider, viewer or quit-prompt handlers. init must come before the first
 * frame, as it loads the options and installs a handler, and initialize before
 * display_startup_screens, which reads the machine information it creates. The text helpers build
 * a text_layout, measure it and emit it in fractions of the container.
 */
#include "ui/ui.h"

#include "cheat.h"
#include "ui/filemngr.h"
#include "ui/menu.h"
#include "ui/sliders.h"
#include "ui/state.h"
#include "ui/viewgfx.h"
#include "vexomain.h"

#include "device/device.h"
#include "emuinfo.h"
#include "device/diimage.h"
#include "emucore.h"
#include "machine/emuopts.h"
#include "device/gamedrv.h"
#include "input/input.h"
#include "input/inputtype.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "input/natkeyboard.h"
#include "video/recording.h"
#include "render/render.h"
#include "render/rendfont.h"
#include "input/uiinput.h"
#include "video/video.h"

#include "imagedev/cassette.h"

#include "osdfile.h"
#include "strformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr u32 BLEND_ALPHA = 0x100;           // alpha blending
constexpr u32 BLEND_ALPHA_ANTIALIAS = 0x1100; // alpha blending, antialiased
constexpr float BOX_LINE_WIDTH = 0.002f;
// One bit for each entry of NON_CHAR_KEYS: 39 keys need five bytes, which hold 40.
constexpr int NON_CHAR_KEY_BYTES = 5;

// the natural keyboard's keys that carry no character, in the order of
// their bits in the key array
constexpr input_item_id NON_CHAR_KEYS[] = {
	ITEM_ID_ESC, ITEM_ID_F1, ITEM_ID_F2, ITEM_ID_F3, ITEM_ID_F4, ITEM_ID_F5, ITEM_ID_F6, ITEM_ID_F7, ITEM_ID_F8,
	ITEM_ID_F9, ITEM_ID_F10, ITEM_ID_F11, ITEM_ID_F12, ITEM_ID_NUMLOCK, ITEM_ID_0_PAD, ITEM_ID_1_PAD, ITEM_ID_2_PAD,
	ITEM_ID_3_PAD, ITEM_ID_4_PAD, ITEM_ID_5_PAD, ITEM_ID_6_PAD, ITEM_ID_7_PAD, ITEM_ID_8_PAD, ITEM_ID_9_PAD,
	ITEM_ID_DEL_PAD, ITEM_ID_PLUS_PAD, ITEM_ID_MINUS_PAD, ITEM_ID_INSERT, ITEM_ID_DEL, ITEM_ID_HOME, ITEM_ID_END,
	ITEM_ID_PGUP, ITEM_ID_PGDN, ITEM_ID_UP, ITEM_ID_DOWN, ITEM_ID_LEFT, ITEM_ID_RIGHT, ITEM_ID_PAUSE, ITEM_ID_CANCEL };
// A change to the list stops the build here, as a reminder that the byte count above must still
// cover it.
static_assert(std::size(NON_CHAR_KEYS) == 39);

// the pointer: an arrow with its tip at the top left, shaded orange inside
// a half-transparent edge, transparent around it
rgb_t pointer_pixel(int x, int y)
{
	// the head widens by three pixels every four rows down to row 23; the
	// shaft below it is five pixels wide
	const bool head = (y < 24) && (x <= (y * 3) / 4);
	const bool shaft = (y >= 24) && (y < 30) && (x >= 4) && (x <= 8);
	if (!head && !shaft)
		return rgb_t(0);
	// Row 8 of the head, for example, spans x 0 to 6, with 0 and 6 as its edge.
	const bool edge = head ? ((x == 0) || (x == (y * 3) / 4) || (y == 23)) : ((x == 4) || (x == 8) || (y == 29));
	if (edge)
		return rgb_t(0x80, 0x60, 0x20, 0x00);
	// The orange darkens downwards. The lowest inner row is 28, giving 171 for green and 42 for
	// blue, so the subtraction cannot go below zero.
	const u8 shade = u8(0xff - y * 3);
	return rgb_t(0xff, 0xff, shade, u8(shade / 4));
}

vexo_machine_manager *manager()
{
	// May be null, so callers here test the result before using it.
	return vexo_machine_manager::instance();
}

} // anonymous namespace

// These are static: their content outlives the instance that set it, until reset_shared_state
// clears it or a later call overwrites it.
std::string vexo_ui_manager::messagebox_text;
std::string vexo_ui_manager::messagebox_poptext;
rgb_t vexo_ui_manager::messagebox_backcolor = rgb_t(0);
std::vector<ui::menu_item> vexo_ui_manager::slider_list;

namespace {

// the time of the last frame set_startup_text drew
osd_ticks_t s_last_startup_update = 0;

} // anonymous namespace

vexo_ui_manager::vexo_ui_manager(running_machine &machine)
	: ui_manager(machine)
	, m_mouse_bitmap(32, 32)
{
}

vexo_ui_manager::~vexo_ui_manager() = default;

void vexo_ui_manager::reset_shared_state()
{
	// Clears what one run would otherwise leave to the next, including the time that limits how
	// often startup text is redrawn.
	messagebox_text.clear();
	messagebox_poptext.clear();
	messagebox_backcolor = rgb_t(0);
	slider_list.clear();
	s_last_startup_update = 0;
}

void vexo_ui_manager::init()
{
	// The options come first, because the menus, the colours and the font height are all taken
	// from them.
	load_ui_options();
	ui::menu::init(machine(), m_ui_options);
	ui_gfx_init(machine());
	m_colors.refresh(m_ui_options);
	update_target_font_height();
	// Frames drawn before the startup screens show messagebox_text through this handler; with none
	// installed, update_and_render throws.
	set_handler(ui_callback_type::GENERAL, [this] (render_container &container) { return handler_messagebox(container); });
	m_non_char_keys_down = std::make_unique<u8[]>(NON_CHAR_KEY_BYTES);
	std::fill_n(m_non_char_keys_down.get(), NON_CHAR_KEY_BYTES, u8(0));
	m_show_mouse = (u32(machine().system().flags) & u32(machine_flags::CLICKABLE_ARTWORK)) != 0;
	// The pointer texture and the font come from the render manager, so they are given back on the
	// machine's exit notification and not in the destructor.
	machine().add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&vexo_ui_manager::exit, this));

	for (int y = 0; y < 32; ++y)
		for (int x = 0; x < 32; ++x)
			m_mouse_bitmap.pix(y, x) = pointer_pixel(x, y);
	m_mouse_arrow_texture = machine().render().texture_alloc();
	m_mouse_arrow_texture->set_bitmap(m_mouse_bitmap, m_mouse_bitmap.cliprect(), TEXFORMAT_ARGB32);
}

void vexo_ui_manager::update_target_font_height()
{
	// The height is a fraction of the screen: 25 rows give 0.04.
	m_target_font_height = 1.0f / float(m_ui_options.font_rows());
}

void vexo_ui_manager::exit()
{
	machine().render().texture_free(m_mouse_arrow_texture);
	m_mouse_arrow_texture = nullptr;
	// The font is allocated on first use, so there may be none to free.
	if (m_font)
		machine().render().font_free(m_font);
	m_font = nullptr;
}

void vexo_ui_manager::initialize(running_machine &machine)
{
	m_machine_info = std::make_unique<ui::machine_info>(machine);
	slider_list = slider_init(machine);

	// a DIP switch named "Service Mode" stands in for a missing service input
	if (m_machine_info->with_dips() && !m_machine_info->with_test_switch())
	{
		// The switch takes over the input sequence assigned to the service input, so the same key
		// operates it.
		const input_seq &service = machine.ioport().type_seq(IPT_SERVICE);
		for (auto &port : machine.ioport().ports())
			for (ioport_field &field : port.second->fields())
				if ((field.type() == IPT_DIPSWITCH) && field.name() && (std::strcmp(field.name(), "Service Mode") == 0))
					field.set_defseq(SEQ_TYPE_STANDARD, service);
	}
}

void vexo_ui_manager::set_startup_text(const char *text, bool force)
{
	// A null text clears the message. The text is stored even when no frame is drawn, so the next
	// frame shows the latest one.
	messagebox_text = text ? text : "";
	messagebox_backcolor = m_colors.background_color();
	const osd_ticks_t now = osd_ticks();
	// Unforced calls draw at most one frame per quarter of a second, so frequent progress messages
	// do not slow the startup down.
	if (force || ((now - s_last_startup_update) > (osd_ticks_per_second() / 4)))
	{
		s_last_startup_update = now;
		machine().video().frame_update(false);
	}
}

bool vexo_ui_manager::is_menu_active() const
{
	// The sliders count as a menu, since they are installed with the MENU kind; modal messages and
	// the quit prompt do not count.
	return (m_handler_kind == ui_callback_type::MENU) || (m_handler_kind == ui_callback_type::VIEWER);
}

void vexo_ui_manager::popup_time_string(int seconds, std::string message)
{
	// Only stores the message and its end time: update_and_render draws it over whichever handler
	// is in charge. A new popup replaces the current one, and its background colour is shared with
	// the message box.
	messagebox_poptext = std::move(message);
	messagebox_backcolor = m_colors.background_color();
	m_popup_end = osd_ticks() + osd_ticks_t(seconds) * osd_ticks_per_second();
}

void vexo_ui_manager::menu_reset()
{
	// Before the menus have any state for this machine there is no stack to reset.
	if (const std::shared_ptr<ui::menu::global_state> state = ui::menu::get_global_state(machine()))
		state->stack_reset();
}

void vexo_ui_manager::set_handler(ui_callback_type kind, handler_callback callback)
{
	// the old callable may be the one running: it dies after the swap
	handler_callback old(std::move(m_handler_callback));
	m_handler_callback = std::move(callback);
	m_handler_kind = kind;
}

vexo_ui_manager::handler_callback vexo_ui_manager::ingame_callback()
{
	// Gives a fresh callable for set_handler, used wherever control returns to the running game.
	return [this] (render_container &container) { return handler_ingame(container); };
}

void vexo_ui_manager::show_menu()
{
	set_handler(ui_callback_type::MENU, [this] (render_container &container) { return ui::menu::ui_handler(container, *this); });
}

void vexo_ui_manager::load_ui_options()
{
	ui_ini::load(m_ui_options, machine().options().value(OPTION_INIPATH));
}

void vexo_ui_manager::save_ui_options()
{
	// A failed save is reported on screen and otherwise ignored; the options in memory stay as
	// they are.
	if (!ui_ini::save(m_ui_options, machine().options().value(OPTION_INIPATH)))
		machine().popmessage(TR("**Error saving ui.ini**"));
}

void vexo_ui_manager::save_main_option()
{
	const char *const name = emulator_info::get_configname();
	switch (ui_ini::save_main(machine().options()))
	{
	case ui_ini::main_result::SAVED:
		popup_time_string(3, util::string_format(TR("\n    Configuration saved    \n\n"), name));
		break;
	case ui_ini::main_result::NOT_WRITTEN:
		machine().popmessage(TR("**Error saving %s.ini**"), name);
		break;
	case ui_ini::main_result::NOT_PARSED:
		break;
	}
}

void vexo_ui_manager::request_quit()
{
	// With confirmation on, this only installs the prompt; the exit is then scheduled by
	// handler_confirm_quit.
	if (machine().options().int_value(OPTION_CONFIRM_QUIT) != 0)
		set_handler(ui_callback_type::GENERAL, [this] (render_container &container) { return handler_confirm_quit(container); });
	else
		machine().schedule_exit();
}

//-------------------------------------------------
// message handlers
//-------------------------------------------------

u32 vexo_ui_manager::handler_messagebox(render_container &container)
{
	draw_text_box(container, messagebox_text.c_str(), text_justify::LEFT, 0.5f, 0.5f, messagebox_backcolor);
	// Zero keeps this handler in place for the next frame.
	return 0;
}

u32 vexo_ui_manager::handler_messagebox_anykey(render_container &container)
{
	draw_text_box(container, messagebox_text.c_str(), text_justify::LEFT, 0.5f, 0.5f, messagebox_backcolor);
	// Tested before the general poll because the cancel key is a switch too: it leaves the
	// emulator, while another switch just closes the message.
	if (machine().ui_input().pressed(IPT_UI_CANCEL))
	{
		machine().schedule_exit();
		return HANDLER_CANCEL;
	}
	// A default input_code means that no switch was reported.
	if (machine().input().poll_switches() != input_code())
		return HANDLER_CANCEL;
	return 0;
}

u32 vexo_ui_manager::handler_confirm_quit(render_container &container)
{
	// The key names come from the current assignments, so the prompt stays right after the keys
	// are remapped.
	const input_manager &input = machine().input();
	const std::string select = input.seq_name(machine().ioport().type_seq(IPT_UI_SELECT, 0));
	const std::string cancel = input.seq_name(machine().ioport().type_seq(IPT_UI_CANCEL, 0));
	const std::string text = util::string_format(
			TR("Are you sure you want to quit?\n\nPress ''%1$s'' to quit,\nPress ''%2$s'' to return to emulation."),
			select, cancel);
	draw_text_box(container, text.c_str(), text_justify::CENTER, 0.5f, 0.5f, rgb_t(0xf0601010));
	// Keeps emulation stopped while the prompt is up; the cancel branch below resumes it.
	machine().pause();
	if (machine().ui_input().pressed(IPT_UI_SELECT))
	{
		machine().schedule_exit();
		return 0;
	}
	if (machine().ui_input().pressed(IPT_UI_CANCEL))
	{
		machine().resume();
		return HANDLER_CANCEL;
	}
	return 0;
}

//-------------------------------------------------
// the frame
//-------------------------------------------------

void vexo_ui_manager::update_and_render(render_container &container)
{
	// The container is rebuilt from nothing each frame, so whatever should stay visible must be
	// drawn again.
	container.empty();

	if (machine().phase() >= machine_phase::RESET)
	{
		if (m_single_step || (machine().phase() != machine_phase::RUNNING) || machine().paused())
		{
			const float brightness = machine().options().float_value(OPTION_PAUSE_BRIGHTNESS);
			// The game is dimmed with a black rectangle: a brightness of 0.65 gives 89.25, so an
			// alpha of 89. A brightness of 1.0 gives alpha 0, and one far enough above it gives a
			// negative alpha and no rectangle.
			const float scaled = 255.0f * (1.0f - brightness);
			// the value is truncated toward zero; one beyond any int is above 255
			const int alpha = (scaled > 1000.0f) ? 1000 : (scaled < -1000.0f) ? -1000 : int(scaled);
			if (alpha > 255)
				container.add_rect(0.0f, 0.0f, 1.0f, 1.0f, rgb_t(0xff000000), BLEND_ALPHA);
			else if (alpha >= 0)
				container.add_rect(0.0f, 0.0f, 1.0f, 1.0f, rgb_t(u32(alpha) << 24), BLEND_ALPHA);
		}
		if (manager() && manager()->cheat())
			manager()->cheat()->render_text(*this, container);
	}

	if (!m_handler_callback)
		throw emu_fatalerror("UI handler called with none set");
	// Called after the dimming so that its drawing lies on top. The result is acted on only at the
	// end, once the popup and pointer are drawn.
	m_handler_param = m_handler_callback(container);

	if (osd_ticks() < m_popup_end)
		draw_text_box(container, messagebox_poptext.c_str(), text_justify::CENTER, 0.5f, 0.9f, messagebox_backcolor);
	else
		m_popup_end = 0;

	// Artwork that can be clicked needs the pointer during play; otherwise it appears only in
	// menus and viewers, and only if the mouse option is on.
	if (m_show_mouse || (is_menu_active() && (machine().options().int_value(OPTION_UI_MOUSE) != 0)))
	{
		s32 mouse_x = 0;
		s32 mouse_y = 0;
		bool button = false;
		render_target *const target = machine().ui_input().find_mouse(&mouse_x, &mouse_y, &button);
		float x = 0.0f;
		float y = 0.0f;
		// Fails when the mouse is not over this container, and then no pointer is drawn.
		if (target && target->map_point_container(mouse_x, mouse_y, container, x, y))
		{
			// The pointer is 0.6 of a text line high; multiplying its width by the aspect keeps
			// the square bitmap in proportion.
			const float h = float(0.6 * double(get_line_height()));
			const float aspect = machine().render().ui_aspect(&container);
			container.add_quad(x, y, x + h * aspect, y + h, m_colors.text_color(), m_mouse_arrow_texture, BLEND_ALPHA_ANTIALIAS);
		}
	}

	// A handler that installed its successor itself must not return HANDLER_CANCEL, or the
	// successor would be replaced here.
	if (m_handler_param == HANDLER_CANCEL)
		set_handler(ui_callback_type::GENERAL, ingame_callback());
}

void vexo_ui_manager::display_startup_screens(bool first_time)
{
	emu_options &opts = machine().options();
	const int seconds_to_run = opts.int_value(OPTION_SECONDS_TO_RUN);
	const int skip_gameinfo = opts.int_value(OPTION_SKIP_GAMEINFO);
	// the OS layer adds "video"; without one there is no video to turn off
	const char *const video = opts.get_entry("video") ? opts.value("video") : "";

	// On later calls both flags stay false, so the passes below show no message and each just
	// draws a frame.
	bool show_warnings = first_time;
	bool show_gameinfo = false;
	if (first_time)
	{
		// Runs limited to 1 to 299 seconds skip the screens; 0 and 300 do not.
		if ((seconds_to_run >= 1) && (seconds_to_run <= 299))
			show_warnings = false;
		else if (std::strcmp(machine().system().name, "___empty") == 0)
			show_warnings = false;
		else if (((machine().debug_flags & DEBUG_FLAG_ENABLED) != 0) || (std::strcmp(video, "none") == 0))
			show_warnings = false;
		else
			show_gameinfo = (skip_gameinfo == 0);
	}

	const auto special_menu = [this] () { return ui::menu::get_global_state(machine())->stack_has_special_main_menu(); };
	set_handler(ui_callback_type::GENERAL, ingame_callback());
	// The passes are, in order, the warnings, the game information and the check for missing
	// media.
	for (int state = 0; state < 3; ++state)
	{
		// A pending event such as an exit, or a special main menu, ends the sequence before
		// another screen is put up.
		if (machine().scheduled_event_pending() || special_menu())
			break;
		messagebox_backcolor = m_colors.background_color();
		messagebox_text.clear();
		if (state == 0)
		{
			if (show_warnings)
				messagebox_text = m_machine_info->warnings_string();
			if (!messagebox_text.empty())
			{
				// The MODAL kind is what makes the loop below wait. Without a text the handler
				// stays GENERAL and the loop is passed at once.
				set_handler(ui_callback_type::MODAL, [this] (render_container &c) { return handler_messagebox_anykey(c); });
				messagebox_backcolor = m_machine_info->warnings_color();
			}
		}
		else if (state == 1)
		{
			if (show_gameinfo)
				messagebox_text = m_machine_info->game_info_string();
			if (!messagebox_text.empty())
				set_handler(ui_callback_type::MODAL, [this] (render_container &c) { return handler_messagebox_anykey(c); });
		}
		else if (show_warnings && manager())
		{
			// the file manager, over the quit menu, takes the missing media
			const auto missing = manager()->missing_mandatory_images();
			if (!missing.empty())
			{
				std::string warning = TR("This driver requires images to be loaded in the following device(s): ");
				// Builds a quoted list with commas: names a and b give "a","b".
				for (std::size_t i = 0; i < missing.size(); ++i)
					warning.append((i > 0) ? ",\"" : "\"").append(missing[i].get()).append("\"");
				ui::menu_file_manager::force_file_manager(*this, machine().render().ui_container(), warning.c_str());
			}
		}

		// Uses up switches that are already down, so that a key held from before does not dismiss
		// the screen at once.
		machine().input().reset_polling();
		while (machine().input().poll_switches() != input_code()) { }

		// Frames are drawn until the message handler returns HANDLER_CANCEL; update_and_render
		// then installs a GENERAL handler, which ends the loop.
		while (m_handler_kind == ui_callback_type::MODAL)
		{
			if (machine().scheduled_event_pending() || special_menu())
				break;
			machine().video().frame_update(false);
		}

		// Needed when the wait was broken off, as the modal handler would otherwise still be in
		// charge.
		set_handler(ui_callback_type::GENERAL, ingame_callback());
		machine().video().frame_update(false);
	}
	// the forced file manager stays in charge
	if (special_menu())
		show_menu();
}

//-------------------------------------------------
// the in-game handler
//-------------------------------------------------

u32 vexo_ui_manager::handler_ingame(render_container &container)
{
	running_machine &m = machine();
	ui_input_manager &ui_input = m.ui_input();
	video_manager &video = m.video();
	// Taken before the single-step code below may pause the machine, and also true outside the
	// running phase.
	const bool is_paused = m.paused() || (m.phase() != machine_phase::RUNNING);

	// The overlays are drawn before the early returns below, so they stay visible while the UI
	// keys are switched off.
	if (m_showfps || (osd_ticks() < m_showfps_end))
		draw_fps_counter(container);
	else
		m_showfps_end = 0;
	if (show_timecode_counter())
		draw_timecode_counter(container);
	if (show_timecode_total())
		draw_timecode_total(container);
	if (m_show_profiler)
		draw_profiler(container);

	// The single-step key resumes the machine with this flag set; the next call pauses it again.
	if (m_single_step)
	{
		m.pause();
		m_single_step = false;
	}

	natural_keyboard &natkeyboard = m.ioport().natkeyboard();
	const bool natural = natkeyboard.in_use() && (m.phase() == machine_phase::RUNNING);
	if (m_machine_info && m_machine_info->with_keyboard())
	{
		// Read before the toggle key is handled: the press that enables the UI still returns early
		// below, so other UI keys start to work from the next call.
		const bool ui_was_active = m.ui_active();
		if (ui_input.pressed(IPT_UI_TOGGLE_UI))
		{
			m.set_ui_active(!m.ui_active());
			const bool active = m.ui_active();
			popup_time_string(2, util::string_format("%s\n%s\n%s\n%s\n%s\n%s\n",
					TR("Keyboard Emulation Status"),
					"-------------------------",
					active ? TR("Mode: PARTIAL Emulation") : TR("Mode: FULL Emulation"),
					active ? TR("UI:   Enabled") : TR("UI:   Disabled"),
					"-------------------------",
					TR("**Use ScrLock to toggle**")));
		}
		if (natural)
			process_natural_keyboard();
		// With the UI off, the keys belong to the emulated keyboard, so only the image status and
		// the timecode key are served.
		if (!ui_was_active)
		{
			image_handler_ingame();
			if (ui_input.pressed(IPT_UI_TIMECODE))
				video.save_input_timecode();
			return 0;
		}
	}
	else if (natural)
	{
		process_natural_keyboard();
	}

	if (ui_input.pressed(IPT_UI_PASTE))
		natkeyboard.paste();

	image_handler_ingame();

	if (ui_input.pressed(IPT_UI_TIMECODE))
		video.save_input_timecode();

	if (ui_input.pressed(IPT_UI_CANCEL))
	{
		// From here on, a branch that hands control to another handler returns at once, so later
		// keys are not acted on in the same frame.
		request_quit();
		return 0;
	}
	if (ui_input.pressed(IPT_UI_CONFIGURE))
	{
		show_menu();
		return 0;
	}
	if (((m.debug_flags & DEBUG_FLAG_ENABLED) == 0) && ui_input.pressed(IPT_UI_ON_SCREEN_DISPLAY))
	{
		set_handler(ui_callback_type::MENU, [this] (render_container &c) { return ui::menu_sliders::ui_handler(c, *this); });
		return 0;
	}
	if (ui_input.pressed(IPT_UI_RESET_MACHINE))
		m.schedule_hard_reset();
	if (ui_input.pressed(IPT_UI_SOFT_RESET))
		m.schedule_soft_reset();
	if (ui_input.pressed(IPT_UI_SHOW_GFX))
	{
		if (!is_paused)
			m.pause();
		// The earlier pause state is captured by value and passed to the viewer, because the
		// machine has been paused by now either way.
		set_handler(ui_callback_type::VIEWER, [this, is_paused] (render_container &c) { return ui_gfx_ui_handler(c, *this, is_paused); });
		return is_paused ? 1 : 0;
	}
	// the tape keys drive the first cassette deck; without one they fall
	// through (the deck is looked for only on a press)
	if (ui_input.pressed(IPT_UI_TAPE_START))
	{
		if (cassette_image_device *const cassette = device_type_iterator<cassette_image_device>(m.root_device()).first())
		{
			cassette->change_state(CASSETTE_PLAY, CASSETTE_MASK_UISTATE);
			return 0;
		}
	}
	if (ui_input.pressed(IPT_UI_TAPE_STOP))
	{
		if (cassette_image_device *const cassette = device_type_iterator<cassette_image_device>(m.root_device()).first())
		{
			cassette->change_state(CASSETTE_STOPPED, CASSETTE_MASK_UISTATE);
			return 0;
		}
	}
	if (ui_input.pressed(IPT_UI_SAVE_STATE))
	{
		start_save_state();
		return 0;
	}
	if (ui_input.pressed(IPT_UI_LOAD_STATE))
	{
		start_load_state();
		return 0;
	}
	if (ui_input.pressed(IPT_UI_SNAPSHOT))
		video.save_active_screen_snapshots();
	if (ui_input.pressed(IPT_UI_PAUSE))
		m.toggle_pause();
	if (ui_input.pressed(IPT_UI_PAUSE_SINGLE))
	{
		// The state is captured before the machine moves on, so that the step can be taken back
		// with the rewind key.
		m.rewind_capture();
		m_single_step = true;
		m.resume();
	}
	if (ui_input.pressed(IPT_UI_REWIND_SINGLE))
		m.rewind_step();
	if (ui_input.pressed(IPT_UI_TOGGLE_CHEAT) && manager() && manager()->cheat())
		manager()->cheat()->set_enable(!manager()->cheat()->cheats_enabled());
	if (ui_input.pressed(IPT_UI_RECORD_MNG))
		video.toggle_record_movie(movie_recording::format::MNG);
	if (ui_input.pressed(IPT_UI_RECORD_AVI))
		video.toggle_record_movie(movie_recording::format::AVI);
	if (ui_input.pressed(IPT_UI_SHOW_PROFILER))
		m_show_profiler = !m_show_profiler;
	if (ui_input.pressed(IPT_UI_SHOW_FPS))
	{
		if (show_fps())
			set_show_fps(false);
		else
			set_show_fps(true);
	}
	if (ui_input.pressed(IPT_UI_FRAMESKIP_INC))
		increase_frameskip();
	if (ui_input.pressed(IPT_UI_FRAMESKIP_DEC))
		decrease_frameskip();
	if (ui_input.pressed(IPT_UI_THROTTLE))
		video.toggle_throttle();
	// Set both ways on each call that gets this far, so letting go of the key ends fast forward.
	// While the key is held, the speed display is renewed by half a second each time.
	if (m.ioport().type_pressed(IPT_UI_FAST_FORWARD, 0))
	{
		video.set_fastforward(true);
		if (!m_showfps)
			show_fps_temp(0.5);
	}
	else
	{
		video.set_fastforward(false);
	}
	return 0;
}

void vexo_ui_manager::image_handler_ingame()
{
	if (machine().phase() != machine_phase::RUNNING)
		return;
	render_container &container = machine().render().ui_container();
	// The status texts of all images share one layout, so they appear as a single box with one or
	// more lines for each image.
	ui::text_layout layout = create_layout(container);
	const ui::text_layout::char_style style;
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(machine().root_device()))
	{
		const std::string status = image.call_display();
		if (!status.empty())
		{
			layout.add_text(status.c_str(), style);
			layout.add_text("\n", style);
		}
	}
	// No lines means that no image had anything to report, and no empty box is drawn.
	if (layout.lines() > 0)
		draw_text_box(container, layout, 0.2f, 0.5f * get_line_height() + 2.0f * box_tb_border(), m_colors.background_color());
}

void vexo_ui_manager::process_natural_keyboard()
{
	natural_keyboard &natkeyboard = machine().ioport().natkeyboard();
	ui_event event;
	// Empties the queue: events that are not characters are discarded here.
	while (machine().ui_input().pop_event(&event))
		if (event.kind == ui_event_kind::CHAR)
			natkeyboard.post_char(event.ch, false);

	input_manager &input = machine().input();
	for (std::size_t index = 0; index < std::size(NON_CHAR_KEYS); ++index)
	{
		const input_code code = input.code_from_itemid(NON_CHAR_KEYS[index]);
		const bool down = input.code_value(code) != 0;
		// Key 13, for example, is bit 5 of byte 1.
		u8 &bits = m_non_char_keys_down[index / 8];
		const u8 bit = u8(1 << (index % 8));
		// The stored bit turns the key's level into a single press: the key is posted when it goes
		// down and not again until it has been released.
		if (down && !(bits & bit))
		{
			bits |= bit;
			natkeyboard.post_char(char32_t(0x100002 + u32(code.item_id())), false);
		}
		else if (!down && (bits & bit))
		{
			bits &= u8(~bit);
		}
	}
}

void vexo_ui_manager::increase_frameskip()
{
	video_manager &video = machine().video();
	const int level = video.frameskip();
	// Goes up through 0 to 10, then to -1, and from there back to 0.
	video.set_frameskip((level < 0) ? 0 : (level < 10) ? (level + 1) : -1);
	show_fps_temp(2.0);
}

void vexo_ui_manager::decrease_frameskip()
{
	video_manager &video = machine().video();
	const int level = video.frameskip();
	// The same cycle backwards: 0 goes to -1, and -1 to 10.
	video.set_frameskip((level < 0) ? 10 : (level - 1));
	show_fps_temp(2.0);
}

void vexo_ui_manager::start_save_state()
{
	// The old stack is dropped first, so the save menu is pushed onto an empty one and not over a
	// menu left open before.
	menu_reset();
	show_menu();
	ui::menu::stack_push<ui::menu_save_state>(*this, machine().render().ui_container());
}

void vexo_ui_manager::start_load_state()
{
	// The same order as for saving: reset the stack, put the menu handler in charge, then push the
	// menu it will run.
	menu_reset();
	show_menu();
	ui::menu::stack_push<ui::menu_load_state>(*this, machine().render().ui_container());
}

bool vexo_ui_manager::can_paste()
{
	return !osd_get_clipboard_text().empty();
}

void vexo_ui_manager::show_fps_temp(double seconds)
{
	// Not needed while the display is permanently on. The latest call decides the end, even when
	// it comes sooner than the one already set.
	if (!m_showfps)
		m_showfps_end = osd_ticks() + osd_ticks_t(seconds * double(osd_ticks_per_second()));
}

void vexo_ui_manager::set_show_fps(bool show)
{
	m_showfps = show;
	// Turning the display off also ends a timed one; otherwise it would linger until its time ran
	// out.
	if (!show)
		m_showfps_end = 0;
}

bool vexo_ui_manager::show_fps_counter()
{
	if (m_showfps)
		return true;
	if (osd_ticks() < m_showfps_end)
		return true;
	// Clears a time that has passed, so later calls compare against 0.
	m_showfps_end = 0;
	return false;
}

//-------------------------------------------------
// font and metrics
//-------------------------------------------------

render_font *vexo_ui_manager::get_font()
{
	// Allocated on the first request, since measuring and drawing text both come through here;
	// exit frees it.
	if (!m_font)
		m_font = machine().render().font_alloc(machine().options().value(OPTION_UI_FONT));
	return m_font;
}

float vexo_ui_manager::get_line_height()
{
	const int native = get_font()->height_in_pixels();
	const render_target *const target = machine().render().ui_target();
	// Without a UI target a height of 480 pixels is assumed.
	const float target_height = target ? float(target->height()) : 480.0f;
	const float one = float(native) / target_height;
	float scale = m_target_font_height / one;

	// Large fonts are scaled to a whole number of pixels: 30 native pixels, a target of 1080 and a
	// wanted height of 0.04 give 43.2, cut to 43. Smaller fonts grow only by whole factors, so 12
	// pixels on a target of 480 stay at 12 and not 19.2.
	if (native > 23)
		scale = std::trunc(scale * one * target_height) / (one * target_height);
	else if (scale > 1.0f)
		scale = std::floor(scale);
	else if ((one < (1.0f / 15.0f)) || (native <= 11))
		scale = 1.0f;
	return one * scale;
}

float vexo_ui_manager::get_char_width(char32_t ch)
{
	return get_font()->char_width(get_line_height(), machine().render().ui_aspect(nullptr), ch);
}

float vexo_ui_manager::get_string_width(const char *utf8, float scale)
{
	return get_font()->utf8string_width(get_line_height() * scale, machine().render().ui_aspect(nullptr), utf8);
}

float vexo_ui_manager::box_lr_border(render_container &container) const
{
	// A quarter of a line, corrected by the aspect so that side borders look as thick as those
	// based on height alone.
	return 0.25f * m_target_font_height * machine().render().ui_aspect(&container);
}

//-------------------------------------------------
// boxes
//-------------------------------------------------

void vexo_ui_manager::draw_outlined_box(render_container &container, float x0, float y0, float x1, float y1, rgb_t backcolor)
{
	draw_outlined_box(container, x0, y0, x1, y1, m_colors.border_color(), backcolor);
}

void vexo_ui_manager::draw_outlined_box(render_container &container, float x0, float y0, float x1, float y1, rgb_t fgcolor, rgb_t bgcolor)
{
	// The two colours change places here: this method takes the line colour first,
	// draw_textured_box the fill colour.
	draw_textured_box(container, x0, y0, x1, y1, bgcolor, fgcolor, nullptr, BLEND_ALPHA);
}

void vexo_ui_manager::draw_textured_box(render_container &container, float x0, float y0, float x1, float y1, rgb_t backcolor,
		rgb_t linecolor, render_texture *texture, u32 flags)
{
	// The fill goes in before the four edges, so that they are not covered by it.
	container.add_quad(x0, y0, x1, y1, backcolor, texture, flags);
	container.add_line(x0, y0, x1, y0, BOX_LINE_WIDTH, linecolor, BLEND_ALPHA);
	container.add_line(x1, y0, x1, y1, BOX_LINE_WIDTH, linecolor, BLEND_ALPHA);
	container.add_line(x1, y1, x0, y1, BOX_LINE_WIDTH, linecolor, BLEND_ALPHA);
	container.add_line(x0, y1, x0, y0, BOX_LINE_WIDTH, linecolor, BLEND_ALPHA);
}

//-------------------------------------------------
// text
//-------------------------------------------------

ui::text_layout vexo_ui_manager::create_layout(render_container &container, float width, text_justify justify, word_wrapping wrap)
{
	const float height = get_line_height();
	// Both scales derive from the line height, so a character size of 1.0 means one UI line.
	return ui::text_layout(*get_font(), height * machine().render().ui_aspect(&container), height, width, justify, wrap);
}

void vexo_ui_manager::draw_text(render_container &container, const char *text, float x, float y)
{
	// The wrap width is what remains to the right of x, so the text breaks at the container's
	// edge.
	draw_text_full(container, text, x, y, 1.0f - x, text_justify::LEFT, word_wrapping::WORD, draw_mode::NORMAL,
			m_colors.text_color(), rgb_t(0));
}

void vexo_ui_manager::draw_text_full(render_container &container, const char *text, float x, float y, float wrapwidth,
		text_justify justify, word_wrapping wrap, draw_mode mode, rgb_t fgcolor, rgb_t bgcolor,
		float *totalwidth, float *totalheight, float text_size)
{
	ui::text_layout layout = create_layout(container, wrapwidth, justify, wrap);
	ui::text_layout::char_style style;
	style.fgcolor = fgcolor;
	// A background is used only in OPAQUE mode; in the others alpha 0 makes emit leave it out.
	style.bgcolor = (mode == draw_mode::OPAQUE) ? bgcolor : rgb_t(0);
	style.size = text_size;
	layout.add_text(text, style);
	// NONE lays the text out just to measure it for the totals below.
	if (mode != draw_mode::NONE)
		layout.emit(container, x, y);
	if (totalwidth)
		*totalwidth = layout.actual_width();
	if (totalheight)
		*totalheight = layout.actual_height();
}

void vexo_ui_manager::draw_text_box(render_container &container, const char *text, text_justify justify, float xpos, float ypos, rgb_t backcolor)
{
	// Leaves a margin on both sides, so the box around a full-width line still fits.
	ui::text_layout layout = create_layout(container, 1.0f - 2.0f * box_tb_border(), justify, word_wrapping::WORD);
	layout.add_text(text, ui::text_layout::char_style());
	draw_text_box(container, layout, xpos, ypos, backcolor);
}

void vexo_ui_manager::draw_text_box(render_container &container, ui::text_layout &layout, float xpos, float ypos, rgb_t backcolor)
{
	const float left = layout.actual_left();
	const float width = layout.actual_width();
	const float height = layout.actual_height();
	const float margin = box_tb_border();
	// Centres the text on the given point, then moves it inside the margins. With a height of 0.3,
	// a margin of 0.01 and ypos 0.9, y goes from 0.75 to 0.69. For text too large to fit, the
	// right and bottom limits win.
	const float x = std::min(1.0f - width - margin, std::max(margin, xpos - width / 2.0f));
	const float y = std::min(1.0f - height - margin, std::max(margin, ypos - height / 2.0f));
	draw_outlined_box(container, x - margin, y - margin, x + width + margin, y + height + margin, m_colors.border_color(), backcolor);
	// A centred or right-justified layout has an offset of its own, which is taken off here. In a
	// layout 0.98 wide, centred text 0.2 wide starts at 0.39, so emitting it at 0.01 puts it at
	// the intended 0.4.
	layout.emit(container, x - left, y);
}

void vexo_ui_manager::draw_message_window(render_container &container, const char *text)
{
	draw_text_box(container, text, text_justify::LEFT, 0.5f, 0.5f, m_colors.background_color());
}

int vexo_ui_manager::wrap_text(render_container &container, const char *text, float x, float y, float wrapwidth,
		std::vector<int> &xstart, std::vector<int> &xend, float text_size)
{
	(void)x;
	(void)y;
	// Wrapping depends only on the width and size, so the position is ignored and nothing is
	// drawn. The return value is the number of lines, each with one entry added to both vectors.
	ui::text_layout layout = create_layout(container, wrapwidth, text_justify::LEFT, word_wrapping::WORD);
	ui::text_layout::char_style style;
	style.size = text_size;
	layout.add_text(text, style);
	return layout.get_wrap_info(xstart, xend);
}

//-------------------------------------------------
// status overlays
//-------------------------------------------------

void vexo_ui_manager::draw_status_text(render_container &container, const std::string &text, text_justify justify, rgb_t fgcolor)
{
	// The layout spans the whole width and is emitted at the origin, so the justification alone
	// chooses the top left or top right corner. The opaque black behind each character keeps the
	// text readable over the game.
	ui::text_layout layout = create_layout(container, 1.0f, justify, word_wrapping::WORD);
	ui::text_layout::char_style style;
	style.fgcolor = fgcolor;
	style.bgcolor = rgb_t(0xff000000);
	layout.add_text(text.c_str(), style);
	layout.emit(container, 0.0f, 0.0f);
}

void vexo_ui_manager::draw_fps_counter(render_container &container)
{
	draw_status_text(container, machine().video().speed_text(), text_justify::RIGHT, rgb_t(0xffffffff));
}

void vexo_ui_manager::draw_timecode_counter(render_container &container)
{
	std::string text;
	draw_status_text(container, machine().video().timecode_text(text), text_justify::RIGHT, rgb_t(0xf0f01010));
}

void vexo_ui_manager::draw_timecode_total(render_container &container)
{
	std::string text;
	draw_status_text(container, machine().video().timecode_total_text(text), text_justify::LEFT, rgb_t(0xf010f010));
}

void vexo_ui_manager::draw_profiler(render_container &container)
{
	// the profiler gathers nothing, so its text is empty
	draw_status_text(container, std::string(), text_justify::LEFT, rgb_t(0xffffffff));
}
