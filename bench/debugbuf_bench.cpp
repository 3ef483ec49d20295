// The disassembly buffer's data cache over 64 KiB of RAM: units per host
// second read in 16-byte lines going up and going down (a view scrolling
// down and up), and one run's ratio of the two. And a traced Z80, which
// builds a buffer per instruction: traced instructions per host second.
#include "debug/debugbuf.h"

#include "debug_z80_loop.h"

#include "device/didisasm.h"
#include "device/dimemory.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "memory/emumem.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {
namespace debugbuf_bench {

constexpr offs_t SPACE_BYTES = 0x10000;
constexpr offs_t LINE_BYTES = 16;

class bench_dasm : public util::disasm_interface
{
public:
	u32 opcode_alignment() const override { return 1; }
	offs_t disassemble(std::ostream &, offs_t, const data_buffer &, const data_buffer &) override { return 1 | SUPPORTED; }
};

DECLARE_DEVICE_TYPE(BENCH_CODE_DEVICE, bench_code_device)

class bench_code_device : public device_t, public device_memory_interface, public device_disasm_interface
{
public:
	bench_code_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override { }
	space_config_vector memory_space_config() const override { return space_config_vector{ std::make_pair(AS_PROGRAM, &m_program) }; }
	std::unique_ptr<util::disasm_interface> create_disassembler() override { return std::make_unique<bench_dasm>(); }

private:
	address_space_config m_program;
};

DEFINE_DEVICE_TYPE(BENCH_CODE_DEVICE, bench_code_device, "bench_code_device", "Benchmark Code Device")

bench_code_device::bench_code_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, BENCH_CODE_DEVICE, tag, owner, clock)
	, device_memory_interface(mconfig, *this)
	, device_disasm_interface(mconfig, *this)
	, m_program("program", ENDIANNESS_LITTLE, 8, 16, 0, address_map_constructor([] (address_map &map) { map(0, SPACE_BYTES - 1).ram(); }, "ram"))
{
}

class bench_code_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("maincpu", BENCH_CODE_DEVICE, 0); }
};

DEFINE_DRIVER_TYPE(BENCH_CODE_DRIVER, bench_code_driver, "benchcode", "Benchmark Code System")

struct code_system
{
	code_system()
	{
		emu_test::machine_access::start(machine);
		address_space &space = program();
		for (offs_t a = 0; a < SPACE_BYTES; ++a)
			space.write_byte(a, u8(a * 7));
	}
	~code_system() { emu_test::machine_access::stop(machine); }

	bench_code_device &device() { return *config.root_device().subdevice<bench_code_device>("maincpu"); }
	address_space &program() { return device().space(AS_PROGRAM); }

	game_driver driver{ BENCH_CODE_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchcode" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

// every line of the space through one fresh buffer, in either direction
u64 read_lines(code_system &system, bool descending)
{
	debug_disasm_buffer::debug_data_buffer buffer(system.device().get_disassembler());
	buffer.set_source(system.program());
	u64 sum = 0;
	for (offs_t i = 0; i < SPACE_BYTES; i += LINE_BYTES)
	{
		offs_t const line = descending ? (SPACE_BYTES - LINE_BYTES - i) : i;
		sum += buffer.r64(line) + buffer.r64(line + 8);
	}
	return sum;
}

void read_walk(benchmark::State &state, bool descending)
{
	code_system system;
	for (auto _ : state)
		benchmark::DoNotOptimize(read_lines(system, descending));
	state.SetItemsProcessed(state.iterations() * SPACE_BYTES);
}

void BM_DebugBufAscending(benchmark::State &state) { read_walk(state, false); }
BENCHMARK(BM_DebugBufAscending)->Unit(benchmark::kMicrosecond);

void BM_DebugBufDescending(benchmark::State &state) { read_walk(state, true); }
BENCHMARK(BM_DebugBufDescending)->Unit(benchmark::kMicrosecond);

// ratio: the time of the walk up over the time of the walk down; scrolling
// up should cost at most twice scrolling down (0.5 or more)
void BM_DebugBufBackwardWalk(benchmark::State &state)
{
	code_system system;
	// once each first, so neither run pays for the host's first touches
	benchmark::DoNotOptimize(read_lines(system, false) + read_lines(system, true));
	for (auto _ : state)
	{
		auto const start = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(read_lines(system, false));
		auto const middle = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(read_lines(system, true));
		auto const end = std::chrono::steady_clock::now();
		double const up = std::chrono::duration<double>(middle - start).count();
		double const down = std::chrono::duration<double>(end - middle).count();
		state.counters["ratio"] = (down > 0) ? (up / down) : 0.0;
	}
	state.SetItemsProcessed(state.iterations() * 2 * SPACE_BYTES);
}
BENCHMARK(BM_DebugBufBackwardWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

// the debugger tests' loop traced into /dev/null for ten frames at a time:
// /0 folds the loop (two passes written, then only counted), /1 is "noloop"
// (every instruction written)
void BM_DebugBufTracedZ80(benchmark::State &state)
{
	bool const noloop = state.range(0) != 0;
	vexo_bench::debug_z80::loop_system system(true, false);
	device_debug &debug = *system.machine.root_device().subdevice("maincpu")->debug();
	debugger_console &console = system.machine.debugger()->console();
	console.execute_command(noloop ? "trace /dev/null,:maincpu,noloop" : "trace /dev/null,:maincpu", false);
	system.run_frames(1);
	u32 const start = debug.history_count();
	for (auto _ : state)
		system.run_frames(10);
	state.SetItemsProcessed(s64(u32(debug.history_count() - start)));
	console.execute_command("trace off", false);
	if (system.machine.debugger()->cpu().execution_stopped())
		state.SkipWithError("the traced run stopped");
}
BENCHMARK(BM_DebugBufTracedZ80)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace debugbuf_bench
} // anonymous namespace
