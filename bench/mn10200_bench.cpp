// The MN10200 core: instructions per host second on a RAM loop of moves,
// adds, 24-bit loads and a branch (debugger off), beside a bare interpreter of
// the same bytes: a plain switch over its opcodes, registers in locals and the
// memory in a host array.
#include "cpu/mn10200/mn10200.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {
namespace mn10200_bench {

// Runs one small machine-code loop on the emulated core and on a bare interpreter and reports both
// in the same units. Each side is given SLICE cycles at a time and returns what is left of them,
// so the cycles used are SLICE minus that result. report() turns cycles into instructions with the
// fixed ratio of the loop, which therefore has to match the program bytes and the cycle costs on
// both sides. Registers and program counter live on between slices, so the setup instructions run
// only once.
constexpr int SLICE = 100000;
constexpr u32 BASE = 0x080000;

// mov 0, d0; mov $000100, a0; then the loop: add 1, d1; mov d1, d0;
// add d2, d0; movx (0, a0), d0; mov (0, a0), a1; bra loop
const std::vector<u8> s_loop = {
	0xf8, 0x00, 0x00, 0xf4, 0x74, 0x00, 0x01, 0x00,
	0xd5, 0x01, 0x84, 0x98, 0xf5, 0x70, 0x00, 0x71, 0x00, 0xea, 0xf5 };
constexpr int LOOP_INSTRUCTIONS = 6;
// Ten cycles a pass, in the order of the loop's instructions. The cases of bare_interpreter::run
// charge the same costs; a change to s_loop needs both constants and those cases checked.
constexpr int LOOP_CYCLES = 1 + 1 + 1 + 3 + 2 + 2;

DECLARE_DEVICE_TYPE(MN10200_BENCH_CPU, bench_mn10200_device)

class bench_mn10200_device : public mn10200_device
{
public:
	bench_mn10200_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: mn10200_device(mconfig, MN10200_BENCH_CPU, tag, owner, clock,
				address_map_constructor(&bench_mn10200_device::mn1020012a_internal_map, "mn1020012a_device::mn1020012a_internal_map", this))
	{
	}

	// Calls the core directly, without the machine's scheduler, so the device clock does not limit
	// the speed.
	int run(int cycles)
	{
		m_icount = cycles;
		execute_run();
		return m_icount;
	}
	u32 d0() const { return m_d[0]; }
};

DEFINE_DEVICE_TYPE(MN10200_BENCH_CPU, bench_mn10200_device, "mn10200_bench_cpu", "MN10200 benchmark")

class bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add<bench_mn10200_device>("maincpu", MN10200_BENCH_CPU, 12'500'000);
	}
};

DEFINE_DRIVER_TYPE(MN10200_BENCH_DRIVER, bench_driver, "mn10200bench", "MN10200 Benchmark System")

struct mn10200_system
{
	game_driver driver{ MN10200_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "mn10200bench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	// Bound in the constructor after config and machine exist. The cast throws if the device is of
	// another type.
	bench_mn10200_device &cpu;
	std::vector<u8> low_ram = std::vector<u8>(0xfc00, 0);
	std::vector<u8> ram = std::vector<u8>(0x80000, 0);

	mn10200_system()
		: cpu(dynamic_cast<bench_mn10200_device &>(*config.root_device().subdevice("maincpu")))
	{
		// The space must exist before RAM can be installed in it, and the program must be in that
		// RAM before the reset, after which the core begins to fetch.
		emu_test::machine_access::start(machine);
		// The loop loads from address 0x000100, so it needs this RAM as well as the block that
		// holds the program.
		cpu.space(AS_PROGRAM).install_ram_generic(0x000000, 0x00fbff, 0, read_or_write::READWRITE, low_ram.data());
		cpu.space(AS_PROGRAM).install_ram_generic(BASE, 0x0fffff, 0, read_or_write::READWRITE, ram.data());
		std::memcpy(ram.data(), s_loop.data(), s_loop.size());
		emu_test::machine_access::reset(machine);
	}
	// Runs before the members are destroyed, so the machine stops while both RAM buffers are still
	// there.
	~mn10200_system() { emu_test::machine_access::stop(machine); }
};

void report(benchmark::State &state, u64 cycles)
{
	// 100,000 cycles count as 60,000 instructions. The two setup instructions are treated as part
	// of the loop, an error that vanishes over many slices.
	const double instructions = double(cycles) * LOOP_INSTRUCTIONS / LOOP_CYCLES;
	state.SetItemsProcessed(s64(instructions));
	state.counters["MIPS"] = benchmark::Counter(instructions / 1e6, benchmark::Counter::kIsRate);
	state.counters["Mcycles"] = benchmark::Counter(double(cycles) / 1e6, benchmark::Counter::kIsRate);
}

void BM_MN10200Loop(benchmark::State &state)
{
	mn10200_system system;
	u64 cycles = 0;
	for (auto _ : state)
		cycles += u64(SLICE - system.cpu.run(SLICE));
	benchmark::DoNotOptimize(system.cpu.d0());
	report(state, cycles);
}
BENCHMARK(BM_MN10200Loop);

// the same bytes over a host array, with the core's flag rule for the adds
struct bare_interpreter
{
	// Covers the full 24-bit address range, so a masked address is always a valid index.
	std::vector<u8> mem = std::vector<u8>(0x1000000, 0);
	u32 pc = BASE, d[4]{ }, a[4]{ };
	u16 psw = 0;

	// Flags come in two groups, the high four bits for the 24-bit result and the low four for its
	// lower 16 bits. Adding 1 to 0x00ffff gives 0x010000 and flags 0x05: carry and zero of the low
	// half.
	u32 add(u32 x, u32 y)
	{
		const u32 r = (x & 0xffffff) + (y & 0xffffff);
		// A sign bit is set here when both operands differ from the result in it, which is signed
		// overflow.
		const u32 o = (x ^ r) & (y ^ r);
		u16 f = 0;
		if (o & 0x800000) f |= 0x80;
		if (r & 0x1000000) f |= 0x40;
		if (r & 0x800000) f |= 0x20;
		if (!(r & 0xffffff)) f |= 0x10;
		if (o & 0x8000) f |= 0x08;
		// Added again from the low halves, because bit 16 of r also contains bit 16 of the
		// operands.
		if (((x & 0xffff) + (y & 0xffff)) & 0x10000) f |= 0x04;
		if (r & 0x8000) f |= 0x02;
		if (!(r & 0xffff)) f |= 0x01;
		psw = (psw & 0xff00) | f;
		// The result may still carry bit 24; add and load24 mask their inputs, so it does no harm.
		return r;
	}
	u32 load24(u32 address)
	{
		// An odd address is rounded down, and the third byte wraps from the top of memory to
		// address 0.
		const u32 even = address & 0xfffffe;
		return mem[even] | (mem[even + 1] << 8) | (mem[(even + 2) & 0xffffff] << 16);
	}

	int run(int cycles)
	{
		// The budget is checked between instructions only, so it can end below zero; the caller's
		// subtraction counts the excess. The first slice spends 4 cycles on setup, 99,990 on 9,999
		// passes and 6 on four more instructions, ending at exactly 0.
		while (cycles > 0)
		{
			const u8 op = mem[pc++ & 0xffffff];
			cycles--;
			switch (op)
			{
			case 0xd5: d[1] = add(d[1], u32(s32(s8(mem[pc & 0xffffff])))); pc++; break;
			case 0x84: d[0] = d[1]; break;
			case 0x98: d[0] = add(d[0], d[2]); break;
			case 0x71: cycles--; a[1] = load24(a[0] + u32(s32(s8(mem[pc & 0xffffff])))); pc++; break;
			// The offset counts from the byte after it, hence the 1 added at the end: at 0x080012
			// the byte 0xf5 is -11, which leads to 0x080007 and then to the loop start at
			// 0x080008.
			case 0xea: cycles--; pc = ((pc + u32(s32(s8(mem[pc & 0xffffff])))) & 0xffffff) + 1; break;
			case 0xf8: d[0] = u32(s32(s16(mem[pc] | (mem[pc + 1] << 8)))); pc += 2; break;
			case 0xf4: // mov imm24, a0
				cycles -= 2;
				// The low two bits of the second byte choose the register: 0x74 selects a0, which
				// receives 0x000100.
				a[mem[pc] & 3] = mem[pc + 1] | (mem[pc + 2] << 8) | (mem[pc + 3] << 16);
				pc += 4;
				break;
			case 0xf5: // movx (d8, a0), d0
				cycles -= 2;
				d[mem[pc] & 3] = load24(a[(mem[pc] >> 2) & 3] + u32(s32(s8(mem[pc + 1]))));
				pc += 2;
				break;
			default: break;
			}
		}
		return cycles;
	}
};

void BM_MN10200LoopBare(benchmark::State &state)
{
	bare_interpreter bare;
	std::memcpy(&bare.mem[BASE], s_loop.data(), s_loop.size());
	u64 cycles = 0;
	for (auto _ : state)
		cycles += u64(SLICE - bare.run(SLICE));
	benchmark::DoNotOptimize(bare.d[0]);
	report(state, cycles);
}
BENCHMARK(BM_MN10200LoopBare);

} // namespace mn10200_bench
} // anonymous namespace
