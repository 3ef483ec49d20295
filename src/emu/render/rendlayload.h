// What a render target's layout loading makes for itself: the shape of each
// of the machine's screens, and the document of views generated from them.
#ifndef VEXO_EMU_RENDLAYLOAD_H
#define VEXO_EMU_RENDLAYLOAD_H

#include "xmlfile.h"

#include <vector>

class screen_device;

namespace emu::render::detail {

// One screen as the generated views see it, turned when the screen is.
struct screen_aspect_info
{
	explicit screen_aspect_info(screen_device &screen);

	bool square_pixels() const { return (native_x == physical_x) && (native_y == physical_y); }

	screen_device &device;
	bool rotated;
	unsigned physical_x, physical_y;
	unsigned native_x, native_y;  // the visible area in lowest terms
};

// The views offered for the screens whatever artwork there is: one per
// screen, its pixel aspect, a cocktail view and, for several screens, tiled
// ones. all_shown tells whether a view loaded before shows every screen,
// which makes the tiles of two screens unnecessary. Throws emu_fatalerror
// when the tree cannot be built.
util::xml::file::ptr make_screen_views(const std::vector<screen_aspect_info> &screens, bool all_shown);

} // namespace emu::render::detail

#endif // VEXO_EMU_RENDLAYLOAD_H
