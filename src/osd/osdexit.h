// What a second exit signal lets finish. A signal that asks to end the
// process at once (the second SIGINT or SIGTERM) waits while the orderly
// exit still has files to finish: recordings' headers, the NVRAM and the
// configuration written and renamed. Each of them is bounded, so the wait
// is short; a wait that lasts EXIT_HOLD_SECONDS all the same (a hung exit)
// ends the process then.
#ifndef VEXO_OSD_OSDEXIT_H
#define VEXO_OSD_OSDEXIT_H

class osd_exit_hold
{
public:
	static constexpr unsigned EXIT_HOLD_SECONDS = 10;

	// while any hold lives, osd_end_by_signal waits for the last to end
	osd_exit_hold() noexcept;
	// the last hold to end ends the process when a signal is waiting for it
	~osd_exit_hold();
	osd_exit_hold(const osd_exit_hold &) = delete;
	osd_exit_hold &operator=(const osd_exit_hold &) = delete;
};

// Ends the process by the signal number: now when no hold lives, else when
// the last one ends or EXIT_HOLD_SECONDS have passed. The first signal that
// waits is the one the process ends by. Safe in a signal handler.
void osd_end_by_signal(int number) noexcept;

// The first exit signal, or the host's quit request, asks the run to end;
// the request is kept until the process ends. Code that can run for long
// without coming back to the frame update (a script) looks at it to stop
// early. Both are safe in a signal handler; osd_request_exit says whether
// the exit had been asked for already.
bool osd_request_exit() noexcept;
bool osd_exit_requested() noexcept;

// Called once, by whichever thread or signal handler asks for the exit
// first: code that may be blocked in a host call when it comes (a script
// reading a pipe) wakes itself with it. Must be safe in a signal handler;
// null for none.
void osd_set_exit_wake(void (*wake)() noexcept) noexcept;

// A handler of SIGINT and SIGTERM: the first asks for the exit, the second
// ends the process by its signal (osd_end_by_signal).
void osd_exit_signal(int number) noexcept;

#endif // VEXO_OSD_OSDEXIT_H
