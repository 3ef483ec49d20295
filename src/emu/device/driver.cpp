// The root device of a system.
#include "driver.h"

#include "diexec.h"
#include "emucore.h"
#include "gamedrv.h"
#include "machine/drivenum.h"
#include "machine/machine.h"
#include "mconfig.h"
#include "media/image.h"
#include "video/tilemap.h"

#include <vector>

namespace {

// The index of each listed system's parent (-1 for none), looked up once for
// the program: the list is constant, and a configuration built for every
// system would otherwise search it by name for each ancestor.
const std::vector<int> &parent_indices()
{
	static const std::vector<int> parents = []
	{
		std::vector<int> result(driver_list::total());
		for (std::size_t index = 0; index < result.size(); ++index)
			result[index] = driver_list::find(driver_list::driver(index).parent);
		return result;
	}();
	return parents;
}

} // anonymous namespace

driver_device::driver_device(const machine_config &mconfig, device_type type, const char *tag)
	: device_t(mconfig, type, tag, nullptr, 0)
	, m_system(mconfig.gamedrv())
	, m_flip_screen_x(0)
	, m_flip_screen_y(0)
{
	// the ancestors come from the driver list, so a record the list does not
	// hold searches under its own name alone; a chain of more steps than the
	// list holds systems has come round again
	m_searchpath.reserve(4);
	m_searchpath.emplace_back(m_system.name);
	std::size_t steps = 0;
	for (int index = driver_list::find(m_system.name); index >= 0; )
	{
		if (++steps > driver_list::total())
			throw emu_fatalerror("driver_device(%s): parent/clone relationships form a loop", m_system.name);
		index = parent_indices()[std::size_t(index)];
		if (index >= 0)
			m_searchpath.emplace_back(driver_list::driver(std::size_t(index)).name);
	}
}

driver_device::~driver_device() = default;

std::vector<std::string> driver_device::searchpath() const
{
	return m_searchpath;
}

void driver_device::static_set_callback(device_t &device, callback_type type, driver_callback_delegate callback)
{
	driver_device *const driver = dynamic_cast<driver_device *>(&device);
	if (!driver)
		throw emu_fatalerror("Device '%s' is not a system's root device and takes no driver callbacks\n", device.tag());
	if ((type < 0) || (type >= CALLBACK_COUNT))
		throw emu_fatalerror("Driver callback %d of '%s' does not exist\n", int(type), device.tag());
	driver->m_callbacks[type] = std::move(callback);
}

void driver_device::empty_init()
{
	driver_init();
}


//**************************************************************************
//  INTERRUPT GENERATORS
//**************************************************************************

namespace {

device_execute_interface &interrupt_target(device_t &device)
{
	device_execute_interface *const exec = device.interfaces().execute();
	if (!exec)
		throw emu_fatalerror("Device '%s' has no input lines to interrupt\n", device.tag());
	return *exec;
}

// the line's stored vector goes with the change
void set_line(device_t &device, int line, int state)
{
	interrupt_target(device).set_line_state(line, state);
}

} // anonymous namespace

void driver_device::nmi_line_pulse(device_t &device)
{
	interrupt_target(device).pulse_input_line(LINE_NMI, attotime::zero);
}

void driver_device::nmi_line_assert(device_t &device) { set_line(device, LINE_NMI, LINE_ASSERT); }
void driver_device::irq0_line_hold(device_t &device) { set_line(device, 0, LINE_HOLD); }
void driver_device::irq0_line_assert(device_t &device) { set_line(device, 0, LINE_ASSERT); }
void driver_device::irq1_line_hold(device_t &device) { set_line(device, 1, LINE_HOLD); }
void driver_device::irq1_line_assert(device_t &device) { set_line(device, 1, LINE_ASSERT); }
void driver_device::irq2_line_hold(device_t &device) { set_line(device, 2, LINE_HOLD); }
void driver_device::irq2_line_assert(device_t &device) { set_line(device, 2, LINE_ASSERT); }
void driver_device::irq3_line_hold(device_t &device) { set_line(device, 3, LINE_HOLD); }
void driver_device::irq3_line_assert(device_t &device) { set_line(device, 3, LINE_ASSERT); }
void driver_device::irq4_line_hold(device_t &device) { set_line(device, 4, LINE_HOLD); }
void driver_device::irq4_line_assert(device_t &device) { set_line(device, 4, LINE_ASSERT); }
void driver_device::irq5_line_hold(device_t &device) { set_line(device, 5, LINE_HOLD); }
void driver_device::irq5_line_assert(device_t &device) { set_line(device, 5, LINE_ASSERT); }
void driver_device::irq6_line_hold(device_t &device) { set_line(device, 6, LINE_HOLD); }
void driver_device::irq6_line_assert(device_t &device) { set_line(device, 6, LINE_ASSERT); }
void driver_device::irq7_line_hold(device_t &device) { set_line(device, 7, LINE_HOLD); }
void driver_device::irq7_line_assert(device_t &device) { set_line(device, 7, LINE_ASSERT); }


//**************************************************************************
//  SCREEN FLIPPING
//**************************************************************************

void driver_device::flip_screen_set(u32 on)
{
	set_flip_flags(on, on ? 0xff : 0x00, on ? 0xff : 0x00);
}

void driver_device::flip_screen_x_set(u32 on)
{
	set_flip_flags(on, on ? 0xff : 0x00, m_flip_screen_y);
}

void driver_device::flip_screen_y_set(u32 on)
{
	set_flip_flags(on, m_flip_screen_x, on ? 0xff : 0x00);
}

// turning off what is already off tells the tile layers nothing
void driver_device::set_flip_flags(u32 on, u8 flip_x, u8 flip_y)
{
	if (!on && (flip_x == m_flip_screen_x) && (flip_y == m_flip_screen_y))
		return;
	m_flip_screen_x = flip_x;
	m_flip_screen_y = flip_y;
	updateflip();
}

void driver_device::updateflip()
{
	// the flags are kept before the machine runs; its tile layers take them then
	if (!has_running_machine())
		return;
	machine().tilemap().set_flip_all((m_flip_screen_x ? TILEMAP_FLIPX : 0) | (m_flip_screen_y ? TILEMAP_FLIPY : 0));
}


//**************************************************************************
//  DEVICE HOOKS
//**************************************************************************

const tiny_rom_entry *driver_device::device_rom_region() const
{
	return m_system.rom;
}

void driver_device::device_add_mconfig(machine_config &config)
{
	if (m_system.machine_creator)
		m_system.machine_creator(config, *this);
}

ioport_constructor driver_device::device_input_ports() const
{
	return m_system.ipt;
}

void driver_device::device_start()
{
	// the system's own start needs every other device running
	for (device_t &device : device_iterator(*this))
	{
		if ((&device != this) && !device.started())
			throw device_missing_dependencies();
	}

	// the system's own initialisation sees its media mounted
	machine().image().postdevice_init();
	if (m_system.driver_init)
		m_system.driver_init(*this);

	driver_start();
	run_hook(MACHINE_START_CALLBACK, &driver_device::machine_start);
	sound_start();
	run_hook(VIDEO_START_CALLBACK, &driver_device::video_start);

	save_item(m_flip_screen_x, "m_flip_screen_x");
	save_item(m_flip_screen_y, "m_flip_screen_y");
}

void driver_device::device_reset_after_children()
{
	driver_reset();
	run_hook(MACHINE_RESET_CALLBACK, &driver_device::machine_reset);
	sound_reset();
	run_hook(VIDEO_RESET_CALLBACK, &driver_device::video_reset);
}

// the callback bound in the hook's place, else the hook
void driver_device::run_hook(callback_type type, void (driver_device::*hook)())
{
	if (!m_callbacks[type].isnull())
		m_callbacks[type]();
	else
		(this->*hook)();
}

void driver_device::driver_init() { }
void driver_device::driver_start() { }
void driver_device::machine_start() { }
void driver_device::sound_start() { }
void driver_device::video_start() { }
void driver_device::driver_reset() { }
void driver_device::machine_reset() { }
void driver_device::sound_reset() { }
void driver_device::video_reset() { }
