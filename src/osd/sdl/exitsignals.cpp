#include "exitsignals.h"

#include "sdlevents.h"

#include "osdexit.h"

#include <SDL2/SDL.h>

#include <csignal>

namespace {

void on_exit_signal(int number)
{
	if (!osd_request_exit())
		return;
	osd_end_by_signal(number);
}

class quit_subscriber : public sdl_event_subscriber
{
public:
	void handle_event(SDL_Event &event) override
	{
		(void)event;
		osd_request_exit();
	}
};

} // anonymous namespace

void exit_signals::install()
{
	static bool s_installed = false;
	if (s_installed)
		return;
	s_installed = true;

	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	struct sigaction action = {};
	action.sa_handler = on_exit_signal;
	sigemptyset(&action.sa_mask);
	// a signal that comes during a blocking call lets it go on
	action.sa_flags = SA_RESTART;
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGTERM, &action, nullptr);
	// a peer that goes away costs only its connection: every socket writer
	// (the HTTP server's file bodies go out by sendfile, which cannot be
	// told MSG_NOSIGNAL) then sees EPIPE instead of the process ending
	struct sigaction ignore = {};
	ignore.sa_handler = SIG_IGN;
	sigemptyset(&ignore.sa_mask);
	sigaction(SIGPIPE, &ignore, nullptr);

	static quit_subscriber s_quit;
	static const int s_quit_events[] = { SDL_QUIT };
	sdl_event_manager::instance().subscribe(s_quit_events, 1, &s_quit);
}

bool exit_signals::requested() noexcept
{
	return osd_exit_requested();
}
