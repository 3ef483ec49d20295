// The Z80 of the debugger benchmarks: the debugger tests' loop in 64 KiB of
// RAM, started with the debugger on (under "go", and with points set when
// asked) or off, run by 60 Hz frames as fast as the host goes.
#ifndef VEXO_BENCH_DEBUG_Z80_LOOP_H
#define VEXO_BENCH_DEBUG_Z80_LOOP_H

#include "cpu/z80/z80.h"
#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"

#include "../tests/emu/machine_access.h"

#include <chrono>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace vexo_bench::debug_z80 {

// org 0: ld sp,0f000h; xor a; loop: inc a; ld (8000h),a; call sub; jr loop;
// sub: ld hl,1234h; ret (as z80asm assembles it)
inline const u8 s_program[] = { 0x31, 0x00, 0xf0, 0xaf, 0x3c, 0x32, 0x00, 0x80, 0xcd, 0x0d, 0x00, 0x18, 0xf7, 0x21, 0x34, 0x12, 0xc9 };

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

inline constinit emu::detail::device_type_impl_base LOOP_DRIVER_device_type_record{
		emu::detail::driver_tag_struct<loop_driver>{}, "benchz80loop", "Benchmark Z80 Loop", __FILE__ };

// An OS layer whose debugger stops run the next of its lines, or "go"
// when none is left, and note when they came.
class stop_osd : public emu_test::null_osd
{
public:
	struct stop
	{
		std::chrono::steady_clock::time_point when;
		u64 cycles;
	};

	void wait_for_debugger(device_t &device, bool firststop) override
	{
		device_execute_interface *exec;
		stops.push_back({ std::chrono::steady_clock::now(), device.interface(exec) ? exec->total_cycles() : 0 });
		if (lines.empty())
			return null_osd::wait_for_debugger(device, firststop);
		std::string const line = lines.front();
		lines.pop_front();
		device.machine().debugger()->console().execute_command(line, false);
	}

	std::deque<std::string> lines;
	std::vector<stop> stops;
};

struct loop_system
{
	explicit loop_system(bool debug, bool points = true, std::span<const u8> program = s_program)
	{
		if (debug)
			machine.debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK | DEBUG_FLAG_OSD_ENABLED;
		emu_test::machine_access::start(machine);
		address_space &space = config.root_device().subdevice<z80_device>("maincpu")->space(AS_PROGRAM);
		for (offs_t a = 0; a < program.size(); ++a)
			space.write_byte(a, program[a]);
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

	void run_frames(int frames) { run_for(attotime::from_hz(60) * frames); }

	void run_for(const attotime &delta)
	{
		device_scheduler &scheduler = machine.scheduler();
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
	stop_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

} // namespace vexo_bench::debug_z80

#endif // VEXO_BENCH_DEBUG_Z80_LOOP_H
