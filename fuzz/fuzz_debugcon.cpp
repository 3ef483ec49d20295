// Console lines from outside, run by the debugger of a small machine with
// one test processor: the input is the command script the debugger sources
// at its first stop, and, split at its newlines, the lines the front-end
// types at each stop after it. Every line is first checked alone. The
// machine runs a bounded span of emulated time per input, so a "go" that
// nothing stops ends with it. Commands that write files by the name typed
// write them in a folder of the scratch folder, the current one, away from
// the script (which, sourcing itself, would run for ever).
#include "fuzz_support.h"

#include "debug/dbg_test_cpu.h"
#include "emu_test_support.h"
#include "machine_access.h"

#include "machine/emuopts.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace emu_test::dbg;
using emu_test::machine_access;

constexpr int PRIORITY_CMDLINE = 151;
// one instruction a microsecond: a few thousand instructions per input
constexpr int RUN_USEC = 4000;

// A loop with a store and a load to watch, calls to step over and out of,
// and an interrupt, an exception and a privilege change.
void place_program(dbg_cpu_device &cpu)
{
	cpu.place(0, { op(OP_NOP), op(OP_STORE, 0, 0x1000), op(OP_CALL, 0, 0x100), op(OP_LOAD, 1, 0x1000),
			op(OP_DCALL, 0, 0x100), 0xdeadbeef, op(OP_IRQ, 0, 1), op(OP_EXCEPTION, 0, 5), op(OP_PRIVILEGE),
			op(OP_JUMP, 0, 0) });
	cpu.place(0x100, { op(OP_NOP), op(OP_STORE, 2, 0x1002), op(OP_RET) });
}

struct debug_machine
{
	explicit debug_machine(const std::string &script)
		: mini([] (machine_config &config, device_t &) { config.device_add<dbg_cpu_device>("cpu", DBG_CPU_record, 1'000'000); })
	{
		mini.options().set_value(OPTION_DEBUG, "1", PRIORITY_CMDLINE);
		mini.options().set_value(OPTION_CFG_DIRECTORY, vexo_fuzz::scratch_directory().c_str(), PRIORITY_CMDLINE);
		mini.options().set_value(OPTION_DEBUGSCRIPT, script.c_str(), PRIORITY_CMDLINE);
		manager = std::make_unique<machine_manager>(mini.options(), osd);
		running_machine &machine = mini.machine(*manager);
		osd.machine = &machine;
		machine_access::start(machine);
		machine_access::reset(machine);
		machine_access::set_phase(machine, machine_phase::RUNNING);
		place_program(mini.device<dbg_cpu_device>("cpu"));
	}
	~debug_machine() { machine_access::stop(mini.machine(*manager)); }

	debugger_console &console() { return mini.machine(*manager).debugger()->console(); }

	queue_osd osd;
	emu_test::mini_machine mini;
	std::unique_ptr<machine_manager> manager;
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	vexo_fuzz::enter_scratch_files();
	std::string const script = vexo_fuzz::write_scratch_file("script.cmd", data, size);
	debug_machine machine(script);

	const char *const text = reinterpret_cast<const char *>(data);
	for (const char *line = text, *end = text + size; line < end; )
	{
		const char *const next = std::find(line, end, '\n');
		// a line is a C string to the console: it stops at a NUL
		std::string const command(line, std::find(line, next, '\0'));
		(void)machine.console().validate_command(command.c_str());
		machine.osd.lines.push_back(command);
		line = next + 1;
	}
	machine.mini.advance(attotime::from_usec(RUN_USEC));
	return 0;
}
