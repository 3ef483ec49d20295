// The running machine's managers and device passes.
#include "machine.h"

#include "device.h"
#include "emualloc.h"
#include "emumem.h"
#include "gamedrv.h"
#include "ioport.h"
#include "mconfig.h"
#include "parameters.h"
#include "save.h"
#include "schedule.h"

#include "osdcore.h"

running_machine::running_machine(const machine_config &config)
	: m_config(config)
	, m_respool(std::make_unique<resource_pool>(193))
	, m_save(std::make_unique<save_manager>(*this))
	, m_memory(std::make_unique<memory_manager>(*this))
	, m_ioport(std::make_unique<ioport_manager>(*this))
	, m_parameters(std::make_unique<parameters_manager>(*this))
	, m_scheduler(std::make_unique<device_scheduler>(*this))
{
	for (device_t &device : device_iterator(root_device()))
		device.set_machine(*this);
}

running_machine::~running_machine() = default;

device_t &running_machine::root_device() const
{
	return m_config.root_device();
}

const game_driver &running_machine::system() const
{
	return m_config.gamedrv();
}

void running_machine::strlog(const char *text) const
{
	for (const logerror_callback &callback : m_logerror_list)
		callback(text);
}

void running_machine::start()
{
	for (device_t &device : device_iterator(root_device()))
		device.resolve_pre_map();
	for (device_t &device : device_iterator(root_device()))
		device.resolve_post_map();
	start_all_devices();
}

void running_machine::start_all_devices()
{
	int last_failed = -1;
	for (;;)
	{
		int failed = 0;
		for (device_t &device : device_iterator(root_device()))
		{
			if (device.started())
				continue;
			if (!device.has_running_machine())
				device.set_machine(*this);
			osd_printf_verbose("Starting %s '%s'\n", device.name(), device.tag());
			try
			{
				device.start();
			}
			catch (device_missing_dependencies &)
			{
				osd_printf_verbose("  (missing dependencies; rescheduling)\n");
				++failed;
			}
		}
		if (!failed)
			return;
		if (failed == last_failed)
			throw emu_fatalerror("Circular dependency in device startup!");
		last_failed = failed;
	}
}

void running_machine::reset_all_devices()
{
	root_device().reset();
}

void running_machine::presave_all_devices()
{
	for (device_t &device : device_iterator(root_device()))
		device.pre_save();
}

void running_machine::postload_all_devices()
{
	for (device_t &device : device_iterator(root_device()))
		device.post_load();
}

void running_machine::stop_all_devices()
{
	for (device_t &device : device_iterator(root_device()))
		device.stop();
}
