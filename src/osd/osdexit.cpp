#include "osdexit.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

std::atomic<int> s_holds{ 0 };
std::atomic<int> s_waiting{ 0 };
std::atomic<bool> s_exit_requested{ false };
std::atomic<void (*)() noexcept> s_exit_wake{ nullptr };
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers read and write them");
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers read and write it");

void end_now(int number) noexcept
{
	struct sigaction action = {};
	action.sa_handler = SIG_DFL;
	sigemptyset(&action.sa_mask);
	sigaction(number, &action, nullptr);
	// a signal raised in its own handler is delivered once the handler returns
	raise(number);
}

void on_hold_timeout(int) noexcept
{
	const int number = s_waiting.load();
	if (number != 0)
		end_now(number);
}

} // anonymous namespace

osd_exit_hold::osd_exit_hold() noexcept
{
	s_holds.fetch_add(1);
}

osd_exit_hold::~osd_exit_hold()
{
	if (s_holds.fetch_sub(1) != 1)
		return;
	// the handler marks the signal before it looks at the holds, so a signal
	// that saw this hold is seen here
	const int number = s_waiting.load();
	if (number == 0)
		return;
	// what the run printed, through a pipe or into a file, is not lost
	std::fflush(stdout);
	std::fflush(stderr);
	end_now(number);
}

void osd_end_by_signal(int number) noexcept
{
	int none = 0;
	const bool first = s_waiting.compare_exchange_strong(none, number);
	if (s_holds.load() == 0)
	{
		end_now(first ? number : none);
		return;
	}
	if (!first)
		return;
	struct sigaction action = {};
	action.sa_handler = on_hold_timeout;
	sigemptyset(&action.sa_mask);
	sigaction(SIGALRM, &action, nullptr);
	alarm(osd_exit_hold::EXIT_HOLD_SECONDS);
}

bool osd_request_exit() noexcept
{
	if (s_exit_requested.exchange(true))
		return true;
	if (void (*const wake)() noexcept = s_exit_wake.load())
		wake();
	return false;
}

void osd_set_exit_wake(void (*wake)() noexcept) noexcept
{
	s_exit_wake.store(wake);
}

bool osd_exit_requested() noexcept
{
	return s_exit_requested.load(std::memory_order_relaxed);
}

void osd_exit_signal(int number) noexcept
{
	if (!osd_request_exit())
		return;
	osd_end_by_signal(number);
}
