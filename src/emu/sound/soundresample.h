// The inner loops of a stream input's conversion to its stream's rate, on
// raw pointers: the source is a step function, averaged over each output
// sample's interval. Positions inside a source sample carry 22 fraction bits.
#ifndef VEXO_EMU_SOUNDRESAMPLE_H
#define VEXO_EMU_SOUNDRESAMPLE_H

#include "coretypes.h"

namespace emu::detail {

inline constexpr int RESAMPLE_FRAC_BITS = 22;
inline constexpr u32 RESAMPLE_FRAC_ONE = 1U << RESAMPLE_FRAC_BITS;
inline constexpr u32 RESAMPLE_FRAC_MASK = RESAMPLE_FRAC_ONE - 1;

// the gain is 8.8 fixed point
inline s32 resample_gain(s64 sample, s32 gain)
{
	return s32((sample * gain) >> 8);
}

// sum / divisor truncated toward zero, for divisors up to 4097 and
// quotients within 32 bits, in a double division: the correctly rounded
// quotient is nearer the exact one than any quotient that is not whole lies
// to an integer (1/4097), so truncating it gives the integer quotient,
// without the cost of a 64-bit integer division
inline s64 truncating_quotient(s64 sum, s32 divisor)
{
	return s64(double(sum) / double(divisor));
}

inline void resample_copy(s32 *dest, const s32 *src, u32 samples, s32 gain)
{
	for (u32 i = 0; i < samples; ++i)
		dest[i] = resample_gain(src[i], gain);
}

// step below one source sample: an output inside one source sample repeats
// it, one that straddles two weighs them by 1/4096ths of a sample
inline void resample_up(s32 *dest, const s32 *src, u32 samples, u32 frac, u32 step, s32 gain)
{
	while (samples--)
	{
		u32 const next = frac + step;
		if (next < RESAMPLE_FRAC_ONE)
		{
			*dest++ = resample_gain(src[0], gain);
			frac = next;
			continue;
		}
		s32 const startfrac = s32(frac >> 10);
		s32 const endfrac = s32(next) >> 10;
		s64 const sum = s64(src[0]) * (4096 - startfrac) + s64(src[1]) * (endfrac - 4096);
		*dest++ = resample_gain(truncating_quotient(sum, endfrac - startfrac), gain);
		frac = next & RESAMPLE_FRAC_MASK;
		++src;
	}
}

// step above one source sample: box averages weighed by coverage in
// 1/256ths of a source sample
inline void resample_down(s32 *dest, const s32 *src, u32 samples, u32 frac, u32 step, s32 gain)
{
	s32 const smallstep = s32(step >> 14);
	while (samples--)
	{
		s32 const remainder = s32((RESAMPLE_FRAC_ONE - frac) >> 14);
		s64 tpos = s64(src[0]) * remainder;
		s32 scale = smallstep - remainder;
		int k = 1;
		for ( ; scale > 256; ++k, scale -= 256)
			tpos += s64(src[k]) * 256;
		tpos += s64(src[k]) * scale;
		*dest++ = resample_gain(tpos / smallstep, gain);

		frac += step;
		src += frac >> RESAMPLE_FRAC_BITS;
		frac &= RESAMPLE_FRAC_MASK;
	}
}

} // namespace emu::detail

#endif // VEXO_EMU_SOUNDRESAMPLE_H
