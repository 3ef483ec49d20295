// The priority forms shared by the drawing loops. A loop binds a form to the
// priority row at its first column once per row and hands it each pixel's
// write; the form decides whether the write happens and updates the priority
// value. Everything inlines: no call or branch on the form per pixel.
#ifndef VEXO_EMU_DRAWGFX_PRIORITY_H
#define VEXO_EMU_DRAWGFX_PRIORITY_H

#include "coretypes.h"

namespace drawgfx_detail {

// No priority bitmap: every pixel is written.
class priority_none
{
public:
	template <typename Write>
	void pixel(s32, Write &&write) const { write(); }
};

// The priority test: bit k of the mask set keeps a pixel whose priority value
// is k in front. Bit 31 is always added, so the 31 left behind on every
// covered pixel hides it from any later test until the bitmap is refilled.
class priority_test
{
public:
	priority_test(u8 *row, u32 pmask) : m_row(row), m_mask(pmask | 0x80000000U) { }

	template <typename Write>
	void pixel(s32 i, Write &&write) const
	{
		u8 &q = m_row[i];
		if (!((m_mask >> (q & 31)) & 1))
			write();
		q = 31;
	}

private:
	u8 *m_row;
	u32 m_mask;
};

// The priority stamp: every pixel is written and leaves its mark.
class priority_stamp
{
public:
	priority_stamp(u8 *row, u8 pcode, u8 pmask) : m_row(row), m_code(pcode), m_mask(pmask) { }

	// with these two values the stamp changes nothing: callers run the
	// plain form instead and leave the priority bitmap alone
	static constexpr bool is_plain(u8 pcode, u8 pmask) { return pcode == 0 && pmask == 0xff; }

	template <typename Write>
	void pixel(s32 i, Write &&write) const
	{
		write();
		m_row[i] = (m_row[i] & m_mask) | m_code;
	}

private:
	u8 *m_row;
	u8 m_code;
	u8 m_mask;
};

} // namespace drawgfx_detail

#endif // VEXO_EMU_DRAWGFX_PRIORITY_H
