// A comment file from outside, read by the debugger of a small machine with
// one test processor: listed on the console, merged into the processor's
// comments and written back, as "comlist", a run's first stop and its exit
// do; the comments at the edges of its space are looked up.
#include "fuzz_support.h"

#include "debug/dbg_test_cpu.h"
#include "emu_test_support.h"
#include "machine_access.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "device/dimemory.h"
#include "machine/emuopts.h"
#include "memory/emumem.h"

#include <memory>
#include <string>

namespace {

using namespace emu_test::dbg;
using emu_test::machine_access;

constexpr int PRIORITY_CMDLINE = 151;

struct comment_machine
{
	comment_machine()
		: mini([] (machine_config &config, device_t &) { config.device_add<dbg_cpu_device>("cpu", DBG_CPU_record, 1'000'000); })
	{
		mini.options().set_value(OPTION_DEBUG, "1", PRIORITY_CMDLINE);
		mini.options().set_value(OPTION_CFG_DIRECTORY, vexo_fuzz::scratch_directory().c_str(), PRIORITY_CMDLINE);
		mini.options().set_value(OPTION_COMMENT_DIRECTORY, vexo_fuzz::scratch_directory().c_str(), PRIORITY_CMDLINE);
		manager = std::make_unique<machine_manager>(mini.options(), osd);
		running_machine &machine = mini.machine(*manager);
		osd.machine = &machine;
		machine_access::start(machine);
		machine_access::reset(machine);
		machine_access::set_phase(machine, machine_phase::RUNNING);
	}
	~comment_machine() { machine_access::stop(mini.machine(*manager)); }

	running_machine &machine() { return mini.machine(*manager); }

	queue_osd osd;
	emu_test::mini_machine mini;
	std::unique_ptr<machine_manager> manager;
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	comment_machine rig;
	running_machine &machine = rig.machine();
	(void)vexo_fuzz::write_scratch_file(std::string(machine.system().name) + ".cmt", data, size);
	debugger_cpu &cpu = machine.debugger()->cpu();
	(void)cpu.comment_load(false);
	(void)cpu.comment_load(true);
	device_t &device = *machine.root_device().subdevice("cpu");
	device_debug &debug = *device.debug();
	device_memory_interface *memory = nullptr;
	VEXO_FUZZ_CHECK(device.interface(memory));
	offs_t const top = memory->space(AS_PROGRAM).logaddrmask();
	for (offs_t address : { offs_t(0), top })
		(void)debug.comment_text(address);
	(void)cpu.comment_save();
	return 0;
}
