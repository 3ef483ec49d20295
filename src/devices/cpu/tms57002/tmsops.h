// The micro-operation handlers, one per number, generated from the form
// table: the number's axes fix the operand addressing, bank, shifts and
// the multiplier output function at compile time; only AOM, the
// coefficient read mode and the flags the branches test are read at run
// time. Each translation unit instantiates one range of numbers.
#ifndef VEXO_DEVICES_CPU_TMS57002_TMSOPS_H
#define VEXO_DEVICES_CPU_TMS57002_TMSOPS_H

#include "cpu/tms57002/tms57002.h"
#include "cpu/tms57002/tms57kdec.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tms57k {

// RND's rounding constant and the mask that clears the bits below it
inline constexpr s64 rnd_constant[5] = { 0, 0x8000, 0x800000, 0x20000, 0x80000000LL };
// Each constant is half the step its mask keeps, and both tables take the same index. With entry
// 1, adding 0x8000 and then masking turns 0x18000 into 0x20000 and 0x17FFF into 0x10000; entry 0
// changes nothing.
inline constexpr u64 rnd_mask[5] = { ~u64(0), ~u64(0xFFFF), ~u64(0xFFFFFF), ~u64(0x3FFFF), ~u64(0xFFFFFFFF) };

// a 52-bit multiplier value widened from its sign, bit 51
constexpr s64 macc_sign_extend(u64 v)
{
	// Bits 52 and up are dropped, then the XOR flips bit 51 and the subtraction restores its
	// weight as a sign. 0xFFFFFFFFFFFFF becomes 0x7FFFFFFFFFFFF and then -1.
	return s64((v & 0xFFFFFFFFFFFFFULL) ^ 0x8000000000000ULL) - s64(0x8000000000000LL);
}

// the old macc under the accumulate shift, before a product is added
template <int Sfma>
constexpr u64 macc_shifted(s64 m)
{
	// The left shifts work on the unsigned value, so high bits fall off without signed overflow.
	// The last case shifts the signed value right instead, which keeps a negative macc negative.
	if constexpr (Sfma == 0)
		return u64(m);
	else if constexpr (Sfma == 1)
		return u64(m) << 2;
	else if constexpr (Sfma == 2)
		return u64(m) << 4;
	else
		return u64(m >> 16);
}

} // namespace tms57k

// N selects the form and its axis digits, and the if constexpr chain then keeps a single branch,
// so each instantiation holds the code of one kind. A new kind needs its own branch, or its
// handler changes no state.
template <u16 N>
void tms57002_device::ex(const icd *i)
{
	using namespace tms57k;
	constexpr int f = form_of(N);
	constexpr form_kind kind = forms[f].kind;
	constexpr bool cind = axis_digit(N, f, AX_COEF);
	constexpr bool dind = axis_digit(N, f, AX_DATA);
	constexpr bool sfai = axis_digit(N, f, AX_SFAI);
	constexpr bool dbp = axis_digit(N, f, AX_DBP);
	constexpr bool sfao = axis_digit(N, f, AX_SFAO);
	constexpr int sfma = axis_digit(N, f, AX_SFMA);
	constexpr int sfmo = axis_digit(N, f, AX_SFMO);
	constexpr int rnd = axis_digit(N, f, AX_RND);
	constexpr bool mom = axis_digit(N, f, AX_MOM);

	// An indirect operand takes its address from ca or id, a direct one from the instruction's
	// param. Neither register is advanced here.
	const u8 cadr = cind ? ca : i->param;
	const u8 dadr = dind ? id : i->param;

	if constexpr (kind == K_ABS)
	{
		const s32 v = aread<sfao>();
		if (v >= 0)
			aacc = v;
		else
		{
			// The negation is done unsigned because 0x80000000 has no positive counterpart: it
			// comes out as 0x80000000 again, still negative, and that is what raises AOV.
			aacc = s32(0U - u32(v));
			if (aacc < 0)
				st1 |= ST1_AOV;
		}
	}
	else if constexpr (kind == K_NEG)
		store_aacc(-s64(aread<sfao>()));
	else if constexpr (kind == K_ADD_DA)
	{
		// Held in 64 bits so the sum reaches store_aacc whole: 0x7FFFFFFF plus 1 arrives as
		// 0x80000000, not as a wrapped negative number.
		const s64 d = dread<dbp>(dadr);
		store_aacc(d + aread<sfao>());
	}
	else if constexpr (kind == K_SUB_DA)
	{
		const s64 d = dread<dbp>(dadr);
		store_aacc(d - aread<sfao>());
	}
	else if constexpr (kind == K_ADD_CA)
	{
		const s64 c = s32(get_cmem(cadr));
		store_aacc(c + aread<sfao>());
	}
	else if constexpr (kind == K_SUB_CA)
	{
		const s64 c = s32(get_cmem(cadr));
		store_aacc(c - aread<sfao>());
	}
	else if constexpr (kind == K_ADD_DC)
	{
		const s64 d = dread<dbp>(dadr);
		const s64 c = s32(get_cmem(cadr));
		store_aacc(d + c);
	}
	else if constexpr (kind == K_ADD_DM || kind == K_SUB_DM || kind == K_ADD_CM)
	{
		s64 x;
		if constexpr (kind == K_ADD_CM)
			x = s32(get_cmem(cadr));
		else
		{
			x = dread<dbp>(dadr);
			// SFAI halves the data operand as a signed value before the macc joins in. The
			// coefficient of K_ADD_CM is not halved.
			if constexpr (sfai)
				x >>= 1;
		}
		// The macc scale is 16 bits above the accumulator's, the reverse of the left shift by 16
		// in the high loads, so an output of 0x10000 counts as 1 here.
		const s64 m = macc_to_output<sfmo, mom>(rnd_constant[rnd], rnd_mask[rnd]) >> 16;
		if constexpr (kind == K_SUB_DM)
			store_aacc(x - m);
		else
			store_aacc(m + x);
	}
	else if constexpr (kind == K_SUB_CM)
	{
		const s64 c = s32(get_cmem(cadr));
		const s64 m = macc_to_output<sfmo, mom>(rnd_constant[rnd], rnd_mask[rnd]) >> 16;
		store_aacc(c - m);
	}
	else if constexpr (kind == K_SUB_DC)
	{
		const s64 d = dread<dbp>(dadr);
		const s64 c = s32(get_cmem(cadr));
		store_aacc(d - c);
	}
	else if constexpr (kind == K_LACD)
		aacc = sfai ? dread<dbp>(dadr) >> 1 : dread<dbp>(dadr);
	else if constexpr (kind == K_LACC)
		aacc = s32(get_cmem(cadr));
	else if constexpr (kind == K_AND_DA || kind == K_OR_DA)
	{
		const s32 d = sfai ? dread<dbp>(dadr) >> 1 : dread<dbp>(dadr);
		aacc = kind == K_AND_DA ? aacc & d : aacc | d;
	}
	else if constexpr (kind == K_AND_CA || kind == K_OR_CA)
	{
		const s32 c = s32(get_cmem(cadr));
		aacc = kind == K_AND_CA ? aacc & c : aacc | c;
	}
	else if constexpr (kind == K_AND_DC || kind == K_OR_DC)
	{
		const s32 d = sfai ? dread<dbp>(dadr) >> 1 : dread<dbp>(dadr);
		const s32 c = s32(get_cmem(cadr));
		aacc = kind == K_AND_DC ? d & c : d | c;
	}
	else if constexpr (kind == K_MPY_DC || kind == K_MAC_DC || kind == K_MACU_DC)
	{
		const u32 w = dword<dbp>(dadr);
		// The data word has 24 bits. The MACU form takes 0x800000 as 8388608, while the others
		// copy bit 23 upward and get -8388608.
		const s64 d = kind == K_MACU_DC ? s64(w) : s64(s32((w & 0x800000) ? w | 0xFF000000U : w));
		const s32 c = s32(get_cmem(cadr));
		// creg keeps the 32-bit factor of the latest multiply: the coefficient here, the
		// accumulator value in the AD forms.
		creg = u32(c);
		const s64 p = (d * c) >> 7;
		if constexpr (kind == K_MPY_DC)
			macc = p;
		else
			macc = s64(macc_shifted<sfma>(macc) + u64(p));
	}
	else if constexpr (kind == K_MPYU_DC)
	{
		const s32 c = s32(get_cmem(cadr));
		creg = u32(c);
		macc = (s64(c) * s64(dword<dbp>(dadr))) >> 7;
	}
	else if constexpr (kind == K_MPY_CA || kind == K_MAC_CA || kind == K_MACS_CA)
	{
		const s32 c = s32(get_cmem(cadr));
		creg = u32(c);
		// Shifting by 15 gives the scale that the 24-bit data forms reach with 7, their factor
		// being 8 bits shorter: 0x40000000 squared is 2^60 and becomes 2^45, as does 0x400000
		// times 0x40000000 shifted by 7. K_MACS_CA shifts one less and so doubles the product.
		const s64 p = (s64(aread<sfao>()) * c) >> (kind == K_MACS_CA ? 14 : 15);
		if constexpr (kind == K_MPY_CA)
			macc = p;
		else
			macc = s64(macc_shifted<sfma>(macc) + u64(p));
	}
	else if constexpr (kind == K_MAC_AD || kind == K_MACU_AD)
	{
		const s32 a = aread<sfao>();
		creg = u32(a);
		const u32 w = dword<dbp>(dadr);
		const s64 d = kind == K_MACU_AD ? s64(w) : s64(s32((w & 0x800000) ? w | 0xFF000000U : w));
		// The sum is formed unsigned, so an overflowing accumulation wraps in 64 bits and stays
		// defined behaviour.
		macc = s64(macc_shifted<sfma>(macc) + u64((s64(a) * d) >> 7));
	}
	else if constexpr (kind == K_LMHD || kind == K_LMLD || kind == K_LMHC)
	{
		// loads reach the output path one instruction sooner than products
		if constexpr (kind == K_LMHD)
			macc = s64(u64(s64(dread<dbp>(dadr))) << 16);
		else if constexpr (kind == K_LMLD)
			macc = s64((u64(macc) & ~u64(0xFFFFFF)) | dword<dbp>(dadr));
		else
			macc = s64(u64(s64(s32(get_cmem(cadr)))) << 16);
		// This is the one branch of the handler that sets macc_write; products and the SFML and
		// SFMR shifts change macc alone.
		macc_write = macc;
	}
	else if constexpr (kind == K_SFML)
		macc = macc_sign_extend(((u64(macc) << 1) & 0x7FFFFFFFFFFFFULL) | (u64(macc) & 0x8000000000000ULL));
	else if constexpr (kind == K_SFMR)
		macc = macc_sign_extend(u64(macc_sign_extend(u64(macc)) >> 1));
	else if constexpr (kind == K_WRE || kind == K_RDE)
	{
		// a transfer in progress drops the request unseen
		if (sti & (STI_XM_READ | STI_XM_WRITE))
			return;
		if constexpr (kind == K_WRE)
			xwr = dword<dbp>(dadr);
		// Address and write data are in place before xm_init runs and the busy bit goes up. From
		// then on further requests return early until both STI_XM bits are clear.
		xoa = get_cmem(cadr);
		xm_init();
		sti |= kind == K_WRE ? STI_XM_WRITE : STI_XM_READ;
	}
	else if constexpr (kind == K_SACC)
		cmem[cadr] = u32(aread<sfao>());
	else if constexpr (kind == K_SACD)
		dword<dbp>(dadr) = u32(aread<sfao>()) >> 8;
	else if constexpr (kind == K_SMHD || kind == K_SMHC || kind == K_DOMH)
	{
		const s64 out = macc_to_output<sfmo, mom>(rnd_constant[rnd], rnd_mask[rnd]);
		// Data words and serial outputs take bits 24 to 47, coefficient memory bits 16 to 47. An
		// output of 0x123456789ABC stores 0x123456 in the first two and 0x12345678 in the last.
		if constexpr (kind == K_SMHD)
			dword<dbp>(dadr) = u32(out >> 24) & 0xFFFFFF;
		else if constexpr (kind == K_DOMH)
			so[forms[f].code & 3] = u32(out >> 24) & 0xFFFFFF;
		else
			cmem[cadr] = u32(out >> 16);
	}
	else if constexpr (kind == K_SLMH)
		dword<dbp>(dadr) = u32(check_macc_overflow<sfmo, mom>() >> 24) & 0xFFFF00;
	else if constexpr (kind == K_SLML)
		dword<dbp>(dadr) = u32(check_macc_overflow<sfmo, mom>()) >> 8;
	else if constexpr (kind == K_LCAA)
		ca = u8(u32(aread<sfao>()) >> 24);
	else if constexpr (kind == K_LIRA)
		id = u8(u32(aread<sfao>()) >> 24);
	else if constexpr (kind == K_SRBD)
		dword<dbp>(dadr) = xrd;
	else if constexpr (kind == K_DIS)
		dword<dbp>(dadr) = si[forms[f].code & 3];
	else if constexpr (kind == K_LPC)
	{
		// While an earlier word is still marked as waiting for the host, the new one is dropped,
		// so the bytes in host and the position in hidx are not disturbed.
		if (sti & STI_HOST_OUT)
			return;
		const u32 c = get_cmem(cadr);
		hidx = 0;
		sti |= STI_HOST_OUT;
		// The most significant byte goes first: 0x12345678 puts 0x12 in host[0]. update_dready
		// comes last, once the flag and all four bytes are set.
		host[0] = u8(c >> 24);
		host[1] = u8(c >> 16);
		host[2] = u8(c >> 8);
		host[3] = u8(c);
		update_dready();
	}
	else if constexpr (kind == K_MODE)
		run_mode<forms[f].code>();
	else if constexpr (kind == K_CONTROL)
		run_control<forms[f].code>(i->param);
}

// a mode word's st1 change, the same the decoder made
template <u8 Code>
inline void tms57002_device::run_mode()
{
	// Fields wider than one bit are cleared before the code's low bits go in, or old bits would
	// mix with new ones: 0x4A leaves 2 in CRM whatever was there. A code without a case leaves st1
	// as it was.
	if constexpr (Code == 0x3A)
		st1 &= ~ST1_MOV;
	else if constexpr (Code == 0x3C)
		st1 &= ~ST1_AOM;
	else if constexpr (Code == 0x3D)
		st1 |= ST1_AOM;
	else if constexpr (Code == 0x40)
		st1 &= ~ST1_MOM;
	else if constexpr (Code == 0x41)
		st1 |= ST1_MOM;
	else if constexpr (Code == 0x44)
		st1 &= ~ST1_DBP;
	else if constexpr (Code == 0x45)
		st1 |= ST1_DBP;
	else if constexpr (Code >= 0x48 && Code <= 0x4B)
		st1 = (st1 & ~ST1_CRM) | (u32(Code & 3) << ST1_CRM_SHIFT);
	else if constexpr (Code == 0x50)
		st1 &= ~ST1_SFAO;
	else if constexpr (Code == 0x51)
		st1 |= ST1_SFAO;
	else if constexpr (Code == 0x54)
		st1 &= ~ST1_SFAI;
	else if constexpr (Code == 0x55)
		st1 |= ST1_SFAI;
	else if constexpr (Code >= 0x58 && Code <= 0x5B)
		st1 = (st1 & ~ST1_SFMA) | (u32(Code & 3) << ST1_SFMA_SHIFT);
	else if constexpr (Code >= 0x60 && Code <= 0x63)
		st1 = (st1 & ~ST1_SFMO) | (u32(Code & 3) << ST1_SFMO_SHIFT);
	else if constexpr (Code >= 0x68 && Code <= 0x6F)
		st1 = (st1 & ~ST1_RND) | (u32(Code & 7) << ST1_RND_SHIFT);
}

// a category 3 word: the loop takes the branch and repeat at the word's end
template <u8 Code>
inline void tms57002_device::run_control(u8 param)
{
	bool taken = false;
	if constexpr (Code == 0x08)
		sti |= STI_IDLE;
	else if constexpr (Code == 0x10)
		rptc_next = param;
	else if constexpr (Code == 0x18)
		ca = param;
	else if constexpr (Code == 0x20)
		id = param;
	else if constexpr (Code == 0x40)
	{
		// A conditional load rather than a branch: a negative accumulator leaves ca alone, and pc
		// is not touched either way.
		if (aacc >= 0)
			ca = param;
	}
	else if constexpr (Code == 0x48)
		taken = true;
	else if constexpr (Code == 0x50)
		taken = aacc > 0;
	else if constexpr (Code == 0x58)
		taken = aacc < 0;
	else if constexpr (Code == 0x60)
		taken = aacc != 0;
	else if constexpr (Code == 0x78)
	{
		// The flag is copied into taken before it is cleared. Testing it therefore consumes it,
		// and a second such branch is not taken unless AOV has been set again.
		taken = st1 & ST1_AOV;
		st1 &= ~ST1_AOV;
	}
	if (taken)
	{
		// pc and STI_BRANCH change together and only for a taken branch.
		pc = param;
		sti |= STI_BRANCH;
	}
}

// the handlers of the numbers First..First+Count-1 into the table
template <u16 First, std::size_t... I>
inline void tms57002_install_range(tms57002_device::handler *table, std::index_sequence<I...>)
{
	// The pack expansion names one instantiation of ex per index, so using this template is what
	// generates the handlers. The table must reach at least First plus the count of indices.
	static constexpr tms57002_device::handler ops[] = { &tms57002_device::ex<u16(First + I)>... };
	std::copy(std::begin(ops), std::end(ops), table + First);
}

#endif // VEXO_DEVICES_CPU_TMS57002_TMSOPS_H
