// The Raizing boards' ROM window, security select and sound boards.
#include "drivers/zn/raizing.h"

#include "cpu/m68000/m68kcpu.h"
#include "cpu/mcs51/mcs51.h"
#include "sound/okim6295.h"
#include "sound/ymf271.h"

#include "device/mconfig.h"
#include "sound/speaker.h"

namespace {

// Builds two machines on one main board: main_board sets up the main CPU's side, and each
// configuration method then adds its own sound CPU and chip. The main CPU switches its ROM window
// through bank_w, leaves a command in the latch and calls the sound CPU with sound_irq_w. Start-up
// configures the bank entries, and reset goes back to entry 0.
constexpr u32 SOUND_CPU_CLOCK = 12'000'000;
constexpr u32 YMF_CLOCK = 16'934'400;
constexpr u32 OKI_CLOCK = 1'000'000;

// four 8 MB entries; the 24 MB boards back only the first three
constexpr int BANK_ENTRIES = 4;
// As large as the window itself. Entry 2 starts at 0x1000000 and ends at 0x1800000, which is
// exactly 24 MB.
constexpr offs_t BANK_STRIDE = 0x800000;
constexpr offs_t OKI_BANK_STRIDE = 0x10000;

} // anonymous namespace

raizing_zn_state::raizing_zn_state(const machine_config &mconfig, device_type type, const char *tag)
	: zn_state(mconfig, type, tag)
	, m_bankedroms(*this, "bankedroms")
	, m_rombank(*this, "rombank")
	, m_audiocpu(*this, "audiocpu")
	, m_soundlatch(*this, "soundlatch")
{
}

beastrzrb_state::beastrzrb_state(const machine_config &mconfig, device_type type, const char *tag)
	: raizing_zn_state(mconfig, type, tag)
	, m_okibank(*this, "okibank")
{
}


//**************************************************************************
//  CONFIGURATION
//**************************************************************************

void raizing_zn_state::main_board(machine_config &config)
{
	// Runs first in both configuration methods, since it brings in the base machine whose speakers
	// they look up.
	zn_2mb_vram(config);
	gameboard_cat702(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(raizing_zn_state::main_map), this));
}

// Nothing but sound_irq_w tells the 68000 of a command.
void raizing_zn_state::coh1002e(machine_config &config)
{
	main_board(config);

	m68000_device &audiocpu = config.device_add<m68000_device>("audiocpu", M68000, SOUND_CPU_CLOCK);
	audiocpu.set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(raizing_zn_state::psarc_sound_map), this));

	config.device_add("soundlatch", GENERIC_LATCH_8, 0);

	ymf271_device &ymf = config.device_add<ymf271_device>("ymf", YMF271, YMF_CLOCK);
	ymf.add_route(0, *config.device<speaker_device>("lspeaker"), 1.0);
	ymf.add_route(1, *config.device<speaker_device>("rspeaker"), 1.0);
}

// The microcontroller reaches neither the latch nor the OKI: only the
// interrupt of sound_irq_w comes to it.
void beastrzrb_state::beastrzrb(machine_config &config)
{
	main_board(config);

	at89c4051_device &audiocpu = config.device_add<at89c4051_device>("audiocpu", AT89C4051, SOUND_CPU_CLOCK);
	audiocpu.set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(beastrzrb_state::sound_map), this));

	// Still needed without a reader: the shared main_map writes to it, and the base class holds a
	// required finder for it.
	config.device_add("soundlatch", GENERIC_LATCH_8, 0);

	okim6295_device &oki = config.device_add<okim6295_device>("oki", OKIM6295, OKI_CLOCK);
	// Pin 7 low makes the chip divide its clock by 165, so samples play at about 6,061 Hz.
	oki.set_pin7(okim6295_device::PIN7_LOW);
	// The chip is mono, so its output goes to both speakers.
	oki.add_route(ALL_OUTPUTS, *config.device<speaker_device>("lspeaker"), 1.0);
	oki.add_route(ALL_OUTPUTS, *config.device<speaker_device>("rspeaker"), 1.0);
	oki.set_addrmap(0, address_map_constructor(FUNC(beastrzrb_state::oki_map), this));
}


//**************************************************************************
//  ADDRESS MAPS
//**************************************************************************

void raizing_zn_state::main_map(address_map &map)
{
	zn_rom_base_map(map);
	map(0x1f000000, 0x1f7fffff).bankr("rombank");
	map(0x1fa10300, 0x1fa10300).w(FUNC(raizing_zn_state::bank_w));
	map(0x1fb00000, 0x1fb00000).w("soundlatch", FUNC(generic_latch_8_device::write));
	map(0x1fb00004, 0x1fb00004).w(FUNC(raizing_zn_state::sound_irq_w));
}

// Writes into the ROM and past the YMF271 fall silently away.
void raizing_zn_state::psarc_sound_map(address_map &map)
{
	map(0x000000, 0x07ffff).rom();
	map(0x080000, 0x0fffff).ram();
	// The chip sits on the low byte of the 68000's big-endian bus, that is on odd addresses. The
	// 32 bytes hold 16 registers: 0x100001 is offset 0 and 0x10001f is offset 15.
	map(0x100000, 0x10001f).r("ymf", FUNC(ymf271_device::read)).w("ymf", FUNC(ymf271_device::write)).umask16(0x00ff);
	map(0x180008, 0x180009).r("soundlatch", FUNC(generic_latch_8_device::read)).umask16(0x00ff);
	// Covers writes only, so reads in this range still reach the ROM. The same holds for the
	// latch, which lies inside the next range.
	map(0x000000, 0x07ffff).nopw();
	map(0x100020, 0xffffff).nopw();
}

void beastrzrb_state::sound_map(address_map &map)
{
	(void)map;
}

void beastrzrb_state::oki_map(address_map &map)
{
	// The lower 192 KB of the chip's 256 KB address space are fixed, and only the top 64 KB
	// switch.
	map(0x00000, 0x2ffff).rom().region("oki", 0);
	map(0x30000, 0x3ffff).bankr("okibank");
}


//**************************************************************************
//  START AND RESET
//**************************************************************************

void raizing_zn_state::machine_start()
{
	zn_state::machine_start();
	configure_banked_roms(*m_rombank, *m_bankedroms, BANK_ENTRIES, BANK_STRIDE);
}

void beastrzrb_state::machine_start()
{
	raizing_zn_state::machine_start();
	memory_region &oki = *memregion("oki");
	// The number of entries follows from the region size in whole 64 KB pages: 0x80000 bytes give
	// 8. Entries count from the region's start, so 0 to 2 repeat the fixed pages and 3 continues
	// after them. The region must hold at least one page, because reset selects entry 0.
	m_okibank->configure_entries(0, int(u32(oki.bytes()) >> 16), oki.base(), OKI_BANK_STRIDE);
}

void raizing_zn_state::machine_reset()
{
	m_rombank->set_entry(0);
}

void beastrzrb_state::machine_reset()
{
	// Set here directly, not through the parent's machine_reset, so a change there does not reach
	// this board.
	m_rombank->set_entry(0);
	m_okibank->set_entry(0);
}


//**************************************************************************
//  HANDLERS
//**************************************************************************

void raizing_zn_state::bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	// One register serves two purposes: the whole byte goes to the security select, and its low
	// two bits also choose the ROM bank. A write of 0x87 selects entry 3.
	znsecsel_w(space, offset, data, mem_mask);
	m_rombank->set_entry(data & 3);
}

// held until the sound CPU takes it: a second write before then adds nothing
void raizing_zn_state::sound_irq_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)data;
	(void)mem_mask;
	m_audiocpu->set_line_state(2, LINE_HOLD);
}
