// Monitor discovery through SDL's list of video displays.
#ifndef VEXO_OSD_SDL_MONITOR_SDL_H
#define VEXO_OSD_SDL_MONITOR_SDL_H

#include "monitor_common.h"

#include <functional>

// What the module reads of SDL's displays; a test gives a list of its own.
struct sdl_display_source
{
	std::function<int ()> count;
	std::function<bool (int index, osd_rect &bounds)> bounds;
};

class sdl_monitor_module : public monitor_module_base
{
public:
	sdl_monitor_module() : monitor_module_base("monitorprovider", "sdl") { }

	std::shared_ptr<osd_monitor_info> monitor_from_rect(const osd_rect &rect) override;
	std::shared_ptr<osd_monitor_info> monitor_from_window(const osd_window &window) override;

	// null restores SDL's own list
	static void set_display_source(const sdl_display_source *source);
	static const sdl_display_source &display_source();

protected:
	int init_internal(const osd_options &options) override;
};

extern const osd_module_creator MONITOR_SDL;

#endif // VEXO_OSD_SDL_MONITOR_SDL_H
