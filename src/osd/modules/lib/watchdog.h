// Ends the process when the emulation stops calling reset in time.
#ifndef VEXO_OSD_MODULES_LIB_WATCHDOG_H
#define VEXO_OSD_MODULES_LIB_WATCHDOG_H

#include "osdcore.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class osd_watchdog
{
public:
	osd_watchdog();
	osd_watchdog(const osd_watchdog &) = delete;
	osd_watchdog &operator=(const osd_watchdog &) = delete;
	~osd_watchdog();

	// applies from now
	void setTimeout(int seconds);
	void reset();

	// the text written to standard error before the kill
	static constexpr char s_timeout_message[] = "Terminating due to watchdog timeout\n";

private:
	static void *watchdog_thread(void *param);

	std::atomic<std::uint64_t> m_timeout;
	std::mutex m_mutex;
	std::condition_variable m_cond;
	bool m_signalled = false;
	std::atomic<bool> m_exit_request{ false };
	std::unique_ptr<std::thread> m_thread;
};

#endif // VEXO_OSD_MODULES_LIB_WATCHDOG_H
