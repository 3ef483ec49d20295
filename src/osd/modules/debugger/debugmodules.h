// Creators of the debugger front-ends, in the order the OS layer registers
// them: "windows", "qt", "imgui", "gdbstub", "none".
#ifndef VEXO_OSD_MODULES_DEBUGGER_DEBUGMODULES_H
#define VEXO_OSD_MODULES_DEBUGGER_DEBUGMODULES_H

#include "osdmodule.h"

extern const osd_module_creator DEBUG_WINDOWS, DEBUG_QT, DEBUG_IMGUI, DEBUG_GDBSTUB, DEBUG_NONE;

#endif // VEXO_OSD_MODULES_DEBUGGER_DEBUGMODULES_H
