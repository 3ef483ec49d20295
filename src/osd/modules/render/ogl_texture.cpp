// The upload conversions of the OpenGL renderer's textures.
#include "ogl_texture.h"

#include <cstring>

const ogl_texture_format ogl_texture_formats[9] = {
	{ "ARGB32", 1, 0 },
	{ "RGB32", 1, 0 },
	{ "RGB32_PALETTED", 1, 1 },
	{ "YUV16", 0, 0 },
	{ "YUV16_PALETTED", 0, 1 },
	{ "PALETTE16", 0, 1 },
	{ "RGB15", 1, 0 },
	{ "RGB15_PALETTE", 1, 1 },
	{ "PALETTE16A", 0, 1 },
};

namespace {

// writes one source row's texels, each scale_x times, through op(x)
template <typename Op>
inline void convert_row(int width, int scale_x, u32 *dest, Op &&op)
{
	// With no horizontal scaling the row needs no inner loop, and each texel goes straight to its
	// own index.
	if (scale_x == 1)
	{
		for (int x = 0; x < width; ++x)
			dest[x] = op(x);
		return;
	}
	for (int x = 0; x < width; ++x)
	{
		// The conversion runs once per source pixel, so a palette lookup is not repeated for the
		// copies.
		const u32 texel = op(x);
		for (int i = 0; i < scale_x; ++i)
			*dest++ = texel;
	}
}

// every source row converted once and its first destination row copied below
template <typename Row>
inline void convert_rows(const render_texinfo &source, int scale_y, int content_width, u32 *dest, Row &&row)
{
	for (u32 y = 0; y < source.height; ++y)
	{
		// With scale_y 3 and content_width 640, source row 2 starts at texel 3840. The cast widens
		// the product before it can overflow 32 bits. content_width must be at least width times
		// scale_x, or a row would run into the next one.
		u32 *const first = dest + std::size_t(y) * scale_y * content_width;
		row(y, first);
		for (int j = 1; j < scale_y; ++j)
			std::memcpy(first + std::size_t(j) * content_width, first, std::size_t(content_width) * 4);
	}
}

// The palette is three banks of 256 entries, blue at 0, green at 256 and red at 512, whose entries
// are ORed without a shift and so must hold their channel in place. For p = 0x102030 the entries
// are 528, 288 and 48. The top byte of p is ignored.
inline u32 lookup_rgb(const rgb_t *palette, u32 p) noexcept
{
	return u32(palette[((p >> 16) & 0xff) + 512]) | u32(palette[((p >> 8) & 0xff) + 256]) | u32(palette[p & 0xff]);
}

// The high byte of each source word is luma; the low byte is Cb on even pixels and Cr on odd ones,
// so two neighbours share one chroma pair. The palette remaps luma alone.
void convert_yuy16_row(const u16 *src, int width, const rgb_t *palette, int scale_x, u32 *dest)
{
	// dest is captured by reference and moves on with every texel, so the calls must follow pixel
	// order.
	const auto put = [&dest, scale_x] (u32 texel) { for (int i = 0; i < scale_x; ++i) *dest++ = texel; };
	const auto luma = [palette] (u32 y) { return palette ? (u32(palette[y]) & 0xff) : y; };
	int x = 0;
	for (; x + 1 < width; x += 2)
	{
		const u32 s0 = src[x], s1 = src[x + 1];
		const u32 cb = s0 & 0xff, cr = s1 & 0xff;
		put(ogl_yuv_texel(luma(s0 >> 8), cb, cr));
		put(ogl_yuv_texel(luma(s1 >> 8), cb, cr));
	}
	// an unpaired last pixel: its own Cb with a neutral Cr; not converted through a palette
	if ((x < width) && !palette)
		put(ogl_yuv_texel(src[x] >> 8, src[x] & 0xff, 128));
}

} // anonymous namespace

bool ogl_convert_texture(const render_texinfo &source, u32 core_format, int scale_x, int scale_y, int content_width, u32 *dest)
{
	const int width = int(source.width);
	const rgb_t *const palette = source.palette;
	switch (core_format)
	{
	case TEXFORMAT_PALETTE16:
		convert_rows(source, scale_y, content_width, dest, [&] (u32 y, u32 *row) {
			// rowpixels counts pixels, not bytes, and is added to an already typed pointer.
			const u16 *const src = static_cast<const u16 *>(source.base) + std::size_t(y) * source.rowpixels;
			convert_row(width, scale_x, row, [src, palette] (int x) { return u32(palette[src[x]]) | 0xff000000u; });
		});
		return true;

	case TEXFORMAT_RGB32:
	case TEXFORMAT_ARGB32:
	{
		// The four cases are chosen once per row, which keeps the tests out of the pixel loop.
		// RGB32 is forced opaque because its top byte carries no alpha.
		const bool keep_alpha = core_format == TEXFORMAT_ARGB32;
		convert_rows(source, scale_y, content_width, dest, [&] (u32 y, u32 *row) {
			const u32 *const src = static_cast<const u32 *>(source.base) + std::size_t(y) * source.rowpixels;
			if (palette && keep_alpha)
				convert_row(width, scale_x, row, [src, palette] (int x) { return (src[x] & 0xff000000u) | lookup_rgb(palette, src[x]); });
			else if (palette)
				convert_row(width, scale_x, row, [src, palette] (int x) { return lookup_rgb(palette, src[x]) | 0xff000000u; });
			else if (keep_alpha)
				convert_row(width, scale_x, row, [src] (int x) { return src[x]; });
			else
				convert_row(width, scale_x, row, [src] (int x) { return src[x] | 0xff000000u; });
		});
		return true;
	}

	case TEXFORMAT_YUY16:
		convert_rows(source, scale_y, content_width, dest, [&] (u32 y, u32 *row) {
			convert_yuy16_row(static_cast<const u16 *>(source.base) + std::size_t(y) * source.rowpixels, width, palette, scale_x, row);
		});
		return true;

	default:
		return false;
	}
}

void ogl_texture_index::insert(const ogl_texture_key &key, int slot) noexcept
{
	std::size_t i = home(key);
	// The mask wraps the probe past the last entry and needs CAPACITY to be a power of two. A
	// negative slot marks an empty entry, so the stored slot must not be negative.
	while (m_entries[i].slot >= 0)
		i = (i + 1) & (CAPACITY - 1);
	m_entries[i].key = key;
	m_entries[i].slot = slot;
	++m_size;
}

void ogl_texture_index::erase(const ogl_texture_key &key) noexcept
{
	std::size_t hole = home(key);
	for ( ; ; hole = (hole + 1) & (CAPACITY - 1))
	{
		// An empty entry ends the run, so the key is absent and the size stays as it is.
		if (m_entries[hole].slot < 0)
			return;
		if (m_entries[hole].key == key)
			break;
	}
	--m_size;
	// move back every later entry of the run that the hole would hide from its home
	for (std::size_t next = (hole + 1) & (CAPACITY - 1); m_entries[next].slot >= 0; next = (next + 1) & (CAPACITY - 1))
	{
		// With the hole at 10 and an entry at 12, a home of 11 lets it stay, while a home of 9
		// moves it, since a lookup from 9 would stop at the hole. Across the wrap, with the hole
		// at 4094 and the entry at 1, homes 4095, 0 and 1 stay.
		const std::size_t wanted = home(m_entries[next].key);
		// the entry stays when its home lies after the hole, up to itself
		const bool stays = (hole <= next) ? ((hole < wanted) && (wanted <= next)) : ((hole < wanted) || (wanted <= next));
		if (!stays)
		{
			m_entries[hole] = m_entries[next];
			hole = next;
		}
	}
	// Only the final hole is emptied. Its old key may remain, because the slot is tested before
	// the key.
	m_entries[hole].slot = -1;
}

void ogl_texture_index::clear() noexcept
{
	if (m_size)
		for (entry &e : m_entries)
			e.slot = -1;
	m_size = 0;
}
