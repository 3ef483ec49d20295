// A 32-bit register word that is also two 16-bit halves and four bytes: w.l
// is bits 0-15 and b.l bits 0-7 of d, whatever the host's byte order.
#ifndef VEXO_EMU_PAIR_H
#define VEXO_EMU_PAIR_H

#include "coretypes.h"

#include <bit>

union PAIR
{
#if defined(__BYTE_ORDER__) && (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
	struct { u16 h, l; } w;
	struct { u8 h3, h2, h, l; } b;
	static constexpr bool big_endian_layout = true;
#else
	struct { u16 l, h; } w;
	struct { u8 l, h, h2, h3; } b;
	static constexpr bool big_endian_layout = false;
#endif
	u32 d;
};

static_assert(sizeof(PAIR) == 4);
static_assert(PAIR::big_endian_layout == (std::endian::native == std::endian::big), "the host's byte order is neither little nor big endian");

#endif // VEXO_EMU_PAIR_H
