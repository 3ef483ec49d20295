// The FPU unit's routines that the F-line handlers enter: the condition
// predicates, the integer and IEEE stores to an effective address, and the
// conversions out of the 80-bit register format, done on the host's x87
// extended type under the rounding mode in force. The general operations,
// the control-register moves, FMOVEM, FSAVE and FRESTORE and the extended
// and packed stores are not carried out yet: they take the line-F exception.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

static_assert(std::numeric_limits<long double>::digits == 64, "the conversions need the 80-bit extended long double");

constexpr u32 FPSR_N = 0x08000000;
constexpr u32 FPSR_Z = 0x04000000;
constexpr u32 FPSR_NAN = 0x01000000;

// the register value as the host's extended type; unnormals are normalised
// first (the host refuses them) and an exponent of all ones keeps its
// fraction as the infinity or NaN it names
long double to_host(floatx80 value)
{
	int exponent = value.high & 0x7fff;
	u64 mantissa = value.low;
	if (exponent == 0x7fff)
		mantissa |= u64(1) << 63;
	else if ((exponent != 0) && !(mantissa >> 63))
	{
		if (mantissa == 0)
			exponent = 0;
		else
		{
			int const shift = std::min(std::countl_zero(mantissa), exponent - 1);
			mantissa <<= shift;
			exponent -= shift;
			if (!(mantissa >> 63))
				exponent = 0;
		}
	}
	u16 const high = u16((value.high & 0x8000) | exponent);
	unsigned char bytes[sizeof(long double)] = { };
	std::memcpy(bytes, &mantissa, 8);
	std::memcpy(bytes + 8, &high, 2);
	long double result;
	std::memcpy(&result, bytes, sizeof(result));
	return result;
}

} // anonymous namespace

// each goes through volatile values so the conversion stays between the
// caller's rounding-mode changes
double floatx80_to_float64(floatx80 value)
{
	volatile long double const in = to_host(value);
	volatile double const out = double(in);
	return out;
}

float floatx80_to_float32(floatx80 value)
{
	volatile long double const in = to_host(value);
	volatile float const out = float(in);
	return out;
}

s32 floatx80_to_int32(floatx80 value)
{
	volatile long double const in = to_host(value);
	long double const x = in;
	if (std::isnan(x))
		return std::numeric_limits<s32>::max();
	long double const rounded = std::nearbyint(x);
	if (rounded > 2147483647.0L)
		return std::numeric_limits<s32>::max();
	if (rounded < -2147483648.0L)
		return std::numeric_limits<s32>::min();
	return s32(rounded);
}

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

// the column of a field: modes 0-6, then (xxx).W, (xxx).L, (d16,PC), (d8,PC,Xn), #imm and the rest
constexpr u32 store_column(int ea)
{
	int const mode = (ea >> 3) & 7;
	return (mode < 7) ? u32(mode) : u32(7 + std::min(ea & 7, 5));
}

} // anonymous namespace

// the address of a memory store of the given size, its extension words read
// and (An)+ or -(An) stepped; only for the columns of STORE_MEMORY and (xxx).W
template <int Bytes>
u32 m68000_base_device::m68ki_fpu_store_address(int ea)
{
	u32 &an = m_da_regs[8 + (ea & 7)];
	switch (store_column(ea))
	{
	case 2: return an;
	case 3: { u32 const address = an; an += Bytes; return address; }
	case 4: return an -= Bytes;
	case 5: return an + u32(s16(m68ki_read_imm_16()));
	case 6: return m68ki_get_ea_ix(an);
	case 7: return u32(s16(m68ki_read_imm_16()));
	case 8: return m68ki_read_imm_32();
	default:
	{
		u32 const base = m_pc;
		return base + u32(s16(m68ki_read_imm_16()));
	}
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
		m68ki_write_8_fc(address, m_flag_s | 1, data);
	else if constexpr (Bytes == 2)
		m68ki_write_16_fc(address, m_flag_s | 1, data);
	else
		m68ki_write_32_fc(address, m_flag_s | 1, data);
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
	m68ki_write_32_fc(address, m_flag_s | 1, u32(data >> 32));
	m68ki_write_32_fc(address + 4, m_flag_s | 1, u32(data));
}

// not carried out yet: the line-F exception, as a CPU without the unit takes
void m68000_base_device::WRITE_EA_FPE(int ea, floatx80 fpr)
{
	(void)ea;
	(void)fpr;
	m68ki_exception_1111();
}

void m68000_base_device::WRITE_EA_PACK(int ea, int k, floatx80 fpr)
{
	(void)ea;
	(void)k;
	(void)fpr;
	m68ki_exception_1111();
}

void m68000_base_device::fpgen_rm_reg(u16 w2)
{
	(void)w2;
	m68ki_exception_1111();
}

void m68000_base_device::fmove_fpcr(u16 w2)
{
	(void)w2;
	m68ki_exception_1111();
}

void m68000_base_device::fmovem(u16 w2)
{
	(void)w2;
	m68ki_exception_1111();
}

void m68000_base_device::m68040_fpu_op1()
{
	m68ki_exception_1111();
}
