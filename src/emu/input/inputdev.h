// Host input devices as the OS input modules register them: classes of
// devices, devices of items, and the reads that turn an item's raw host
// state into the value an input code asks for.
#ifndef VEXO_EMU_INPUTDEV_H
#define VEXO_EMU_INPUTDEV_H

#include "inputcode.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class input_class;
class input_device;
class input_manager;
class running_machine;

// an item's raw state, from the device's and the item's OS pointers
using item_get_state_func = s32 (*)(void *device_internal, void *item_internal);


// Turns an analog stick into directions: a 9 x 9 grid, row 0 at the top
// and column 0 at the left.
class joystick_map
{
public:
	static constexpr u8 JOYSTICK_MAP_NEUTRAL = 0x00;
	static constexpr u8 JOYSTICK_MAP_LEFT = 0x01;
	static constexpr u8 JOYSTICK_MAP_RIGHT = 0x02;
	static constexpr u8 JOYSTICK_MAP_UP = 0x04;
	static constexpr u8 JOYSTICK_MAP_DOWN = 0x08;
	static constexpr u8 JOYSTICK_MAP_STICKY = 0x0f;

	// the 8-way map
	joystick_map();

	// a failed parse leaves the rows read so far
	bool parse(const char *mapstring);
	std::string to_string() const;
	// the direction of a stick at raw x and y
	u8 update(s32 x, s32 y) noexcept;

	u8 cell(int row, int column) const noexcept { return m_map[row][column]; }
	const std::string &text() const noexcept { return m_origstring; }
	// the grid and text of another map, forgetting the last direction
	void copy_grid(const joystick_map &source);

private:
	std::array<std::array<u8, 9>, 9> m_map{};
	u8 m_lastmap = JOYSTICK_MAP_NEUTRAL;
	std::string m_origstring;
};


class input_device_item
{
public:
	static constexpr s32 POLLED = 0x7fffffff;

	virtual ~input_device_item() = default;
	input_device_item(const input_device_item &) = delete;
	input_device_item &operator=(const input_device_item &) = delete;

	input_device &device() const noexcept { return m_device; }
	input_manager &manager() const noexcept;
	const char *name() const noexcept { return m_name.c_str(); }
	void *internal() const noexcept { return m_internal; }
	input_item_id itemid() const noexcept { return m_itemid; }
	input_item_class itemclass() const noexcept { return m_itemclass; }
	const char *token() const noexcept { return m_token.c_str(); }
	s32 current() const noexcept { return m_current; }
	s32 memory() const noexcept { return m_memory; }
	void set_memory(s32 value) noexcept { m_memory = value; }
	// a switch read as the host gives it, without steady keys or reload
	bool plain_switch() const noexcept { return m_plain_switch; }

	// reads the host and keeps the raw value as the current one
	s32 update_value() { return m_current = (*m_getstate)(m_device_internal, m_internal); }

	virtual s32 read_as_switch(input_item_modifier modifier) = 0;
	virtual s32 read_as_relative(input_item_modifier modifier) = 0;
	virtual s32 read_as_absolute(input_item_modifier modifier) = 0;

protected:
	input_device_item(input_device &device, std::string_view name, void *internal, input_item_id itemid, item_get_state_func getstate, input_item_class itemclass);

	input_device &m_device;
	void *const m_device_internal;
	std::string m_name;
	void *const m_internal;
	input_item_id const m_itemid;
	input_item_class const m_itemclass;
	item_get_state_func const m_getstate;
	std::string m_token;
	s32 m_current = 0;
	s32 m_memory = 0;
	bool m_plain_switch = false;
};

class input_device_switch_item : public input_device_item
{
public:
	input_device_switch_item(input_device &device, std::string_view name, void *internal, input_item_id itemid, item_get_state_func getstate);

	s32 read_as_switch(input_item_modifier modifier) override;
	s32 read_as_relative(input_item_modifier modifier) override;
	s32 read_as_absolute(input_item_modifier modifier) override;

	// one frame's steady-key step; true when bit 0 of the raw state changed
	bool steadykey_changed();
	void steadykey_update_to_current() noexcept { m_steadykey = m_current; }

private:
	s32 m_steadykey = 0;
	s32 m_oldkey = 0;
};

class input_device_relative_item : public input_device_item
{
public:
	input_device_relative_item(input_device &device, std::string_view name, void *internal, input_item_id itemid, item_get_state_func getstate);

	s32 read_as_switch(input_item_modifier modifier) override;
	s32 read_as_relative(input_item_modifier modifier) override;
	s32 read_as_absolute(input_item_modifier modifier) override;
};

class input_device_absolute_item : public input_device_item
{
public:
	input_device_absolute_item(input_device &device, std::string_view name, void *internal, input_item_id itemid, item_get_state_func getstate);

	s32 read_as_switch(input_item_modifier modifier) override;
	s32 read_as_relative(input_item_modifier modifier) override;
	s32 read_as_absolute(input_item_modifier modifier) override;
};


class input_device
{
	friend class input_class;

public:
	virtual ~input_device();
	input_device(const input_device &) = delete;
	input_device &operator=(const input_device &) = delete;

	input_manager &manager() const noexcept { return m_manager; }
	running_machine &machine() const noexcept;
	const char *name() const noexcept { return m_name.c_str(); }
	const char *id() const noexcept { return m_id.c_str(); }
	void *internal() const noexcept { return m_internal; }
	int devindex() const noexcept { return m_devindex; }
	input_item_id maxitem() const noexcept { return m_maxitem; }
	input_device_item *item(input_item_id index) const noexcept { return (unsigned(index) <= unsigned(m_maxitem)) ? m_item[index].get() : nullptr; }
	bool steadykey_enabled() const noexcept { return m_steadykey_enabled; }
	bool lightgun_reload_button() const noexcept { return m_lightgun_reload_button; }

	virtual input_device_class devclass() const noexcept = 0;
	virtual s32 adjust_absolute_value(s32 value) const noexcept { return value; }

	// Adds an item while the machine initialises; returns the id used,
	// a free one from ITEM_ID_SEQ_END up for the ITEM_ID_OTHER_* requests.
	input_item_id add_item(std::string_view name, input_item_id itemid, item_get_state_func getstate, void *internal = nullptr);
	// the device's id holds the text, without regard to case
	bool match_device_id(std::string_view deviceid) const;

protected:
	input_device(input_manager &manager, std::string_view name, std::string_view id, void *internal);

private:
	input_manager &m_manager;
	std::string m_name;
	std::string m_id;
	int m_devindex = -1;
	std::array<std::unique_ptr<input_device_item>, ITEM_ID_ABSOLUTE_MAXIMUM + 1> m_item;
	input_item_id m_maxitem = ITEM_ID_INVALID;
	void *const m_internal;
	bool const m_steadykey_enabled;
	bool const m_lightgun_reload_button;
};

class input_device_keyboard : public input_device
{
public:
	input_device_keyboard(input_manager &manager, std::string_view name, std::string_view id, void *internal);

	input_device_class devclass() const noexcept override { return DEVICE_CLASS_KEYBOARD; }

	// key changes show only after a frame in which no key of this keyboard changed
	void apply_steadykey() const;
};

class input_device_mouse : public input_device
{
public:
	input_device_mouse(input_manager &manager, std::string_view name, std::string_view id, void *internal);

	input_device_class devclass() const noexcept override { return DEVICE_CLASS_MOUSE; }
};

class input_device_lightgun : public input_device
{
public:
	input_device_lightgun(input_manager &manager, std::string_view name, std::string_view id, void *internal);

	input_device_class devclass() const noexcept override { return DEVICE_CLASS_LIGHTGUN; }
};

class input_device_joystick : public input_device
{
public:
	input_device_joystick(input_manager &manager, std::string_view name, std::string_view id, void *internal);

	input_device_class devclass() const noexcept override { return DEVICE_CLASS_JOYSTICK; }
	s32 adjust_absolute_value(s32 value) const noexcept override;

	joystick_map &map() noexcept { return m_joymap; }
	const joystick_map &map() const noexcept { return m_joymap; }
	s32 deadzone() const noexcept { return m_deadzone; }
	s32 saturation() const noexcept { return m_saturation; }
	void set_deadzone_saturation(s32 deadzone, s32 saturation) noexcept { m_deadzone = deadzone; m_saturation = saturation; }

private:
	joystick_map m_joymap;
	s32 m_deadzone;
	s32 m_saturation;
};


class input_class
{
public:
	virtual ~input_class();
	input_class(const input_class &) = delete;
	input_class &operator=(const input_class &) = delete;

	input_manager &manager() const noexcept { return m_manager; }
	running_machine &machine() const noexcept;
	input_device_class devclass() const noexcept { return m_devclass; }
	const char *name() const noexcept { return m_name; }
	int maxindex() const noexcept { return m_maxindex; }
	input_device *device(int index) const noexcept { return ((index >= 0) && (index <= m_maxindex)) ? m_device[index].get() : nullptr; }
	bool enabled() const noexcept { return m_enabled; }
	bool multi() const noexcept { return m_multi; }

	void enable(bool state = true) noexcept { m_enabled = state; }
	void set_multi(bool multi = true) noexcept { m_multi = multi; }

	// Adds a device while the machine initialises, in the lowest free slot.
	input_device *add_device(const char *name, const char *id, void *internal = nullptr);
	input_item_class standard_item_class(input_item_id itemid) const noexcept;
	void remap_device_index(int oldindex, int newindex);

protected:
	input_class(input_manager &manager, input_device_class devclass, const char *name, bool enabled, bool multi);

	virtual std::unique_ptr<input_device> make_device(const char *name, const char *id, void *internal) = 0;

private:
	input_manager &m_manager;
	std::array<std::unique_ptr<input_device>, DEVICE_INDEX_MAXIMUM> m_device;
	input_device_class const m_devclass;
	const char *const m_name;
	int m_maxindex = 0;
	bool m_enabled;
	bool m_multi;
};

class input_class_keyboard : public input_class
{
public:
	explicit input_class_keyboard(input_manager &manager);

protected:
	std::unique_ptr<input_device> make_device(const char *name, const char *id, void *internal) override;

private:
	void frame_callback();
};

class input_class_mouse : public input_class
{
public:
	explicit input_class_mouse(input_manager &manager);

protected:
	std::unique_ptr<input_device> make_device(const char *name, const char *id, void *internal) override;
};

class input_class_lightgun : public input_class
{
public:
	explicit input_class_lightgun(input_manager &manager);

protected:
	std::unique_ptr<input_device> make_device(const char *name, const char *id, void *internal) override;
};

class input_class_joystick : public input_class
{
public:
	static const char map_8way[];
	static const char map_4way_diagonal[];

	explicit input_class_joystick(input_manager &manager);

	// every joystick takes a copy; false and nothing changed for a bad text
	bool set_global_joystick_map(const char *mapstring);

protected:
	std::unique_ptr<input_device> make_device(const char *name, const char *id, void *internal) override;
};

#endif // VEXO_EMU_INPUTDEV_H
