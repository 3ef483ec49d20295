// Anything a pass samples by name, and a layer texture made from pixels.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_TEXTURE_H
#define VEXO_OSD_MODULES_RENDER_BGFX_TEXTURE_H

#include <bgfx/bgfx.h>

#include <cstdint>
#include <string>

// The common face under which the texture manager lists textures and targets alike. The destructor
// is virtual so that an owner may delete through this type.
class bgfx_texture_handle_provider
{
public:
	virtual ~bgfx_texture_handle_provider() = default;

	// Ask again at each use instead of keeping the handle, since a target can have more than one
	// page.
	virtual bgfx::TextureHandle texture() const = 0;
	virtual bool is_target() const = 0;
	virtual std::uint16_t width() const = 0;
	virtual std::uint16_t height() const = 0;
};

class bgfx_texture : public bgfx_texture_handle_provider
{
public:
	bgfx_texture(const std::string &name, bgfx::TextureFormat::Enum format, std::uint16_t width, std::uint16_t height, std::uint32_t flags, void *data);
	// Takes a block that already belongs to the layer, and the length of its rows in bytes.
	bgfx_texture(const std::string &name, bgfx::TextureFormat::Enum format, std::uint16_t width, std::uint16_t height, const bgfx::Memory *data, std::uint32_t flags, std::uint16_t pitch);
	~bgfx_texture() override;

	// Replaces the whole surface: the data must cover the width and height given at creation.
	void update(const bgfx::Memory *data, std::uint16_t pitch);

	bgfx::TextureHandle texture() const override { return m_texture; }
	bool is_target() const override { return false; }
	std::uint16_t width() const override { return m_width; }
	std::uint16_t height() const override { return m_height; }

	const std::string &name() const { return m_name; }
	bgfx::TextureFormat::Enum format() const { return m_format; }

private:
	std::string m_name;
	bgfx::TextureFormat::Enum m_format;
	std::uint16_t m_width;
	std::uint16_t m_height;
	// Owned: made in the constructors and destroyed with the object.
	bgfx::TextureHandle m_texture;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_TEXTURE_H
