// The host-independent parts of windows and renderers.
#include "osdwindow.h"

#include "emucore.h"
#include "render/render.h"

// Turns a window's size and its monitor's shape into the bounds of its render target, and holds
// the configuration windows share, zero until filled. A renderer refers to its window weakly, so
// it has to lock it before use.
osd_video_config video_config{};

// The prescale is copied here; later changes to video_config do not reach this window.
osd_window::osd_window(running_machine &machine, int index, std::shared_ptr<osd_monitor_info> monitor, const osd_window_config &config)
	: m_config(config), m_index(index), m_prescale(video_config.prescale), m_machine(machine), m_monitor(std::move(monitor))
{
}

osd_window::~osd_window() = default;

float osd_window::pixel_aspect() const
{
	if (!m_monitor)
		return 1.0f;
	const osd_rect &pos = m_monitor->position_size();
	if ((pos.width <= 0) || (pos.height <= 0))
		return 1.0f;
	// A 1280x1024 monitor with a 4:3 aspect gives 1.333 / 1.25, about 1.067.
	return m_monitor->aspect() / (float(pos.width) / float(pos.height));
}

osd_dim osd_window::target_minimum_size() const
{
	render_target *const current = target();
	if (!current)
		return { 640, 480 };
	s32 width, height;
	current->compute_minimum_size(width, height);
	return { width, height };
}

std::shared_ptr<osd_window> osd_renderer::assert_window() const
{
	std::shared_ptr<osd_window> window = m_window.lock();
	if (!window)
		throw emu_fatalerror("osd_renderer::assert_window: Window weak_ptr is not available!");
	return window;
}

render_primitive_list *osd_renderer::target_primitives(osd_window &window, osd_dim &blit_dim)
{
	const osd_dim size = window.get_size();
	if (!(size == blit_dim))
	{
		// Set even when the window has no target and null is returned below.
		set_flags(FLAG_CHANGED);
		blit_dim = size;
	}
	render_target *const target = window.target();
	if (!target)
		return nullptr;
	target->set_bounds(blit_dim.width, blit_dim.height, window.pixel_aspect());
	return &target->get_primitives();
}
