// The running machine, as the device model meets it: its managers, the error
// log, the debugger flags, and the device life-cycle passes over the tree.
#ifndef VEXO_EMU_MACHINE_H
#define VEXO_EMU_MACHINE_H

#include "coretypes.h"

#include <functional>
#include <memory>
#include <vector>

class device_scheduler;
class device_t;
class ioport_manager;
class machine_config;
class memory_manager;
class parameters_manager;
class resource_pool;
class save_manager;
struct game_driver;

constexpr u32 DEBUG_FLAG_ENABLED = 0x00000001;

class running_machine
{
public:
	using logerror_callback = std::function<void (const char *)>;

	// creates the managers and binds every device of the tree to the machine
	explicit running_machine(const machine_config &config);
	running_machine(const running_machine &) = delete;
	running_machine &operator=(const running_machine &) = delete;
	~running_machine();

	const machine_config &config() const { return m_config; }
	device_t &root_device() const;
	const game_driver &system() const;

	device_scheduler &scheduler() const { return *m_scheduler; }
	save_manager &save() const { return *m_save; }
	memory_manager &memory() const { return *m_memory; }
	ioport_manager &ioport() const { return *m_ioport; }
	parameters_manager &parameters() const { return *m_parameters; }
	resource_pool &respool() const { return *m_respool; }

	// the error log: lines reach every registered callback
	bool allow_logging() const { return !m_logerror_list.empty(); }
	void add_logerror_callback(logerror_callback callback) { m_logerror_list.push_back(std::move(callback)); }
	void strlog(const char *text) const;

	// the device passes of a run, in the order a run makes them
	void start();
	void start_all_devices();
	void reset_all_devices();
	void presave_all_devices();
	void postload_all_devices();
	void stop_all_devices();

	u32 debug_flags = 0;

private:
	const machine_config &m_config;
	std::unique_ptr<resource_pool> m_respool;
	std::unique_ptr<save_manager> m_save;
	std::unique_ptr<memory_manager> m_memory;
	std::unique_ptr<ioport_manager> m_ioport;
	std::unique_ptr<parameters_manager> m_parameters;
	std::unique_ptr<device_scheduler> m_scheduler;
	std::vector<logerror_callback> m_logerror_list;
};

#endif // VEXO_EMU_MACHINE_H
