// The bit-field instructions on a data register on the recording rig: every
// model case of m68k_alu_reference.py (offsets and widths from registers and
// as immediates) on the 68020 group and ColdFire, registers read before any
// is written, the edge rows, the costs, and the illegal instruction
// on the 68000, SCC68070 and 68010.
#include "m68k_rig.h"

#include <gtest/gtest.h>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

using m68k_test::ccr;

const char *const OPS[8] = { "bftst", "bfextu", "bfchg", "bfexts", "bfclr", "bfffo", "bfset", "bfins" };

u16 opcode_of(const std::string &op, u32 dy)
{
	for (u32 k = 0; k < 8; k++)
		if (op == OPS[k])
			return u16(0xe8c0 | (k << 8) | dy);
	ADD_FAILURE() << "no bit-field operation " << op;
	return 0;
}

// the extension word: Dn, then the offset and the width, each a register
// (true) or an immediate
u16 extension(u32 dn, bool offset_register, u32 offset, bool width_register, u32 width)
{
	return u16((dn << 12) | (offset_register ? 0x800 : 0) | ((offset & 31) << 6) | (width_register ? 0x20 : 0) | (width & 31));
}

struct bitfield_case { std::string op; u32 dy, dn, offset, width, ccr_in, dy_out, dn_out, ccr_out; };

std::vector<bitfield_case> read_bitfield_cases()
{
	return m68k_test::read_model_cases<bitfield_case>("m68k_bitfield_cases.txt", [] (std::istream &file, bitfield_case &c) {
		return bool(file >> c.op >> std::hex >> c.dy >> c.dn >> c.offset >> c.width >> c.ccr_in >> c.dy_out >> c.dn_out >> c.ccr_out >> std::dec);
	});
}

TEST(M68kBitfieldRegister, AgainstTheModel)
{
	std::vector<bitfield_case> const cases = read_bitfield_cases();
	ASSERT_GT(cases.size(), 50000U);
	int failures = 0;
	for (device_type type : { std::cref(M68020), std::cref(M68030), std::cref(M68040), std::cref(FSCPU32), std::cref(MCF5206E) })
	{
		m68k_rig rig(type);
		rig.logging = false;
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		for (std::size_t k = 0; k < cases.size(); k++)
		{
			// the 68020 takes every case, the others a sample
			if ((type != M68020) && (k % 7))
				continue;
			const bitfield_case &c = cases[k];
			// BFxxx D0{D2:D3} with Dn = D1, then the same with the offset and
			// width as immediates (the low five bits of each)
			for (bool const registers : { true, false })
			{
				r[0] = c.dy;
				r[1] = c.dn;
				r[2] = c.offset;
				r[3] = c.width;
				core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
				u16 const ext = registers ? extension(1, true, 2, true, 3) : extension(1, false, c.offset, false, c.width);
				rig.exec({ opcode_of(c.op, 0), ext });
				if ((r[0] != c.dy_out) || (r[1] != c.dn_out) || (ccr(cpu) != c.ccr_out) || (r[2] != c.offset) || (r[3] != c.width)
						|| (core::pc(cpu) != m68k_rig::CODE + 4))
				{
					ADD_FAILURE() << cpu.shortname() << (registers ? " registers " : " immediates ") << c.op << std::hex << " dy " << c.dy
							<< " dn " << c.dn << " {" << c.offset << ":" << c.width << "}: got " << r[0] << " " << r[1] << " ccr "
							<< ccr(cpu) << ", model " << c.dy_out << " " << c.dn_out << " ccr " << c.ccr_out;
					if (++failures > 20)
						return;
				}
			}
		}
	}
}

TEST(M68kBitfieldRegister, EdgeRows)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	struct edge { const char *what; const char *op; u32 d0, d1, d2; u16 ext; u32 d0_after, d1_after, ccr_out; };
	// X set before and kept; V and C set before and cleared
	const edge edges[] = {
		{ "BFEXTU D0{0:32},D1", "bfextu", 0x87654321, 0, 0, extension(1, false, 0, false, 0), 0x87654321, 0x87654321, 0x18 },
		{ "BFEXTS D0{24:8},D1 of $80", "bfexts", 0x80, 0, 0, extension(1, false, 24, false, 8), 0x80, 0xffffff80, 0x18 },
		{ "BFEXTU D0{24:8},D1 of $80", "bfextu", 0x80, 0, 0, extension(1, false, 24, false, 8), 0x80, 0x80, 0x18 },
		{ "BFEXTU D0{28:8},D1: bits 3-0, then 31-28", "bfextu", 0xa0000005, 0, 0, extension(1, false, 28, false, 8), 0xa0000005, 0x5a, 0x10 },
		{ "BFFFO D0{0:32},D1 of 0", "bfffo", 0, 0, 0, extension(1, false, 0, false, 0), 0, 32, 0x14 },
		{ "BFFFO D0{0:32},D1 of 1", "bfffo", 1, 0, 0, extension(1, false, 0, false, 0), 1, 31, 0x10 },
		{ "BFFFO D0{8:8},D1 of $00100000", "bfffo", 0x00100000, 0, 0, extension(1, false, 8, false, 8), 0x00100000, 11, 0x10 },
		{ "BFFFO D0{D2:8},D1 with D2 = 35", "bfffo", 0x10000000, 0, 35, extension(1, true, 2, false, 8), 0x10000000, 3, 0x18 },
		{ "BFFFO D0{D2:8},D1 of 0 with D2 = 35", "bfffo", 0, 0, 35, extension(1, true, 2, false, 8), 0, 11, 0x14 },
		{ "BFEXTU D0{0:D2},D1 with D2 = 0", "bfextu", 0xdeadbeef, 0, 0, extension(1, false, 0, true, 2), 0xdeadbeef, 0xdeadbeef, 0x18 },
		{ "BFEXTU D0{0:D2},D1 with D2 = 32", "bfextu", 0xdeadbeef, 0, 32, extension(1, false, 0, true, 2), 0xdeadbeef, 0xdeadbeef, 0x18 },
		{ "BFEXTU D0{0:D2},D1 with D2 = 33", "bfextu", 0xdeadbeef, 0, 33, extension(1, false, 0, true, 2), 0xdeadbeef, 1, 0x18 },
		{ "BFINS D1,D0{4:8}", "bfins", 0xffffffff, 0x1234565a, 0, extension(1, false, 4, false, 8), 0xf5afffff, 0x1234565a, 0x10 },
		{ "BFINS D1,D0{4:8} of $80", "bfins", 0, 0x80, 0, extension(1, false, 4, false, 8), 0x08000000, 0x80, 0x18 },
		{ "BFINS D1,D0{4:8} of 0", "bfins", 0xffffffff, 0x100, 0, extension(1, false, 4, false, 8), 0xf00fffff, 0x100, 0x14 },
		{ "BFCHG D0{30:4}", "bfchg", 0x80000002, 0, 0, extension(1, false, 30, false, 4), 0x40000001, 0, 0x18 },
		{ "BFCHG D0{30:4} of a zero field", "bfchg", 0x0ffffffc, 0, 0, extension(1, false, 30, false, 4), 0xcfffffff, 0, 0x14 },
		{ "BFTST D0{31:2}", "bftst", 0x80000000, 0, 0, extension(1, false, 31, false, 2), 0x80000000, 0, 0x10 },
		{ "BFSET D0{31:2}", "bfset", 0x00000000, 0, 0, extension(1, false, 31, false, 2), 0x80000001, 0, 0x14 },
		{ "BFCLR D0{31:2}", "bfclr", 0xffffffff, 0, 0, extension(1, false, 31, false, 2), 0x7ffffffe, 0, 0x18 },
	};
	for (const edge &e : edges)
	{
		SCOPED_TRACE(e.what);
		r[0] = e.d0;
		r[1] = e.d1;
		r[2] = e.d2;
		core::set_sr_noint(cpu, 0x2713);
		rig.exec({ opcode_of(e.op, 0), e.ext });
		EXPECT_EQ(e.d0_after, r[0]);
		EXPECT_EQ(e.d1_after, r[1]);
		EXPECT_EQ(e.d2, r[2]);
		EXPECT_EQ(e.ccr_out, ccr(cpu));
	}
}

TEST(M68kBitfieldRegister, RegistersReadBeforeAnyWrite)
{
	m68k_rig rig(M68020);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	// D0 = $0f000024 as field, offset (4), width (4) and Dn: the field is bits
	// 27-24
	struct same { const char *what; const char *op; u32 d0_after; };
	const same cases[] = {
		{ "BFEXTU D0{D0:D0},D0", "bfextu", 0x0000000f },
		{ "BFEXTS D0{D0:D0},D0", "bfexts", 0xffffffff },
		{ "BFFFO D0{D0:D0},D0", "bfffo", 4 },
		{ "BFINS D0,D0{D0:D0}", "bfins", 0x04000024 },
		{ "BFCHG D0{D0:D0}", "bfchg", 0x00000024 },
	};
	for (const same &c : cases)
	{
		SCOPED_TRACE(c.what);
		r[0] = 0x0f000024;
		core::set_sr_noint(cpu, 0x2700);
		rig.exec({ opcode_of(c.op, 0), extension(0, true, 0, true, 0) });
		EXPECT_EQ(c.d0_after, r[0]);
	}
}

TEST(M68kBitfieldRegister, CostsAndModels)
{
	// BFTST, BFEXTU, BFCHG, BFEXTS, BFCLR, BFFFO, BFSET, BFINS on D0, the
	// same on every model that has them whatever the field
	const int costs[8] = { 6, 8, 12, 8, 12, 18, 12, 10 };
	for (device_type type : { std::cref(M68020), std::cref(M68030), std::cref(M68040), std::cref(FSCPU32), std::cref(MCF5206E) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		for (u32 k = 0; k < 8; k++)
			for (u16 const ext : { extension(1, false, 0, false, 0), extension(1, false, 28, false, 8), extension(1, true, 2, true, 3) })
			{
				core::da_regs(cpu)[0] = 0x12345678;
				core::da_regs(cpu)[2] = 0xffffffff;
				core::da_regs(cpu)[3] = 0x21;
				EXPECT_EQ(costs[k], rig.exec({ opcode_of(OPS[k], 0), ext })) << OPS[k];
			}
	}
	// no bit fields before the 68020: the illegal instruction, with D0 kept
	for (device_type type : { std::cref(M68000), std::cref(SCC68070_TEST), std::cref(M68010) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		for (u32 k = 0; k < 8; k++)
		{
			core::da_regs(cpu)[0] = 0x12345678;
			core::da_regs(cpu)[15] = m68k_rig::SSP;
			core::set_sr_noint(cpu, 0x2700);
			rig.exec({ opcode_of(OPS[k], 0), extension(0, false, 4, false, 8) });
			EXPECT_EQ(rig.sled() + 0x100 * 4, core::pc(cpu)) << OPS[k];
			EXPECT_EQ(0x12345678U, core::da_regs(cpu)[0]);
		}
	}
}

} // anonymous namespace
