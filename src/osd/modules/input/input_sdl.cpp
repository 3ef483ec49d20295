// The SDL keyboard: key states from SDL's key events, typed characters to the UI.
#include "input_sdl.h"

#include "keymap.h"
#include "osdobj_common.h"
#include "osdoptions.h"
#include "osdwindow.h"
#include "window.h"

#include "inputdev.h"
#include "machine.h"
#include "uiinput.h"

#include "osdcore.h"
#include "unicode.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// registered item names are cut to this many characters
constexpr std::size_t KEY_ITEM_NAME_MAX = 18;

} // anonymous namespace

sdl_keyboard_device::sdl_keyboard_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module) :
	sdl_device(machine, std::move(name), std::move(id), DEVICE_CLASS_KEYBOARD, module)
{
}

void sdl_keyboard_device::reset()
{
	keystate.fill(0);
}

void sdl_keyboard_device::process_event(SDL_Event &event)
{
	switch (event.type)
	{
	case SDL_KEYUP:
		keystate[unsigned(event.key.keysym.scancode) % keystate.size()] = 0;
		break;

	case SDL_KEYDOWN:
	{
		keystate[unsigned(event.key.keysym.scancode) % keystate.size()] = 0x80;
		const s32 ch = event.key.keysym.sym;
		if (ch <= 31)
			push_char(char32_t(ch));
		else if (held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL))
		{
			if ((ch >= 64) && (ch <= 126))
				push_char(char32_t(ch & 0x1f));
			else if (held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT) && ((ch == '6') || (ch == '-')))
				push_char((ch == '6') ? 30 : 31);
		}
		break;
	}

	case SDL_TEXTINPUT:
		push_text(event.text.text);
		break;

	default:
		break;
	}
}

void sdl_keyboard_device::push_char(char32_t ch)
{
	// with no window yet the character has nowhere to go
	if (osd_common_t::s_window_list.empty())
		return;
	machine().ui_input().push_char_event(osd_common_t::s_window_list.front()->target(), ch);
}

void sdl_keyboard_device::push_text(const char *text)
{
	const std::shared_ptr<sdl_window_info> window = sdl_event_manager::instance().focus_window();
	if (!*text || !window)
		return;
	const std::size_t length = std::strlen(text);
	std::size_t offset = 0;
	while (offset < length)
	{
		char32_t ch;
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
	for (unsigned i = 0; (i < table.size()) && (table[i].vexo_key != ITEM_ID_INVALID); ++i)
	{
		const key_trans_entry &row = table[i];
		const std::string name = std::string(row.ui_name).substr(0, KEY_ITEM_NAME_MAX);
		keyboard->device()->add_item(name, row.vexo_key, &generic_button_get_state<s32>, &keyboard->keystate[unsigned(row.sdl_scancode) % keyboard->keystate.size()]);
	}
	osd_printf_verbose("Keyboard: Registered %s\n", keyboard->name().c_str());
	osd_printf_verbose("Keyboard: End initialization\n");
}

const keyboard_trans_table &sdl_keyboard_module::sdlinput_read_keymap()
{
	m_keymap_table.reset();
	if (!options()->int_value("keymap"))
		return keyboard_trans_table::instance();

	const char *const path = options()->value("keymap_file");
	osd_printf_verbose("Keymap: Start reading keymap_file %s\n", path ? path : "");
	std::FILE *const file = path ? std::fopen(path, "r") : nullptr;
	if (!file)
	{
		osd_printf_warning("Keymap: Unable to open keymap %s, using default\n", path ? path : "");
		return keyboard_trans_table::instance();
	}
	m_keymap_table = read_keymap(file);
	std::fclose(file);
	return *m_keymap_table;
}

const osd_module_creator KEYBOARDINPUT_SDL = &module_creator<sdl_keyboard_module>;
