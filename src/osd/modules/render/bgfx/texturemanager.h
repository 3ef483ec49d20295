// The named registry of what passes sample, and the layer copies of the
// render core's textures, uploaded again only when their pixels changed.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_TEXTUREMANAGER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_TEXTUREMANAGER_H

#include "emucore.h"
#include "bitmap.h"

#include <bgfx/bgfx.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class bgfx_texture;
class bgfx_texture_handle_provider;

class texture_manager
{
public:
	struct sequenced_handle
	{
		bgfx::TextureHandle handle;
		std::uint32_t seqid;
		std::uint32_t width;
		std::uint32_t height;
	};

	texture_manager();
	~texture_manager();

	bgfx_texture *create_texture(const std::string &name, bgfx::TextureFormat::Enum format, std::uint32_t width, std::uint32_t height, void *data = nullptr, std::uint32_t flags = BGFX_SAMPLER_U_CLAMP | BGFX_SAMPLER_V_CLAMP);
	bgfx_texture *create_png_texture(const std::string &path, const std::string &file_name, const std::string &texture_name, std::uint32_t flags, std::uint32_t screen);
	bgfx::TextureHandle create_or_update_vexo_texture(std::uint32_t format, int width, int height, int rowpixels, const rgb_t *palette, void *base,
			std::uint32_t seqid, std::uint32_t flags, std::uint64_t key, std::uint64_t old_key);

	void add_provider(const std::string &name, bgfx_texture_handle_provider *provider);
	void remove_provider(const std::string &name, bool delete_provider = false);
	bgfx::TextureHandle handle(const std::string &name);
	bgfx_texture_handle_provider *provider(const std::string &name);

	// how many layer copies of render textures hold a live texture
	std::size_t live_vexo_textures() const;

private:
	bgfx::TextureHandle create_vexo_texture(std::uint32_t format, int width, int height, int rowpixels, const rgb_t *palette, void *base, std::uint32_t seqid, std::uint32_t flags, std::uint64_t key);
	static void upload_vexo_texture(bgfx::TextureHandle handle, std::uint32_t format, int width, int height, int rowpixels, const rgb_t *palette, void *base);

	// what the pictures of the chains may take at once; each is bounded by the picture loader
	static constexpr std::uint64_t PNG_BUDGET_PIXELS = std::uint64_t(1) << 28;

	std::map<std::string, bgfx_texture_handle_provider *> m_textures;
	std::map<std::string, std::unique_ptr<bgfx_texture>> m_owned;   // what create_texture made
	std::map<std::string, std::uint64_t> m_png_pixels;   // by texture name
	std::map<std::uint64_t, sequenced_handle> m_vexo_textures;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_TEXTUREMANAGER_H
