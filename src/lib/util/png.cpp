// PNG reading: chunk parsing, inflation, un-filtering, widening of narrow
// samples and conversion to ARGB32 bitmaps.
#include "png.h"

#include "png_impl.h"
#include "unicode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

using namespace util::png;

namespace {

// Larger images are refused before anything is allocated for them, so a
// crafted header cannot exhaust memory.
constexpr u64 MAX_IMAGE_PIXELS = u64(1) << 28;
// The image buffer starts this small and grows with the inflated data, so a
// header claiming a huge image costs nothing until the data is there.
constexpr u64 IMAGE_START_ROOM = u64(1) << 16;

// The Adam7 tables, indexed by pass: a pass starts at the offset and takes every (1 << shift)-th
// column or row. The bias is the step less one less the offset, so (size + bias) >> shift counts
// the pixels that land in the pass. For a width of 10, pass 1 starts at column 4 and steps by 8,
// and (10 + 3) >> 3 gives its single column.
constexpr int ADAM7_X_OFFS[7]  = { 0, 4, 0, 2, 0, 1, 0 };
constexpr int ADAM7_Y_OFFS[7]  = { 0, 0, 4, 0, 2, 0, 1 };
constexpr int ADAM7_X_SHIFT[7] = { 3, 3, 2, 2, 1, 1, 0 };
constexpr int ADAM7_Y_SHIFT[7] = { 3, 3, 3, 2, 2, 1, 1 };
constexpr int ADAM7_X_BIAS[7]  = { 7, 3, 3, 1, 1, 0, 0 };
constexpr int ADAM7_Y_BIAS[7]  = { 7, 7, 3, 3, 1, 1, 0 };

// Samples per pixel by colour type; 0 marks an invalid type.
constexpr u8 PNG_SAMPLES[7] = { 1, 0, 3, 1, 2, 0, 4 };

// Returns 0 for types past the table as well as for the gaps in it, so callers test for 0 to
// detect a bad colour type.
inline u32 samples_for(u8 color_type)
{
	return (color_type < std::size(PNG_SAMPLES)) ? PNG_SAMPLES[color_type] : 0;
}

// The bit depths the format allows for each colour type.
bool depth_allowed(u8 color_type, u8 depth)
{
	switch (color_type)
	{
	case 0:
		return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
	// Palette indexes stop at 8 bits, which is why convert_all can manage with a lookup of 256
	// entries.
	case 3:
		return depth == 1 || depth == 2 || depth == 4 || depth == 8;
	case 2:
	case 4:
	case 6:
		return depth == 8 || depth == 16;
	default:
		return false;
	}
}

inline u32 fetch_32bit(const u8 *v)
{
	// PNG integers are big-endian: 00 00 01 2c reads as 300. Each byte is widened to u32 before
	// its shift, so a leading byte of 0x80 or more does not land in the sign bit of an int.
	return (u32(v[0]) << 24) | (u32(v[1]) << 16) | (u32(v[2]) << 8) | u32(v[3]);
}

inline u16 fetch_16bit(const u8 *v)
{
	return u16((v[0] << 8) | v[1]);
}

inline void put_16bit(u8 *v, u16 data)
{
	v[0] = u8(data >> 8);
	v[1] = u8(data);
}

// Where each pass lies in an image buffer. Passes with no pixels have no
// rows and take no room.
struct image_layout
{
	// For an image that is not interlaced only slot 0 is filled, and its offsets and shifts stay
	// 0, so the conversion code treats it as one pass covering every pixel.
	int passes = 0;
	u32 width[7] = { };
	u32 height[7] = { };
	int x_offs[7] = { };
	int y_offs[7] = { };
	int x_shift[7] = { };
	int y_shift[7] = { };
	u64 row_bytes[7] = { };
	u64 offset[7] = { };
	u64 total = 0;

	bool empty(int p) const { return width[p] == 0 || height[p] == 0; }
};

// bits is bits per pixel; every product is done in 64 bits on dimensions
// already limited by check_dimensions, so nothing wraps.
image_layout compute_layout(u32 width, u32 height, bool interlaced, u64 bits)
{
	image_layout layout;
	layout.passes = interlaced ? 7 : 1;
	for (int p = 0; p < layout.passes; p++)
	{
		if (interlaced)
		{
			// Small images leave some passes without pixels: a width of 3 gives pass 1 (3 + 3) >>
			// 3 = 0 columns, and empty() then reports it.
			layout.width[p] = u32((u64(width) + ADAM7_X_BIAS[p]) >> ADAM7_X_SHIFT[p]);
			layout.height[p] = u32((u64(height) + ADAM7_Y_BIAS[p]) >> ADAM7_Y_SHIFT[p]);
			layout.x_offs[p] = ADAM7_X_OFFS[p];
			layout.y_offs[p] = ADAM7_Y_OFFS[p];
			layout.x_shift[p] = ADAM7_X_SHIFT[p];
			layout.y_shift[p] = ADAM7_Y_SHIFT[p];
		}
		else
		{
			layout.width[p] = width;
			layout.height[p] = height;
		}
		// Rows start on a byte boundary, so the bits are rounded up: 10 pixels of 1 bit take (10 +
		// 7) / 8 = 2 bytes.
		layout.row_bytes[p] = (u64(layout.width[p]) * bits + 7) / 8;
		// The offset is taken before the pass is added, and the added room counts one filter byte
		// per row. unfilter() closes the gaps between rows but leaves the passes where they are,
		// so these offsets hold both before and after it.
		layout.offset[p] = layout.total;
		if (!layout.empty(p))
			layout.total += u64(layout.height[p]) * (layout.row_bytes[p] + 1);
	}
	return layout;
}

// Width and height must fit the signed bitmap dimensions, and the image must
// stay within the pixel cap.
png_error check_dimensions(u32 width, u32 height)
{
	constexpr u32 max_side = u32(std::numeric_limits<s32>::max());
	if (width == 0 || height == 0 || width > max_side || height > max_side)
		return png_error::UNSUPPORTED_FORMAT;
	// The product is taken in 64 bits because two 31-bit sides would wrap in 32. An image of 16384
	// x 16384 is exactly at the cap and still accepted.
	if (u64(width) * height > MAX_IMAGE_PIXELS)
		return png_error::UNSUPPORTED_FORMAT;
	return png_error::NONE;
}

// The image buffer is handed to zlib in one piece, so it must fit its
// 32-bit counters.
inline bool layout_fits(const image_layout &layout)
{
	return layout.total <= std::numeric_limits<uInt>::max();
}

// Picks whichever of left (a), above (b) and upper left (c) is closest to a + b - c. Ties go to a,
// then b, and the order matters because the encoder made the same choice. With a = 50, b = 60, c =
// 40 the estimate is 70, the distances are 20, 10 and 30, and b is returned.
inline u8 paeth_predictor(int a, int b, int c)
{
	const int p = a + b - c;
	const int pa = std::abs(p - a);
	const int pb = std::abs(p - b);
	const int pc = std::abs(p - c);
	if (pa <= pb && pa <= pc)
		return u8(a);
	return (pb <= pc) ? u8(b) : u8(c);
}

// src holds the filtered bytes, dst receives the row; dst may lie before src
// in the same buffer (un-filtering in place), so the loops run forward and
// read each source byte before anything can overwrite it. prev is the
// previous un-filtered row, or null for the first row of a pass.
bool unfilter_row(u8 filter, const u8 *src, u8 *dst, const u8 *prev, std::size_t count, std::size_t bpp)
{
	// The first bpp bytes of a row have no pixel to their left, so each filter handles them apart
	// with that neighbour taken as zero. The minimum keeps this loop within a row shorter than
	// bpp.
	const std::size_t lead = std::min(bpp, count);
	switch (filter)
	{
	case 0:
		// Source and destination overlap when un-filtering in place, which memmove allows and
		// memcpy does not.
		std::memmove(dst, src, count);
		return true;

	case 1:
		for (std::size_t i = 0; i < lead; i++)
			dst[i] = src[i];
		for (std::size_t i = bpp; i < count; i++)
			dst[i] = u8(src[i] + dst[i - bpp]);
		return true;

	case 2:
		if (!prev)
		{
			std::memmove(dst, src, count);
			return true;
		}
		for (std::size_t i = 0; i < count; i++)
			dst[i] = u8(src[i] + prev[i]);
		return true;

	case 3:
		if (!prev)
		{
			for (std::size_t i = 0; i < lead; i++)
				dst[i] = src[i];
			for (std::size_t i = bpp; i < count; i++)
				dst[i] = u8(src[i] + (dst[i - bpp] >> 1));
			return true;
		}
		for (std::size_t i = 0; i < lead; i++)
			dst[i] = u8(src[i] + (prev[i] >> 1));
		// The sum of left and above is formed as an int, so its ninth bit survives the halving:
		// 200 and 100 average to 150. Only the final result is cut to a byte.
		for (std::size_t i = bpp; i < count; i++)
			dst[i] = u8(src[i] + ((dst[i - bpp] + prev[i]) >> 1));
		return true;

	case 4:
		if (!prev)
		{
			// with a zero row above, the predictor is always the left byte
			for (std::size_t i = 0; i < lead; i++)
				dst[i] = src[i];
			for (std::size_t i = bpp; i < count; i++)
				dst[i] = u8(src[i] + dst[i - bpp]);
			return true;
		}
		// With left and upper left both zero the predictor comes out as the byte above, so a plain
		// addition is enough here.
		for (std::size_t i = 0; i < lead; i++)
			dst[i] = u8(src[i] + prev[i]);
		for (std::size_t i = bpp; i < count; i++)
			dst[i] = u8(src[i] + paeth_predictor(dst[i - bpp], prev[i], prev[i - bpp]));
		return true;

	default:
		return false;
	}
}

// One IDAT payload as read from the file. The chunks together form a single zlib stream that may
// be split at any byte, so they are kept in file order until decompress() runs through them.
struct idat_chunk
{
	std::unique_ptr<u8[]> data;
	u32 length;
};


// Writes one ARGB pixel per image pixel, pass by pass, and returns the AND of
// every pixel written (its top byte is the AND of the alphas).
template <bool Strided, typename Convert>
u32 convert_pass(const image_layout &layout, int p, const u8 *src, u32 pixel_bytes, bitmap_argb32 &bitmap, Convert &&convert)
{
	u32 all = ~u32(0);
	const int xshift = layout.x_shift[p];
	for (u32 j = 0; j < layout.height[p]; j++)
	{
		const u8 *s = src + std::size_t(j) * layout.row_bytes[p];
		// Maps a row of the pass to its bitmap row: in pass 2 of an interlaced image (offset 4,
		// shift 3) row 1 goes to 4 + (1 << 3) = 12.
		const s32 y = s32(layout.y_offs[p] + (u64(j) << layout.y_shift[p]));
		// Points at the first column of the pass, so the inner loop adds just the stride. The pass
		// must not be empty, or this column could lie outside the bitmap.
		u32 *const dst = &bitmap.pix(y, layout.x_offs[p]);
		for (u32 i = 0; i < layout.width[p]; i++, s += pixel_bytes)
		{
			const u32 pixel = convert(s);
			all &= pixel;
			// Resolved at compile time, so passes with adjacent pixels run a loop without the
			// shift. In pass 1, with shift 3, pixel 2 goes 16 columns after the pass's first one.
			if constexpr (Strided)
				dst[std::size_t(i) << xshift] = pixel;
			else
				dst[i] = pixel;
		}
	}
	return all;
}

template <typename Convert>
u32 convert_image(const image_layout &layout, const u8 *image, u32 pixel_bytes, bitmap_argb32 &bitmap, Convert &&convert)
{
	u32 all = ~u32(0);
	for (int p = 0; p < layout.passes; p++)
	{
		// The column or row offset of an empty pass can be past the edge of the image, so it must
		// not reach convert_pass.
		if (layout.empty(p))
			continue;
		const u8 *const src = image + layout.offset[p];
		// A zero shift means neighbouring columns: the single pass of a plain image, or the last
		// Adam7 pass.
		if (layout.x_shift[p] == 0)
			all &= convert_pass<false>(layout, p, src, pixel_bytes, bitmap, convert);
		else
			all &= convert_pass<true>(layout, p, src, pixel_bytes, bitmap, convert);
	}
	return all;
}

constexpr u32 argb(u32 a, u32 r, u32 g, u32 b)
{
	return (a << 24) | (r << 16) | (g << 8) | b;
}

// Conversions of one pixel for each colour type; SB is the bytes per sample.
template <int SB>
u32 convert_all(const png_info &info, const image_layout &layout, bitmap_argb32 &bitmap)
{
	const u8 *const image = info.image.get();
	const u32 samples = samples_for(info.color_type);
	const u32 pixel_bytes = samples * SB;
	// Gives the whole sample for comparison with a transparency key. The colours themselves use
	// the first byte alone, which for 16-bit samples is the high one.
	auto sample_value = [] (const u8 *s) -> u32 { return (SB == 1) ? s[0] : fetch_16bit(s); };

	switch (info.color_type)
	{
	case 0:
		{
			// The key length is tested here again, because the info fields are public and
			// process_chunk checks it against the colour type known at that moment.
			const bool keyed = info.trans && info.num_trans >= 2;
			const u32 key = keyed ? fetch_16bit(&info.trans[0]) : 0;
			return convert_image(layout, image, pixel_bytes, bitmap, [keyed, key, &sample_value] (const u8 *s)
			{
				const u32 grey = s[0];
				// The full 16 bits are compared: with a key of 0x1234, a sample of 0x1235 stays
				// opaque although both show as grey 0x12.
				const u32 alpha = (keyed && sample_value(s) == key) ? 0x00 : 0xff;
				return argb(alpha, grey, grey, grey);
			});
		}

	case 2:
		{
			const bool keyed = info.trans && info.num_trans >= 6;
			const u32 kr = keyed ? fetch_16bit(&info.trans[0]) : 0;
			const u32 kg = keyed ? fetch_16bit(&info.trans[2]) : 0;
			const u32 kb = keyed ? fetch_16bit(&info.trans[4]) : 0;
			return convert_image(layout, image, pixel_bytes, bitmap, [=] (const u8 *s)
			{
				const bool clear = keyed && sample_value(s) == kr && sample_value(s + SB) == kg && sample_value(s + 2 * SB) == kb;
				return argb(clear ? 0x00 : 0xff, s[0], s[SB], s[2 * SB]);
			});
		}

	case 3:
		{
			// Indexes the palette does not cover read as opaque black.
			u32 lookup[256];
			// Every value of an index byte gets an entry, so the per-pixel lookup needs no bounds
			// check. Palette entries beyond the end of the transparency table are opaque.
			for (u32 index = 0; index < 256; index++)
			{
				if (index < info.num_palette)
				{
					const u8 *const entry = &info.palette[3 * index];
					const u32 alpha = (info.trans && index < info.num_trans) ? info.trans[index] : 0xff;
					lookup[index] = argb(alpha, entry[0], entry[1], entry[2]);
				}
				else
				{
					lookup[index] = 0xff000000;
				}
			}
			return convert_image(layout, image, pixel_bytes, bitmap, [&lookup] (const u8 *s) { return lookup[s[0]]; });
		}

	case 4:
		return convert_image(layout, image, pixel_bytes, bitmap, [] (const u8 *s)
		{
			return argb(s[SB], s[0], s[0], s[0]);
		});

	case 6:
		return convert_image(layout, image, pixel_bytes, bitmap, [] (const u8 *s)
		{
			return argb(s[3 * SB], s[0], s[SB], s[2 * SB]);
		});

	default:
		// copy_to_bitmap refuses these colour types beforehand. All ones is the neutral value of
		// the AND and reads as fully opaque.
		return ~u32(0);
	}
}

} // anonymous namespace


// The operations on one png_info.
class png_private
{
public:
	explicit png_private(png_info &info) : m_info(info) { }

	png_error read_file(util::core_file &fp);
	png_error expand_buffer_8bit();
	png_error copy_to_bitmap(bitmap_argb32 &bitmap, bool &hasalpha);

private:
	void reset();
	png_error read_chunks(util::core_file &fp, std::vector<idat_chunk> &idata);
	png_error process_chunk(u32 type, std::unique_ptr<u8[]> &&data, u32 length, std::vector<idat_chunk> &idata);
	png_error validate_header() const;
	png_error decompress(const std::vector<idat_chunk> &idata, const image_layout &layout);
	png_error unfilter(const image_layout &layout);

	// Held by reference, so the png_info must outlive this object; all results end up there.
	png_info &m_info;
	// Set by the first IHDR so that a second one is refused. reset() does not clear it; it starts
	// false because png_info::read_file makes a new png_private for each call.
	bool m_have_header = false;
};


// Brings the record back to its empty state, both before reading and after a failure. The reserved
// fields belong to the caller and keep their values.
void png_private::reset()
{
	m_info.free_data();
	m_info.width = m_info.height = 0;
	m_info.xres = m_info.yres = 0;
	m_info.source_gamma = 0.0;
	m_info.resolution_unit = 0;
	m_info.bit_depth = 0;
	m_info.color_type = 0;
	m_info.compression_method = 0;
	m_info.filter_method = 0;
	m_info.interlace_method = 0;
}


png_error png_private::read_file(util::core_file &fp)
{
	reset();
	png_error result;
	try
	{
		// The compressed chunks stay in memory until the try block ends, since the header and
		// palette are judged only after the whole file has been read.
		std::vector<idat_chunk> idata;
		result = png_info::verify_header(fp);
		if (result == png_error::NONE)
			result = read_chunks(fp, idata);
		if (result == png_error::NONE)
			result = validate_header();

		image_layout layout;
		if (result == png_error::NONE)
		{
			// Relies on validate_header having passed: compute_layout needs limited dimensions,
			// and the colour type must have a sample count.
			layout = compute_layout(m_info.width, m_info.height, m_info.interlace_method != 0, u64(m_info.bit_depth) * samples_for(m_info.color_type));
			if (!layout_fits(layout))
				result = png_error::UNSUPPORTED_FORMAT;
		}
		if (result == png_error::NONE)
			result = decompress(idata, layout);
		if (result == png_error::NONE)
			result = unfilter(layout);
	}
	catch (const std::bad_alloc &)
	{
		// Allocations in any of the steps above may throw; they all end here, so callers see an
		// error code and not an exception.
		result = png_error::OUT_OF_MEMORY;
	}

	// A failure can come after some chunks have been stored or the image half decoded, and this
	// keeps such a partial record from being used.
	if (result != png_error::NONE)
		reset();
	return result;
}


// Walks the chunks (length, type, data, CRC) until IEND. Since it returns right after IEND's
// length and type, the file is then positioned just behind those 8 bytes.
png_error png_private::read_chunks(util::core_file &fp, std::vector<idat_chunk> &idata)
{
	for (;;)
	{
		u8 header[8];
		if (fp.read(header, sizeof(header)) != sizeof(header))
			return png_error::FILE_TRUNCATED;
		const u32 length = fetch_32bit(header);
		const u32 type = fetch_32bit(header + 4);

		// the IEND data and CRC are never looked at
		if (type == PNG_CN_IEND)
			return png_error::NONE;

		// check the length against the file before trusting it with memory
		if (length > MAX_CHUNK_LENGTH)
			return png_error::FILE_CORRUPT;
		const u64 size = fp.size();
		const u64 position = fp.tell();
		// Written as a subtraction after the first test, so nothing can wrap. With a size of 100
		// and a position of 90, a length of 11 is refused before its buffer is allocated.
		if (position > size || length > size - position)
			return png_error::FILE_TRUNCATED;

		auto data = std::make_unique_for_overwrite<u8[]>(length);
		if (fp.read(data.get(), length) != length)
			return png_error::FILE_TRUNCATED;

		u8 crc_bytes[4];
		if (fp.read(crc_bytes, sizeof(crc_bytes)) != sizeof(crc_bytes))
			return png_error::FILE_TRUNCATED;
		// The CRC covers the type and the data but not the length. The type bytes are still at
		// header + 4, and the second call continues from the first one's value.
		uLong crc = crc32(0, header + 4, 4);
		crc = crc32(crc, data.get(), length);
		if (u32(crc) != fetch_32bit(crc_bytes))
			return png_error::FILE_CORRUPT;

		const png_error result = process_chunk(type, std::move(data), length, idata);
		if (result != png_error::NONE)
			return result;
	}
}


png_error png_private::process_chunk(u32 type, std::unique_ptr<u8[]> &&data, u32 length, std::vector<idat_chunk> &idata)
{
	switch (type)
	{
	case PNG_CN_IHDR:
		// 13 bytes are the fields read below; a longer chunk is accepted and its extra bytes
		// ignored. The values are stored unchecked here and judged later by validate_header.
		if (length < 13 || m_have_header)
			return png_error::FILE_CORRUPT;
		m_have_header = true;
		m_info.width = fetch_32bit(&data[0]);
		m_info.height = fetch_32bit(&data[4]);
		m_info.bit_depth = data[8];
		m_info.color_type = data[9];
		m_info.compression_method = data[10];
		m_info.filter_method = data[11];
		m_info.interlace_method = data[12];
		return png_error::NONE;

	case PNG_CN_PLTE:
		{
			if (length % 3)
				return png_error::FILE_CORRUPT;
			const u32 entries = length / 3;
			// A palette may not hold more entries than the index can address: 4-bit samples allow
			// 16, so 17 are refused. The depth has not been validated yet, and the test against 31
			// keeps the shift within the width of a u32.
			if (m_info.color_type == 3 && m_info.bit_depth < 31 && entries > (u32(1) << m_info.bit_depth))
				return png_error::FILE_CORRUPT;
			m_info.palette = std::move(data);
			m_info.num_palette = entries;
			return png_error::NONE;
		}

	case PNG_CN_IDAT:
		idata.push_back(idat_chunk{ std::move(data), length });
		return png_error::NONE;

	case PNG_CN_tRNS:
		// For grey and RGB this is a key of one or three 16-bit samples; for palette images it is
		// one alpha byte per entry, and fewer bytes than entries are fine.
		if ((m_info.color_type == 0 && length < 2) || (m_info.color_type == 2 && length < 6))
			return png_error::FILE_CORRUPT;
		m_info.trans = std::move(data);
		m_info.num_trans = length;
		return png_error::NONE;

	case PNG_CN_gAMA:
		if (length < 4)
			return png_error::FILE_CORRUPT;
		// The file stores gamma times 100000, so 45455 becomes 0.45455.
		m_info.source_gamma = fetch_32bit(&data[0]) / 100000.0;
		return png_error::NONE;

	case PNG_CN_pHYs:
		if (length < 9)
			return png_error::FILE_CORRUPT;
		m_info.xres = fetch_32bit(&data[0]);
		m_info.yres = fetch_32bit(&data[4]);
		m_info.resolution_unit = data[8];
		return png_error::NONE;

	case PNG_CN_tEXt:
		{
			// Latin-1 bytes, stored as UTF-8
			const u8 *const begin = data.get();
			const u8 *const end = begin + length;
			// The first zero byte separates keyword from text. If there is none, the whole chunk
			// becomes the keyword and the text is empty.
			const u8 *const nul = std::find(begin, end, 0);
			auto latin1 = [] (const u8 *from, const u8 *to)
			{
				std::string result;
				result.reserve(to - from);
				for (const u8 *c = from; c < to; c++)
				{
					// Latin-1 values equal their Unicode code points, and those above 127 take two
					// bytes in UTF-8: 0xe9 becomes c3 a9. The reserve above is therefore just a
					// starting size.
					char buffer[4];
					const int count = utf8_from_uchar(buffer, sizeof(buffer), char32_t(*c));
					result.append(buffer, count);
				}
				return result;
			};
			m_info.textlist.emplace_back(latin1(begin, nul), latin1(std::min(nul + 1, end), end));
			return png_error::NONE;
		}

	default:
		// bit 5 of the first letter (lower case) marks an ancillary chunk
		if ((type >> 24) & 0x20)
			return png_error::NONE;
		// An unknown critical chunk may change how the image is to be decoded, so reading stops.
		return png_error::UNKNOWN_CHUNK;
	}
}


png_error png_private::validate_header() const
{
	// This also catches a file without an IHDR chunk: its depth is still 0, which no colour type
	// allows.
	if (!depth_allowed(m_info.color_type, m_info.bit_depth) || m_info.interlace_method > 1)
		return png_error::UNSUPPORTED_FORMAT;
	if (m_info.color_type == 3 && (!m_info.palette || m_info.num_palette == 0))
		return png_error::FILE_CORRUPT;
	return check_dimensions(m_info.width, m_info.height);
}


// Inflates the IDAT chunks as one stream into m_info.image, filter bytes included. Success
// requires exactly layout.total bytes, because unfilter() and the conversions index the buffer by
// the layout without checking again.
png_error png_private::decompress(const std::vector<idat_chunk> &idata, const image_layout &layout)
{
	if (m_info.compression_method != 0)
		return png_error::DECOMPRESS_ERROR;

	const u64 total = layout.total;
	u64 room = std::min(total, IMAGE_START_ROOM);
	m_info.image = std::make_unique_for_overwrite<u8[]>(room);

	z_stream stream{};
	if (inflateInit(&stream) != Z_OK)
		return png_error::DECOMPRESS_ERROR;
	stream.next_out = m_info.image.get();
	stream.avail_out = uInt(room);

	// doubles the room, up to the whole image; false once the image is full
	auto grow = [this, total, &room, &stream] ()
	{
		if (room >= total)
			return false;
		const u64 filled = room - stream.avail_out;
		const u64 bigger = std::min(total, room * 2);
		auto image = std::make_unique_for_overwrite<u8[]>(bigger);
		std::memcpy(image.get(), m_info.image.get(), filled);
		m_info.image = std::move(image);
		room = bigger;
		stream.next_out = m_info.image.get() + filled;
		stream.avail_out = uInt(room - filled);
		return true;
	};

	int last = Z_OK;
	bool fed = false;
	try
	{
		for (const idat_chunk &chunk : idata)
		{
			if (chunk.length == 0)
				continue;
			fed = true;
			stream.next_in = chunk.data.get();
			stream.avail_in = chunk.length;
			// Once the image is full, inflate gets no output room. It can still consume the end of
			// the stream, but surplus image data makes it return Z_BUF_ERROR, which ends the loop
			// and is refused below.
			while (last == Z_OK && stream.avail_in > 0)
			{
				// with the image full, inflate may still find the stream's end
				if (stream.avail_out == 0)
					grow();
				last = inflate(&stream, Z_NO_FLUSH);
			}
			if (last != Z_OK)
				break;
		}

		// output that inflate still holds once the input is used up
		while (last == Z_OK && stream.avail_out == 0 && grow())
		{
			last = inflate(&stream, Z_NO_FLUSH);
			// Here Z_BUF_ERROR just means that nothing was left to put out. The room has grown by
			// then, so avail_out is not 0 and the loop ends.
			if (last == Z_BUF_ERROR)
				last = Z_OK;
		}
	}
	catch (const std::bad_alloc &)
	{
		// The zlib state has no destructor, so it is released by hand before read_file turns the
		// exception into OUT_OF_MEMORY.
		inflateEnd(&stream);
		throw;
	}
	const uLong produced = stream.total_out;
	if (inflateEnd(&stream) != Z_OK)
		return png_error::DECOMPRESS_ERROR;

	// A stream that stops without its end marker is accepted if its input ran out without an
	// error, provided the size below matches exactly.
	const bool accepted = (last == Z_STREAM_END) || (fed && last == Z_OK);
	if (!accepted || produced != total)
		return png_error::DECOMPRESS_ERROR;
	return png_error::NONE;
}


png_error png_private::unfilter(const image_layout &layout)
{
	if (m_info.filter_method != 0)
		return png_error::UNKNOWN_FILTER;

	// The filters look back by whole bytes, so this is at least 1: 1-bit grey gives (1 + 7) / 8 =
	// 1, while four 16-bit samples give 8.
	const std::size_t bpp = std::size_t((u64(m_info.bit_depth) * samples_for(m_info.color_type) + 7) / 8);
	u8 *const image = m_info.image.get();
	for (int p = 0; p < layout.passes; p++)
	{
		if (layout.empty(p))
			continue;
		const std::size_t row_bytes = std::size_t(layout.row_bytes[p]);
		u8 *const base = image + layout.offset[p];
		// Each pass is filtered as an image of its own, so its first row must not refer to the
		// last row of the pass before.
		const u8 *prev = nullptr;
		for (u32 row = 0; row < layout.height[p]; row++)
		{
			// Rows are packed toward the start of the pass as their filter bytes are dropped. With
			// 10 bytes per row, row 2 has its filter byte at 22 and its data from 23, and is
			// written from 20, so rows not yet handled are never overwritten.
			const u8 *const src = base + std::size_t(row) * (row_bytes + 1);
			u8 *const dst = base + std::size_t(row) * row_bytes;
			if (!unfilter_row(src[0], src + 1, dst, prev, row_bytes, bpp))
				return png_error::UNKNOWN_FILTER;
			prev = dst;
		}
	}
	return png_error::NONE;
}


png_error png_private::expand_buffer_8bit()
{
	// Builds the widened image in a separate buffer and swaps it in at the end, so on failure the
	// record is unchanged. A second call finds depth 8 and does nothing.
	const u8 depth = m_info.bit_depth;
	if (depth >= 8)
		return png_error::NONE;
	if (depth == 0 || (8 % depth) != 0 || (m_info.color_type != 0 && m_info.color_type != 3) || m_info.interlace_method > 1)
		return png_error::UNSUPPORTED_FORMAT;
	if (!m_info.image || check_dimensions(m_info.width, m_info.height) != png_error::NONE)
		return png_error::UNSUPPORTED_FORMAT;

	const bool interlaced = m_info.interlace_method != 0;
	// Both layouts count a filter byte per row although none are left, because copy_to_bitmap
	// computes the same offsets again from the new depth.
	const image_layout from = compute_layout(m_info.width, m_info.height, interlaced, depth);
	const image_layout to = compute_layout(m_info.width, m_info.height, interlaced, 8);

	// Grey levels are scaled by repeating their bits up to eight; palette
	// indexes stay as they are.
	const u32 mask = (1U << depth) - 1;
	const bool grey = m_info.color_type == 0;
	auto widen = [depth, grey] (u32 value)
	{
		if (grey)
		{
			// Each step doubles the number of filled bits. A 2-bit value of 2 becomes 0x22 and
			// then 0xaa; a 1-bit value of 1 goes through 0x11 and 0x55 to 0xff.
			for (int shift = 4; shift >= depth; shift >>= 1)
				value |= value << shift;
		}
		return u8(value);
	};
	u8 lookup[16];
	for (u32 value = 0; value <= mask; value++)
		lookup[value] = widen(value);

	std::unique_ptr<u8[]> expanded;
	try
	{
		expanded = std::make_unique_for_overwrite<u8[]>(std::max<u64>(to.total, 1));
	}
	catch (const std::bad_alloc &)
	{
		return png_error::OUT_OF_MEMORY;
	}

	const u32 per_byte = 8 / depth;
	for (int p = 0; p < from.passes; p++)
	{
		if (from.empty(p))
			continue;
		for (u32 row = 0; row < from.height[p]; row++)
		{
			const u8 *src = m_info.image.get() + from.offset[p] + std::size_t(row) * from.row_bytes[p];
			u8 *dst = expanded.get() + to.offset[p] + std::size_t(row) * to.row_bytes[p];
			u32 remaining = from.width[p];
			for (; remaining > 0; src++)
			{
				// The last byte of a row may be partly used: 10 pixels of 2 bits are read as 4, 4
				// and 2, and the padding bits are skipped.
				const u32 count = std::min(per_byte, remaining);
				u32 bits = *src;
				for (u32 i = 0; i < count; i++)
				{
					// Pixels are packed from the high bits down, and each shift moves the next one
					// to just above bit 7. With depth 2 and a byte of 0xb4, the first shift gives
					// 0x2d0, so the value is 2; the next gives 0xb40, so it is 3.
					bits = (bits << depth) & 0xffff;
					*dst++ = lookup[(bits >> 8) & mask];
				}
				remaining -= count;
			}
		}
	}

	// The key is compared with widened samples later, so it has to be scaled the same way: a 4-bit
	// key of 5 becomes 0x55. For palette images trans holds alphas, which stay as they are.
	if (grey && m_info.trans && m_info.num_trans >= 2)
		put_16bit(&m_info.trans[0], widen(fetch_16bit(&m_info.trans[0]) & mask));

	m_info.image = std::move(expanded);
	m_info.bit_depth = 8;
	return png_error::NONE;
}


png_error png_private::copy_to_bitmap(bitmap_argb32 &bitmap, bool &hasalpha)
{
	const u8 depth = m_info.bit_depth;
	// Passes 8 and 16 only; narrower samples must go through expand_buffer_8bit first.
	if (depth < 8 || (depth % 8) != 0 || depth > 16)
		return png_error::UNSUPPORTED_FORMAT;
	if (samples_for(m_info.color_type) == 0 || m_info.interlace_method > 1)
		return png_error::UNSUPPORTED_FORMAT;
	if (m_info.color_type == 3 && depth != 8)
		return png_error::UNSUPPORTED_FORMAT;
	if (!m_info.image || check_dimensions(m_info.width, m_info.height) != png_error::NONE)
		return png_error::UNSUPPORTED_FORMAT;

	try
	{
		bitmap.allocate(s32(m_info.width), s32(m_info.height));
	}
	catch (const std::bad_alloc &)
	{
		return png_error::OUT_OF_MEMORY;
	}

	const image_layout layout = compute_layout(m_info.width, m_info.height, m_info.interlace_method != 0, u64(depth) * samples_for(m_info.color_type));
	const u32 all = (depth == 8) ? convert_all<1>(m_info, layout, bitmap) : convert_all<2>(m_info, layout, bitmap);
	// The top byte of the AND stays 0xff only if every alpha was 0xff, so one pixel that is not
	// opaque is enough to set the flag.
	hasalpha = (all >> 24) != 0xff;
	return png_error::NONE;
}


png_error png_info::read_file(util::core_file &fp)
{
	return png_private(*this).read_file(fp);
}


png_error png_info::verify_header(util::core_file &fp)
{
	u8 signature[8];
	if (fp.read(signature, sizeof(signature)) != sizeof(signature))
		return png_error::FILE_TRUNCATED;
	if (std::memcmp(signature, PNG_SIGNATURE, sizeof(signature)) != 0)
		return png_error::BAD_SIGNATURE;
	return png_error::NONE;
}


png_error png_info::expand_buffer_8bit()
{
	return png_private(*this).expand_buffer_8bit();
}


png_error png_info::copy_to_bitmap(bitmap_argb32 &bitmap, bool &hasalpha)
{
	return png_private(*this).copy_to_bitmap(bitmap, hasalpha);
}


// Releases the buffers and texts but leaves dimensions, depth and colour type alone. The other
// methods therefore test the image pointer and not just the dimensions.
void png_info::free_data()
{
	textlist.clear();
	palette.reset();
	num_palette = 0;
	trans.reset();
	num_trans = 0;
	image.reset();
}


png_error png_read_bitmap(util::core_file &fp, bitmap_argb32 &bitmap)
{
	png_info info;
	png_error result = info.read_file(fp);
	// Images of 8 or 16 bits pass through this unchanged, so it can be called for every depth.
	if (result == png_error::NONE)
		result = info.expand_buffer_8bit();
	if (result == png_error::NONE)
	{
		bool hasalpha;
		result = info.copy_to_bitmap(bitmap, hasalpha);
	}
	return result;
}

const char *png_error_string(png_error error, int host_errno)
{
	switch (error)
	{
	case png_error::NONE: return "no error";
	case png_error::OUT_OF_MEMORY: return "out of memory";
	case png_error::UNKNOWN_FILTER: return "unknown filter";
	// The text from strerror may be overwritten by a later call, so use or copy it promptly.
	case png_error::FILE_ERROR: return host_errno ? std::strerror(host_errno) : "read or write error";
	case png_error::BAD_SIGNATURE: return "not a PNG file";
	case png_error::DECOMPRESS_ERROR: return "damaged compressed data";
	case png_error::FILE_TRUNCATED: return "file truncated";
	case png_error::FILE_CORRUPT: return "file damaged";
	case png_error::UNKNOWN_CHUNK: return "unknown chunk";
	case png_error::COMPRESS_ERROR: return "compression failed";
	case png_error::UNSUPPORTED_FORMAT: return "unsupported format";
	}
	// Reached for values outside the enumeration. The switch has no default, which lets compilers
	// point out an enumerator without a text.
	return "unknown error";
}
