/*
 * Points a numbered layer view at its window and gives it a projection in window pixels. update()
 * has to come first, since it fetches the window index and size that setup() and setup_matrices()
 * use.
 */
#include "view.h"

#include "target.h"

#include "drawbgfx.h"

#include <bgfx/bgfx.h>
#include <bx/bx.h>

void bgfx_view::update()
{
	// The shared pointer keeps the window alive while its index is read.
	const std::shared_ptr<osd_window> window = m_renderer->assert_window();
	m_window_index = std::uint32_t(window->index());
	m_view_width = m_renderer->get_window_width(m_window_index);
	m_view_height = m_renderer->get_window_height(m_window_index);
}

void bgfx_ortho_view::setup()
{
	const bgfx::ViewId id = bgfx::ViewId(m_index);
	// Window 0 draws into the layer's default back buffer and needs no frame buffer of its own.
	if (m_window_index != 0)
		bgfx::setViewFrameBuffer(id, m_backbuffer ? m_backbuffer->target() : bgfx::FrameBufferHandle BGFX_INVALID_HANDLE);
	bgfx::setViewRect(id, 0, 0, std::uint16_t(m_view_width), std::uint16_t(m_view_height));
	if (m_seen_views.size() <= m_index)
		m_seen_views.resize(std::size_t(m_index) + 1, 0);
	// Clear values and draw order are sent once per view number, until the owner of the list
	// zeroes the entry. For index 3 the list first grows to four entries.
	if (!m_seen_views[m_index])
	{
		m_seen_views[m_index] = 1;
		const std::uint16_t flags = (m_do_clear_color ? BGFX_CLEAR_COLOR : 0) | (m_do_clear_depth ? BGFX_CLEAR_DEPTH : 0) | (m_do_clear_stencil ? BGFX_CLEAR_STENCIL : 0);
		bgfx::setViewClear(id, flags, m_clear_color, m_clear_depth, m_clear_stencil);
		bgfx::setViewMode(id, bgfx::ViewMode::Sequential);
	}
	setup_matrices();
}

void bgfx_ortho_view::setup_matrices()
{
	static const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
	float projection[16];
	// Bottom is the height and top is 0, so y grows downwards: in a 640 by 480 window (0, 0) is
	// the top left corner and (320, 240) the centre.
	bx::mtxOrtho(projection, 0.0f, float(m_view_width), float(m_view_height), 0.0f, m_z_near, m_z_far, 0.0f, bgfx::getCaps()->homogeneousDepth, bx::Handedness::Left);
	bgfx::setViewTransform(bgfx::ViewId(m_index), identity, projection);
}
