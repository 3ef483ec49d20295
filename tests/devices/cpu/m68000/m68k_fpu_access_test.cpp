// The FPU's operand accessors as one table, every accessor in every
// addressing mode on a 68030: the value read or written, the register
// steps, the extension words taken, the bytes the data accesses touch (with
// the data function code, PC-relative operands too) and the fatal texts byte
// for byte; and packed decimal stores and loads of random doubles with
// k-factors against m68k_packed_model.py (Python's decimal).
#include "m68k_rig.h"

#include "fatal_error_capture.h"
#include "strformat.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>

namespace {

using m68k_test::core;
using m68k_test::m68k_rig;

enum accessor { READ_8, READ_16, READ_32, READ_64, READ_FPE, DECODE_32, WRITE_8, WRITE_16, WRITE_32, WRITE_64, WRITE_FPE, WRITE_PACK };

struct accessor_row
{
	accessor what;
	const char *name;
	int bytes;
	// per mode, in the order Dn, An, (An), (An)+, -(An), (d16,An), (d8,An,Xn),
	// (xxx).W, (xxx).L, (d16,PC), (d8,PC,Xn), #imm: y served, r the register,
	// f fatal, d fatal with the data in the text
	const char *modes;
};

const accessor_row rows[] = {
	{ READ_8, "READ_EA_8", 1, "rfyyyyyyyyyy" },
	{ READ_16, "READ_EA_16", 2, "rfyyyyyyyyyy" },
	{ READ_32, "READ_EA_32", 4, "rfyyyyyyyyyy" },
	{ READ_64, "READ_EA_64", 8, "ffyyyyyfyyyy" },
	{ READ_FPE, "READ_EA_FPE", 12, "ffyyyyyfyyyf" },
	{ DECODE_32, "DECODE_EA_32", 4, "ffyyfyyyyyff" },
	{ WRITE_8, "WRITE_EA_8", 1, "rdyyyyyfyyff" },
	{ WRITE_16, "WRITE_EA_16", 2, "rdyyyyyfyyff" },
	{ WRITE_32, "WRITE_EA_32", 4, "rryyyyyyyyff" },
	{ WRITE_64, "WRITE_EA_64", 8, "ddyyyyyfyyff" },
	{ WRITE_FPE, "WRITE_EA_FPE", 12, "ffyyyyffffff" },
	{ WRITE_PACK, "WRITE_EA_PACK", 12, "ffyyyfffffff" },
};

// the field of each mode: D1, A2 in the register modes, D3.W as index
constexpr int fields[12] = { 0x01, 0x0a, 0x12, 0x1a, 0x22, 0x2a, 0x32, 0x38, 0x39, 0x3a, 0x3b, 0x3c };
constexpr u32 PC = m68k_rig::CODE;
constexpr u32 A2 = 0x3000;
constexpr u32 D1 = 0x11223344;
constexpr u32 D3 = 0x20;

u8 pattern(u32 a) { return u8(a * 7 + 3); }

// the operand's address in a memory mode and the extension words before it
u32 address_of(int mode, u32 step, std::vector<u16> &words)
{
	switch (mode)
	{
	case 2: case 3: return A2;
	case 4: return A2 - step;
	case 5: words = { 0x0010 }; return A2 + 0x10;
	case 6: words = { 0x3004 }; return A2 + D3 + 4;
	case 7: words = { 0x2000 }; return 0x2000;
	case 8: words = { 0x0000, 0x2100 }; return 0x2100;
	case 9: words = { 0x0100 }; return PC + 0x100;
	case 10: words = { 0x3004 }; return PC + D3 + 4;
	default: return PC;     // the immediate
	}
}

const floatx80 three = { 0x4000, 0xc000000000000000ULL };
const floatx80 one_and_a_half = { 0x3fff, 0xc000000000000000ULL };
constexpr u64 VALUE_64 = 0x0123456789abcdefULL;

u32 write_value(int bytes) { return (bytes == 1) ? 0xa5 : (bytes == 2) ? 0xa55a : 0xa55a1234; }

// what a write of the row leaves in its bytes, big-endian
std::vector<u8> written_bytes(accessor what, int bytes)
{
	std::vector<u8> out;
	auto const put = [&] (u64 v, int n) { for (int i = n - 1; i >= 0; i--) out.push_back(u8(v >> (8 * i))); };
	if (what == WRITE_64)
		put(VALUE_64, 8);
	else if (what == WRITE_FPE)
	{
		put(three.high, 2);
		put(0, 2);
		put(three.low, 8);
	}
	else if (what == WRITE_PACK)
	{
		put(0x00000001, 4);
		put(0x50000000, 4);
		put(0, 4);
	}
	else
		put(write_value(bytes), bytes);
	return out;
}

std::string fatal_expected(const accessor_row &row, int mode, char kind)
{
	int const field = fields[mode];
	bool const extended = (row.what == READ_FPE) || (row.what == WRITE_FPE) || (row.what == WRITE_PACK);
	std::string const prefix = (row.what == DECODE_32) ? "m68k: " : "M68kFPU: ";
	std::string data;
	if (kind == 'd')
		data = (row.what == WRITE_64) ? util::string_format(", data %08X%08X", u32(VALUE_64 >> 32), u32(VALUE_64)) : util::string_format(", data %08X", write_value(row.bytes));
	return util::string_format("%s%s: unhandled mode %d, reg %d%s%s at %08X\n", prefix.c_str(), row.name, field >> 3, field & 7, data.c_str(), extended ? "," : "", PC);
}

// runs one accessor of the row; the result of a read, or 0
u64 run(m68000_base_device &cpu, const accessor_row &row, int ea, floatx80 &extended)
{
	switch (row.what)
	{
	case READ_8: case READ_16: case READ_32: return core::fpu_read(cpu, row.bytes, ea);
	case READ_64: return core::fpu_read_64(cpu, ea);
	case READ_FPE: extended = core::fpu_read_fpe(cpu, ea); return 0;
	case DECODE_32: return core::fpu_decode(cpu, ea);
	case WRITE_8: case WRITE_16: case WRITE_32: core::fpu_write(cpu, row.bytes, ea, write_value(row.bytes)); return 0;
	case WRITE_64: core::fpu_write_64(cpu, ea, VALUE_64); return 0;
	case WRITE_FPE: core::fpu_write_fpe(cpu, ea, three); return 0;
	default: core::fpu_write_pack(cpu, ea, 17, one_and_a_half); return 0;
	}
}

TEST(M68kFpuAccess, EveryAccessorInEveryMode)
{
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	u32 *const r = core::da_regs(cpu);
	for (const accessor_row &row : rows)
	{
		bool const write = row.what >= WRITE_8;
		for (int mode = 0; mode < 12; mode++)
		{
			SCOPED_TRACE(util::string_format("%s in mode %d", row.name, mode));
			char const kind = row.modes[mode];
			for (u32 a = 0x1000; a < 0x3200; a++)
				rig.poke8(a, pattern(a));
			u32 const step = (row.what == DECODE_32) ? 4 : u32(row.bytes);
			std::vector<u16> words;
			u32 const address = address_of(mode, step, words);
			rig.load(PC, words);
			for (int i = 0; i < 8; i++)
				r[i] = r[8 + i] = 0;
			r[1] = D1;
			r[3] = D3;
			r[10] = A2;
			r[15] = m68k_rig::SSP;
			core::ir(cpu) = 0xf200 | u32(fields[mode]);
			core::pc(cpu) = PC;
			core::pref_addr(cpu) = 0xffffffff;
			rig.log.clear();
			floatx80 extended = { };
			if ((kind == 'f') || (kind == 'd'))
			{
				EXPECT_EQ(fatal_expected(row, mode, kind), vexo_test::fatal_text([&] { run(cpu, row, fields[mode], extended); }));
				EXPECT_EQ(A2, r[10]);
				continue;
			}
			u64 const result = run(cpu, row, fields[mode], extended);
			// the extension words: the immediate's as many as its size in words
			u32 const taken = (mode == 11) ? std::max(2U, u32(row.bytes)) : u32(2 * words.size());
			EXPECT_EQ(PC + taken, core::pc(cpu));
			u32 const stepped = (mode == 3) ? A2 + step : (mode == 4) ? A2 - step : A2;
			if (kind == 'r')
			{
				if (mode == 0)
					EXPECT_EQ(write ? write_value(row.bytes) : (D1 & (0xffffffffU >> (32 - 8 * row.bytes))), write ? r[1] : u32(result));
				else
					EXPECT_EQ(write_value(row.bytes), r[10]);
				EXPECT_TRUE(rig.data_log().empty());
				continue;
			}
			EXPECT_EQ(stepped, r[10]);
			if (row.what == DECODE_32)
			{
				EXPECT_EQ(address, u32(result));
				EXPECT_TRUE(rig.data_log().empty());
				continue;
			}
			// an immediate byte is the low byte of its word
			u32 const first = ((mode == 11) && (row.bytes == 1)) ? address + 1 : address;
			// the bytes the data accesses touched, all with the data function code
			std::set<u32> touched, expected;
			for (const m68k_test::logged_access &a : rig.log)
			{
				EXPECT_EQ(((a.fc & 3) == 1) ? 5 : 6, a.fc) << std::hex << a.address;
				if ((a.fc & 3) == 1)
					for (int i = 0; i < a.size; i++)
						touched.insert(a.address + i);
			}
			if (mode != 11)
				for (u32 i = 0; i < u32(row.bytes); i++)
					if ((row.what != READ_FPE) || (i < 2) || (i >= 4))
						expected.insert(first + i);
			EXPECT_EQ(expected, touched);
			if (write)
			{
				std::vector<u8> const want = written_bytes(row.what, row.bytes);
				for (u32 i = 0; i < want.size(); i++)
					EXPECT_EQ(want[i], rig.peek8(first + i)) << i;
				continue;
			}
			u64 memory = 0;
			for (u32 i = 0; i < std::min(8U, u32(row.bytes)); i++)
				memory = (memory << 8) | rig.peek8(((row.what == READ_FPE) ? first + 4 : first) + i);
			if (row.what == READ_FPE)
			{
				EXPECT_EQ(rig.peek16(first), extended.high);
				EXPECT_EQ(memory, extended.low);
			}
			else
				EXPECT_EQ(memory, result);
		}
	}
	// (xxx).W with 0x8000 is 0xffff8000
	rig.load(PC, { 0x8000 });
	core::pc(cpu) = PC;
	core::pref_addr(cpu) = 0xffffffff;
	EXPECT_EQ(0xffff8000U, core::fpu_decode(cpu, 0x38));
}

struct packed_case
{
	u64 bits;
	int k;
	u32 first, second, third;
	u64 loaded;
};

TEST(M68kFpuAccess, PackedDecimalEqualsTheDecimalModel)
{
	std::vector<packed_case> const cases = m68k_test::read_model_cases<packed_case>("m68k_packed_cases.txt", [] (std::istream &in, packed_case &c) {
		return bool(in >> std::hex >> c.bits >> std::dec >> c.k >> std::hex >> c.first >> c.second >> c.third >> c.loaded);
	});
	ASSERT_GT(cases.size(), 9000U);
	m68k_rig rig(M68030);
	m68000_base_device &cpu = rig.cpu();
	int wrong = 0;
	for (const packed_case &c : cases)
	{
		// FMOVE.P FP0,(A0){#k}, then FMOVE.P (A0),FP1
		core::fpr(cpu)[0] = m68k_test::x80(std::bit_cast<double>(c.bits));
		core::da_regs(cpu)[8] = 0x3000;
		rig.exec({ 0xf210, u16(0x6c00 | (c.k & 0x7f)) });
		u32 const got[3] = { rig.peek32(0x3000), rig.peek32(0x3004), rig.peek32(0x3008) };
		rig.exec({ 0xf210, 0x4c80 });
		floatx80 const loaded = core::fpr(cpu)[1];
		floatx80 const want = m68k_test::x80(std::bit_cast<double>(c.loaded));
		bool const ok = (got[0] == c.first) && (got[1] == c.second) && (got[2] == c.third) && (loaded.high == want.high) && (loaded.low == want.low);
		if (!ok && (++wrong <= 10))
			ADD_FAILURE() << util::string_format("%.17g k %d: %08x %08x %08x, model %08x %08x %08x; loaded %04x %016x, model %04x %016x",
					std::bit_cast<double>(c.bits), c.k, got[0], got[1], got[2], c.first, c.second, c.third, loaded.high, loaded.low, want.high, want.low);
	}
	EXPECT_EQ(0, wrong);
}

} // anonymous namespace
