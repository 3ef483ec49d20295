// The input module frame: device ownership, registration and the rate-limited poll.
#include "input_common.h"

#include "input/input.h"
#include "input/inputdev.h"
#include "machine/machine.h"

input_device_list::~input_device_list()
{
	// destroyed without an exit: the devices go first to last
	for (auto &device : m_list)
		device.reset();
}

void input_device_list::register_device(device_info &device)
{
	input_class &devclass = device.machine().input().device_class(device.deviceclass());
	device.set_device(devclass.add_device(device.name().c_str(), device.id().c_str(), &device));
}

void input_device_list::poll_devices()
{
	for (auto &device : m_list)
		device->poll();
}

void input_device_list::reset_devices()
{
	for (auto &device : m_list)
		device->reset();
}

void input_device_list::free_all_devices()
{
	while (!m_list.empty())
		m_list.pop_back();
}

int input_module_base::init(const osd_options &options)
{
	m_options = &options;
	const int result = init_internal();
	if (result != 0)
		return result;
	m_input_enabled = true;
	return 0;
}

void input_module_base::exit()
{
	m_devicelist.free_all_devices();
}

void input_module_base::poll_if_necessary(running_machine &machine)
{
	// a steady clock never runs back, so no clock change can hold a poll back
	const clock_type::time_point now = m_clock();
	if ((now - m_last_poll) < POLL_INTERVAL)
		return;
	poll_at(machine, now);
}

void input_module_base::poll(running_machine &machine)
{
	poll_at(machine, m_clock());
}

void input_module_base::poll_at(running_machine &machine, clock_type::time_point now)
{
	if (m_input_enabled)
	{
		m_last_poll = now;
		before_poll(machine);
	}
	if (should_poll_devices(machine))
		m_devicelist.poll_devices();
	else
		m_devicelist.reset_devices();
}
