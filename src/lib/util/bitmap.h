// Two-dimensional pixel buffers in every pixel format, the inclusive
// rectangle they are clipped by and the packed 32-bit colour value.
#ifndef VEXO_LIB_UTIL_BITMAP_H
#define VEXO_LIB_UTIL_BITMAP_H

#include "coretypes.h"

#include <algorithm>
#include <cstddef>
#include <memory>

class palette_t;

enum bitmap_format : u32
{
	BITMAP_FORMAT_INVALID = 0,
	BITMAP_FORMAT_IND8 = 1,
	BITMAP_FORMAT_IND16 = 2,
	BITMAP_FORMAT_IND32 = 3,
	BITMAP_FORMAT_IND64 = 4,
	BITMAP_FORMAT_RGB32 = 5,  // alpha byte ignored
	BITMAP_FORMAT_ARGB32 = 6,
	BITMAP_FORMAT_YUY16 = 7   // luma high byte; Cb on even columns, Cr on odd ones
};

// A colour packed as 0xAARRGGBB.
class rgb_t
{
public:
	constexpr rgb_t() : m_data(0) { }
	constexpr rgb_t(u32 data) : m_data(data) { }
	constexpr rgb_t(u8 r, u8 g, u8 b) : rgb_t(0xff, r, g, b) { }
	constexpr rgb_t(u8 a, u8 r, u8 g, u8 b) :
		m_data((u32(a) << 24) | (u32(r) << 16) | (u32(g) << 8) | u32(b))
	{
	}

	constexpr operator u32() const { return m_data; }

	constexpr u8 a() const { return u8(m_data >> 24); }
	constexpr u8 r() const { return u8(m_data >> 16); }
	constexpr u8 g() const { return u8(m_data >> 8); }
	constexpr u8 b() const { return u8(m_data); }

	// Every component, alpha included, becomes component * scale / 256.
	constexpr rgb_t scale8(u8 scale) const
	{
		return rgb_t(
				u8((u32(a()) * scale) >> 8),
				u8((u32(r()) * scale) >> 8),
				u8((u32(g()) * scale) >> 8),
				u8((u32(b()) * scale) >> 8));
	}

	// Top five bits of red, green and blue in bits 10-14, 5-9 and 0-4.
	constexpr u32 as_rgb15() const
	{
		return ((m_data >> 9) & 0x7c00) | ((m_data >> 6) & 0x03e0) | ((m_data >> 3) & 0x001f);
	}

private:
	u32 m_data;
};

// Integer rectangle with inclusive bounds; empty when a minimum exceeds its
// maximum.
struct rectangle
{
	s32 min_x = 0;
	s32 max_x = -1;
	s32 min_y = 0;
	s32 max_y = -1;

	constexpr rectangle() = default;
	constexpr rectangle(s32 minx, s32 maxx, s32 miny, s32 maxy) :
		min_x(minx), max_x(maxx), min_y(miny), max_y(maxy)
	{
	}

	constexpr s32 left() const { return min_x; }
	constexpr s32 right() const { return max_x; }
	constexpr s32 top() const { return min_y; }
	constexpr s32 bottom() const { return max_y; }

	constexpr s32 width() const { return max_x + 1 - min_x; }
	constexpr s32 height() const { return max_y + 1 - min_y; }
	constexpr s32 xcenter() const { return s32((s64(min_x) + max_x + 1) / 2); }
	constexpr s32 ycenter() const { return s32((s64(min_y) + max_y + 1) / 2); }

	constexpr bool empty() const { return min_x > max_x || min_y > max_y; }

	constexpr bool contains(s32 x, s32 y) const
	{
		return x >= min_x && x <= max_x && y >= min_y && y <= max_y;
	}
	constexpr bool contains(const rectangle &rect) const
	{
		return min_x <= rect.min_x && max_x >= rect.max_x && min_y <= rect.min_y && max_y >= rect.max_y;
	}

	constexpr rectangle &operator&=(const rectangle &src)
	{
		min_x = std::max(min_x, src.min_x);
		max_x = std::min(max_x, src.max_x);
		min_y = std::max(min_y, src.min_y);
		max_y = std::min(max_y, src.max_y);
		return *this;
	}

	// Bounding box of both; an empty side contributes nothing.
	constexpr rectangle &operator|=(const rectangle &src)
	{
		if (src.empty())
			return *this;
		if (empty())
			return *this = src;
		min_x = std::min(min_x, src.min_x);
		max_x = std::max(max_x, src.max_x);
		min_y = std::min(min_y, src.min_y);
		max_y = std::max(max_y, src.max_y);
		return *this;
	}

	constexpr bool operator==(const rectangle &rhs) const = default;

	// Ordering is set inclusion: a >= b when a covers b, a > b when it covers
	// b and is not b.
	constexpr bool operator>=(const rectangle &rhs) const { return contains(rhs); }
	constexpr bool operator>(const rectangle &rhs) const { return contains(rhs) && *this != rhs; }
	constexpr bool operator<=(const rectangle &rhs) const { return rhs.contains(*this); }
	constexpr bool operator<(const rectangle &rhs) const { return rhs.contains(*this) && *this != rhs; }

	constexpr void set(s32 minx, s32 maxx, s32 miny, s32 maxy)
	{
		min_x = minx;
		max_x = maxx;
		min_y = miny;
		max_y = maxy;
	}
	constexpr void setx(s32 minx, s32 maxx) { min_x = minx; max_x = maxx; }
	constexpr void sety(s32 miny, s32 maxy) { min_y = miny; max_y = maxy; }

	// Size and origin setters keep the top left corner or the size fixed.
	constexpr void set_width(s32 width) { max_x = min_x + width - 1; }
	constexpr void set_height(s32 height) { max_y = min_y + height - 1; }
	constexpr void set_origin(s32 x, s32 y)
	{
		max_x += x - min_x;
		max_y += y - min_y;
		min_x = x;
		min_y = y;
	}
	constexpr void set_size(s32 width, s32 height)
	{
		set_width(width);
		set_height(height);
	}

	constexpr void offset(s32 dx, s32 dy)
	{
		offsetx(dx);
		offsety(dy);
	}
	constexpr void offsetx(s32 dx) { min_x += dx; max_x += dx; }
	constexpr void offsety(s32 dy) { min_y += dy; max_y += dy; }
};

// A pixel buffer that owns its memory (with optional slop margins around the
// visible area) or views memory owned elsewhere. A view does not keep the
// viewed memory alive.
class bitmap_t
{
public:
	bitmap_t(bitmap_format format, u8 bpp, s32 width = 0, s32 height = 0, s32 xslop = 0, s32 yslop = 0);
	bitmap_t(bitmap_format format, u8 bpp, void *base, s32 width, s32 height, s32 rowpixels);
	bitmap_t(bitmap_format format, u8 bpp, bitmap_t &source, const rectangle &subrect);
	bitmap_t(bitmap_t &&that) noexcept;
	bitmap_t(const bitmap_t &) = delete;
	virtual ~bitmap_t();

	bitmap_t &operator=(bitmap_t &&that) noexcept;
	bitmap_t &operator=(const bitmap_t &) = delete;

	// Sizes whose layout cannot be represented (more than 4 GiB, a row longer
	// than 2^31 - 1 pixels, negative slop) throw std::bad_alloc like a failed
	// allocation; the bitmap is left without pixels.
	void allocate(s32 width, s32 height, s32 xslop = 0, s32 yslop = 0);
	// Keeps the storage, its contents and the palette when the new layout
	// fits; otherwise allocates fresh zeroed storage, still with the palette.
	void resize(s32 width, s32 height, s32 xslop = 0, s32 yslop = 0);
	void reset();

	void wrap(void *base, s32 width, s32 height, s32 rowpixels);
	// Unlike the sub-rectangle constructor this attaches the source's palette.
	void wrap(bitmap_t &source, const rectangle &subrect);

	void set_palette(palette_t *palette);

	void fill(u32 colour, const rectangle &rect);

	bool valid() const { return m_base != nullptr; }
	palette_t *palette() const { return m_palette; }
	bitmap_format format() const { return m_format; }
	u8 bpp() const { return m_bpp; }
	s32 width() const { return m_width; }
	s32 height() const { return m_height; }
	s32 rowpixels() const { return m_row_pixels; }
	s32 rowbytes() const { return m_row_pixels * m_bpp / 8; }
	const rectangle &cliprect() const { return m_clip; }
	const void *storage() const { return m_storage.get(); }
	u32 storage_bytes() const { return m_storage_bytes; }
	void *base() const { return m_base; }

	// Untyped access for code that handles several formats; PixelType must
	// match the bitmap's bits per pixel.
	template <typename PixelType>
	PixelType &pixt(s32 y, s32 x = 0)
	{
		return static_cast<PixelType *>(m_base)[std::ptrdiff_t(y) * m_row_pixels + x];
	}
	template <typename PixelType>
	const PixelType &pixt(s32 y, s32 x = 0) const
	{
		return static_cast<const PixelType *>(m_base)[std::ptrdiff_t(y) * m_row_pixels + x];
	}

private:
	void release_storage();
	void allocate_storage(s32 width, s32 height, s32 xslop, s32 yslop);

	std::unique_ptr<u8[]> m_storage;
	u32 m_storage_bytes = 0;
	void *m_base = nullptr;
	s32 m_row_pixels = 0;
	s32 m_width = 0;
	s32 m_height = 0;
	bitmap_format m_format;
	u8 m_bpp;
	palette_t *m_palette = nullptr;
	rectangle m_clip;
};

template <typename PixelType>
class bitmap_specific : public bitmap_t
{
public:
	using pixel_t = PixelType;
	static constexpr int PixelBits = 8 * sizeof(PixelType);

	static constexpr u8 bpp() { return PixelBits; }

	PixelType &pix(s32 y, s32 x = 0)
	{
		return static_cast<PixelType *>(base())[std::ptrdiff_t(y) * rowpixels() + x];
	}
	const PixelType &pix(s32 y, s32 x = 0) const
	{
		return static_cast<const PixelType *>(base())[std::ptrdiff_t(y) * rowpixels() + x];
	}

	// Older names for pix; each gives this view's own pixel type.
	PixelType &pix8(s32 y, s32 x = 0) { return pix(y, x); }
	const PixelType &pix8(s32 y, s32 x = 0) const { return pix(y, x); }
	PixelType &pix16(s32 y, s32 x = 0) { return pix(y, x); }
	const PixelType &pix16(s32 y, s32 x = 0) const { return pix(y, x); }
	PixelType &pix32(s32 y, s32 x = 0) { return pix(y, x); }
	const PixelType &pix32(s32 y, s32 x = 0) const { return pix(y, x); }
	PixelType &pix64(s32 y, s32 x = 0) { return pix(y, x); }
	const PixelType &pix64(s32 y, s32 x = 0) const { return pix(y, x); }

	void wrap(PixelType *base, s32 width, s32 height, s32 rowpixels)
	{
		bitmap_t::wrap(base, width, height, rowpixels);
	}
	void wrap(bitmap_specific &source, const rectangle &subrect)
	{
		bitmap_t::wrap(source, subrect);
	}

protected:
	bitmap_specific(bitmap_format format, s32 width, s32 height, s32 xslop, s32 yslop) :
		bitmap_t(format, PixelBits, width, height, xslop, yslop)
	{
	}
	bitmap_specific(bitmap_format format, PixelType *base, s32 width, s32 height, s32 rowpixels) :
		bitmap_t(format, PixelBits, base, width, height, rowpixels)
	{
	}
	bitmap_specific(bitmap_format format, bitmap_specific &source, const rectangle &subrect) :
		bitmap_t(format, PixelBits, source, subrect)
	{
	}
	bitmap_specific(bitmap_specific &&) noexcept = default;
	bitmap_specific &operator=(bitmap_specific &&) noexcept = default;
};

// The final typed views; each fixes its format.
#define VEXO_BITMAP_VIEW(name, pixel, fmt) \
	class name final : public bitmap_specific<pixel> \
	{ \
	public: \
		static constexpr bitmap_format k_bitmap_format = fmt; \
		name(s32 width = 0, s32 height = 0, s32 xslop = 0, s32 yslop = 0) : \
			bitmap_specific<pixel>(k_bitmap_format, width, height, xslop, yslop) { } \
		name(pixel *base, s32 width, s32 height, s32 rowpixels) : \
			bitmap_specific<pixel>(k_bitmap_format, base, width, height, rowpixels) { } \
		name(name &source, const rectangle &subrect) : \
			bitmap_specific<pixel>(k_bitmap_format, source, subrect) { } \
		name(name &&) noexcept = default; \
		name(const name &) = delete; \
		name &operator=(name &&) noexcept = default; \
		name &operator=(const name &) = delete; \
		static constexpr bitmap_format format() { return k_bitmap_format; } \
	};

VEXO_BITMAP_VIEW(bitmap_ind8, u8, BITMAP_FORMAT_IND8)
VEXO_BITMAP_VIEW(bitmap_ind16, u16, BITMAP_FORMAT_IND16)
VEXO_BITMAP_VIEW(bitmap_ind64, u64, BITMAP_FORMAT_IND64)
VEXO_BITMAP_VIEW(bitmap_yuy16, u16, BITMAP_FORMAT_YUY16)
VEXO_BITMAP_VIEW(bitmap_rgb32, u32, BITMAP_FORMAT_RGB32)
VEXO_BITMAP_VIEW(bitmap_argb32, u32, BITMAP_FORMAT_ARGB32)

#undef VEXO_BITMAP_VIEW

#endif // VEXO_LIB_UTIL_BITMAP_H
