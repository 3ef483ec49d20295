// The SDL input modules: the host keyboard, mouse and joysticks.
#ifndef VEXO_OSD_MODULES_INPUT_INPUT_SDL_H
#define VEXO_OSD_MODULES_INPUT_INPUT_SDL_H

#include "input_sdlcommon.h"
#include "keyboard_trans_table.h"

#include <array>
#include <memory>
#include <string>

class sdl_keyboard_device : public sdl_device
{
public:
	sdl_keyboard_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module);

	void reset() override;

	// the characters of a key or text event, handed to the UI as the
	// dispatcher passes the event on: the device's own queue keeps only the
	// latest events between two polls, and fast typing outnumbers them
	void type(const SDL_Event &event);

	// 0 or 0x80 per SDL scancode
	std::array<s32, 1023> keystate{};

protected:
	void process_event(SDL_Event &event) override;
	int event_slot(const SDL_Event &event) const override;

private:
	bool held(SDL_Scancode first, SDL_Scancode second) const { return m_typed_down[first] || m_typed_down[second]; }
	void push_char(char32_t ch);
	void push_text(const char *text);

	// the keys down as the dispatcher handed their events over, which the
	// characters of the events after them are typed with
	std::array<bool, SDL_NUM_SCANCODES> m_typed_down{};
};

class sdl_keyboard_module : public sdl_input_module
{
public:
	sdl_keyboard_module();

	void input_init(running_machine &machine) override;
	void handle_event(SDL_Event &event) override;

	const keyboard_trans_table &key_table() const { return *m_key_table; }

private:
	const keyboard_trans_table &sdlinput_read_keymap();

	const keyboard_trans_table *m_key_table = nullptr;
	std::unique_ptr<keyboard_trans_table> m_keymap_table;
};

class sdl_mouse_device : public sdl_device
{
public:
	using clock_type = input_module_base::clock_type;
	// left presses closer than this in time and place make a double click
	static constexpr clock_type::duration DOUBLE_CLICK_TIME = std::chrono::milliseconds(250);
	static constexpr s32 DOUBLE_CLICK_DISTANCE = 4;
	// one host pixel of motion
	static constexpr s32 MOTION_SCALE = 512;

	sdl_mouse_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module, input_module_base::clock_func clock);

	void poll() override;
	void reset() override;

	// motion since the last poll, then 0 or 0x80 per SDL button (entry n-1 for button n)
	s32 x = 0;
	s32 y = 0;
	std::array<s32, 32> buttons{};

protected:
	void process_event(SDL_Event &event) override;
	int event_slot(const SDL_Event &event) const override;
	void merge_events(SDL_Event &earlier, const SDL_Event &later) const override;
	void fold_event(SDL_Event &event) override;

private:
	void button_down(int button, s32 wx, s32 wy);

	const input_module_base::clock_func m_clock;
	clock_type::time_point m_last_click{};
	s32 m_last_click_x = 0;
	s32 m_last_click_y = 0;
};

class sdl_mouse_module : public sdl_input_module
{
public:
	sdl_mouse_module();

	void input_init(running_machine &machine) override;
};

class sdl_joystick_device : public sdl_device
{
public:
	static constexpr int MAX_AXES = 32;
	static constexpr int MAX_BUTTONS = 32;
	static constexpr int MAX_HATS = 8;
	static constexpr int MAX_BALLS = 16;

	sdl_joystick_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module);
	~sdl_joystick_device() override;

	void reset() override;

	// takes over the open joystick and its haptic handle, which close with the device
	void attach(SDL_Joystick *joystick, SDL_Haptic *haptic);
	SDL_Joystick *joystick() const { return m_joystick; }
	SDL_Haptic *haptic() const { return m_haptic; }
	// -1 while no joystick is open, so that no event is ever routed here
	SDL_JoystickID instance_id() const { return m_instance_id; }

	// axes in -65536..65534; buttons, hat directions 0 or 0x80; balls x and y of ball n at 2n, 2n+1
	struct joystick_state
	{
		std::array<s32, MAX_AXES> axes{};
		std::array<s32, MAX_BUTTONS> buttons{};
		std::array<s32, MAX_HATS> hatsU{}, hatsD{}, hatsL{}, hatsR{};
		std::array<s32, MAX_BALLS * 2> balls{};
	} joystick_state;

protected:
	void process_event(SDL_Event &event) override;
	int event_slot(const SDL_Event &event) const override;
	void set_axis(unsigned axis, s32 value) { if (axis < MAX_AXES) joystick_state.axes[axis] = value; }

private:
	SDL_Joystick *m_joystick = nullptr;
	SDL_Haptic *m_haptic = nullptr;
	SDL_JoystickID m_instance_id = -1;
};

// pads that report their pressure-sensitive buttons as axes from 4 on
class sdl_sixaxis_joystick_device : public sdl_joystick_device
{
public:
	using sdl_joystick_device::sdl_joystick_device;

protected:
	void process_event(SDL_Event &event) override;
};

class sdl_joystick_module : public sdl_input_module
{
public:
	static constexpr int MAX_JOYSTICKS = 16;

	sdl_joystick_module();

	void input_init(running_machine &machine) override;
	void exit() override;
	// each joystick event goes to the one device with its instance id
	void handle_event(SDL_Event &event) override;

private:
	struct device_map_entry
	{
		std::string name;
		int physical = -1;
	};

	void read_mapping_options();
	void assign_joysticks();
	void create_joystick_device(running_machine &machine, int index);
	static void add_items(sdl_joystick_device &device);

	std::array<device_map_entry, MAX_JOYSTICKS> m_device_map;
	bool m_mapping_given = false;
	bool m_joystick_started = false;
	bool m_haptic_started = false;
	bool m_sixaxis_mode = false;
};

extern const osd_module_creator KEYBOARDINPUT_SDL;
extern const osd_module_creator MOUSEINPUT_SDL;
extern const osd_module_creator JOYSTICKINPUT_SDL;

#endif // VEXO_OSD_MODULES_INPUT_INPUT_SDL_H
