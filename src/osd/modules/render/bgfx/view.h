// A numbered layer view bound to a window, and the orthographic form that
// draws in window pixels with the origin at the top left.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_VIEW_H
#define VEXO_OSD_MODULES_RENDER_BGFX_VIEW_H

#include <cstdint>
#include <vector>

class bgfx_target;
class renderer_bgfx;

// Holds the settings of one view and leaves applying them to the derived class. The renderer, the
// back buffer and the list of seen views belong to others and must outlive the view.
class bgfx_view
{
public:
	bgfx_view(renderer_bgfx *renderer, std::uint32_t index, bgfx_target *backbuffer, std::vector<std::uint32_t> &seen_views)
		: m_renderer(renderer), m_index(index), m_backbuffer(backbuffer), m_seen_views(seen_views) { }
	virtual ~bgfx_view() = default;

	virtual void setup() = 0;
	virtual void setup_matrices() = 0;
	// Must run before setup(): until then the view's size is zero.
	void update();

	// A new number has its own entry in the seen list, so the clear settings are sent for it when
	// setup() first meets it.
	void set_index(std::uint32_t index) { m_index = index; }
	void set_backbuffer(bgfx_target *backbuffer) { m_backbuffer = backbuffer; }
	std::uint32_t get_index() const { return m_index; }
	std::uint32_t window_index() const { return m_window_index; }
	std::uint32_t view_width() const { return m_view_width; }
	std::uint32_t view_height() const { return m_view_height; }

	// Only stores the values. setup() sends them the first time it sees the view's number, so a
	// later change waits until that entry is zeroed.
	void set_clear(std::uint32_t color, float depth, std::uint8_t stencil, bool clear_color, bool clear_depth, bool clear_stencil)
	{
		m_clear_color = color; m_clear_depth = depth; m_clear_stencil = stencil;
		m_do_clear_color = clear_color; m_do_clear_depth = clear_depth; m_do_clear_stencil = clear_stencil;
	}
	void set_planes(float z_near, float z_far) { m_z_near = z_near; m_z_far = z_far; }
	void set_window_index(std::uint32_t index) { m_window_index = index; }

protected:
	renderer_bgfx *m_renderer;
	std::uint32_t m_index;
	bgfx_target *m_backbuffer;
	// Shared by reference, so views using the same number know of each other's setup.
	std::vector<std::uint32_t> &m_seen_views;
	// All bits set means no window yet. It differs from 0, so setup() does not take such a view
	// for the first window.
	std::uint32_t m_window_index = ~0U;
	std::uint32_t m_view_width = 0;
	std::uint32_t m_view_height = 0;
	float m_z_near = 0.0f;
	float m_z_far = 100.0f;
	std::uint32_t m_clear_color = 0;
	float m_clear_depth = 1.0f;
	std::uint8_t m_clear_stencil = 0;
	bool m_do_clear_color = true;
	bool m_do_clear_depth = true;
	bool m_do_clear_stencil = false;
};

// Inherits the constructor, and with it the default planes of 0 and 100 and a clear of colour and
// depth.
class bgfx_ortho_view : public bgfx_view
{
public:
	using bgfx_view::bgfx_view;

	void setup() override;
	void setup_matrices() override;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_VIEW_H
