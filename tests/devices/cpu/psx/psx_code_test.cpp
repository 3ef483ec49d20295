// Code that changes under the core: instructions stored into RAM, copied in
// by DMA and written into the scratchpad, each run once before and once after
// the change; and the geometry engine's loads and stores. Every program runs
// twice, straight and with every pass through the checked path (the hooks
// flag without a debugger), and both end alike.
#include "psxcpu_test_support.h"

#include "debug/debugcpu.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using psx_test::machine_setup;
using psx_test::psx_machine;

namespace {
namespace psx_code_checks {

constexpr u32 CODE = 0x1000;      // the program, run from 0x80001000
constexpr u32 ROUTINE = 0x1100;   // what it calls, then changes

enum : u32 { ZERO = 0, V0 = 2, V1 = 3, A0 = 4, T0 = 8, T1 = 9, T2 = 10, T3 = 11, T4 = 12, S0 = 16, S1 = 17, S2 = 18, RA = 31 };

constexpr u32 i_type(u32 opcode, u32 rs, u32 rt, u32 immediate) { return (opcode << 26) | (rs << 21) | (rt << 16) | (immediate & 0xffff); }
constexpr u32 lui(u32 rt, u32 immediate) { return i_type(0x0f, 0, rt, immediate); }
constexpr u32 ori(u32 rt, u32 rs, u32 immediate) { return i_type(0x0d, rs, rt, immediate); }
constexpr u32 addiu(u32 rt, u32 rs, u32 immediate) { return i_type(0x09, rs, rt, immediate); }
constexpr u32 sw(u32 rt, u32 offset, u32 base) { return i_type(0x2b, base, rt, offset); }
constexpr u32 sb(u32 rt, u32 offset, u32 base) { return i_type(0x28, base, rt, offset); }
constexpr u32 addu(u32 rd, u32 rs, u32 rt) { return (rs << 21) | (rt << 16) | (rd << 11) | 0x21; }
constexpr u32 jr(u32 rs) { return (rs << 21) | 0x08; }
constexpr u32 jalr(u32 rs) { return (rs << 21) | (RA << 11) | 0x09; }
constexpr u32 NOP = 0;
constexpr u32 SPIN = 0x1000ffff;  // beq zero, zero to itself

struct program
{
	const char *what;
	std::vector<u32> code;
	std::vector<u32> routine;
	// results the program leaves in registers, as register and value
	std::vector<std::pair<u32, u32>> results;
	std::function<void (psx_machine &)> prepare;
};

// everything of the core's state that the programs can change
std::vector<u32> snapshot(psx_machine &m)
{
	auto &cpu = m.cpu();
	std::vector<u32> state;
	for (int n = 0; n < 32; n++)
		state.push_back(cpu.gpr(n));
	state.push_back(cpu.pc_now());
	state.push_back(cpu.delay_register());
	state.push_back(cpu.delay_value());
	state.push_back(u32(cpu.state_int(psxcpu_device::PSXCPU_HI)));
	state.push_back(u32(cpu.state_int(psxcpu_device::PSXCPU_LO)));
	for (int n : { psxcpu_device::CP0_SR, psxcpu_device::CP0_CAUSE, psxcpu_device::CP0_EPC, psxcpu_device::CP0_BADA })
		state.push_back(cpu.cp0(n));
	for (int n = 0; n < 32; n++)
		state.push_back(u32(cpu.state_int(psxcpu_device::PSXCPU_CP2DR0 + n)));
	for (u32 offset = CODE; offset < ROUTINE + 0x20; offset += 4)
		state.push_back(m.ram_word(offset));
	return state;
}

std::vector<u32> run(const program &p, bool checked)
{
	psx_machine m;
	if (checked)
		m.mini().machine().debug_flags = DEBUG_FLAG_CALL_HOOK;
	if (p.prepare)
		p.prepare(m);
	for (u32 n = 0; n < p.routine.size(); n++)
		m.set_ram_word(ROUTINE + 4 * n, p.routine[n]);
	for (u32 n = 0; n < p.code.size(); n++)
		m.set_ram_word(CODE + 4 * n, p.code[n]);
	m.cpu().set_pc(0x80000000 | CODE);
	m.cpu().run(400);
	for (const auto &[reg, value] : p.results)
		EXPECT_EQ(value, m.cpu().gpr(int(reg))) << p.what << (checked ? ", checked" : "") << ": register " << reg;
	return snapshot(m);
}

// t0 = the routine, t3 = the program
const std::vector<u32> s_prologue = {
	lui(T0, 0x8000), ori(T0, T0, ROUTINE), lui(T3, 0x8000), ori(T3, T3, CODE),
	jalr(T0), NOP, addu(S0, V0, ZERO)
};

std::vector<u32> with_prologue(std::vector<u32> body)
{
	std::vector<u32> code = s_prologue;
	code.insert(code.end(), body.begin(), body.end());
	code.push_back(SPIN);
	code.push_back(NOP);
	return code;
}

// channel 3 copies the routine's new words to RAM when started
void install_dma_code(psx_machine &m)
{
	m.cpu().subdevice<psxdma_device>("dma")->install_read_handler(3, [] (const psxdma_ram &ram, u32 address, u32 count)
	{
		const u32 words[] = { addiu(V0, ZERO, 0x5678), jr(RA), NOP };
		for (u32 n = 0; (n < count) && (n < std::size(words)); n++)
			ram.write_word(address + 4 * n, words[n]);
	});
}


TEST(PsxCode, ChangedCodeRunsAsThePlainInterpreterRunsIt)
{
	const std::vector<u32> routine = { addiu(V0, ZERO, 1), jr(RA), NOP };
	const program programs[] = {
		{ "stores into RAM",
			with_prologue({
				// the routine's first word becomes addiu v0, zero, 0x1234
				lui(T1, 0x2402), ori(T1, T1, 0x1234), sw(T1, 0, T0), jalr(T0), NOP, addu(S1, V0, ZERO),
				// the word right after the store is fetched already changed
				lui(T2, 0x2403), ori(T2, T2, 0x0077), sw(T2, 4 * 16, T3), addiu(V1, ZERO, 1),
				// a byte store rewrites an immediate two words ahead
				addiu(T4, ZERO, 0x55), sb(T4, 4 * 20, T3), NOP, addiu(A0, ZERO, 1) }),
			routine, { { S0, 1 }, { S1, 0x1234 }, { V1, 0x77 }, { A0, 0x55 } }, nullptr },
		{ "DMA into RAM",
			with_prologue({
				lui(T1, 0x1f80), ori(T1, T1, 0x1080),
				lui(T2, 0x0888), ori(T2, T2, 0x8888), sw(T2, 0x70, T1),    // every channel on
				sw(T0, 0x30, T1), addiu(T2, ZERO, 3), sw(T2, 0x34, T1),    // three words to the routine
				lui(T2, 0x0100), sw(T2, 0x38, T1),                         // start, device to RAM
				jalr(T0), NOP, addu(S1, V0, ZERO) }),
			routine, { { S0, 1 }, { S1, 0x5678 } }, install_dma_code },
		{ "the scratchpad",
			with_prologue({
				lui(T4, 0xfffe), ori(T4, T4, 0x0130), addiu(T1, ZERO, 0x88), sw(T1, 0, T4),   // scratchpad as memory
				lui(T2, 0x1f80),
				lui(T1, 0x2402), ori(T1, T1, 0x0abc), sw(T1, 0, T2),
				lui(T1, 0x03e0), ori(T1, T1, 0x0008), sw(T1, 4, T2), sw(ZERO, 8, T2),
				jalr(T2), NOP, addu(S1, V0, ZERO),
				lui(T1, 0x2402), ori(T1, T1, 0x0def), sw(T1, 0, T2),
				jalr(T2), NOP, addu(S2, V0, ZERO),
				// unmapped again: the next call takes a bus error on its fetch
				sw(ZERO, 0, T4), jalr(T2), NOP }),
			routine, { { S1, 0xabc }, { S2, 0xdef } }, nullptr },
	};
	for (const program &p : programs)
		EXPECT_EQ(run(p, true), run(p, false)) << p.what;
}

TEST(PsxCode, GeometryEngineLoadsAndStoresAsTheCheckedPathDoesThem)
{
	const std::vector<u32> routine = { addiu(V0, ZERO, 1), jr(RA), NOP };
	auto lwc2 = [] (u32 rt, u32 offset) { return i_type(0x32, T3, rt, offset); };
	auto swc2 = [] (u32 rt, u32 offset) { return i_type(0x3a, T3, rt, offset); };
	auto enable_gte = [] (psx_machine &m) { m.cpu().set_cp0(psxcpu_device::CP0_SR, 0x40400000); };
	const program programs[] = {
		{ "usable",
			with_prologue({
				lui(T1, 0x1234), ori(T1, T1, 0x8678), sw(T1, 0xd0, T3),
				i_type(0x23, T3, T2, 0xd0), lwc2(0, 0xd0),             // a load waits while the engine loads
				swc2(0, 0xd4), i_type(0x23, T3, S1, 0xd4),
				lwc2(9, 0xd0), swc2(9, 0xd8), (0x12U << 26) | (S2 << 16) | (9 << 11), NOP,
				lwc2(0, 0xd1) }),                                       // misaligned: an address error
			routine, { { T2, 0x12348678 }, { S1, 0x12348678 } }, enable_gte },
		{ "unusable", with_prologue({ lwc2(0, 0xd0), swc2(0, 0xd4) }), routine, { }, nullptr },
	};
	for (const program &p : programs)
		EXPECT_EQ(run(p, true), run(p, false)) << p.what;
}

// The scratchpad unmapped under a load that has just read it, under the code
// that runs from it and by the delay slot of a second call into it: the next
// access of each takes its bus error.
TEST(PsxCode, UnmappingTheScratchpadEndsItsAccesses)
{
	const std::vector<u32> map_scratchpad = {
		lui(T3, 0x8000), ori(T3, T3, CODE), lui(T4, 0xfffe), ori(T4, T4, 0x0130),
		addiu(T1, ZERO, 0x88), sw(T1, 0, T4), lui(T2, 0x1f80)
	};
	struct row { const char *what; std::vector<u32> code; std::vector<u32> scratchpad; u32 code_number; u32 epc; };
	const row rows[] = {
		{ "a load", { sw(T3, 0, T2), i_type(0x23, T2, S1, 0), sw(ZERO, 0, T4), i_type(0x23, T2, S2, 0), SPIN, NOP },
			{ }, 7, 0x80000000 | (CODE + 4 * 10) },
		{ "a fetch", { jalr(T2), NOP, SPIN, NOP }, { sw(ZERO, 0, T4), NOP, NOP }, 6, 0x1f800004 },
		{ "a call whose delay slot unmaps it", { jalr(T2), NOP, jalr(T2), sw(ZERO, 0, T4), SPIN, NOP }, { jr(RA), NOP }, 6, 0x1f800000 },
	};
	for (const row &r : rows)
	{
		psx_machine m;
		std::vector<u32> code = map_scratchpad;
		for (u32 n = 0; n < r.scratchpad.size(); n++)
		{
			code.push_back(lui(T1, r.scratchpad[n] >> 16));
			code.push_back(ori(T1, T1, r.scratchpad[n]));
			code.push_back(sw(T1, 4 * n, T2));
		}
		code.insert(code.end(), r.code.begin(), r.code.end());
		for (u32 n = 0; n < code.size(); n++)
			m.set_ram_word(CODE + 4 * n, code[n]);
		m.cpu().set_pc(0x80000000 | CODE);
		m.cpu().run(int(code.size()) + 4);
		EXPECT_EQ(r.code_number, (m.cpu().cp0(psxcpu_device::CP0_CAUSE) >> 2) & 0x1f) << r.what;
		EXPECT_EQ(r.epc, m.cpu().cp0(psxcpu_device::CP0_EPC)) << r.what;
	}
}

TEST(PsxCode, EveryInstructionReachesTheHookWithItsPc)
{
	machine_setup setup;
	setup.debugger = true;
	psx_machine m(setup);
	auto &cpu = m.cpu();
	device_debug &debug = *cpu.debug();

	// a loop with a load, a store, a taken branch and its delay slot
	const u32 code[] = {
		lui(T3, 0x8000), ori(T3, T3, CODE), addiu(T0, ZERO, 5),
		i_type(0x23, T3, T1, 0x40), sw(T1, 0x44, T3), addiu(T0, T0, 0xffff),
		i_type(0x05, T0, ZERO, 0xfffc), NOP, SPIN, NOP
	};
	for (u32 n = 0; n < std::size(code); n++)
		m.set_ram_word(CODE + 4 * n, code[n]);
	cpu.set_pc(0x80000000 | CODE);

	for (int step = 0; step < 40; step++)
	{
		u32 const pc = cpu.pc_now();
		u64 const before = debug.history_count();
		cpu.run(1);
		ASSERT_EQ(before + 1, debug.history_count()) << "step " << step;
		ASSERT_EQ(pc, debug.history_pc(0)) << "step " << step;
	}
	u64 const before = debug.history_count();
	cpu.run(100);
	EXPECT_EQ(before + 100, debug.history_count());
	EXPECT_EQ(0x80000000U | (CODE + 4 * 8), debug.history_pc(0) & ~4U) << "the spin and its slot";
}

} // namespace psx_code_checks
} // anonymous namespace
