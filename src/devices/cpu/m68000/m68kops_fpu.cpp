// The FPU's entry words on the 68020 group: the general handler of
// F200-F2FF (operations, FMOVE out, FScc, FBcc), F300-F3FF (FSAVE and
// FRESTORE) and FTRAPcc. A CPU without the FPU takes the line-F exception.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"

#include <bit>
#include <cfenv>

namespace {

constexpr u32 VECTOR_TRAPCC = 7;
// operand error and accrued invalid operation, for an integer store that does not fit
constexpr u32 FPSR_INTEGER_OVERFLOW = 0x2080;

// a conversion under FPCR's rounding mode (bits 5-4), the host's own mode
// put back after it; the host's mode is only touched when it differs
template <typename Convert>
auto under_fpcr_rounding(u32 fpcr, Convert convert)
{
	static constexpr int host_modes[4] = { FE_TONEAREST, FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD };
	int const wanted = host_modes[(fpcr >> 4) & 3];
	int const saved = std::fegetround();
	if (wanted == saved)
		return convert();
	std::fesetround(wanted);
	auto const result = convert();
	std::fesetround(saved);
	return result;
}

} // anonymous namespace

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_fpu()
{
	if (!m_has_fpu)
	{
		m68ki_exception_1111();
		return;
	}
	if constexpr (Match == 0xf300)
	{
		m68040_fpu_op1();
	}
	else if constexpr (Match == 0xf278)
	{
		u32 const condition = m68ki_read_imm_16();
		// the operand is read past first, so a taken trap stacks the next
		// instruction's address and the handler's RTE does not run the operand
		if ((m_ir & 7) == 2)
			m68ki_read_imm_16();
		else if ((m_ir & 7) == 3)
			m68ki_read_imm_32();
		if (TEST_CONDITION(int(condition & 0x3f)))
			m68ki_exception_trap(VECTOR_TRAPCC);
	}
	else
	{
		m_fpu_null_state = 0;
		switch ((m_ir >> 6) & 3)
		{
		case 0:
		{
			u16 const w2 = u16(m68ki_read_imm_16());
			switch (w2 >> 13)
			{
			case 0: case 2: fpgen_rm_reg(w2); break;
			case 1: m68ki_fpu_unhandled("M68kFPU: unimplemented subop %d at %08X\n", w2 >> 13, m_pc - 4);
			case 3: m68ki_fmove_out(w2); break;
			case 4: case 5: fmove_fpcr(w2); break;
			default: fmovem(w2); break;
			}
			break;
		}
		case 1:
		{
			// FDBcc is not carried out
			if (((m_ir >> 3) & 7) == 1)
				m68ki_fpu_unhandled("M68kFPU: unimplemented main op %d with mode %d at %08X\n", 1, 1, m_ppc);
			// FScc: the whole condition word, sign-extended, so reserved bits stop the run
			s16 const condition = s16(m68ki_read_imm_16());
			WRITE_EA_8(int(m_ir & 0x3f), TEST_CONDITION(condition) ? 0xff : 0x00);
			m_icount -= 7;
			break;
		}
		case 2:
		{
			// the target is the displacement word's address plus the displacement
			u32 const displacement = u32(s16(m68ki_read_imm_16()));
			if (TEST_CONDITION(int(m_ir & 0x3f)))
			{
				m_trace_pending |= m_t0_flag;
				m_pc += displacement - 2;
			}
			m_icount -= 7;
			break;
		}
		default:
		{
			u32 const displacement = m68ki_read_imm_32();
			if (TEST_CONDITION(int(m_ir & 0x3f)))
			{
				m_trace_pending |= m_t0_flag;
				m_pc += displacement - 4;
			}
			m_icount -= 7;
			break;
		}
		}
	}
}

// FMOVE FPm,<ea>: the conversion under FPCR's rounding mode; the condition codes stay
void m68000_base_device::m68ki_fmove_out(u16 w2)
{
	floatx80 const value = m_fpr[(w2 >> 7) & 7];
	int const ea = int(m_ir & 0x3f);
	switch ((w2 >> 10) & 7)
	{
	case 0:
		WRITE_EA_32(ea, u32(under_fpcr_rounding(m_fpcr, [value] { return floatx80_to_int32(value); })));
		break;
	case 1:
		WRITE_EA_32(ea, std::bit_cast<u32>(under_fpcr_rounding(m_fpcr, [value] { return floatx80_to_float32(value); })));
		break;
	case 2:
		WRITE_EA_FPE(ea, value);
		break;
	case 3:
		// the static k-factor, 7 bits signed
		WRITE_EA_PACK(ea, int(s8(u8(w2 << 1))) >> 1, value);
		break;
	case 4:
	case 6:
	{
		s32 const result = under_fpcr_rounding(m_fpcr, [value] { return floatx80_to_int32(value); });
		// the low bits of the 32-bit conversion are stored whatever the range
		bool const word = ((w2 >> 10) & 7) == 4;
		s32 const low = word ? -32768 : -128;
		if ((result < low) || (result > -low - 1))
			m_fpsr |= FPSR_INTEGER_OVERFLOW;
		if (word)
			WRITE_EA_16(ea, u16(result));
		else
			WRITE_EA_8(ea, u8(result));
		break;
	}
	case 5:
		WRITE_EA_64(ea, std::bit_cast<u64>(under_fpcr_rounding(m_fpcr, [value] { return floatx80_to_float64(value); })));
		break;
	default:
		WRITE_EA_PACK(ea, int(m_da_regs[(w2 >> 4) & 7]), value);
		break;
	}
	m_icount -= 12;
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_fpu<match, mask, columns>(); }
#define M68K_FAMILY_040fpu0
#define M68K_FAMILY_040fpu1
#define M68K_FAMILY_ftrapcc
#include "m68k_handler_rows.ipp"
