// The Capcom boards' ROM windows and their Q-Sound sound board.
#include "drivers/zn/capcom.h"

#include "cpu/z80/z80.h"
#include "sound/qsoundhle.h"

#include "device/mconfig.h"
#include "sound/speaker.h"

namespace {

// Puts a Z80 sound board beside a ZN base machine and joins the two by a one-byte latch. A
// configuration method first picks the video memory or the ZN-2 base, then zn_base adds what the
// boards have in common. From there the address maps route both CPUs' accesses to the devices and
// handlers: a byte the main CPU writes to the latch raises the Z80's NMI, and the Z80 fetches it
// from port 0. machine_start sets up the entries of both banks, and reset and the two bank
// handlers only choose among them.
constexpr u32 Z80_CLOCK = 8'000'000;
constexpr u32 QSOUND_CLOCK = 60'000'000;
constexpr int QSOUND_IRQ_HZ = 250;

// the first 4 MB of the ROM board is the fixed window; the bank starts past it
constexpr int ROM_BANK_ENTRIES = 16;
constexpr offs_t ROM_BANK_STRIDE = 0x400000;
// Entry n therefore lies n + 1 strides into the region: entry 0 at 0x400000, entry 2 at 0xc00000.
constexpr offs_t ROM_BANK_START = 0x400000;
// the Z80's fixed 32 KB come first
constexpr int SOUND_BANK_ENTRIES = 16;
constexpr offs_t SOUND_BANK_STRIDE = 0x4000;
// The window also sits at 0x8000, so with entry 0 the Z80 reads each ROM byte at its own region
// offset.
constexpr offs_t SOUND_BANK_START = 0x8000;

} // anonymous namespace

capcom_zn_state::capcom_zn_state(const machine_config &mconfig, device_type type, const char *tag)
	: zn_state(mconfig, type, tag)
	, m_bankedroms(*this, "bankedroms")
	, m_rombank(*this, "rombank")
	, m_audiocpu(*this, "audiocpu")
	, m_soundlatch(*this, "soundlatch")
	, m_soundbank(*this, "soundbank")
{
}


//**************************************************************************
//  CONFIGURATION
//**************************************************************************

void capcom_zn_state::zn_base(machine_config &config)
{
	gameboard_cat702(config);
	// The main CPU and the speakers are looked up by tag, not added, so the base machine has to be
	// configured before this method runs.
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(capcom_zn_state::main_map), this));

	z80_device &audiocpu = config.device_add<z80_device>("audiocpu", Z80, Z80_CLOCK);
	audiocpu.set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(capcom_zn_state::qsound_map), this));
	audiocpu.set_addrmap(AS_IO, address_map_constructor(FUNC(capcom_zn_state::qsound_portmap), this));
	device_execute_interface::handler_delegate interrupt(*this);
	interrupt.set(FUNC(capcom_zn_state::qsound_interrupt));
	// 250 Hz is one interrupt every 4 ms, or 32,000 Z80 clocks.
	audiocpu.set_periodic_handler(interrupt, attotime::from_hz(QSOUND_IRQ_HZ));

	generic_latch_8_device &soundlatch = config.device_add<generic_latch_8_device>("soundlatch", GENERIC_LATCH_8, 0);
	soundlatch.data_pending_callback().set_inputline(audiocpu, LINE_NMI);

	qsound_hle_device &qsound = config.device_add<qsound_hle_device>("qsound", QSOUND_HLE, QSOUND_CLOCK);
	qsound.add_route(0, *config.device<speaker_device>("lspeaker"), 1.0);
	qsound.add_route(1, *config.device<speaker_device>("rspeaker"), 1.0);
}

void zn1_state::coh1000c(machine_config &config)
{
	zn_1mb_vram(config);
	zn_base(config);
}

void zn1_state::coh1002c(machine_config &config)
{
	zn_2mb_vram(config);
	zn_base(config);
}

void zn2_state::coh3002c(machine_config &config)
{
	zn2(config);
	zn_base(config);
}


//**************************************************************************
//  ADDRESS MAPS
//**************************************************************************

void capcom_zn_state::main_map(address_map &map)
{
	zn_rom_base_map(map);
	map(0x1f000000, 0x1f3fffff).rom().region("bankedroms", 0);
	map(0x1f400000, 0x1f7fffff).bankr("rombank");
	map(0x1fb00000, 0x1fb00000).w(FUNC(capcom_zn_state::bank_w));
	map(0x1fb40010, 0x1fb40011).r(FUNC(capcom_zn_state::kickharness_r));
	map(0x1fb40020, 0x1fb40021).r(FUNC(capcom_zn_state::kickharness_r));
	map(0x1fb80000, 0x1fbfffff).rom().region("countryrom", 0);
	map(0x1fb60000, 0x1fb60000).w("soundlatch", FUNC(generic_latch_8_device::write));
}

void capcom_zn_state::qsound_map(address_map &map)
{
	map(0x0000, 0x7fff).rom();
	map(0x8000, 0xbfff).bankr("soundbank");
	map(0xd000, 0xd002).w("qsound", &qsound_hle_device::qsound_w, "qsound_device::qsound_w");
	map(0xd003, 0xd003).w(FUNC(capcom_zn_state::qsound_bankswitch_w));
	map(0xd007, 0xd007).r("qsound", &qsound_hle_device::qsound_r, "qsound_device::qsound_r");
	map(0xf000, 0xffff).ram();
}

void capcom_zn_state::qsound_portmap(address_map &map)
{
	// The Z80 drives the upper half of the address bus during port accesses too. The mask drops
	// it, so a read at 0x1200 still reaches port 0x00.
	map.global_mask(0xff);
	map(0x00, 0x00).r("soundlatch", FUNC(generic_latch_8_device::read));
}


//**************************************************************************
//  START AND RESET
//**************************************************************************

void capcom_zn_state::machine_start()
{
	zn_state::machine_start();
	// The entries must exist before machine_reset selects one.
	configure_banked_roms(*m_rombank, *m_bankedroms, ROM_BANK_ENTRIES, ROM_BANK_STRIDE, 0, ROM_BANK_START);
	configure_banked_roms(*m_soundbank, *memregion("audiocpu"), SOUND_BANK_ENTRIES, SOUND_BANK_STRIDE, 0, SOUND_BANK_START);
}

void capcom_zn_state::machine_reset()
{
	m_rombank->set_entry(0);
	m_soundbank->set_entry(0);
}

void glpracr_state::machine_reset()
{
	capcom_zn_state::machine_reset();
	// Comes after the shared reset, which only sets the banks. Latch writes by the main CPU are
	// still accepted, but no Z80 code runs to take them.
	m_audiocpu->set_line_state(LINE_RESET, LINE_ASSERT);
}


//**************************************************************************
//  HANDLERS
//**************************************************************************

void capcom_zn_state::bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	// Four bits match the 16 entries, so the index stays in range: 0x13 selects entry 3.
	m_rombank->set_entry(data & 0x0f);
}

void capcom_zn_state::qsound_bankswitch_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	// A write of 0x05 brings region offset 0x8000 + 5 * 0x4000 = 0x1c000 to the window at 0x8000.
	m_soundbank->set_entry(data & 0x0f);
}

u16 capcom_zn_state::kickharness_r(address_space &space, offs_t offset, u16 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	// No input port is consulted: both mapped addresses read with every bit set.
	return 0xffff;
}

// held until the Z80 takes it, so a period ending while it waits adds nothing
void capcom_zn_state::qsound_interrupt(device_t &device)
{
	if (device_execute_interface *const execute = device.interfaces().execute())
		execute->set_line_state(0, LINE_HOLD);
}
