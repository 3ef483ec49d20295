// The debugger's views and recorders over the debugger test CPU: one
// disassembly-view update of 1000 lines with 0 and 100 breakpoints set (what
// each step redraws), a 1000-instruction step run with that view open, one
// memory-view update of 40 rows, and instructions per second while tracing
// to a file and while tracking visited PCs.
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "debug/debugvw.h"
#include "debug/dvdisasm.h"
#include "debug/dvmemory.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/debug/dbg_test_cpu.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace emu_test::dbg;

class debugview_bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add<dbg_cpu_device>("cpu", DBG_CPU_record, 1'000'000);
	}
};

DEFINE_DRIVER_TYPE(DEBUGVIEW_BENCH_DRIVER, debugview_bench_driver, "dvbench", "Debug View Benchmark System")

// The front-end: it counts the stops and each time starts the next request.
class stepping_osd : public emu_test::null_osd
{
public:
	running_machine *machine = nullptr;
	int steps = 1000;
	u64 stops = 0;

	void wait_for_debugger(device_t &device, bool firststop) override
	{
		if (firststop)
			++stops;
		if (steps > 0)
			device.debug()->single_step(steps);
		else
			device.debug()->go();
	}
};

// The test CPU in a loop of stores and loads over its RAM, the debugger on.
struct debug_system
{
	game_driver driver{ DEBUGVIEW_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "dvbench" };
	emu_options options;
	stepping_osd osd;
	machine_manager manager{ options, osd };
	std::unique_ptr<machine_config> config;
	std::unique_ptr<running_machine> machine;
	dbg_cpu_device *cpu = nullptr;

	explicit debug_system(int steps)
	{
		options.set_value(OPTION_DEBUG, "1", 151);
		osd.steps = steps;
		config = std::make_unique<machine_config>(driver, options);
		machine = std::make_unique<running_machine>(*config, manager);
		osd.machine = machine.get();
		emu_test::machine_access::start(*machine);
		emu_test::machine_access::reset(*machine);
		emu_test::machine_access::set_phase(*machine, machine_phase::RUNNING);
		cpu = dynamic_cast<dbg_cpu_device *>(config->root_device().subdevice("cpu"));
		std::vector<u32> loop;
		for (u32 i = 0; i < 64; ++i)
			loop.push_back(op((i & 1) ? OP_LOAD : OP_STORE, i & 3, 0x8000 + 4 * i));
		loop.push_back(op(OP_JUMP, 0, 0));
		for (std::size_t i = 0; i < loop.size(); ++i)
			cpu->space(AS_PROGRAM).write_dword(offs_t(4 * i), loop[i]);
	}
	~debug_system() { emu_test::machine_access::stop(*machine); }

	debug_view_manager &views() { return *machine->debug_view(); }
	void timeslice() { machine->scheduler().timeslice(); }
	// runs until the front-end has seen one more stop
	void run_to_next_stop()
	{
		u64 const before = osd.stops;
		while (osd.stops == before)
			timeslice();
	}
};

void BM_DisasmViewUpdate(benchmark::State &state)
{
	debug_system system(0);
	auto &view = static_cast<debug_view_disasm &>(*system.views().alloc_view(VIEW_TYPE_DISASSEMBLY, nullptr, nullptr));
	view.set_expression("curpc");
	view.set_visible_size(debug_view_xy(120, 50));
	for (int i = 0; i < state.range(0); ++i)
		system.cpu->debug()->breakpoint_set(offs_t(0x100 + 8 * i));
	for (auto _ : state)
		system.views().update_all(VIEW_TYPE_DISASSEMBLY);
	state.SetItemsProcessed(state.iterations() * debug_view_disasm::DEFAULT_DASM_LINES);
}
BENCHMARK(BM_DisasmViewUpdate)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// single_step(1000) with a disassembly view open: the last steps redraw it
void BM_SingleStepWithDisasmView(benchmark::State &state)
{
	debug_system system(1000);
	auto &view = static_cast<debug_view_disasm &>(*system.views().alloc_view(VIEW_TYPE_DISASSEMBLY, nullptr, nullptr));
	view.set_expression("curpc");
	view.set_visible_size(debug_view_xy(120, 50));
	system.run_to_next_stop();
	for (auto _ : state)
		system.run_to_next_stop();
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SingleStepWithDisasmView)->Unit(benchmark::kMillisecond);

void BM_MemoryViewUpdate(benchmark::State &state)
{
	debug_system system(0);
	auto &view = static_cast<debug_view_memory &>(*system.views().alloc_view(VIEW_TYPE_MEMORY, nullptr, nullptr));
	view.set_visible_size(debug_view_xy(80, 40));
	for (auto _ : state)
		system.views().update_all(VIEW_TYPE_MEMORY);
	state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_MemoryViewUpdate)->Unit(benchmark::kMicrosecond);

// instructions per second running free: /0 plain, /1 traced to a file (a
// line and a flush each), /2 with PC tracking
void BM_DebuggerRecording(benchmark::State &state)
{
	debug_system system(0);
	device_debug &debug = *system.cpu->debug();
	system.run_to_next_stop();
	std::FILE *const trace = (state.range(0) == 1) ? std::tmpfile() : nullptr;
	if (trace)
		debug.trace(trace, false, false, false, nullptr);
	if (state.range(0) == 2)
		debug.set_pc_tracking(true);
	u64 const start = system.cpu->total_cycles();
	for (auto _ : state)
		system.timeslice();
	state.SetItemsProcessed(s64(system.cpu->total_cycles() - start));
	if (trace)
		debug.trace(nullptr, false, false, false, nullptr);
}
BENCHMARK(BM_DebuggerRecording)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // anonymous namespace
