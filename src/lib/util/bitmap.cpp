// Bitmap storage, views and fills.
#include "bitmap.h"

#include "palette.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr rectangle k_empty_clip(0, -1, 0, -1);

struct storage_layout
{
	s32 row_pixels = 0;
	u32 bytes = 0;
	u32 base_offset = 0;   // bytes from the storage to pixel (0, 0)
};

// The storage a layout needs, or false when it cannot be represented: the
// byte count must fit the 32-bit size field, the row length and row count
// an s32, and negative slop would put pixel (0, 0) before the storage.
// Everything is computed in 64 bits so no product wraps.
bool compute_layout(s32 width, s32 height, s32 xslop, s32 yslop, u8 bpp, storage_layout &layout)
{
	if (xslop < 0 || yslop < 0)
		return false;
	const s64 row_pixels = s64(width) + 2 * s64(xslop);
	const s64 rows = s64(height) + 2 * s64(yslop);
	if (row_pixels > std::numeric_limits<s32>::max() || rows > std::numeric_limits<s32>::max())
		return false;
	// Both factors are below 2^31 and bpp below 2^8, so this cannot overflow.
	const u64 bytes = u64(row_pixels) * u64(rows) * bpp / 8;
	if (bytes > std::numeric_limits<u32>::max())
		return false;
	const u64 offset = (u64(yslop) * u64(row_pixels) + u64(xslop)) * (bpp / 8);
	layout.row_pixels = s32(row_pixels);
	layout.bytes = u32(bytes);
	// A zero-sized layout with slop on one axis only has fewer bytes than
	// its offset; keep the base inside the storage.
	layout.base_offset = u32(std::min<u64>(offset, bytes));
	return true;
}

// Pixel (0, 0) of a view of subrect, or null over an empty source.
void *subrect_base(const bitmap_t &source, const rectangle &subrect)
{
	if (!source.valid())
		return nullptr;
	const std::ptrdiff_t offset = (std::ptrdiff_t(subrect.min_y) * source.rowpixels() + subrect.min_x) * source.bpp() / 8;
	return static_cast<u8 *>(source.base()) + offset;
}

template <typename PixelType>
void fill_rows(bitmap_t &bitmap, PixelType value, const rectangle &area)
{
	const std::size_t row_bytes = std::size_t(area.width()) * sizeof(PixelType);
	auto row = [&bitmap, &area] (s32 y) { return &bitmap.pixt<PixelType>(y, area.min_x); };

	// A value whose bytes are all equal can be byte-filled row by row.
	u8 bytes[sizeof(PixelType)];
	std::memcpy(bytes, &value, sizeof(value));
	if (std::all_of(bytes, bytes + sizeof(bytes), [&bytes] (u8 b) { return b == bytes[0]; }))
	{
		for (s32 y = area.min_y; y <= area.max_y; y++)
			std::memset(row(y), bytes[0], row_bytes);
		return;
	}

	PixelType *const first = row(area.min_y);
	std::fill(first, first + area.width(), value);
	for (s32 y = area.min_y + 1; y <= area.max_y; y++)
		std::memcpy(row(y), first, row_bytes);
}

} // anonymous namespace

bitmap_t::bitmap_t(bitmap_format format, u8 bpp, s32 width, s32 height, s32 xslop, s32 yslop) :
	m_format(format),
	m_bpp(bpp)
{
	allocate(width, height, xslop, yslop);
}

bitmap_t::bitmap_t(bitmap_format format, u8 bpp, void *base, s32 width, s32 height, s32 rowpixels) :
	m_base(base),
	m_row_pixels(rowpixels),
	m_width(width),
	m_height(height),
	m_format(format),
	m_bpp(bpp),
	m_clip(0, width - 1, 0, height - 1)
{
}

bitmap_t::bitmap_t(bitmap_format format, u8 bpp, bitmap_t &source, const rectangle &subrect) :
	m_base(subrect_base(source, subrect)),
	m_row_pixels(source.m_row_pixels),
	m_width(subrect.width()),
	m_height(subrect.height()),
	m_format(format),
	m_bpp(bpp),
	m_clip(0, subrect.width() - 1, 0, subrect.height() - 1)
{
}

bitmap_t::bitmap_t(bitmap_t &&that) noexcept :
	m_storage(std::move(that.m_storage)),
	m_storage_bytes(that.m_storage_bytes),
	m_base(that.m_base),
	m_row_pixels(that.m_row_pixels),
	m_width(that.m_width),
	m_height(that.m_height),
	m_format(that.m_format),
	m_bpp(that.m_bpp),
	m_palette(std::exchange(that.m_palette, nullptr)),
	m_clip(that.m_clip)
{
	that.reset();
}

bitmap_t::~bitmap_t()
{
	set_palette(nullptr);
}

bitmap_t &bitmap_t::operator=(bitmap_t &&that) noexcept
{
	if (this == &that)
		return *this;

	// The palette reference moves across, so its count never changes.
	set_palette(nullptr);
	m_palette = std::exchange(that.m_palette, nullptr);
	m_storage = std::move(that.m_storage);
	m_storage_bytes = that.m_storage_bytes;
	m_base = that.m_base;
	m_row_pixels = that.m_row_pixels;
	m_width = that.m_width;
	m_height = that.m_height;
	m_format = that.m_format;
	m_bpp = that.m_bpp;
	m_clip = that.m_clip;
	that.reset();
	return *this;
}

void bitmap_t::release_storage()
{
	m_storage.reset();
	m_storage_bytes = 0;
	m_base = nullptr;
	m_row_pixels = 0;
	m_width = 0;
	m_height = 0;
	m_clip = k_empty_clip;
}

void bitmap_t::allocate_storage(s32 width, s32 height, s32 xslop, s32 yslop)
{
	if (width <= 0 || height <= 0)
		return;

	storage_layout layout;
	if (!compute_layout(width, height, xslop, yslop, m_bpp, layout))
		throw std::bad_alloc();

	m_storage = std::make_unique<u8[]>(layout.bytes);
	m_storage_bytes = layout.bytes;
	m_base = m_storage.get() + layout.base_offset;
	m_row_pixels = layout.row_pixels;
	m_width = width;
	m_height = height;
	m_clip.set(0, width - 1, 0, height - 1);
}

void bitmap_t::allocate(s32 width, s32 height, s32 xslop, s32 yslop)
{
	set_palette(nullptr);
	release_storage();
	allocate_storage(width, height, xslop, yslop);
}

void bitmap_t::resize(s32 width, s32 height, s32 xslop, s32 yslop)
{
	if (width <= 0 || height <= 0)
		width = height = 0;

	storage_layout layout;
	if (!compute_layout(width, height, xslop, yslop, m_bpp, layout))
	{
		release_storage();
		throw std::bad_alloc();
	}

	if (m_storage_bytes < layout.bytes)
	{
		release_storage();
		allocate_storage(width, height, xslop, yslop);
		return;
	}

	m_width = width;
	m_height = height;
	m_row_pixels = layout.row_pixels;
	m_clip.set(0, width - 1, 0, height - 1);
	m_base = m_storage ? m_storage.get() + layout.base_offset : nullptr;
}

void bitmap_t::reset()
{
	set_palette(nullptr);
	release_storage();
}

void bitmap_t::wrap(void *base, s32 width, s32 height, s32 rowpixels)
{
	reset();
	m_base = base;
	m_row_pixels = rowpixels;
	m_width = width;
	m_height = height;
	m_clip.set(0, width - 1, 0, height - 1);
}

void bitmap_t::wrap(bitmap_t &source, const rectangle &subrect)
{
	reset();
	m_base = subrect_base(source, subrect);
	m_row_pixels = source.m_row_pixels;
	m_width = subrect.width();
	m_height = subrect.height();
	m_clip.set(0, m_width - 1, 0, m_height - 1);
	set_palette(source.m_palette);
}

void bitmap_t::set_palette(palette_t *palette)
{
	// Take the new reference first: re-attaching the palette this bitmap
	// alone keeps alive must not free it in between.
	if (palette)
		palette->ref();
	if (m_palette)
		m_palette->deref();
	m_palette = palette;
}

void bitmap_t::fill(u32 colour, const rectangle &rect)
{
	rectangle area = rect;
	area &= m_clip;
	if (area.empty())
		return;

	switch (m_bpp)
	{
	case 8:
		fill_rows<u8>(*this, u8(colour), area);
		break;
	case 16:
		fill_rows<u16>(*this, u16(colour), area);
		break;
	case 32:
		fill_rows<u32>(*this, colour, area);
		break;
	case 64:
		fill_rows<u64>(*this, u64(colour), area);
		break;
	default:
		break;
	}
}
