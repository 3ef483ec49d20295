// The SDL input modules: the host keyboard.
#ifndef VEXO_OSD_MODULES_INPUT_INPUT_SDL_H
#define VEXO_OSD_MODULES_INPUT_INPUT_SDL_H

#include "input_sdlcommon.h"
#include "keyboard_trans_table.h"

#include <array>
#include <memory>

class sdl_keyboard_device : public sdl_device
{
public:
	sdl_keyboard_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module);

	void reset() override;

	// 0 or 0x80 per SDL scancode
	std::array<s32, 1023> keystate{};

protected:
	void process_event(SDL_Event &event) override;

private:
	bool held(SDL_Scancode first, SDL_Scancode second) const { return (keystate[first] == 0x80) || (keystate[second] == 0x80); }
	void push_char(char32_t ch);
	void push_text(const char *text);
};

class sdl_keyboard_module : public sdl_input_module
{
public:
	sdl_keyboard_module();

	void input_init(running_machine &machine) override;

	const keyboard_trans_table &key_table() const { return *m_key_table; }

private:
	const keyboard_trans_table &sdlinput_read_keymap();

	const keyboard_trans_table *m_key_table = nullptr;
	std::unique_ptr<keyboard_trans_table> m_keymap_table;
};

extern const osd_module_creator KEYBOARDINPUT_SDL;

#endif // VEXO_OSD_MODULES_INPUT_INPUT_SDL_H
