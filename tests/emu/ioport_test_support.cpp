/*
 * Builds machines whose input ports come from functions supplied by a test, and feeds them from
 * host devices whose raw values the test sets. port_rig configures the port devices, applies the
 * options and then starts the machine under its own manager. The osd adds the host devices during
 * that start, and each item reads an entry in the osd's map that the rig's setters write later.
 */
#include "ioport_test_support.h"

#include "osd_output_capture.h"

namespace emu_test {

DEFINE_DEVICE_TYPE(TEST_PORT_DEVICE, port_device, "test_port_device", "Test Port Device")

port_device::port_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, TEST_PORT_DEVICE, tag, owner, clock)
{
}

ioport_constructor port_device::device_input_ports() const
{
	// A device that was given no builder declares no ports.
	return m_builder ? &port_device::construct : nullptr;
}

void port_device::construct(device_t &owner, ioport_list &portlist, std::string &errorbuf)
{
	ioport_configurer config(owner, portlist, errorbuf);
	static_cast<port_device &>(owner).m_builder(config);
}

std::unique_ptr<ioport_port> fixed_port(device_t &owner, const char *tag, ioport_value value)
{
	ioport_list list;
	std::string errors;
	ioport_configurer(owner, list, errors).port_alloc(tag).field_alloc(IPT_DIPSWITCH, value, 0xffffffff);
	// Moves the port out, because the list that owns it ends with this function.
	std::unique_ptr<ioport_port> port = std::move(list.begin()->second);
	// set_port_value writes through live(), so the live state has to exist before the port is
	// handed out.
	port->init_live_state();
	port->update_defvalue(true);
	return port;
}

void set_port_value(ioport_port &port, ioport_value value)
{
	// Writes the first field alone, which in a fixed_port covers all 32 bits.
	port.fields().first()->live().value = value;
	port.update_defvalue(true);
}

void port_host_osd::init(running_machine &machine)
{
	input_manager &input = machine.input();
	input_device &keyboard = *input.device_class(DEVICE_CLASS_KEYBOARD).add_device("keyboard", "kbd", nullptr);
	// Relies on the ids from A to 9 being contiguous. A map keeps its entries in place, so the
	// addresses given to the items stay valid as more are added.
	for (int key = ITEM_ID_A; key <= ITEM_ID_9; ++key)
		keyboard.add_item("key", input_item_id(key), &fake_getstate, &item(key_code(input_item_id(key))));
	input_device &joystick = *input.device_class(DEVICE_CLASS_JOYSTICK).add_device("joystick", "joy", nullptr);
	joystick.add_item("X", ITEM_ID_XAXIS, &fake_getstate, &item(joy_axis(ITEM_ID_XAXIS)));
	joystick.add_item("Y", ITEM_ID_YAXIS, &fake_getstate, &item(joy_axis(ITEM_ID_YAXIS)));
	input_device &gun = *input.device_class(DEVICE_CLASS_LIGHTGUN).add_device("gun", "gun", nullptr);
	gun.add_item("X", ITEM_ID_XAXIS, &fake_getstate, &item(gun_axis(ITEM_ID_XAXIS)));
	input_device &mouse = *input.device_class(DEVICE_CLASS_MOUSE).add_device("mouse", "mouse", nullptr);
	mouse.add_item("X", ITEM_ID_XAXIS, &fake_getstate, &item(mouse_axis(ITEM_ID_XAXIS)));
}

void port_host_osd::customize_input_type_list(std::vector<input_type_entry> &typelist)
{
	for (input_type_entry &entry : typelist)
		if ((entry.type() == IPT_BUTTON1) && (entry.player() == 1))
			entry.configure_osd(entry.token(), "P2 Button 1");
}

port_rig::port_rig(port_builder first, port_builder second, option_list options)
	: m_mini([first, second] (machine_config &config, device_t &)
	{
		static_cast<port_device &>(config.device_add("dev1", TEST_PORT_DEVICE, 0)).set_ports(first);
		if (second)
			static_cast<port_device &>(config.device_add("dev2", TEST_PORT_DEVICE, 0)).set_ports(second);
	})
	, m_manager(m_mini.options(), m_osd)
{
	for (const auto &[name, value] : options)
		m_mini.options().set_value(name, value, COMMAND_LINE_PRIORITY);
	// Options come first, then the manager, then the start.
	m_mini.machine(m_manager);
	// Captures the error channel around the start alone.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	m_mini.start();
	m_errors = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
}

ioport_port &port_rig::port(const char *tag)
{
	ioport_port *const result = ioport().port(tag);
	if (!result)
		throw std::logic_error(std::string("port_rig: no such port ") + tag);
	return *result;
}

ioport_field &port_rig::field(const char *tag, ioport_value mask)
{
	// Any shared bit is enough, so a mask of 0 matches nothing and throws.
	for (ioport_field &field : port(tag).fields())
		if (field.mask() & mask)
			return field;
	throw std::logic_error(std::string("port_rig: no such field in ") + tag);
}

} // namespace emu_test
