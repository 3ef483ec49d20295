// The gfx decode device; graphics element sets: layout set-up and the lazy
// decoding of codes into one byte per pixel with their pen usage.
#include "drawgfx.h"

#include "invariant.h"

#include <algorithm>

namespace {

// 1 << planes, cut to the field that holds it; a plane count no pen value
// could hold gives 0
constexpr u16 pen_values(u16 planes)
{
	return (planes < 16) ? u16(1U << planes) : 0;
}

// the first row offset, which a raw layout uses as its row stride in bits
u32 raw_row_bits(const gfx_layout &gl)
{
	return gl.extended_yoffset ? gl.extended_yoffset[0] : gl.yoffset[0];
}

} // anonymous namespace

// the device that owns a machine's element sets
DEFINE_DEVICE_TYPE(GFXDECODE, gfxdecode_device, "gfxdecode", "gfxdecode")

gfxdecode_device::gfxdecode_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, GFXDECODE, tag, owner, clock)
	, device_gfx_interface(mconfig, *this)
{
}


// layout_setup fills the fields this list leaves out and touches none of those set here, so the
// palette, colours and xor mask survive a later set_layout.
gfx_element::gfx_element(device_palette_interface *palette, const gfx_layout &gl, const u8 *srcdata, u32 xormask, u32 total_colors, u32 color_base)
	: m_palette(palette)
	, m_color_base(color_base)
	, m_color_count(total_colors)
	, m_xor_mask(xormask)
{
	layout_setup(gl, srcdata);
}

// Here total_colors counts pens, not groups: 2048 pens from base 1024 at granularity 16 make 64
// groups. The dirty flags stay empty, so element_pixels hands out the bitmap's own memory without
// calling decode.
gfx_element::gfx_element(device_palette_interface *palette, u8 *base, u16 width, u16 height, u32 rowbytes, u32 total_colors, u32 color_base, u32 color_granularity)
	: m_palette(palette)
	, m_width(width)
	, m_height(height)
	, m_window_x(0)
	, m_window_y(0)
	, m_decoded_width(width)
	, m_decoded_height(height)
	, m_element_count(1)
	, m_color_base(color_base)
	, m_color_depth(u16(color_granularity))
	, m_color_granularity(u16(color_granularity))
	, m_color_count(color_granularity ? ((total_colors - color_base) / color_granularity) : 0)
	, m_row_stride(rowbytes)
	, m_element_stride(0)
	, m_source(base)
	, m_pixels(base)
	, m_raw(true)
	, m_planes(0)
	, m_xor_mask(0)
	, m_element_increment(0)
	, m_layout{ width, height, 1, 0, { LAYOUT_RAW_MARKER }, { 0 }, { rowbytes * 8 }, 0, nullptr, nullptr }
{
	VEXO_ASSERT(color_granularity >= 1, "a bitmap element has at least one pen per colour group");
}

// Works out sizes and offsets only and drops any window from set_source_clip; the pixels of a
// non-raw layout wait until element_pixels meets a dirty code.
void gfx_element::layout_setup(const gfx_layout &gl, const u8 *srcdata)
{
	m_layout = gl;
	m_width = m_decoded_width = gl.width;
	m_height = m_decoded_height = gl.height;
	m_window_x = m_window_y = 0;
	m_element_count = gl.count;
	m_color_depth = m_color_granularity = pen_values(gl.planes);
	m_raw = gl.plane_offset[0] == LAYOUT_RAW_MARKER;
	m_planes = u8(gl.planes);
	m_element_increment = gl.element_increment;
	m_source = srcdata;

	m_plane_offsets.clear();
	m_x_offsets.clear();
	m_y_offsets.clear();
	m_pixel_buffer.clear();
	if (m_raw)
	{
		m_row_stride = raw_row_bits(gl) / 8;
		m_element_stride = gl.element_increment / 8;
		m_pixels = m_source;
		m_layout.extended_xoffset = m_layout.extended_yoffset = nullptr;
	}
	else
	{
		// past the fixed arrays without an extended table there is nothing
		// to read: the interface's checks report such layouts
		u32 const planes = std::min<u32>(gl.planes, MAX_GFX_PLANES);
		m_plane_offsets.assign(gl.plane_offset, gl.plane_offset + planes);
		m_x_offsets.resize(gl.width);
		for (u32 x = 0; x < gl.width; x++)
			m_x_offsets[x] = gl.extended_xoffset ? gl.extended_xoffset[x] : (x < MAX_GFX_SIZE) ? gl.xoffset[x] : 0;
		m_y_offsets.resize(gl.height);
		for (u32 y = 0; y < gl.height; y++)
			m_y_offsets[y] = gl.extended_yoffset ? gl.extended_yoffset[y] : (y < MAX_GFX_SIZE) ? gl.yoffset[y] : 0;
		// The copied layout must not keep pointing at the caller's tables, which may not outlive
		// this call.
		m_layout.extended_xoffset = m_x_offsets.data();
		m_layout.extended_yoffset = m_y_offsets.data();

		m_row_stride = gl.width;
		m_element_stride = u32(gl.width) * gl.height;
		m_pixel_buffer.resize(std::size_t(m_element_stride) * gl.count);
		m_pixels = m_pixel_buffer.data();
	}

	m_dirty.assign(gl.count, 1);
	// A usage mask has one bit per pen in a u32, so 5 planes (32 pens) are tracked and 6 are not.
	if (m_color_depth && m_color_depth <= 32)
		m_pen_usage.assign(gl.count, 0);
	else
		m_pen_usage.clear();
}

void gfx_element::set_layout(const gfx_layout &gl, const u8 *srcdata)
{
	layout_setup(gl, srcdata);
}

// linemod and charmod are in bits, which layout_setup divides by 8: contiguous 16 by 16 codes need
// 128 and 2048.
void gfx_element::set_raw_layout(const u8 *srcdata, u32 width, u32 height, u32 total, u32 linemod, u32 charmod)
{
	gfx_layout layout{};
	layout.width = u16(width);
	layout.height = u16(height);
	layout.count = total;
	layout.planes = 8;
	layout.plane_offset[0] = LAYOUT_RAW_MARKER;
	layout.yoffset[0] = linemod;
	layout.element_increment = charmod;
	layout_setup(layout, srcdata);
	m_color_depth = m_color_granularity = 256;
	m_pen_usage.clear();
}

void gfx_element::set_source(const u8 *source)
{
	m_source = source;
	// Raw pixels are read in place, so the pointer has to follow the source; a decoded set keeps
	// pointing at its cache.
	if (m_raw)
		m_pixels = source;
	std::fill(m_dirty.begin(), m_dirty.end(), 1);
}

void gfx_element::set_source_and_total(const u8 *source, u32 total)
{
	m_element_count = total;
	m_layout.count = total;
	m_dirty.assign(total, 1);
	if (tracks_pen_usage())
		m_pen_usage.resize(total);
	if (!m_raw)
	{
		// Resizing may move the buffer, so m_pixels has to be taken again afterwards.
		m_pixel_buffer.resize(std::size_t(m_element_stride) * total);
		m_pixels = m_pixel_buffer.data();
	}
	set_source(source);
}

// Only the view moves, so nothing is decoded again: with a row stride of 16, a window at x 4, y 2
// starts 36 bytes into the code. Pen usage still covers the whole code, including pens outside the
// window.
void gfx_element::set_source_clip(u32 xoffs, u32 width, u32 yoffs, u32 height)
{
	VEXO_ASSERT(xoffs + width <= m_decoded_width && yoffs + height <= m_decoded_height, "the window lies inside the decoded code");
	m_window_x = u16(xoffs);
	m_width = u16(width);
	m_window_y = u16(yoffs);
	m_height = u16(height);
}

void gfx_element::decode(u32 code)
{
	VEXO_ASSERT(code < m_element_count, "the code exists");
	std::size_t const start = std::size_t(code) * m_element_stride;

	// The planes are ORed in below, so bits from an earlier decode would otherwise remain.
	if (!m_raw)
		std::fill_n(m_pixel_buffer.data() + start, m_element_stride, u8(0));
	// a missing source decodes as pen 0 everywhere
	if (!m_raw && m_source && !m_plane_offsets.empty())
	{
		// locals: stores through the byte pointer could alias every member
		u8 *const out = m_pixel_buffer.data() + start;
		const u8 *const source = m_source;
		const u32 *const xoffs = m_x_offsets.data();
		u32 const xormask = m_xor_mask;
		u32 const width = m_decoded_width;
		u32 const height = m_decoded_height;
		u32 const stride = m_row_stride;
		u32 const base = code * m_element_increment;
		// The first plane offset supplies the highest pen bit: with 4 planes it adds 8 and the
		// last one adds 1.
		u8 planebit = u8(1U << (m_plane_offsets.size() - 1));
		for (u32 const planeoffs : m_plane_offsets)
		{
			for (u32 y = 0; y < height; y++)
			{
				u32 const rowoffs = base + planeoffs + m_y_offsets[y];
				u8 *const row = out + std::size_t(y) * stride;
				for (u32 x = 0; x < width; x++)
				{
					// The mask applies to the complete bit address, so a mask of 8 swaps
					// neighbouring bytes: bit 3 is read from bit 11.
					u32 const bit = (rowoffs + xoffs[x]) ^ xormask;
					// Bit 0 is the top bit of a byte: address 10 picks byte 1 and shifts it left
					// by 2, bringing its 0x20 bit to 0x80.
					row[x] |= ((source[bit >> 3] << (bit & 7)) & 0x80) ? planebit : 0;
				}
			}
			planebit >>= 1;
		}
	}

	// Raw sets of up to 32 pens are scanned here too, straight from the source; their m_pixels is
	// null while no source is set.
	if (code < m_pen_usage.size() && m_pixels)
	{
		u32 usage = 0;
		const u8 *const pixels = m_pixels + start;
		u32 const width = m_decoded_width;
		for (u32 y = 0; y < m_decoded_height; y++)
		{
			const u8 *const row = pixels + std::size_t(y) * m_row_stride;
			// A raw byte can exceed 31, so the AND keeps the shift below 32; a byte of 33 counts
			// as pen 1.
			for (u32 x = 0; x < width; x++)
				usage |= u32(1) << (row[x] & 31);
		}
		m_pen_usage[code] = usage;
	}

	// Cleared even when the source is null: a non-raw code then stays at pen 0 until a set-up call
	// flags it again.
	m_dirty[code] = 0;
}
