// A Z80 running the debugger tests' loop for ten 60 Hz frames under "go"
// with 16 breakpoints whose conditions stay false and 4 watchpoints on pages
// it never touches, beside the same run with the debugger off. Counter
// "ratio": the plain run's time over the run with points; at least 0.5 means
// the points cost at most twice the plain run.
#include "cpu/z80/z80.h"
#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "driver.h"
#include "emuopts.h"
#include "gamedrv.h"
#include "machine.h"
#include "main.h"
#include "mconfig.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {
namespace debugcmd_exec_bench {

// org 0: ld sp,0f000h; xor a; loop: inc a; ld (8000h),a; call sub; jr loop;
// sub: ld hl,1234h; ret (as z80asm assembles it)
const u8 s_program[] = { 0x31, 0x00, 0xf0, 0xaf, 0x3c, 0x32, 0x00, 0x80, 0xcd, 0x0d, 0x00, 0x18, 0xf7, 0x21, 0x34, 0x12, 0xc9 };

class loop_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add<z80_device>("maincpu", Z80, 4'000'000)
				.set_addrmap(AS_PROGRAM, address_map_constructor([] (address_map &map) { map(0x0000, 0xffff).ram(); }, "ram"));
	}
};

DEFINE_DRIVER_TYPE(LOOP_DRIVER, loop_driver, "benchz80loop", "Benchmark Z80 Loop")

struct loop_system
{
	explicit loop_system(bool debug, bool points = true)
	{
		if (debug)
			machine.debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK | DEBUG_FLAG_OSD_ENABLED;
		emu_test::machine_access::start(machine);
		address_space &program = config.root_device().subdevice<z80_device>("maincpu")->space(AS_PROGRAM);
		for (offs_t a = 0; a < sizeof(s_program); ++a)
			program.write_byte(a, s_program[a]);
		emu_test::machine_access::reset(machine);
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
		if (!debug)
			return;
		debugger_console &console = machine.debugger()->console();
		console.execute_command("go", false);
		if (!points)
			return;
		// beside the loop, never true: A is a byte
		for (int i = 0; i < 16; ++i)
			console.execute_command(util::string_format("bpset %X,a==1ff", 0x1000 + 0x10 * i), false);
		for (int i = 0; i < 4; ++i)
			console.execute_command(util::string_format("wpset %X,100,rw", 0x4000 + 0x1000 * i), false);
	}
	~loop_system() { emu_test::machine_access::stop(machine); }

	void run_frames(int frames)
	{
		device_scheduler &scheduler = machine.scheduler();
		attotime const delta = attotime::from_hz(60) * frames;
		attotime const target = scheduler.time() + delta;
		scheduler.timer_set(delta, timer_expired_delegate());
		do
			scheduler.timeslice();
		while (scheduler.time() < target);
	}

	game_driver driver{ LOOP_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchz80loop" };
	emu_options options;
	// as fast as the host goes
	bool unthrottled = (options.set_value(OPTION_THROTTLE, "0", 150), true);
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

void BM_DebugGoWithPoints(benchmark::State &state)
{
	loop_system plain(false);
	loop_system pointed(true);
	plain.run_frames(1);
	pointed.run_frames(1);
	double plain_time = 0, pointed_time = 0;
	for (auto _ : state)
	{
		auto const start = std::chrono::steady_clock::now();
		plain.run_frames(10);
		auto const middle = std::chrono::steady_clock::now();
		pointed.run_frames(10);
		auto const end = std::chrono::steady_clock::now();
		plain_time += std::chrono::duration<double>(middle - start).count();
		pointed_time += std::chrono::duration<double>(end - middle).count();
	}
	if (pointed.machine.debugger()->cpu().execution_stopped())
		state.SkipWithError("the run with points stopped");
	state.counters["ratio"] = (pointed_time > 0) ? (plain_time / pointed_time) : 0.0;
	state.counters["plain_ms"] = benchmark::Counter(plain_time * 1000, benchmark::Counter::kAvgIterations);
	state.counters["points_ms"] = benchmark::Counter(pointed_time * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DebugGoWithPoints)->Unit(benchmark::kMillisecond);

// the same loop with the debugger on and no point set, for the share of
// the hooks themselves
void BM_DebugGoWithoutPoints(benchmark::State &state)
{
	loop_system system(true, false);
	system.run_frames(1);
	for (auto _ : state)
		system.run_frames(10);
}
BENCHMARK(BM_DebugGoWithoutPoints)->Unit(benchmark::kMillisecond);

} // namespace debugcmd_exec_bench
} // anonymous namespace
