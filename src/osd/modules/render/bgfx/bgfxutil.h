// Render-core pixels as layer texture data, and blend modes as state bits.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_BGFXUTIL_H
#define VEXO_OSD_MODULES_RENDER_BGFX_BGFXUTIL_H

#include "bitmap.h"

#include <bgfx/bgfx.h>
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

class bgfx_util
{
public:
	static const bgfx::Memory *vexo_texture_data_to_bgfx_texture_data(bgfx::TextureFormat::Enum &dst_format, std::uint32_t src_format,
			int width, int height, int rowpixels, const rgb_t *palette, void *base, std::uint16_t *out_pitch = nullptr);
	static const bgfx::Memory *vexo_texture_data_to_argb32(std::uint32_t src_format, int width, int height, int rowpixels, const rgb_t *palette, void *base);
	static std::uint64_t get_blend_state(std::uint32_t blend);
	// the sampler word of an image scaled to the window: clamped, and point
	// sampled unless the user asked for filtering
	static constexpr std::uint32_t scaled_sampling(bool filter)
	{
		return filter ? (BGFX_SAMPLER_U_CLAMP | BGFX_SAMPLER_V_CLAMP)
				: (BGFX_SAMPLER_U_CLAMP | BGFX_SAMPLER_V_CLAMP | BGFX_SAMPLER_MIN_POINT | BGFX_SAMPLER_MAG_POINT | BGFX_SAMPLER_MIP_POINT);
	}
	// a name from a chain or effect file that, joined to its folder, stays
	// below it: not absolute and without a ".." component
	static bool name_stays_inside(const std::string &name);
	// the longest side a texture of the layer may have: its own limit, and 16 bits
	static std::uint32_t largest_texture_side();

	// Chain and effect files nest a handful of levels; a file nested deeper
	// is refused before it is parsed.
	static constexpr std::size_t JSON_MAX_DEPTH = 64;
	// and are a few kilobytes: a larger one is refused unread
	static constexpr std::size_t JSON_BYTES_MAX = 4 << 20;
	// the file's bytes (comments allowed) into the document; an empty
	// string, or why the file is refused: a line holding a NUL, too deep, a
	// syntax error with its line and column, a key given twice
	static std::string parse_json(rapidjson::Document &document, const char *text, std::size_t size);
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_BGFXUTIL_H
