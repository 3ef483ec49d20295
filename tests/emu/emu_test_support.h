// Test support for the device model: a mini machine built from a
// configuration function, timers that record what fired, validation runs and
// output capture.
#ifndef VEXO_TESTS_EMU_EMU_TEST_SUPPORT_H
#define VEXO_TESTS_EMU_EMU_TEST_SUPPORT_H

#include "debug/debugcpu.h"
#include "device/devfind.h"
#include "device/device.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/ioport.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/parameters.h"
#include "machine/save.h"
#include "machine/schedule.h"
#include "machine/validity.h"
#include "machine_access.h"
#include "memory/emumem.h"

#include "osd_output_capture.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// the record of the system "testsys", in the driver list of the test programs
extern emu::detail::device_type_impl_base system_type_testsys;
extern const game_driver driver_testsys;

namespace emu_test {

using config_function = std::function<void (machine_config &config, device_t &root)>;

// The root of every mini machine, the system "testsys": its configuration
// is the function the machine was built with.
class test_driver_device : public driver_device
{
public:
	test_driver_device(const machine_config &mconfig, device_type type, const char *tag);

	void configure(machine_config &config);
};

inline constexpr device_type EMU_TEST_DRIVER = ::system_type_testsys;

// The machines the frontend was asked to show the system selection over,
// oldest first.
std::vector<running_machine *> &ui_chooser_requests();


// A configuration and, once asked for, the running machine over it.
// The debugger's console lines from line `from` on (empty lines skipped);
// debugger_console_end is the number of the line printing goes on at.
std::vector<std::string> debugger_console_lines(running_machine &machine, u32 from = 0);
u32 debugger_console_end(running_machine &machine);

class mini_machine
{
public:
	explicit mini_machine(config_function configure, machine_flags::type flags = machine_flags::NONE);
	~mini_machine();

	machine_config &config() { return *m_config; }
	device_t &root() { return m_config->root_device(); }

	template <class DeviceClass = device_t>
	DeviceClass &device(const char *tag)
	{
		DeviceClass *const result = dynamic_cast<DeviceClass *>(root().subdevice(tag));
		if (!result)
			throw std::logic_error(std::string("mini_machine: no such device ") + tag);
		return *result;
	}

	// created on first use, which binds every device to it
	running_machine &machine();
	// the same over a manager of the test's own, which must come first
	running_machine &machine(machine_manager &manager);
	emu_options &options() { return m_options; }

	// resolve, then start every device, as a run does
	// A debugger the test switched on has no front-end here: it runs from
	// the start instead of waiting for a command.
	void start();
	// the debugger on, as "-debug" makes it: before the machine is made
	void enable_debugger();
	void reset() { machine_access::reset(machine()); }
	void stop() { machine_access::stop(machine()); }
	void presave() { machine_access::presave(machine()); }
	void postload() { machine_access::postload(machine()); }

	// moves emulated time on, firing the timers that expire on the way
	void advance(const attotime &delta);

	// error-log lines, once logging is switched on
	void enable_logging();
	const std::vector<std::string> &log() const { return m_log; }

private:
	game_driver m_driver;
	emu_options m_options;
	null_osd m_osd;
	// overrides no hook: the machine gets no UI
	machine_manager m_manager;
	std::unique_ptr<machine_config> m_config;
	std::unique_ptr<running_machine> m_machine;
	std::vector<std::string> m_log;
};


// What a device's device_timer was called with, and when.
struct fired_timer
{
	std::string tag;
	u32 id;
	int param;
	void *ptr;
	attotime when;
};

// A device that records its timers firing; tests derive from it.
class recording_device : public device_t
{
public:
	std::vector<fired_timer> fired;

protected:
	recording_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, type, tag, owner, clock)
	{
	}

	void device_start() override { }
	void device_timer(emu_timer &timer, u32 id, int param, void *ptr) override;
};


// One registered save-state entry, as indexed_item gives it. Picked by
// module and tag, the item name and index are split off the full name.
struct saved_item
{
	std::string name;
	std::string item;
	u32 index;
	void *data;
	u32 size;
	u32 count;
	u32 blockcount;
	u32 stride;
};

// disarms every armed timer, the machine's own (its frame timer) among them
void disarm_timers(running_machine &machine);

// every entry, in the manager's order
std::vector<saved_item> saved_items(const save_manager &save);
// the entries named "<module>/<tag>/<index>/<item>"
std::vector<saved_item> saved_items(const save_manager &save, std::string_view module, std::string_view tag);
// a device's own entries, under the module its save_item calls give
std::vector<saved_item> saved_items(device_t &device);


// One validation run over a configuration's devices.
struct validation_result
{
	int errors;
	int warnings;
	std::string report;
};

validation_result validate(machine_config &config);

// What one device's checks leave in a report: each line of the text behind
// the given prefix ("<type name> device '<tag>': ").
std::string prefix_lines(std::string_view prefix, std::string_view text);

} // namespace emu_test

#endif // VEXO_TESTS_EMU_EMU_TEST_SUPPORT_H
