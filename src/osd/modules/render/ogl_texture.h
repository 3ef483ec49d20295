// The record of one texture the OpenGL renderer caches, its pixel formats,
// the key that finds it again, and the conversions of its uploads.
#ifndef VEXO_OSD_MODULES_RENDER_OGL_TEXTURE_H
#define VEXO_OSD_MODULES_RENDER_OGL_TEXTURE_H

#include "copyinfo13.h"
#include "render/render.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum
{
	TEXTURE_TYPE_NONE = 0,
	TEXTURE_TYPE_PLAIN,
	TEXTURE_TYPE_DYNAMIC,   // uploaded through a pixel-unpack buffer
	TEXTURE_TYPE_SHADER,
	TEXTURE_TYPE_SURFACE    // uploaded from memory
};

struct ogl_texture_format
{
	const char *name;
	int equal;      // GL takes the pixels as they are
	int palette;    // the pixels go through a palette
};

extern const ogl_texture_format ogl_texture_formats[9];

struct ogl_texture_info
{
	std::uint64_t hash_index = 0;
	u32 prim_flags = 0;
	render_texinfo source;
	int content_width = 0, content_height = 0;
	int alloc_width = 0, alloc_height = 0;
	int kind = TEXTURE_TYPE_NONE;
	int format = 0;
	int border = 0;
	int scale_x = 0, scale_y = 0;
	int direct = 0;
	unsigned gl_name = 0;
	unsigned gl_target = 0;
	int pow2 = 0;
	int pass_dest = 0;
	unsigned pass_units[2] = {};
	unsigned bitmap_pass_textures[2] = {}, bitmap_pass_fbos[2] = {};
	unsigned screen_pass_textures[2] = {}, screen_pass_fbos[2] = {};
	unsigned pbo_name = 0;
	u32 *pixels = nullptr;
	int pixels_owned = 0;
	float tex_coords[8] = {};
	unsigned tex_coord_vbo = 0;
	std::uint64_t last_used = 0;   // ticks of the last frame that drew it
};

// what makes two quads' textures the same cached texture
struct ogl_texture_key
{
	const void *base;
	const rgb_t *palette;
	u32 width, height, rowpixels;
	u32 flags;   // the format and blend mode bits alone

	static constexpr u32 FLAG_BITS = 0xff0;
	static ogl_texture_key of(const render_texinfo &texture, u32 flags) noexcept
	{
		return { texture.base, texture.palette, texture.width, texture.height, texture.rowpixels, flags & FLAG_BITS };
	}
	bool operator==(const ogl_texture_key &) const = default;
};

// The slot of every cached texture by its key: open addressing with linear
// probing in a table about half full at most, entries moved back on removal so a
// miss stops at the first empty entry. A lookup costs one hash and, mostly,
// one key comparison.
class ogl_texture_index
{
public:
	// room for every slot of the renderer's table
	static constexpr std::size_t CAPACITY = 4096;

	ogl_texture_index() : m_entries(CAPACITY) { }

	// the slot of the key, or -1
	int find(const ogl_texture_key &key) const noexcept
	{
		for (std::size_t i = home(key); ; i = (i + 1) & (CAPACITY - 1))
		{
			const entry &e = m_entries[i];
			if (e.slot < 0)
				return -1;
			if (e.key == key)
				return e.slot;
		}
	}
	// the key must not be there yet, and fewer than CAPACITY keys are
	void insert(const ogl_texture_key &key, int slot) noexcept;
	void erase(const ogl_texture_key &key) noexcept;
	void clear() noexcept;
	std::size_t size() const noexcept { return m_size; }

private:
	struct entry
	{
		ogl_texture_key key{};
		int slot = -1;   // -1 for an empty entry
	};

	// the bitmap's address tells textures apart; the rest only separates
	// the few drawn from one bitmap several ways
	static std::size_t home(const ogl_texture_key &key) noexcept
	{
		const std::uint64_t mixed = std::uint64_t(reinterpret_cast<std::uintptr_t>(key.base)) ^ (std::uint64_t(key.flags) << 36) ^ (std::uint64_t(key.width) << 48);
		return std::size_t((mixed * 0x9e3779b97f4a7c15ULL) >> 52);   // 12 bits: CAPACITY
	}

	std::vector<entry> m_entries;
	std::size_t m_size = 0;
};

// The 32-bit texels of one upload: every source row written scale_y times,
// every source pixel scale_x times, content_width texels a destination row.
// False for a core format it does not know (nothing written).
bool ogl_convert_texture(const render_texinfo &source, u32 core_format, int scale_x, int scale_y, int content_width, u32 *dest);

// the texel of a luma and its chroma pair, opaque
inline u32 ogl_yuv_texel(u32 y, u32 cb, u32 cr) noexcept
{
	const auto clamp = [] (int value) -> u32 { return (value < 0) ? 0 : (value > 65535) ? 255 : u32(value >> 8); };
	const int c = 298 * int(y);
	const u32 r = clamp(c + 409 * int(cr) - 56992);
	const u32 g = clamp(c - 100 * int(cb) - 208 * int(cr) + 34784);
	const u32 b = clamp(c + 516 * int(cb) - 70688);
	return 0xff000000u | r << 16 | g << 8 | b;
}

#endif // VEXO_OSD_MODULES_RENDER_OGL_TEXTURE_H
