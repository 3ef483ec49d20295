// The DMA controller.
#include "cpu/psx/dma.h"

#include "cpu/psx/psxperiph.h"
#include "machine/schedule.h"

#include "invariant.h"

#include <algorithm>
#include <bit>

// Runs seven DMA channels from register writes. A write to a channel's control word may start it:
// the installed handler moves the whole block at once, and the channel then completes either
// immediately or when its timer expires. Completion clears the start bit, records a flag in m_dicr
// and may raise the interrupt. Linked lists on channel 2 pass through the same finish step
// repeatedly, keeping their position in n_base between slices. RAM has to be set and handlers
// installed before a transfer can start.
DEFINE_DEVICE_TYPE(PSX_DMA, psxdma_device, "psxdma", "Sony PSX DMA")

namespace {

constexpr u32 CHCR_START = 0x01000000;
constexpr u32 CHCR_BLOCKS = 0x00000200;
constexpr u32 CHCR_LIST = 0x01000401;
// Clears bits 24 and 28, so a finished channel no longer reads as started.
constexpr u32 CHCR_DONE_MASK = 0xeeffffff;

constexpr u32 DICR_MASTER_ENABLE = 0x00800000;
constexpr u32 DICR_MASTER_FLAG = 0x80000000;
constexpr u32 DICR_FLAGS = 0x7f000000;

constexpr u32 LIST_END = 0x00ffffff;
constexpr u32 LIST_SLICE_WORDS = 0xffff;

constexpr u32 MDEC_OUT_TICKS = 26000;
constexpr u32 LIST_END_TICKS = 500;
constexpr u32 LIST_SLICE_TICKS = 16000;
constexpr u32 OTC_TICKS = 2150;

} // anonymous namespace

// The mask needs a power of two: 0x300000 bytes are cut to 0x200000, giving mask 0x1fffff. Less
// than one word counts as no RAM.
psxdma_ram::psxdma_ram(u32 *base, u32 bytes)
	: m_base((bytes >= 4) ? base : nullptr)
	, m_mask((bytes >= 4) ? std::bit_floor(bytes) - 1 : 0)
{
}

psxdma_device::psxdma_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, PSX_DMA, tag, owner, clock)
	, m_dpcp(0)
	, m_dicr(0)
	, irq_handler(*this)
{
}

void psxdma_device::install_read_handler(int channel, handler read)
{
	VEXO_ASSERT(channel >= 0 && channel < CHANNELS, "a DMA channel is numbered 0-6");
	m_channel[channel].dma_read_handler = read;
}

void psxdma_device::install_write_handler(int channel, handler write)
{
	VEXO_ASSERT(channel >= 0 && channel < CHANNELS, "a DMA channel is numbered 0-6");
	m_channel[channel].dma_write_handler = write;
}

void psxdma_device::device_start()
{
	irq_handler.resolve_safe();
	// The timer id is the channel number, which is how device_timer knows which channel to finish.
	for (int n = 0; n < CHANNELS; n++)
		m_channel[n].timer = timer_alloc(u32(n));

	save_item(m_channel, &psx_dma_channel::n_base, "dma->n_base");
	save_item(m_channel, &psx_dma_channel::n_blockcontrol, "dma->n_blockcontrol");
	save_item(m_channel, &psx_dma_channel::n_channelcontrol, "dma->n_channelcontrol");
	save_item(m_channel, &psx_dma_channel::n_ticks, "dma->n_ticks");
	save_item(m_channel, &psx_dma_channel::b_running, "dma->b_running").range(0, 1);
	save_item(m_dpcp, "m_dpcp");
	save_item(m_dicr, "m_dicr");
}

void psxdma_device::device_reset()
{
	m_dpcp = 0;
	m_dicr = 0;
	for (int n = 0; n < CHANNELS; n++)
		dma_stop_timer(n);
}

// The completion timers come back from the state with their expiries, so
// that a waiting channel completes when it would have without the load.
void psxdma_device::device_post_load()
{
}

void psxdma_device::device_timer(emu_timer &, u32 id, int, void *)
{
	if (id < CHANNELS)
		dma_finished(int(id));
}

void psxdma_device::dma_start_timer(int n, u32 ticks)
{
	psx_dma_channel &channel = m_channel[n];
	channel.timer->adjust(psx_ticks(ticks), n);
	channel.n_ticks = ticks;
	channel.b_running = 1;
}

void psxdma_device::dma_stop_timer(int n)
{
	psx_dma_channel &channel = m_channel[n];
	channel.timer->adjust(attotime::never, n);
	channel.b_running = 0;
}

void psxdma_device::dma_interrupt_update()
{
	// Flags in bits 24-30 are matched with enables in bits 16-22. With 0x00840000, completion of
	// channel 2 gives 0x04840000, then 0x84840000 and an interrupt; channel 3 is not enabled, so
	// its flag is dropped below.
	if ((m_dicr & DICR_MASTER_ENABLE) && ((m_dicr >> 24) & (m_dicr >> 16) & 0x7f) != 0)
	{
		m_dicr |= DICR_MASTER_FLAG;
		irq_handler(1);
	}
	// a flag survives only while its channel is enabled, bit 31 only while the master is
	m_dicr &= (m_dicr << 8) | 0x00ffffff;
}

void psxdma_device::dma_complete(int n)
{
	m_channel[n].n_channelcontrol &= CHCR_DONE_MASK;
	m_dicr |= 1U << (24 + n);
	dma_interrupt_update();
	dma_stop_timer(n);
}

// Also reached when a list timer expires: the list then resumes from n_base, or completes if that
// holds the end marker.
void psxdma_device::dma_finished(int n)
{
	if (n == 2 && m_channel[2].n_channelcontrol == CHCR_LIST)
	{
		linked_list(n);
		return;
	}
	dma_complete(n);
}

void psxdma_device::linked_list(int n)
{
	psx_dma_channel &channel = m_channel[n];
	u32 address = channel.n_base & 0xffffff;
	if (address == LIST_END || m_ram.empty())
	{
		dma_complete(n);
		return;
	}

	const u32 mask = m_ram.mask();
	u32 total = 0;
	for (;;)
	{
		// The end marker is compared before this reduction, because a masked address could no
		// longer equal it.
		address &= mask;
		const u32 header = m_ram.read_word(address);
		const u32 count = header >> 24;
		const u32 next = header & 0xffffff;
		channel.dma_write_handler(m_ram, (address + 4) & mask, count);

		if (next == LIST_END)
		{
			channel.n_base = LIST_END;
			dma_start_timer(n, LIST_END_TICKS);
			return;
		}

		// a node that points at itself or back at the one just sent ends the list
		if (m_ram.read_word(next) == address || (next & mask) == address)
		{
			dma_complete(n);
			return;
		}

		// Each node counts its header too, so even empty nodes use up the slice. A long loop of
		// them stops after 65536 nodes and resumes by timer, which keeps this call finite.
		total += count + 1;
		if (total > LIST_SLICE_WORDS)
		{
			channel.n_base = next;
			dma_start_timer(n, LIST_SLICE_TICKS);
			return;
		}
		address = next;
	}
}

// Links each word to the one below it and ends the chain at the lowest. Address 0x100 with size 4
// writes 0xfc, 0xf8 and 0xf4 at 0x100, 0xfc and 0xf8, then the end marker at 0xf4.
void psxdma_device::ordering_table_clear(u32 address, u64 size)
{
	if (size == 0)
		return;

	// Past RAM's words every word is written again; only the last pass is
	// seen, so the walk starts where that pass starts.
	u64 links = size - 1;
	u32 cur = address;
	const u64 words = m_ram.words();
	if (links > words)
	{
		cur = u32((u64(address) - 4 * (links - words)) & 0xffffff);
		links = words;
	}
	for (u64 k = 0; k < links; k++)
	{
		const u32 link = (cur - 4) & 0xffffff;
		m_ram.write_word(cur, link);
		cur = link;
	}
	m_ram.write_word(cur, LIST_END);
}

u32 psxdma_device::handler_count(u64 size) const
{
	return u32(std::min<u64>(size, m_ram.words()));
}

void psxdma_device::start_check(int n, u32 control)
{
	// Each channel has its enable in bit 4n + 3 of m_dpcp, bit 11 for channel 2. Enabling a
	// channel later does not start it; only a control write gets here.
	if (!(control & CHCR_START) || !(m_dpcp & (1U << (4 * n + 3))) || m_ram.empty())
		return;

	psx_dma_channel &channel = m_channel[n];
	const u32 address = channel.n_base & m_ram.mask();
	const u32 bc = channel.n_blockcontrol;
	const u64 block_words = bc & 0xffff;
	const u64 blocks = bc >> 16;

	// sizes in 64 bits: 0xffff blocks of 0xffff words do not fit a signed count
	s64 size = s32(bc);
	// In block mode the halves are multiplied, and zero blocks mean 0x10000: 0x00100020 is 16
	// blocks of 32 words, 512 in all. Otherwise the whole register is a signed count, and a
	// negative one becomes zero.
	if (control & CHCR_BLOCKS)
		size = s64(block_words * (blocks ? blocks : 0x10000));
	const u32 count = handler_count(u64(std::max<s64>(size, 0)));

	// Bits 8 and 22 are ignored in this match. Zero blocks count as one here, unlike in block
	// mode.
	if ((control & 0xffbffeff) == 0x11000000)
	{
		if (!channel.dma_read_handler.isnull())
		{
			channel.dma_read_handler(m_ram, address, handler_count(block_words * (blocks ? blocks : 1)));
			dma_finished(n);
		}
		return;
	}

	switch (control)
	{
	case 0x01000000:
		if (!channel.dma_read_handler.isnull())
		{
			channel.dma_read_handler(m_ram, address, count);
			dma_finished(n);
		}
		break;
	case 0x01000200:
		if (!channel.dma_read_handler.isnull())
		{
			channel.dma_read_handler(m_ram, address, count);
			// Channel 1 has its data at once but reports completion only after the delay.
			if (n == 1)
				dma_start_timer(n, MDEC_OUT_TICKS);
			else
				dma_finished(n);
		}
		break;
	case 0x01000201:
	case 0x11050100:
	case 0x11150100:
		if (!channel.dma_write_handler.isnull())
		{
			channel.dma_write_handler(m_ram, address, count);
			dma_finished(n);
		}
		break;
	case CHCR_LIST:
		if (n == 2 && !channel.dma_write_handler.isnull())
			dma_finished(n);
		break;
	case 0x11000002:
		if (n == 6)
		{
			ordering_table_clear(address, u64(std::max<s64>(size, 0)));
			dma_start_timer(n, OTC_TICKS);
		}
		break;
	default:
		break;
	}
}

void psxdma_device::dicr_w(u32 data, u32 mem_mask)
{
	// Writing 1 to a flag clears it, and bit 31 goes with the last flag. From 0x84840000, writing
	// 0x04840000 leaves 0x00840000.
	u32 dicr = (m_dicr & (~mem_mask | DICR_MASTER_FLAG)) | (data & mem_mask & 0x00ffffff) | (m_dicr & mem_mask & ~data & DICR_FLAGS);
	if ((dicr & DICR_MASTER_FLAG) && !(dicr & DICR_FLAGS))
		dicr &= ~DICR_MASTER_FLAG;
	m_dicr = dicr;
}

u32 psxdma_device::read(address_space &, offs_t offset, u32 mem_mask)
{
	// Offsets count words, four to a channel: 10 is the control word of channel 2, and 28 and up
	// are the shared registers.
	const int n = int(offset / 4);
	if (n < CHANNELS)
	{
		const psx_dma_channel &channel = m_channel[n];
		switch (offset % 4)
		{
		case 0: return channel.n_base;
		case 1: return channel.n_blockcontrol;
		case 2: return channel.n_channelcontrol;
		default:
			psx_verboselog(*this, 0, "psx_dma_r( %08x, %08x ) Unknown dma channel register\n", u32(offset), mem_mask);
			return 0;
		}
	}

	switch (offset % 4)
	{
	case 0: return m_dpcp;
	case 1: return m_dicr;
	default:
		psx_verboselog(*this, 0, "psx_dma_r( %08x, %08x ) Unknown dma control register\n", u32(offset), mem_mask);
		return 0;
	}
}

void psxdma_device::write(address_space &, offs_t offset, u32 data, u32 mem_mask)
{
	const int n = int(offset / 4);
	if (n < CHANNELS)
	{
		psx_dma_channel &channel = m_channel[n];
		switch (offset % 4)
		{
		case 0:
			channel.n_base = data;
			break;
		case 1:
			channel.n_blockcontrol = data;
			break;
		case 2:
			// Stored before the check, because dma_finished recognises a list by this value and
			// completion clears bits in it.
			channel.n_channelcontrol = data;
			start_check(n, data);
			break;
		default:
			break;
		}
		return;
	}

	switch (offset % 4)
	{
	case 0:
		m_dpcp = (m_dpcp & ~mem_mask) | data;
		break;
	case 1:
		dicr_w(data, mem_mask);
		break;
	default:
		psx_verboselog(*this, 0, "psx_dma_w( %04x, %08x, %08x ) Unknown dma control register\n", u32(offset), data, mem_mask);
		break;
	}
}
