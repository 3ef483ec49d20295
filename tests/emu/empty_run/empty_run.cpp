// The empty system run end to end through the real classes: options, a
// manager that overrides no hook, the system's configuration and a running
// machine that a timer sends away after one emulated second. The exit status
// is what CTest checks; each failed check is printed.
#include "device/device.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emuinfo_stub.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"

#include "osdepend.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

extern const game_driver driver____empty;

namespace {

int s_failures = 0;

void check(bool condition, const char *what)
{
	if (condition)
		return;
	std::fprintf(stderr, "empty system run: %s\n", what);
	++s_failures;
}

class silent_osd : public osd_interface
{
public:
	void init(running_machine &machine) override { (void)machine; }
	void update(bool skip_redraw) override { (void)skip_redraw; }
	void input_update() override { }
};

} // anonymous namespace

int main()
{
	// the log goes to the working directory; start from none
	std::remove("error.log");

	emu_options options;
	options.set_value(OPTION_LOG, "1", 151);  // as the command line gives it
	silent_osd osd;
	machine_manager manager(options, osd);
	manager.start_http_server();
	machine_config config(driver____empty, options);

	int code;
	attotime ended;
	{
		running_machine machine(config, manager);
		manager.set_machine(&machine);
		emu_timer *const exit_timer = machine.scheduler().timer_alloc(timer_expired_delegate(
				[&machine] (void *, s32) { machine.schedule_exit(); }, "empty_run::exit"));
		exit_timer->adjust(attotime::from_seconds(1));
		code = machine.run(false);
		ended = machine.time();
		check(machine.phase() == machine_phase::EXIT, "the machine is not in its exit phase");
		check(!machine.hard_reset_pending(), "a hard reset is pending");
		manager.set_machine(nullptr);
	}

	check(code == 0, "run did not return 0");
	check(ended == attotime::from_seconds(1), "the run did not end at one emulated second");
	check(emuinfo_stub::ui_chooser_requests().size() == 1, "the system selection was not asked for once");
	int devices = 0;
	for (device_t &device : device_iterator(config.root_device()))
	{
		++devices;
		check(!device.started() && !device.has_running_machine(), "a device was not stopped");
	}
	check(devices == 2, "the system does not have its root and its screen");

	std::ifstream log("error.log");
	std::string const text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
	check(text.find("Soft reset\n") != std::string::npos, "error.log does not hold \"Soft reset\"");

	return s_failures ? 1 : code;
}
