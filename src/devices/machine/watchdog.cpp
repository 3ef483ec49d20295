/*
 * Soft-resets the machine when nothing kicks the watchdog in time. Every kick, whether a handler
 * access or a direct call, ends in watchdog_reset(), which reloads either a VBLANK counter or a
 * scheduler timer. Expiry of either one leads to watchdog_fired(). Disabling suspends both ways,
 * and enabling again starts a full new interval.
 */
#include "watchdog.h"

#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/schedule.h"
#include "memory/emumem.h"

#include "osdcore.h"

DEFINE_DEVICE_TYPE(WATCHDOG_TIMER, watchdog_timer_device, "watchdog", "Watchdog Timer")

namespace {

// the timeout of a watchdog configured with neither a count nor a time
const attotime DEFAULT_TIMEOUT = attotime::from_seconds(3);

} // anonymous namespace

watchdog_timer_device::watchdog_timer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, WATCHDOG_TIMER, tag, owner, clock)
	, m_vblank_count(0)
	, m_screen(*this, finder_base::DUMMY_TAG)
	, m_time(attotime::zero)
	, m_enabled(false)
	, m_counter(0)
	, m_timer(nullptr)
{
}

void watchdog_timer_device::device_validity_check(validity_checker &valid) const
{
	(void)valid;
	if (m_vblank_count == 0)
		return;
	// A count can only run down through a screen's VBLANK callback, so a count without a screen is
	// an error.
	if (m_screen.has_dummy_tag())
	{
		osd_printf_error("VBLANK count set without setting screen tag\n");
		return;
	}
	auto const [base, screen_tag] = m_screen.finder_target();
	if (!dynamic_cast<screen_device *>(base.subdevice(screen_tag)))
		osd_printf_error("Screen device %s not found\n", screen_tag);
}

void watchdog_timer_device::device_start()
{
	m_counter = 0;
	m_timer = timer_alloc(0);
	// Hooked up only when a count is configured; a time-based watchdog needs no screen.
	if (m_vblank_count != 0 && m_screen.found())
		m_screen->register_vblank_callback(screen_device::vblank_state_delegate(&watchdog_timer_device::watchdog_vblank, this));
	save_item(m_enabled, "m_enabled");
	save_item(m_counter, "m_counter");
}

void watchdog_timer_device::device_reset()
{
	// The flag is first set by whether a limit was configured, and forced on only after the kick.
	// With neither count nor time, the kick therefore parks the timer at never, and the watchdog
	// sleeps until the first later kick starts the default three seconds.
	m_enabled = (m_vblank_count != 0) || !m_time.is_zero();
	watchdog_reset();
	m_enabled = true;
}

void watchdog_timer_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)id;
	(void)param;
	(void)ptr;
	watchdog_fired();
}

void watchdog_timer_device::watchdog_fired()
{
	const char *const fired_text = "Reset caused by the watchdog!!!\n";
	logerror(fired_text);
	if (machine().options().int_value(OPTION_VERBOSE) != 0)
		machine().popmessage(fired_text);
	machine().schedule_soft_reset();
}

void watchdog_timer_device::watchdog_vblank(screen_device &screen, bool vblank_state)
{
	(void)screen;
	// The callback runs on both edges of VBLANK, and only the start counts.
	if (!vblank_state || !m_enabled || (m_vblank_count == 0))
		return;
	// With a count of 8, the eighth VBLANK start after the last kick fires.
	if (--m_counter == 0)
		watchdog_fired();
}

void watchdog_timer_device::watchdog_reset()
{
	// The order of the tests sets the priority: disabled, then VBLANK count, then time, then the
	// default. If both a count and a time are set, the time is not used.
	if (!m_enabled)
		m_timer->adjust(attotime::never);
	else if (m_vblank_count != 0)
		m_counter = m_vblank_count;
	else if (!m_time.is_zero())
		m_timer->adjust(m_time);
	else
		m_timer->adjust(DEFAULT_TIMEOUT);
}

void watchdog_timer_device::watchdog_enable(bool enable)
{
	// Repeating the current state is no kick, so software that keeps writing the enable bit does
	// not extend the interval.
	if (enable == m_enabled)
		return;
	m_enabled = enable;
	watchdog_reset();
}

bool watchdog_timer_device::read_kicks() const
{
	return !machine().side_effects_disabled();
}

void watchdog_timer_device::reset_w(u8 data)
{
	(void)data;
	watchdog_reset();
}

u8 watchdog_timer_device::reset_r(address_space &space)
{
	// The kick is the side effect of the read; the value returned is just what the space gives for
	// an unmapped address.
	if (read_kicks())
		watchdog_reset();
	return u8(space.unmap());
}

void watchdog_timer_device::reset16_w(u16 data)
{
	(void)data;
	watchdog_reset();
}

u16 watchdog_timer_device::reset16_r(address_space &space)
{
	if (read_kicks())
		watchdog_reset();
	return u16(space.unmap());
}

void watchdog_timer_device::reset32_w(u32 data)
{
	(void)data;
	watchdog_reset();
}

u32 watchdog_timer_device::reset32_r(address_space &space)
{
	if (read_kicks())
		watchdog_reset();
	return u32(space.unmap());
}
