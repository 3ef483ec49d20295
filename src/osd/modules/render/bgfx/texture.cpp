/*
 * Wraps one 2D texture of the layer, without mips, from its creation through whole-surface updates
 * to its destruction with the object.
 */
#include "texture.h"

#include <cstring>

bgfx_texture::bgfx_texture(const std::string &name, bgfx::TextureFormat::Enum format, std::uint16_t width, std::uint16_t height, std::uint32_t flags, void *data)
	: m_name(name), m_format(format), m_width(width), m_height(height)
{
	bgfx::TextureInfo info;
	bgfx::calcTextureSize(info, width, height, 1, false, false, 1, format);
	// The pixels are copied into a block of the layer, so the caller may free or reuse its own at
	// once.
	if (data)
	{
		m_texture = bgfx::createTexture2D(width, height, false, 1, format, flags, bgfx::copy(data, info.storageSize));
		return;
	}
	m_texture = bgfx::createTexture2D(width, height, false, 1, format, flags);
	// A new texture has no defined content, so it is filled with zeros before it can be sampled.
	const bgfx::Memory *const mem = bgfx::alloc(info.storageSize);
	std::memset(mem->data, 0, info.storageSize);
	bgfx::updateTexture2D(m_texture, 0, 0, 0, 0, width, height, mem, std::uint16_t(height ? info.storageSize / height : 0));
}

bgfx_texture::bgfx_texture(const std::string &name, bgfx::TextureFormat::Enum format, std::uint16_t width, std::uint16_t height, const bgfx::Memory *data, std::uint32_t flags, std::uint16_t pitch)
	: m_name(name), m_format(format), m_width(width), m_height(height)
{
	m_texture = bgfx::createTexture2D(width, height, false, 1, format, flags);
	bgfx::updateTexture2D(m_texture, 0, 0, 0, 0, width, height, data, pitch);
}

bgfx_texture::~bgfx_texture()
{
	// The layer must still be running when the object goes.
	bgfx::destroy(m_texture);
}

void bgfx_texture::update(const bgfx::Memory *data, std::uint16_t pitch)
{
	bgfx::updateTexture2D(m_texture, 0, 0, 0, 0, m_width, m_height, data, pitch);
}
