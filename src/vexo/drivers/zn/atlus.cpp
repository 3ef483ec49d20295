// The Atlus board's ROM window and its 68000 sound board.
#include "drivers/zn/atlus.h"

#include "cpu/m68000/m68kcpu.h"
#include "sound/ymz280b.h"

#include "device/mconfig.h"
#include "sound/speaker.h"

namespace {

// Joins a 68000 sound board to the main CPU through one 16-bit latch. The main CPU writes a
// command to the latch, whose pending flag interrupts the 68000; the 68000 reads it at 0x100000
// and programs the YMZ280B, which has an interrupt of its own. Separately, bank_w moves the main
// CPU's 8 MB ROM window, and machine_start has to configure that bank before machine_reset selects
// its first entry.
constexpr u32 SOUND_CPU_CLOCK = 10'000'000;
constexpr u32 YMZ_CLOCK = 16'934'400;
constexpr double YMZ_GAIN = 0.35;

constexpr int BANK_ENTRIES = 4;
constexpr offs_t BANK_STRIDE = 0x800000;

} // anonymous namespace

atlus_zn_state::atlus_zn_state(const machine_config &mconfig, device_type type, const char *tag)
	: zn_state(mconfig, type, tag)
	, m_bankedroms(*this, "bankedroms")
	, m_rombank(*this, "rombank")
	, m_audiocpu(*this, "audiocpu")
	, m_soundlatch16(*this, "soundlatch16")
{
}

void atlus_zn_state::coh1001l(machine_config &config)
{
	zn_2mb_vram(config);
	gameboard_cat702(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(atlus_zn_state::main_map), this));

	m68000_device &audiocpu = config.device_add<m68000_device>("audiocpu", M68000, SOUND_CPU_CLOCK);
	audiocpu.set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(atlus_zn_state::sound_map), this));

	// level 3 while a word waits unread
	generic_latch_16_device &latch = config.device_add<generic_latch_16_device>("soundlatch16", GENERIC_LATCH_16, 0);
	latch.data_pending_callback().set_inputline(audiocpu, 3);

	ymz280b_device &ymz = config.device_add<ymz280b_device>("ymz", YMZ280B, YMZ_CLOCK);
	// Level 2 ranks below the latch's level 3, so a waiting command is served ahead of the sound
	// chip.
	ymz.irq_handler().set_inputline(audiocpu, 2);
	ymz.add_route(0, *config.device<speaker_device>("lspeaker"), YMZ_GAIN);
	ymz.add_route(1, *config.device<speaker_device>("rspeaker"), YMZ_GAIN);
}

void atlus_zn_state::main_map(address_map &map)
{
	zn_rom_base_map(map);
	map(0x1f000000, 0x1f7fffff).bankr("rombank");
	map(0x1fb00000, 0x1fb00001).w("soundlatch16", FUNC(generic_latch_16_device::write));
	map(0x1fb00002, 0x1fb00002).w(FUNC(atlus_zn_state::bank_w));
}

void atlus_zn_state::sound_map(address_map &map)
{
	map(0x000000, 0x03ffff).rom();
	// Reads and writes part here: a read takes the command from the latch, while a write is only
	// logged and never reaches the latch.
	map(0x100000, 0x100001).r("soundlatch16", FUNC(generic_latch_16_device::read)).w(FUNC(atlus_zn_state::sound_unk_w));
	// The 8-bit chip sits on the low half of the 68000's bus, so its offsets 0 and 1 answer at
	// 0x200001 and 0x200003.
	map(0x200000, 0x200003).r("ymz", FUNC(ymz280b_device::read)).w("ymz", FUNC(ymz280b_device::write)).umask16(0x00ff);
	map(0x700000, 0x70ffff).ram();
}

void atlus_zn_state::machine_start()
{
	zn_state::machine_start();
	configure_banked_roms(*m_rombank, *m_bankedroms, BANK_ENTRIES, BANK_STRIDE);
}

void atlus_zn_state::machine_reset()
{
	m_rombank->set_entry(0);
}

void atlus_zn_state::bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	// The mask keeps the entry within BANK_ENTRIES: 6 selects entry 2, which at this stride starts
	// 0x1000000 into the ROM region.
	m_rombank->set_entry(data & 3);
}

// what the sound CPU means by it is not known: it is only logged
void atlus_zn_state::sound_unk_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	(void)space;
	(void)offset;
	logerror("coh1001l_sound_unk_w: %04x %04x\n", data, mem_mask);
}
