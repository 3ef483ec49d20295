// The graphics viewer's state for the process and its UI handler: the
// palettes and graphics sets of the running system are counted when the
// viewer first opens in a run; a system with nothing to show closes it at
// once. Three views, cycled with the select key: the palettes as grids of
// colour cells, the graphics sets as grids of scaled elements and the
// tilemaps drawn whole.
#ifndef VEXO_FRONTEND_UI_VIEWGFX_H
#define VEXO_FRONTEND_UI_VIEWGFX_H

#include "emucore.h"

class render_container;
class running_machine;
class vexo_ui_manager;

void ui_gfx_init(running_machine &machine);
void ui_gfx_exit(running_machine &machine);
bool ui_gfx_is_relevant(running_machine &machine);
// uistate: the machine was paused when the viewer opened
u32 ui_gfx_ui_handler(render_container &container, vexo_ui_manager &ui, bool uistate);

namespace ui_gfx_layout {

// an orientation (mirror x, mirror y, swapped axes) turned a quarter clockwise
constexpr u8 rotate_clockwise(u8 orientation) { return u8(orientation ^ ((orientation & 4) ? 6 : 5)); }

// The cells of the graphics-set view in a box of cell_box_width x
// cell_box_height pixels: the columns drop from the wanted number until a
// cell of cell_xpix pixels fits at least once.
struct cell_fit
{
	int xcells;
	int ycells;
	int pixelscale;
};
cell_fit fit_cells(int cell_box_width, int cell_box_height, int cell_xpix, int cell_ypix, int columns);

// the automatic magnification of a map in a box, at least 1
int auto_map_scale(int map_width, int map_height, int box_width, int box_height);

} // namespace ui_gfx_layout

#endif // VEXO_FRONTEND_UI_VIEWGFX_H
