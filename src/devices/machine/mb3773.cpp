/*
 * Runs a timer that device_reset and each falling edge on write_line_ck set back to its full
 * length. If it runs out, device_timer logs the event and schedules a soft reset.
 */
#include "mb3773.h"

#include "machine/machine.h"
#include "machine/schedule.h"

DEFINE_DEVICE_TYPE(MB3773, mb3773_device, "mb3773", "MB3773 Power Supply Monitor")

namespace {

const attotime WATCHDOG_TIMEOUT = attotime::from_seconds(5);

} // anonymous namespace

mb3773_device::mb3773_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, MB3773, tag, owner, clock)
	, m_watchdog_timer(nullptr)
	, m_ck(0)
{
}

void mb3773_device::write_line_ck(int state)
{
	// Only a change from nonzero to 0 counts, so a line held at either level lets the time run
	// out.
	if ((state == 0) && (m_ck != 0))
		reset_timer();
	m_ck = state;
}

void mb3773_device::device_start()
{
	m_watchdog_timer = timer_alloc(0);
	save_item(m_ck, "m_ck");
}

void mb3773_device::device_reset()
{
	reset_timer();
}

void mb3773_device::reset_timer()
{
	m_watchdog_timer->adjust(WATCHDOG_TIMEOUT);
}

void mb3773_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)id;
	(void)param;
	(void)ptr;
	logerror("Reset caused by watchdog\n");
	// the soft reset re-arms the timer through device_reset
	machine().schedule_soft_reset();
}
