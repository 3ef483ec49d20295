/*
 * Decodes images from Windows icon and cursor files into 32-bit ARGB bitmaps. The public loaders
 * check the directory header, choose entries by index, file order or detail, and pass them to
 * try_entry, which attempts PNG before a headerless bitmap (DIB). All helpers share the file's
 * position, so the DIB reader must consume header, colour table, pixel rows and mask rows in that
 * order. A loader that finds nothing it can decode resets the bitmap.
 */
#include "ui/icorender.h"

#include "corefile.h"
#include "osdcore.h"
#include "png.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <numeric>
#include <vector>

namespace ui {

namespace {

struct icon_dir_header_t
{
	u16 reserved = 0;
	u16 type = 0;
	u16 count = 0;
};

// The fields follow the file's order but are filled by parse_entry from raw bytes, so struct
// padding and host byte order don't matter.
struct icon_dir_entry_t
{
	// A width or height of 0 stands for 256, which doesn't fit in a byte.
	u8 width = 0;
	u8 height = 0;
	u8 colors = 0;
	u8 reserved = 0;
	u16 planes = 0;
	u16 bpp = 0;
	u32 size = 0;
	u32 offset = 0;
};

constexpr unsigned DIR_HEADER_BYTES = 6;
constexpr unsigned DIR_ENTRY_BYTES = 16;

u16 get_u16(const u8 *p) { return u16(p[0] | (p[1] << 8)); }
// Each byte is widened before shifting, so a top byte of 0x80 or more cannot run into a sign bit.
u32 get_u32(const u8 *p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
s32 get_s32(const u8 *p) { return s32(get_u32(p)); }

// Success leaves the position at byte 6, the first directory entry, which
// render_load_ico_highest_detail relies on.
bool read_dir_header(util::core_file &fp, icon_dir_header_t &header)
{
	u8 raw[DIR_HEADER_BYTES];
	if (fp.seek(0, SEEK_SET) != 0 || fp.read(raw, sizeof(raw)) != sizeof(raw))
		return false;
	header.reserved = get_u16(raw + 0);
	header.type = get_u16(raw + 2);
	header.count = get_u16(raw + 4);
	// Type 1 is an icon and type 2 a cursor.
	return header.reserved == 0 && (header.type == 1 || header.type == 2);
}

icon_dir_entry_t parse_entry(const u8 *p)
{
	icon_dir_entry_t entry;
	entry.width = p[0];
	entry.height = p[1];
	entry.colors = p[2];
	entry.reserved = p[3];
	entry.planes = get_u16(p + 4);
	entry.bpp = get_u16(p + 6);
	entry.size = get_u32(p + 8);
	entry.offset = get_u32(p + 12);
	return entry;
}

bool read_dir_entry(util::core_file &fp, unsigned index, icon_dir_entry_t &entry)
{
	u8 raw[DIR_ENTRY_BYTES];
	// Entry 2, for example, starts at 6 + 16 * 2 = 38.
	if (fp.seek(s64(DIR_HEADER_BYTES) + s64(DIR_ENTRY_BYTES) * index, SEEK_SET) != 0 || fp.read(raw, sizeof(raw)) != sizeof(raw))
		return false;
	entry = parse_entry(raw);
	return true;
}

// With three entries the directory ends at 6 + 48 = 54, so an offset of 53 is refused and 54
// accepted.
bool points_into_directory(const icon_dir_entry_t &entry, const icon_dir_header_t &header)
{
	return entry.offset < u64(DIR_HEADER_BYTES) + u64(DIR_ENTRY_BYTES) * header.count;
}

// One colour channel of a bit-field image: where its bits lie in a pixel.
struct channel
{
	unsigned shift = 0;
	unsigned bits = 0;

	// Scales a channel to 8 bits by repeating its bits downwards, so full scale stays full: five
	// bits 0x1f become 0xf8 | 0x07 = 0xff, and 0x10 becomes 0x84. An absent channel yields none.
	// The channel must have at most 8 bits, or the left shift count would wrap.
	u8 widen(u32 value, u8 none) const
	{
		if (bits == 0)
			return none;
		unsigned const v = (value >> shift) & ((1U << bits) - 1);
		unsigned b = (v << (8 - bits)) & 0xff;
		for (unsigned s = bits; s <= 7; s *= 2)
			b |= b >> s;
		return u8(b);
	}
};

// Fills the descriptor from the run of set bits below the mask's highest set
// bit; returns whether no set bit lies below that run.
bool describe_channel(u32 mask, channel &desc)
{
	desc = channel();
	if (mask == 0)
		return true;
	// The zero mask has already returned, so this search must stop. For 0x07e0 high is 10 and low
	// is 5, giving shift 5 and 6 bits.
	int high = 31;
	while (!(mask & (u32(1) << high)))
		--high;
	int low = high;
	while (low > 0 && (mask & (u32(1) << (low - 1))))
		--low;
	desc.shift = unsigned(low);
	desc.bits = unsigned(high - low + 1);
	return (mask & ((u32(1) << low) - 1)) == 0;
}

// Decodes the DIB at the entry's offset. On false the bitmap may already be allocated or partly
// filled, so callers must reset it or decode another entry into it.
bool load_ico_dib(util::core_file &fp, const icon_dir_entry_t &entry, bitmap_argb32 &bitmap)
{
	u64 const offset = entry.offset;
	if (entry.size < 12)
		return false;

	// the header
	std::array<u8, 56> raw{};
	if (fp.seek(s64(offset), SEEK_SET) != 0 || fp.read(raw.data(), 4) != 4)
		return false;
	u32 header_size = get_u32(raw.data());
	if (header_size > entry.size)
		return false;
	if (header_size != 12 && header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 && header_size < 124)
		return false;
	s32 width, height;
	u16 planes, bpp;
	u32 compression = 0, colors_used = 0;
	std::array<u32, 4> masks{};
	unsigned palette_entry_bytes = 4;
	if (header_size == 12)
	{
		if (fp.read(raw.data() + 4, 8) != 8)
			return false;
		width = s16(get_u16(raw.data() + 4));
		height = s16(get_u16(raw.data() + 6));
		planes = get_u16(raw.data() + 8);
		bpp = get_u16(raw.data() + 10);
		header_size = 40;
		// This oldest header form is followed by three-byte palette entries, without the fourth
		// padding byte.
		palette_entry_bytes = 3;
	}
	else
	{
		// At most 56 header bytes are kept, and the seek below skips the rest of a longer one. For
		// a 40-byte header the mask words read as zero because raw starts zeroed.
		u32 const length = std::min<u32>(header_size, 56) - 4;
		if (fp.read(raw.data() + 4, length) != length)
			return false;
		width = get_s32(raw.data() + 4);
		height = get_s32(raw.data() + 8);
		planes = get_u16(raw.data() + 12);
		bpp = get_u16(raw.data() + 14);
		compression = get_u32(raw.data() + 16);
		colors_used = get_u32(raw.data() + 32);
		for (unsigned i = 0; i < 4; ++i)
			masks[i] = get_u32(raw.data() + 40 + 4 * i);
		if (header_size > 56 && fp.seek(s64(offset + header_size), SEEK_SET) != 0)
			return false;
	}

	if (planes != 1)
		return false;
	// Leaves depths of 1, 2, 4, 8, 16, 24 and 32.
	if (bpp == 0 || bpp > 32 || (bpp <= 8 && (8 % bpp) != 0) || (bpp > 8 && (bpp % 8) != 0))
		return false;
	if (width <= 0 || height == 0)
		return false;
	// A negative height marks rows stored from the top down. It is widened before negation because
	// the lowest s32 value has no positive counterpart.
	bool const top_down = height < 0;
	s64 const dib_height = top_down ? -s64(height) : s64(height);
	unsigned const dir_height = entry.height ? entry.height : 256;
	bool has_mask;
	s64 image_height;
	// When an AND mask follows the pixels, the DIB height covers both: a 32-pixel icon then stores
	// 64. This match also caps image_height at 256.
	if (dib_height == 2 * s64(dir_height))
	{
		has_mask = true;
		image_height = dib_height / 2;
	}
	else if (dib_height == s64(dir_height))
	{
		has_mask = false;
		image_height = dib_height;
	}
	else
	{
		osd_printf_verbose("ICO file DIB image data at %lu height %ld doesn't match directory height %u with or without AND mask\n",
				offset, dib_height, dir_height);
		return false;
	}

	bool const indexed = (compression == 0) && (bpp <= 8);
	u64 palette_size = 0;
	if (indexed)
	{
		if (u64(colors_used) > (u64(1) << bpp))
		{
			osd_printf_verbose("ICO file DIB image data at %lu has oversized palette with %lu entries for %u bits per pixel\n",
					offset, u64(colors_used), unsigned(bpp));
		}
		if (bpp == 1)
			palette_size = 2;
		else
			palette_size = colors_used ? colors_used : (u64(1) << bpp);
	}
	else if (compression == 0)
	{
		// Uncompressed pixels have fixed layouts: 5-5-5 for 16 bits, 8-8-8 for 24 and 32.
		if (bpp == 16)
			masks = { 0x7c00, 0x03e0, 0x001f, 0 };
		else
			masks = { 0x00ff0000, 0x0000ff00, 0x000000ff, 0 };
	}
	else if (compression == 3)
	{
		if (header_size < 52)
		{
			osd_printf_verbose("ICO file DIB image data at %lu specifies bit masks but is too small (size %lu)\n",
					offset, u64(header_size));
			return false;
		}
		// Direct-colour pixels don't use this table, but it occupies space before them and has to
		// be skipped.
		palette_size = colors_used;
	}
	else
	{
		return false;
	}

	// every count in 64 bits, against what the entry declares and what the
	// file holds after the entry's offset
	u64 const row_bytes = ((u64(bpp) * u64(width) + 31) / 32) * 4;
	// Rows are padded to four bytes: 33 mask pixels take (33 + 31) / 32 * 4 = 8 bytes.
	u64 const mask_row_bytes = has_mask ? ((u64(width) + 31) / 32) * 4 : 0;
	u64 const table_bytes = palette_size * (indexed ? palette_entry_bytes : 4);
	u64 const needed = u64(header_size) + table_bytes + u64(image_height) * (row_bytes + mask_row_bytes);
	u64 const file_size = fp.size();
	// The offset is compared first so that the subtraction cannot wrap.
	if (needed > entry.size || offset > file_size || needed > file_size - offset)
		return false;

	std::array<u32, 256> palette{};
	std::array<channel, 4> channels{};
	if (indexed)
	{
		// Entries beyond what the depth can index are skipped by the seek below, keeping the
		// position right for the pixel rows.
		u64 const kept = std::min<u64>(palette_size, u64(1) << bpp);
		u8 colour[4];
		for (u64 i = 0; i < kept; ++i)
		{
			if (fp.read(colour, palette_entry_bytes) != palette_entry_bytes)
				return false;
			// The file stores blue, green, red; alpha is forced to opaque.
			palette[i] = 0xff000000U | (u32(colour[2]) << 16) | (u32(colour[1]) << 8) | colour[0];
		}
		if (palette_size > kept && fp.seek(s64((palette_size - kept) * palette_entry_bytes), SEEK_CUR) != 0)
			return false;
	}
	else
	{
		if (table_bytes && fp.seek(s64(table_bytes), SEEK_CUR) != 0)
			return false;
		for (unsigned i = 0; i < 4; ++i)
		{
			if (!describe_channel(masks[i], channels[i]))
			{
				osd_printf_verbose("ICO file DIB image data at %lu specifies non-contiguous channel masks 0x%lx | 0x%lx | 0x%lx | 0x%lx\n",
						offset, u64(masks[0]), u64(masks[1]), u64(masks[2]), u64(masks[3]));
				for (unsigned j = i + 1; j < 4; ++j)
					channels[j] = channel();
				break;
			}
		}
		// A mask bit outside the pixel makes the image invalid. At 32 bits none can lie outside,
		// and shifting by 32 would be undefined.
		if (bpp != 32)
		{
			for (u32 mask : masks)
				if (mask >> bpp)
					return false;
		}
		for (channel &c : channels)
		{
			if (c.bits > 8)
			{
				// Keeps the top eight bits: ten bits at shift 20 become eight at shift 22.
				c.shift += c.bits - 8;
				c.bits = 8;
			}
		}
	}

	std::vector<u8> row;
	try
	{
		bitmap.allocate(width, s32(image_height));
		row.resize(std::size_t(row_bytes));
	}
	catch (const std::bad_alloc &)
	{
		return false;
	}

	// the usual 8-bit red, green and blue with no alpha channel need no
	// widening
	bool const plain_rgb = !indexed && (bpp >= 24) && (channels[0].shift == 16) && (channels[0].bits == 8) && (channels[1].shift == 8)
			&& (channels[1].bits == 8) && (channels[2].shift == 0) && (channels[2].bits == 8) && (channels[3].bits == 0);
	// Maps file row to bitmap row. Stored bottom up with height 32, row 0 goes to 31.
	auto const bitmap_row = [&] (s64 r) { return s32(top_down ? r : image_height - 1 - r); };
	u32 const pixel_mask = (bpp < 32) ? ((u32(1) << bpp) - 1) : 0xffffffffU;
	for (s64 r = 0; r < image_height; ++r)
	{
		// The cast loses nothing, since row_bytes was checked against the 32-bit entry size.
		if (fp.read(row.data(), u32(row_bytes)) != row_bytes)
			return false;
		s32 const y = bitmap_row(r);
		u32 *const dest = &bitmap.pix(y);
		u8 const *const src = row.data();
		switch (bpp)
		{
		case 32:
			if (plain_rgb)
			{
				for (s32 x = 0; x < width; ++x)
					dest[x] = 0xff000000U | (get_u32(src + 4 * std::size_t(x)) & 0x00ffffffU);
				break;
			}
			for (s32 x = 0; x < width; ++x)
			{
				u32 const v = get_u32(src + 4 * std::size_t(x));
				dest[x] = (u32(channels[3].widen(v, 0xff)) << 24) | (u32(channels[0].widen(v, 0)) << 16) | (u32(channels[1].widen(v, 0)) << 8) | channels[2].widen(v, 0);
			}
			break;
		case 24:
			if (plain_rgb)
			{
				for (s32 x = 0; x < width; ++x)
				{
					u8 const *const p = src + std::size_t(x) * 3;
					dest[x] = 0xff000000U | (u32(p[2]) << 16) | (u32(p[1]) << 8) | p[0];
				}
				break;
			}
			[[fallthrough]];
		// Also serves 24-bit pixels with other channel layouts, hence the stride of bpp / 8.
		case 16:
			for (s32 x = 0; x < width; ++x)
			{
				u8 const *const p = src + std::size_t(x) * (bpp / 8);
				u32 const v = (bpp == 24) ? (u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16)) : u32(get_u16(p));
				dest[x] = (u32(channels[3].widen(v, 0xff)) << 24) | (u32(channels[0].widen(v, 0)) << 16) | (u32(channels[1].widen(v, 0)) << 8) | channels[2].widen(v, 0);
			}
			break;
		default:
			for (s32 x = 0; x < width; ++x)
			{
				u64 const bit = u64(x) * bpp;
				// The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12, so
				// byte 1 is shifted by 0 and its low half taken.
				u32 const v = (src[bit / 8] >> (8 - bpp - (bit % 8))) & pixel_mask;
				if (!indexed)
				{
					dest[x] = (u32(channels[3].widen(v, 0xff)) << 24) | (u32(channels[0].widen(v, 0)) << 16) | (u32(channels[1].widen(v, 0)) << 8) | channels[2].widen(v, 0);
				}
				else if (v < palette_size)
				{
					dest[x] = palette[v];
				}
				else
				{
					// An index past the palette gives transparent black, and decoding goes on.
					dest[x] = 0;
					osd_printf_verbose("ICO file DIB image data at %lu has out-of-range color %lu at (%ld, %ld) with %lu palette entries\n",
							offset, u64(v), s64(x), s64(y), palette_size);
				}
			}
			break;
		}
	}

	// The mask rows follow the pixels in the same vertical order. A set bit clears alpha and
	// leaves the colour. The row buffer is large enough to reuse, as a mask has one bit per pixel
	// and the image at least one.
	if (has_mask)
	{
		for (s64 r = 0; r < image_height; ++r)
		{
			if (fp.read(row.data(), u32(mask_row_bytes)) != mask_row_bytes)
				return false;
			u32 *const dest = &bitmap.pix(bitmap_row(r));
			for (s32 x = 0; x < width; ++x)
				if (row[std::size_t(x) / 8] & (0x80 >> (x % 8)))
					dest[x] &= 0x00ffffffU;
		}
	}
	return true;
}

// A failed PNG attempt, running out of memory included, falls through to the DIB reader, which
// seeks to the offset itself.
bool try_entry(util::core_file &fp, const icon_dir_entry_t &entry, bitmap_argb32 &bitmap)
{
	if (entry.size > 9)
	{
		try
		{
			if (fp.seek(s64(entry.offset), SEEK_SET) == 0 && png_read_bitmap(fp, bitmap) == png_error::NONE)
				return true;
		}
		catch (const std::bad_alloc &)
		{
		}
	}
	return load_ico_dib(fp, entry, bitmap);
}

} // anonymous namespace

// Returns the declared count without testing the entries, or -1 for a bad header; 0 means an empty
// directory.
int images_in_ico(util::core_file &fp)
{
	icon_dir_header_t header;
	return read_dir_header(fp, header) ? int(header.count) : -1;
}

void render_load_ico(util::core_file &fp, unsigned index, bitmap_argb32 &bitmap)
{
	icon_dir_header_t header;
	icon_dir_entry_t entry;
	if (!read_dir_header(fp, header))
	{
		bitmap.reset();
		return;
	}
	if (index >= header.count)
	{
		osd_printf_verbose("Requested image %u from ICO file containing %d images\n", index, int(header.count));
		bitmap.reset();
		return;
	}
	if (!read_dir_entry(fp, index, entry) || points_into_directory(entry, header) || !try_entry(fp, entry, bitmap))
		bitmap.reset();
}

// Tries entries in file order and stops at the first that decodes, so one damaged entry doesn't
// hide the later ones.
void render_load_ico_first(util::core_file &fp, bitmap_argb32 &bitmap)
{
	icon_dir_header_t header;
	if (read_dir_header(fp, header))
	{
		for (unsigned i = 0; i < header.count; ++i)
		{
			icon_dir_entry_t entry;
			if (read_dir_entry(fp, i, entry) && !points_into_directory(entry, header) && try_entry(fp, entry, bitmap))
				return;
		}
	}
	bitmap.reset();
}

void render_load_ico_highest_detail(util::core_file &fp, bitmap_argb32 &bitmap)
{
	icon_dir_header_t header;
	if (read_dir_header(fp, header))
	{
		// Continues from the position read_dir_header left. The 16-bit count limits the buffer to
		// just under 1 MiB.
		std::vector<u8> raw(std::size_t(header.count) * DIR_ENTRY_BYTES);
		if (fp.read(raw.data(), u32(raw.size())) == raw.size())
		{
			std::vector<u32> order(header.count);
			std::iota(order.begin(), order.end(), 0U);
			auto const area = [&raw] (u32 i) {
				u8 const *const p = &raw[std::size_t(i) * DIR_ENTRY_BYTES];
				return u32(p[0] ? p[0] : 256) * u32(p[1] ? p[1] : 256);
			};
			auto const depth = [&raw] (u32 i) { return get_u16(&raw[std::size_t(i) * DIR_ENTRY_BYTES + 6]); };
			// Larger area wins and depth only breaks ties: 48x48 at 8 bits comes before 32x32 at
			// 32. Entries equal in both keep their file order because the sort is stable.
			std::stable_sort(order.begin(), order.end(), [&] (u32 a, u32 b) {
				u32 const area_a = area(a), area_b = area(b);
				return (area_a != area_b) ? (area_a > area_b) : (depth(a) > depth(b));
			});
			// Falls back to the next best entry whenever one fails to decode.
			for (u32 i : order)
				if (try_entry(fp, parse_entry(&raw[std::size_t(i) * DIR_ENTRY_BYTES]), bitmap))
					return;
		}
	}
	bitmap.reset();
}

} // namespace ui
