// A render target: one or two pages of frame buffer over a texture, or a
// window's own back buffer; and the per-window registry of targets.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_TARGET_H
#define VEXO_OSD_MODULES_RENDER_BGFX_TARGET_H

#include "texture.h"

#include "osdwindow.h"

#include <bgfx/bgfx.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Named ahead because the manager below keeps just a reference to it, which needs no full type.
class texture_manager;

// Lets drawing code treat a set of texture pages and a window's back buffer alike. As a handle
// provider it is asked for its texture in the same way as a layer texture, and is_target() is how
// a holder of the base pointer tells the two apart.
class bgfx_target : public bgfx_texture_handle_provider
{
public:
	bgfx_target(const std::string &name, bgfx::TextureFormat::Enum format, std::uint16_t width, std::uint16_t height, std::uint32_t style,
			bool double_buffer, bool filter, std::uint16_t scale, std::uint32_t screen);
	// Takes a native window handle and its size; there is no name, format, style or scale to pass
	// for this kind.
	bgfx_target(void *handle, std::uint16_t width, std::uint16_t height);
	~bgfx_target() override;

	bgfx::FrameBufferHandle target();
	void page_flip();

	bgfx::TextureHandle texture() const override;
	bool is_target() const override { return true; }
	std::uint16_t width() const override { return m_width; }
	std::uint16_t height() const override { return m_height; }

	const std::string &name() const { return m_name; }
	bgfx::TextureFormat::Enum format() const { return m_format; }
	bool double_buffered() const { return m_double_buffer; }
	std::uint32_t style() const { return m_style; }
	bool filter() const { return m_filter; }
	std::uint16_t scale() const { return m_scale; }
	std::uint32_t screen_index() const { return m_screen; }
	std::uint32_t current_page() const { return m_current_page; }
	bool initialized() const { return m_initialized; }
	std::uint32_t page_count() const { return m_page_count; }

	// a side times the scale, held to the largest texture the layer can hold
	static std::uint16_t scaled_side(std::uint32_t side, std::uint16_t scale);

private:
	std::string m_name;
	bgfx::TextureFormat::Enum m_format;
	// The unique_ptr frees just the array. Its elements are 16-bit handles, and the frame buffers
	// behind them stay in the layer until bgfx::destroy() is called on them; the same goes for the
	// texture handles below.
	std::unique_ptr<bgfx::FrameBufferHandle[]> m_targets;
	std::unique_ptr<bgfx::TextureHandle[]> m_textures;
	std::uint16_t m_width;
	std::uint16_t m_height;
	bool m_double_buffer;
	std::uint32_t m_style;
	bool m_filter;
	std::uint16_t m_scale;
	std::uint32_t m_screen;
	std::uint32_t m_current_page;
	bool m_initialized;
	std::uint32_t m_page_count;
};

// Owns its targets through unique_ptr and hands out plain pointers, so a caller must not delete
// what it gets. Guest and native targets take their size from the tables kept here, while custom
// ones bring their own.
class target_manager
{
public:
	// target_reader turns the "mode" strings of a chain file into these values, so the two must
	// change together.
	static constexpr std::uint32_t STYLE_GUEST = 0;
	static constexpr std::uint32_t STYLE_NATIVE = 1;
	static constexpr std::uint32_t STYLE_CUSTOM = 2;

	// The texture manager is held by reference and must outlive this object. At the start no
	// screen is counted and both size tables are empty.
	target_manager(texture_manager &textures) : m_textures(textures), m_screen_count(0) { }
	~target_manager();

	bgfx_target *create_target(const std::string &name, bgfx::TextureFormat::Enum format, std::uint16_t width, std::uint16_t height, std::uint32_t style,
			bool double_buffer, bool filter, std::uint16_t scale, std::uint32_t screen);
	void create_target_if_nonexistent(std::uint32_t screen, const std::string &name, bool double_buffer, bool filter, std::uint32_t style);
	bgfx_target *target(std::uint32_t screen, const std::string &name);
	void destroy_target(const std::string &name, std::uint32_t screen);
	bool update_target_sizes(std::uint32_t screen, std::uint16_t width, std::uint16_t height, std::uint32_t style);
	void update_screen_count(std::uint32_t count);
	bgfx_target *create_backbuffer(void *handle, std::uint16_t width, std::uint16_t height);

	std::uint16_t width(std::uint32_t style, std::uint32_t screen);
	std::uint16_t height(std::uint32_t style, std::uint32_t screen);

private:
	// keeps a target it replaces alive with the manager
	bgfx_target *store(const std::string &key, std::unique_ptr<bgfx_target> &&target);
	void rebuild_targets(std::uint32_t screen, std::uint32_t style);
	// Whatever is not STYLE_GUEST gets the native table, STYLE_CUSTOM included, so a caller must
	// handle custom sizes before it comes here. The reference lets the caller change the table in
	// place.
	std::vector<osd_dim> &sizes(std::uint32_t style) { return style == STYLE_GUEST ? m_guest_dims : m_native_dims; }

	std::map<std::string, std::unique_ptr<bgfx_target>> m_targets;
	// targets a new one replaced under their key: a chain may still hold
	// one until it looks its targets up again
	std::vector<std::unique_ptr<bgfx_target>> m_replaced;
	texture_manager &m_textures;
	std::vector<osd_dim> m_guest_dims;
	std::vector<osd_dim> m_native_dims;
	std::uint32_t m_screen_count;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_TARGET_H
