// The SDL keyboard, mouse and joysticks: device state from SDL's events, and
// typed characters and pointer activity to the UI.
#include "input_sdl.h"

#include "keymap.h"
#include "osdobj_common.h"
#include "osdoptions.h"
#include "osdwindow.h"
#include "window.h"

#include "input/inputdev.h"
#include "input/uiinput.h"
#include "machine/machine.h"

#include "corefile.h"
#include "invariant.h"
#include "osdcore.h"
#include "osdfile.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// registered item names are cut to this many characters
constexpr std::size_t KEY_ITEM_NAME_MAX = 18;

} // anonymous namespace

sdl_keyboard_device::sdl_keyboard_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module) :
	sdl_device(machine, std::move(name), std::move(id), DEVICE_CLASS_KEYBOARD, module)
{
}

// Clears the typing state too; otherwise a Ctrl whose release never arrived would go on
// suppressing text in type().
void sdl_keyboard_device::reset()
{
	keystate.fill(0);
	m_typed_down.fill(false);
}

// Runs when the queue is drained, so keystate shows the keyboard as of the last poll. The value
// 0x80 becomes 1 in generic_button_get_state(), which shifts right by 7.
void sdl_keyboard_device::process_event(SDL_Event &event)
{
	switch (event.type)
	{
	case SDL_KEYUP:
		// The modulo keeps an unexpected scancode inside the array. input_init() reduces its
		// scancodes the same way, so an item reads the very entry written here.
		keystate[unsigned(event.key.keysym.scancode) % keystate.size()] = 0;
		break;
	case SDL_KEYDOWN:
		keystate[unsigned(event.key.keysym.scancode) % keystate.size()] = 0x80;
		break;
	default:
		break;
	}
}

// Press and release of a key share a slot, so folding keeps whichever came last. Text has no slot
// and is dropped when folded, which loses nothing because type() has already delivered it.
int sdl_keyboard_device::event_slot(const SDL_Event &event) const
{
	if ((event.type != SDL_KEYDOWN) && (event.type != SDL_KEYUP))
		return -1;
	return int(unsigned(event.key.keysym.scancode) % keystate.size());
}

// Works on each event as it arrives, ahead of the poll. It therefore keeps its own record of held
// keys in m_typed_down, as keystate may still be behind.
void sdl_keyboard_device::type(const SDL_Event &event)
{
	switch (event.type)
	{
	case SDL_KEYUP:
		m_typed_down[unsigned(event.key.keysym.scancode) % m_typed_down.size()] = false;
		break;

	case SDL_KEYDOWN:
	{
		m_typed_down[unsigned(event.key.keysym.scancode) % m_typed_down.size()] = true;
		const s32 ch = event.key.keysym.sym;
		// Keys such as Enter (13) and Escape (27) have control codes as their key symbols and are
		// sent from here, not from the text event.
		if (ch <= 31)
			push_char(char32_t(ch));
		else if (held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL))
		{
			// Keeping the low five bits gives the control code: Ctrl+C is 99 & 0x1f, which is 3.
			// The symbol is that of the unshifted key, so the Ctrl+Shift pairs for 30 and 31 are
			// tested as '6' and '-' with Shift held.
			if ((ch >= 64) && (ch <= 126))
				push_char(char32_t(ch & 0x1f));
			else if (held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT) && ((ch == '6') || (ch == '-')))
				push_char((ch == '6') ? 30 : 31);
		}
		break;
	}

	case SDL_TEXTINPUT:
		// a letter pressed with Ctrl, the left Alt or a system key is a
		// command chord, and a chord is not also text; the right Alt stays a
		// text key, being the third-level shift of many layouts
		if (held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL) || m_typed_down[SDL_SCANCODE_LALT] || held(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI))
			break;
		push_text(event.text.text);
		break;

	default:
		break;
	}
}

// Control characters go to the first window in the list, while push_text() goes to the window with
// focus.
void sdl_keyboard_device::push_char(char32_t ch)
{
	// with no window yet the character has nowhere to go
	if (osd_common_t::s_window_list.empty())
		return;
	machine().ui_input().push_char_event(osd_common_t::s_window_list.front()->target(), ch);
}

void sdl_keyboard_device::push_text(const char *text)
{
	// Holding the shared pointer keeps the window, and so its target, alive through the whole
	// loop.
	const std::shared_ptr<sdl_window_info> window = sdl_event_manager::instance().focus_window();
	if (!*text || !window)
		return;
	const std::size_t length = std::strlen(text);
	std::size_t offset = 0;
	while (offset < length)
	{
		char32_t ch;
		// A byte that does not decode becomes U+FFFD and is stepped over alone, so the loop always
		// advances and the valid text after it survives. The bytes 'a', 0xff, 'b' give three
		// characters: 'a', U+FFFD and 'b'.
		const int used = uchar_from_utf8(&ch, text + offset, length - offset);
		if (used <= 0)
		{
			ch = 0xfffd;
			offset += 1;
		}
		else
			offset += std::size_t(used);
		machine().ui_input().push_char_event(window->target(), ch);
	}
}

sdl_keyboard_module::sdl_keyboard_module() : sdl_input_module("keyboardprovider", "sdl")
{
}

void sdl_keyboard_module::handle_event(SDL_Event &event)
{
	// Typing is handled before the base class gets the event. The cast holds because input_init()
	// puts only sdl_keyboard_device objects in this list.
	devicelist().for_each_device([&event] (device_info *device) { static_cast<sdl_keyboard_device *>(device)->type(event); });
	sdl_input_module::handle_event(event);
}

void sdl_keyboard_module::input_init(running_machine &machine)
{
	if (machine.debug_flags & DEBUG_FLAG_OSD_ENABLED)
		osd_printf_warning("Debug Build: Disabling input grab for -debug\n");

	static const int s_event_types[] = { SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTINPUT };
	sdl_event_manager::instance().subscribe(s_event_types, int(std::size(s_event_types)), this);

	m_key_table = &sdlinput_read_keymap();

	osd_printf_verbose("Keyboard: Start initialization\n");
	sdl_keyboard_device *const keyboard = devicelist().create_device<sdl_keyboard_device>(machine, "System keyboard", "System keyboard", *this);
	const keyboard_trans_table &table = *m_key_table;
	// The table ends at its first ITEM_ID_INVALID row, or at its full size when there is none.
	for (unsigned i = 0; (i < table.size()) && (table[i].vexo_key != ITEM_ID_INVALID); ++i)
	{
		const key_trans_entry &row = table[i];
		const std::string name = std::string(row.ui_name).substr(0, KEY_ITEM_NAME_MAX);
		// The item keeps the address of one keystate entry, which stays put because the list owns
		// the device through a pointer. Rows with the same scancode read the same entry.
		keyboard->device()->add_item(name, row.vexo_key, &generic_button_get_state<s32>, &keyboard->keystate[unsigned(row.sdl_scancode) % keyboard->keystate.size()]);
	}
	osd_printf_verbose("Keyboard: Registered %s\n", keyboard->name().c_str());
	osd_printf_verbose("Keyboard: End initialization\n");
}

// Returns either the shared built-in table or the one owned by m_keymap_table. A table read from a
// file lives only until the next call, which drops it first, so the caller has to store the new
// reference in place of the old.
const keyboard_trans_table &sdl_keyboard_module::sdlinput_read_keymap()
{
	m_keymap_table.reset();
	if (!options()->int_value("keymap"))
		return keyboard_trans_table::instance();

	const char *const path = options()->value("keymap_file");
	osd_printf_verbose("Keymap: Start reading keymap_file %s\n", path ? path : "");
	// Set beforehand so that a null path, for which no open is tried, is reported as a plain
	// missing file and not with a reason left by some earlier call.
	errno = ENOENT;
	util::core_file::ptr file;
	if (!path || (util::core_file::open(path, OPEN_FLAG_READ, file) != osd_file::error::NONE))
	{
		// a missing file is said as it always was; anything else with its reason
		std::string const why = (errno != ENOENT) ? " (" + osd_open_failure_reason(path ? path : "", errno) + ")" : std::string();
		osd_printf_warning("Keymap: Unable to open keymap %s%s, using default\n", path ? path : "", why);
		return keyboard_trans_table::instance();
	}
	m_keymap_table = read_keymap(*file, path);
	return *m_keymap_table;
}

namespace {

// the focus window, held while a pointer event is handed to its target
std::shared_ptr<sdl_window_info> focus_window()
{
	return sdl_event_manager::instance().focus_window();
}

// a hostile motion value must not overflow the sum
s32 add_motion(s32 sum, s32 pixels)
{
	// The sum is formed in 64 bits and then clamped, so an extreme motion stops at the limit of
	// s32 and does not wrap round to the opposite direction.
	const s64 result = s64(sum) + s64(pixels) * sdl_mouse_device::MOTION_SCALE;
	return s32(std::clamp<s64>(result, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
}

} // anonymous namespace

// The clock is copied from the module when the device is built, so set_clock() has to be called
// before input_init() to affect double clicks.
sdl_mouse_device::sdl_mouse_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module, input_module_base::clock_func clock) :
	sdl_device(machine, std::move(name), std::move(id), DEVICE_CLASS_MOUSE, module),
	m_clock(clock)
{
}

// Motion is relative: it has to start from zero at each poll, or the last movement would be
// reported again after the mouse stopped. Motions of 3 and 4 between two polls read as 7 times
// MOTION_SCALE, and every read until the next poll gives that same value.
void sdl_mouse_device::poll()
{
	// the axes hold the motion of the events drained now
	x = 0;
	y = 0;
	sdl_device::poll();
}

void sdl_mouse_device::reset()
{
	x = 0;
	y = 0;
	buttons.fill(0);
}

void sdl_mouse_device::process_event(SDL_Event &event)
{
	switch (event.type)
	{
	case SDL_MOUSEMOTION:
	{
		// The axes take the motion whether or not a window has focus; only the UI event needs a
		// position that maps into the render target.
		x = add_motion(x, event.motion.xrel);
		y = add_motion(y, event.motion.yrel);
		const std::shared_ptr<sdl_window_info> window = focus_window();
		int tx, ty;
		if (window && window->xy_to_render_target(event.motion.x, event.motion.y, &tx, &ty))
			machine().ui_input().push_mouse_move_event(window->target(), tx, ty);
		break;
	}

	case SDL_MOUSEBUTTONDOWN:
		button_down(event.button.button, event.button.x, event.button.y);
		break;

	case SDL_MOUSEBUTTONUP:
	{
		// SDL numbers buttons from 1, so button 1 is entry 0. Zero, or a number past the array, is
		// ignored.
		const unsigned button = event.button.button;
		if ((button < 1) || (button > buttons.size()))
			break;
		// Cleared before the window is looked at, so a button let go outside the render target
		// does not stay pressed for the input system.
		buttons[button - 1] = 0;
		if ((button != SDL_BUTTON_LEFT) && (button != SDL_BUTTON_RIGHT))
			break;
		const std::shared_ptr<sdl_window_info> window = focus_window();
		int tx, ty;
		if (!window || !window->xy_to_render_target(event.button.x, event.button.y, &tx, &ty))
			break;
		if (button == SDL_BUTTON_LEFT)
			machine().ui_input().push_mouse_up_event(window->target(), tx, ty);
		else
			machine().ui_input().push_mouse_rup_event(window->target(), tx, ty);
		break;
	}

	case SDL_MOUSEWHEEL:
		// The wheel goes to the UI alone and changes none of the device's own fields.
		if (const std::shared_ptr<sdl_window_info> window = focus_window())
			machine().ui_input().push_mouse_wheel_event(window->target(), 0, 0, short(event.wheel.y), 3);
		break;

	default:
		break;
	}
}

// All motion shares slot 0 and is merged into a single event. Buttons and the wheel are kept away
// from slots by fold_event().
int sdl_mouse_device::event_slot(const SDL_Event &event) const
{
	return (event.type == SDL_MOUSEMOTION) ? 0 : -1;
}

void sdl_mouse_device::merge_events(SDL_Event &earlier, const SDL_Event &later) const
{
	// the motion adds up; the pointer is where the later one left it
	const auto sum = [] (Sint32 a, Sint32 b) { return Sint32(std::clamp<s64>(s64(a) + b, std::numeric_limits<Sint32>::min(), std::numeric_limits<Sint32>::max())); };
	// Both sums are taken before the copy below overwrites the earlier event. An xrel of 5 ending
	// at x 105, followed by -2 ending at 103, merges to an xrel of 3 at 103.
	const Sint32 xrel = sum(earlier.motion.xrel, later.motion.xrel);
	const Sint32 yrel = sum(earlier.motion.yrel, later.motion.yrel);
	earlier = later;
	earlier.motion.xrel = xrel;
	earlier.motion.yrel = yrel;
}

// Called from queue_events() with the queue lock held, so process_event() must not queue events on
// this device: the mutex is not recursive.
void sdl_mouse_device::fold_event(SDL_Event &event)
{
	// a click or a wheel step is also the UI's, which sees each one: handled
	// now, in its order, as the events before it were
	if (event.type == SDL_MOUSEMOTION)
		sdl_device::fold_event(event);
	else
		process_event(event);
}

// Records the press first, then tells the UI about left and right presses that fall inside the
// render target. Only left presses take part in double clicks, and the second one sends an
// ordinary press before the double click.
void sdl_mouse_device::button_down(int button, s32 wx, s32 wy)
{
	if ((button < 1) || (unsigned(button) > buttons.size()))
		return;
	buttons[button - 1] = 0x80;
	if ((button != SDL_BUTTON_LEFT) && (button != SDL_BUTTON_RIGHT))
		return;
	// read before the mapping, as the press happened
	const clock_type::time_point now = m_clock();
	const std::shared_ptr<sdl_window_info> window = focus_window();
	int tx, ty;
	if (!window || !window->xy_to_render_target(wx, wy, &tx, &ty))
		return;
	render_target *const target = window->target();
	if (button == SDL_BUTTON_RIGHT)
	{
		machine().ui_input().push_mouse_rdown_event(target, tx, ty);
		return;
	}
	machine().ui_input().push_mouse_down_event(target, tx, ty);
	// Distances are measured in render target coordinates, each axis by itself, so the allowed
	// area is a square around the previous click.
	const bool near = (std::abs(tx - m_last_click_x) <= DOUBLE_CLICK_DISTANCE) && (std::abs(ty - m_last_click_y) <= DOUBLE_CLICK_DISTANCE);
	// The interval is added to the stored time and not subtracted from now, because m_last_click
	// can be time_point::min(), and a difference with that would overflow. With min() stored the
	// test is false, so four quick presses in one place give two double clicks, at the second and
	// the fourth.
	if ((now < (m_last_click + DOUBLE_CLICK_TIME)) && near)
	{
		// a third press never completes a second double click
		m_last_click = clock_type::time_point::min();
		machine().ui_input().push_mouse_double_click_event(target, tx, ty);
		return;
	}
	// A press that came too late or too far away starts a new pair from its own time and place.
	m_last_click = now;
	m_last_click_x = tx;
	m_last_click_y = ty;
}

sdl_mouse_module::sdl_mouse_module() : sdl_input_module("mouseprovider", "sdl")
{
}

void sdl_mouse_module::input_init(running_machine &machine)
{
	if (machine.debug_flags & DEBUG_FLAG_OSD_ENABLED)
		osd_printf_warning("Debug Build: Disabling input grab for -debug\n");

	static const int s_event_types[] = { SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL };
	sdl_event_manager::instance().subscribe(s_event_types, int(std::size(s_event_types)), this);

	osd_printf_verbose("Mouse: Start initialization\n");
	// Hands over the module's clock, so double clicks are timed on the same clock as the poll
	// interval.
	sdl_mouse_device *const mouse = devicelist().create_device<sdl_mouse_device>(machine, "System mouse", "System mouse", *this, clock());
	input_device &device = *mouse->device();
	device.add_item("X", ITEM_ID_XAXIS, &generic_axis_get_state<s32>, &mouse->x);
	device.add_item("Y", ITEM_ID_YAXIS, &generic_axis_get_state<s32>, &mouse->y);
	// Item B1 reads entry 0, which process_event() sets for SDL's button 1, the left one; B2 is
	// the middle and B3 the right. Further entries of the array have no item.
	for (int button = 0; button < 4; ++button)
		device.add_item(util::string_format("B%d", button + 1), input_item_id(ITEM_ID_BUTTON1 + button), &generic_button_get_state<s32>, &mouse->buttons[button]);
	osd_printf_verbose("Mouse: Registered %s\n", mouse->name().c_str());
	osd_printf_verbose("Mouse: End initialization\n");
}

namespace {

// Applied to option values and to SDL's names alike, so that they compare equal: "My Pad 2"
// becomes "MyPad2". A null name gives an empty string.
std::string without_spaces(const char *text)
{
	std::string result;
	// The cast matters for UTF-8 names, since std::isspace is undefined for negative values.
	for (const char *c = text; c && *c; ++c)
		if (!std::isspace(static_cast<unsigned char>(*c)))
			result.push_back(*c);
	return result;
}

// SDL's text form of a GUID, at most 255 characters
std::string guid_text(SDL_JoystickGUID guid)
{
	char text[256];
	SDL_JoystickGetGUIDString(guid, text, sizeof(text));
	return text;
}

// The same pressed value as for buttons, so hat directions can use the button getter.
constexpr s32 HAT_PRESSED = 0x80;

} // anonymous namespace

sdl_joystick_device::sdl_joystick_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module) :
	sdl_device(machine, std::move(name), std::move(id), DEVICE_CLASS_JOYSTICK, module)
{
}

// The haptic device was opened from the joystick, so it is closed first. Both handles are null in
// a device that stands for an absent pad.
sdl_joystick_device::~sdl_joystick_device()
{
	if (m_haptic)
		SDL_HapticClose(m_haptic);
	if (m_joystick)
		SDL_JoystickClose(m_joystick);
}

// Takes ownership of both handles, which the destructor closes; haptic may be null. The instance
// id is stored because joystick events carry that id and not the index the pad was opened by.
void sdl_joystick_device::attach(SDL_Joystick *joystick, SDL_Haptic *haptic)
{
	VEXO_ASSERT(!m_joystick, "a device opens one joystick");
	m_joystick = joystick;
	m_haptic = haptic;
	m_instance_id = joystick ? SDL_JoystickInstanceID(joystick) : -1;
}

// The handles and the instance id stay, so the device goes on receiving events after a reset.
void sdl_joystick_device::reset()
{
	joystick_state = {};
}

void sdl_joystick_device::process_event(SDL_Event &event)
{
	switch (event.type)
	{
	case SDL_JOYAXISMOTION:
		// Widened before doubling, so the full range of -32768 to 32767 becomes -65536 to 65534
		// without overflow.
		set_axis(event.jaxis.axis, s32(event.jaxis.value) * 2);
		break;

	case SDL_JOYBALLMOTION:
		if (event.jball.ball < MAX_BALLS)
		{
			// Each ball has two neighbouring entries, horizontal then vertical: ball 1 uses
			// entries 2 and 3. An xrel of 3 is stored as 1536.
			joystick_state.balls[event.jball.ball * 2] = s32(event.jball.xrel) * 512;
			joystick_state.balls[event.jball.ball * 2 + 1] = s32(event.jball.yrel) * 512;
		}
		break;

	case SDL_JOYHATMOTION:
	{
		const unsigned hat = event.jhat.hat;
		if (hat >= MAX_HATS)
			break;
		// The value is a set of direction bits for the whole hat, so all four states are rewritten
		// each time. Up and right together set two of them, and a centred hat clears them all.
		const Uint8 value = event.jhat.value;
		joystick_state.hatsU[hat] = (value & SDL_HAT_UP) ? HAT_PRESSED : 0;
		joystick_state.hatsD[hat] = (value & SDL_HAT_DOWN) ? HAT_PRESSED : 0;
		joystick_state.hatsL[hat] = (value & SDL_HAT_LEFT) ? HAT_PRESSED : 0;
		joystick_state.hatsR[hat] = (value & SDL_HAT_RIGHT) ? HAT_PRESSED : 0;
		break;
	}

	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		// A single branch serves press and release, as the state field tells them apart. Buttons
		// past the array are ignored.
		if (event.jbutton.button < MAX_BUTTONS)
			joystick_state.buttons[event.jbutton.button] = (event.jbutton.state == SDL_PRESSED) ? 0x80 : 0;
		break;

	default:
		break;
	}
}

// SDL numbers axes, balls, hats and buttons in eight bits, so blocks of 0x100 cannot overlap: axis
// 255 is 0xff and ball 0 is 0x100. Button 3 is 0x303 for both press and release, so only its last
// state is kept.
int sdl_joystick_device::event_slot(const SDL_Event &event) const
{
	switch (event.type)
	{
	case SDL_JOYAXISMOTION: return event.jaxis.axis;
	case SDL_JOYBALLMOTION: return 0x100 + event.jball.ball;
	case SDL_JOYHATMOTION: return 0x200 + event.jhat.hat;
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP: return 0x300 + event.jbutton.button;
	default: return -1;
	}
}

void sdl_sixaxis_joystick_device::process_event(SDL_Event &event)
{
	// pressure axes: released reads 0, fully pressed 32767
	if ((event.type == SDL_JOYAXISMOTION) && (event.jaxis.axis >= 4))
	{
		// Halving and shifting maps -32768 to 0, 0 to 16384, and 32767 to 16383 + 16384, which is
		// 32767. Axes 0 to 3 are left to the base class and its doubling.
		set_axis(event.jaxis.axis, s32(event.jaxis.value) / 2 + 16384);
		return;
	}
	sdl_joystick_device::process_event(event);
}

sdl_joystick_module::sdl_joystick_module() : sdl_input_module("joystickprovider", "sdl")
{
}

void sdl_joystick_module::input_init(running_machine &machine)
{
	// Set before the subsystem starts, so that it is in force when SDL first looks for joysticks.
	SDL_SetHint("SDL_ACCELEROMETER_AS_JOYSTICK", "0");

	// Without joysticks there is nothing to create or subscribe, and the flag tells exit() not to
	// give back a subsystem that never started.
	m_joystick_started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
	if (!m_joystick_started)
	{
		osd_printf_error("Could not initialize SDL Joystick: %s.\n", SDL_GetError());
		return;
	}
	// A failure here costs only haptics: the pads are still opened, with a null haptic handle.
	m_haptic_started = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
	if (!m_haptic_started)
		osd_printf_verbose("Could not initialize SDL Haptic subsystem: %s.\n", SDL_GetError());

	if (machine.debug_flags & DEBUG_FLAG_OSD_ENABLED)
		osd_printf_warning("Debug Build: Disabling input grab for -debug\n");

	m_sixaxis_mode = options()->int_value("sixaxis") != 0;
	// The order matters. The options name the slots, assign_joysticks() fits the connected pads to
	// those names and to the free slots, and create_joystick_device() then builds from the
	// finished map.
	read_mapping_options();

	osd_printf_verbose("Joystick: Start initialization\n");
	assign_joysticks();
	for (int index = 0; index < MAX_JOYSTICKS; ++index)
		create_joystick_device(machine, index);

	static const int s_event_types[] = { SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP };
	sdl_event_manager::instance().subscribe(s_event_types, int(std::size(s_event_types)), this);
	osd_printf_verbose("Joystick: End initialization\n");
}

// Starts from an empty map each time. Unset, empty and "auto" options leave their slot free for
// any pad. With joy_idx2 set to "My Pad", entry 1 is named "MyPad" and m_mapping_given becomes
// true.
void sdl_joystick_module::read_mapping_options()
{
	m_device_map = {};
	m_mapping_given = false;
	for (int logical = 1; logical <= 8; ++logical)
	{
		const char *const value = options()->value(util::string_format("%s%d", "joy_idx", logical).c_str());
		if (!value || !*value || !std::strcmp(value, "auto"))
			continue;
		device_map_entry &entry = m_device_map[logical - 1];
		entry.name = without_spaces(value);
		osd_printf_verbose("%s: Logical id %d: %s\n", "Joystick mapping", logical, entry.name.c_str());
		m_mapping_given = true;
	}
}

// A pad takes the slot that bears its name, or else the first unnamed one. If slot 2 is named
// PadB, and PadA and PadB are connected in that order, PadA gets slot 1 and PadB slot 2.
void sdl_joystick_module::assign_joysticks()
{
	const int count = SDL_NumJoysticks();
	for (int physical = 0; physical < count; ++physical)
	{
		const std::string name = without_spaces(SDL_JoystickNameForIndex(physical));
		// Requiring physical to be -1 keeps two pads of the same name from claiming one slot: the
		// second goes on to another slot of that name or to a free one.
		auto entry = std::find_if(m_device_map.begin(), m_device_map.end(),
				[&name] (const device_map_entry &candidate) { return (candidate.name == name) && (candidate.physical == -1); });
		if (entry == m_device_map.end())
			entry = std::find_if(m_device_map.begin(), m_device_map.end(), [] (const device_map_entry &candidate) { return candidate.name.empty(); });
		// No slot is left for this pad, so it gets no device. The loop goes on, since a later pad
		// may still match a named slot.
		if (entry == m_device_map.end())
			continue;
		entry->physical = physical;
		entry->name = name;
	}
}

void sdl_joystick_module::create_joystick_device(running_machine &machine, int index)
{
	const device_map_entry &entry = m_device_map[index];
	std::string guid = guid_text(SDL_JoystickGetDeviceGUID(entry.physical));
	if (entry.name.empty())
	{
		if (!m_mapping_given)
			return;
		const std::string name = util::string_format("NC%d", index);
		if (m_sixaxis_mode)
			devicelist().create_device<sdl_sixaxis_joystick_device>(machine, name.c_str(), guid.c_str(), *this);
		else
			devicelist().create_device<sdl_joystick_device>(machine, name.c_str(), guid.c_str(), *this);
		return;
	}

	sdl_joystick_device *const device = m_sixaxis_mode
			? devicelist().create_device<sdl_sixaxis_joystick_device>(machine, entry.name.c_str(), guid.c_str(), *this)
			: devicelist().create_device<sdl_joystick_device>(machine, entry.name.c_str(), guid.c_str(), *this);
	// Physical is still -1 when a pad named by an option is not connected. The device is created
	// all the same and keeps its place in the list.
	SDL_Joystick *const joystick = (entry.physical >= 0) ? SDL_JoystickOpen(entry.physical) : nullptr;
	if (joystick)
	{
		// This GUID is for the log lines below; the device was built with the earlier text as its
		// id.
		guid = guid_text(SDL_JoystickGetGUID(joystick));
		device->attach(joystick, m_haptic_started ? SDL_HapticOpenFromJoystick(joystick) : nullptr);
	}

	// a pad named by an option but absent shows that name
	const char *const sdl_name = (entry.physical >= 0) ? SDL_JoystickNameForIndex(entry.physical) : nullptr;
	// SDL's counters return a negative number on error, shown as 0, as is a pad that was not
	// opened.
	const auto count = [joystick] (int (*counter)(SDL_Joystick *)) { return joystick ? std::max(counter(joystick), 0) : 0; };
	osd_printf_verbose("Joystick: %s [GUID %s]\n", sdl_name ? sdl_name : entry.name.c_str(), guid.c_str());
	osd_printf_verbose("Joystick:   ...  %d axes, %d buttons %d hats %d balls\n",
			count(&SDL_JoystickNumAxes), count(&SDL_JoystickNumButtons), count(&SDL_JoystickNumHats), count(&SDL_JoystickNumBalls));
	osd_printf_verbose("Joystick:   ...  Physical id %d mapped to logical id %d\n", entry.physical, index + 1);
	if (device->haptic())
		osd_printf_verbose("Joystick:   ...  Has haptic capability\n");
	else
		osd_printf_verbose("Joystick:   ...  Does not have haptic capability\n");
	if (joystick)
		add_items(*device);
}

// Gives every control of the opened pad an item that points into joystick_state, at the same
// indexes process_event() writes. Counts are limited to the arrays, and a negative count from SDL
// registers nothing.
void sdl_joystick_module::add_items(sdl_joystick_device &device)
{
	SDL_Joystick *const joystick = device.joystick();
	input_device &input = *device.device();
	auto &state = device.joystick_state;
	char name[512];

	const int axes = std::clamp(SDL_JoystickNumAxes(joystick), 0, int(sdl_joystick_device::MAX_AXES));
	for (int axis = 0; axis < axes; ++axis)
	{
		// Axes 0 to 7 have ids of their own, 8 to 23 use the additional absolute ids, so axis 9 is
		// ITEM_ID_ADD_ABSOLUTE1 + 1, and all later axes share one general id.
		const input_item_id itemid = (axis < 8) ? input_item_id(ITEM_ID_XAXIS + axis)
				: (axis < 24) ? input_item_id(ITEM_ID_ADD_ABSOLUTE1 + axis - 8) : ITEM_ID_OTHER_AXIS_ABSOLUTE;
		std::snprintf(name, sizeof(name), "A%d %s", axis, device.name().c_str());
		input.add_item(name, itemid, &generic_axis_get_state<s32>, &state.axes[axis]);
	}

	// Left unclamped so that the message can give the pad's real number; the loop applies the
	// limit.
	const int buttons = SDL_JoystickNumButtons(joystick);
	if (buttons > sdl_joystick_device::MAX_BUTTONS)
		osd_printf_verbose("Joystick:   ...  Has %d buttons which exceeds supported %d buttons\n", buttons, sdl_joystick_device::MAX_BUTTONS);
	for (int button = 0; button < std::min(buttons, int(sdl_joystick_device::MAX_BUTTONS)); ++button)
	{
		state.buttons[button] = 0;
		std::snprintf(name, sizeof(name), "button %d", button);
		input.add_item(name, input_item_id(ITEM_ID_BUTTON1 + button), &generic_button_get_state<s32>, &state.buttons[button]);
	}

	const int hats = std::clamp(SDL_JoystickNumHats(joystick), 0, int(sdl_joystick_device::MAX_HATS));
	for (int hat = 0; hat < hats; ++hat)
	{
		// Ids come in groups of four per hat, so Up on hat 1 is ITEM_ID_HAT1UP + 4. From hat 4 on,
		// all directions share the general switch id.
		const auto hat_id = [hat] (int first) { return (hat < 4) ? input_item_id(first + 4 * hat) : ITEM_ID_OTHER_SWITCH; };
		const struct { const char *format; input_item_id itemid; s32 *value; } directions[] =
		{
			{ "hat %d Up", hat_id(ITEM_ID_HAT1UP), &state.hatsU[hat] },
			{ "hat %d Down", hat_id(ITEM_ID_HAT1DOWN), &state.hatsD[hat] },
			{ "hat %d Left", hat_id(ITEM_ID_HAT1LEFT), &state.hatsL[hat] },
			{ "hat %d Right", hat_id(ITEM_ID_HAT1RIGHT), &state.hatsR[hat] },
		};
		for (const auto &direction : directions)
		{
			std::snprintf(name, sizeof(name), direction.format, hat);
			input.add_item(name, direction.itemid, &generic_button_get_state<s32>, direction.value);
		}
	}

	const int balls = std::clamp(SDL_JoystickNumBalls(joystick), 0, int(sdl_joystick_device::MAX_BALLS));
	// Two relative axes for each ball, in the order process_event() stores them: R2 and R3 are the
	// horizontal and vertical motion of ball 1.
	for (int axis = 0; axis < balls * 2; ++axis)
	{
		const input_item_id itemid = (axis < 16) ? input_item_id(ITEM_ID_ADD_RELATIVE1 + axis) : ITEM_ID_OTHER_AXIS_RELATIVE;
		std::snprintf(name, sizeof(name), "R%d %s", axis, device.name().c_str());
		input.add_item(name, itemid, &generic_axis_get_state<s32>, &state.balls[axis]);
	}
}

void sdl_joystick_module::handle_event(SDL_Event &event)
{
	// "which" sits at the same place in every joystick event
	const SDL_JoystickID which = event.jaxis.which;
	for (std::size_t index = 0; index < devicelist().size(); ++index)
	{
		auto *const device = static_cast<sdl_joystick_device *>(devicelist().at(index));
		// Devices without an open joystick are passed over. An instance id belongs to one opened
		// pad, so the search ends at the first match, and events from a pad that has no device are
		// dropped.
		if (device->joystick() && (device->instance_id() == which))
		{
			device->queue_events(&event, 1);
			return;
		}
	}
}

void sdl_joystick_module::exit()
{
	// Comes first because input_module_base::exit() frees the devices, and their destructors close
	// SDL handles that need the subsystems still running.
	sdl_input_module::exit();
	if (m_joystick_started)
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
	if (m_haptic_started)
		SDL_QuitSubSystem(SDL_INIT_HAPTIC);
	// Clearing the flags keeps a second exit() from giving back a subsystem twice.
	m_joystick_started = false;
	m_haptic_started = false;
}

const osd_module_creator KEYBOARDINPUT_SDL = &module_creator<sdl_keyboard_module>;
const osd_module_creator MOUSEINPUT_SDL = &module_creator<sdl_mouse_module>;
const osd_module_creator JOYSTICKINPUT_SDL = &module_creator<sdl_joystick_module>;
