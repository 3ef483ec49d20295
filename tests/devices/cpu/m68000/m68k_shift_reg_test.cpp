// The shifts and rotates of a data register on the recording rig: every kind
// and size by count registers of 0 to 64 and 0x41 against
// m68k_alu_reference.py's one-place-at-a-time shifter on the 68000,
// SCC68070, 68010, 68020 and ColdFire columns, the charge of every
// row on every column, the opcode's counts and LSR.W (xxx).W.
#include "m68k_rig.h"
#include "m68k_rows.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;
using m68k_test::opcode_row;

using m68k_test::ccr;

// The position here is the column number k, which also selects opcode_row's cycles[k] and
// has_column(k) and the entry in per_count, so these must stay in one order.
const std::remove_reference_t<device_type> *const column_types[8] = {
	&M68000, &SCC68070_TEST, &M68010, &M68020, &M68030, &M68040, &FSCPU32, &MCF5206E };
// Clocks added for each place shifted, by column: a shift by 5 adds 10 on the 68000 and 15 on the
// SCC68070.
constexpr int per_count[8] = { 2, 3, 2, 1, 1, 1, 1, 1 };

// OP.size Dx,Dy or OP.size #count,Dy
u16 opcode_of(const std::string &op, int size, bool count_register, u32 field, u32 dy)
{
	// The order encodes the opcode: bit 0 of k becomes bit 8 (left), k >> 1 becomes bits 4-3 (the
	// kind). ASL.B #2,D3 gives 0xe000 + 0x400 + 0x100 + 3 = 0xe503.
	const char *const names[8] = { "asr", "asl", "lsr", "lsl", "roxr", "roxl", "ror", "rol" };
	for (u32 k = 0; k < 8; k++)
		if (op == names[k])
			return u16(0xe000 | (field << 9) | ((k & 1) << 8) | ((size == 1 ? 0 : size == 2 ? 1 : 2) << 6)
					| (count_register ? 0x20 : 0) | ((k >> 1) << 3) | dy);
	throw std::runtime_error("no shift " + op);
}

// the row serving a word on a column
const opcode_row &row_of(const std::vector<opcode_row> &rows, u16 word, int k)
{
	// The loop has no break, so the last match wins; the rows must have been through
	// sort_dispatch_order first. The result refers into the caller's vector.
	const opcode_row *found = nullptr;
	for (const opcode_row &r : rows)
		if (((word & r.mask) == r.match) && r.has_column(k))
			found = &r;
	if (!found)
		throw std::runtime_error("no row");
	return *found;
}

// size is in bytes (1, 2 or 4). s and result hold the operand's own bits; the test adds what lies
// above them.
struct shift_case { std::string op; int size; u32 s, count, ccr_in, result, ccr_out; };

TEST(M68kShiftRegister, AgainstTheModel)
{
	std::string const path = std::string(m68k_test::program_directory) + "/m68k_shift_reg_cases.txt";
	std::ifstream file(path);
	ASSERT_TRUE(file.good()) << path;
	std::vector<shift_case> cases;
	shift_case c;
	// The manipulators stick to the stream, so std::dec at the end restores decimal for the next
	// size. A count written 41 is read as 0x41.
	while (file >> c.op >> c.size >> std::hex >> c.s >> c.count >> c.ccr_in >> c.result >> c.ccr_out >> std::dec)
		cases.push_back(c);
	// Reading stops at the first field that fails to parse; this floor catches an empty or cut-off
	// file, which would otherwise pass with few cases or none.
	ASSERT_GT(cases.size(), 300000U);
	std::vector<opcode_row> rows = m68k_test::read_opcode_rows();
	m68k_test::sort_dispatch_order(rows);
	for (int k : { 0, 1, 2, 3, 7 })
	{
		m68k_rig rig(*column_types[k]);
		rig.logging = false;
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		int failures = 0;
		// Base cycles by opcode word, -1 meaning not looked up yet, because row_of scans the whole
		// table. The cache is made anew per column since it holds that column's cycles.
		std::vector<int> base(0x10000, -1);
		for (const shift_case &t : cases)
		{
			// OP.size D1,D6 with the bits above the operand set in D6
			u32 const above = (t.size == 4) ? 0 : (0xa5a5a5a5 & ~((1U << (8 * t.size)) - 1));
			// A byte operand 0x81 makes D6 0xa5a5a581, and the upper 0xa5a5a5 must survive. Size 4
			// is a case apart because 1U << 32 is undefined.
			r[6] = above | t.s;
			r[1] = t.count;
			core::set_sr_noint(cpu, 0x2700 | t.ccr_in);
			u16 const word = opcode_of(t.op, t.size, true, 1, 6);
			int const cycles = rig.exec({ word });
			if (base[word] < 0)
				base[word] = row_of(rows, word, k).cycles[k];
			// The charge follows the count modulo 64, not the operand size: a byte shifted by 40
			// on the 68000 pays 80 clocks beyond the base.
			int const charged = base[word] + per_count[k] * int(t.count & 63);
			if ((r[6] != (above | t.result)) || (ccr(cpu) != t.ccr_out) || (cycles != charged) || (r[1] != t.count))
			{
				ADD_FAILURE() << cpu.shortname() << " " << t.op << "." << t.size << std::hex << " s " << t.s << " by " << t.count
						<< " ccr " << t.ccr_in << ": got " << r[6] << " ccr " << ccr(cpu) << std::dec << " in " << cycles
						<< std::hex << ", model " << (above | t.result) << " ccr " << t.ccr_out << std::dec << " in " << charged;
				if (++failures > 20)
					return;
			}
		}
	}
}

TEST(M68kShiftRegister, EveryRowChargesByTheCountOnEveryColumn)
{
	std::vector<opcode_row> rows = m68k_test::read_opcode_rows();
	m68k_test::sort_dispatch_order(rows);
	for (int k = 0; k < 8; k++)
	{
		m68k_rig rig(*column_types[k]);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		SCOPED_TRACE(cpu.shortname());
		int seen = 0;
		for (const opcode_row &row : rows)
		{
			// 0xc0 in the size field marks the memory forms, left out here. Mask 0xf1f8 leaves
			// bits 11-9 (count) and 2-0 (Dy) free.
			bool const register_form = ((row.match & 0xf000) == 0xe000) && ((row.match & 0xc0) != 0xc0) && (row.mask == 0xf1f8);
			if (!register_form)
				continue;
			SCOPED_TRACE(row.name);
			seen++;
			if (row.match & 0x20)
			{
				// D2 counts: 0 charges nothing, 64 is 0, 0x41 is 1
				for (u32 const count : { 0U, 1U, 8U, 40U, 63U, 64U, 0x41U, 0xffffffffU })
				{
					r[2] = count;
					EXPECT_EQ(row.cycles[k] + per_count[k] * int(count & 63), rig.exec({ u16(row.match | (2 << 9) | 3) })) << count;
				}
			}
			else
			{
				// the field 0 means 8
				for (u32 field = 0; field < 8; field++)
					EXPECT_EQ(row.cycles[k] + per_count[k] * int(field ? field : 8), rig.exec({ u16(row.match | (field << 9) | 3) })) << field;
			}
		}
		// 4 kinds x 2 directions x 3 sizes x 2 count sources; without this, a filter matching
		// nothing would pass.
		EXPECT_EQ(48, seen);
	}
}

TEST(M68kShiftRegister, OpcodeCounts)
{
	m68k_rig rig;
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	struct imm_case { const char *what; std::string op; int size; u32 field; u32 d3; u32 ccr_in; u32 d3_out; u32 ccr_out; int cycles; };
	// In the last case the 1 enters X on the first step and bit 31 on the second, then moves down
	// six more places to bit 25: 0x02000000.
	const imm_case cases[] = {
		{ "ASL.B #2 of 0xC0", "asl", 1, 2, 0xc0, 0x00, 0x00, 0x17, 6 + 4 },
		{ "ASL.B #1 of 0x40", "asl", 1, 1, 0x40, 0x00, 0x80, 0x0a, 6 + 2 },
		{ "ASL.B #1 of 0xC0", "asl", 1, 1, 0xc0, 0x00, 0x80, 0x19, 6 + 2 },
		{ "ASR.B #1 of 0x81", "asr", 1, 1, 0x81, 0x00, 0xc0, 0x19, 6 + 2 },
		{ "LSL.L #8 of 0x12345678", "lsl", 4, 0, 0x12345678, 0x00, 0x34567800, 0x00, 8 + 16 },
		{ "ASR.B #8 of 0x80", "asr", 1, 0, 0x80, 0x00, 0xff, 0x19, 6 + 16 },
		{ "ROR.B #8 of 0x81 keeps X", "ror", 1, 0, 0x81, 0x10, 0x81, 0x19, 6 + 16 },
		{ "ROXL.W #1 of 0x8000 with X", "roxl", 2, 1, 0x8000, 0x10, 0x0001, 0x11, 6 + 2 },
		{ "ROXR.L #8 of 1 without X", "roxr", 4, 0, 0x00000001, 0x00, 0x02000000, 0x00, 8 + 16 },
	};
	for (const imm_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		r[3] = c.d3;
		core::set_sr_noint(cpu, 0x2700 | c.ccr_in);
		EXPECT_EQ(c.cycles, rig.exec({ opcode_of(c.op, c.size, false, c.field, 3) }));
		EXPECT_EQ(c.d3_out, r[3]);
		EXPECT_EQ(c.ccr_out, ccr(cpu));
	}
}

TEST(M68kShiftRegister, LsrWordAbsoluteShort)
{
	for (device_type type : { std::cref(M68000), std::cref(M68020) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		SCOPED_TRACE(cpu.shortname());
		rig.poke16(0x3000, 0x8001);
		// N starts set so that the old flags (0x08) at the write can be told from the final X and
		// C (0x11).
		core::set_sr_noint(cpu, 0x2708);
		// LSR.W ($3000).W: read, write, then the flags
		rig.exec({ 0xe2f8, 0x3000 });
		std::vector<m68k_test::logged_access> const data = rig.data_log();
		ASSERT_EQ(2U, data.size());
		EXPECT_EQ('r', data[0].dir);
		EXPECT_EQ('w', data[1].dir);
		EXPECT_EQ(0x3000U, data[1].address);
		EXPECT_EQ(0x08U, data[1].sr & 0x1f);
		EXPECT_EQ(0x4000U, rig.peek16(0x3000));
		EXPECT_EQ(0x11U, ccr(cpu));
	}
}

} // anonymous namespace
