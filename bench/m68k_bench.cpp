// The 680x0 core: a NOP sled ending in ILLEGAL, whose vector leads back, on
// a 68000 over a 16-bit map (debugger off), beside a bare loop in the same
// run that takes the same words from a host array through the same tables
// and handlers; straight-line blocks of register and memory MOVE forms
// beside a plain switch over the same words, and blocks of the memory
// arithmetic and of the logical, shift, bit, decimal, multiply and divide
// forms beside it too, and of register shifts by register counts, word
// multiplications, a packed-decimal add chain and MOVEM saves and restores
// of 8 and 16 registers, an ALU mix of ADD, SUB, CMP, AND and EOR, and a
// loop of branches, DBRA and BSR/RTS; long reads through the paged MMU with a hot translation
// cache beside the plain 32-bit shape; table walks per second; the subset
// walk building the dispatch tables from rows of the real shape; TRAP #0 and
// RTE round trips beside a MOVE loop over the same frame bytes; and an
// interrupt-driven STOP idle beside the same program spinning in BNE.W.
#include "cpu/m68000/m68kcpu.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

constexpr int SLICE = 100000;
constexpr int SLED_WORDS = 255;

// the core's members, reached through member pointers on any variant
struct core : m68000_base_device
{
	static int &icount(m68000_base_device &d) { return d.*(&core::m_icount); }
	static u32 &pc(m68000_base_device &d) { return d.*(&core::m_pc); }
	static u32 *regs(m68000_base_device &d) { return d.*(&core::m_da_regs); }
	static u32 &pref_addr(m68000_base_device &d) { return d.*(&core::m_pref_addr); }
	static u32 &ir(m68000_base_device &d) { return d.*(&core::m_ir); }
	static int &pmmu_enabled(m68000_base_device &d) { return d.*(&core::m_pmmu_enabled); }
	static u32 &mmu_tc(m68000_base_device &d) { return d.*(&core::m_mmu_tc); }
	static u32 &crp_limit(m68000_base_device &d) { return d.*(&core::m_mmu_crp_limit); }
	static u32 &crp_aptr(m68000_base_device &d) { return d.*(&core::m_mmu_crp_aptr); }
	static u32 *atc_tag(m68000_base_device &d) { return d.*(&core::m_mmu_atc_tag); }
	static u16 &bus_fc(m68000_base_device &d) { return d.*(&core::m_access_fc); }
	static u16 &buserr_occurred(m68000_base_device &d) { return d.*(&core::m_buserr_occurred); }
	static const u16 *state_table(m68000_base_device &d) { return d.*(&core::m_state_table); }
	static const u8 *cycles(m68000_base_device &d) { return d.*(&core::m_instr_cycles); }
	static const opcode_handler *handlers() { return m68k_handler_table; }
	static u32 read32(m68000_base_device &d, offs_t a) { return (d.*(d.*(&core::m_data_read32)))(a); }
	static u32 translate(m68000_base_device &d, u32 a)
	{
		u32 (m68000_base_device::*const walk)(u32, u8, bool, int) = &core::pmmu_translate_addr_with_fc<false, false>;
		return (d.*walk)(a, 5, true, 7);
	}
	static void set_input(m68000_base_device &d, int line, int state) { (d.*(&core::execute_set_input))(line, state); }
	static void run(m68000_base_device &d, int cycles)
	{
		icount(d) = cycles;
		(d.*(&core::execute_run))();
	}
	static void dispatch(m68000_base_device &d, u16 word)
	{
		ir(d) = word;
		(d.*handlers()[state_table(d)[word]])();
		icount(d) -= cycles(d)[word];
	}
};

const std::remove_reference_t<device_type> *s_bench_type = &M68000;

class bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("maincpu", *s_bench_type, 8'000'000); }
};

DEFINE_DRIVER_TYPE(M68K_BENCH_DRIVER, bench_driver, "m68kbench", "680x0 Benchmark System")

struct m68k_system
{
	game_driver driver{ M68K_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "m68kbench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	std::unique_ptr<machine_config> config;
	std::unique_ptr<running_machine> machine;
	m68000_base_device *cpu = nullptr;
	std::vector<u8> ram = std::vector<u8>(0x10000);

	explicit m68k_system(device_type type)
	{
		s_bench_type = &type;
		config = std::make_unique<machine_config>(driver, options);
		machine = std::make_unique<running_machine>(*config, manager);
		cpu = dynamic_cast<m68000_base_device *>(config->root_device().subdevice("maincpu"));
		emu_test::machine_access::start(*machine);
		cpu->space(AS_PROGRAM).install_ram_generic(0x0000, 0xffff, 0, read_or_write::READWRITE, ram.data());
		emu_test::machine_access::reset(*machine);
	}
	~m68k_system() { emu_test::machine_access::stop(*machine); }

	void poke16(offs_t a, u16 v) { cpu->space(AS_PROGRAM).write_word(a, v); }
	void poke32(offs_t a, u32 v) { cpu->space(AS_PROGRAM).write_dword(a, v); }
};

// the sled: vectors, NOPs from 0x400, ILLEGAL, whose vector is 0x400 again.
// No frame is ever taken back, so each pass starts from the same A7: a slice
// stacks under 100 of them, where many passes would stack over the sled
constexpr u32 SLED_STACK = 0x8000;

void load_sled(m68k_system &s)
{
	s.poke32(0, SLED_STACK);
	s.poke32(4, 0x00000400);
	s.poke32(4 * 4, 0x00000400);
	for (int i = 0; i < SLED_WORDS; i++)
		s.poke16(0x400 + 2 * i, 0x4e71);
	s.poke16(0x400 + 2 * SLED_WORDS, 0x4afc);
}

// instructions per cycle of the sled: 255 NOPs of 4 and an ILLEGAL of 34
constexpr double SLED_INSTRUCTIONS_PER_CYCLE = double(SLED_WORDS + 1) / (SLED_WORDS * 4 + 34);

void BM_M68kNopSled(benchmark::State &state)
{
	m68k_system s(M68000);
	load_sled(s);
	core::run(*s.cpu, 40);
	u64 cycles = 0;
	for (auto _ : state)
	{
		core::regs(*s.cpu)[15] = SLED_STACK;
		core::run(*s.cpu, SLICE);
		cycles += SLICE - core::icount(*s.cpu);
	}
	state.counters["Mcycles"] = benchmark::Counter(double(cycles) / 1e6, benchmark::Counter::kIsRate);
	state.counters["MIPS"] = benchmark::Counter(double(cycles) * SLED_INSTRUCTIONS_PER_CYCLE / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_M68kNopSled);

// the same words from a host array, through the same tables and handlers
void BM_M68kNopSledBare(benchmark::State &state)
{
	m68k_system s(M68000);
	load_sled(s);
	core::run(*s.cpu, 40);
	std::array<u16, SLED_WORDS + 1> words;
	words.fill(0x4e71);
	words[SLED_WORDS] = 0x4afc;
	u64 cycles = 0;
	for (auto _ : state)
	{
		core::regs(*s.cpu)[15] = SLED_STACK;
		core::icount(*s.cpu) = SLICE;
		std::size_t i = (core::pc(*s.cpu) - 0x400) / 2;
		while (core::icount(*s.cpu) > 0)
		{
			core::pc(*s.cpu) += 2;
			core::dispatch(*s.cpu, words[i]);
			i = (i == SLED_WORDS) ? 0 : (i + 1);
		}
		core::pc(*s.cpu) = u32(0x400 + 2 * i);
		cycles += SLICE - core::icount(*s.cpu);
	}
	state.counters["Mcycles"] = benchmark::Counter(double(cycles) / 1e6, benchmark::Counter::kIsRate);
	state.counters["MIPS"] = benchmark::Counter(double(cycles) * SLED_INSTRUCTIONS_PER_CYCLE / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_M68kNopSledBare);

// straight-line blocks of MOVE forms at 0x1000 on a 68000, the PC set back
// each pass: register forms, and memory forms through (An), (An)+ and -(An)
constexpr int BLOCK = 256;
constexpr offs_t BLOCK_AT = 0x1000;
// MOVE.L D1,D0; MOVE.W D2,D3; MOVE.B D4,D5; MOVEQ #5,D6; MOVEA.L D0,A1; MOVEA.W D3,A2; MOVE.L A1,D7; MOVE.W D7,D1
constexpr u16 REGISTER_FORMS[] = { 0x2001, 0x3602, 0x1a04, 0x7c05, 0x2240, 0x3443, 0x2e09, 0x3207 };
// MOVE.L (A0)+,(A1)+; MOVE.W (A0),D0; MOVE.L D0,(A1); MOVE.W -(A2),D1; MOVE.B (A3),D2; MOVE.W D1,-(A4); MOVE.L (A3)+,D3; MOVE.B D2,(A4)
constexpr u16 MEMORY_FORMS[] = { 0x22d8, 0x3010, 0x2280, 0x3222, 0x1413, 0x3901, 0x261b, 0x1882 };
constexpr u32 MEMORY_A[5] = { 0x2000, 0x4000, 0x6000, 0x8000, 0xa000 };

std::array<u16, BLOCK> block_of(const u16 *forms, std::size_t count)
{
	std::array<u16, BLOCK> words;
	for (int i = 0; i < BLOCK; i++)
		words[i] = forms[i % count];
	return words;
}

void set_registers(u32 *regs)
{
	for (int r = 0; r < 8; r++)
		regs[r] = 0x11111111U * u32(r + 1);
	for (int r = 0; r < 5; r++)
		regs[8 + r] = MEMORY_A[r];
}

// the bare reference: a plain switch over the same words, registers in a
// local array, memory a host array; no prefetch, function codes, alignment
// checks or cycles
struct bare_mover
{
	u32 d[16];
	std::vector<u8> &ram;

	u32 rd(u32 a, int size) const
	{
		a &= 0xffff;
		return (size == 1) ? ram[a] : (size == 2) ? u32((ram[a] << 8) | ram[a + 1]) : u32((ram[a] << 24) | (ram[a + 1] << 16) | (ram[a + 2] << 8) | ram[a + 3]);
	}
	void wr(u32 a, int size, u32 v)
	{
		a &= 0xffff;
		for (int i = size - 1; i >= 0; i--, v >>= 8)
			ram[a + i] = u8(v);
	}
	void low(int r, int size, u32 v)
	{
		u32 const mask = (size == 1) ? 0xff : (size == 2) ? 0xffff : 0xffffffff;
		d[r] = (d[r] & ~mask) | (v & mask);
	}
	void run(const std::array<u16, BLOCK> &words)
	{
		for (u16 const w : words)
		{
			switch (w)
			{
			case 0x2001: d[0] = d[1]; break;
			case 0x3602: low(3, 2, d[2]); break;
			case 0x1a04: low(5, 1, d[4]); break;
			case 0x7c05: d[6] = 5; break;
			case 0x2240: d[9] = d[0]; break;
			case 0x3443: d[10] = u32(s16(d[3])); break;
			case 0x2e09: d[7] = d[9]; break;
			case 0x3207: low(1, 2, d[7]); break;
			case 0x22d8: wr(d[9], 4, rd(d[8], 4)); d[8] += 4; d[9] += 4; break;
			case 0x3010: low(0, 2, rd(d[8], 2)); break;
			case 0x2280: wr(d[9], 4, d[0]); break;
			case 0x3222: d[10] -= 2; low(1, 2, rd(d[10], 2)); break;
			case 0x1413: low(2, 1, rd(d[11], 1)); break;
			case 0x3901: d[12] -= 2; wr(d[12], 2, d[1]); break;
			case 0x261b: d[3] = rd(d[11], 4); d[11] += 4; break;
			case 0x1882: wr(d[12], 1, d[2]); break;
			}
		}
	}
};

void block_pass_core(m68k_system &s, int block_cycles, bool memory)
{
	if (memory)
		set_registers(core::regs(*s.cpu));
	core::pc(*s.cpu) = BLOCK_AT;
	core::run(*s.cpu, block_cycles);
}

void bench_block(benchmark::State &state, const u16 *forms, std::size_t count, bool memory, bool bare)
{
	m68k_system s(M68000);
	std::array<u16, BLOCK> const words = block_of(forms, count);
	for (int i = 0; i < BLOCK; i++)
		s.poke16(BLOCK_AT + 2 * i, words[i]);
	s.poke32(0, 0x00008000);
	s.poke32(4, BLOCK_AT);
	core::run(*s.cpu, 40);
	int block_cycles = 0;
	for (u16 const w : words)
		block_cycles += core::cycles(*s.cpu)[w];

	// both reach the same registers from the same start
	std::vector<u8> ram(0x10000);
	bare_mover mover{ { }, ram };
	set_registers(core::regs(*s.cpu));
	set_registers(mover.d);
	block_pass_core(s, block_cycles, false);
	mover.run(words);
	for (int r = 0; r < 15; r++)
		if (mover.d[r] != core::regs(*s.cpu)[r])
			state.SkipWithError("the bare interpreter reached other registers");
	if (core::pc(*s.cpu) != BLOCK_AT + 2 * BLOCK)
		state.SkipWithError("the block did not run to its end");

	for (auto _ : state)
	{
		if (bare)
		{
			if (memory)
				set_registers(mover.d);
			mover.run(words);
			benchmark::DoNotOptimize(mover.d);
		}
		else
		{
			block_pass_core(s, block_cycles, memory);
		}
	}
	state.counters["MIPS"] = benchmark::Counter(double(state.iterations()) * BLOCK / 1e6, benchmark::Counter::kIsRate);
	if (!bare)
		state.counters["Mcycles"] = benchmark::Counter(double(state.iterations()) * block_cycles / 1e6, benchmark::Counter::kIsRate);
}

void BM_M68kMoveRegisters(benchmark::State &state) { bench_block(state, REGISTER_FORMS, std::size(REGISTER_FORMS), false, false); }
void BM_M68kMoveRegistersBare(benchmark::State &state) { bench_block(state, REGISTER_FORMS, std::size(REGISTER_FORMS), false, true); }
void BM_M68kMoveMemory(benchmark::State &state) { bench_block(state, MEMORY_FORMS, std::size(MEMORY_FORMS), true, false); }
void BM_M68kMoveMemoryBare(benchmark::State &state) { bench_block(state, MEMORY_FORMS, std::size(MEMORY_FORMS), true, true); }
BENCHMARK(BM_M68kMoveRegisters);
BENCHMARK(BM_M68kMoveRegistersBare);
BENCHMARK(BM_M68kMoveMemory);
BENCHMARK(BM_M68kMoveMemoryBare);

// a memory-heavy block of the displaced, absolute and pre-decrement forms of
// MOVE, ADD, SUB, ADDI, CMPI, NEG and ADDX, repeated; A0-A4 as above, D1 read
// from memory. The bare reference takes the same words, extension words
// included, through a switch; results and X, no other flags
constexpr u16 ARITH_FORMS[] = {
	0x3368, 0x0010, 0x0020,     // MOVE.W ($10,A0),($20,A1)
	0x2239, 0x0000, 0x2100,     // MOVE.L ($2100).L,D1
	0xd36a, 0x0030,             // ADD.W D1,($30,A2)
	0x9393,                     // SUB.L D1,(A3)
	0x0668, 0x0005, 0x0040,     // ADDI.W #5,($40,A0)
	0x0c81, 0x0000, 0x1234,     // CMPI.L #$1234,D1
	0x4469, 0x0050,             // NEG.W ($50,A1)
	0xd74c,                     // ADDX.W -(A4),-(A3)
	0x33c1, 0x0000, 0x2200,     // MOVE.W D1,($2200).L
	0xd78c,                     // ADDX.L -(A4),-(A3)
};
// the words of each instruction above
constexpr int ARITH_LENGTHS[] = { 3, 3, 2, 1, 3, 3, 2, 1, 3, 1 };
constexpr int ARITH_REPEATS = 24;

// a block of the logical, shift, bit, decimal, multiply and divide forms on
// memory, repeated: AND, OR and EOR Dn,<ea>, ANDI, NOT, a memory shift,
// BSET and BCLR, ABCD -(An), MULU.W and DIVU.W; the divisor's word is one
// no form writes
constexpr u16 LOGIC_FORMS[] = {
	0xc368, 0x0060,             // AND.W D1,($60,A0)
	0x8399,                     // OR.L D1,(A1)+
	0xb56a, 0x0070,             // EOR.W D2,($70,A2)
	0x0268, 0x0ff0, 0x0080,     // ANDI.W #$0ff0,($80,A0)
	0x4669, 0x0090,             // NOT.W ($90,A1)
	0xe1ea, 0x00a0,             // ASL.W ($a0,A2)
	0x07f9, 0x0000, 0x2300,     // BSET D3,($2300).L
	0x08b9, 0x0005, 0x0000, 0x2301, // BCLR #5,($2301).L
	0xc70c,                     // ABCD -(A4),-(A3)
	0xc8e9, 0x00c0,             // MULU.W ($c0,A1),D4
	0x8aea, 0x00d0,             // DIVU.W ($d0,A2),D5
};
constexpr int LOGIC_LENGTHS[] = { 2, 1, 2, 3, 2, 2, 3, 4, 1, 2, 2 };

// shifts and rotates of data registers by the counts in D3 (4) and D4 (21)
// and in the opcode; on the 68000 each position costs 2 beyond the row
constexpr u16 SHIFT_FORMS[] = {
	0xe7a8,                     // LSL.L D3,D0
	0xe861,                     // ASR.W D4,D1
	0xe7ba,                     // ROL.L D3,D2
	0xea5d,                     // ROR.W #5,D5
	0xe08e,                     // LSR.L #8,D6
	0xe727,                     // ASL.B D3,D7
	0xe9b0,                     // ROXL.L D4,D0
	0xe669,                     // LSR.W D3,D1
};
constexpr int SHIFT_LENGTHS[] = { 1, 1, 1, 1, 1, 1, 1, 1 };
constexpr int SHIFT_POSITIONS = 4 + 21 + 4 + 5 + 8 + 4 + 21 + 4;

// word multiplications of registers and an immediate, at their fixed cost
constexpr u16 MUL_FORMS[] = {
	0xc0c1,                     // MULU.W D1,D0
	0xc4c3,                     // MULU.W D3,D2
	0xc9c5,                     // MULS.W D5,D4
	0xccfc, 0x1234,             // MULU.W #$1234,D6
	0xcfc0,                     // MULS.W D0,D7
};
constexpr int MUL_LENGTHS[] = { 1, 1, 1, 2, 1 };

// a packed-decimal add chain from X clear: eight bytes through ABCD
// -(A4),-(A3), X carried from each to the next, and one ABCD D1,D0
constexpr u16 BCD_FORMS[] = { 0x44fc, 0x0000, 0xc70c, 0xc70c, 0xc70c, 0xc70c, 0xc70c, 0xc70c, 0xc70c, 0xc70c, 0xc101 };
constexpr int BCD_LENGTHS[] = { 2, 1, 1, 1, 1, 1, 1, 1, 1, 1 };

// MOVEM.L saves and restores of 8 and of 16 registers through A7; on the
// 68000 each register moved costs 8 beyond the row
constexpr u16 MOVEM_FORMS[] = {
	0x48e7, 0xff00,             // MOVEM.L D0-D7,-(A7)
	0x4cdf, 0x00ff,             // MOVEM.L (A7)+,D0-D7
	0x48e7, 0xffff,             // MOVEM.L D0-D7/A0-A7,-(A7)
	0x4cdf, 0xffff,             // MOVEM.L (A7)+,D0-D7/A0-A7
};
constexpr int MOVEM_LENGTHS[] = { 2, 2, 2, 2 };
constexpr int MOVEM_REGISTERS = 8 + 8 + 16 + 16;

// an ALU mix of ADD, SUB, CMP, AND and EOR between registers and with memory
constexpr u16 ALU_FORMS[] = {
	0xd081,                     // ADD.L D1,D0
	0x9483,                     // SUB.L D3,D2
	0xb885,                     // CMP.L D5,D4
	0xcc47,                     // AND.W D7,D6
	0xb340,                     // EOR.W D1,D0
	0xd250,                     // ADD.W (A0),D1
	0x9669, 0x0010,             // SUB.W ($10,A1),D3
	0xb86a, 0x0020,             // CMP.W ($20,A2),D4
	0xcc93,                     // AND.L (A3),D6
	0xb16c, 0x0030,             // EOR.W D0,($30,A4)
	0xd368, 0x0040,             // ADD.W D1,($40,A0)
};
constexpr int ALU_LENGTHS[] = { 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 2 };

// a loop of four passes: BEQ.S not taken, BNE.S taken over an ADDQ, BSR.S
// to a subroutine of ADDQ and RTS, BRA.S over it and DBRA back; position
// independent, so the block repeats
constexpr u16 BRANCH_FORMS[] = {
	0x7e03,                     // MOVEQ #3,D7
	0x5240,                     // 1: ADDQ.W #1,D0
	0xb041,                     // CMP.W D1,D0
	0x6704,                     // BEQ.S 2f
	0x6602,                     // BNE.S 2f
	0x5442,                     // ADDQ.W #2,D2
	0x6102,                     // 2: BSR.S 3f
	0x6004,                     // BRA.S 4f
	0x5283,                     // 3: ADDQ.L #1,D3
	0x4e75,                     // RTS
	0x51cf, 0xffec,             // 4: DBRA D7,1b
};
constexpr int BRANCH_LENGTHS[] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2 };
// on the 68000 the rows charge 100 once each; the path runs MOVEQ once and
// four passes of ADDQ, CMP, BEQ not taken (8), BNE taken (10), BSR (18),
// ADDQ.L (8), RTS (16) and BRA (10), with DBRA looping three times (10) and
// expiring once (14), and skips the ADDQ.W #2: 4 + 4 x 78 + 3 x 10 + 14 = 360
constexpr int BRANCH_EXTRA_CYCLES = 360 - 100;
constexpr int BRANCH_EXECUTED = 1 + 4 * 9;

void bare_arith(bare_mover &m, u32 &x, const std::vector<u16> &words)
{
	auto addx = [&] (int size) {
		u32 const mask = (size == 2) ? 0xffff : 0xffffffff;
		m.d[12] -= size;
		u32 const s = m.rd(m.d[12], size);
		m.d[11] -= size;
		u32 const d = m.rd(m.d[11], size);
		u64 const sum = u64(d) + s + x;
		x = u32(sum >> (8 * size)) & 1;
		m.wr(m.d[11], size, u32(sum) & mask);
	};
	// a shift or rotate of the low bits bits of d[r] by n places (kind 0 LSL,
	// 1 LSR, 2 ASR, 3 ROL, 4 ROR, 5 ROXL), with X where the kind moves it
	auto shift = [&] (int kind, int r, int bits, u32 n) {
		u64 const mask = (u64(1) << bits) - 1;
		u64 const v = m.d[r] & mask;
		u64 out = v;
		if (n == 0)
			return;
		switch (kind)
		{
		case 0: out = (n < 64) ? (v << n) & mask : 0; x = (n <= u32(bits)) ? u32(v >> (bits - n)) & 1 : 0; break;
		case 1: out = (n < 64) ? v >> n : 0; x = (n <= u32(bits)) ? u32(v >> (n - 1)) & 1 : 0; break;
		case 2:
		{
			s64 const sv = s64(v << (64 - bits)) >> (64 - bits);
			out = u64(sv >> std::min<u32>(n, 63)) & mask;
			x = u32(sv >> std::min<u32>(n - 1, 63)) & 1;
			break;
		}
		case 3: n %= bits; out = ((v << n) | (v >> (bits - n))) & mask; break;
		case 4: n %= bits; out = ((v >> n) | (v << (bits - n))) & mask; break;
		case 5:
		{
			n %= bits + 1;
			u64 const wide = (u64(x) << bits) | v;
			u64 const all = (u64(1) << (bits + 1)) - 1;
			u64 const turned = n ? (((wide << n) | (wide >> (bits + 1 - n))) & all) : wide;
			out = turned & mask;
			x = u32(turned >> bits) & 1;
			break;
		}
		}
		m.low(r, bits / 8, u32(out));
	};
	auto abcd = [&] (u32 s, u32 d) {
		u32 const low = (s & 15) + (d & 15) + x;
		u32 const r = (s & 0xf0) + (d & 0xf0) + low + ((low > 9) ? 6 : 0);
		x = r > 0x9f;
		return x ? r - 0xa0 : r;
	};
	// MOVEM.L to -(A7) stores A7's value from before the instruction
	auto movem_save = [&] (u32 mask) {
		u32 const start = m.d[15];
		for (int k = 0; k < 16; k++)
			if (mask & (1U << k))
			{
				m.d[15] -= 4;
				m.wr(m.d[15], 4, (k == 0) ? start : m.d[15 - k]);
			}
	};
	auto movem_restore = [&] (u32 mask) {
		u32 a = m.d[15];
		for (int k = 0; k < 16; k++)
			if (mask & (1U << k))
			{
				m.d[k] = m.rd(a, 4);
				a += 4;
			}
		m.d[15] = a;
	};
	// the Z of the last compare, for the branches; a return address in
	// memory is the core's, the block's address plus twice the index
	bool zero = false;
	for (std::size_t i = 0; i < words.size(); )
	{
		switch (words[i++])
		{
		case 0xd081: { u64 const r = u64(m.d[0]) + m.d[1]; x = u32(r >> 32); m.d[0] = u32(r); break; }
		case 0x9483: x = m.d[2] < m.d[3]; m.d[2] -= m.d[3]; break;
		case 0xb885: break;
		case 0xcc47: m.low(6, 2, m.d[6] & m.d[7]); break;
		case 0xb340: m.low(0, 2, m.d[0] ^ m.d[1]); break;
		case 0xd250: { u32 const r = (m.d[1] & 0xffff) + m.rd(m.d[8], 2); x = (r >> 16) & 1; m.low(1, 2, r); break; }
		case 0x9669: { u32 const s = m.rd(m.d[9] + s16(words[i++]), 2); x = (m.d[3] & 0xffff) < s; m.low(3, 2, m.d[3] - s); break; }
		case 0xb86a: i++; break;
		case 0xcc93: m.d[6] &= m.rd(m.d[11], 4); break;
		case 0xb16c: { u32 const a = m.d[12] + s16(words[i++]); m.wr(a, 2, m.rd(a, 2) ^ m.d[0]); break; }
		case 0xd368: { u32 const a = m.d[8] + s16(words[i++]); u32 const r = m.rd(a, 2) + (m.d[1] & 0xffff); x = (r >> 16) & 1; m.wr(a, 2, r); break; }
		case 0x7e03: m.d[7] = 3; break;
		case 0x5240: x = (m.d[0] & 0xffff) == 0xffff; m.low(0, 2, m.d[0] + 1); break;
		case 0xb041: zero = ((m.d[0] ^ m.d[1]) & 0xffff) == 0; break;
		case 0x6704: if (zero) i += 2; break;
		case 0x6602: if (!zero) i += 1; break;
		case 0x5442: x = (m.d[2] & 0xffff) >= 0xfffe; m.low(2, 2, m.d[2] + 2); break;
		case 0x6102: m.d[15] -= 4; m.wr(m.d[15], 4, BLOCK_AT + 2 * u32(i)); i += 1; break;
		case 0x6004: i += 2; break;
		case 0x5283: x = m.d[3] == 0xffffffff; m.d[3] += 1; break;
		case 0x4e75: i = (m.rd(m.d[15], 4) - BLOCK_AT) / 2; m.d[15] += 4; break;
		case 0x51cf:
		{
			u32 const count = (m.d[7] - 1) & 0xffff;
			m.d[7] = (m.d[7] & 0xffff0000) | count;
			i = (count != 0xffff) ? std::size_t(std::ptrdiff_t(i) + s16(words[i]) / 2) : i + 1;
			break;
		}
		case 0xe7a8: shift(0, 0, 32, m.d[3] & 63); break;
		case 0xe861: shift(2, 1, 16, m.d[4] & 63); break;
		case 0xe7ba: shift(3, 2, 32, m.d[3] & 63); break;
		case 0xea5d: shift(4, 5, 16, 5); break;
		case 0xe08e: shift(1, 6, 32, 8); break;
		case 0xe727: shift(0, 7, 8, m.d[3] & 63); break;
		case 0xe9b0: shift(5, 0, 32, m.d[4] & 63); break;
		case 0xe669: shift(1, 1, 16, m.d[3] & 63); break;
		case 0xc0c1: m.d[0] = (m.d[0] & 0xffff) * (m.d[1] & 0xffff); break;
		case 0xc4c3: m.d[2] = (m.d[2] & 0xffff) * (m.d[3] & 0xffff); break;
		case 0xc9c5: m.d[4] = u32(s32(s16(m.d[4])) * s32(s16(m.d[5]))); break;
		case 0xccfc: m.d[6] = (m.d[6] & 0xffff) * words[i++]; break;
		case 0xcfc0: m.d[7] = u32(s32(s16(m.d[7])) * s32(s16(m.d[0]))); break;
		case 0xc101: m.low(0, 1, abcd(m.d[1] & 0xff, m.d[0] & 0xff)); break;
		case 0x44fc: x = (words[i++] >> 4) & 1; break;
		case 0x48e7: movem_save(words[i++]); break;
		case 0x4cdf: movem_restore(words[i++]); break;
		case 0x3368: m.wr(m.d[9] + s16(words[i + 1]), 2, m.rd(m.d[8] + s16(words[i]), 2)); i += 2; break;
		case 0x2239: m.d[1] = m.rd((u32(words[i]) << 16) | words[i + 1], 4); i += 2; break;
		case 0xd36a: { u32 const a = m.d[10] + s16(words[i++]); u32 const r = m.rd(a, 2) + (m.d[1] & 0xffff); x = (r >> 16) & 1; m.wr(a, 2, r); break; }
		case 0x9393: { u32 const d = m.rd(m.d[11], 4); x = d < m.d[1]; m.wr(m.d[11], 4, d - m.d[1]); break; }
		case 0x0668: { u32 const a = m.d[8] + s16(words[i + 1]); u32 const r = m.rd(a, 2) + words[i]; x = (r >> 16) & 1; m.wr(a, 2, r); i += 2; break; }
		case 0x0c81: i += 2; break;
		case 0x4469: { u32 const a = m.d[9] + s16(words[i++]); u32 const d = m.rd(a, 2); x = d != 0; m.wr(a, 2, 0 - d); break; }
		case 0xd74c: addx(2); break;
		case 0x33c1: m.wr((u32(words[i]) << 16) | words[i + 1], 2, m.d[1]); i += 2; break;
		case 0xd78c: addx(4); break;
		case 0xc368: { u32 const a = m.d[8] + s16(words[i++]); m.wr(a, 2, m.rd(a, 2) & m.d[1]); break; }
		case 0x8399: m.wr(m.d[9], 4, m.rd(m.d[9], 4) | m.d[1]); m.d[9] += 4; break;
		case 0xb56a: { u32 const a = m.d[10] + s16(words[i++]); m.wr(a, 2, m.rd(a, 2) ^ m.d[2]); break; }
		case 0x0268: { u32 const a = m.d[8] + s16(words[i + 1]); m.wr(a, 2, m.rd(a, 2) & words[i]); i += 2; break; }
		case 0x4669: { u32 const a = m.d[9] + s16(words[i++]); m.wr(a, 2, ~m.rd(a, 2)); break; }
		case 0xe1ea: { u32 const a = m.d[10] + s16(words[i++]); u32 const d = m.rd(a, 2); x = d >> 15; m.wr(a, 2, d << 1); break; }
		case 0x07f9: { u32 const a = (u32(words[i]) << 16) | words[i + 1]; m.wr(a, 1, m.rd(a, 1) | (1U << (m.d[3] & 7))); i += 2; break; }
		case 0x08b9: { u32 const a = (u32(words[i + 1]) << 16) | words[i + 2]; m.wr(a, 1, m.rd(a, 1) & ~(1U << (words[i] & 7))); i += 3; break; }
		case 0xc70c:
		{
			m.d[12] -= 1;
			u32 const s = m.rd(m.d[12], 1);
			m.d[11] -= 1;
			m.wr(m.d[11], 1, abcd(s, m.rd(m.d[11], 1)));
			break;
		}
		case 0xc8e9: m.d[4] = (m.d[4] & 0xffff) * m.rd(m.d[9] + s16(words[i++]), 2); break;
		case 0x8aea:
		{
			u32 const divisor = m.rd(m.d[10] + s16(words[i++]), 2);
			u32 const q = m.d[5] / divisor;
			if (q <= 0xffff)
				m.d[5] = ((m.d[5] % divisor) << 16) | q;
			break;
		}
		}
	}
}

constexpr u16 arith_memory_word(u32 a) { return u16(a * 7 + (a >> 5)); }

// a block of forms with each instruction's length in words
struct memory_block
{
	const u16 *forms;
	std::size_t words;
	const int *lengths;
	std::size_t instructions;
	// the cycles each pass charges beyond its rows (per shift position, per
	// MOVEM register, the branches' paths) on the 68000
	int extra_cycles = 0;
	// the instructions a pass runs, where branches make it other than instructions
	std::size_t executed = 0;
};

constexpr memory_block ARITH_BLOCK = { ARITH_FORMS, std::size(ARITH_FORMS), ARITH_LENGTHS, std::size(ARITH_LENGTHS) };
constexpr memory_block LOGIC_BLOCK = { LOGIC_FORMS, std::size(LOGIC_FORMS), LOGIC_LENGTHS, std::size(LOGIC_LENGTHS) };
constexpr memory_block SHIFT_BLOCK = { SHIFT_FORMS, std::size(SHIFT_FORMS), SHIFT_LENGTHS, std::size(SHIFT_LENGTHS), 2 * SHIFT_POSITIONS };
constexpr memory_block MUL_BLOCK = { MUL_FORMS, std::size(MUL_FORMS), MUL_LENGTHS, std::size(MUL_LENGTHS) };
constexpr memory_block BCD_BLOCK = { BCD_FORMS, std::size(BCD_FORMS), BCD_LENGTHS, std::size(BCD_LENGTHS) };
constexpr memory_block MOVEM_BLOCK = { MOVEM_FORMS, std::size(MOVEM_FORMS), MOVEM_LENGTHS, std::size(MOVEM_LENGTHS), 8 * MOVEM_REGISTERS };
constexpr memory_block ALU_BLOCK = { ALU_FORMS, std::size(ALU_FORMS), ALU_LENGTHS, std::size(ALU_LENGTHS) };
constexpr memory_block BRANCH_BLOCK = { BRANCH_FORMS, std::size(BRANCH_FORMS), BRANCH_LENGTHS, std::size(BRANCH_LENGTHS), BRANCH_EXTRA_CYCLES, BRANCH_EXECUTED };

void bench_arith(benchmark::State &state, const memory_block &block, bool bare)
{
	m68k_system s(M68000);
	std::vector<u16> words;
	for (int k = 0; k < ARITH_REPEATS; k++)
		words.insert(words.end(), block.forms, block.forms + block.words);
	offs_t const end = BLOCK_AT + 2 * offs_t(words.size());
	for (std::size_t i = 0; i < words.size(); i++)
		s.poke16(BLOCK_AT + 2 * offs_t(i), words[i]);
	s.poke32(0, 0x00008000);
	s.poke32(4, BLOCK_AT);
	core::run(*s.cpu, 40);
	// each instruction's row charge, which the core's run spends exactly
	int block_cycles = 0;
	for (std::size_t i = 0, n = 0; n < block.instructions; i += block.lengths[n++])
		block_cycles += core::cycles(*s.cpu)[block.forms[i]];
	block_cycles = (block_cycles + block.extra_cycles) * ARITH_REPEATS;

	// both reach the same memory and registers from the same start
	std::vector<u8> ram(0x10000);
	bare_mover mover{ { }, ram };
	u32 x = 0;
	for (u32 a = 0x2000; a < 0xc000; a += 2)
	{
		s.poke16(a, arith_memory_word(a));
		mover.wr(a, 2, arith_memory_word(a));
	}
	set_registers(core::regs(*s.cpu));
	set_registers(mover.d);
	mover.d[15] = core::regs(*s.cpu)[15];
	core::pc(*s.cpu) = BLOCK_AT;
	core::run(*s.cpu, block_cycles);
	bare_arith(mover, x, words);
	if (core::pc(*s.cpu) != end)
		state.SkipWithError("the block did not run to its end");
	for (int r = 0; r < 15; r++)
		if (mover.d[r] != core::regs(*s.cpu)[r])
			state.SkipWithError("the bare interpreter reached other registers");
	for (u32 a = 0x2000; a < 0xc000; a += 2)
		if (s.cpu->space(AS_PROGRAM).read_word(a) != mover.rd(a, 2))
		{
			state.SkipWithError("the bare interpreter reached other memory");
			break;
		}

	for (auto _ : state)
	{
		if (bare)
		{
			set_registers(mover.d);
			bare_arith(mover, x, words);
			benchmark::DoNotOptimize(mover.d);
		}
		else
		{
			set_registers(core::regs(*s.cpu));
			core::pc(*s.cpu) = BLOCK_AT;
			core::run(*s.cpu, block_cycles);
		}
	}
	std::size_t const executed = block.executed ? block.executed : block.instructions;
	state.counters["MIPS"] = benchmark::Counter(double(state.iterations()) * double(executed * ARITH_REPEATS) / 1e6, benchmark::Counter::kIsRate);
	if (!bare)
		state.counters["Mcycles"] = benchmark::Counter(double(state.iterations()) * block_cycles / 1e6, benchmark::Counter::kIsRate);
}

void BM_M68kArithMemory(benchmark::State &state) { bench_arith(state, ARITH_BLOCK, false); }
void BM_M68kArithMemoryBare(benchmark::State &state) { bench_arith(state, ARITH_BLOCK, true); }
void BM_M68kLogicMemory(benchmark::State &state) { bench_arith(state, LOGIC_BLOCK, false); }
void BM_M68kLogicMemoryBare(benchmark::State &state) { bench_arith(state, LOGIC_BLOCK, true); }
BENCHMARK(BM_M68kArithMemory);
BENCHMARK(BM_M68kArithMemoryBare);
BENCHMARK(BM_M68kLogicMemory);
BENCHMARK(BM_M68kLogicMemoryBare);
void BM_M68kShiftRegisters(benchmark::State &state) { bench_arith(state, SHIFT_BLOCK, false); }
void BM_M68kShiftRegistersBare(benchmark::State &state) { bench_arith(state, SHIFT_BLOCK, true); }
void BM_M68kMulu(benchmark::State &state) { bench_arith(state, MUL_BLOCK, false); }
void BM_M68kMuluBare(benchmark::State &state) { bench_arith(state, MUL_BLOCK, true); }
void BM_M68kBcdChain(benchmark::State &state) { bench_arith(state, BCD_BLOCK, false); }
void BM_M68kBcdChainBare(benchmark::State &state) { bench_arith(state, BCD_BLOCK, true); }
void BM_M68kMovemSaveRestore(benchmark::State &state) { bench_arith(state, MOVEM_BLOCK, false); }
void BM_M68kMovemSaveRestoreBare(benchmark::State &state) { bench_arith(state, MOVEM_BLOCK, true); }
BENCHMARK(BM_M68kShiftRegisters);
BENCHMARK(BM_M68kShiftRegistersBare);
BENCHMARK(BM_M68kMulu);
BENCHMARK(BM_M68kMuluBare);
BENCHMARK(BM_M68kBcdChain);
BENCHMARK(BM_M68kBcdChainBare);
BENCHMARK(BM_M68kMovemSaveRestore);
BENCHMARK(BM_M68kMovemSaveRestoreBare);
void BM_M68kAluMix(benchmark::State &state) { bench_arith(state, ALU_BLOCK, false); }
void BM_M68kAluMixBare(benchmark::State &state) { bench_arith(state, ALU_BLOCK, true); }
void BM_M68kBranchLoop(benchmark::State &state) { bench_arith(state, BRANCH_BLOCK, false); }
void BM_M68kBranchLoopBare(benchmark::State &state) { bench_arith(state, BRANCH_BLOCK, true); }
BENCHMARK(BM_M68kAluMix);
BENCHMARK(BM_M68kAluMixBare);
BENCHMARK(BM_M68kBranchLoop);
BENCHMARK(BM_M68kBranchLoopBare);

constexpr int READS = 4096;

// a 68030 whose 4 KB pages map onto themselves through one table
void map_identity(m68k_system &s)
{
	core::mmu_tc(*s.cpu) = 0x80c84440;
	core::crp_limit(*s.cpu) = 2;
	core::crp_aptr(*s.cpu) = 0x8000;
	s.poke32(0x8000, 0x8102);
	s.poke32(0x8100, 0x8202);
	for (u32 page = 0; page < 16; page++)
		s.poke32(0x8200 + 4 * page, (page << 12) | 1);
	core::pmmu_enabled(*s.cpu) = 1;
	core::bus_fc(*s.cpu) = 5;
}

void read_longs(benchmark::State &state, m68k_system &s)
{
	u32 sum = 0;
	for (auto _ : state)
	{
		for (int i = 0; i < READS; i++)
			sum += core::read32(*s.cpu, u32(i * 4) & 0x3ffc);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(s64(state.iterations()) * READS);
}

void BM_M68kReadLongMmu(benchmark::State &state)
{
	m68k_system s(M68030);
	map_identity(s);
	read_longs(state, s);
	if (core::buserr_occurred(*s.cpu))
		state.SkipWithError("a translation faulted");
}
BENCHMARK(BM_M68kReadLongMmu);

void BM_M68kReadLongPlain(benchmark::State &state)
{
	m68k_system s(M68020);
	read_longs(state, s);
}
BENCHMARK(BM_M68kReadLongPlain);

void BM_M68kTableWalk(benchmark::State &state)
{
	m68k_system s(M68030);
	map_identity(s);
	u32 sum = 0;
	for (auto _ : state)
	{
		std::fill_n(core::atc_tag(*s.cpu), 22, 0U);
		sum += core::translate(*s.cpu, 0x1234);
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(s64(state.iterations()));
}
BENCHMARK(BM_M68kTableWalk);

// one MMU or FPU instruction at 0x400 after another, dispatched as the loop
// would, its extension words fetched from RAM; items are instructions
void dispatch_instructions(benchmark::State &state, m68k_system &s, const std::vector<u16> &words, int per_pass)
{
	for (std::size_t i = 0; i < words.size(); i++)
		s.poke16(offs_t(0x400 + 2 * i), words[i]);
	core::regs(*s.cpu)[8] = 0x3000;
	for (auto _ : state)
	{
		for (std::size_t at = 0; at < words.size(); at += 2)
		{
			core::pc(*s.cpu) = u32(0x402 + 2 * at);
			core::pref_addr(*s.cpu) = 0xffffffff;
			core::dispatch(*s.cpu, words[at]);
		}
	}
	state.SetItemsProcessed(s64(state.iterations()) * per_pass);
}

// PLOADR #5,(A0) and PTESTR #5,(A0),#7,A1 of a page through those tables:
// each walks them
void BM_M68kPload(benchmark::State &state)
{
	m68k_system s(M68030);
	map_identity(s);
	dispatch_instructions(state, s, { 0xf010, 0x2215 }, 1);
	if (core::buserr_occurred(*s.cpu))
		state.SkipWithError("a translation faulted");
}
BENCHMARK(BM_M68kPload);

void BM_M68kPtest(benchmark::State &state)
{
	m68k_system s(M68030);
	map_identity(s);
	dispatch_instructions(state, s, { 0xf010, 0x9f35 }, 1);
	if (core::buserr_occurred(*s.cpu))
		state.SkipWithError("a translation faulted");
}
BENCHMARK(BM_M68kPtest);

// FMOVEM.X FP0-FP7,-(A0) and FMOVEM.X (A0)+,FP0-FP7 on the 68020 with FPU
void BM_M68kFmovem8(benchmark::State &state)
{
	m68k_system s(M68020FPU);
	dispatch_instructions(state, s, { 0xf220, 0xe0ff, 0xf218, 0xd0ff }, 2);
	if (core::regs(*s.cpu)[8] != 0x3000)
		state.SkipWithError("A0 moved");
}
BENCHMARK(BM_M68kFmovem8);

// 2050 rows in the real table's mask groups, with matches inside their masks
void BM_M68kBuildTables(benchmark::State &state)
{
	struct group { u32 mask; int rows; };
	static constexpr group groups[] = {
		{ 0xf000, 2 }, { 0xf100, 1 }, { 0xf180, 1 }, { 0xf1c0, 2 }, { 0xfe00, 1 }, { 0xff00, 18 }, { 0xff20, 2 },
		{ 0xf1f8, 533 }, { 0xffd8, 1 }, { 0xfff0, 2 }, { 0xf1ff, 343 }, { 0xfff8, 633 }, { 0xffff, 511 } };
	std::vector<m68000_base_device::opcode_handler_struct> rows;
	std::mt19937 random(2050);
	for (const group &g : groups)
		for (int i = 0; i < g.rows; i++)
			rows.push_back({ u32(random()) & g.mask, g.mask, { 4, 4, 4, 4, 4, 4, 4, u8((i & 1) ? 0xff : 4) } });
	rows.push_back({ 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } });
	for (auto _ : state)
		m68000_base_device::m68ki_build_opcode_table(rows.data(), 0);
	// the real rows again for whatever runs next
	m68000_base_device::m68ki_build_opcode_table(m68000_base_device::m68k_opcode_table, m68000_base_device::m68k_state_illegal);
}
BENCHMARK(BM_M68kBuildTables)->Unit(benchmark::kMillisecond);

// TRAP #0 and the handler's RTE, then JMP back, against a loop pushing and
// popping the same frame bytes with MOVE (6 on the 68000, 8 from the 68010
// on) through A6
constexpr offs_t FLOW_LOOP = 0x400;
constexpr offs_t FLOW_HANDLER = 0x600;

// JMP (FLOW_LOOP).L; its address in two words, at any alignment on any bus
void load_jmp_back(m68k_system &s, offs_t at)
{
	s.poke16(at, 0x4ef9);
	s.poke16(at + 2, u16(FLOW_LOOP >> 16));
	s.poke16(at + 4, u16(FLOW_LOOP));
}

// the cycles of one pass from FLOW_LOOP round to it, one instruction a
// call; 0 when it does not come round within a few instructions
int cycles_per_pass(m68k_system &s)
{
	core::pc(*s.cpu) = FLOW_LOOP;
	core::pref_addr(*s.cpu) = 0xffffffff;
	int cycles = 0;
	for (int i = 0; i < 16; i++)
	{
		core::run(*s.cpu, 1);
		cycles += 1 - core::icount(*s.cpu);
		if (core::pc(*s.cpu) == FLOW_LOOP)
			return cycles;
	}
	return 0;
}

void bench_flow_loop(benchmark::State &state, device_type type, bool trap)
{
	m68k_system s(type);
	s.poke32(0, 0x00008000);
	s.poke32(4, FLOW_LOOP);
	bool const format_word = &type != &M68000;
	if (trap)
	{
		s.poke32(32 * 4, FLOW_HANDLER);
		s.poke16(FLOW_LOOP, 0x4e40);
		load_jmp_back(s, FLOW_LOOP + 2);
		s.poke16(FLOW_HANDLER, 0x4e73);
	}
	else
	{
		// MOVE.L D0,-(A6); MOVE.W or .L D1,-(A6); and back off in reverse
		const u16 words[] = { 0x2d00, u16(format_word ? 0x2d01 : 0x3d01), u16(format_word ? 0x221e : 0x321e), 0x201e };
		for (int i = 0; i < 4; i++)
			s.poke16(FLOW_LOOP + 2 * i, words[i]);
		load_jmp_back(s, FLOW_LOOP + 8);
	}
	// the reset's vector fetch, then a pass from the loop's start
	core::run(*s.cpu, 100);
	core::regs(*s.cpu)[14] = 0x7000;
	int const per_pass = cycles_per_pass(s);
	if (!per_pass)
	{
		state.SkipWithError("the loop does not come round");
		return;
	}
	u32 const sp = core::regs(*s.cpu)[trap ? 15 : 14];
	u64 cycles = 0;
	for (auto _ : state)
	{
		core::run(*s.cpu, SLICE);
		cycles += SLICE - core::icount(*s.cpu);
	}
	// back at the loop's start the stack is where it was
	for (int i = 0; (i < 16) && (core::pc(*s.cpu) != FLOW_LOOP); i++)
		core::run(*s.cpu, 1);
	if (core::regs(*s.cpu)[trap ? 15 : 14] != sp)
		state.SkipWithError("the loop did not keep its stack");
	double const passes = double(cycles) / per_pass;
	state.counters["passes/s"] = benchmark::Counter(passes, benchmark::Counter::kIsRate);
	state.counters["ns/pass"] = benchmark::Counter(passes * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_M68kTrapRte68000(benchmark::State &state) { bench_flow_loop(state, M68000, true); }
void BM_M68kTrapRteMoves68000(benchmark::State &state) { bench_flow_loop(state, M68000, false); }
void BM_M68kTrapRte68020(benchmark::State &state) { bench_flow_loop(state, M68020, true); }
void BM_M68kTrapRteMoves68020(benchmark::State &state) { bench_flow_loop(state, M68020, false); }
BENCHMARK(BM_M68kTrapRte68000);
BENCHMARK(BM_M68kTrapRteMoves68000);
BENCHMARK(BM_M68kTrapRte68020);
BENCHMARK(BM_M68kTrapRteMoves68020);

// one emulated second of an 8 MHz 68000 taking level 2 1,000 times, idling
// in STOP #0x2000 between, against the same program spinning in BNE.W; the
// line is let go once taken, as an acknowledging device would
constexpr int TICKS_PER_SECOND = 1000;
constexpr int CYCLES_PER_TICK = 8'000'000 / TICKS_PER_SECOND;
constexpr offs_t IDLE_COUNTER = 0x8000;

void bench_idle(benchmark::State &state, bool stop)
{
	m68k_system s(M68000);
	s.poke32(0, 0x00007000);
	s.poke32(4, FLOW_LOOP);
	s.poke32(26 * 4, FLOW_HANDLER);
	// MOVE #0x2000,SR, then STOP #0x2000 and JMP back to it, or BNE.W to itself
	s.poke16(FLOW_LOOP, 0x46fc);
	s.poke16(FLOW_LOOP + 2, 0x2000);
	if (stop)
	{
		s.poke16(FLOW_LOOP + 4, 0x4e72);
		s.poke16(FLOW_LOOP + 6, 0x2000);
		s.poke16(FLOW_LOOP + 8, 0x4ef9);
		s.poke16(FLOW_LOOP + 10, 0);
		s.poke16(FLOW_LOOP + 12, FLOW_LOOP + 4);
	}
	else
	{
		s.poke16(FLOW_LOOP + 4, 0x6600);
		s.poke16(FLOW_LOOP + 6, 0xfffe);
	}
	// ADDQ.L #1,(IDLE_COUNTER).L; RTE
	s.poke16(FLOW_HANDLER, 0x52b9);
	s.poke16(FLOW_HANDLER + 2, 0);
	s.poke16(FLOW_HANDLER + 4, IDLE_COUNTER);
	s.poke16(FLOW_HANDLER + 6, 0x4e73);
	s.poke32(IDLE_COUNTER, 0);
	core::run(*s.cpu, 100);
	u64 seconds = 0;
	for (auto _ : state)
	{
		for (int t = 0; t < TICKS_PER_SECOND; t++)
		{
			core::set_input(*s.cpu, 2, LINE_ASSERT);
			core::run(*s.cpu, 1);
			int const used = 1 - core::icount(*s.cpu);
			core::set_input(*s.cpu, 2, LINE_CLEAR);
			core::run(*s.cpu, CYCLES_PER_TICK - used);
		}
		seconds++;
	}
	if (s.cpu->space(AS_PROGRAM).read_dword(IDLE_COUNTER) != seconds * TICKS_PER_SECOND)
		state.SkipWithError("not every tick was taken once");
	state.counters["us/emulated s"] = benchmark::Counter(double(seconds) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_M68kStopIdle(benchmark::State &state) { bench_idle(state, true); }
void BM_M68kSpinIdle(benchmark::State &state) { bench_idle(state, false); }
BENCHMARK(BM_M68kStopIdle);
BENCHMARK(BM_M68kSpinIdle);

// programs/compiled.c of the core's tests (CRC-32, struct copies and a sort,
// 64-bit arithmetic, multiplication and division, bit-field packing, four
// level-2 ticks) built for the 68000 and the 68020, run from reset to their
// last STOP: emulated cycles and instructions per host second, and the
// cycles against the real chips' clocks (a 12 MHz 68000, a 16 MHz 68020)
struct stop_view : m68000_base_device
{
	static u32 &stop_state(m68000_base_device &d) { return d.*(&stop_view::m_stopped); }
	static u32 sr(m68000_base_device &d) { return (d.*(&stop_view::m68ki_get_sr))(); }
};

// one run of the program from reset: its cycles, or 0 if it did not end as it should;
// a budget of 1 runs one instruction, so counting counts them
u64 run_compiled(m68k_system &s, const std::vector<u8> &program, u64 *instructions)
{
	for (std::size_t i = 0; i < program.size(); i++)
		s.cpu->space(AS_PROGRAM).write_byte(offs_t(i), program[i]);
	emu_test::machine_access::reset(*s.machine);
	u64 cycles = 0;
	int const budget = instructions ? 1 : SLICE;
	for (int ticks = 0; ticks <= 4;)
	{
		core::run(*s.cpu, budget);
		cycles += u64(budget - core::icount(*s.cpu));
		if (instructions)
			(*instructions)++;
		if (!stop_view::stop_state(*s.cpu))
			continue;
		if (stop_view::sr(*s.cpu) != 0x2000)
			return (ticks == 4) ? cycles : 0;
		core::set_input(*s.cpu, 2, LINE_ASSERT);
		core::run(*s.cpu, 1);
		cycles += u64(1 - core::icount(*s.cpu));
		core::set_input(*s.cpu, 2, LINE_CLEAR);
		ticks++;
	}
	return 0;
}

void bench_compiled(benchmark::State &state, device_type type, const char *path, double clock)
{
	std::ifstream file(path, std::ios::binary);
	std::vector<u8> const program((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	m68k_system s(type);
	u64 instructions = 0;
	if (program.empty() || !run_compiled(s, program, &instructions))
	{
		state.SkipWithError("the compiled program did not run to its end");
		return;
	}
	u64 cycles = 0;
	for (auto _ : state)
	{
		u64 const run = run_compiled(s, program, nullptr);
		if (!run)
		{
			state.SkipWithError("the compiled program did not run to its end");
			return;
		}
		cycles += run;
	}
	state.SetItemsProcessed(int64_t(instructions * state.iterations()));
	state.counters["cycles/s"] = benchmark::Counter(double(cycles), benchmark::Counter::kIsRate);
	state.counters["x real chip"] = benchmark::Counter(double(cycles) / clock, benchmark::Counter::kIsRate);
}

void BM_M68kCompiled68000(benchmark::State &state) { bench_compiled(state, M68000, M68K_BENCH_COMPILED_000, 12e6); }
void BM_M68kCompiled68020(benchmark::State &state) { bench_compiled(state, M68020, M68K_BENCH_COMPILED_020, 16e6); }
BENCHMARK(BM_M68kCompiled68000);
BENCHMARK(BM_M68kCompiled68020);

} // anonymous namespace
