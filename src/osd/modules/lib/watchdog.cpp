// Ends the process when the emulation stops calling reset in time.
#include "watchdog.h"

#include "osdfile.h"

#include <chrono>
#include <cstdio>

// Runs a thread that waits for a signal and kills the process if none comes within the timeout, 60
// seconds at first. The thread starts in the constructor body, once the members it uses exist.
osd_watchdog::osd_watchdog() : m_timeout(60 * osd_ticks_per_second())
{
	m_thread = std::make_unique<std::thread>(&osd_watchdog::watchdog_thread, this);
}

osd_watchdog::~osd_watchdog()
{
	// Set before the reset, so that the woken thread sees the request and returns, and join can
	// finish.
	m_exit_request.store(true);
	reset();
	m_thread->join();
	m_thread.reset();
}

void osd_watchdog::setTimeout(int seconds)
{
	// Stored before the reset, which wakes the thread to begin a new wait with this value.
	m_timeout.store(std::uint64_t(seconds) * osd_ticks_per_second());
	reset();
}

void osd_watchdog::reset()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	if (!m_signalled)
	{
		m_signalled = true;
		m_cond.notify_all();
	}
}

void *osd_watchdog::watchdog_thread(void *param)
{
	osd_watchdog &dog = *static_cast<osd_watchdog *>(param);
	while (true)
	{
		const std::uint64_t ticks = dog.m_timeout.load();
		const auto wait = std::chrono::milliseconds(ticks * 1000 / osd_ticks_per_second());
		std::unique_lock<std::mutex> lock(dog.m_mutex);
		// the predicate keeps a spurious wake-up from passing for a reset
		if (!dog.m_cond.wait_for(lock, wait, [&dog] { return dog.m_signalled; }))
		{
			// Released so that callers of reset are not held up by the output.
			lock.unlock();
			std::fflush(stdout);
			std::fwrite(s_timeout_message, 1, sizeof(s_timeout_message) - 1, stderr);
			std::fflush(stderr);
			osd_process_kill();
		}
		if (dog.m_exit_request.load())
			return nullptr;
		dog.m_signalled = false;
	}
}
