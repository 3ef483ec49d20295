// Timers and the current emulated time.
#include "schedule.h"

#include "device.h"

#include <algorithm>

emu_timer::emu_timer(device_scheduler &scheduler, device_t *device, u32 id, void *ptr, timer_expired_delegate callback, bool temporary)
	: m_scheduler(scheduler)
	, m_device(device)
	, m_id(id)
	, m_ptr(ptr)
	, m_callback(std::move(callback))
	, m_temporary(temporary)
{
}

void emu_timer::adjust(attotime start_delay, int param, const attotime &period)
{
	if (start_delay < attotime::zero)
		start_delay = attotime::zero;
	m_param = param;
	m_enabled = true;
	m_start = m_scheduler.time();
	m_expire = m_start + start_delay;
	m_period = period;
}

bool emu_timer::enable(bool enable)
{
	bool const previous = m_enabled;
	m_enabled = enable;
	return previous;
}

void emu_timer::fire()
{
	bool const periodic = !m_period.is_zero() && !m_period.is_never();
	if (periodic)
	{
		m_start = m_expire;
		m_expire += m_period;
	}
	else
	{
		m_enabled = false;
	}
	if (m_device)
		m_device->device_timer(*this, m_id, m_param, m_ptr);
	else if (!m_callback.isnull())
		m_callback(m_ptr, m_param);
}

device_scheduler::device_scheduler(running_machine &machine) : m_machine(machine)
{
}

device_scheduler::~device_scheduler() = default;

emu_timer *device_scheduler::timer_alloc(device_t &device, u32 id, void *ptr)
{
	m_timers.emplace_back(new emu_timer(*this, &device, id, ptr, timer_expired_delegate(), false));
	return m_timers.back().get();
}

emu_timer *device_scheduler::timer_alloc(timer_expired_delegate callback, void *ptr)
{
	m_timers.emplace_back(new emu_timer(*this, nullptr, 0, ptr, std::move(callback), false));
	return m_timers.back().get();
}

void device_scheduler::timer_set(const attotime &duration, device_t &device, u32 id, int param, void *ptr)
{
	m_timers.emplace_back(new emu_timer(*this, &device, id, ptr, timer_expired_delegate(), true));
	m_timers.back()->adjust(duration, param);
}

void device_scheduler::timer_set(const attotime &duration, timer_expired_delegate callback, int param, void *ptr)
{
	m_timers.emplace_back(new emu_timer(*this, nullptr, 0, ptr, std::move(callback), true));
	m_timers.back()->adjust(duration, param);
}

emu_timer *device_scheduler::next_expiring() const
{
	emu_timer *result = nullptr;
	for (auto const &timer : m_timers)
	{
		if (timer->m_enabled && (!result || (timer->m_expire < result->m_expire)))
			result = timer.get();
	}
	return result;
}

void device_scheduler::advance_to(const attotime &target)
{
	for (emu_timer *timer = next_expiring(); timer && (timer->m_expire <= target); timer = next_expiring())
	{
		m_callback_time = timer->m_expire;
		try
		{
			timer->fire();
		}
		catch (...)
		{
			m_callback_time = attotime::never;
			throw;
		}
		m_callback_time = attotime::never;
		release_temporaries();
	}
	if (m_basetime < target)
		m_basetime = target;
}

void device_scheduler::release_temporaries()
{
	std::erase_if(m_timers, [] (const std::unique_ptr<emu_timer> &timer) { return timer->m_temporary && !timer->m_enabled; });
}
