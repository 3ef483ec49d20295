// The displays the environment names, tried before anything counts on one:
// a toolkit that cannot open its display ends the program from inside.
#ifndef VEXO_OSD_MODULES_LIB_DISPLAY_PROBE_H
#define VEXO_OSD_MODULES_LIB_DISPLAY_PROBE_H

#include <string>

namespace display_probe {

// Empty when the X display named opens; otherwise what was tried and why
// it failed, as "the X display ':99' named by DISPLAY does not open (no X
// server answers there)". Null names none.
std::string x_display_fault(const char *name);

// The same of a Wayland display, the compositor's default when none is named.
std::string wayland_display_fault(const char *name);

// Empty when a display that DISPLAY or WAYLAND_DISPLAY names opens;
// otherwise what was tried, each display with why it did not open, or that
// neither is set.
std::string window_fault();

} // namespace display_probe

#endif // VEXO_OSD_MODULES_LIB_DISPLAY_PROBE_H
