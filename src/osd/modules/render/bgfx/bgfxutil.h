// Render-core pixels as layer texture data, and blend modes as state bits.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_BGFXUTIL_H
#define VEXO_OSD_MODULES_RENDER_BGFX_BGFXUTIL_H

#include "bitmap.h"

#include <bgfx/bgfx.h>

#include <cstdint>
#include <string>

class bgfx_util
{
public:
	static const bgfx::Memory *vexo_texture_data_to_bgfx_texture_data(bgfx::TextureFormat::Enum &dst_format, std::uint32_t src_format,
			int width, int height, int rowpixels, const rgb_t *palette, void *base, std::uint16_t *out_pitch = nullptr);
	static const bgfx::Memory *vexo_texture_data_to_argb32(std::uint32_t src_format, int width, int height, int rowpixels, const rgb_t *palette, void *base);
	static std::uint64_t get_blend_state(std::uint32_t blend);
	// a name from a chain or effect file that, joined to its folder, stays
	// below it: not absolute and without a ".." component
	static bool name_stays_inside(const std::string &name);
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_BGFXUTIL_H
