// The X11 light-gun module's creator, for the host's registration, which
// keeps the X headers and their macros out of its own unit.
#ifndef VEXO_OSD_MODULES_INPUT_INPUT_X11_CREATOR_H
#define VEXO_OSD_MODULES_INPUT_INPUT_X11_CREATOR_H

#include "osdmodule.h"

extern const osd_module_creator LIGHTGUN_X11;

#endif // VEXO_OSD_MODULES_INPUT_INPUT_X11_CREATOR_H
