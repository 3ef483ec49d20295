// The ZN board MCU: DSR pulses paced by one timer, bytes clocked out on the
// falling edges of the serial port's clock.
#include "znmcu.h"

#include "machine/schedule.h"

#include <algorithm>
#include <climits>
#include <iterator>

DEFINE_DEVICE_TYPE(ZNMCU, znmcu_device, "znmcu", "Sony ZN MCU")

namespace {

// from select, or from the last bit of a byte, to the next byte's pulse
const attotime BYTE_DELAY = attotime::from_usec(50);
// how long DSR stays low
const attotime PULSE_LENGTH = attotime::from_usec(5);

} // anonymous namespace

znmcu_device::znmcu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, ZNMCU, tag, owner, clock)
	, m_dsw_handler(*this)
	, m_analog1_handler(*this)
	, m_analog2_handler(*this)
	, m_dataout_handler(*this)
	, m_dsr_handler(*this)
	, m_select(1)
	, m_clk(1)
	, m_bit(0)
	, m_byte(0)
	, m_databytes(0)
	, m_send{}
	, m_mcu_timer(nullptr)
{
}

void znmcu_device::device_start()
{
	m_dsw_handler.resolve_safe(0xff);
	m_analog1_handler.resolve_safe(0xff);
	m_analog2_handler.resolve_safe(0xff);
	m_dataout_handler.resolve_safe();
	m_dsr_handler.resolve_safe();

	m_mcu_timer = timer_alloc(0);

	m_dataout_handler(1);
	m_dsr_handler(1);

	save_item(m_select, "m_select");
	save_item(m_clk, "m_clk");
	save_item(m_bit, "m_bit").index(8);
	save_item(m_byte, "m_byte").range(0, INT_MAX);
	save_item(m_databytes, "m_databytes").range(0, 2);
	save_item(m_send, "m_send");

	std::fill(std::begin(m_send), std::end(m_send), u8(0));
}

// A loaded bit is a shift count and a loaded byte an index: keep the bit to
// the byte, and take a negative byte as past the transfer.
void znmcu_device::device_post_load()
{
	m_bit &= 7;
	if (m_byte < 0)
		m_byte = 3;
}

void znmcu_device::write_select(int state)
{
	if (state == m_select)
		return;

	if (!state)
	{
		m_bit = 0;
		m_byte = 0;
		m_mcu_timer->adjust(BYTE_DELAY, 0);
	}
	else
	{
		m_dataout_handler(1);
		m_dsr_handler(1);
		m_mcu_timer->adjust(attotime::never);
	}
	m_select = state;
}

void znmcu_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)id;
	(void)ptr;
	m_dsr_handler(param);
	if (param)
		return;

	// only the first byte's pulse takes a new snapshot of the inputs
	if (m_byte == 0)
	{
		m_databytes = 2;
		m_send[0] = u8(0x20 | (m_dsw_handler() & 0x0f));
		m_send[1] = m_analog1_handler();
		m_send[2] = m_analog2_handler();
	}
	m_mcu_timer->adjust(PULSE_LENGTH, 1);
}

void znmcu_device::write_clock(int state)
{
	if (state == m_clk)
		return;

	if (!state && !m_select)
	{
		u8 const current = ((m_byte >= 0) && (m_byte <= m_databytes) && (m_byte <= 2)) ? m_send[m_byte] : 0;
		m_dataout_handler((current >> m_bit) & 1);
		if (++m_bit == 8)
		{
			if (m_byte < m_databytes)
				m_mcu_timer->adjust(BYTE_DELAY, 0);
			m_bit = 0;
			if (m_byte < INT_MAX)
				++m_byte;
		}
	}
	m_clk = state;
}
