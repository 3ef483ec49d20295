// Test support for input ports: a device whose input-port constructor is the
// test's own, ports that hold a fixed value, and the configuration's last
// phase that opens the ports for reading.
#ifndef VEXO_TESTS_EMU_IOPORT_TEST_SUPPORT_H
#define VEXO_TESTS_EMU_IOPORT_TEST_SUPPORT_H

#include "emu_test_support.h"

#include "input_test_support.h"

#include "input/input.h"
#include "input/ioport_field.h"
#include "machine/config.h"
#include "machine/main.h"
#include "ui/uimain.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace emu_test {

using port_builder = std::function<void (ioport_configurer &config)>;

DECLARE_DEVICE_TYPE(TEST_PORT_DEVICE, port_device)

// Builds its ports with the function it was given; the function runs each
// time the ports are built, so it must outlive the machine.
class port_device : public device_t
{
public:
	port_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	port_device &set_ports(port_builder builder) { m_builder = std::move(builder); return *this; }

	// for dynamic fields
	ioport_value read_value() { ++reads; return value; }
	void write_value(ioport_field &field, u32 param, ioport_value oldval, ioport_value newval)
	{
		(void)field;
		writes.push_back({ param, oldval, newval });
	}

	struct write_call
	{
		u32 param;
		ioport_value oldval;
		ioport_value newval;
		bool operator==(const write_call &) const = default;
	};

	ioport_value value = 0;
	int reads = 0;
	std::vector<write_call> writes;

protected:
	ioport_constructor device_input_ports() const override;
	void device_start() override { }

private:
	static void construct(device_t &owner, ioport_list &portlist, std::string &errorbuf);

	port_builder m_builder;
};

// one port of one switch field over all 32 bits, holding the value
std::unique_ptr<ioport_port> fixed_port(device_t &owner, const char *tag, ioport_value value = 0);
// the value a fixed port now holds
void set_port_value(ioport_port &port, ioport_value value);

// the configuration's last phase: ports may be read from here on
inline void open_ports(running_machine &machine)
{
	machine.ioport().load_config(config_type::FINAL, nullptr);
}


// A UI that can claim to show a menu and records its popups.
class test_ui : public ui_manager
{
public:
	using ui_manager::ui_manager;

	bool is_menu_active() const override { return menu_active; }
	void popup_time_string(int seconds, std::string message) override { popups.emplace_back(seconds, std::move(message)); }

	bool menu_active = false;
	std::vector<std::pair<int, std::string> > popups;
};

// The host the ports read: a keyboard with the keys A to Z and 0 to 9, a
// joystick with absolute X and Y axes, a light gun with an absolute X axis
// and a mouse with a relative X axis,
// added while the machine starts, as an OS input module adds them. The
// player-2 button 1 row is named as an OS layer may name it.
class port_host_osd : public null_osd
{
public:
	void init(running_machine &machine) override;
	void customize_input_type_list(std::vector<input_type_entry> &typelist) override;

	fake_item &item(input_code code) { return m_items[code.raw()]; }

private:
	std::map<u32, fake_item> m_items;
};

class port_host_manager : public machine_manager
{
public:
	using machine_manager::machine_manager;

	ui_manager *create_ui(running_machine &machine) override
	{
		m_ui = std::make_unique<test_ui>(machine);
		return m_ui.get();
	}

	test_ui &ui() { return *m_ui; }

private:
	std::unique_ptr<test_ui> m_ui;
};

// A started machine of one or two port devices ("dev1", "dev2") over the
// host above, in the init phase.
class port_rig
{
public:
	explicit port_rig(port_builder first, port_builder second = nullptr, option_list options = {});

	running_machine &machine() { return m_mini.machine(); }
	ioport_manager &ioport() { return machine().ioport(); }
	port_device &device(const char *tag) { return m_mini.device<port_device>(tag); }
	test_ui &ui() { return m_manager.ui(); }
	ioport_port &port(const char *tag);
	// the first field of the port holding any of the bits
	ioport_field &field(const char *tag, ioport_value mask);

	// a host key, joystick axis or mouse axis, by its code
	void set(input_code code, s32 value) { m_osd.item(code).value = value; }
	void press(input_item_id key) { set(key_code(key), 1); }
	void release(input_item_id key) { set(key_code(key), 0); }

	// the configuration's last phase, then frames as the frame notifier runs them
	void open() { open_ports(machine()); }
	void frame(int count = 1) { for (int index = 0; index < count; ++index) ioport().frame_update(); }
	void advance(const attotime &delta) { m_mini.advance(delta); }

	std::string errors() const { return m_errors; }

private:
	port_host_osd m_osd;
	mini_machine m_mini;
	port_host_manager m_manager;
	std::string m_errors;
};

constexpr input_code joy_axis(input_item_id itemid) { return axis_code(DEVICE_CLASS_JOYSTICK, 0, itemid); }
constexpr input_code gun_axis(input_item_id itemid) { return axis_code(DEVICE_CLASS_LIGHTGUN, 0, itemid); }
constexpr input_code mouse_axis(input_item_id itemid) { return axis_code(DEVICE_CLASS_MOUSE, 0, itemid, ITEM_MODIFIER_NONE, ITEM_CLASS_RELATIVE); }

} // namespace emu_test

#endif // VEXO_TESTS_EMU_IOPORT_TEST_SUPPORT_H
