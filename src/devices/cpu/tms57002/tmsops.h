// The micro-operation handlers, one per number, generated from the form
// table: the number's axes fix the operand addressing, bank, shifts and
// the multiplier output function at compile time; only AOM is read at run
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
inline constexpr u64 rnd_mask[5] = { ~u64(0), ~u64(0xFFFF), ~u64(0xFFFFFF), ~u64(0x3FFFF), ~u64(0xFFFFFFFF) };

} // namespace tms57k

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
	constexpr int sfmo = axis_digit(N, f, AX_SFMO);
	constexpr int rnd = axis_digit(N, f, AX_RND);
	constexpr bool mom = axis_digit(N, f, AX_MOM);

	const u8 cadr = cind ? ca : i->param;
	const u8 dadr = dind ? id : i->param;

	if constexpr (kind == K_ABS)
	{
		const s32 v = aread<sfao>();
		if (v >= 0)
			aacc = v;
		else
		{
			aacc = s32(0U - u32(v));
			if (aacc < 0)
				st1 |= ST1_AOV;
		}
	}
	else if constexpr (kind == K_NEG)
		store_aacc(-s64(aread<sfao>()));
	else if constexpr (kind == K_ADD_DA)
	{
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
			if constexpr (sfai)
				x >>= 1;
		}
		const s64 m = macc_to_output<sfmo, mom>(rnd_constant[rnd], rnd_mask[rnd]) >> 16;
		if constexpr (kind == K_SUB_DM)
			store_aacc(x - m);
		else
			store_aacc(m + x);
	}
}

// the handlers of the numbers First..First+Count-1 into the table
template <u16 First, std::size_t... I>
inline void tms57002_install_range(tms57002_device::handler *table, std::index_sequence<I...>)
{
	static constexpr tms57002_device::handler ops[] = { &tms57002_device::ex<u16(First + I)>... };
	std::copy(std::begin(ops), std::end(ops), table + First);
}

#endif // VEXO_DEVICES_CPU_TMS57002_TMSOPS_H
