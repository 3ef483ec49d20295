// The Z80 core: emulated T-states and instructions per host second on the
// mixed loop of z80_bench_mixed.asm (Release, debugger off), beside libz80ex
// running the same bytes over a plain 64 KiB array through its callbacks; and
// on the core tests' sdcc program (CRC-32, qsort, 32-bit arithmetic), run from
// reset to its HALT again and again.
#include "cpu/z80/z80.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>
#include <z80ex/z80ex.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Two emulators run the same Z80 program bytes, and the results are reported in T-states and
// instructions per second. The core under test sits in a complete machine but is driven directly
// through run(), slice by slice; the library core is stepped until it has covered an equal slice.
// Neither timed loop counts instructions: an untimed pass on the core finds the instructions per
// T-state, and report() scales the T-states by it. Programs are read from disk first, and a
// benchmark without its program is skipped.
constexpr int SLICE = 100000;

// A file that cannot be opened gives an empty vector, just like an empty file; load() tests for
// that.
std::vector<u8> program(const char *path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The type is declared ahead of the class because its constructor passes it on, and defined after
// the class, which must be complete by then.
DECLARE_DEVICE_TYPE(Z80_BENCH_CPU, bench_z80_device)

class bench_z80_device : public z80_device
{
public:
	bench_z80_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Returns the cycles left over, which go negative when the last instruction runs past the
	// budget. Callers subtract the result from the budget: run(1) on a 4 T-state instruction
	// returns -3, and 1 - (-3) = 4.
	int run(int cycles)
	{
		m_icount = cycles;
		execute_run();
		return m_icount;
	}
	void set_pc(u16 pc) { PC.w.l = pc; }
	bool halted() const { return m_halt != 0; }
	// Clears only the halt flag and the program counter; the other registers and memory keep what
	// the last run left in them.
	void restart() { m_halt = 0; PC.w.l = 0; }
};

DEFINE_DEVICE_TYPE(Z80_BENCH_CPU, bench_z80_device, "z80_bench_cpu", "Z80 benchmark")

bench_z80_device::bench_z80_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: z80_device(mconfig, Z80_BENCH_CPU, tag, owner, clock)
{
}

class bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add<bench_z80_device>("maincpu", Z80_BENCH_CPU, 4'000'000);
	}
};

DEFINE_DRIVER_TYPE(Z80_BENCH_DRIVER, bench_driver, "z80bench", "Z80 Benchmark System")

struct z80_system
{
	game_driver driver{ Z80_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "z80bench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	// Bound in the initialiser list, so it has to be declared after config, which creates the
	// device.
	bench_z80_device &cpu;
	std::array<u8, 0x10000> ram{};

	explicit z80_system(const std::vector<u8> &code)
		: cpu(dynamic_cast<bench_z80_device &>(*config.root_device().subdevice("maincpu")))
	{
		emu_test::machine_access::start(machine);
		// The address space keeps using this array directly, so the array must stay where it is
		// while the machine lives. Later copies into ram are seen by the CPU at once.
		cpu.space(AS_PROGRAM).install_ram_generic(0x0000, 0xffff, 0, read_or_write::READWRITE, ram.data());
		emu_test::machine_access::reset(machine);
		std::memcpy(ram.data(), code.data(), code.size());
		cpu.set_pc(0);
	}
	~z80_system() { emu_test::machine_access::stop(machine); }
};

// libz80ex over a plain array
struct z80ex_system
{
	std::array<u8, 0x10000> ram{};
	Z80EX_CONTEXT *cpu;

	// The data pointer is the this passed to z80ex_create. A 16-bit address cannot leave the 64
	// KiB array, so no bounds check is needed.
	static Z80EX_BYTE mread(Z80EX_CONTEXT *, Z80EX_WORD addr, int, void *data) { return static_cast<z80ex_system *>(data)->ram[addr]; }
	static void mwrite(Z80EX_CONTEXT *, Z80EX_WORD addr, Z80EX_BYTE value, void *data) { static_cast<z80ex_system *>(data)->ram[addr] = value; }
	static Z80EX_BYTE pread(Z80EX_CONTEXT *, Z80EX_WORD, void *) { return 0xff; }
	static void pwrite(Z80EX_CONTEXT *, Z80EX_WORD, Z80EX_BYTE, void *) { }
	static Z80EX_BYTE intread(Z80EX_CONTEXT *, void *) { return 0xff; }

	explicit z80ex_system(const std::vector<u8> &code)
		: cpu(z80ex_create(mread, this, mwrite, this, pread, this, pwrite, this, intread, this))
	{
		std::memcpy(ram.data(), code.data(), code.size());
	}
	~z80ex_system() { z80ex_destroy(cpu); }
};

// instructions per T-state of the loop, from single instructions of the core
double instructions_per_tstate(const std::vector<u8> &code)
{
	// A system of its own, so the timed one still starts from a fresh state.
	z80_system system(code);
	long tstates = 0, instructions = 0;
	while (tstates < 1'000'000)
	{
		// A budget of one cycle is used up by a single instruction, so each call runs exactly one.
		tstates += 1 - system.cpu.run(1);
		++instructions;
	}
	return double(instructions) / double(tstates);
}

void report(benchmark::State &state, u64 tstates, double per_tstate)
{
	state.SetItemsProcessed(s64(tstates));
	state.counters["MTstates"] = benchmark::Counter(double(tstates) / 1e6, benchmark::Counter::kIsRate);
	state.counters["MIPS"] = benchmark::Counter(double(tstates) * per_tstate / 1e6, benchmark::Counter::kIsRate);
}

// the program's bytes, or the benchmark skipped
bool load(benchmark::State &state, const char *path, std::vector<u8> &code)
{
	// On false the skip is already recorded, and the caller must return before it builds a system.
	code = program(path);
	if (code.empty())
		state.SkipWithError("the Z80 program was not built");
	return !code.empty();
}

void BM_Z80Mixed(benchmark::State &state)
{
	std::vector<u8> code;
	if (!load(state, VEXO_Z80_BENCH_MIXED, code))
		return;
	double const per_tstate = instructions_per_tstate(code);
	z80_system system(code);
	u64 tstates = 0;
	// The program runs on from one iteration to the next. A slice that overshoots is counted at
	// its true length, not as SLICE.
	for (auto _ : state)
		tstates += u64(SLICE - system.cpu.run(SLICE));
	benchmark::DoNotOptimize(system.ram[0x00e0]);
	report(state, tstates, per_tstate);
}
BENCHMARK(BM_Z80Mixed);

void BM_Z80MixedLibz80ex(benchmark::State &state)
{
	std::vector<u8> code;
	if (!load(state, VEXO_Z80_BENCH_MIXED, code))
		return;
	// The ratio comes from the other core, so both MIPS figures rest on the same instruction
	// count. Library steps would not do, as z80ex_step may execute only a prefix.
	double const per_tstate = instructions_per_tstate(code);
	z80ex_system system(code);
	u64 tstates = 0;
	for (auto _ : state)
	{
		long slice = 0;
		while (slice < SLICE)
			slice += z80ex_step(system.cpu);
		tstates += u64(slice);
	}
	benchmark::DoNotOptimize(system.ram[0x00e0]);
	report(state, tstates, per_tstate);
}
BENCHMARK(BM_Z80MixedLibz80ex);

void BM_Z80SdccChecks(benchmark::State &state)
{
	std::vector<u8> code;
	if (!load(state, VEXO_Z80_BENCH_CHECKS, code))
		return;
	z80_system system(code);
	// instructions per T-state of one whole run, counted by single instructions
	long run_tstates = 0, run_instructions = 0;
	// Ends only at the program's HALT, so the ratio covers one complete run, start-up included.
	while (!system.cpu.halted())
	{
		run_tstates += 1 - system.cpu.run(1);
		++run_instructions;
	}
	double const per_tstate = double(run_instructions) / double(run_tstates);
	// short slices: the HALT spun at the end of the last one counts too
	constexpr int CHECKS_SLICE = 5000;
	u64 tstates = 0;
	for (auto _ : state)
	{
		// The run may have changed its own image, so the bytes are restored before each restart.
		// The copy is part of the measured time.
		std::memcpy(system.ram.data(), code.data(), code.size());
		system.cpu.restart();
		while (!system.cpu.halted())
			tstates += u64(CHECKS_SLICE - system.cpu.run(CHECKS_SLICE));
	}
	report(state, tstates, per_tstate);
}
BENCHMARK(BM_Z80SdccChecks);

} // anonymous namespace
