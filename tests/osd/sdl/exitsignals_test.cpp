// SIGINT, SIGTERM and SDL's quit event become a request that the frame
// update hands to the machine; a signal after a request ends the process by
// that signal, once the files the exit holds are finished. Each case runs in a child of its own, since the handlers are
// the process's.
#include "exitsignals.h"
#include "sdlevents.h"

#include "osdexit.h"

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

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

// A second signal while the orderly exit holds files waits for the last
// hold to end, and ends the process by that signal then.
TEST(ExitSignalsDeathTest, SecondSignalWaitsForTheFilesBeingFinished)
{
	struct row { const char *name; int second; void (*finish)(int second); const char *finished; };
	row const rows[] = {
		{ "one hold", SIGINT, [] (int second) {
			osd_exit_hold const files;
			std::raise(second);
			std::fputs("header written\n", stderr);
		}, "header written" },
		{ "nested holds end with the outer one", SIGTERM, [] (int second) {
			osd_exit_hold const outer;
			{
				osd_exit_hold const inner;
				std::raise(second);
			}
			std::fputs("inner ended\n", stderr);
		}, "inner ended" },
		{ "a third signal waits too", SIGINT, [] (int second) {
			osd_exit_hold const files;
			std::raise(second);
			std::raise(SIGTERM);
			std::fputs("both waited\n", stderr);
		}, "both waited" },
	};
	for (const row &r : rows)
	{
		EXPECT_EXIT({
			exit_signals::install();
			std::raise(SIGTERM);
			r.finish(r.second);
			std::_Exit(12);
		}, testing::KilledBySignal(r.second), r.finished) << r.name;
	}
}

// an exit that never lets its files go still ends, EXIT_HOLD_SECONDS later
TEST(ExitSignalsDeathTest, AHeldExitEndsAfterTheBound)
{
	EXPECT_EXIT({
		exit_signals::install();
		std::raise(SIGINT);
		osd_exit_hold const files;
		std::raise(SIGTERM);
		for (;;)
			pause();
	}, testing::KilledBySignal(SIGTERM), "");
}

} // anonymous namespace
