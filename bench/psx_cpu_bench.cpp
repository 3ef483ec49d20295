// The PSX CPU: emulated instructions per host second on a mixed ALU, load,
// store and branch loop from cached RAM, beside a bare switch interpreter of
// the same words and the same checksum in native C++; then a load/store mix,
// a copy and a state machine (each beside the switch interpreter too),
// branchy delay-slot code, calls between RAM and ROM, two GTE loops, the
// debugger's hooks on, and an interrupt line to exception entry.
#include "cpu/psx/psx.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr u32 RAM_BYTES = 0x200000;
constexpr u32 CODE = 0x1000;          // kernels in RAM, run at 0x80001000
constexpr u32 BUFFER = 0x10000;       // their data, s0
constexpr int SLICE = 100000;

// checksum: s0 = buffer, v0 = sum; 256 words a pass, 12 instructions a word
const u32 s_mixed[] = {
	0x02006025, 0x34080100, 0x8d8d0000, 0x918f0001, 0x00027140, 0x0002c6c2, 0x01d87025, 0x01cd1026,
	0x00481021, 0x004f1021, 0xa5820002, 0x2508ffff, 0x1500fff5, 0x258c0004, 0x08000400, 0x00000000
};

// words, halves, bytes and unaligned pairs, loaded and stored
const u32 s_load_store[] = {
	0x02006025, 0x34080080, 0x8d8d0000, 0x858e0004, 0x818f0007, 0xad8d0400, 0xa58e0404, 0xa18f0407,
	0x8998000b, 0x99980008, 0xa998040b, 0xb9980408, 0x2508ffff, 0x1500fff4, 0x258c0008, 0x08000400,
	0x00000000
};

// branches taken and not, each with work in its delay slot
const u32 s_branchy[] = {
	0x340803e8, 0x31090001, 0x11200003, 0x24420001, 0x05000003, 0x00481026, 0x1d200001, 0x00621821,
	0x2508ffff, 0x1500fff7, 0x00022040, 0x08000400, 0x00000000
};

// calls from RAM into the boot ROM and back: t9 = 0xbfc00000
const u32 s_straddle[] = {
	0x3c19bfc0, 0x0320f809, 0x00000000, 0x2508ffff, 0x1500fffc, 0x00000000, 0x08000400, 0x00000000
};
const u32 s_straddle_rom[] = {
	0x24420001, 0x03e00008, 0x24630001
};

// a copy of 256 words, four loads then four stores a step
const u32 s_copy[] = {
	0x02002025, 0x26051000, 0x34080040, 0x8c890000, 0x8c8a0004, 0x8c8b0008, 0x8c8c000c, 0xaca90000,
	0xacaa0004, 0xacab0008, 0xacac000c, 0x24840010, 0x2508ffff, 0x1500fff5, 0x24a50010, 0x08000400,
	0x00000000
};

// a state machine over the buffer's bytes: three branches a byte on its bits
const u32 s_state_machine[] = {
	0x02002025, 0x34080400, 0x90890000, 0x24840001, 0x312a0001, 0x11400003, 0x312b0002, 0x24420003,
	0x00691826, 0x11600003, 0x2d2c0080, 0x00431021, 0x00031842, 0x15800003, 0x2508ffff, 0x00031880,
	0x00491026, 0x1500fff0, 0x00000000, 0x08000400, 0x00000000
};

// the GTE transforming triangles: three vertices in by lwc2, rtpt, nclip, the
// screen points and the winding out by swc2
const u32 s_gte_transform[] = {
	0x02002025, 0x26052000, 0x34080040, 0xc8800000, 0xc8810004, 0xc8820008, 0xc883000c, 0xc8840010,
	0xc8850014, 0x4a280030, 0x24840018, 0x4b400006, 0xe8ac0000, 0xe8ad0004, 0xe8ae0008, 0xe8b8000c,
	0x2508ffff, 0x1500fff1, 0x24a50010, 0x08000400, 0x00000000
};

// the GTE: a vertex in, rtps, the screen point out
const u32 s_gte[] = {
	0x48880000,   // mtc2 t0,vxy0
	0x25080001,   // addiu t0,t0,1
	0x4a180001,   // rtps
	0x48097000,   // mfc2 t1,sxy2
	0x1000fffb,   // b back to the mtc2
	0x00000000
};

DECLARE_DEVICE_TYPE(PSX_BENCH_CPU, bench_cpu_device)

class bench_cpu_device : public psxcpu_device
{
public:
	bench_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	int run(int cycles)
	{
		m_cycles_left = cycles;
		execute_run();
		return m_cycles_left;
	}
	void set_input(int line, int state) { execute_set_input(line, state); }
};

DEFINE_DEVICE_TYPE(PSX_BENCH_CPU, bench_cpu_device, "psx_bench_cpu", "PSX CPU benchmark")

bench_cpu_device::bench_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: psxcpu_device(mconfig, PSX_BENCH_CPU, tag, owner, clock)
{
}

class bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		auto &cpu = config.device_add<bench_cpu_device>("maincpu", PSX_BENCH_CPU, 33'868'800);
		dynamic_cast<ram_device &>(*cpu.subdevice("ram")).set_default_size("2M");
	}
};

DEFINE_DRIVER_TYPE(PSX_CPU_BENCH_DRIVER, bench_driver, "psxcpubench", "PSX CPU Benchmark System")

struct psx_system
{
	game_driver driver{ PSX_CPU_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "psxcpubench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
	bench_cpu_device &cpu;

	explicit psx_system(const u32 *code, std::size_t words, u32 debug_flags = 0, const u32 *rom = nullptr, std::size_t rom_words = 0)
		: cpu(dynamic_cast<bench_cpu_device &>(*config.root_device().subdevice("maincpu")))
	{
		memory_region *const region = machine.memory().region_alloc(":maincpu:rom", 0x80000, 4, ENDIANNESS_LITTLE);
		std::memset(region->base(), 0, 0x80000);
		if (rom)
			std::memcpy(region->base(), rom, rom_words * 4);
		machine.debug_flags = debug_flags;
		emu_test::machine_access::start(machine);
		// no front-end here lets a stopped debugger go: the hooks run, nothing stops
		if (debugger_manager *const debugger = machine.debugger())
			debugger->cpu().resume_execution();
		emu_test::machine_access::reset(machine);

		u8 *const ram = cpu.subdevice<ram_device>("ram")->pointer();
		std::memcpy(ram + CODE, code, words * 4);
		u32 state = 0x12345678;
		for (u32 i = 0; i < 0x1000; i += 4)
		{
			state = state * 1664525 + 1013904223;
			std::memcpy(ram + BUFFER + i, &state, 4);
		}
		cpu.set_state_int(psxcpu_device::PSXCPU_PC, 0x80000000 | CODE);
		cpu.set_state_int(psxcpu_device::PSXCPU_R0 + 16, 0x80000000 | BUFFER);
	}
	~psx_system() { emu_test::machine_access::stop(machine); }

	u32 ram_word(u32 offset) const
	{
		u32 word;
		std::memcpy(&word, cpu.subdevice<ram_device>("ram")->pointer() + offset, 4);
		return word;
	}
};

void run_kernel(benchmark::State &state, psx_system &system)
{
	u64 instructions = 0;
	for (auto _ : state)
	{
		system.cpu.run(SLICE);
		instructions += SLICE;
	}
	benchmark::DoNotOptimize(system.cpu.state_int(psxcpu_device::PSXCPU_R0 + 2));
	state.SetItemsProcessed(s64(instructions));
	state.counters["MIPS"] = benchmark::Counter(double(instructions) / 1e6, benchmark::Counter::kIsRate);
}

// a kernel's words from RAM, nothing else set up
template <std::size_t Words>
void run_words(benchmark::State &state, const u32 (&code)[Words])
{
	psx_system system(code, Words);
	run_kernel(state, system);
}

void BM_PsxCpuMixedLoop(benchmark::State &state)
{
	run_words(state, s_mixed);
}
BENCHMARK(BM_PsxCpuMixedLoop);

// The same words in a host array through a plain switch: registers in a
// local array, the delay slot as a next-PC, no latch, caches or exceptions.
struct reference_machine
{
	std::vector<u32> memory = std::vector<u32>(RAM_BYTES / 4, 0);
	u32 r[32] = { };
	u32 pc = 0x80000000 | CODE;
	u32 npc = pc + 4;

	reference_machine(const u32 *code, std::size_t words)
	{
		std::memcpy(&memory[CODE / 4], code, words * 4);
		u32 seed = 0x12345678;
		for (u32 i = 0; i < 0x1000; i += 4)
		{
			seed = seed * 1664525 + 1013904223;
			memory[(BUFFER + i) / 4] = seed;
		}
		r[16] = 0x80000000 | BUFFER;
	}

	// Kept out of line so that a profiler counts it on its own. The mixed
	// loop's own run leaves out what only the other kernels use, so its
	// switch stays the one the core was first measured against.
	template <bool Wide>
	[[gnu::noinline]] void run(int count)
	{
		u32 *const words = memory.data();
		u8 *const bytes = reinterpret_cast<u8 *>(words);
		u32 regs[32];
		std::memcpy(regs, r, sizeof(regs));
		u32 p = pc, np = npc;
		for (int n = 0; n < count; n++)
		{
			u32 const op = words[(p & (RAM_BYTES - 1)) >> 2];
			u32 const rs = (op >> 21) & 31, rt = (op >> 16) & 31, rd = (op >> 11) & 31;
			u32 const simm = u32(s32(s16(op)));
			u32 next = np + 4;
			switch (op >> 26)
			{
			case 0x00:
				switch (op & 63)
				{
				case 0x00: regs[rd] = regs[rt] << ((op >> 6) & 31); break;
				case 0x02: regs[rd] = regs[rt] >> ((op >> 6) & 31); break;
				case 0x21: regs[rd] = regs[rs] + regs[rt]; break;
				case 0x25: regs[rd] = regs[rs] | regs[rt]; break;
				case 0x26: regs[rd] = regs[rs] ^ regs[rt]; break;
				}
				break;
			case 0x02: next = (np & 0xf0000000) | ((op << 2) & 0x0ffffffc); break;
			case 0x04: if constexpr (Wide) { if (regs[rs] == regs[rt]) next = np + (simm << 2); } break;
			case 0x05: if (regs[rs] != regs[rt]) next = np + (simm << 2); break;
			case 0x09: regs[rt] = regs[rs] + simm; break;
			case 0x0b: if constexpr (Wide) regs[rt] = (regs[rs] < simm) ? 1 : 0; break;
			case 0x0c: if constexpr (Wide) regs[rt] = regs[rs] & (op & 0xffff); break;
			case 0x0d: regs[rt] = regs[rs] | (op & 0xffff); break;
			case 0x23: regs[rt] = words[((regs[rs] + simm) & (RAM_BYTES - 1)) >> 2]; break;
			case 0x24: regs[rt] = bytes[(regs[rs] + simm) & (RAM_BYTES - 1)]; break;
			case 0x2b: if constexpr (Wide) words[((regs[rs] + simm) & (RAM_BYTES - 1)) >> 2] = regs[rt]; break;
			case 0x29:
			{
				u32 const address = (regs[rs] + simm) & (RAM_BYTES - 1);
				std::memcpy(bytes + address, &regs[rt], 2);
				break;
			}
			}
			regs[0] = 0;
			p = np;
			np = next;
		}
		std::memcpy(r, regs, sizeof(regs));
		pc = p;
		npc = np;
	}
};

// The reference on a kernel's words, once it has reached the core's v0, v1
// and one word of memory after the same instructions.
template <bool Wide>
void run_reference(benchmark::State &state, const u32 *code, std::size_t words, u32 check_offset)
{
	{
		psx_system system(code, words);
		reference_machine check(code, words);
		system.cpu.run(1'000'000);
		check.run<Wide>(1'000'000);
		auto &cpu = system.cpu;
		if ((u32(cpu.state_int(psxcpu_device::PSXCPU_R0 + 2)) != check.r[2]) || (u32(cpu.state_int(psxcpu_device::PSXCPU_R0 + 3)) != check.r[3])
				|| (system.ram_word(check_offset) != check.memory[check_offset / 4]))
		{
			state.SkipWithError("the reference interpreter disagrees with the core");
			return;
		}
	}

	reference_machine reference(code, words);
	u64 instructions = 0;
	for (auto _ : state)
	{
		reference.template run<Wide>(SLICE);
		instructions += SLICE;
	}
	benchmark::DoNotOptimize(reference.r[2]);
	state.SetItemsProcessed(s64(instructions));
	state.counters["MIPS"] = benchmark::Counter(double(instructions) / 1e6, benchmark::Counter::kIsRate);
}

void BM_ReferenceInterpreterMixedLoop(benchmark::State &state)
{
	run_reference<false>(state, s_mixed, std::size(s_mixed), BUFFER + 0x100);
}
BENCHMARK(BM_ReferenceInterpreterMixedLoop);

// the checksum itself, one word counted as its 12 instructions
void BM_NativeChecksum(benchmark::State &state)
{
	std::vector<u32> buffer(256);
	u32 seed = 0x12345678;
	for (u32 &word : buffer)
	{
		seed = seed * 1664525 + 1013904223;
		word = seed;
	}
	u32 sum = 0;
	u64 instructions = 0;
	for (auto _ : state)
	{
		for (u32 n = 256, i = 0; n > 0; n--, i++)
		{
			u32 const rotated = (sum << 5) | (sum >> 27);
			sum = ((rotated ^ buffer[i]) + n) + ((buffer[i] >> 8) & 0xff);
			buffer[i] = (buffer[i] & 0xffff) | (sum << 16);
		}
		benchmark::DoNotOptimize(buffer.data());
		instructions += 256 * 12 + 2;
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(s64(instructions));
	state.counters["MIPS"] = benchmark::Counter(double(instructions) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NativeChecksum);

void BM_PsxCpuLoadStoreMix(benchmark::State &state)
{
	run_words(state, s_load_store);
}
BENCHMARK(BM_PsxCpuLoadStoreMix);

void BM_PsxCpuCopy(benchmark::State &state)
{
	run_words(state, s_copy);
}
BENCHMARK(BM_PsxCpuCopy);

void BM_ReferenceInterpreterCopy(benchmark::State &state)
{
	run_reference<true>(state, s_copy, std::size(s_copy), BUFFER + 0x1000 + 0x3fc);
}
BENCHMARK(BM_ReferenceInterpreterCopy);

void BM_PsxCpuStateMachine(benchmark::State &state)
{
	run_words(state, s_state_machine);
}
BENCHMARK(BM_PsxCpuStateMachine);

void BM_ReferenceInterpreterStateMachine(benchmark::State &state)
{
	run_reference<true>(state, s_state_machine, std::size(s_state_machine), BUFFER);
}
BENCHMARK(BM_ReferenceInterpreterStateMachine);

void BM_PsxCpuBranchyDelaySlots(benchmark::State &state)
{
	run_words(state, s_branchy);
}
BENCHMARK(BM_PsxCpuBranchyDelaySlots);

void BM_PsxCpuRamRomStraddle(benchmark::State &state)
{
	psx_system system(s_straddle, std::size(s_straddle), 0, s_straddle_rom, std::size(s_straddle_rom));
	run_kernel(state, system);
}
BENCHMARK(BM_PsxCpuRamRomStraddle);

// the GTE usable, an identity rotation, the scene pushed back and a projection plane
void enable_gte(psx_system &system)
{
	system.cpu.set_state_int(psxcpu_device::PSXCPU_CP0R0 + psxcpu_device::CP0_SR, 0x40000000);
	system.cpu.set_state_int(psxcpu_device::PSXCPU_CP2CR0 + 0, 0x1000);
	system.cpu.set_state_int(psxcpu_device::PSXCPU_CP2CR0 + 2, 0x1000);
	system.cpu.set_state_int(psxcpu_device::PSXCPU_CP2CR0 + 4, 0x1000);
	system.cpu.set_state_int(psxcpu_device::PSXCPU_CP2CR0 + 7, 0x400);
	system.cpu.set_state_int(psxcpu_device::PSXCPU_CP2CR0 + 26, 0x200);
}

void BM_PsxCpuGteLoop(benchmark::State &state)
{
	psx_system system(s_gte, std::size(s_gte));
	enable_gte(system);
	run_kernel(state, system);
}
BENCHMARK(BM_PsxCpuGteLoop);

void BM_PsxCpuGteTransform(benchmark::State &state)
{
	psx_system system(s_gte_transform, std::size(s_gte_transform));
	enable_gte(system);
	run_kernel(state, system);
}
BENCHMARK(BM_PsxCpuGteTransform);

void BM_PsxCpuMixedLoopHooksOn(benchmark::State &state)
{
	psx_system system(s_mixed, std::size(s_mixed), DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK);
	run_kernel(state, system);
	benchmark::DoNotOptimize(system.cpu.debug()->history_count());
}
BENCHMARK(BM_PsxCpuMixedLoopHooksOn);

// a line rising with interrupts open: straight into exception entry
void BM_PsxCpuInterruptToExceptionEntry(benchmark::State &state)
{
	psx_system system(s_mixed, std::size(s_mixed));
	auto &cpu = system.cpu;
	u64 entries = 0;
	for (auto _ : state)
	{
		cpu.set_input(0, LINE_CLEAR);
		cpu.set_state_int(psxcpu_device::PSXCPU_CP0R0 + psxcpu_device::CP0_SR, 0x00000401);
		cpu.set_input(0, LINE_ASSERT);
		++entries;
	}
	benchmark::DoNotOptimize(cpu.state_int(psxcpu_device::PSXCPU_PC));
	state.SetItemsProcessed(s64(entries));
}
BENCHMARK(BM_PsxCpuInterruptToExceptionEntry);

} // anonymous namespace
