// AVI frame formats: bitmaps to chunk bytes and back, and the Huffman YUV
// decoder with its tables.
#include "aviio_impl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace util::avi {

namespace {

bool yuv_byteswapped(u32 format)
{
	return (format == FORMAT_YUY2) || (format == FORMAT_VYUY);
}

u8 clamp_component(float value)
{
	// truncated toward zero, then clamped
	const int truncated = int(value);
	return u8(std::clamp(truncated, 0, 255));
}

} // anonymous namespace


//-------------------------------------------------
//  writing
//-------------------------------------------------

// Rows bottom-up, three bytes blue, green, red per pixel; what the bitmap
// does not cover is black.
error rgb32_to_chunk(const bitmap_rgb32 &bitmap, const avi_stream &stream, std::vector<u8> &dest)
{
	if ((stream.format != FORMAT_UNCOMPRESSED) || (stream.depth != 24))
		return error::UNSUPPORTED_VIDEO_FORMAT;

	const u32 width = stream.width;
	const u32 height = stream.height;
	const std::size_t rowbytes = std::size_t(width) * 3;
	dest.resize(rowbytes * height);

	const u32 srcwidth = std::min<u32>(width, u32(std::max(bitmap.width(), 0)));
	const u32 srcheight = std::min<u32>(height, u32(std::max(bitmap.height(), 0)));
	for (u32 y = 0; y < height; y++)
	{
		u8 *out = dest.data() + rowbytes * (height - 1 - y);
		u32 x = 0;
		if (y < srcheight)
		{
			const u32 *const src = &bitmap.pix(s32(y));
			for ( ; x < srcwidth; x++, out += 3)
			{
				const u32 pixel = src[x];
				out[0] = u8(pixel);
				out[1] = u8(pixel >> 8);
				out[2] = u8(pixel >> 16);
			}
		}
		std::fill(out, out + (width - x) * 3, u8(0));
	}
	return error::NONE;
}


error yuy16_to_chunk(const bitmap_yuy16 &bitmap, const avi_stream &stream, std::vector<u8> &dest)
{
	if ((stream.format != FORMAT_UYVY) && (stream.format != FORMAT_VYUY) && (stream.format != FORMAT_YUY2))
		return error::UNSUPPORTED_VIDEO_FORMAT;
	const u32 width = stream.width;
	const u32 height = stream.height;
	if ((u32(std::max(bitmap.width(), 0)) < width) || (u32(std::max(bitmap.height(), 0)) < height))
		return error::INVALID_BITMAP;

	dest.resize(std::size_t(width) * height * 2);
	const bool swapped = yuv_byteswapped(stream.format);
	u8 *out = dest.data();
	for (u32 y = 0; y < height; y++)
	{
		const u16 *const src = &bitmap.pix(s32(y));
		for (u32 x = 0; x < width; x++, out += 2)
		{
			const u16 pixel = src[x];
			out[swapped ? 1 : 0] = u8(pixel);
			out[swapped ? 0 : 1] = u8(pixel >> 8);
		}
	}
	return error::NONE;
}


//-------------------------------------------------
//  reading
//-------------------------------------------------

// Pixels whose bytes lie outside the chunk are left as they were.
error chunk_to_yuy16(const u8 *data, u32 size, const avi_stream &stream, bitmap_yuy16 &bitmap)
{
	const u32 width = stream.width;
	const bool swapped = yuv_byteswapped(stream.format);
	const u64 rowbytes = u64(width) * 2;
	for (u32 y = 0; y < stream.height; y++)
	{
		const u64 start = rowbytes * y;
		if (start >= size)
			break;
		const u32 pixels = u32(std::min<u64>(width, (size - start) / 2));
		const u8 *src = data + start;
		u16 *const dest = &bitmap.pix(s32(y));
		for (u32 x = 0; x < pixels; x++, src += 2)
			dest[x] = swapped ? u16((src[0] << 8) | src[1]) : u16(src[0] | (src[1] << 8));
	}
	return error::NONE;
}


// The last RGB row needs no padding. No bitmap reaches sides beyond s32,
// which keeps the products within 64 bits.
u64 argb32_frame_bytes(const avi_stream &stream)
{
	const u64 width = stream.width;
	const u64 height = stream.height;
	constexpr u64 largest = u64(std::numeric_limits<s32>::max());
	if ((width > largest) || (height > largest))
		return std::numeric_limits<u64>::max();
	if (stream.format == FORMAT_I420)
		return width * height + 2 * (((width + 1) / 2) * ((height + 1) / 2));
	const u64 stride = (width * 3 + 3) & ~u64(3);
	return (height != 0) ? (stride * (height - 1) + width * 3) : 0;
}


// I420 chroma planes round odd sizes up, as the planes are stored. Other
// formats are 24-bit RGB with rows padded to four bytes, bottom-up unless the
// format header's height was negative.
error chunk_to_argb32(const u8 *data, u32 size, const avi_stream &stream, bitmap_argb32 &bitmap)
{
	const u64 width = stream.width;
	const u64 height = stream.height;
	if (argb32_frame_bytes(stream) > size)
		return error::INVALID_DATA;

	if (stream.format == FORMAT_I420)
	{
		const u64 chromawidth = (width + 1) / 2;
		const u64 chromaheight = (height + 1) / 2;
		const u64 lumabytes = width * height;
		const u64 chromabytes = chromawidth * chromaheight;

		const u8 *const cbplane = data + lumabytes;
		const u8 *const crplane = cbplane + chromabytes;
		for (u64 y = 0; y < height; y++)
		{
			const u8 *const luma = data + y * width;
			const u8 *const cb = cbplane + (y / 2) * chromawidth;
			const u8 *const cr = crplane + (y / 2) * chromawidth;
			u32 *const dest = &bitmap.pix(s32(y));
			for (u64 x = 0; x < width; x++)
			{
				const float l = float(luma[x]);
				const float u = float(int(cb[x / 2]) - 128);
				const float v = float(int(cr[x / 2]) - 128);
				const u8 r = clamp_component(l + 1.370705f * v);
				const u8 g = clamp_component(l - 0.698001f * v - 0.337633f * u);
				const u8 b = clamp_component(l + 1.732446f * u);
				dest[x] = rgb_t(0xff, r, g, b);
			}
		}
		return error::NONE;
	}

	const u64 stride = (width * 3 + 3) & ~u64(3);
	for (u64 row = 0; row < height; row++)
	{
		const u8 *src = data + row * stride;
		const u64 y = stream.top_down ? row : (height - 1 - row);
		u32 *const dest = &bitmap.pix(s32(y));
		for (u64 x = 0; x < width; x++, src += 3)
			dest[x] = 0xff000000 | (u32(src[2]) << 16) | (u32(src[1]) << 8) | u32(src[0]);
	}
	return error::NONE;
}


//-------------------------------------------------
//  Huffman YUV tables
//-------------------------------------------------

namespace {

// Bit lengths of one table, run-length coded: length in the low five bits,
// the run in the top three, or in the next byte when those are zero.
error read_bit_lengths(const u8 *data, u32 size, u32 &pos, huffyuv_table &table)
{
	unsigned symbol = 0;
	while (symbol < 256)
	{
		if (pos >= size)
			return error::INVALID_DATA;
		const u8 value = data[pos++];
		const u8 length = value & 31;
		unsigned run = value >> 5;
		if (run == 0)
		{
			if (pos >= size)
				return error::INVALID_DATA;
			run = data[pos++];
			if (run == 0)
				continue;
		}
		for (unsigned i = 0; (i < run) && (symbol + i < 256); i++)
			table.bitlength[symbol + i] = length;
		symbol += run;
	}
	return error::NONE;
}


// Canonical codes from the longest length down, left-aligned in 32 bits. At
// each length the code must stand on a boundary of the next shorter one, and
// the whole set must fit in the 32-bit code space.
error build_codes(huffyuv_table &table, u32 &prefixes)
{
	u64 code = 0;
	prefixes = 0;
	for (int length = 31; length >= 1; length--)
	{
		for (unsigned symbol = 0; symbol < 256; symbol++)
		{
			if (table.bitlength[symbol] != length)
				continue;
			table.code[symbol] = u32(code);
			code += u64(1) << (32 - length);
		}
		if (code > (u64(1) << 32))
			return error::INVALID_DATA;
		if ((length >= 2) && ((code & ((u64(1) << (33 - length)) - 1)) != 0))
			return error::INVALID_DATA;
		if (length == 17)
			prefixes = u32(code >> 16);
	}
	return error::NONE;
}


// Each prefix block of the extra lookup is as large as its longest code
// needs: 2^(L - 16) entries, indexed by the top L - 16 bits after the prefix.
error build_lookups(huffyuv_table &table, u32 prefixes)
{
	// every block is covered by codes of 17 bits or more, two at least, so
	// there are at most 128 and (block + 1) fits the base entry's high byte
	if (prefixes > 255)
		return error::INVALID_DATA;

	table.block_bits.assign(prefixes, 0);
	table.block_offset.assign(prefixes, 0);
	for (unsigned symbol = 0; symbol < 256; symbol++)
	{
		const u8 length = table.bitlength[symbol];
		if (length > 16)
		{
			u8 &bits = table.block_bits[table.code[symbol] >> 16];
			bits = std::max<u8>(bits, u8(length - 16));
		}
	}
	u32 total = 0;
	for (u32 block = 0; block < prefixes; block++)
	{
		table.block_offset[block] = total;
		total += u32(1) << table.block_bits[block];
		table.baselookup[block] = u16((block + 1) << 8);
	}
	table.extralookup.assign(total, 0);

	for (unsigned symbol = 0; symbol < 256; symbol++)
	{
		const u32 length = table.bitlength[symbol];
		const u32 code = table.code[symbol];
		if (length == 0)
			continue;
		if (length <= 16)
		{
			const u16 entry = u16((symbol << 8) | length);
			std::fill_n(&table.baselookup[code >> 16], u32(1) << (16 - length), entry);
		}
		else
		{
			const u32 block = code >> 16;
			const u32 bits = table.block_bits[block];
			const u32 start = table.block_offset[block] + ((code & 0xffff) >> (16 - bits));
			const u16 entry = u16((symbol << 8) | (length - 16));
			std::fill_n(&table.extralookup[start], u32(1) << (bits - (length - 16)), entry);
		}
	}
	return error::NONE;
}

} // anonymous namespace


error parse_huffyuv_headers(const u8 *strf, u32 size, std::unique_ptr<huffyuv_data> &out)
{
	// only left prediction; bit 6 (decorrelation) does not matter for YUV
	const u8 predictor = strf[40];
	const u8 bitsperpixel = strf[41];
	if (((predictor & ~0x40) != 0) || (bitsperpixel != 16))
		return error::UNSUPPORTED_VIDEO_FORMAT;

	auto data = std::make_unique<huffyuv_data>();
	data->predictor = predictor;
	u32 pos = 44;
	for (huffyuv_table &table : data->table)
	{
		error err = read_bit_lengths(strf, size, pos, table);
		u32 prefixes = 0;
		if (err == error::NONE)
			err = build_codes(table, prefixes);
		if (err == error::NONE)
			err = build_lookups(table, prefixes);
		if (err != error::NONE)
			return err;
	}
	out = std::move(data);
	return error::NONE;
}


//-------------------------------------------------
//  Huffman YUV decoding
//-------------------------------------------------

namespace {

// The stream is little-endian 32-bit words read from their top bit; a short
// last word is padded with zero bytes, and past the end only zeros follow.
class bit_reader
{
public:
	bit_reader(const u8 *data, u32 size) : m_data(data), m_end(data + size) { }

	u32 peek16()
	{
		if (m_count < 32)
			refill();
		return u32(m_bits >> 48);
	}

	void skip(u32 bits)
	{
		m_bits <<= bits;
		m_count -= int(bits);
	}

private:
	void refill()
	{
		if (m_data >= m_end)
			return;
		u32 word;
		if (m_end - m_data >= 4)
		{
			word = get_u32(m_data);
			m_data += 4;
		}
		else
		{
			word = 0;
			for (int i = 0; m_data < m_end; i++)
				word |= u32(*m_data++) << (8 * i);
		}
		// m_count is below 32 here and never below -31
		const int have = std::max(m_count, 0);
		m_bits |= u64(word) << (32 - have);
		m_count = have + 32;
	}

	const u8 *m_data;
	const u8 *const m_end;
	u64 m_bits = 0;         // valid bits from the top
	int m_count = 0;
};


inline bool decode_symbol(const huffyuv_table &table, bit_reader &bits, u32 &symbol)
{
	u32 entry = table.baselookup[bits.peek16()];
	if ((entry & 0xff) == 0)
	{
		if (entry == 0)
			return false;
		const u32 block = (entry >> 8) - 1;
		bits.skip(16);
		entry = table.extralookup[table.block_offset[block] + (bits.peek16() >> (16 - table.block_bits[block]))];
		if (entry == 0)
			return false;
	}
	bits.skip(entry & 0xff);
	symbol = entry >> 8;
	return true;
}

} // anonymous namespace


// Left prediction: every luma adds to the one before it, every Cb and every
// Cr to the previous Cb or Cr, in raster order across rows.
error decode_huffyuv(const huffyuv_data &huffyuv, const u8 *data, u32 size, const avi_stream &stream, bitmap_yuy16 &bitmap)
{
	const u32 width = stream.width;
	const u32 height = stream.height;
	if ((size < 4) || (width < 2) || (height == 0))
		return error::INVALID_DATA;

	u16 *row = &bitmap.pix(0);
	row[0] = u16((data[0] << 8) | data[1]);
	row[1] = u16((data[2] << 8) | data[3]);
	u32 lefty = data[2];
	u32 leftu = data[1];
	u32 leftv = data[3];

	const huffyuv_table &ytable = huffyuv.table[0];
	const huffyuv_table &utable = huffyuv.table[1];
	const huffyuv_table &vtable = huffyuv.table[2];
	bit_reader bits(data + 4, size - 4);
	for (u32 y = 0; y < height; y++)
	{
		row = &bitmap.pix(s32(y));
		for (u32 x = (y == 0) ? 2 : 0; x < width; x++)
		{
			u32 luma, chroma;
			if (!decode_symbol(ytable, bits, luma))
				return error::INVALID_DATA;
			lefty = (lefty + luma) & 0xff;
			if ((x & 1) == 0)
			{
				if (!decode_symbol(utable, bits, chroma))
					return error::INVALID_DATA;
				leftu = (leftu + chroma) & 0xff;
				row[x] = u16((lefty << 8) | leftu);
			}
			else
			{
				if (!decode_symbol(vtable, bits, chroma))
					return error::INVALID_DATA;
				leftv = (leftv + chroma) & 0xff;
				row[x] = u16((lefty << 8) | leftv);
			}
		}
	}
	return error::NONE;
}

} // namespace util::avi
