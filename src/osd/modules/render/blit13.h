// Conversion kernels of the SDL2 renderer: each copies a render texture into
// a locked SDL texture in one SDL pixel layout, straight, stepped (rotated,
// mirrored, enlarged) or not at all when SDL takes the layout as it is.
#ifndef VEXO_OSD_MODULES_RENDER_BLIT13_H
#define VEXO_OSD_MODULES_RENDER_BLIT13_H

#include "render/render.h"

#include <cstdint>
#include <cstring>

// how one quad maps its texture; steps and positions in 16.16 texels
struct quad_setup_data
{
	std::int32_t dudx = 0;
	std::int32_t dvdx = 0;
	std::int32_t dudy = 0;
	std::int32_t dvdy = 0;
	std::int32_t startu = 0;
	std::int32_t startv = 0;
	std::int32_t width = 0;   // of the SDL texture, after rotation and enlargement
	std::int32_t height = 0;

	// Whole-texel steps (divided by the prescale on screen textures) in the
	// directions of the texture coordinates; width and height bounded so that
	// every sample stays inside the texture, since the kernels do not clip.
	void compute(const render_primitive &prim, int prescale);
};

struct SDL_Texture;
struct copy_info_t;
class renderer_sdl2;

// One cached SDL texture of the SDL2 renderer. The kernels write through
// pixels and pitch, SDL's memory while the texture is locked; a record owns
// no pixel memory. Default-constructed it is a bare target for the kernels.
class texture_info
{
public:
	texture_info() = default;
	texture_info(renderer_sdl2 *renderer, const render_texinfo &texsource, const quad_setup_data &setup, std::uint32_t flags);
	~texture_info();
	texture_info(const texture_info &) = delete;
	texture_info &operator=(const texture_info &) = delete;

	// the best candidate node for the record, or null
	copy_info_t *compute_size_type();
	bool matches(const render_primitive &prim, const quad_setup_data &setup) const;
	void set_data(const render_texinfo &texsource, std::uint32_t flags);
	void render_quad(const render_primitive &prim, int x, int y);
	static void set_coloralphamode(SDL_Texture *texture, const render_color &color);
	static constexpr bool is_pixels_owned() { return false; }
	// a record with a candidate and an SDL texture; any other is never uploaded into or drawn from
	bool usable() const { return copy_info && sdl_texture; }

	void *pixels = nullptr;
	std::int32_t pitch = 0;
	copy_info_t *copy_info = nullptr;
	quad_setup_data setup;
	std::int64_t last_access = 0;
	std::int32_t access = 1;  // streaming
	renderer_sdl2 *renderer = nullptr;
	render_texinfo texinfo;
	std::uint64_t hash = 0;
	std::uint32_t flags = 0;
	SDL_Texture *sdl_texture = nullptr;
	bool is_rotated = false;
	int format = -1;          // a texture_source_format, -1 for an unknown render format
	std::int32_t sdl_blend_mode = 0;
	texture_info *next = nullptr;
};

class blit_base
{
public:
	constexpr blit_base(int bytes_per_pixel, bool is_rotating, bool is_passthrough) :
		bytes_per_pixel(bytes_per_pixel), is_rotating(is_rotating), is_passthrough(is_passthrough)
	{
	}
	virtual ~blit_base() = default;
	blit_base(const blit_base &) = delete;
	blit_base &operator=(const blit_base &) = delete;

	virtual void texop(const texture_info *texture, const render_texinfo *texsource) const = 0;

	const int bytes_per_pixel;
	const bool is_rotating;
	const bool is_passthrough;
};

namespace blit13 {

using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

inline const u32 *palette_words(const render_texinfo *texsource)
{
	return reinterpret_cast<const u32 *>(texsource->palette);
}

// integer BT.601, studio range, offsets folded into the constants
constexpr u32 clamp_channel(std::int32_t sum)
{
	return sum < 0 ? 0 : sum >= 65536 ? 255 : u32(sum) >> 8;
}

constexpr u32 yuv_to_argb(u32 y, u32 u, u32 v)
{
	const std::int32_t yy = std::int32_t(298 * y);
	const std::int32_t r = yy + 409 * std::int32_t(v) - 56992;
	const std::int32_t g = yy - 100 * std::int32_t(u) - 208 * std::int32_t(v) + 34784;
	const std::int32_t b = yy + 516 * std::int32_t(u) - 70688;
	return 0xff000000 | (clamp_channel(r) << 16) | (clamp_channel(g) << 8) | clamp_channel(b);
}

constexpr u32 premultiply(u32 s)
{
	const u32 a = s >> 24;
	const u32 r = (((s >> 16) & 0xff) * a) / 255;
	const u32 g = (((s >> 8) & 0xff) * a) / 255;
	const u32 b = ((s & 0xff) * a) / 255;
	return 0xff000000 | (r << 16) | (g << 8) | b;
}

constexpr u32 expand5(u32 c)
{
	return (c << 3) | (c >> 2);
}

} // namespace blit13

// per-pixel operations: op(source, palette) gives the destination value
struct op_argb32_argb32 { blit13::u32 operator()(blit13::u32 s, const blit13::u32 *) const { return s; } };
struct op_rgb32_argb32 { blit13::u32 operator()(blit13::u32 s, const blit13::u32 *) const { return s | 0xff000000; } };
struct op_rgb32pal_argb32
{
	blit13::u32 operator()(blit13::u32 s, const blit13::u32 *pal) const
	{
		return pal[0x200 + ((s >> 16) & 0xff)] | pal[0x100 + ((s >> 8) & 0xff)] | pal[s & 0xff] | 0xff000000;
	}
};
struct op_pal16_argb32 { blit13::u32 operator()(blit13::u16 s, const blit13::u32 *pal) const { return pal[s] | 0xff000000; } };
struct op_pal16_rgb32 { blit13::u32 operator()(blit13::u16 s, const blit13::u32 *pal) const { return pal[s]; } };
struct op_pal16a_argb32 { blit13::u32 operator()(blit13::u16 s, const blit13::u32 *pal) const { return pal[s]; } };
struct op_rgb15_argb32
{
	blit13::u32 operator()(blit13::u16 s, const blit13::u32 *) const
	{
		using blit13::expand5;
		return 0xff000000 | (expand5((s >> 10) & 0x1f) << 16) | (expand5((s >> 5) & 0x1f) << 8) | expand5(s & 0x1f);
	}
};
struct op_rgb15pal_argb32
{
	blit13::u32 operator()(blit13::u16 s, const blit13::u32 *pal) const
	{
		return pal[0x40 + ((s >> 10) & 0x1f)] | pal[0x20 + ((s >> 5) & 0x1f)] | pal[s & 0x1f] | 0xff000000;
	}
};
struct op_pal16_argb1555
{
	blit13::u16 operator()(blit13::u16 s, const blit13::u32 *pal) const
	{
		const blit13::u32 c = pal[s];
		return blit13::u16(0x8000 | ((c >> 9) & 0x7c00) | ((c >> 6) & 0x03e0) | ((c >> 3) & 0x001f));
	}
};
struct op_rgb15_argb1555 { blit13::u16 operator()(blit13::u16 s, const blit13::u32 *) const { return blit13::u16(s | 0x8000); } };
// every channel looks up the blue sub-table; red's index keeps bit 15
struct op_rgb15pal_argb1555
{
	blit13::u16 operator()(blit13::u16 s, const blit13::u32 *pal) const
	{
		return blit13::u16(0x8000 | ((pal[s >> 10] << 7) & 0x7c00) | ((pal[(s >> 5) & 0x1f] << 2) & 0x03e0) | ((pal[s & 0x1f] >> 3) & 0x001f));
	}
};
struct op_argb32_rgb32 { blit13::u32 operator()(blit13::u32 s, const blit13::u32 *) const { return blit13::premultiply(s); } };
struct op_pal16a_rgb32 { blit13::u32 operator()(blit13::u16 s, const blit13::u32 *pal) const { return blit13::premultiply(pal[s]); } };

// pair words: bits 0-7 U, 8-15 Y0, 16-23 V, 24-31 Y1
struct op_yuv16_yuy2
{
	blit13::u32 operator()(blit13::u32 w, const blit13::u32 *) const { return ((w >> 8) & 0x00ff00ff) | ((w << 8) & 0xff00ff00); }
};
struct op_yuv16pal_yuy2
{
	blit13::u32 operator()(blit13::u32 w, const blit13::u32 *pal) const
	{
		return (pal[w >> 24] << 16) | pal[(w >> 8) & 0xff] | ((w << 8) & 0xff00ff00);
	}
};
struct op_yuv16_yvyu
{
	blit13::u32 operator()(blit13::u32 w, const blit13::u32 *) const { return (w >> 8) | (w << 24); }
};
struct op_yuv16pal_yvyu
{
	blit13::u32 operator()(blit13::u32 w, const blit13::u32 *pal) const
	{
		const blit13::u32 y0 = pal[(w >> 8) & 0xff] & 0xff;
		const blit13::u32 y1 = pal[w >> 24] & 0xff;
		return y0 | (((w >> 16) & 0xff) << 8) | (y1 << 16) | ((w & 0xff) << 24);
	}
};
struct op_yuv16pal_uyvy
{
	blit13::u16 operator()(blit13::u16 s, const blit13::u32 *pal) const { return blit13::u16(((pal[s >> 8] & 0xff) << 8) | (s & 0xff)); }
};
struct op_yuv16_argb32
{
	blit13::u64 operator()(blit13::u32 w, const blit13::u32 *) const
	{
		const blit13::u32 u = w & 0xff, v = (w >> 16) & 0xff;
		return blit13::u64(blit13::yuv_to_argb((w >> 8) & 0xff, u, v)) | (blit13::u64(blit13::yuv_to_argb(w >> 24, u, v)) << 32);
	}
};
struct op_yuv16pal_argb32
{
	blit13::u64 operator()(blit13::u32 w, const blit13::u32 *pal) const
	{
		const blit13::u32 u = w & 0xff, v = (w >> 16) & 0xff;
		return blit13::u64(blit13::yuv_to_argb(pal[(w >> 8) & 0xff] & 0xff, u, v)) | (blit13::u64(blit13::yuv_to_argb(pal[w >> 24] & 0xff, u, v)) << 32);
	}
};
// stepping YUY16: the address of one pixel; its pair is the aligned word holding it
struct op_yuv16_argb32rot
{
	static constexpr bool takes_address = true;
	blit13::u32 operator()(const blit13::u16 *p, const blit13::u32 *) const
	{
		const blit13::u32 w = *reinterpret_cast<const blit13::u32 *>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(3));
		return blit13::yuv_to_argb(*p >> 8, w & 0xff, (w >> 16) & 0xff);
	}
};
struct op_yuv16pal_argb32rot
{
	static constexpr bool takes_address = true;
	blit13::u32 operator()(const blit13::u16 *p, const blit13::u32 *pal) const
	{
		const blit13::u32 w = *reinterpret_cast<const blit13::u32 *>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(3));
		return blit13::yuv_to_argb(pal[*p >> 8] & 0xff, w & 0xff, (w >> 16) & 0xff);
	}
};

namespace blit13 {
template <typename Op> concept address_op = requires { Op::takes_address; };
} // namespace blit13

// straight copy at the source's size, N source pixels a step
template <typename Src, typename Dst, typename Op, int N>
class blit_texcopy : public blit_base
{
public:
	constexpr blit_texcopy() : blit_base(int(sizeof(Dst)) / N, false, false) { }

	void texop(const texture_info *texture, const render_texinfo *texsource) const override
	{
		const Op op;
		const blit13::u32 *const pal = blit13::palette_words(texsource);
		const Src *const src_base = static_cast<const Src *>(texsource->base);
		auto *const dst_base = static_cast<std::uint8_t *>(texture->pixels);
		const std::size_t count = texsource->width / N;
		for (std::uint32_t y = 0; y < texsource->height; y++)
		{
			const Src *const src = src_base + (std::size_t(y) * texsource->rowpixels) / N;
			std::uint8_t *const dst = dst_base + std::ptrdiff_t(y) * texture->pitch;
			// a group of N pixels is read and written as one wider word; through
			// memcpy, since the buffers hold the narrower pixel type
			for (std::size_t x = 0; x < count; x++)
			{
				Src in;
				std::memcpy(&in, src + x, sizeof(in));
				const Dst out = Dst(op(in, pal));
				std::memcpy(dst + x * sizeof(Dst), &out, sizeof(out));
			}
		}
	}
};

// stepped copy over the quad's 16.16 steps; the set-up keeps every sample inside the source
template <typename Src, typename Dst, typename Op>
class blit_texrot : public blit_base
{
public:
	constexpr blit_texrot() : blit_base(int(sizeof(Dst)), true, false) { }

	void texop(const texture_info *texture, const render_texinfo *texsource) const override
	{
		const Op op;
		const blit13::u32 *const pal = blit13::palette_words(texsource);
		const Src *const src_base = static_cast<const Src *>(texsource->base);
		auto *const dst_base = static_cast<std::uint8_t *>(texture->pixels);
		const quad_setup_data &setup = texture->setup;
		const std::ptrdiff_t rowpixels = texsource->rowpixels;
		for (std::int32_t y = 0; y < setup.height; y++)
		{
			// 16.16 positions wrap as the hardware-style signed 32-bit sums do
			std::int32_t u = std::int32_t(std::uint32_t(setup.startu) + std::uint32_t(y) * std::uint32_t(setup.dudy));
			std::int32_t v = std::int32_t(std::uint32_t(setup.startv) + std::uint32_t(y) * std::uint32_t(setup.dvdy));
			Dst *const dst = reinterpret_cast<Dst *>(dst_base + std::ptrdiff_t(y) * texture->pitch);
			for (std::int32_t x = 0; x < setup.width; x++)
			{
				const Src *const texel = src_base + (v >> 16) * rowpixels + (u >> 16);
				if constexpr (blit13::address_op<Op>)
					dst[x] = Dst(op(texel, pal));
				else
					dst[x] = Dst(op(*texel, pal));
				u = std::int32_t(std::uint32_t(u) + std::uint32_t(setup.dudx));
				v = std::int32_t(std::uint32_t(v) + std::uint32_t(setup.dvdx));
			}
		}
	}
};

// SDL takes the layout as it is: the renderer copies the rows itself
template <typename Src, typename Dst>
class blit_texpass : public blit_base
{
public:
	constexpr blit_texpass() : blit_base(int(sizeof(Dst)), false, true) { }

	void texop(const texture_info *, const render_texinfo *) const override { }
};

// what the renderer does for a pass-through kernel: the rows as they are
inline void blit_passthrough_rows(const texture_info *texture, const render_texinfo *texsource, int bytes_per_pixel)
{
	const auto *src = static_cast<const std::uint8_t *>(texsource->base);
	auto *dst = static_cast<std::uint8_t *>(texture->pixels);
	const std::size_t row_bytes = std::size_t(bytes_per_pixel) * texsource->width;
	const std::size_t src_step = std::size_t(bytes_per_pixel) * texsource->rowpixels;
	for (std::uint32_t y = 0; y < texsource->height; y++, src += src_step, dst += texture->pitch)
		std::memcpy(dst, src, row_bytes);
}

extern const blit_texpass<std::uint32_t, std::uint32_t> texcopy_argb32_argb32;
extern const blit_texpass<std::uint32_t, std::uint32_t> texcopy_rgb32_rgb32;
extern const blit_texpass<std::uint16_t, std::uint16_t> texcopy_yuv16_uyvy;
extern const blit_texpass<std::uint16_t, std::uint16_t> texcopy_rgb15_rgb555;
extern const blit_texcopy<std::uint32_t, std::uint32_t, op_rgb32_argb32, 1> texcopy_rgb32_argb32;
extern const blit_texcopy<std::uint32_t, std::uint32_t, op_rgb32pal_argb32, 1> texcopy_rgb32pal_argb32;
extern const blit_texcopy<std::uint16_t, std::uint32_t, op_pal16_argb32, 1> texcopy_pal16_argb32;
extern const blit_texcopy<std::uint16_t, std::uint32_t, op_pal16a_argb32, 1> texcopy_pal16a_argb32;
extern const blit_texcopy<std::uint16_t, std::uint32_t, op_rgb15_argb32, 1> texcopy_rgb15_argb32;
extern const blit_texcopy<std::uint16_t, std::uint32_t, op_rgb15pal_argb32, 1> texcopy_rgb15pal_argb32;
extern const blit_texcopy<std::uint16_t, std::uint16_t, op_pal16_argb1555, 1> texcopy_pal16_argb1555;
extern const blit_texcopy<std::uint16_t, std::uint16_t, op_rgb15_argb1555, 1> texcopy_rgb15_argb1555;
extern const blit_texcopy<std::uint16_t, std::uint16_t, op_rgb15pal_argb1555, 1> texcopy_rgb15pal_argb1555;
extern const blit_texcopy<std::uint32_t, std::uint32_t, op_argb32_rgb32, 1> texcopy_argb32_rgb32;
extern const blit_texcopy<std::uint16_t, std::uint32_t, op_pal16a_rgb32, 1> texcopy_pal16a_rgb32;
extern const blit_texcopy<std::uint32_t, std::uint64_t, op_yuv16_argb32, 2> texcopy_yuv16_argb32;
extern const blit_texcopy<std::uint32_t, std::uint64_t, op_yuv16pal_argb32, 2> texcopy_yuv16pal_argb32;
extern const blit_texcopy<std::uint16_t, std::uint16_t, op_yuv16pal_uyvy, 1> texcopy_yuv16pal_uyvy;
extern const blit_texcopy<std::uint32_t, std::uint32_t, op_yuv16_yuy2, 2> texcopy_yuv16_yuy2;
extern const blit_texcopy<std::uint32_t, std::uint32_t, op_yuv16pal_yuy2, 2> texcopy_yuv16pal_yuy2;
extern const blit_texcopy<std::uint32_t, std::uint32_t, op_yuv16_yvyu, 2> texcopy_yuv16_yvyu;
extern const blit_texcopy<std::uint32_t, std::uint32_t, op_yuv16pal_yvyu, 2> texcopy_yuv16pal_yvyu;
extern const blit_texrot<std::uint32_t, std::uint32_t, op_argb32_argb32> texcopy_rot_argb32_argb32;
extern const blit_texrot<std::uint32_t, std::uint32_t, op_rgb32_argb32> texcopy_rot_rgb32_argb32;
extern const blit_texrot<std::uint32_t, std::uint32_t, op_rgb32pal_argb32> texcopy_rot_rgb32pal_argb32;
extern const blit_texrot<std::uint16_t, std::uint32_t, op_pal16_argb32> texcopy_rot_pal16_argb32;
extern const blit_texrot<std::uint16_t, std::uint32_t, op_pal16_rgb32> texcopy_rot_pal16_rgb32;
extern const blit_texrot<std::uint16_t, std::uint32_t, op_pal16a_argb32> texcopy_rot_pal16a_argb32;
extern const blit_texrot<std::uint16_t, std::uint32_t, op_rgb15_argb32> texcopy_rot_rgb15_argb32;
extern const blit_texrot<std::uint16_t, std::uint32_t, op_rgb15pal_argb32> texcopy_rot_rgb15pal_argb32;
extern const blit_texrot<std::uint16_t, std::uint16_t, op_pal16_argb1555> texcopy_rot_pal16_argb1555;
extern const blit_texrot<std::uint16_t, std::uint16_t, op_rgb15_argb1555> texcopy_rot_rgb15_argb1555;
extern const blit_texrot<std::uint16_t, std::uint16_t, op_rgb15pal_argb1555> texcopy_rot_rgb15pal_argb1555;
extern const blit_texrot<std::uint32_t, std::uint32_t, op_argb32_rgb32> texcopy_rot_argb32_rgb32;
extern const blit_texrot<std::uint16_t, std::uint32_t, op_pal16a_rgb32> texcopy_rot_pal16a_rgb32;
extern const blit_texrot<std::uint16_t, std::uint32_t, op_yuv16_argb32rot> texcopy_rot_yuv16_argb32rot;
extern const blit_texrot<std::uint16_t, std::uint32_t, op_yuv16pal_argb32rot> texcopy_rot_yuv16pal_argb32rot;

#endif // VEXO_OSD_MODULES_RENDER_BLIT13_H
