// SIGINT, SIGTERM and SDL's quit event end a run the way closing its window
// does. The handler only notes the request; the host's frame update hands it
// to the machine, on the main thread. A second signal before the process has
// ended ends it by that signal as soon as the files the orderly exit is
// finishing are written (osd_exit_hold), at once when there are none.
#ifndef VEXO_OSD_SDL_EXITSIGNALS_H
#define VEXO_OSD_SDL_EXITSIGNALS_H

class exit_signals
{
public:
	// takes both signals over and subscribes to the quit event; SDL is kept
	// from taking the signals itself, so this must run before SDL starts
	static void install();
	// set by the first signal or quit event, and kept until the process ends:
	// a run the request reaches before its first frame ends then
	static bool requested() noexcept;
};

#endif // VEXO_OSD_SDL_EXITSIGNALS_H
