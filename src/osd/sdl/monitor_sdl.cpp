// Monitor discovery through SDL's list of video displays.
#include "monitor_sdl.h"

#include "osdcore.h"
#include "strformat.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace {

const sdl_display_source s_sdl_displays =
{
	[] () { return SDL_GetNumVideoDisplays(); },
	[] (int index, osd_rect &bounds)
	{
		SDL_Rect rect;
		// On failure bounds is left as it was, which refresh() relies on.
		if (SDL_GetDisplayBounds(index, &rect) != 0)
			return false;
		bounds = osd_rect{ rect.x, rect.y, rect.w, rect.h };
		return true;
	}
};

// Only the pointer is kept, so a source set from outside must outlive its use here.
const sdl_display_source *s_display_source = &s_sdl_displays;

class sdl_monitor_info : public osd_monitor_info
{
public:
	sdl_monitor_info(monitor_module &module, std::uint64_t handle, const char *name, float aspect)
		: osd_monitor_info(module, handle, name, aspect)
	{
		// init_internal reads the position as soon as the monitor is made, so it is filled in
		// here.
		refresh();
	}

	void refresh() override
	{
		osd_rect bounds;
		// The handle is SDL's display index, as init_internal passes it. A display that cannot be
		// queried keeps its last known rectangle.
		if (sdl_monitor_module::display_source().bounds(int(oshandle()), bounds))
			m_pos_size = m_usuable_pos_size = bounds;
		m_is_primary = (oshandle() == 0);
	}
};

} // anonymous namespace

void sdl_monitor_module::set_display_source(const sdl_display_source *source)
{
	s_display_source = source ? source : &s_sdl_displays;
}

const sdl_display_source &sdl_monitor_module::display_source()
{
	return *s_display_source;
}

int sdl_monitor_module::init_internal(const osd_options &options)
{
	(void)options;
	osd_printf_verbose("Enter init_monitors\n");
	const int count = display_source().count();
	for (int index = 0; index < count; ++index)
	{
		// Names run "screen0", "screen1" and so on, in SDL's order.
		const std::string name = util::string_format("%s%d", "screen", index).substr(0, 63);
		auto monitor = std::make_shared<sdl_monitor_info>(*this, index, name.c_str(), 1.0f);
		const osd_rect &pos = monitor->position_size();
		osd_printf_verbose("Adding monitor %s (%d x %d)\n", monitor->devicename(), pos.width, pos.height);
		// Replaces the 1.0 given at construction: a display of 1920 x 1080 gets about 1.78.
		monitor->set_aspect(float(pos.width) / float(pos.height));
		add_monitor(std::move(monitor));
	}
	osd_printf_verbose("Leave init_monitors\n");
	return 0;
}

std::shared_ptr<osd_monitor_info> sdl_monitor_module::monitor_from_rect(const osd_rect &rect)
{
	if (!initialized())
		return nullptr;
	std::shared_ptr<osd_monitor_info> best;
	// Starting below zero lets the first monitor win even with a score of 0, so a rectangle that
	// touches no display still gets one. The result is null only before initialization or with an
	// empty list.
	int best_score = -1;
	for (const auto &monitor : m_monitors)
	{
		const osd_rect &pos = monitor->position_size();
		const int left = std::max(pos.left, rect.left);
		const int top = std::max(pos.top, rect.top);
		const int right = std::min(pos.left + pos.width, rect.left + rect.width);
		const int bottom = std::min(pos.top + pos.height, rect.top + rect.height);
		// the overlap's width plus its height, not its area
		const int score = (right > left && bottom > top) ? (right - left) + (bottom - top) : 0;
		// A tie keeps the earlier monitor. With two 1920 x 1080 displays side by side, an 800 x
		// 600 rectangle at left 1800, top 0 scores 120 + 600 = 720 on the first and 680 + 600 =
		// 1280 on the second, which wins.
		if (score > best_score)
		{
			best = monitor;
			best_score = score;
		}
	}
	return best;
}

std::shared_ptr<osd_monitor_info> sdl_monitor_module::monitor_from_window(const osd_window &window)
{
	(void)window;
	// windows come with the video layer; until then no window lies on a display
	return nullptr;
}

const osd_module_creator MONITOR_SDL = &module_creator<sdl_monitor_module>;
