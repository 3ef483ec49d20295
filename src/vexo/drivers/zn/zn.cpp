// The ZN main board: its configurations, register block and serial wiring.
#include "drivers/zn/zn.h"

#include "bus/ata/atadev.h"
#include "cpu/psx/irq.h"
#include "machine/at28c16.h"
#include "sound/spu.h"

#include "device/mconfig.h"
#include "machine/machine.h"
#include "machine/save.h"
#include "sound/speaker.h"
#include "xtal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

constexpr u32 ZN1_CPU_CLOCK = 118'540'808;
constexpr XTAL ZN2_CPU_XTAL(100'000'000);
constexpr XTAL GPU_XTAL(53'693'175);
constexpr XTAL SPU_XTAL(67'737'600);
constexpr u32 VRAM_1MB = 0x100000;
constexpr u32 VRAM_2MB = 0x200000;
constexpr double SPU_GAIN = 0.35;

// the clock a crystal gives once the crystal is known to exist
u32 checked_clock(const XTAL &xtal, const char *context, const char *tag)
{
	// the message's text is made only for a crystal that fails
	if (!XTAL::validate(xtal.base()))
		XTAL::fail(xtal.base(), std::string(context) + tag);
	return xtal.value();
}

template <class GpuClass>
void add_gpu(machine_config &config, device_type type, const char *context, u32 vram_size, psxcpu_device &cpu)
{
	GpuClass &gpu = config.device_add<GpuClass>("gpu", type, checked_clock(GPU_XTAL, context, "gpu"), vram_size, &cpu);
	gpu.set_screen("screen");
}

} // anonymous namespace

zn_state::zn_state(const machine_config &mconfig, device_type type, const char *tag)
	: driver_device(mconfig, type, tag)
	, m_n_znsecsel(0)
	, m_gpu(*this, "gpu")
	, m_screen(*this, "screen")
	, m_sio0(*this, "maincpu:sio0")
	, m_cat702{ { required_device<cat702_device>(*this, "cat702_1"), required_device<cat702_device>(*this, "cat702_2") } }
	, m_znmcu(*this, "znmcu")
	, m_maincpu(*this, "maincpu")
	, m_ram(*this, "maincpu:ram")
	, m_cat702_dataout{ 1, 1 }
	, m_znmcu_dataout(1)
{
}

void zn_state::machine_start()
{
	save_item(m_n_znsecsel, "m_n_znsecsel");
	save_item(m_cat702_dataout, "m_cat702_dataout");
	save_item(m_znmcu_dataout, "m_znmcu_dataout");
}

void zn_state::configure_banked_roms(memory_bank &bank, memory_region &region, int count, offs_t stride, offs_t window, offs_t start)
{
	if (!window)
		window = stride;
	u64 const size = (region.base() && (region.bytes() > start)) ? region.bytes() - start : 0;
	u8 *const base = size ? region.base() + start : nullptr;
	u64 const whole = (size >= window) ? (size - window) / stride + 1 : 0;
	u32 const backed = u32(std::min<u64>(whole, u64(count)));
	limit_saved_entry(bank, count);
	for (u32 entry = 0; entry < backed; ++entry)
		bank.configure_entry(int(entry), base + u64(entry) * stride);
	if (backed == u32(count))
		return;

	// the block: the region's bytes from the first entry the end cuts
	// through, then one window's worth of 0xff that the cut entries run
	// into and the entries past the end share
	u64 const first_cut = u64(backed) * stride;
	u64 const cut = (size > first_cut) ? size - first_cut : 0;
	std::vector<u8> &block = m_unbacked_roms.emplace_back(std::size_t(cut + window), 0xff);
	std::copy(base + first_cut, base + first_cut + cut, block.begin());
	for (u32 entry = backed; entry < u32(count); ++entry)
	{
		u64 const start = u64(entry) * stride;
		bank.configure_entry(int(entry), block.data() + ((start < size) ? start - first_cut : cut));
	}
}

void zn_state::fixed_disk_slots(machine_config &config, abstract_ata_interface_device &ata)
{
	for (int slot = 0; slot < 2; ++slot)
	{
		ata.slot(slot).option_reset();
		ata_devices(ata.slot(slot));
		ata.slot(slot).set_default_option(slot ? nullptr : "hdd");
		ata.slot(slot).set_fixed(true);
	}
	ata.irq_out.bind().set(*config.device<psxirq_device>("maincpu:irq"), FUNC(psxirq_device::intin10));
}

// The memory system saves which entry a bank selects; a state may select
// only one of the entries configured here.
void zn_state::limit_saved_entry(memory_bank &bank, int count)
{
	save_manager &save = machine().save();
	std::string const name = "memory/" + bank.tag() + "/0/m_curentry";
	void *base;
	u32 size, values, blocks, stride;
	for (int item = 0; const char *const entry = save.indexed_item(item, base, size, values, blocks, stride); ++item)
	{
		if (name == entry)
		{
			save_entry_ref(save, std::size_t(item)).index(u64(count));
			return;
		}
	}
}


//**************************************************************************
//  CONFIGURATION
//**************************************************************************

// Everything but the CPU and GPU, which differ between the boards.
void zn_state::base_board(machine_config &config, psxcpu_device &cpu)
{
	cpu.set_addrmap(AS_PROGRAM, address_map_constructor(&zn_state::zn_rom_base_map, "zn_state::zn_rom_base_map", this));
	cpu.subdevice<ram_device>("ram")->set_default_size("4M");

	config.device_add<screen_device>("screen", SCREEN, 0).set_screen_type(SCREEN_TYPE_RASTER);

	speaker_device &left = config.device_add<speaker_device>("lspeaker", SPEAKER, 0).set_position(-0.2, 0.0, 1.0);
	speaker_device &right = config.device_add<speaker_device>("rspeaker", SPEAKER, 0).set_position(0.2, 0.0, 1.0);
	spu_device &spu = config.device_add<spu_device>("spu", SPU, checked_clock(SPU_XTAL / 2, "Instantiating device ", "spu"), &cpu);
	spu.add_route(0, left, SPU_GAIN);
	spu.add_route(1, right, SPU_GAIN);

	config.device_add("at28c16", AT28C16, 0);
	cat702_device &cat702 = config.device_add<cat702_device>("cat702_1", CAT702, 0);
	znmcu_device &znmcu = config.device_add<znmcu_device>("znmcu", ZNMCU, 0);

	psxsio_device &sio0 = *cpu.subdevice<psxsio_device>("sio0");
	sio0.sck_handler().set(cat702, FUNC(cat702_device::write_clock));
	sio0.sck_handler().append(znmcu, FUNC(znmcu_device::write_clock));
	sio0.txd_handler().set(cat702, FUNC(cat702_device::write_datain));
	cat702.dataout_handler().set(*this, FUNC(zn_state::cat702_dataout<0>));
	znmcu.dataout_handler().set(*this, FUNC(zn_state::znmcu_dataout));
	znmcu.dsr_handler().set(sio0, FUNC(psxsio_device::write_dsr));
	znmcu.dsw_handler().set_ioport("DSW");
	znmcu.analog1_handler().set_ioport("ANALOG1");
	znmcu.analog2_handler().set_ioport("ANALOG2");
}

void zn_state::zn_1mb_vram(machine_config &config)
{
	cxd8530cq_device &cpu = config.device_add<cxd8530cq_device>("maincpu", CXD8530CQ, ZN1_CPU_CLOCK);
	add_gpu<cxd8561q_device>(config, CXD8561Q, "Instantiating device ", VRAM_1MB, cpu);
	base_board(config, cpu);
}

// The 1 MB GPU goes and a 2 MB one binds the CPU's GPU window, DMA channel 2
// and interrupt 0 afresh; the removal drops every cached lookup of the old.
void zn_state::zn_2mb_vram(machine_config &config)
{
	zn_1mb_vram(config);
	config.device_remove("gpu");
	add_gpu<cxd8561q_device>(config, CXD8561Q, "Replacing device ", VRAM_2MB, *config.device<psxcpu_device>("maincpu"));
}

void zn_state::zn2(machine_config &config)
{
	cxd8661r_device &cpu = config.device_add<cxd8661r_device>("maincpu", CXD8661R, ZN2_CPU_XTAL);
	add_gpu<cxd8654q_device>(config, CXD8654Q, "Instantiating device ", VRAM_2MB, cpu);
	base_board(config, cpu);
}

void zn_state::gameboard_cat702(machine_config &config)
{
	psxsio_device &sio0 = *config.device<psxsio_device>("maincpu:sio0");
	cat702_device &cat702 = config.device_add<cat702_device>("cat702_2", CAT702, 0);
	sio0.sck_handler().append(cat702, FUNC(cat702_device::write_clock));
	sio0.txd_handler().append(cat702, FUNC(cat702_device::write_datain));
	cat702.dataout_handler().set(*this, FUNC(zn_state::cat702_dataout<1>));
}


//**************************************************************************
//  ADDRESS MAPS
//**************************************************************************

void zn_state::zn_base_map(address_map &map)
{
	map(0x1fa00000, 0x1fa00003).portr("P1");
	map(0x1fa00100, 0x1fa00103).portr("P2");
	map(0x1fa00200, 0x1fa00203).portr("SERVICE");
	map(0x1fa00300, 0x1fa00303).portr("SYSTEM");
	map(0x1fa10000, 0x1fa10003).portr("P3");
	map(0x1fa10100, 0x1fa10103).portr("P4");
	map(0x1fa10200, 0x1fa10200).r(FUNC(zn_state::boardconfig_r));
	map(0x1fa10300, 0x1fa10300).r(FUNC(zn_state::znsecsel_r)).w(FUNC(zn_state::znsecsel_w));
	map(0x1fa40000, 0x1fa40003).nopr();
	map(0x1faf0000, 0x1faf07ff).r("at28c16", FUNC(at28c16_device::read)).w("at28c16", FUNC(at28c16_device::write));
	map(0x1fb20000, 0x1fb20007).r(FUNC(zn_state::unknown_r));
}

void zn_state::zn_rom_base_map(address_map &map)
{
	zn_base_map(map);
	map(0x1fa20000, 0x1fa20000).w(FUNC(zn_state::coin_w));
	map(0x1fa30000, 0x1fa30003).noprw();
	map(0x1fa60000, 0x1fa60003).nopr();
}


//**************************************************************************
//  BOARD REGISTERS
//**************************************************************************

u8 zn_state::boardconfig_r(address_space &space, offs_t offset, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	u8 result = 0x60;
	if (m_screen->height() == 1024)
		result |= 0x08;
	switch (m_ram->size())
	{
	case 0x400000: result |= 1; break;
	case 0x800000: result |= 2; break;
	case 0x1000000: result |= 3; break;
	default: break;
	}
	return result;
}

u8 zn_state::znsecsel_r(address_space &space, offs_t offset, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	return m_n_znsecsel;
}

// The selects are active low: bits 2 and 3 pick a CAT702 each, and the MCU
// is picked only while both chips are off and bit 7 is set.
void zn_state::znsecsel_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	if (m_cat702[0].found())
		m_cat702[0]->write_select((data >> 2) & 1);
	if (m_cat702[1].found())
		m_cat702[1]->write_select((data >> 3) & 1);
	m_znmcu->write_select((data & 0x8c) != 0x8c);
	m_n_znsecsel = data;
}

// The receive line is the wired AND of the three data-out lines.
void zn_state::update_rxd()
{
	m_sio0->write_rxd(m_cat702_dataout[0] && m_cat702_dataout[1] && m_znmcu_dataout);
}

template <int N>
void zn_state::cat702_dataout(int state)
{
	m_cat702_dataout[N] = state;
	update_rxd();
}

template void zn_state::cat702_dataout<0>(int state);
template void zn_state::cat702_dataout<1>(int state);

void zn_state::znmcu_dataout(int state)
{
	m_znmcu_dataout = state;
	update_rxd();
}

void zn_state::coin_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	if (data & 0xdc)
		verboselog(0, "coin_w %08x\n", data);
}

u16 zn_state::unknown_r(address_space &space, offs_t offset, u16 mem_mask)
{
	(void)space;
	verboselog(0, "unknown_r( %08x, %08x )\n", offset, unsigned(mem_mask));
	return 0xffff;
}

void zn_state::verboselog(int n_level, const char *s_fmt, ...) const
{
	if (n_level > 0 || !machine().allow_logging())
		return;
	char buf[32768];
	va_list v;
	va_start(v, s_fmt);
	std::vsnprintf(buf, sizeof(buf), s_fmt, v);
	va_end(v);
	logerror("%s: %s", machine().describe_context(), buf);
}
