// BFTST, BFEXTU, BFEXTS, BFFFO, BFCHG, BFCLR, BFSET and BFINS (the 68020
// group): one template over the rows of both halves. On memory the field is
// gathered with the accesses its span needs, held with its first byte at the
// top of a 64-bit value, and taken out and put back with one shift and mask.
#include "cpu/m68000/m68kcpu.h"
#include "cpu/m68000/m68kops.h"
#include "cpu/m68000/m68kops_bitfield_reg.h"

#include <bit>

namespace {

enum : u32 { BF_TST, BF_EXTU, BF_CHG, BF_EXTS, BF_CLR, BF_FFO, BF_SET, BF_INS };

// the bytes of the first access by span: BFTST and the three that change
// bits always take a long; the extracts and BFINS a byte, word or long;
// BFFFO at least a word
constexpr u32 first_access_bytes(u32 op, u32 span)
{
	if ((op == BF_TST) || (op == BF_CHG) || (op == BF_CLR) || (op == BF_SET) || (span >= 16))
		return 4;
	if ((op == BF_FFO) || (span >= 8))
		return 2;
	return 1;
}

} // anonymous namespace

template <u32 Match, u32 Mask, u32 Columns>
void m68000_base_device::m68k_op_bitfield()
{
	constexpr u32 op = (Match >> 8) & 7;
	constexpr int mode = m68ki_ea_mode((Match >> 3) & 7, Match & 7, false, 4);
	static_assert(mode != EA_D, "the data-register forms have no branch here yet");
	u32 const word = m68ki_read_imm_16();
	u32 const ea = m68ki_ea_address<4, mode>(m_ir & 7);
	// a register offset is signed; the field's first byte lies floor(offset / 8) from EA
	s32 const offset = (word & 0x800) ? s32(m_da_regs[(word >> 6) & 7]) : s32((word >> 6) & 31);
	u32 const width = ((((word & 0x20) ? m_da_regs[word & 7] : word) - 1) & 31) + 1;
	u32 const address = ea + u32(offset >> 3);
	u32 const k = u32(offset) & 7;
	u32 const span = k + width;
	u32 &dn = m_da_regs[(word >> 12) & 7];
	u32 const fc = m_s_flag | 1;

	// the field's place in the 64-bit view
	u32 const shift = 64 - k - width;
	u64 const field_mask = (~u64(0) >> (64 - width)) << shift;
	u32 inserted = 0;
	if constexpr (op == BF_INS)
	{
		inserted = dn & (0xffffffffU >> (32 - width));
		m_n_flag = (inserted >> (width - 1)) << 7;
		m_not_z_flag = inserted;
		m_v_flag = m_c_flag = 0;
	}
	auto const changed = [&] (u64 bits) -> u64 {
		if constexpr (op == BF_CHG)
			return bits ^ field_mask;
		else if constexpr (op == BF_CLR)
			return bits & ~field_mask;
		else if constexpr (op == BF_SET)
			return bits | field_mask;
		else
			return (bits & ~field_mask) | (u64(inserted) << shift);
	};

	u32 const bytes = first_access_bytes(op, span);
	u64 bits;
	if (bytes == 1)
		bits = u64(m68ki_read_8_fc(address, fc)) << 56;
	else if (bytes == 2)
		bits = u64(m68ki_read_16_fc(address, fc)) << 48;
	else
		bits = u64(m68ki_read_32_fc(address, fc)) << 32;
	constexpr bool writes = (op == BF_CHG) || (op == BF_CLR) || (op == BF_SET) || (op == BF_INS);
	if constexpr (writes)
	{
		u64 const out = changed(bits);
		if (bytes == 1)
			m68ki_write_8_fc(address, fc, u32(out >> 56));
		else if (bytes == 2)
			m68ki_write_16_fc(address, fc, u32(out >> 48));
		else
			m68ki_write_32_fc(address, fc, u32(out >> 32));
	}
	if (span > 32)
	{
		u32 const last = m68ki_read_8_fc(address + 4, fc);
		bits |= u64(last) << 24;
		if constexpr (writes)
			m68ki_write_8_fc(address + 4, fc, u32(changed(bits) >> 24) & 0xff);
	}
	if constexpr (op == BF_INS)
		return;

	u32 const field = u32((bits & field_mask) >> shift);
	m_n_flag = (field >> (width - 1)) << 7;
	m_not_z_flag = field;
	m_v_flag = m_c_flag = 0;
	if constexpr (op == BF_EXTU)
		dn = field;
	else if constexpr (op == BF_EXTS)
		dn = u32(s32(field << (32 - width)) >> (32 - width));
	else if constexpr (op == BF_FFO)
		dn = u32(offset) + (field ? u32(std::countl_zero(field)) - (32 - width) : width);
}

#define M68K_ROW(name, match, mask, columns) \
	void m68000_base_device::name() { m68k_op_bitfield<match, mask, columns>(); }
#define M68K_FAMILY_bftst
#define M68K_FAMILY_bfextu
#define M68K_FAMILY_bfexts
#define M68K_FAMILY_bfffo
#define M68K_FAMILY_bfchg
#define M68K_FAMILY_bfclr
#define M68K_FAMILY_bfset
#define M68K_FAMILY_bfins
#include "m68k_handler_rows.ipp"
