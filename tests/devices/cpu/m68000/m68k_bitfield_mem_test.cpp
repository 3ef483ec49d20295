// The bit-field instructions on memory, on the recording rig: random fields
// of every span against a bit-by-bit reference written here from the
// instructions' rules (the field's bits, the results and flags, and exactly
// the accesses the span's class makes), and the listed edge cases with the
// addressing forms.
#include "m68k_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using m68k_test::core;
using m68k_test::logged_access;
using m68k_test::m68k_rig;

using m68k_test::ccr;

// The order is the encoding: the value goes into opcode bits 8-10, so INS = 7 turns 0xe8d0 into
// 0xefd0. op_names is indexed by the same value and must keep the same order.
enum op { TST, EXTU, CHG, EXTS, CLR, FFO, SET, INS };
const char *const op_names[8] = { "bftst", "bfextu", "bfchg", "bfexts", "bfclr", "bfffo", "bfset", "bfins" };

// A logged access cut down to direction, address and size, the parts predicted here; the defaulted
// comparison lets whole vectors be compared with EXPECT_EQ.
struct access { char dir; offs_t address; int size; bool operator==(const access &) const = default; };

// GoogleTest finds this by argument-dependent lookup and prints a mismatch as, for example, "r
// 3003/4" instead of raw bytes.
void PrintTo(const access &a, std::ostream *os) { *os << a.dir << ' ' << std::hex << a.address << '/' << a.size; }

// the accesses of an instruction on a field whose span is s, first byte at a
std::vector<access> accesses_of(int o, u32 a, u32 s)
{
	// The span s is the field's bit offset within its first byte plus its width. BFTST, BFCHG,
	// BFCLR and BFSET start with a long whatever the span; the extracts and BFINS pick a byte,
	// word or long, and BFFFO a word or long. A span of exactly 8 already needs a word, so {0:8}
	// reads two bytes.
	bool const writes = (o == CHG) || (o == CLR) || (o == SET) || (o == INS);
	int size = 4;
	if ((o == EXTU) || (o == EXTS) || (o == INS))
		size = (s <= 7) ? 1 : (s <= 15) ? 2 : 4;
	else if (o == FFO)
		size = (s <= 15) ? 2 : 4;
	std::vector<access> out = { { 'r', a, size } };
	if (writes)
		out.push_back({ 'w', a, size });
	// The largest span is 7 + 32 = 39 bits, so one byte after the long is enough. The long is
	// written back before that fifth byte is read, and the order of the list matters to the
	// comparison.
	if (s > 32)
	{
		out.push_back({ 'r', a + 4, 1 });
		if (writes)
			out.push_back({ 'w', a + 4, 1 });
	}
	return out;
}

// the bus cycles of those accesses on a 32-bit bus, which splits them at long boundaries
std::vector<access> bus_cycles(const std::vector<access> &accesses)
{
	std::vector<access> out;
	for (const access &a : accesses)
	{
		offs_t at = a.address;
		int left = a.size;
		while (left > 0)
		{
			// A piece ends at the next long boundary at the latest: a long at 0x3003 becomes one
			// byte at 0x3003 and three at 0x3004, while a word at 0x3001 stays whole.
			int const piece = std::min<int>(left, 4 - int(at & 3));
			out.push_back({ a.dir, at, piece });
			at += piece;
			left -= piece;
		}
	}
	return out;
}

struct outcome { std::vector<u8> memory; u32 dn; bool n, z; };

// bit i of the field (0 first) lies at bit offset + i from the top of the byte at ea
outcome reference(int o, std::vector<u8> memory, u32 base, u32 ea, s32 offset, u32 width, u32 dn)
{
	// Division in C++ truncates toward zero, so negative positions are floored by hand. Position
	// -3 gives floor8 = -1 and bit = 7 - 5 = 2, which is bit 2 of the byte before ea. Subtracting
	// base turns the address into an index into memory.
	auto const locate = [&] (u32 i, u32 &byte, int &bit) {
		s64 const position = s64(offset) + i;
		s64 const floor8 = (position >= 0) ? position / 8 : -((-position + 7) / 8);
		byte = ea + u32(floor8) - base;
		bit = 7 - int(position - 8 * floor8);
	};
	u32 field = 0;
	for (u32 i = 0; i < width; i++)
	{
		u32 byte; int bit;
		locate(i, byte, bit);
		field = (field << 1) | ((memory[byte] >> bit) & 1);
	}
	// N and Z come from the field as it was before any change, and memory and Dn start as
	// unchanged copies; the code below replaces only what the operation alters.
	outcome r{ memory, dn, bool(field >> (width - 1)), field == 0 };
	for (u32 i = 0; i < width; i++)
	{
		u32 byte; int bit;
		locate(i, byte, bit);
		u8 &m = r.memory[byte];
		if (o == CHG)
			m ^= u8(1 << bit);
		else if (o == CLR)
			m &= u8(~(1 << bit));
		else if (o == SET)
			m |= u8(1 << bit);
		else if (o == INS)
			m = u8((m & ~(1 << bit)) | (((dn >> (width - 1 - i)) & 1) << bit));
	}
	if (o == EXTU)
		r.dn = field;
	else if (o == EXTS)
		r.dn = (field >> (width - 1)) ? (field | ~u32((u64(1) << width) - 1)) : field;
	else if (o == FFO)
	{
		// Counts the zeros ahead of the first set bit and stops at width for an empty field. The
		// whole signed offset is added, not its low bits, so offset -1 with four zero bits gives
		// 3.
		u32 count = 0;
		while ((count < width) && !((field >> (width - 1 - count)) & 1))
			count++;
		r.dn = u32(offset) + count;
	}
	else if (o == INS)
	{
		// BFINS takes its flags from the inserted bits, not from the old field: Dn = 0x18 at width
		// 4 inserts 8, so N is set.
		u32 const low = u32(dn & ((u64(1) << width) - 1));
		r.n = (low >> (width - 1)) & 1;
		r.z = low == 0;
	}
	return r;
}

TEST(M68kBitFieldMemory, RandomFieldsAgainstTheReference)
{
	constexpr u32 BASE = 0x3000;
	constexpr u32 BYTES = 64;
	// The fixed seed makes every run draw the same fields, so a failure can be repeated.
	std::mt19937 random(78);
	for (device_type type : { std::cref(M68020), std::cref(M68040), std::cref(MCF5206E) })
	{
		m68k_rig rig(type);
		m68000_base_device &cpu = rig.cpu();
		u32 *const r = core::da_regs(cpu);
		int spans[4] = { };
		for (int i = 0; i < 3000; i++)
		{
			int const o = i % 8;
			std::vector<u8> memory(BYTES);
			for (u8 &b : memory)
				b = u8(random());
			bool const register_offset = random() & 1;
			bool const register_width = random() & 1;
			// A register offset runs from -64 to 64, an immediate one from 0 to 31. With ea 24 to
			// 39 bytes into the buffer, fields lie between bytes 16 and 50, inside the 64 that
			// reference() can index.
			s32 const offset = register_offset ? s32(random() % 129) - 64 : s32(random() % 32);
			// the width register's low 5 bits, 0 meaning 32; 33 and 0xffffffff as 1 and 31
			u32 const width_value = (i % 17 == 0) ? 33 : (i % 19 == 0) ? 0xffffffff : u32(random() % 64);
			u32 const width = register_width ? (((width_value & 31) == 0) ? 32 : (width_value & 31)) : ((width_value & 31) ? (width_value & 31) : 32);
			u32 const ea = BASE + 24 + (random() % 16);
			u32 const dn = u32(random());
			u32 const flags = random() & 0x1f;
			for (u32 k = 0; k < BYTES; k++)
				rig.poke8(BASE + k, memory[k]);
			r[1] = dn;
			r[2] = u32(offset);
			r[3] = width_value;
			r[8] = ea;
			core::set_sr_noint(cpu, 0x2700 | flags);
			// Bits 15-12 name D1. 0x0800 takes the offset from D2 and 0x20 the width from D3;
			// otherwise both are immediates, so {4:8} gives 0x1000 + 0x100 + 8 = 0x1108.
			u16 const ext = u16(0x1000 | (register_offset ? (0x0800 | (2 << 6)) : (u32(offset) << 6)) | (register_width ? (0x20 | 3) : (width_value & 31)));
			u16 const opcode = u16(0xe8d0 | (o << 8));
			SCOPED_TRACE(std::string(cpu.shortname()) + " " + op_names[o] + " offset " + std::to_string(offset) + " width " + std::to_string(width)
					+ " ea " + std::to_string(ea));
			int const cycles = rig.exec({ opcode, ext });
			s32 const floor8 = (offset >= 0) ? offset / 8 : -((-offset + 7) / 8);
			u32 const a = ea + u32(floor8);
			// Offset -3 with width 8 starts one byte below ea, at bit 5 from its top, so the span
			// is 5 + 8 = 13 and an extract reads a word.
			u32 const span = u32(offset - 8 * floor8) + width;
			spans[(span <= 7) ? 0 : (span <= 15) ? 1 : (span <= 32) ? 2 : 3]++;
			outcome const want = reference(o, memory, BASE, ea, offset, width, dn);
			std::vector<access> seen;
			for (const logged_access &l : rig.data_log())
				seen.push_back({ l.dir, l.address, l.size });
			EXPECT_EQ(bus_cycles(accesses_of(o, a, span)), seen);
			// The whole buffer is compared, so a write that spills onto a neighbouring bit or byte
			// shows up too.
			for (u32 k = 0; k < BYTES; k++)
				ASSERT_EQ(want.memory[k], rig.peek8(BASE + k)) << "byte " << k;
			bool const writes_dn = (o == EXTU) || (o == EXTS) || (o == FFO);
			EXPECT_EQ(writes_dn ? want.dn : dn, r[1]);
			// Only X survives from the random flags; V and C must come out clear and N and Z as
			// the reference has them.
			EXPECT_EQ((flags & 0x10) | (want.n ? 8 : 0) | (want.z ? 4 : 0), ccr(cpu));
			EXPECT_EQ(m68k_rig::CODE + 4, core::pc(cpu));
			static const int bases[8] = { 17, 19, 24, 19, 24, 32, 24, 21 };
			// The cost depends on the operation and not on the field, and ColdFire takes four
			// cycles less for each.
			EXPECT_EQ((type == MCF5206E) ? bases[o] - 4 : bases[o], cycles);
		}
		// Guards the random draw itself: without it a span class could go almost unvisited while
		// the checks above still passed.
		for (int s : spans)
			EXPECT_GT(s, 100) << "every span class is reached";
	}
}

TEST(M68kBitFieldMemory, EdgeCasesAndForms)
{
	// accesses lists whole accesses, which bus_cycles() splits before the comparison. An empty
	// after means that memory is not checked for that row.
	struct edge
	{
		const char *what;
		std::vector<u16> words;
		std::vector<u8> before;     // at $3000
		u32 d1, d2;
		std::vector<access> accesses;
		u32 d1_after;
		u32 nz;                     // CCR's N and Z
		std::vector<u8> after;
	};
	// A0 = $3004 (so a negative offset reaches $3003), A1 = $3000
	const edge cases[] = {
		{ "BFEXTU (A1){4:8},D1", { 0xe9d1, 0x1108 }, { 0x12, 0x34 }, 0, 0, { { 'r', 0x3000, 2 } }, 0x23, 0, { } },
		{ "BFEXTS (A1){0:4},D1", { 0xebd1, 0x1004 }, { 0xf0 }, 0, 0, { { 'r', 0x3000, 1 } }, 0xffffffff, 8, { } },
		{ "BFEXTU (A1){0:4},D1", { 0xe9d1, 0x1004 }, { 0xf0 }, 0, 0, { { 'r', 0x3000, 1 } }, 15, 8, { } },
		{ "BFFFO (A1){0:8},D1 on $10", { 0xedd1, 0x1008 }, { 0x10 }, 0, 0, { { 'r', 0x3000, 2 } }, 3, 0, { } },
		{ "BFFFO (A1){0:8},D1 on 0", { 0xedd1, 0x1008 }, { 0x00 }, 0, 0, { { 'r', 0x3000, 2 } }, 8, 4, { } },
		{ "BFFFO (A0){D2:8},D1, D2 = -3", { 0xedd0, 0x1888 }, { 0, 0, 0, 0x02, 0x00 }, 0, u32(-3), { { 'r', 0x3003, 2 } }, u32(-3 + 1), 0, { } },
		{ "BFSET (A1){28:8}", { 0xeed1, 0x0708 }, { 0, 0, 0, 0, 0 }, 0, 0, { { 'r', 0x3003, 4 }, { 'w', 0x3003, 4 } }, 0, 4, { 0, 0, 0, 0x0f, 0xf0 } },
		{ "BFCLR (A1){7:32}", { 0xecd1, 0x01c0 }, { 0xff, 0xff, 0xff, 0xff, 0xff }, 0, 0,
			{ { 'r', 0x3000, 4 }, { 'w', 0x3000, 4 }, { 'r', 0x3004, 1 }, { 'w', 0x3004, 1 } }, 0, 8, { 0xfe, 0, 0, 0, 0x01 } },
		{ "BFEXTU (A1){31:32},D1", { 0xe9d1, 0x17c0 }, { 0, 0, 0, 0x01, 0x23, 0x45, 0x67, 0x80 }, 0, 0,
			{ { 'r', 0x3003, 4 }, { 'r', 0x3007, 1 } }, 0x91a2b3c0, 8, { } },
		{ "BFINS D1,(A1){0:32}", { 0xefd1, 0x1000 }, { 0, 0, 0, 0 }, 0x80000001, 0, { { 'r', 0x3000, 4 }, { 'w', 0x3000, 4 } }, 0x80000001, 8, { 0x80, 0, 0, 1 } },
		{ "BFINS D1,(A1){2:4}, D1 = $18", { 0xefd1, 0x1084 }, { 0xc3 }, 0x18, 0, { { 'r', 0x3000, 1 }, { 'w', 0x3000, 1 } }, 0x18, 8, { 0xe3 } },
		{ "BFEXTU (A1){0:D2},D1, D2 = 32", { 0xe9d1, 0x1022 }, { 0x12, 0x34, 0x56, 0x78 }, 0, 32, { { 'r', 0x3000, 4 } }, 0x12345678, 0, { } },
		{ "BFEXTU (A1){0:D2},D1, D2 = 0", { 0xe9d1, 0x1022 }, { 0x12, 0x34, 0x56, 0x78 }, 0, 0, { { 'r', 0x3000, 4 } }, 0x12345678, 0, { } },
		{ "BFEXTU (A1){0:D2},D1, D2 = 33", { 0xe9d1, 0x1022 }, { 0x92 }, 0, 33, { { 'r', 0x3000, 1 } }, 1, 8, { } },
		{ "BFFFO (A0){D2:4},D1 on 0 wraps, D2 = -1", { 0xedd0, 0x1884 }, { }, 0, 0xffffffff, { { 'r', 0x3003, 2 } }, 3, 4, { } },
		{ "BFTST (8,A1){0:8}", { 0xe8e9, 0x0008, 0x0008 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0x80 }, 0, 0, { { 'r', 0x3008, 4 } }, 0, 8, { } },
		{ "BFTST ($3002).W{4:4}", { 0xe8f8, 0x0104, 0x3002 }, { 0, 0, 0x0f }, 0, 0, { { 'r', 0x3002, 4 } }, 0, 8, { } },
		{ "BFCHG ($3000).L{0:8}", { 0xeaf9, 0x0008, 0x0000, 0x3000 }, { 0x0f }, 0, 0, { { 'r', 0x3000, 4 }, { 'w', 0x3000, 4 } }, 0, 0, { 0xf0 } },
		{ "BFEXTS (0,A1,D2.W){0:8},D1", { 0xebf1, 0x1008, 0x2000 }, { 0, 0x81 }, 0, 1, { { 'r', 0x3001, 2 } }, 0xffffff81, 8, { } },
	};
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	for (const edge &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Bytes not listed in before are zeroed, so nothing is left over from the previous row,
		// and the row with an empty list searches a field of zeros.
		for (u32 k = 0; k < 16; k++)
			rig.poke8(0x3000 + k, (k < c.before.size()) ? c.before[k] : 0);
		r[1] = c.d1;
		r[2] = c.d2;
		r[8] = 0x3004;
		r[9] = 0x3000;
		// V and C go, X stays
		core::set_sr_noint(cpu, 0x2713);
		rig.exec(c.words);
		std::vector<access> seen;
		for (const logged_access &l : rig.data_log())
			seen.push_back({ l.dir, l.address, l.size });
		// For {31:32} the field starts at the last bit of 0x3003 and spans 39 bits: a long there
		// and a byte at 0x3007, seen on the bus as 1, 3 and 1 bytes.
		EXPECT_EQ(bus_cycles(c.accesses), seen);
		EXPECT_EQ(c.d1_after, r[1]);
		EXPECT_EQ(0x10 | c.nz, ccr(cpu));
		for (u32 k = 0; k < c.after.size(); k++)
			EXPECT_EQ(c.after[k], rig.peek8(0x3000 + k)) << k;
		EXPECT_EQ(m68k_rig::CODE + 2 * c.words.size(), core::pc(cpu));
	}
	{
		// the PC-relative forms read through the data path with the data function code
		core::set_sr_noint(cpu, 0x2700);
		// The displacement is the third word, after the extension word, so its base is CODE + 4
		// and adding 0x10 gives CODE + 0x14. The top bit stored there is what sets N.
		rig.poke32(m68k_rig::CODE + 0x14, 0x80000000);
		rig.exec({ 0xe8fa, 0x0008, 0x0010 });
		// Asserted rather than expected, because the lines below index the first entry.
		ASSERT_EQ(1U, rig.data_log().size());
		EXPECT_EQ(5, rig.data_log()[0].fc);
		EXPECT_EQ(m68k_rig::CODE + 0x14, rig.data_log()[0].address);
		EXPECT_EQ(8U, ccr(cpu));
	}
}

} // anonymous namespace
