// The graphics viewer's state for the process and its UI handler: the
// palettes and graphics sets of the running system are counted when the
// viewer first opens in a run; a system with nothing to show closes it at
// once. The views themselves are not drawn yet.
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

#endif // VEXO_FRONTEND_UI_VIEWGFX_H
