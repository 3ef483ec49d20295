// MOVEC against the control-register matrix of every CPU set (accepted with
// its mask, accepted without effect, or illegal with the MOVEC's own address
// stacked), the CACR cache rule, TC's enable bit, the active stack pointer
// behind ISP and MSP; MOVES with the raw SFC and DFC function codes on the
// bus, its 68020 charges, the privilege violation and the 68010's odd word.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

constexpr u16 MOVEC_TO_RN = 0x4e7a;
constexpr u16 MOVEC_TO_RC = 0x4e7b;
constexpr u32 ILLEGAL = 4;

// a cell of the matrix: the bits a write keeps, ignored (ColdFire's base
// registers) or illegal
constexpr u64 NONE = u64(1) << 32;
constexpr u64 IGNORED = u64(1) << 33;

// the CPU sets of the matrix: 68010; 68020, 68EC020, CPU32; 68030, 68EC030;
// the 68040 family; ColdFire
struct matrix_row { u16 number; u64 set[5]; };
constexpr u64 ALL = 0xffffffff;
const matrix_row matrix[] = {
	{ 0x000, { 7, 7, 7, 7, 7 } },
	{ 0x001, { 7, 7, 7, 7, 7 } },
	{ 0x002, { NONE, 0xf, 0xff1f, ALL, 0xf } },
	{ 0x003, { NONE, NONE, NONE, ALL, NONE } },
	{ 0x004, { NONE, NONE, NONE, ALL, ALL } },
	{ 0x005, { NONE, NONE, NONE, ALL, ALL } },
	{ 0x006, { NONE, NONE, NONE, ALL, ALL } },
	{ 0x007, { NONE, NONE, NONE, ALL, ALL } },
	{ 0x800, { ALL, ALL, ALL, ALL, ALL } },
	{ 0x801, { ALL, ALL, ALL, ALL, ALL } },
	{ 0x802, { NONE, ALL, ALL, ALL, ALL } },
	{ 0x803, { NONE, ALL, ALL, ALL, ALL } },
	{ 0x804, { NONE, ALL, ALL, ALL, ALL } },
	{ 0x805, { NONE, NONE, NONE, ALL, NONE } },
	{ 0x806, { NONE, NONE, NONE, ALL, NONE } },
	{ 0x807, { NONE, NONE, NONE, ALL, NONE } },
	{ 0xc00, { NONE, NONE, NONE, NONE, IGNORED } },
	{ 0xc01, { NONE, NONE, NONE, NONE, IGNORED } },
	{ 0xc04, { NONE, NONE, NONE, NONE, IGNORED } },
	{ 0xc05, { NONE, NONE, NONE, NONE, IGNORED } },
	{ 0xc0c, { NONE, NONE, NONE, NONE, IGNORED } },
	{ 0xc0d, { NONE, NONE, NONE, NONE, IGNORED } },
	{ 0xc0e, { NONE, NONE, NONE, NONE, IGNORED } },
	{ 0xc0f, { NONE, NONE, NONE, NONE, IGNORED } },
	{ 0x008, { NONE, NONE, NONE, NONE, NONE } },
	{ 0x808, { NONE, NONE, NONE, NONE, NONE } },
	{ 0xc02, { NONE, NONE, NONE, NONE, NONE } },
	{ 0xfff, { NONE, NONE, NONE, NONE, NONE } },
};

struct cpu_of_set { device_type type; int set; int cycles_read, cycles_write, cycles_illegal; };
const cpu_of_set cpus[] = {
	{ M68010, 0, 12, 10, 38 },
	{ M68020, 1, 6, 12, 20 }, { M68EC020, 1, 6, 12, 20 }, { FSCPU32, 1, 6, 12, 20 },
	{ M68030, 2, 6, 12, 20 }, { M68EC030, 2, 6, 12, 20 },
	{ M68040, 3, 6, 12, 20 }, { M68EC040, 3, 6, 12, 20 }, { M68LC040, 3, 6, 12, 20 },
	{ MCF5206E, 4, 6, 12, 20 },
};

// a value with bit 15 clear, so TC leaves translation off
constexpr u32 PATTERN = 0x7fff7ffd;

void fresh(m68k_rig &rig)
{
	m68000_base_device &cpu = rig.cpu();
	core::set_sr_noint(cpu, 0x2700);
	core::da_regs(cpu)[15] = m68k_rig::SSP;
	core::vbr(cpu) = 0;
	core::cacr(cpu) = 0;
	core::pmmu_enabled(cpu) = 0;
}

TEST(M68kMovec, EveryRegisterOnEveryCpuSetBothWays)
{
	for (const cpu_of_set &c : cpus)
	{
		m68k_rig rig(c.type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		for (const matrix_row &m : matrix)
		{
			SCOPED_TRACE(std::string(cpu.shortname()) + " control register " + std::to_string(m.number));
			u64 const cell = m.set[c.set];
			// Rn to Rc from D1, then Rc to Rn into A2
			fresh(rig);
			r[1] = PATTERN;
			int const write = rig.exec({ MOVEC_TO_RC, u16(0x1000 | m.number) });
			if (cell == NONE)
			{
				EXPECT_EQ(rig.sled() + 0x100 * ILLEGAL, core::pc(cpu));
				EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 6)) << "the MOVEC's own address";
				EXPECT_EQ(c.cycles_illegal, write);
				fresh(rig);
				r[10] = 0x12345678;
				EXPECT_EQ(c.cycles_illegal, rig.exec({ MOVEC_TO_RN, u16(0xa000 | m.number) }));
				EXPECT_EQ(rig.sled() + 0x100 * ILLEGAL, core::pc(cpu));
				EXPECT_EQ(0x12345678U, r[10]);
				continue;
			}
			EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
			EXPECT_EQ(c.cycles_write, write);
			r[10] = 0x12345678;
			core::da_regs(cpu)[15] = (m.number == 0x804) ? PATTERN : m68k_rig::SSP;
			EXPECT_EQ(c.cycles_read, rig.exec({ MOVEC_TO_RN, u16(0xa000 | m.number) }));
			EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
			EXPECT_EQ((cell == IGNORED) ? 0x12345678U : u32(PATTERN & cell), r[10]);
			EXPECT_EQ(0, core::pmmu_enabled(cpu));
		}
	}
}

TEST(M68kMovec, EdgeCases)
{
	{
		// SFC keeps 3 bits
		m68k_rig rig(M68010);
		m68000_base_device &cpu = rig.cpu();
		core::da_regs(cpu)[0] = 0x1d;
		rig.exec({ MOVEC_TO_RC, 0x0000 });
		EXPECT_EQ(5U, core::sfc(cpu));
		rig.exec({ MOVEC_TO_RN, 0x1000 });
		EXPECT_EQ(5U, core::da_regs(cpu)[1]);
	}
	for (device_type type : { std::cref(M68020), std::cref(M68030), std::cref(M68040) })
	{
		// a CACR write with bit 2 or 3 empties all 128 entries; bit 0 alone does not
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		bool *const valid = core::ic_valid(cpu);
		for (u32 value : { 0xdU, 0x4U, 0x8U, 0x1U })
		{
			std::fill(valid, valid + 128, true);
			core::da_regs(cpu)[0] = value;
			rig.exec({ MOVEC_TO_RC, 0x0002 });
			bool const emptied = value != 1;
			EXPECT_EQ(emptied ? 0 : 128, std::count(valid, valid + 128, true)) << value;
		}
	}
	{
		// MSP and ISP: A7 is the active one
		m68k_rig rig(M68020);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		core::set_sr_noint(cpu, 0x3700);
		r[15] = 0x6000;
		core::sp_bank(cpu)[4] = 0x5000;
		rig.exec({ MOVEC_TO_RN, 0x0803 });
		EXPECT_EQ(0x6000U, r[0]);
		rig.exec({ MOVEC_TO_RN, 0x0804 });
		EXPECT_EQ(0x5000U, r[0]);
		core::set_sr_noint(cpu, 0x2700);
		EXPECT_EQ(0x5000U, r[15]);
		core::sp_bank(cpu)[6] = 0x7000;
		rig.exec({ MOVEC_TO_RN, 0x0804 });
		EXPECT_EQ(0x5000U, r[0]);
		rig.exec({ MOVEC_TO_RN, 0x0803 });
		EXPECT_EQ(0x7000U, r[0]);
		// writing the active one moves A7 itself
		r[1] = 0x4000;
		rig.exec({ MOVEC_TO_RC, 0x1804 });
		EXPECT_EQ(0x4000U, r[15]);
	}
	{
		// TC's bit 15 turns translation on; the transparent windows keep the code reachable
		m68k_rig rig(M68040);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		r[0] = 0x00ffc000;
		rig.exec({ MOVEC_TO_RC, 0x0004 });
		rig.exec({ MOVEC_TO_RC, 0x0006 });
		r[0] = 0x8000;
		rig.exec({ MOVEC_TO_RC, 0x0003 });
		EXPECT_EQ(1, core::pmmu_enabled(cpu));
		EXPECT_EQ(0x8000U, core::mmu_tc(cpu));
		r[0] = 0;
		rig.exec({ MOVEC_TO_RC, 0x0003 });
		EXPECT_EQ(0, core::pmmu_enabled(cpu));
		EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
	}
	{
		// user mode: a privilege violation before the extension word
		m68k_rig rig(M68020);
		m68000_base_device &cpu = rig.cpu();
		core::set_sr_noint(cpu, 0x0000);
		core::sp_bank(cpu)[4] = m68k_rig::SSP;
		rig.exec({ MOVEC_TO_RN, 0x0801 });
		EXPECT_EQ(rig.sled() + 0x800, core::pc(cpu));
		EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 6));
	}
}

// the accesses in the data area, the bus cycles of one access (a long on
// the 16-bit bus) joined again
std::vector<logged_access> data_accesses(const m68k_rig &rig)
{
	std::vector<logged_access> out;
	for (const logged_access &a : rig.log)
	{
		if ((a.address < 0x3000) || (a.address >= 0x4000))
			continue;
		if (!out.empty() && (out.back().dir == a.dir) && (out.back().address + out.back().size == a.address))
			out.back().size += a.size;
		else
			out.push_back(a);
	}
	return out;
}

TEST(M68kMoves, FunctionCodesSizesAndCharges)
{
	struct moves_case
	{
		const char *what;
		std::vector<u16> words;
		char dir;
		offs_t address;
		int size;
		int cycles_020;
		u32 d0_after, a1_after;
	};
	// A0 = $3000 holding $80 $12 $34 $56, A1 = $3010, D0 = $aabbccdd, SFC 5, DFC 3
	const moves_case cases[] = {
		{ "MOVES.B (A0),A1 sign-extends", { 0x0e10, 0x9000 }, 'r', 0x3000, 1, 11, 0xaabbccdd, 0xffffff80 },
		{ "MOVES.B (A0),D0 keeps bits 8-31", { 0x0e10, 0x0000 }, 'r', 0x3000, 1, 11, 0xaabbcc80, 0x3010 },
		{ "MOVES.W (A0),D0", { 0x0e50, 0x0000 }, 'r', 0x3000, 2, 11, 0xaabb8012, 0x3010 },
		{ "MOVES.W (A0),A1", { 0x0e50, 0x9000 }, 'r', 0x3000, 2, 11, 0xaabbccdd, 0xffff8012 },
		{ "MOVES.L (A0),D0", { 0x0e90, 0x0000 }, 'r', 0x3000, 4, 11, 0x80123456, 0x3010 },
		{ "MOVES.W D0,(A1)", { 0x0e51, 0x0800 }, 'w', 0x3010, 2, 9, 0xaabbccdd, 0x3010 },
		{ "MOVES.B D0,(A1)", { 0x0e11, 0x0800 }, 'w', 0x3010, 1, 9, 0xaabbccdd, 0x3010 },
		{ "MOVES.L D0,(A1)", { 0x0e91, 0x0800 }, 'w', 0x3010, 4, 11, 0xaabbccdd, 0x3010 },
		{ "MOVES.L D0,-(A1)", { 0x0ea1, 0x0800 }, 'w', 0x300c, 4, 12, 0xaabbccdd, 0x300c },
		{ "MOVES.W (8,A1),D0", { 0x0e69, 0x0000, 0xfff0 }, 'r', 0x3000, 2, 12, 0xaabb8012, 0x3010 },
		{ "MOVES.B D0,(A7)+ steps 2", { 0x0e1f, 0x0800 }, 'w', 0x3000, 1, 9, 0xaabbccdd, 0x3010 },
	};
	for (device_type type : { std::cref(M68020), std::cref(M68030), std::cref(M68010) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		for (const moves_case &c : cases)
		{
			SCOPED_TRACE(std::string(cpu.shortname()) + " " + c.what);
			rig.poke32(0x3000, 0x80123456);
			r[0] = 0xaabbccdd;
			r[8] = 0x3000;
			r[9] = 0x3010;
			r[15] = 0x3000;
			core::sfc(cpu) = 5;
			core::dfc(cpu) = 3;
			int const cycles = rig.exec(c.words);
			std::vector<logged_access> const data = data_accesses(rig);
			ASSERT_EQ(1U, data.size());
			EXPECT_EQ(c.dir, data[0].dir);
			EXPECT_EQ(c.address, data[0].address);
			EXPECT_EQ(c.size, data[0].size);
			EXPECT_EQ((c.dir == 'r') ? 5 : 3, data[0].fc);
			EXPECT_EQ(c.d0_after, r[0]);
			EXPECT_EQ(c.a1_after, r[9]);
			if (type == M68020)
			{
				EXPECT_EQ(c.cycles_020, cycles);
			}
			if (c.words[0] == 0x0e1f)
			{
				EXPECT_EQ(0x3002U, r[15]);
			}
		}
	}
	{
		// MOVES A1,(A1)+ stores the stepped address
		m68k_rig rig(M68030);
		m68000_base_device &cpu = rig.cpu();
		core::da_regs(cpu)[9] = 0x3010;
		rig.exec({ 0x0e99, 0x9800 });
		EXPECT_EQ(0x3014U, rig.peek32(0x3010));
	}
}

TEST(M68kMoves, PrivilegeAndTheOddWordOnThe68010)
{
	{
		m68k_rig rig(M68030);
		m68000_base_device &cpu = rig.cpu();
		core::set_sr_noint(cpu, 0x0000);
		core::sp_bank(cpu)[4] = m68k_rig::SSP;
		core::da_regs(cpu)[8] = 0x3000;
		EXPECT_EQ(34, rig.exec({ 0x0e50, 0x0000 }));
		EXPECT_EQ(rig.sled() + 0x800, core::pc(cpu));
		EXPECT_EQ(m68k_rig::CODE, rig.peek32(m68k_rig::SSP - 6)) << "the MOVES itself";
		EXPECT_TRUE(data_accesses(rig).empty());
	}
	{
		m68k_rig rig(M68010);
		m68000_base_device &cpu = rig.cpu();
		core::da_regs(cpu)[8] = 0x3001;
		core::sfc(cpu) = 2;
		rig.exec({ 0x0e50, 0x0000 });
		EXPECT_EQ(0x3001U, core::aerr_address(cpu));
		EXPECT_EQ(0x10U, core::aerr_write_mode(cpu));
		EXPECT_EQ(2U, core::aerr_fc(cpu));
		EXPECT_EQ(rig.sled() + 0x300, core::pc(cpu));
		core::set_sr_noint(cpu, 0x2700);
		core::da_regs(cpu)[15] = m68k_rig::SSP;
		core::dfc(cpu) = 6;
		core::da_regs(cpu)[8] = 0x3003;
		rig.exec({ 0x0e90, 0x0800 });
		EXPECT_EQ(0x3003U, core::aerr_address(cpu));
		EXPECT_EQ(0U, core::aerr_write_mode(cpu));
		EXPECT_EQ(6U, core::aerr_fc(cpu));
	}
}

} // anonymous namespace
