// The FPU unit's routines that the F-line handlers enter: the condition
// predicates, the operand accessors of every effective address, the
// extended and packed decimal memory formats, the general arithmetic,
// the control-register moves, FMOVEM, and FSAVE/FRESTORE with their frames.
// Each instruction runs under its own CPU's FPCR rounding (floatx80_rounding);
// nothing of it outlives the instruction.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr u32 FPSR_N = 0x08000000;
constexpr u32 FPSR_Z = 0x04000000;
constexpr u32 FPSR_I = 0x02000000;
constexpr u32 FPSR_NAN = 0x01000000;
constexpr u32 FPSR_CONDITIONS = 0x0f000000;

} // anonymous namespace

bool m68000_base_device::TEST_CONDITION(int condition)
{
	if ((condition < 0) || (condition > 31))
		m68ki_fpu_unhandled("M68kFPU: test_condition: unhandled condition %02X\n", condition);
	bool const n = m_fpsr & FPSR_N;
	bool const z = m_fpsr & FPSR_Z;
	bool const nan = m_fpsr & FPSR_NAN;
	switch (condition & 15)
	{
	case 0: return false;
	case 1: return z;
	case 2: return !(nan || z || n);
	case 3: return z || !(nan || n);
	case 4: return n && !(nan || z);
	case 5: return z || (n && !nan);
	case 6: return !(nan || z);
	case 7: return !nan;
	case 8: return nan;
	case 9: return nan || z;
	case 10: return nan || !(n || z);
	case 11: return nan || z || !n;
	case 12: return nan || (n && !z);
	case 13: return nan || z || n;
	case 14: return !z;
	default: return true;
	}
}

namespace {

// the store modes of the effective-address field, by the mode table's columns
constexpr u32 STORE_AI = 1 << 2, STORE_PI = 1 << 3, STORE_PD = 1 << 4, STORE_DI = 1 << 5, STORE_IX = 1 << 6;
constexpr u32 STORE_AW = 1 << 7, STORE_AL = 1 << 8, STORE_PCDI = 1 << 9;
constexpr u32 STORE_MEMORY = STORE_AI | STORE_PI | STORE_PD | STORE_DI | STORE_IX | STORE_AL | STORE_PCDI;
constexpr u32 STORE_PCIX = 1 << 10;
constexpr u32 READ_MEMORY = STORE_MEMORY | STORE_AW | STORE_PCIX;
constexpr int COLUMN_IMMEDIATE = 11;

// the column of a field: modes 0-6, then (xxx).W, (xxx).L, (d16,PC), (d8,PC,Xn), #imm and the rest
constexpr u32 store_column(int ea)
{
	int const mode = (ea >> 3) & 7;
	return (mode < 7) ? u32(mode) : u32(7 + std::min(ea & 7, 5));
}

} // anonymous namespace

// the address of a memory operand of the given size, its extension words
// read and (An)+ or -(An) stepped; for the columns 2 to 10 only
template <int Bytes>
u32 m68000_base_device::m68ki_fpu_store_address(int ea)
{
	u32 &an = m_da_regs[8 + (ea & 7)];
	// a byte keeps A7 even
	constexpr u32 step = (Bytes == 1) ? 1 : Bytes;
	u32 const size = ((Bytes == 1) && ((ea & 7) == 7)) ? 2 : step;
	switch (store_column(ea))
	{
	case 2: return an;
	case 3: { u32 const address = an; an += size; return address; }
	case 4: return an -= size;
	case 5: return an + u32(s16(m68ki_read_imm_16()));
	case 6: return m68ki_get_ea_ix(an);
	case 7: return u32(s16(m68ki_read_imm_16()));
	case 8: return m68ki_read_imm_32();
	case 9:
	{
		u32 const base = m_pc;
		return base + u32(s16(m68ki_read_imm_16()));
	}
	default: return m68ki_get_ea_ix(m_pc);
	}
}

// the byte, word and long stores: a data register takes the value whole
// (zero-extended); only a long may go to an address register or (xxx).W
template <int Bytes>
void m68000_base_device::m68ki_fpu_store_integer(int ea, u32 data)
{
	static constexpr const char *with_data[2] = {
		"M68kFPU: WRITE_EA_8: unhandled mode %d, reg %d, data %08X at %08X\n",
		"M68kFPU: WRITE_EA_16: unhandled mode %d, reg %d, data %08X at %08X\n" };
	static constexpr const char *without_data[3] = {
		"M68kFPU: WRITE_EA_8: unhandled mode %d, reg %d at %08X\n",
		"M68kFPU: WRITE_EA_16: unhandled mode %d, reg %d at %08X\n",
		"M68kFPU: WRITE_EA_32: unhandled mode %d, reg %d at %08X\n" };
	constexpr int text = (Bytes == 1) ? 0 : (Bytes == 2) ? 1 : 2;
	u32 const column = store_column(ea);
	if ((column == 0) || ((Bytes == 4) && (column == 1)))
	{
		m_da_regs[8 * column + (ea & 7)] = data;
		return;
	}
	if (column == 1)
		m68ki_fpu_unhandled(with_data[(Bytes == 1) ? 0 : 1], (ea >> 3) & 7, ea & 7, data, m_pc);
	if (!((STORE_MEMORY | ((Bytes == 4) ? STORE_AW : 0)) & (1U << column)))
		m68ki_fpu_unhandled(without_data[text], (ea >> 3) & 7, ea & 7, m_pc);
	u32 const address = m68ki_fpu_store_address<Bytes>(ea);
	if constexpr (Bytes == 1)
		m68ki_write_8_fc(address, m_s_flag | 1, data);
	else if constexpr (Bytes == 2)
		m68ki_write_16_fc(address, m_s_flag | 1, data);
	else
		m68ki_write_32_fc(address, m_s_flag | 1, data);
}

void m68000_base_device::WRITE_EA_8(int ea, u8 data)
{
	m68ki_fpu_store_integer<1>(ea, data);
}

void m68000_base_device::WRITE_EA_16(int ea, u16 data)
{
	m68ki_fpu_store_integer<2>(ea, data);
}

void m68000_base_device::WRITE_EA_32(int ea, u32 data)
{
	m68ki_fpu_store_integer<4>(ea, data);
}

void m68000_base_device::WRITE_EA_64(int ea, u64 data)
{
	u32 const column = store_column(ea);
	if (column <= 1)
		m68ki_fpu_unhandled("M68kFPU: WRITE_EA_64: unhandled mode %d, reg %d, data %08X%08X at %08X\n", (ea >> 3) & 7, ea & 7,
				u32(data >> 32), u32(data), m_pc);
	if (!(STORE_MEMORY & (1U << column)))
		m68ki_fpu_unhandled("M68kFPU: WRITE_EA_64: unhandled mode %d, reg %d at %08X\n", (ea >> 3) & 7, ea & 7, m_pc);
	u32 const address = m68ki_fpu_store_address<8>(ea);
	m68ki_write_32_fc(address, m_s_flag | 1, u32(data >> 32));
	m68ki_write_32_fc(address + 4, m_s_flag | 1, u32(data));
}

namespace {

constexpr int fpu_ea_mode(int ea) { return (ea >> 3) & 7; }
constexpr int fpu_ea_reg(int ea) { return ea & 7; }

} // anonymous namespace

// the byte, word and long reads: a data register gives its low bits, the
// immediate the low bits of the next word or the next long
template <int Bytes>
u32 m68000_base_device::m68ki_fpu_read_integer(int ea)
{
	static constexpr const char *texts[3] = {
		"M68kFPU: READ_EA_8: unhandled mode %d, reg %d at %08X\n",
		"M68kFPU: READ_EA_16: unhandled mode %d, reg %d at %08X\n",
		"M68kFPU: READ_EA_32: unhandled mode %d, reg %d at %08X\n" };
	constexpr u32 mask = (Bytes == 1) ? 0xff : (Bytes == 2) ? 0xffff : 0xffffffff;
	u32 const column = store_column(ea);
	if (column == 0)
		return m_da_regs[fpu_ea_reg(ea)] & mask;
	if (int(column) == COLUMN_IMMEDIATE)
		return ((Bytes == 4) ? m68ki_read_imm_32() : m68ki_read_imm_16()) & mask;
	if (!(READ_MEMORY & (1U << column)))
		m68ki_fpu_unhandled(texts[(Bytes == 1) ? 0 : (Bytes == 2) ? 1 : 2], fpu_ea_mode(ea), fpu_ea_reg(ea), m_pc);
	u32 const address = m68ki_fpu_store_address<Bytes>(ea);
	if constexpr (Bytes == 1)
		return m68ki_read_8_fc(address, m_s_flag | 1);
	else if constexpr (Bytes == 2)
		return m68ki_read_16_fc(address, m_s_flag | 1);
	else
		return m68ki_read_32_fc(address, m_s_flag | 1);
}

u32 m68000_base_device::READ_EA_8(int ea)
{
	return m68ki_fpu_read_integer<1>(ea);
}

u32 m68000_base_device::READ_EA_16(int ea)
{
	return m68ki_fpu_read_integer<2>(ea);
}

u32 m68000_base_device::READ_EA_32(int ea)
{
	return m68ki_fpu_read_integer<4>(ea);
}

u64 m68000_base_device::READ_EA_64(int ea)
{
	u32 const column = store_column(ea);
	if (int(column) == COLUMN_IMMEDIATE)
	{
		u64 const upper = m68ki_read_imm_32();
		return (upper << 32) | m68ki_read_imm_32();
	}
	if (!((READ_MEMORY & ~STORE_AW) & (1U << column)))
		m68ki_fpu_unhandled("M68kFPU: READ_EA_64: unhandled mode %d, reg %d at %08X\n", fpu_ea_mode(ea), fpu_ea_reg(ea), m_pc);
	u32 const address = m68ki_fpu_store_address<8>(ea);
	u64 const upper = m68ki_read_32_fc(address, m_s_flag | 1);
	return (upper << 32) | m68ki_read_32_fc(address + 4, m_s_flag | 1);
}

floatx80 m68000_base_device::READ_EA_FPE(int ea)
{
	u32 const column = store_column(ea);
	if (!((READ_MEMORY & ~STORE_AW) & (1U << column)))
		m68ki_fpu_unhandled("M68kFPU: READ_EA_FPE: unhandled mode %d, reg %d, at %08X\n", fpu_ea_mode(ea), fpu_ea_reg(ea), m_pc);
	return load_extended_float80(m68ki_fpu_store_address<12>(ea));
}

// only the operand's address; (An)+ moves by 4 whatever the operand
u32 m68000_base_device::DECODE_EA_32(int ea)
{
	constexpr u32 decoded = STORE_AI | STORE_PI | STORE_DI | STORE_IX | STORE_AW | STORE_AL | STORE_PCDI;
	u32 const column = store_column(ea);
	if (!(decoded & (1U << column)))
		m68ki_fpu_unhandled("m68k: DECODE_EA_32: unhandled mode %d, reg %d at %08X\n", fpu_ea_mode(ea), fpu_ea_reg(ea), m_pc);
	return m68ki_fpu_store_address<4>(ea);
}

void m68000_base_device::WRITE_EA_FPE(int ea, floatx80 fpr)
{
	if (!((STORE_AI | STORE_PI | STORE_PD | STORE_DI) & (1U << store_column(ea))))
		m68ki_fpu_unhandled("M68kFPU: WRITE_EA_FPE: unhandled mode %d, reg %d, at %08X\n", fpu_ea_mode(ea), fpu_ea_reg(ea), m_pc);
	store_extended_float80(m68ki_fpu_store_address<12>(ea), fpr);
}

void m68000_base_device::WRITE_EA_PACK(int ea, int k, floatx80 fpr)
{
	if (!((STORE_AI | STORE_PI | STORE_PD) & (1U << store_column(ea))))
		m68ki_fpu_unhandled("M68kFPU: WRITE_EA_PACK: unhandled mode %d, reg %d, at %08X\n", fpu_ea_mode(ea), fpu_ea_reg(ea), m_pc);
	store_pack_float80(m68ki_fpu_store_address<12>(ea), k, fpr);
}

// the word at address + 2 is neither read nor kept
floatx80 m68000_base_device::load_extended_float80(u32 address)
{
	u32 const fc = m_s_flag | 1;
	u16 const high = u16(m68ki_read_16_fc(address, fc));
	u64 const upper = m68ki_read_32_fc(address + 4, fc);
	return floatx80{ high, (upper << 32) | m68ki_read_32_fc(address + 8, fc) };
}

void m68000_base_device::store_extended_float80(u32 address, floatx80 value)
{
	u32 const fc = m_s_flag | 1;
	m68ki_write_16_fc(address, fc, value.high);
	m68ki_write_16_fc(address + 2, fc, 0);
	m68ki_write_32_fc(address + 4, fc, u32(value.low >> 32));
	m68ki_write_32_fc(address + 8, fc, u32(value.low));
}

// the decimal text of the three long words, read as the nearest double; a
// digit nibble above 9 ends the number there. An exponent field of all ones
// (0x7fff in bits 30-16) is an infinity with a zero fraction and a NaN
// otherwise, as the store writes them.
floatx80 m68000_base_device::load_pack_float80(u32 address)
{
	u32 const fc = m_s_flag | 1;
	u32 const first = m68ki_read_32_fc(address, fc);
	u32 const second = m68ki_read_32_fc(address + 4, fc);
	u32 const third = m68ki_read_32_fc(address + 8, fc);
	u16 const sign = (first & 0x80000000) ? 0x8000 : 0;
	if ((first & 0x7fff0000) == 0x7fff0000)
	{
		u64 const fraction = (u64(second) << 32) | third;
		return floatx80{ u16(sign | 0x7fff), fraction | (u64(1) << 63) };
	}
	char text[32];
	char *p = text;
	if (sign)
		*p++ = '-';
	*p++ = char('0' + (first & 15));
	*p++ = '.';
	for (int i = 0; i < 16; i++)
		*p++ = char('0' + (((i < 8) ? second : third) >> (28 - 4 * (i & 7)) & 15));
	*p++ = 'E';
	if (first & 0x40000000)
		*p++ = '-';
	for (int shift = 24; shift >= 16; shift -= 4)
		*p++ = char('0' + ((first >> shift) & 15));
	double value = 0.0;
	std::from_chars(text, p, value);
	floatx80 result = float64_to_floatx80(value);
	// a text the scan refuses whole still keeps its sign
	if (sign && !(result.high & 0x8000) && !(result.high & 0x7fff) && !result.low)
		result.high |= 0x8000;
	return result;
}

// the value as a double in 17 significant digits, rounded (half up, with
// carry into the integer digit and the exponent) at the position a k-factor
// of -13 to 0 names, or cut to the k digits a positive one asks for
void m68000_base_device::store_pack_float80(u32 address, int k, floatx80 value)
{
	u32 const fc = m_s_flag | 1;
	u32 first = 0, second = 0, third = 0;
	if ((value.high & 0x7fff) == 0x7fff)
	{
		first = ((value.high & 0x8000) ? 0x80000000 : 0) | 0x7fff0000;
		if (floatx80_is_nan(value))
		{
			second = u32(value.low >> 32);
			third = u32(value.low);
		}
	}
	else
	{
		double const d = floatx80_to_float64(value);
		char text[64];
		std::to_chars_result const written = std::to_chars(text, text + sizeof(text), d, std::chars_format::scientific, 16);
		char const *p = text;
		char const *const end = written.ptr;
		if (*p == '-')
		{
			first |= 0x80000000;
			p++;
		}
		// digits[0] the integer digit, then the 16 fraction digits
		int digits[17];
		digits[0] = *p++ - '0';
		p++; // the point
		for (int i = 1; i <= 16; i++)
			digits[i] = *p++ - '0';
		p++; // the 'e'
		bool negative_exponent = *p == '-';
		p++;
		int exponent = 0;
		for (; p < end; p++)
			exponent = exponent * 10 + (*p - '0');
		int const e = negative_exponent ? -exponent : exponent;
		if ((k >= -13) && (k <= 0))
		{
			int const last = e - k - 1;
			if ((last >= 0) && (last <= 14))
			{
				bool const up = digits[last + 2] > 4;
				for (int i = last + 2; i <= 16; i++)
					digits[i] = 0;
				if (up)
				{
					int i = last + 1;
					while ((i >= 0) && (++digits[i] == 10))
						digits[i--] = 0;
					if (i < 0)
					{
						// 9.99... became 10.00...: one digit more in the exponent
						digits[0] = 1;
						int const bumped = e + 1;
						negative_exponent = bumped < 0;
						exponent = negative_exponent ? -bumped : bumped;
					}
				}
			}
			else if (last < 0)
			{
				for (int i = 1; i <= 16; i++)
					digits[i] = 0;
			}
			k = 0;
		}
		first |= u32(digits[0]);
		for (int i = 1; i <= 16; i++)
		{
			if (i <= 8)
				second |= u32(digits[i]) << (32 - 4 * i);
			else
				third |= u32(digits[i]) << (64 - 4 * i);
		}
		if (k > 0)
		{
			int const n = std::min(k, 17);
			// the first n - 1 fraction digits, the last eight of them in the third long
			second &= u32(~(u64(0xffffffff) >> (4 * std::min(n - 1, 8))));
			third &= u32(~(u64(0xffffffff) >> (4 * std::max(n - 9, 0))));
		}
		if (negative_exponent)
			first |= 0x40000000;
		first |= u32((exponent / 100) % 10) << 24 | u32((exponent / 10) % 10) << 20 | u32(exponent % 10) << 16;
	}
	m68ki_write_32_fc(address, fc, first);
	m68ki_write_32_fc(address + 4, fc, second);
	m68ki_write_32_fc(address + 8, fc, third);
}

void m68000_base_device::SET_CONDITION_CODES(floatx80 value)
{
	u64 const fraction = value.low & ~(u64(1) << 63);
	u32 codes = 0;
	if (value.high & 0x8000)
		codes |= FPSR_N;
	if (!(value.high & 0x7fff) && !fraction)
		codes |= FPSR_Z;
	if (((value.high & 0x7fff) == 0x7fff) && !fraction)
		codes |= FPSR_I;
	if (floatx80_is_nan(value))
		codes |= FPSR_NAN;
	m_fpsr = (m_fpsr & ~FPSR_CONDITIONS) | codes;
}

namespace {

// FMOVECR's constants by ROM offset
struct fpu_constant { u8 offset; floatx80 value; };
constexpr fpu_constant fpu_constant_rom[] = {
	{ 0x00, { 0x4000, 0xc90fdaa22168c235ULL } }, { 0x0b, { 0x3ffd, 0x9a209a84fbcff798ULL } },
	{ 0x0c, { 0x4000, 0xadf85458a2bb4a9bULL } }, { 0x0d, { 0x3fff, 0xb8aa3b295c17f0bcULL } },
	{ 0x0e, { 0x3ffd, 0xde5bd8a937287195ULL } }, { 0x0f, { 0x0000, 0 } },
	{ 0x30, { 0x3ffe, 0xb17217f7d1cf79acULL } }, { 0x31, { 0x4000, 0x935d8dddaaa8ac17ULL } },
	{ 0x32, { 0x3fff, 0x8000000000000000ULL } }, { 0x33, { 0x4002, 0xa000000000000000ULL } },
	{ 0x34, { 0x4005, 0xc800000000000000ULL } }, { 0x35, { 0x400c, 0x9c40000000000000ULL } },
	{ 0x36, { 0x4019, 0xbebc200000000000ULL } }, { 0x37, { 0x4034, 0x8e1bc9bf04000000ULL } },
	{ 0x38, { 0x4069, 0x9dc5ada82b70b59eULL } }, { 0x39, { 0x40d3, 0xc2781f49ffcfa6d5ULL } },
	{ 0x3a, { 0x41a8, 0x93ba47c980e98ce0ULL } }, { 0x3b, { 0x4351, 0xaa7eebfb9df9de8eULL } },
	{ 0x3c, { 0x46a3, 0xe319a0aea60e91c7ULL } }, { 0x3d, { 0x4d48, 0xc976758681750c17ULL } },
	{ 0x3e, { 0x5a92, 0x9e8b3b5dc53d5de5ULL } }, { 0x3f, { 0x7525, 0xc46052028a20979bULL } } };

floatx80 with_sign(floatx80 value, u16 sign)
{
	return floatx80{ u16((value.high & 0x7fff) | sign), value.low };
}

} // anonymous namespace

// the source operand of a general instruction: an FP register, or the
// operand through the effective address in the format of bits 10-12
floatx80 m68000_base_device::m68ki_fpu_source(u16 w2)
{
	int const ea = int(m_ir & 0x3f);
	int const format = (w2 >> 10) & 7;
	if (!(w2 & 0x4000))
		return m_fpr[format];
	switch (format)
	{
	case 0: return int32_to_floatx80(s32(READ_EA_32(ea)));
	case 1: return float32_to_floatx80(std::bit_cast<float>(READ_EA_32(ea)));
	case 2: return READ_EA_FPE(ea);
	case 3:
	{
		u32 const column = store_column(ea);
		if (!((STORE_AI | STORE_PI | STORE_PCIX) & (1U << column)))
			m68ki_fpu_unhandled("M68kFPU: READ_EA_PACK: unhandled mode %d, reg %d, at %08X\n", fpu_ea_mode(ea), fpu_ea_reg(ea), m_pc);
		return load_pack_float80(m68ki_fpu_store_address<12>(ea));
	}
	case 4: return int32_to_floatx80(s32(s16(u16(READ_EA_16(ea)))));
	case 5: return float64_to_floatx80(std::bit_cast<double>(READ_EA_64(ea)));
	default: return int32_to_floatx80(s32(s8(u8(READ_EA_8(ea)))));
	}
}

void m68000_base_device::fpgen_rm_reg(u16 w2)
{
	floatx80_rounding const rounding(m_fpcr);
	int const dst = (w2 >> 7) & 7;
	if ((w2 & 0x4000) && (((w2 >> 10) & 7) == 7))
	{
		// FMOVECR: no opmode, the codes from the constant
		u32 const offset = w2 & 0x7f;
		for (fpu_constant const &c : fpu_constant_rom)
			if (c.offset == offset)
			{
				m_fpr[dst] = c.value;
				SET_CONDITION_CODES(c.value);
				m_icount -= 4;
				return;
			}
		m68ki_fpu_unhandled("fmove_rm_reg: unknown constant ROM offset %x at %08x\n", offset, m_pc - 4);
	}
	floatx80 const source = m68ki_fpu_source(w2);
	floatx80 &fpn = m_fpr[dst];
	floatx80 result;
	int cycles;
	switch (w2 & 0x7f)
	{
	case 0x00: result = source; cycles = 4; break;
	case 0x01: result = floatx80_round_to_int(source); cycles = 0; break;
	case 0x03: result = floatx80_round_to_int_round_to_zero(source); cycles = 0; break;
	case 0x04: floatx80_sqrt(result, source); cycles = 109; break;
	case 0x06: result = floatx80_flognp1(source); cycles = 594; break;
	case 0x0e: result = floatx80_fsin(source); cycles = 75; break;
	case 0x0f: result = floatx80_ftan(source); cycles = 75; break;
	case 0x14: result = floatx80_flogn(source); cycles = 548; break;
	case 0x15: result = floatx80_flog10(source); cycles = 604; break;
	case 0x16: result = floatx80_flog2(source); cycles = 604; break;
	case 0x18: result = with_sign(source, 0); cycles = 3; break;
	case 0x1a: result = with_sign(source, u16(~source.high & 0x8000)); cycles = 3; break;
	case 0x1d: result = floatx80_fcos(source); cycles = 75; break;
	case 0x1e:
	{
		int const exponent = source.high & 0x7fff;
		bool const zero = !exponent && !source.low;
		if (floatx80_is_nan(source) || zero)
			result = source;
		else if (exponent == 0x7fff)
			result = floatx80{ 0x7fff, 0xffffffffffffffffULL };
		else
			result = int32_to_floatx80(exponent - 16383);
		cycles = 6;
		break;
	}
	case 0x20: floatx80_div(result, fpn, source); cycles = 43; break;
	case 0x22: floatx80_add(result, fpn, source); cycles = 9; break;
	case 0x23: floatx80_mul(result, fpn, source); cycles = 11; break;
	case 0x24: result = float32_to_floatx80(float32_div(floatx80_to_float32(fpn), floatx80_to_float32(source))); cycles = 43; break;
	case 0x25: result = floatx80_rem(fpn, source); cycles = 43; break;
	case 0x26: result = floatx80_scale(fpn, source); cycles = 46; break;
	case 0x27: result = float32_to_floatx80(float32_mul(floatx80_to_float32(fpn), floatx80_to_float32(source))); cycles = 11; break;
	case 0x28: floatx80_sub(result, fpn, source); cycles = 9; break;
	case 0x38:
	{
		// a compare: equal, less or unordered, FPn unchanged
		int const order = floatx80_compare(fpn, source);
		m_fpsr = (m_fpsr & ~FPSR_CONDITIONS) | ((order == 0) ? FPSR_Z : (order < 0) ? FPSR_N : (order == 2) ? FPSR_NAN : 0);
		m_icount -= 7;
		return;
	}
	case 0x3a:
		SET_CONDITION_CODES(source);
		m_icount -= 7;
		return;
	default:
		m68ki_fpu_unhandled("fpgen_rm_reg: unimplemented opmode %02X at %08X\n", w2 & 0x7f, m_ppc);
	}
	fpn = result;
	SET_CONDITION_CODES(result);
	m_icount -= cycles;
}

// FMOVE and FMOVEM of FPCR, FPSR and FPIAR: always in that order, one long
// word each, FPCR at the lowest address whatever the mode. The rounding a
// new FPCR selects takes effect from the next instruction on, which sets
// it from FPCR itself.
void m68000_base_device::fmove_fpcr(u16 w2)
{
	int const ea = int(m_ir & 0x3f);
	int const mode = fpu_ea_mode(ea), reg = fpu_ea_reg(ea);
	bool const store = w2 & 0x2000;
	u32 *const registers[3] = { &m_fpcr, &m_fpsr, &m_fpiar };
	bool const selected[3] = { bool(w2 & 0x1000), bool(w2 & 0x0800), bool(w2 & 0x0400) };
	int const count = int(selected[0]) + int(selected[1]) + int(selected[2]);
	u32 const column = store_column(ea);
	if (column <= 1)
	{
		// one data register for each, or a store to An in turn
		if ((column == 1) && !store)
			m68ki_fpu_unhandled("M68kFPU: READ_EA_32: unhandled mode %d, reg %d at %08X\n", mode, reg, m_pc);
		u32 &rn = m_da_regs[8 * column + reg];
		for (int i = 0; i < 3; i++)
			if (selected[i])
			{
				if (store)
					rn = *registers[i];
				else
					*registers[i] = rn;
			}
	}
	else if (int(column) == COLUMN_IMMEDIATE)
	{
		if (store)
			m68ki_fpu_unhandled("M68kFPU: WRITE_EA_32: unhandled mode %d, reg %d at %08X\n", mode, reg, m_pc);
		for (int i = 0; i < 3; i++)
			if (selected[i])
				*registers[i] = m68ki_read_imm_32();
	}
	else
	{
		if (!(READ_MEMORY & (1U << column)) || (store && (column == 10)))
		{
			if (store)
				m68ki_fpu_unhandled("M68kFPU: WRITE_EA_32: unhandled mode %d, reg %d at %08X\n", mode, reg, m_pc);
			m68ki_fpu_unhandled("M68kFPU: READ_EA_32: unhandled mode %d, reg %d at %08X\n", mode, reg, m_pc);
		}
		u32 address;
		u32 &an = m_da_regs[8 + reg];
		if (column == 3)
		{
			address = an;
			an += 4 * count;
		}
		else if (column == 4)
			address = an -= 4 * count;
		else
			address = m68ki_fpu_store_address<4>(ea);
		for (int i = 0; i < 3; i++)
			if (selected[i])
			{
				if (store)
					m68ki_write_32_fc(address, m_s_flag | 1, *registers[i]);
				else
					*registers[i] = m68ki_read_32_fc(address, m_s_flag | 1);
				address += 4;
			}
	}
	m_icount -= 10;
}

// FMOVEM of data registers: 12-byte extended slots in processing order,
// through the extended accessors under (An)+ and -(An)
void m68000_base_device::fmovem(u16 w2)
{
	int const ea = int(m_ir & 0x3f);
	int const mode = fpu_ea_mode(ea), reg = fpu_ea_reg(ea);
	bool const store = w2 & 0x2000;
	int const list_mode = (w2 >> 11) & 3;
	u32 const column = store_column(ea);
	u32 address = 0;
	// a displacement or index word is read before the list is looked at
	if ((column == 5) || (column == 6))
		address = m68ki_fpu_store_address<12>(ea);
	u32 list;
	bool reversed;
	if (store ? (list_mode == 3) : (list_mode < 2))
		m68ki_fpu_unhandled("M680x0: FMOVEM: mode %d unimplemented at %08X\n", list_mode, m_pc - 4);
	if (list_mode & 1)
		list = m_da_regs[(w2 >> 4) & 7] & 0xff;
	else
		list = w2 & 0xff;
	reversed = store ? (list_mode == 2) : true;
	if (!list)
		return;
	constexpr u32 once_store = STORE_AI;
	constexpr u32 once_load = STORE_AI | STORE_AL | STORE_PCDI | STORE_PCIX;
	bool const stepped = (column == 3) || (column == 4);
	if ((column != 5) && (column != 6) && !stepped)
	{
		if (!((store ? once_store : once_load) & (1U << column)))
		{
			if (store)
				m68ki_fpu_unhandled("M68kFPU: WRITE_EA_FPE: unhandled mode %d, reg %d, at %08X\n", mode, reg, m_pc);
			m68ki_fpu_unhandled("M68kFPU: READ_EA_FPE: unhandled mode %d, reg %d, at %08X\n", mode, reg, m_pc);
		}
		address = m68ki_fpu_store_address<12>(ea);
	}
	for (int i = 0; i < 8; i++)
	{
		if (!(list & (1 << i)))
			continue;
		floatx80 &fp = m_fpr[reversed ? 7 - i : i];
		if (stepped)
		{
			if (store)
				WRITE_EA_FPE(ea, fp);
			else
				fp = READ_EA_FPE(ea);
		}
		else
		{
			if (store)
				store_extended_float80(address, fp);
			else
				fp = load_extended_float80(address);
			address += 12;
		}
		m_icount -= 2;
	}
}

// FSAVE and FRESTORE
void m68000_base_device::m68040_fpu_op1()
{
	int const ea = int(m_ir & 0x3f);
	int const mode = fpu_ea_mode(ea), reg = fpu_ea_reg(ea);
	int const op = (m_ir >> 6) & 3;
	u32 &an = m_da_regs[8 + reg];
	if (op > 1)
		m68ki_fpu_unhandled("m68040_fpu_op1: unimplemented op %d at %08X\n", op, m_pc - 2);
	bool const save = op == 0;
	switch (store_column(ea))
	{
	case 2:
		save ? m68040_do_fsave(an, -1, true) : m68040_do_frestore(an, -1);
		break;
	case 3:
	{
		u32 const address = an;
		an += 4;
		save ? m68040_do_fsave(address, reg, true) : m68040_do_frestore(address, reg);
		break;
	}
	case 4:
		if (!save)
			m68ki_fpu_unhandled("M68kFPU: FRESTORE unhandled mode %d reg %d at %x\n", mode, reg, m_pc);
		an -= 4;
		m68040_do_fsave(an, reg, false);
		break;
	case 5:
	case 8:
	case 9:
	{
		u32 const address = m68ki_fpu_store_address<4>(ea);
		save ? m68040_do_fsave(address, -1, true) : m68040_do_frestore(address, -1);
		break;
	}
	default:
		if (save)
			m68ki_fpu_unhandled("M68kFPU: FSAVE unhandled mode %d reg %d at %x\n", mode, reg, m_pc);
		m68ki_fpu_unhandled("M68kFPU: FRESTORE unhandled mode %d reg %d at %x\n", mode, reg, m_pc);
	}
}

// a null frame after a null FRESTORE, else the idle frame of the 68040 or
// of the coprocessor; descending, the frame ends 4 bytes below the address
// given (the bytes between are not written)
void m68000_base_device::m68040_do_fsave(u32 address, int reg, bool ascending)
{
	u32 const fc = m_s_flag | 1;
	if (m_fpu_null_state)
	{
		m68ki_write_32_fc(address, fc, 0);
		return;
	}
	bool const mc68040 = m_cpu_type == CPU_TYPE_040;
	u32 const size = mc68040 ? 4 : 28;
	u32 const start = ascending ? address : address - size;
	if (mc68040)
		m68ki_write_32_fc(start, fc, 0x41000000);
	else
	{
		m68ki_write_32_fc(start, fc, 0x1f180000);
		for (u32 offset = 4; offset < 24; offset += 4)
			m68ki_write_32_fc(start + offset, fc, 0);
		m68ki_write_32_fc(start + 24, fc, 0x70000000);
	}
	if (reg >= 0)
	{
		u32 &an = m_da_regs[8 + reg];
		an = ascending ? an + size : an - size;
	}
}

void m68000_base_device::m68040_do_frestore(u32 address, int reg)
{
	u32 const format = m68ki_read_32_fc(address, m_s_flag | 1);
	if (!(format >> 24))
	{
		for (floatx80 &fp : m_fpr)
			fp = floatx80{ 0x7fff, 0xffffffffffffffffULL };
		m_fpcr = m_fpsr = m_fpiar = 0;
		m_fpu_null_state = 1;
		return;
	}
	m_fpu_null_state = 0;
	if (reg < 0)
		return;
	bool const mc68040 = m_cpu_type == CPU_TYPE_040;
	u32 adjustment = 0;
	if (mc68040 && ((format >> 16) == 0x4100))
		adjustment = 4;
	else
	{
		switch ((format >> 16) & 0xff)
		{
		case 0x18: adjustment = mc68040 ? 0 : 28; break;
		case 0x38: adjustment = 56; break;
		case 0xb4: adjustment = 180; break;
		default: break;
		}
	}
	m_da_regs[8 + reg] += adjustment;
}
