/*
 * Wraps one scheduler timer and drives it in one of three ways, chosen by the configured type.
 * Start allocates the timer and resolves the callback, and reset then arms it from the stored
 * settings. Periodic and generic timers share one path and hand their parameter to the callback,
 * while a scanline timer re-arms itself on every expiry and hands over the current raster line.
 * The validity check reports settings that do not belong to the chosen type.
 */
#include "timer.h"

#include "emucore.h"

#include "osdcore.h"

DEFINE_DEVICE_TYPE(TIMER, timer_device, "timer", "Timer")

timer_device::timer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, TIMER, tag, owner, clock)
	, m_type(TIMER_TYPE_GENERIC)
	, m_callback(*this)
	, m_ptr(nullptr)
	, m_start_delay(attotime::zero)
	, m_period(attotime::zero)
	, m_param(0)
	, m_screen(*this, finder_base::DUMMY_TAG)
	, m_first_vpos(0)
	, m_increment(0)
	, m_timer(nullptr)
	, m_first_time(true)
{
}

void timer_device::device_validity_check(validity_checker &valid) const
{
	(void)valid;
	// Both flags compare against the constructor's defaults, so a setting explicitly given its
	// default value goes unreported.
	bool const scanline_settings = has_screen_tag() || (m_first_vpos != 0);
	bool const periodic_settings = !m_period.is_zero() || !m_start_delay.is_zero();
	switch (m_type)
	{
	case TIMER_TYPE_PERIODIC:
		if (scanline_settings)
			osd_printf_warning("Periodic timer specified parameters for a scanline timer\n");
		if (m_period <= attotime::zero)
			osd_printf_error("Periodic timer specified invalid period\n");
		break;

	case TIMER_TYPE_SCANLINE:
		if (periodic_settings)
			osd_printf_warning("Scanline timer specified parameters for a periodic timer\n");
		if (m_param != 0)
			osd_printf_warning("Scanline timer specified parameter which is ignored\n");
		if (!has_screen_tag())
		{
			osd_printf_error("Scanline timer has no screen specified\n");
		}
		else
		{
			// The finder is not used as a pointer here; its target is looked up by tag in the
			// configuration, and the cast also rejects a device that is not a screen.
			auto const [base, screen_tag] = m_screen.finder_target();
			if (!dynamic_cast<screen_device *>(base.subdevice(screen_tag)))
				osd_printf_error("Scanline timer specifies nonexistent screen %s\n", screen_tag);
		}
		break;

	case TIMER_TYPE_GENERIC:
		if (scanline_settings)
			osd_printf_warning("Generic timer specified parameters for a scanline timer\n");
		if (periodic_settings)
			osd_printf_warning("Generic timer specified parameters for a periodic timer\n");
		break;

	default:
		osd_printf_error("Invalid type specified\n");
		break;
	}
}

void timer_device::device_start()
{
	m_timer = timer_alloc(0);
	m_callback.resolve();
	// A restored scanline timer must know whether its next expiry is the silent one that follows a
	// reset.
	save_item(m_first_time, "m_first_time");
}

void timer_device::device_reset()
{
	switch (m_type)
	{
	case TIMER_TYPE_PERIODIC:
	case TIMER_TYPE_GENERIC:
		// Without a positive period the timer is left alone, which is how a generic timer waits
		// for its owner's adjust(). With one, the first expiry comes after the start delay, or at
		// once if there is none, and not after a full period.
		if (m_period > attotime::zero)
			m_timer->adjust((m_start_delay > attotime::zero) ? m_start_delay : attotime::zero, m_param, m_period);
		break;

	case TIMER_TYPE_SCANLINE:
		if (!m_screen.found())
			throw emu_fatalerror("timer '%s': unable to find screen '%s'\n", tag(), m_screen.finder_tag());
		// the first expiry only moves the timer to the first line
		m_first_time = true;
		m_timer->adjust(attotime::zero, m_param);
		break;

	default:
		break;
	}
}

void timer_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)id;
	(void)ptr;
	switch (m_type)
	{
	case TIMER_TYPE_PERIODIC:
	case TIMER_TYPE_GENERIC:
		if (!m_callback.isnull())
			m_callback(*this, m_ptr, param);
		break;

	case TIMER_TYPE_SCANLINE:
	{
		int next_vpos = m_first_vpos;
		if (!m_first_time)
		{
			int const vpos = m_screen->vpos();
			if (!m_callback.isnull())
				m_callback(*this, m_ptr, vpos);
			// compared unsigned, so a negative step wraps to the first line at once
			if ((m_increment != 0) && (u32(vpos + m_increment) < u32(m_screen->height())))
				next_vpos = vpos + m_increment;
		}
		m_first_time = false;
		// The scheduler gets a single delay and no period, so the chain of scanline expiries lives
		// only as long as each one arms the next.
		m_timer->adjust(m_screen->time_until_pos(next_vpos, 0));
		break;
	}

	default:
		break;
	}
}
