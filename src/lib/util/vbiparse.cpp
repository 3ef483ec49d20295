// Laserdisc VBI decoding and the packed per-frame record.
#include "vbiparse.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

constexpr int CODE_BITS = 24;

inline int luma(u16 sample, int shift)
{
	// A shift outside 0 to 15 reads as black instead of shifting out of range, so the Manchester
	// decoder rejects such a line for lack of brightness.
	return (shift >= 0 && shift < 16) ? ((sample >> shift) & 0xff) : 0;
}

// A line turned into two levels, with edges looked up safely at any position.
class level_line
{
public:
	// Works with hysteresis: a sample between low and high keeps the level before it, so noise
	// around mid makes no false edges. With min 16 and max 235, mid is 125, low 71 and high 180.
	// The caller must ensure 1 <= width <= VBI_MAX_LINE_WIDTH, since source[0] is read and m_level
	// has a fixed size.
	level_line(const u16 *source, int width, int shift, int mid, int low, int high) : m_width(width)
	{
		bool level = luma(source[0], shift) > mid;
		for (int x = 0; x < width; x++)
		{
			const int l = luma(source[x], shift);
			if (l >= high)
				level = true;
			else if (l <= low)
				level = false;
			m_level[x] = level;
		}
	}

	// an edge between p and p + 1; positions off the line have none
	bool edge(int p) const
	{
		return p >= 0 && p + 1 < m_width && m_level[p] != m_level[p + 1];
	}

	int first_edge() const
	{
		for (int x = 0; x + 1 < m_width; x++)
		{
			if (edge(x))
				return x;
		}
		return -1;
	}

	// 0 for an edge at p, up to 3 for one three positions away, -1 for none
	int edge_distance(int p) const
	{
		for (int d = 0; d <= 3; d++)
		{
			if (edge(p - d) || edge(p + d))
				return d;
		}
		return -1;
	}

private:
	const int m_width;
	bool m_level[VBI_MAX_LINE_WIDTH];
};

double find_clock(const level_line &line, int width, int first_edge, int expected_bits)
{
	const double step = 1.0 / expected_bits;
	int best_error = 1000;
	double best_clock = 0;
	for (double clock = double(width) / expected_bits; clock >= 2.0; clock -= step)
	{
		int error = 0;
		bool abandoned = false;
		for (int x = 1; x < expected_bits && !abandoned; x++)
		{
			const int cost = line.edge_distance(int(first_edge + x * clock));
			error += cost;
			// A bit without an edge within three samples rules the clock out. Equal scores are
			// dropped too, so the longest of equally good clocks wins.
			abandoned = (cost < 0) || (error >= best_error);
		}
		if (!abandoned)
		{
			best_error = error;
			best_clock = clock;
		}
	}
	return best_clock;
}

// Sum of (luminance - mid) over [start, end], clipped to the line; false when empty.
bool half_sum(const u16 *source, int width, int shift, int mid, int start, int end, int &sum)
{
	start = std::max(start, 0);
	end = std::min(end, width - 1);
	sum = 0;
	for (int x = start; x <= end; x++)
		sum += luma(source[x], shift) - mid;
	return start <= end;
}

// Looks at the low four digits only; bits 16 to 23 are not tested.
bool any_nibble_above_nine(u32 code)
{
	for (int shift = 0; shift < 16; shift += 4)
	{
		if (((code >> shift) & 0xf) > 9)
			return true;
	}
	return false;
}

// Takes 0 to mean that a line did not decode, so the bit arrays are only compared when both lines
// gave a code.
u32 choose_line17_18(u32 line17, u32 line18, const u32 *bits17, const u32 *bits18)
{
	if (line17 == 0)
		return line18;
	if (line18 == 0 || line17 == line18)
		return line17;
	if ((line17 & 0xf00000) == 0xf00000 && (line18 & 0xf00000) == 0xf00000)
	{
		// both picture numbers: a non-decimal digit gives the other line away
		if (any_nibble_above_nine(line17))
			return line18;
		if (any_nibble_above_nine(line18))
			return line17;
	}

	// bit by bit, from the line that saw the stronger transition
	u32 merged = 0;
	// Whole words are compared, confidence above the data bit: 601 (300, bit 1) loses to 900 (450,
	// bit 0), giving 0. At equal confidence the 1 wins.
	for (int bit = 0; bit < CODE_BITS; bit++)
		merged = (merged << 1) | (((bits18[bit] < bits17[bit]) ? bits17[bit] : bits18[bit]) & 1);
	return merged;
}

// Most significant byte first; bits 24 to 31 are dropped, so a frame number wraps at 0x1000000.
void put24(u8 *dest, u32 value)
{
	dest[0] = u8(value >> 16);
	dest[1] = u8(value >> 8);
	dest[2] = u8(value);
}

u32 get24(const u8 *source)
{
	return (u32(source[0]) << 16) | (u32(source[1]) << 8) | u32(source[2]);
}

} // anonymous namespace


int vbi_parse_manchester_code(const u16 *source, int width, int shift, int expected_bits, u32 *result)
{
	if (!source || !result || width < 1 || width > VBI_MAX_LINE_WIDTH || expected_bits < 1)
		return 0;

	int min = 0xff;
	int max = 0x00;
	for (int x = 0; x < width; x++)
	{
		const int l = luma(source[x], shift);
		min = std::min(min, l);
		max = std::max(max, l);
	}
	// A line that stays on one side of mid-scale holds no code.
	if (max < 0x80 || min > 0x80)
		return 0;

	const int mid = (min + max) / 2;
	const level_line line(source, width, shift, mid, mid - (mid - min) / 2, mid + (max - mid) / 2);

	// the first edge is the middle of the first bit
	const int first_edge = line.first_edge();
	if (first_edge < 0)
		return 0;
	if (double(width) / expected_bits < 2.0)
		return 0;
	const double clock = find_clock(line, width, first_edge, expected_bits);
	if (clock == 0)
		return 0;

	// Bit x is centred x clocks after the first edge, and the half clock on each side is summed.
	// With first_edge 40 and clock 30, bit 1 compares samples 55 to 70 with 70 to 85.
	for (int x = 0; x < expected_bits; x++)
	{
		int left, right;
		const bool has_left = half_sum(source, width, shift, mid,
				first_edge + int(std::ceil((x - 0.5) * clock)), first_edge + int(std::floor(x * clock)), left);
		const bool has_right = half_sum(source, width, shift, mid,
				first_edge + int(std::ceil(x * clock)), first_edge + int(std::floor((x + 0.5) * clock)), right);
		if (!has_left && !has_right)
			return 0;
		// Both halves on the same side of mid means no transition, which fails the whole line.
		if ((left < 0) == (right < 0))
			return 0;
		// Dark then bright is 1, bright then dark is 0. Sums of -900 and 850 store 2 * 1750 + 1 =
		// 3501.
		const u32 bit = (left < 0) ? 1 : 0;
		result[x] = 2 * u32(std::abs(left) + std::abs(right)) + bit;
	}
	return expected_bits;
}


bool vbi_parse_white_flag(const u16 *source, int width, int shift)
{
	if (!source || width < 1)
		return false;

	int histo[256] = { };
	for (int x = 0; x < width; x++)
		histo[luma(source[x], shift)]++;
	// One percent of the samples at either end is ignored, so a few outliers cannot set the range:
	// at width 720 the eighth darkest sample gives minval.
	const int margin = width / 100;

	int minval;
	int count = 0;
	for (minval = 0; minval < 255; minval++)
	{
		count += histo[minval];
		if (count > margin)
			break;
	}

	int maxval;
	count = 0;
	for (maxval = 255; maxval > 0; maxval--)
	{
		count += histo[maxval];
		if (count > margin)
			break;
	}
	if (maxval == 0)
		return false;
	if (maxval - minval < 10)
		return false;

	int peak = 0;
	for (int value = 1; value < 256; value++)
	{
		if (histo[value] > histo[peak])
			peak = value;
	}
	// The most common luminance must lie in the top tenth of the range. For 16 to 235 the limit is
	// 16 + 197 = 213, so the peak must be at least 214.
	return minval + (maxval - minval) * 9 / 10 < peak;
}


void vbi_parse_all(const u16 *source, int row_samples, int width, int shift, vbi_metadata *vbi)
{
	if (!vbi)
		return;
	*vbi = vbi_metadata();
	if (!source)
		return;

	const auto line = [source, row_samples] (int number) { return source + std::ptrdiff_t(number) * row_samples; };
	// Done before the width check because the flag test has no per-sample buffer and takes wider
	// lines.
	vbi->white_flag = vbi_parse_white_flag(line(11), width, shift) ? 1 : 0;
	if (width > VBI_MAX_LINE_WIDTH)
		return;

	u32 bits[3][CODE_BITS] = { };
	u32 *const codes[3] = { &vbi->line16_code, &vbi->line17_code, &vbi->line18_code };
	for (int index = 0; index < 3; index++)
	{
		if (vbi_parse_manchester_code(line(16 + index), width, shift, CODE_BITS, bits[index]) != CODE_BITS)
			continue;
		u32 code = 0;
		for (const u32 word : bits[index])
			code = (code << 1) | (word & 1);
		*codes[index] = code;
	}
	vbi->line17_18_code = choose_line17_18(vbi->line17_code, vbi->line18_code, bits[1], bits[2]);
}


// Layout: frame number in bytes 0 to 2, white flag in 3, then four 3-byte codes at 4, 7, 10 and
// 13, filling VBI_PACKED_BYTES. vbi_metadata_unpack() depends on the same offsets.
void vbi_metadata_pack(u8 *dest, u32 frame_number, const vbi_metadata *vbi)
{
	if (!dest || !vbi)
		return;
	put24(&dest[0], frame_number);
	dest[3] = vbi->white_flag;
	put24(&dest[4], vbi->line16_code);
	put24(&dest[7], vbi->line17_code);
	put24(&dest[10], vbi->line18_code);
	put24(&dest[13], vbi->line17_18_code);
}


void vbi_metadata_unpack(vbi_metadata *vbi, u32 *frame_number, const u8 *source)
{
	if (!vbi || !source)
		return;
	if (frame_number)
		*frame_number = get24(&source[0]);
	vbi->white_flag = source[3];
	vbi->line16_code = get24(&source[4]);
	vbi->line17_code = get24(&source[7]);
	vbi->line18_code = get24(&source[10]);
	vbi->line17_18_code = get24(&source[13]);
}
