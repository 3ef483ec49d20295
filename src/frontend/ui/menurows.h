// Rows that several menus over the running system's devices share: the
// heading before the rows of each device, and the "Reset" row at the end of
// a settings menu.
#ifndef VEXO_FRONTEND_UI_MENUROWS_H
#define VEXO_FRONTEND_UI_MENUROWS_H

#include "ui/menu.h"

#include <cstdint>

namespace ui {

// the "Reset" row's reference: a marker, never an object
inline void *const RESET_ROW_REF = reinterpret_cast<void *>(std::uintptr_t(1));

// a separator unless this is the first heading, then "[root%s]" with the
// device's tag (the root's is a lone colon)
void append_device_heading(menu &m, const char *tag, bool &first_heading);

// a separator and "Reset", which schedules a hard reset when selected
void append_reset_row(menu &m);

// true when the event is on the "Reset" row, which then needs nothing more
bool handle_reset_row(running_machine &machine, const menu::event &ev);

} // namespace ui

#endif // VEXO_FRONTEND_UI_MENUROWS_H
