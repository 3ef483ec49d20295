// The displays the environment names, opened and let go at once.
#include "display_probe.h"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace display_probe {

namespace {

// A variable set to the empty string counts as unset, the same as one that is missing.
bool is_set(const char *value)
{
	return value && *value;
}

// Codes without a case of their own, such as an unsupported extension, get the general text, so
// the result is never null.
const char *xcb_reason(int error)
{
	switch (error)
	{
	case XCB_CONN_CLOSED_PARSE_ERR: return "it is no display name";
	case XCB_CONN_CLOSED_INVALID_SCREEN: return "its server has no such screen";
	case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
	case XCB_CONN_ERROR: return "no X server answers there, or it refused the connection";
	default: return "the connection failed";
	}
}

} // anonymous namespace

std::string x_display_fault(const char *name)
{
	if (!is_set(name))
		return "there is no X display to open (DISPLAY is not set)";
	// asked for the screen, the library checks that the server has it
	int screen = 0;
	// xcb_connect returns a connection object even on failure, so the error has to be asked for,
	// and the object released in either case; the error is read first because disconnecting frees
	// it.
	xcb_connection_t *const connection = xcb_connect(name, &screen);
	int const error = xcb_connection_has_error(connection);
	xcb_disconnect(connection);
	if (!error)
		return std::string();
	return std::string("the X display '") + name + "' named by DISPLAY does not open (" + xcb_reason(error) + ")";
}

std::string wayland_display_fault(const char *name)
{
	// a socket handed down is the one connection there is: not used up here
	if (is_set(std::getenv("WAYLAND_SOCKET")))
		return std::string();
	// Cleared so that a failure that sets no errno isn't explained by an older error.
	errno = 0;
	wl_display *const display = wl_display_connect(name);
	if (display)
	{
		wl_display_disconnect(display);
		return std::string();
	}
	// Saved before the strings are built, since their allocations may change errno.
	int const error = errno;
	std::string const shown = is_set(name) ? std::string("'") + name + "' named by WAYLAND_DISPLAY" : std::string("'wayland-0' (WAYLAND_DISPLAY is not set)");
	return "the Wayland display " + shown + " does not open (" + (error ? std::strerror(error) : "the compositor refused it") + ")";
}

// One display that opens is enough: X is tried first, and Wayland only if X is unset or fails.
std::string window_fault()
{
	const char *const x = std::getenv("DISPLAY");
	const char *const wayland = std::getenv("WAYLAND_DISPLAY");
	if (!is_set(x) && !is_set(wayland))
		return "there is no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set)";
	std::string fault;
	if (is_set(x))
	{
		fault = x_display_fault(x);
		if (fault.empty())
			return fault;
	}
	if (is_set(wayland))
	{
		std::string const tried = wayland_display_fault(wayland);
		if (tried.empty())
			return tried;
		// If both fail, the reasons are joined by ", and "; if only Wayland is set, its reason
		// stands alone.
		fault += (fault.empty() ? "" : ", and ") + tried;
	}
	return fault;
}

} // namespace display_probe
