// SDL's log and the Wayland client library's messages reach the verbose
// channel and never standard error. The Wayland case is the one every run
// without a Wayland session met: a connection with no XDG_RUNTIME_DIR.
#include "libmessages.h"

#include "osd_output_capture.h"
#include "test_stderr.h"

#include <SDL2/SDL.h>
#include <wayland-client-core.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

namespace {

std::string formatted(const char *fmt, ...)
{
	std::va_list args;
	va_start(args, fmt);
	std::string result = library_messages::line(fmt, args);
	va_end(args);
	return result;
}

TEST(LibraryMessages, GoToTheVerboseChannel)
{
	library_messages::install();
	osd_output_capture capture;
	vexo_test::stderr_capture written;

	SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "a message of %s", "SDL's");
	// the environment is the process's, so it is put back as it was
	const char *const runtime = std::getenv("XDG_RUNTIME_DIR");
	const std::string saved = runtime ? runtime : "";
	unsetenv("XDG_RUNTIME_DIR");
	wl_display *const display = wl_display_connect("vexo-no-such-display");
	if (runtime)
		setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
	if (display)
		wl_display_disconnect(display);

	EXPECT_EQ("", written.finish());
	EXPECT_EQ(nullptr, display);
	EXPECT_EQ("SDL: a message of SDL's\nWayland: error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n",
			capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_EQ(2, capture.total());
}

TEST(LibraryMessages, OneLineWithoutTheLibrarysNewline)
{
	EXPECT_EQ("error: 3 things", formatted("error: %d things\n", 3));
	EXPECT_EQ("no newline", formatted("no newline"));
	EXPECT_EQ("", formatted("\n\n"));
	EXPECT_EQ(511u, formatted("%600s", "x").size());
}

} // anonymous namespace
