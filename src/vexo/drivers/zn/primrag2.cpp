// The Atari board's IDE windows, its DMA channel and its watchdog.
#include "drivers/zn/primrag2.h"

#include "cpu/psx/dma.h"
#include "machine/watchdog.h"

#include "device/mconfig.h"

namespace {

constexpr int DMA_CHANNEL = 5;
const attotime WATCHDOG_TIME = attotime::from_msec(600);

// the 16-bit window's word indexes: configuration ports 0x30-0x3f, the
// command block at 0x1f0-0x1f7 and the control block at 0x3f0-0x3f7
constexpr offs_t CONFIG_FIRST = 0x18, CONFIG_LAST = 0x1f;
constexpr offs_t CS0_FIRST = 0xf8, CS0_LAST = 0xfb;
constexpr offs_t CS1_FIRST = 0x1f8, CS1_LAST = 0x1fb;
// the 32-bit window's two halves of one data read
constexpr offs_t DATA_LOW = 0xf8, DATA_HIGH = 0xf9;

// an odd word index is the high half of the controller's 32-bit access
constexpr unsigned half_shift(offs_t offset)
{
	return (offset & 1) * 16;
}

} // anonymous namespace

primrag2_state::primrag2_state(const machine_config &mconfig, device_type type, const char *tag)
	: zn_state(mconfig, type, tag)
	, m_vt83c461(*this, "ide")
	, m_vt83c461_latch(0)
{
}

void primrag2_state::coh1000w(machine_config &config)
{
	zn_2mb_vram(config);
	gameboard_cat702(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(primrag2_state::main_map), this));
	config.device<ram_device>("maincpu:ram")->set_default_size("8M");

	psxdma_device &dma = *config.device<psxdma_device>("maincpu:dma");
	dma.install_read_handler(DMA_CHANNEL, psxdma_device::handler(&primrag2_state::dma_read, this));
	dma.install_write_handler(DMA_CHANNEL, psxdma_device::handler(&primrag2_state::dma_write, this));

	config.device_add<watchdog_timer_device>("watchdog", WATCHDOG_TIMER, 0).set_time(WATCHDOG_TIME);

	vt83c461_device &ide = config.device_add<vt83c461_device>("ide", VT83C461, 0);
	fixed_disk_slots(config, ide);
}

void primrag2_state::main_map(address_map &map)
{
	zn_rom_base_map(map);
	map(0x1f000000, 0x1f1fffff).rom().region("roms", 0);
	map(0x1f000000, 0x1f000003).w("watchdog", FUNC(watchdog_timer_device::reset16_w));
	map(0x1f7e8000, 0x1f7e8003).noprw();
	map(0x1f7e4000, 0x1f7e4fff).r(FUNC(primrag2_state::vt83c461_16_r)).w(FUNC(primrag2_state::vt83c461_16_w));
	map(0x1f7f4000, 0x1f7f4fff).r(FUNC(primrag2_state::vt83c461_32_r)).w(FUNC(primrag2_state::vt83c461_32_w));
}

// The latch keeps its half across a reset.
void primrag2_state::machine_start()
{
	zn_state::machine_start();
	save_item(m_vt83c461_latch, "m_vt83c461_latch");
}

u16 primrag2_state::vt83c461_16_r(address_space &space, offs_t offset, u16 mem_mask)
{
	(void)space;
	unsigned const shift = half_shift(offset);
	if (offset >= CONFIG_FIRST && offset <= CONFIG_LAST)
		return u16(m_vt83c461->read_config((offset >> 1) & 3) >> shift);
	if (offset >= CS0_FIRST && offset <= CS0_LAST)
		return u16(m_vt83c461->read_cs0((offset >> 1) & 1, u32(mem_mask) << shift) >> shift);
	if (offset >= CS1_FIRST && offset <= CS1_LAST)
		return u16(m_vt83c461->read_cs1((offset >> 1) & 1, u32(mem_mask) << shift) >> shift);
	logerror("unhandled 16 bit read %04x %04x\n", unsigned(offset), unsigned(mem_mask));
	return 0xffff;
}

// A configuration write carries no mask: the high half writes zeros into
// the port's low half.
void primrag2_state::vt83c461_16_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	(void)space;
	unsigned const shift = half_shift(offset);
	if (offset >= CONFIG_FIRST && offset <= CONFIG_LAST)
		m_vt83c461->write_config((offset >> 1) & 3, u32(data) << shift);
	else if (offset >= CS0_FIRST && offset <= CS0_LAST)
		m_vt83c461->write_cs0((offset >> 1) & 1, u32(data) << shift, u32(mem_mask) << shift);
	else if (offset >= CS1_FIRST && offset <= CS1_LAST)
		m_vt83c461->write_cs1((offset >> 1) & 1, u32(data) << shift, u32(mem_mask) << shift);
	else
		logerror("unhandled 16 bit write %04x %04x %04x\n", unsigned(offset), unsigned(data), unsigned(mem_mask));
}

// One 32-bit data read is two 16-bit data words: the first now, the second
// from the latch.
u16 primrag2_state::vt83c461_32_r(address_space &space, offs_t offset, u16 mem_mask)
{
	(void)space;
	if (offset == DATA_LOW)
	{
		u32 const data = m_vt83c461->read_cs0(0, 0xffffffff);
		m_vt83c461_latch = u16(data >> 16);
		return u16(data);
	}
	if (offset == DATA_HIGH)
		return m_vt83c461_latch;
	logerror("unhandled 32 bit read %04x %04x\n", unsigned(offset), unsigned(mem_mask));
	return 0xffff;
}

void primrag2_state::vt83c461_32_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	(void)space;
	logerror("unhandled 32 bit write %04x %04x %04x\n", unsigned(offset), unsigned(data), unsigned(mem_mask));
}

// Two data words per 32-bit word of the transfer, each stored as the
// halfword at the next address. Words that would fall past the end of RAM
// are read from the disk and dropped.
void primrag2_state::dma_read(const psxdma_ram &ram, u32 address, u32 length)
{
	if (address < DMA_FLOOR)
	{
		logerror("skip read to BIOS area\n");
		return;
	}
	u64 const end = u64(address) + 4 * u64(length);
	for (u64 at = address; at < end; at += 2)
	{
		u16 const data = u16(m_vt83c461->read_cs0(0, 0xffff));
		if (at + 2 > ram.bytes())
			continue;
		u32 const word_address = u32(at) & ~3U;
		unsigned const shift = (u32(at) & 2) * 8;
		ram.write_word(word_address, (ram.read_word(word_address) & ~(0xffffU << shift)) | (u32(data) << shift));
	}
}

void primrag2_state::dma_write(const psxdma_ram &ram, u32 address, u32 length)
{
	(void)ram;
	logerror("DMA write from %08x for %d bytes\n", unsigned(address), int(4 * length));
}
