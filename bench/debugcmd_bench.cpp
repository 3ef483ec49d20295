// The debugger's memory commands over 4 MiB of RAM: "save" to a file, "find"
// of a sequence that is not there, and "cheatnext" over a byte candidate at
// every address. BM_DebugFindVsSearch's counter "ratio": std::search for the
// same four bytes over a host copy of the memory, over "find" through the
// space; at least 0.1 means find is within ten times a plain search.
#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "device/devcpu.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace debugcmd_bench {

// Builds a machine whose one processor executes nothing, fills its RAM with repeatable
// pseudo-random bytes, and times debugger console commands that sweep all of it. Each benchmark
// makes its own ram_system, so the fill stays outside the timed loop. The command strings spell
// this size as 400000 in hex, so the two must change together.
constexpr offs_t RAM_BYTES = 0x400000;

class bench_dasm : public util::disasm_interface
{
public:
	u32 opcode_alignment() const override { return 1; }
	// Writes no text and reports a length of one byte for any address.
	offs_t disassemble(std::ostream &, offs_t, const data_buffer &, const data_buffer &) override { return 1 | SUPPORTED; }
};

DECLARE_DEVICE_TYPE(BENCH_RAM_CPU, bench_ram_cpu_device)

// a processor that only holds its RAM: 4 MiB of bytes from address 0
class bench_ram_cpu_device : public cpu_device
{
public:
	// The space is little-endian with 8-bit data and 24 address bits, 16 MiB in all; RAM covers
	// only the lowest 4 MiB.
	bench_ram_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: cpu_device(mconfig, BENCH_RAM_CPU, tag, owner, clock)
		, m_program("program", ENDIANNESS_LITTLE, 8, 24, 0, address_map_constructor([] (address_map &map) { map(0, RAM_BYTES - 1).ram(); }, "ram"))
	{
	}

protected:
	void device_start() override
	{
		// execute_run reports the cycles it used through m_icount, so the counter is registered
		// here at start.
		set_cycle_counter(m_icount);
		state_add(STATE_GENERIC_PC, "GENPC", m_pc);
		state_add(STATE_GENERIC_PCBASE, "CURPC", m_pc).set_hidden();
	}
	// Uses up the whole timeslice at once, and m_pc stays 0.
	void execute_run() override { m_icount = 0; }
	space_config_vector memory_space_config() const override { return space_config_vector{ std::make_pair(AS_PROGRAM, &m_program) }; }
	std::unique_ptr<util::disasm_interface> create_disassembler() override { return std::make_unique<bench_dasm>(); }

private:
	address_space_config m_program;
	int m_icount = 0;
	u32 m_pc = 0;
};

DEFINE_DEVICE_TYPE(BENCH_RAM_CPU, bench_ram_cpu_device, "bench_ram_cpu", "Benchmark RAM CPU")

class ram_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("maincpu", BENCH_RAM_CPU, 1'000'000); }
};

DEFINE_DRIVER_TYPE(RAM_DRIVER, ram_driver, "benchram", "Benchmark RAM System")

struct ram_system
{
	ram_system()
	{
		// Set before start, since command() needs machine.debugger() to be there.
		machine.debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK;
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		emu_test::machine_access::set_phase(machine, machine_phase::RUNNING);
		address_space &space = program();
		// The fixed start value gives the same memory on every run, so results compare and the
		// absent sequence stays absent.
		u32 state = 0x2468ace1;
		for (offs_t a = 0; a < RAM_BYTES; ++a)
		{
			state = state * 1664525 + 1013904223;
			// The top byte is used because the low bits of such a generator repeat after short
			// periods.
			space.write_byte(a, u8(state >> 24));
		}
	}
	~ram_system() { emu_test::machine_access::stop(machine); }

	address_space &program() { return config.root_device().subdevice<cpu_device>("maincpu")->space(AS_PROGRAM); }
	void command(const std::string &line) { machine.debugger()->console().execute_command(line, false); }

	// Declaration order matters: manager takes options and osd, config takes driver and options,
	// and machine takes config and manager. Destruction runs the other way, after the destructor
	// has stopped the machine.
	game_driver driver{ RAM_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchram" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

// four bytes the pseudo-random fill does not hold in a row
const char *const s_absent = "find 0,400000,0,1,2,3";

void BM_DebugSave4M(benchmark::State &state)
{
	ram_system system;
	std::string const file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vexo_debugcmd_bench.bin";
	// The quotes keep the path one argument, and every iteration saves to the same file.
	for (auto _ : state)
		system.command("save \"" + file + "\",0,400000");
	std::remove(file.c_str());
	state.SetBytesProcessed(state.iterations() * RAM_BYTES);
}
BENCHMARK(BM_DebugSave4M)->Unit(benchmark::kMillisecond);

// With no match to stop at or report, the time is that of scanning the whole range.
void BM_DebugFind4M(benchmark::State &state)
{
	ram_system system;
	for (auto _ : state)
		system.command(s_absent);
	state.SetBytesProcessed(state.iterations() * RAM_BYTES);
}
BENCHMARK(BM_DebugFind4M)->Unit(benchmark::kMillisecond);

void BM_DebugCheatNext4M(benchmark::State &state)
{
	ram_system system;
	// Sets up the candidates once, before the timed loop, so only cheatnext is measured.
	system.command("cheatinit ub,0,400000");
	for (auto _ : state)
		system.command("cheatnext all");
	state.SetItemsProcessed(state.iterations() * RAM_BYTES);
}
BENCHMARK(BM_DebugCheatNext4M)->Unit(benchmark::kMillisecond);

void BM_DebugFindVsSearch(benchmark::State &state)
{
	ram_system system;
	std::vector<u8> host(RAM_BYTES);
	// Copied through the space, so std::search sees the same bytes as "find".
	for (offs_t a = 0; a < RAM_BYTES; ++a)
		host[a] = system.program().read_byte(a);
	u8 const needle[] = { 0, 1, 2, 3 };
	for (auto _ : state)
	{
		auto const start = std::chrono::steady_clock::now();
		auto const found = std::search(host.begin(), host.end(), std::begin(needle), std::end(needle));
		// Keeps the compiler from dropping a search whose result is otherwise unused.
		benchmark::DoNotOptimize(found);
		auto const middle = std::chrono::steady_clock::now();
		system.command(s_absent);
		auto const end = std::chrono::steady_clock::now();
		double const plain = std::chrono::duration<double>(middle - start).count();
		double const find = std::chrono::duration<double>(end - middle).count();
		// If the search took 2 ms and "find" 20 ms, the ratio is 0.1. It is assigned, not summed,
		// which suits the single iteration set below.
		state.counters["ratio"] = (find > 0) ? (plain / find) : 0.0;
	}
}
BENCHMARK(BM_DebugFindVsSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace debugcmd_bench
} // anonymous namespace
