/*
 * Routes the log output of SDL and of libwayland to the verbose channel, through two callbacks
 * that install() registers with the libraries.
 */
#include "libmessages.h"

#include "osdcore.h"

#include <SDL2/SDL.h>
#include <wayland-client-core.h>

#include <cstdio>

namespace library_messages {

namespace {

void on_sdl_message(void *, int, SDL_LogPriority, const char *message)
{
	osd_printf_verbose("SDL: %s\n", message ? message : "");
}

void on_wayland_message(const char *fmt, std::va_list args)
{
	osd_printf_verbose("Wayland: %s\n", line(fmt, args));
}

} // anonymous namespace

void install()
{
	SDL_LogSetOutputFunction(&on_sdl_message, nullptr);
	wl_log_set_handler_client(&on_wayland_message);
}

std::string line(const char *fmt, std::va_list args)
{
	// vsnprintf cuts a longer message to 511 characters and its terminator.
	char text[512];
	std::vsnprintf(text, sizeof(text), fmt ? fmt : "", args);
	std::string result(text);
	// Only newlines at the end go; those inside the text stay.
	while (!result.empty() && (result.back() == '\n'))
		result.pop_back();
	return result;
}

} // namespace library_messages
