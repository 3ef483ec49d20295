// The serial ports.
#include "cpu/psx/sio.h"

#include "cpu/psx/psxperiph.h"
#include "machine/schedule.h"

// Sends bytes from a one-byte holding register through a shifter, low bit first, paced by a single
// timer. A write to word 0 fills the holding register and arms the timer; each expiry loads the
// shifter if it is free, moves one bit and arms the timer again while work remains. The first port
// collects its receive byte in the same ticks. Status bits record progress, and the control half
// of word 2 resets the port, acknowledges interrupts and drives DTR.
DEFINE_DEVICE_TYPE(PSX_SIO0, psxsio0_device, "psxsio0", "Sony PSX SIO-0")
DEFINE_DEVICE_TYPE(PSX_SIO1, psxsio1_device, "psxsio1", "Sony PSX SIO-1")

namespace {

constexpr u32 SIO_STATUS_TX_RDY = 1 << 0;
constexpr u32 SIO_STATUS_RX_RDY = 1 << 1;
constexpr u32 SIO_STATUS_TX_EMPTY = 1 << 2;
constexpr u32 SIO_STATUS_OVERRUN = 1 << 4;
constexpr u32 SIO_STATUS_DSR = 1 << 7;
constexpr u32 SIO_STATUS_IRQ = 1 << 9;

constexpr u32 SIO_CONTROL_TX_ENA = 1 << 0;
constexpr u32 SIO_CONTROL_IACK = 1 << 4;
constexpr u32 SIO_CONTROL_RESET = 1 << 6;
constexpr u32 SIO_CONTROL_TX_IENA = 1 << 10;
constexpr u32 SIO_CONTROL_RX_IENA = 1 << 11;
constexpr u32 SIO_CONTROL_DSR_IENA = 1 << 12;
constexpr u32 SIO_CONTROL_DTR = 1 << 13;

// ticks per unit of the reload value, by mode bits 0-1; 0 stops the port
constexpr u32 s_prescaler[4] = { 0, 1, 16, 64 };

} // anonymous namespace

psxsio_device::psxsio_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, m_status(SIO_STATUS_TX_EMPTY | SIO_STATUS_TX_RDY)
	, m_mode(0)
	, m_control(0)
	, m_baud(0)
	, m_rxd(1)
	, m_tx_data(0)
	, m_rx_data(0)
	, m_tx_shift(0)
	, m_rx_shift(0)
	, m_tx_bits(0)
	, m_rx_bits(0)
	, m_timer(nullptr)
	, m_irq_handler(*this)
	, m_sck_handler(*this)
	, m_txd_handler(*this)
	, m_dtr_handler(*this)
{
}

psxsio0_device::psxsio0_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: psxsio_device(mconfig, PSX_SIO0, tag, owner, clock)
{
}

psxsio1_device::psxsio1_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: psxsio_device(mconfig, PSX_SIO1, tag, owner, clock)
{
}

bool psxsio_device::is_sio0() const
{
	return type() == PSX_SIO0;
}

void psxsio_device::device_start()
{
	m_irq_handler.resolve_safe();
	m_sck_handler.resolve_safe();
	m_txd_handler.resolve_safe();
	m_dtr_handler.resolve_safe();

	m_timer = timer_alloc(0);
	// m_status and m_rxd are left out: they keep the constructor's values, or what write_rxd() and
	// write_dsr() have set since.
	m_mode = 0;
	m_control = 0;
	m_baud = 0;
	m_rx_data = 0;
	m_tx_data = 0;
	m_rx_shift = 0;
	m_tx_shift = 0;
	m_rx_bits = 0;
	m_tx_bits = 0;

	save_item(m_status, "m_status");
	save_item(m_mode, "m_mode");
	save_item(m_control, "m_control");
	// the reload value as the upper half of word 3 sets it
	save_item(m_baud, "m_baud").range(0, 0xffff);
	save_item(m_rxd, "m_rxd").range(0, 1);
	save_item(m_rx_data, "m_rx_data");
	save_item(m_tx_data, "m_tx_data");
	save_item(m_rx_shift, "m_rx_shift");
	save_item(m_tx_shift, "m_tx_shift");
	save_item(m_rx_bits, "m_rx_bits").range(0, 8);
	save_item(m_tx_bits, "m_tx_bits").range(0, 8);
}

// The bit timer comes back from the state with its expiry, so a byte being
// shifted keeps the phase of its bit periods.
void psxsio_device::device_post_load()
{
}

void psxsio_device::sio_interrupt()
{
	// The bit stays latched until a control write with IACK or RESET clears it.
	m_status |= SIO_STATUS_IRQ;
	m_irq_handler(1);
}

void psxsio_device::sio_timer_adjust()
{
	// A byte waiting while transmit is disabled keeps the timer going, so device_timer() picks it
	// up once the control bit is set; the control write itself arms nothing.
	if ((m_status & SIO_STATUS_TX_EMPTY) && m_tx_bits == 0)
	{
		m_timer->adjust(attotime::never);
		return;
	}

	const u32 prescaler = s_prescaler[m_mode & 3];
	if (m_baud == 0 || prescaler == 0)
	{
		m_timer->adjust(attotime::never);
		psx_verboselog(*this, 0, "sio_timer_adjust( %s ) invalid baud rate ( %d x %d )\n", tag(), int(prescaler), int(m_baud));
		return;
	}
	// With mode bits 2 and a reload value of 136, one bit lasts 16 * 136 = 2176 ticks.
	m_timer->adjust(psx_ticks(prescaler * m_baud));
}

void psxsio_device::device_timer(emu_timer &, u32, int, void *)
{
	if (m_tx_bits == 0 && (m_control & SIO_CONTROL_TX_ENA) && !(m_status & SIO_STATUS_TX_EMPTY))
	{
		m_tx_bits = 8;
		m_tx_shift = m_tx_data;
		if (is_sio0())
		{
			m_rx_bits = 8;
			m_rx_shift = 0;
		}
		// Both flags speak of the holding register, so the next byte may be written while this one
		// shifts. sio_timer_adjust() must therefore test m_tx_bits as well.
		m_status |= SIO_STATUS_TX_EMPTY | SIO_STATUS_TX_RDY;
	}

	if (m_tx_bits != 0)
	{
		if (is_sio0())
			m_sck_handler(0);
		m_txd_handler(int(m_tx_shift & 1));
		m_tx_shift >>= 1;
		m_tx_bits--;
		if (is_sio0())
			m_sck_handler(1);

		if (m_tx_bits == 0 && (m_control & SIO_CONTROL_TX_IENA))
			sio_interrupt();
	}

	// sampled after both clock edges, so a peer that answers on either is read now
	if (m_rx_bits != 0)
	{
		// Bits enter at bit 7 and move down, so the first of the eight received ends at bit 0.
		m_rx_shift = (m_rx_shift >> 1) | (u32(m_rxd) << 7);
		m_rx_bits--;
		if (m_rx_bits == 0)
		{
			if (m_status & SIO_STATUS_RX_RDY)
			{
				// The unread byte is kept and the new one dropped; only a port reset clears the
				// flag.
				m_status |= SIO_STATUS_OVERRUN;
			}
			else
			{
				m_rx_data = m_rx_shift;
				m_status |= SIO_STATUS_RX_RDY;
			}
			if (m_control & SIO_CONTROL_RX_IENA)
				sio_interrupt();
		}
	}

	sio_timer_adjust();
}

void psxsio_device::control_actions()
{
	if (m_control & SIO_CONTROL_RESET)
	{
		m_status = (m_status & ~(SIO_STATUS_RX_RDY | SIO_STATUS_OVERRUN | SIO_STATUS_IRQ)) | SIO_STATUS_TX_EMPTY | SIO_STATUS_TX_RDY;
		m_irq_handler(0);
		// The low-high pulse shows the peer a DTR edge whatever level the line had; the last
		// statement then sets the level the control word asks for.
		m_dtr_handler(0);
		m_dtr_handler(1);
		m_tx_bits = 0;
		m_rx_bits = 0;
		m_txd_handler(1);
	}
	if (m_control & SIO_CONTROL_IACK)
	{
		// Dropped from the stored word, so a later read does not show it; the RESET bit stays.
		m_control &= ~SIO_CONTROL_IACK;
		m_status &= ~SIO_STATUS_IRQ;
		m_irq_handler(0);
	}
	m_dtr_handler((m_control & SIO_CONTROL_DTR) ? 0 : 1);
}

void psxsio_device::write_rxd(int state)
{
	m_rxd = state ? 1 : 0;
}

void psxsio_device::write_dsr(int state)
{
	if (state)
	{
		m_status &= ~SIO_STATUS_DSR;
		return;
	}
	// Only the change to low counts; repeating a low must not interrupt again.
	if (m_status & SIO_STATUS_DSR)
		return;

	m_status |= SIO_STATUS_DSR;
	if (m_control & SIO_CONTROL_DSR_IENA)
		sio_interrupt();
}

u32 psxsio_device::read(address_space &, offs_t offset, u32 mem_mask)
{
	switch (offset % 4)
	{
	case 0:
	{
		const u32 data = m_rx_data;
		m_status &= ~SIO_STATUS_RX_RDY;
		// Until another byte completes, further reads return 0xff.
		m_rx_data = 0xff;
		return data;
	}
	case 1:
		if (mem_mask & 0xffff0000)
			psx_verboselog(*this, 0, "psx_sio_r( %08x, %08x ) %08x\n", u32(offset), mem_mask, m_status);
		return m_status;
	case 2:
		return (m_control << 16) | m_mode;
	default:
	{
		const u32 data = m_baud << 16;
		if (mem_mask & 0x0000ffff)
			psx_verboselog(*this, 0, "psx_sio_r( %08x, %08x ) %08x\n", u32(offset), mem_mask, data);
		return data;
	}
	}
}

void psxsio_device::write(address_space &, offs_t offset, u32 data, u32 mem_mask)
{
	switch (offset % 4)
	{
	case 0:
		m_tx_data = data;
		m_status &= ~(SIO_STATUS_TX_RDY | SIO_STATUS_TX_EMPTY);
		sio_timer_adjust();
		break;
	case 1:
		psx_verboselog(*this, 0, "psx_sio_w( %08x, %08x, %08x )\n", u32(offset), data, mem_mask);
		break;
	case 2:
		if (mem_mask & 0x0000ffff)
			m_mode = data & 0xffff;
		// The control actions run just for writes that touch the upper half, so changing the mode
		// cannot repeat a reset still held in m_control.
		if (mem_mask & 0xffff0000)
		{
			m_control = data >> 16;
			control_actions();
		}
		break;
	default:
		if (mem_mask & 0x0000ffff)
			psx_verboselog(*this, 0, "psx_sio_w( %08x, %08x, %08x )\n", u32(offset), data, mem_mask);
		if (mem_mask & 0xffff0000)
			m_baud = data >> 16;
		break;
	}
}
