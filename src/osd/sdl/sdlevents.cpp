// Host event dispatch, and the OS interface's input plumbing and default keys.
#include "sdlevents.h"

#include "osdsdl.h"
#include "window.h"

#include "input/input.h"
#include "input/inputtype.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"

#include "osdcore.h"

#include <cstring>
#include <string>

sdl_event_manager &sdl_event_manager::instance()
{
	static sdl_event_manager s_instance;
	return s_instance;
}

void sdl_event_manager::process_events(running_machine &machine)
{
	// The lock is held while the handlers run and is not recursive, so a handler must not call
	// subscribe or unsubscribe on this manager.
	std::lock_guard<std::mutex> lock(m_lock);
	SDL_Event event;
	while (SDL_PollEvent(&event))
	{
		// Done before the subscribers are called, so that they see the focus window and pointer
		// state this event leads to.
		if (event.type == SDL_WINDOWEVENT)
			process_window_event(machine, event);
		const auto range = m_subscribers.equal_range(int(event.type));
		for (auto it = range.first; it != range.second; ++it)
			it->second->handle_event(event);
	}
}

void sdl_event_manager::forget_window(const sdl_window_info *window)
{
	// Dropping the shared pointer here also ends the manager's share in keeping the window alive.
	if (m_focus_window.get() == window)
		m_focus_window.reset();
}

void sdl_event_manager::process_window_event(running_machine &machine, const SDL_Event &event)
{
	// SDL gives null for an ID whose window is gone, and the loop below then matches nothing.
	SDL_Window *const target_window = SDL_GetWindowFromID(event.window.windowID);
	std::shared_ptr<sdl_window_info> window;
	for (const std::shared_ptr<osd_window> &candidate : osd_common_t::s_window_list)
	{
		// The cast is unchecked: every entry of s_window_list must be an sdl_window_info.
		auto sdl = std::static_pointer_cast<sdl_window_info>(candidate);
		if (target_window && (sdl->platform_window() == target_window))
		{
			window = std::move(sdl);
			break;
		}
	}
	if (!window)
	{
		osd_printf_verbose("Skipped window event due to missing window param from SDL\n");
		return;
	}

	switch (event.window.event)
	{
	case SDL_WINDOWEVENT_EXPOSED:
	case SDL_WINDOWEVENT_MAXIMIZED:
	case SDL_WINDOWEVENT_RESTORED:
	case SDL_WINDOWEVENT_FOCUS_GAINED:
		// Focus follows any sign of use, not only SDL's own focus event. No case here clears it;
		// that is left to forget_window.
		m_focus_window = window;
		break;
	case SDL_WINDOWEVENT_MOVED:
		window->notify_changed();
		m_focus_window = window;
		break;
	case SDL_WINDOWEVENT_RESIZED:
		// A full-screen window takes the focus but not the reported size.
		if (!window->fullscreen())
			window->resize(event.window.data1, event.window.data2);
		m_focus_window = window;
		break;
	case SDL_WINDOWEVENT_ENTER:
		m_pointer_inside = true;
		m_focus_window = window;
		break;
	case SDL_WINDOWEVENT_LEAVE:
		// The UI is told which target the pointer left. The focus window stays as it is, since the
		// keyboard may still belong to it.
		machine.ui_input().push_mouse_leave_event(window->target());
		m_pointer_inside = false;
		break;
	case SDL_WINDOWEVENT_CLOSE:
		// The window is not destroyed here; the machine is asked to end and the event loop goes
		// on.
		machine.schedule_exit();
		break;
	default:
		break;
	}
}


//**************************************************************************
//  THE OS INTERFACE'S INPUT PLUMBING
//**************************************************************************

void sdl_osd_interface::process_events_buf()
{
	// Only gathers the system's events into SDL's queue; they are handed out when process_events
	// polls it.
	SDL_PumpEvents();
}

void sdl_osd_interface::poll_inputs(running_machine &machine)
{
	// A module may be null, in which case that kind of input is passed over.
	for (input_module *module : { keyboard_input(), mouse_input(), lightgun_input(), joystick_input() })
		if (module)
			module->poll_if_necessary(machine);
}

void sdl_osd_interface::release_keys()
{
	if (keyboard_input())
		keyboard_input()->reset_devices();
}

bool sdl_osd_interface::should_hide_mouse()
{
	// Must come first, as the lines below use the machine. The pointer is hidden only while the
	// machine runs unpaused, "mouse" or "lightgun" is on, and the pointer is inside a window.
	if (!has_machine())
		return false;
	running_machine &running = machine();
	if ((running.phase() != machine_phase::RUNNING) || running.paused())
		return false;
	if (!options().int_value("mouse") && !options().int_value("lightgun"))
		return false;
	return sdl_event_manager::instance().pointer_inside();
}

void sdl_osd_interface::osd_set_aggressive_input_focus(bool aggressive_focus)
{
	(void)aggressive_focus;
}

namespace {

constexpr input_code key(input_item_id itemid)
{
	return input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, itemid);
}

// Put before a code in a sequence, it demands that this key is not held.
constexpr input_code NOT = input_seq::not_code;

// the item id a name of the form "ITEM_ID_" + token gives; 0 for none
input_item_id item_id_from_name(const std::string &name)
{
	static constexpr char PREFIX[] = "ITEM_ID_";
	// sizeof counts the terminator, so one is taken off to compare the eight characters of the
	// prefix alone.
	if (name.compare(0, sizeof(PREFIX) - 1, PREFIX) != 0)
		return ITEM_ID_INVALID;
	const char *const token = name.c_str() + sizeof(PREFIX) - 1;
	for (int id = ITEM_ID_FIRST_VALID; id <= ITEM_ID_CANCEL; ++id)
	{
		// Not every id needs to have a token, hence the null check before the comparison.
		const char *const standard = input_manager::standard_token(input_item_id(id));
		if (standard && !std::strcmp(standard, token))
			return input_item_id(id);
	}
	return ITEM_ID_INVALID;
}

} // anonymous namespace

input_item_id sdl_osd_interface::ui_mode_key(const char *option_value)
{
	// Null and "auto" give "ITEM_ID_SCRLOCK"; a value of "F1" gives "ITEM_ID_F1". The comparison
	// with the tokens is exact, case included.
	std::string name = "ITEM_ID_";
	if (!option_value || !std::strcmp(option_value, "auto"))
		name += "SCRLOCK";
	else
		name += option_value;
	// Leaves 54 characters for the option's value after the prefix; a cut name is looked up like
	// any other.
	if (name.size() > 62)
		name.resize(62);
	return item_id_from_name(name);
}

void sdl_osd_interface::customize_input_type_list(std::vector<input_type_entry> &typelist)
{
	for (input_type_entry &entry : typelist)
	{
		// A reference into the entry, so the assignments below replace its default sequence in
		// place.
		input_seq &seq = entry.defseq(SEQ_TYPE_STANDARD);
		switch (entry.type())
		{
		case IPT_UI_CONFIGURE: seq = input_seq(key(ITEM_ID_TAB), NOT, key(ITEM_ID_LALT), NOT, key(ITEM_ID_RALT)); break;
		// The excluded modifiers keep shared keys apart: F3 alone resets, while Ctrl+F3 belongs to
		// IPT_OSD_2 below. Without them, Ctrl+F3 would set off both. F4, F5, F6 and F7 are divided
		// the same way, so a change to one entry has to be checked against its partner.
		case IPT_UI_SOFT_RESET: seq = input_seq(key(ITEM_ID_F3), NOT, key(ITEM_ID_LCONTROL), NOT, key(ITEM_ID_LSHIFT)); break;
		case IPT_UI_SHOW_GFX: seq = input_seq(key(ITEM_ID_F4), NOT, key(ITEM_ID_LCONTROL)); break;
		case IPT_UI_THROTTLE: seq = input_seq(key(ITEM_ID_F10), NOT, key(ITEM_ID_LCONTROL)); break;
		case IPT_UI_FAST_FORWARD: seq = input_seq(key(ITEM_ID_PGDN)); break;
		case IPT_UI_TOGGLE_CHEAT: seq = input_seq(key(ITEM_ID_F6), NOT, key(ITEM_ID_LCONTROL)); break;
		// The key is read from the options when the list is built, so a later change of
		// "uimodekey" does not alter this sequence.
		case IPT_UI_TOGGLE_UI: seq = input_seq(key(ui_mode_key(options().value("uimodekey")))); break;
		case IPT_UI_TOGGLE_DEBUG: seq = input_seq(key(ITEM_ID_F5), NOT, key(ITEM_ID_LCONTROL)); break;
		case IPT_UI_LOAD_STATE: seq = input_seq(key(ITEM_ID_F7), NOT, key(ITEM_ID_LCONTROL), NOT, key(ITEM_ID_LSHIFT)); break;
		case IPT_OSD_1:
			// These entries also get a token and a display name here, besides their keys.
			entry.configure_osd("TOGGLE_FULLSCREEN", "Toggle Fullscreen");
			seq = input_seq(key(ITEM_ID_ENTER), key(ITEM_ID_LALT));
			break;
		case IPT_OSD_2:
			entry.configure_osd("TOGGLE_FULLSTRETCH", "Toggle Uneven stretch");
			seq = input_seq(key(ITEM_ID_F3), key(ITEM_ID_LCONTROL));
			break;
		case IPT_OSD_4:
			entry.configure_osd("TOGGLE_KEEP_ASPECT", "Toggle Keepaspect");
			seq = input_seq(key(ITEM_ID_F4), key(ITEM_ID_LCONTROL));
			break;
		case IPT_OSD_5:
			entry.configure_osd("TOGGLE_FILTER", "Toggle Filter");
			seq = input_seq(key(ITEM_ID_F5), key(ITEM_ID_LCONTROL));
			break;
		case IPT_OSD_6:
			entry.configure_osd("DECREASE_PRESCALE", "Decrease Prescaling");
			seq = input_seq(key(ITEM_ID_F6), key(ITEM_ID_LCONTROL));
			break;
		case IPT_OSD_7:
			entry.configure_osd("INCREASE_PRESCALE", "Increase Prescaling");
			seq = input_seq(key(ITEM_ID_F7), key(ITEM_ID_LCONTROL));
			break;
		case IPT_OSD_8:
			entry.configure_osd("RENDER_AVI", "Record Rendered Video");
			seq = input_seq(key(ITEM_ID_F12), key(ITEM_ID_LSHIFT), key(ITEM_ID_LALT));
			break;
		// Types not named above keep the sequence they came with.
		default:
			break;
		}
	}
}
