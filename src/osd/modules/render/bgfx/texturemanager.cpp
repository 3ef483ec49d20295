/*
 * Keeps two separate stores. One maps names to providers that passes sample, some owned here and
 * some merely listed for others; the other maps 64-bit keys to layer copies of the render core's
 * textures. A sequence number kept with each copy tells whether its pixels have to be sent again.
 * Pictures for the chains go through the first store, under a limit on their total pixels.
 */
#include "texturemanager.h"

#include "bgfxutil.h"
#include "texture.h"

#include "machine/fileio.h"
#include "render/rendutil.h"

#include <cstdio>
#include <vector>

namespace {

// Stands for "no old key" in create_or_update_vexo_texture(), so it cannot serve as the key of a
// texture.
constexpr std::uint64_t NO_KEY = ~std::uint64_t(0);

} // anonymous namespace

texture_manager::texture_manager() = default;

texture_manager::~texture_manager()
{
	// the registry's other providers (targets, the chains' screen textures)
	// belong to others and may be gone: only this manager's own are touched
	m_textures.clear();
	m_owned.clear();
	for (auto &entry : m_vexo_textures)
		if (bgfx::isValid(entry.second.handle))
			bgfx::destroy(entry.second.handle);
	m_vexo_textures.clear();
}

bgfx_texture *texture_manager::create_texture(const std::string &name, bgfx::TextureFormat::Enum format, std::uint32_t width, std::uint32_t height, void *data, std::uint32_t flags)
{
	// a texture made here again under its name replaces the one made before
	std::unique_ptr<bgfx_texture> &owned = m_owned[name];
	// The new texture is complete before the assignment destroys the old one. Pointers that a
	// caller kept from the earlier call with this name end here, which is why the registry entry
	// is set again below.
	owned = std::make_unique<bgfx_texture>(name, format, std::uint16_t(width), std::uint16_t(height), flags, data);
	m_textures[name] = owned.get();
	return owned.get();
}

// Loads a picture, checks it against the side limit and the pixel budget, and registers it under
// the name plus the screen number: "lut" for screen 0 becomes "lut0". Each refusal prints a line
// and returns null, leaving the registry as it was.
bgfx_texture *texture_manager::create_png_texture(const std::string &path, const std::string &file_name, const std::string &texture_name, std::uint32_t flags, std::uint32_t screen)
{
	bitmap_argb32 bitmap;
	emu_file file(path, OPEN_FLAG_READ);
	render_load_png(bitmap, file, nullptr, file_name.c_str());
	// The loader's outcome is read from the bitmap: an empty one means that nothing was loaded.
	if (bitmap.width() == 0 || bitmap.height() == 0)
	{
		std::printf("Unable to load PNG '%s' from path '%s'\n", file_name.c_str(), path.c_str());
		return nullptr;
	}
	const int width = bitmap.width(), height = bitmap.height();
	// a side the layer cannot hold would be drawn sheared, or not at all
	const std::uint32_t largest = bgfx_util::largest_texture_side();
	// This must come before create_texture(), which casts both sides to 16 bits.
	if (std::uint32_t(width) > largest || std::uint32_t(height) > largest)
	{
		std::printf("PNG '%s' from path '%s' is %dx%d pixels, more than the %u a side textures may have\n", file_name.c_str(), path.c_str(), width, height, largest);
		return nullptr;
	}
	const std::string key = texture_name + std::to_string(screen);
	const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
	// The count held under the same key is left out, because the new picture will replace that
	// one. The budget is 268435456 pixels, so sixteen pictures of 4096 by 4096 (16777216 each)
	// just fit and a seventeenth is refused.
	std::uint64_t others = 0;
	for (const auto &[name, count] : m_png_pixels)
		others += (name == key) ? 0 : count;
	if (others + pixels > PNG_BUDGET_PIXELS)
	{
		std::printf("PNG '%s' from path '%s' refused: the chains' pictures would take more than %u pixels in all\n", file_name.c_str(), path.c_str(),
				unsigned(PNG_BUDGET_PIXELS));
		return nullptr;
	}

	// the rows packed and turned to RGBA where they are: the layer makes
	// its own copy, and no third one is needed on the way
	std::uint32_t *const packed = &bitmap.pix(0);
	// Rows go from first to last and pixels from left to right. As a row's stride is at least its
	// width, a write never lands beyond the pixel being read, so no unread pixel is lost.
	for (int y = 0; y < height; ++y)
	{
		const std::uint32_t *const src = &bitmap.pix(y);
		std::uint32_t *const dst = packed + std::size_t(y) * width;
		for (int x = 0; x < width; ++x)
		{
			const std::uint32_t pixel = src[x];
			// Alpha and green stay while red and blue change places: 0xff112233 becomes
			// 0xff332211.
			dst[x] = (pixel & 0xff00ff00) | ((pixel >> 16) & 0xff) | ((pixel & 0xff) << 16);
		}
	}
	bgfx_texture *const texture = create_texture(key, bgfx::TextureFormat::RGBA8, width, height, packed, flags);
	// Counted only once the texture exists, so a refused picture uses none of the budget.
	m_png_pixels[key] = pixels;
	return texture;
}

void texture_manager::upload_vexo_texture(bgfx::TextureHandle handle, std::uint32_t format, int width, int height, int rowpixels, const rgb_t *palette, void *base)
{
	bgfx::TextureFormat::Enum dst_format = bgfx::TextureFormat::BGRA8;
	std::uint16_t pitch = std::uint16_t(width);
	// The pitch starts as the width and is passed by address, so the converter can put in the row
	// length of what it produced; the update needs that value.
	const bgfx::Memory *const mem = bgfx_util::vexo_texture_data_to_bgfx_texture_data(dst_format, format, width, height, rowpixels, palette, base, &pitch);
	bgfx::updateTexture2D(handle, 0, 0, 0, 0, std::uint16_t(width), std::uint16_t(height), mem, pitch);
}

bgfx::TextureHandle texture_manager::create_vexo_texture(std::uint32_t format, int width, int height, int rowpixels, const rgb_t *palette, void *base, std::uint32_t seqid, std::uint32_t flags, std::uint64_t key)
{
	bgfx::TextureFormat::Enum dst_format = bgfx::TextureFormat::BGRA8;
	std::uint16_t pitch = std::uint16_t(width);
	const bgfx::Memory *const mem = bgfx_util::vexo_texture_data_to_bgfx_texture_data(dst_format, format, width, height, rowpixels, palette, base, &pitch);
	const bgfx::TextureHandle handle = bgfx::createTexture2D(std::uint16_t(width), std::uint16_t(height), false, 1, dst_format, flags);
	bgfx::updateTexture2D(handle, 0, 0, 0, 0, std::uint16_t(width), std::uint16_t(height), mem, pitch);
	// The size is stored beside the handle so that a later call can tell whether the texture can
	// be filled again or must be made anew.
	m_vexo_textures[key] = { handle, seqid, std::uint32_t(width), std::uint32_t(height) };
	return handle;
}

// Finds the copy under the old key if one is given, otherwise under the key. A live copy of the
// same size keeps its handle, and its pixels are sent only if the sequence number differs; a copy
// of another size is destroyed and a new one is made.
bgfx::TextureHandle texture_manager::create_or_update_vexo_texture(std::uint32_t format, int width, int height, int rowpixels, const rgb_t *palette, void *base,
		std::uint32_t seqid, std::uint32_t flags, std::uint64_t key, std::uint64_t old_key)
{
	const std::uint64_t lookup = old_key != NO_KEY ? old_key : key;
	auto found = m_vexo_textures.find(lookup);
	if (found != m_vexo_textures.end())
	{
		sequenced_handle &record = found->second;
		if (!bgfx::isValid(record.handle))
			return record.handle;
		if (record.width == std::uint32_t(width) && record.height == std::uint32_t(height))
		{
			const bgfx::TextureHandle handle = record.handle;
			// Read before the record is overwritten below, or the comparison would be lost.
			const bool changed = record.seqid != seqid;
			if (old_key != NO_KEY)
			{
				// The old record is emptied before the new one is written. If both keys are equal,
				// the live handle is then what remains in the map.
				record = { BGFX_INVALID_HANDLE, 0, 0, 0 };
				m_vexo_textures[key] = { handle, seqid, std::uint32_t(width), std::uint32_t(height) };
			}
			else
				record.seqid = seqid;
			if (changed)
				upload_vexo_texture(handle, format, width, height, rowpixels, palette, base);
			return handle;
		}
		bgfx::destroy(record.handle);
		// Emptied at once, so that neither a later lookup nor the destructor uses the destroyed
		// handle.
		record = { BGFX_INVALID_HANDLE, 0, 0, 0 };
	}
	// a live texture left under the new key would be lost: free it first
	if (old_key != NO_KEY)
	{
		auto current = m_vexo_textures.find(key);
		if (current != m_vexo_textures.end() && bgfx::isValid(current->second.handle))
			bgfx::destroy(current->second.handle);
	}
	return create_vexo_texture(format, width, height, rowpixels, palette, base, seqid, flags, key);
}

void texture_manager::add_provider(const std::string &name, bgfx_texture_handle_provider *provider)
{
	// Stores the plain pointer without taking ownership: whoever adds a provider must remove it
	// before destroying it. An entry already under the name is overwritten.
	m_textures[name] = provider;
}

// The name stays in the map with a null pointer, which lookups treat like an unknown name.
// Deletion applies just to a texture that create_texture() made and that is still the one listed;
// another owner's provider is only unlisted.
void texture_manager::remove_provider(const std::string &name, bool delete_provider)
{
	auto found = m_textures.find(name);
	if (found == m_textures.end() || !found->second)
		return;
	auto const owned = m_owned.find(name);
	if (delete_provider && (owned != m_owned.end()) && (owned->second.get() == found->second))
		m_owned.erase(owned);
	found->second = nullptr;
}

bgfx::TextureHandle texture_manager::handle(const std::string &name)
{
	auto found = m_textures.find(name);
	if (found == m_textures.end() || !found->second)
		return BGFX_INVALID_HANDLE;
	// Asked of the provider at each call, so a change of its handle is followed.
	return found->second->texture();
}

bgfx_texture_handle_provider *texture_manager::provider(const std::string &name)
{
	auto found = m_textures.find(name);
	return found == m_textures.end() ? nullptr : found->second;
}

std::size_t texture_manager::live_vexo_textures() const
{
	// Records whose texture was moved or destroyed stay in the map with an invalid handle, so the
	// map's size would count too many.
	std::size_t count = 0;
	for (const auto &entry : m_vexo_textures)
		count += bgfx::isValid(entry.second.handle) ? 1 : 0;
	return count;
}
