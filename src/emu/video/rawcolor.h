// Raw colour formats: how a palette RAM entry of 1, 2 or 4 bytes becomes an
// rgb_t. A converter pairs the entry size with a decoder; the empty tag types
// below name the stock layouts the palette device can be given.
#ifndef VEXO_EMU_RAWCOLOR_H
#define VEXO_EMU_RAWCOLOR_H

#include "bitmap.h"
#include "coretypes.h"

// an n-bit channel widened to 8 bits by repeating its bits from the top
template <int Bits>
constexpr u8 palexpand(u32 value)
{
	// A width of 0 would leave the loop's step at 0 and never end it, and more than 8 bits would
	// make the first shift negative.
	static_assert(Bits >= 1 && Bits <= 8, "a channel has 1 to 8 bits");
	// Callers pass raw already shifted but with the higher channels still in it; this mask drops
	// them. inverted_rgb_decoder leans on it too, as ~raw sets every unused bit.
	value &= (1U << Bits) - 1;
	u32 result = 0;
	// The copies go in from the top, the last one cut short by a right shift. For 3 bits and value
	// 5 (101) the shifts are 5, 2 and -1: 10100000, 10100 and 10 join to 10110110, 0xb6. So 0
	// stays 0 and a full channel gives 255 at every width.
	for (int shift = 8 - Bits; shift > -Bits; shift -= Bits)
		result |= shift >= 0 ? value << shift : value >> -shift;
	// No bits are lost: value is below 2^Bits and is shifted left by at most 8 - Bits.
	return u8(result);
}

// A small constexpr value: an entry size and a plain function pointer, so a format can be chosen
// at compile time and still be called through one type at run time.
class raw_to_rgb_converter
{
public:
	using raw_to_rgb_func = rgb_t (*)(u32 raw);

	// The default holds 0 bytes and a null decoder: a placeholder that may be copied and asked for
	// its size, but not called.
	constexpr raw_to_rgb_converter() = default;
	constexpr raw_to_rgb_converter(int bytes_per_entry, raw_to_rgb_func decoder) : m_bytes_per_entry(bytes_per_entry), m_func(decoder) { }

	constexpr int bytes_per_entry() const { return m_bytes_per_entry; }
	constexpr raw_to_rgb_func decoder() const { return m_func; }
	// The pointer is not tested, so a decoder must have been given before the first call.
	rgb_t operator()(u32 raw) const { return m_func(raw); }

	// The widths come first, then the position of each channel's lowest bit, both in the order
	// red, green, blue whatever the order in memory.
	template <int RedBits, int GreenBits, int BlueBits, int RedShift, int GreenShift, int BlueShift>
	static constexpr rgb_t standard_rgb_decoder(u32 raw)
	{
		// With 5, 6, 5 bits at 11, 5, 0 the raw value 0xf81f gives red 0x1f, green 0 and blue
		// 0x1f, which widen to 255, 0, 255.
		return rgb_t(palexpand<RedBits>(raw >> RedShift), palexpand<GreenBits>(raw >> GreenShift), palexpand<BlueBits>(raw >> BlueShift));
	}

	// For hardware where a set bit means darker: raw 0 decodes to white.
	template <int RedBits, int GreenBits, int BlueBits, int RedShift, int GreenShift, int BlueShift>
	static constexpr rgb_t inverted_rgb_decoder(u32 raw)
	{
		// The whole word is inverted before the channels are cut out, which equals inverting each
		// channel by itself because palexpand masks its input.
		return standard_rgb_decoder<RedBits, GreenBits, BlueBits, RedShift, GreenShift, BlueShift>(~raw);
	}

	// The intensity field scales all three channels and is not returned as alpha.
	template <int IntBits, int RedBits, int GreenBits, int BlueBits, int IntShift, int RedShift, int GreenShift, int BlueShift>
	static constexpr rgb_t standard_irgb_decoder(u32 raw)
	{
		// Intensity is widened to 8 bits like a channel. The products are divided by 256 rather
		// than 255, so full intensity on a full channel gives 255 * 255 >> 8 = 254, and intensity
		// 0 gives black.
		u32 const i = palexpand<IntBits>(raw >> IntShift);
		return rgb_t(
				u8((i * palexpand<RedBits>(raw >> RedShift)) >> 8),
				u8((i * palexpand<GreenBits>(raw >> GreenShift)) >> 8),
				u8((i * palexpand<BlueBits>(raw >> BlueShift)) >> 8));
	}

	// the intensity bit is the low bit of all three 6-bit channels
	static constexpr rgb_t IRRRRRGGGGGBBBBB_decoder(u32 raw)
	{
		// Each 5-bit field is moved to bits 5-1 of its channel, which leaves bit 0 free for i. Raw
		// 0x8000 has only the intensity bit: each channel is 1 and widens to 4, a very dark grey
		// rather than black.
		u32 const i = (raw >> 15) & 1;
		return rgb_t(palexpand<6>(((raw >> 9) & 0x3e) | i), palexpand<6>(((raw >> 4) & 0x3e) | i), palexpand<6>(((raw << 1) & 0x3e) | i));
	}

	static constexpr rgb_t RRRRGGGGBBBBRGBx_decoder(u32 raw)
	{
		// Four high bits of each channel sit in the top 12 bits and its lowest bit in bits 3, 2
		// and 1; bit 0 is ignored. Raw 0xf000 gives red 0x1e, widened to 247, and 0xf008 completes
		// it to 0x1f, 255.
		return rgb_t(
				palexpand<5>(((raw >> 11) & 0x1e) | ((raw >> 3) & 1)),
				palexpand<5>(((raw >> 7) & 0x1e) | ((raw >> 2) & 1)),
				palexpand<5>(((raw >> 3) & 0x1e) | ((raw >> 1) & 1)));
	}

	static constexpr rgb_t xRGBRRRRGGGGBBBB_bit0_decoder(u32 raw)
	{
		// Bits 14, 13 and 12 hold the lowest bit of red, green and blue, so they change a channel
		// by one step of 32: raw 0x4000 gives red 1, widened to 8.
		return rgb_t(
				palexpand<5>(((raw >> 7) & 0x1e) | ((raw >> 14) & 1)),
				palexpand<5>(((raw >> 3) & 0x1e) | ((raw >> 13) & 1)),
				palexpand<5>(((raw << 1) & 0x1e) | ((raw >> 12) & 1)));
	}

	// the extra bit is the top bit of each channel here
	static constexpr rgb_t xRGBRRRRGGGGBBBB_bit4_decoder(u32 raw)
	{
		// The same bits 14, 13 and 12 as in the bit0 layout, but moved to bit 4: raw 0x4000 gives
		// red 16, widened to 132.
		return rgb_t(
				palexpand<5>(((raw >> 8) & 0x0f) | ((raw >> 10) & 0x10)),
				palexpand<5>(((raw >> 4) & 0x0f) | ((raw >> 9) & 0x10)),
				palexpand<5>((raw & 0x0f) | ((raw >> 8) & 0x10)));
	}

	static constexpr rgb_t xBGRBBBBGGGGRRRR_bit0_decoder(u32 raw)
	{
		// The bit0 layout with red and blue exchanged: red takes bits 3-0 with bit 12 below them,
		// blue takes bits 11-8 with bit 14.
		return rgb_t(
				palexpand<5>(((raw << 1) & 0x1e) | ((raw >> 12) & 1)),
				palexpand<5>(((raw >> 3) & 0x1e) | ((raw >> 13) & 1)),
				palexpand<5>(((raw >> 7) & 0x1e) | ((raw >> 14) & 1)));
	}

private:
	int m_bytes_per_entry = 0;
	raw_to_rgb_func m_func = nullptr;
};

// The stock layouts, one empty tag type each; each names its converter.
namespace raw_color {

// The decoder is a template argument, so a tag carries no data and converter() can be evaluated at
// compile time. The structs below inherit converter() and add nothing.
template <int Bytes, raw_to_rgb_converter::raw_to_rgb_func Decoder>
struct format_tag
{
	static constexpr raw_to_rgb_converter converter() { return raw_to_rgb_converter(Bytes, Decoder); }
};

// Arguments run bytes, three widths, three shifts, red first each time. A layout with blue on top
// therefore differs only in its shifts.
template <int Bytes, int RB, int GB, int BB, int RS, int GS, int BS>
using standard = format_tag<Bytes, &raw_to_rgb_converter::standard_rgb_decoder<RB, GB, BB, RS, GS, BS>>;
template <int Bytes, int RB, int GB, int BB, int RS, int GS, int BS>
using inverted = format_tag<Bytes, &raw_to_rgb_converter::inverted_rgb_decoder<RB, GB, BB, RS, GS, BS>>;
// Four 4-bit fields in 2 bytes; the intensity shift comes before the three colour shifts.
template <int IS, int RS, int GS, int BS>
using irgb_4444 = format_tag<2, &raw_to_rgb_converter::standard_irgb_decoder<4, 4, 4, 4, IS, RS, GS, BS>>;

} // namespace raw_color

// Struct names list the fields from the highest bit down, while the arguments stay in red, green,
// blue order. Being structs and not aliases, the formats are distinct types that overloads can
// tell apart.
struct rgb_332_t : raw_color::standard<1, 3, 3, 2, 5, 2, 0> { };
// Blue has the two top bits, so raw 0xc0 is pure blue and 0x07 pure red.
struct bgr_233_t : raw_color::standard<1, 3, 3, 2, 0, 3, 6> { };
struct rgb_332_inv_t : raw_color::inverted<1, 3, 3, 2, 5, 2, 0> { };
struct bgr_233_inv_t : raw_color::inverted<1, 3, 3, 2, 0, 3, 6> { };
// The x bits above the channels are ignored: 0x01ff and 0xffff are both white.
struct xrgb_333_t : raw_color::standard<2, 3, 3, 3, 6, 3, 0> { };
struct xrbg_333_t : raw_color::standard<2, 3, 3, 3, 6, 0, 3> { };
struct xbgr_333_t : raw_color::standard<2, 3, 3, 3, 0, 3, 6> { };
struct xrgb_444_t : raw_color::standard<2, 4, 4, 4, 8, 4, 0> { };
struct xrbg_444_t : raw_color::standard<2, 4, 4, 4, 8, 0, 4> { };
struct xbrg_444_t : raw_color::standard<2, 4, 4, 4, 4, 0, 8> { };
struct xbgr_444_t : raw_color::standard<2, 4, 4, 4, 0, 4, 8> { };
// Here the unused bits are the lowest four, so the smallest shift is 4.
struct rgbx_444_t : raw_color::standard<2, 4, 4, 4, 12, 8, 4> { };
struct gbrx_444_t : raw_color::standard<2, 4, 4, 4, 4, 12, 8> { };
struct irgb_4444_t : raw_color::irgb_4444<12, 8, 4, 0> { };
// Intensity in the low four bits: raw 0xfff0 has all colours full but intensity 0, and decodes to
// black.
struct rgbi_4444_t : raw_color::irgb_4444<0, 12, 8, 4> { };
struct ibgr_4444_t : raw_color::irgb_4444<12, 0, 4, 8> { };
struct xrgb_555_t : raw_color::standard<2, 5, 5, 5, 10, 5, 0> { };
struct xgrb_555_t : raw_color::standard<2, 5, 5, 5, 5, 10, 0> { };
struct xgbr_555_t : raw_color::standard<2, 5, 5, 5, 0, 10, 5> { };
struct xbrg_555_t : raw_color::standard<2, 5, 5, 5, 5, 0, 10> { };
struct xbgr_555_t : raw_color::standard<2, 5, 5, 5, 0, 5, 10> { };
struct rgbx_555_t : raw_color::standard<2, 5, 5, 5, 11, 6, 1> { };
struct grbx_555_t : raw_color::standard<2, 5, 5, 5, 6, 11, 1> { };
struct brgx_555_t : raw_color::standard<2, 5, 5, 5, 6, 1, 11> { };
// Unlike the other 5-5-5 layouts this one is inverted: raw 0x0000 is white and 0x7fff is black.
struct xrbg_inv_t : raw_color::inverted<2, 5, 5, 5, 10, 0, 5> { };
struct irgb_1555_t : raw_color::format_tag<2, &raw_to_rgb_converter::IRRRRRGGGGGBBBBB_decoder> { };
// Green has the sixth bit, so its steps are half as wide as those of red and blue.
struct rgb_565_t : raw_color::standard<2, 5, 6, 5, 11, 5, 0> { };
struct bgr_565_t : raw_color::standard<2, 5, 6, 5, 0, 5, 11> { };
// Channels of 8 bits pass through palexpand unchanged, in its single step with shift 0.
struct xrgb_888_t : raw_color::standard<4, 8, 8, 8, 16, 8, 0> { };
struct xgrb_888_t : raw_color::standard<4, 8, 8, 8, 8, 16, 0> { };
struct xbrg_888_t : raw_color::standard<4, 8, 8, 8, 8, 0, 16> { };
struct xbgr_888_t : raw_color::standard<4, 8, 8, 8, 0, 8, 16> { };
struct rgbx_888_t : raw_color::standard<4, 8, 8, 8, 24, 16, 8> { };
struct grbx_888_t : raw_color::standard<4, 8, 8, 8, 16, 24, 8> { };
struct bgrx_888_t : raw_color::standard<4, 8, 8, 8, 8, 16, 24> { };
struct rrrrggggbbbbrgbx_t : raw_color::format_tag<2, &raw_to_rgb_converter::RRRRGGGGBBBBRGBx_decoder> { };
struct xrgbrrrrggggbbbb_bit0_t : raw_color::format_tag<2, &raw_to_rgb_converter::xRGBRRRRGGGGBBBB_bit0_decoder> { };
struct xrgbrrrrggggbbbb_bit4_t : raw_color::format_tag<2, &raw_to_rgb_converter::xRGBRRRRGGGGBBBB_bit4_decoder> { };
struct xbgrbbbbggggrrrr_bit0_t : raw_color::format_tag<2, &raw_to_rgb_converter::xBGRBBBBGGGGRRRR_bit0_decoder> { };

#endif // VEXO_EMU_RAWCOLOR_H
