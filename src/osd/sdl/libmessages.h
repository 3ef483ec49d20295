// What SDL and the Wayland client library write of their own (SDL's log,
// and libwayland's "error: XDG_RUNTIME_DIR is invalid or not set in the
// environment." when SDL tries Wayland where there is none) goes to the
// verbose channel: the terminal shows only what the program says itself,
// unless -verbose is on.
#ifndef VEXO_OSD_SDL_LIBMESSAGES_H
#define VEXO_OSD_SDL_LIBMESSAGES_H

#include <cstdarg>
#include <string>

namespace library_messages {

// takes both libraries' output over; must run before SDL starts its drivers
void install();

// a library's printf-style message as one line, without its own newline
std::string line(const char *fmt, std::va_list args);

} // namespace library_messages

#endif // VEXO_OSD_SDL_LIBMESSAGES_H
