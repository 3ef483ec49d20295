// SIGINT, SIGTERM and SDL's quit event become a request that the frame
// update hands to the machine; a signal after a request ends the process by
// that signal. Each case runs in a child of its own, since the handlers are
// the process's.
#include "exitsignals.h"
#include "sdlevents.h"

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

void request_by_quit_event()
{
	if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
		std::_Exit(20);
	emu_test::mini_machine machine([] (machine_config &, device_t &) { });
	SDL_Event event{};
	event.type = SDL_QUIT;
	SDL_PushEvent(&event);
	sdl_event_manager::instance().process_events(machine.machine());
}

TEST(ExitSignalsDeathTest, FirstIsARequestThenASignalEndsTheProcess)
{
	struct row { const char *name; void (*request)(); int second; };
	row const rows[] = {
		{ "SIGTERM, then SIGINT", [] { std::raise(SIGTERM); }, SIGINT },
		{ "SIGINT, then SIGTERM", [] { std::raise(SIGINT); }, SIGTERM },
		{ "the quit event, then SIGINT", request_by_quit_event, SIGINT },
	};
	for (const row &r : rows)
	{
		EXPECT_EXIT({
			exit_signals::install();
			if (exit_signals::requested())
				std::_Exit(10);
			r.request();
			if (!exit_signals::requested())
				std::_Exit(11);
			std::raise(r.second);
			std::_Exit(12);
		}, testing::KilledBySignal(r.second), "") << r.name;
	}
}

} // anonymous namespace
