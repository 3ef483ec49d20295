// The Taito FX-1 boards: the ROM bank register that also clocks the
// watchdog, the FX-1A sound Z80's map and bank, and the FX-1B FRAM and Zoom
// board windows.
#include "drivers/zn/taito.h"

#include "audio/taitosnd.h"
#include "cpu/z80/z80.h"
#include "sound/2610intf.h"
#include "sound/spu.h"

#include "device/mconfig.h"
#include "sound/speaker.h"

#include <algorithm>

namespace {

// Shares one ROM bank register between two board families that differ in sound and storage. The
// FX-1A classes add a Z80 with a YM2610B, which talks to the main CPU through the TC0140SYT. The
// FX-1B classes add the Zoom board, whose registers and shared memory the main CPU reaches
// directly, and a byte-wide FRAM kept by an NVRAM device. machine_start configures the banks and
// memory, starting with the parent class, before reset or a handler uses them.
constexpr int SOUNDBANK_ENTRIES = 8;
constexpr offs_t SOUNDBANK_STRIDE = 0x4000;
// entry 0 is the page past the eight the others step through
constexpr offs_t SOUNDBANK_ENTRY0 = 0x20000;

// Applies to the SSG output alone; the chip's other two outputs are routed at full level.
constexpr double YM2610B_GAIN_SSG = 0.25;
constexpr double FX1B_SPU_GAIN = 0.3;

} // anonymous namespace

taito_fx_state::taito_fx_state(const machine_config &mconfig, device_type type, const char *tag)
	: zn_state(mconfig, type, tag)
	, m_bankedroms(*this, "bankedroms")
	, m_rombank(*this, "rombank")
	, m_mb3773(*this, "mb3773")
{
}

void taito_fx_state::machine_start()
{
	zn_state::machine_start();
	configure_banked_roms(*m_rombank, *m_bankedroms, ROMBANK_ENTRIES, ROMBANK_STRIDE);
}

void taito_fx_state::machine_reset()
{
	m_rombank->set_entry(0);
}

void taito_fx_state::bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	// Bit 5 is passed on as a level with each bank write, and the watchdog needs it to change.
	// Writing 0x22 and then 0x02 pulses the line while entry 2 stays selected, so a program has to
	// repeat the bank number in every such write.
	m_mb3773->write_line_ck((data >> 5) & 1);
	m_rombank->set_entry(data & 3);
}


//**************************************************************************
//  FX-1A
//**************************************************************************

taito_fx1a_state::taito_fx1a_state(const machine_config &mconfig, device_type type, const char *tag)
	: taito_fx_state(mconfig, type, tag)
	, m_audiocpu(*this, "audiocpu")
	, m_soundbank(*this, "soundbank")
{
}

void taito_fx1a_state::coh1000ta(machine_config &config)
{
	// Brings in the base machine, whose main CPU and speakers are looked up below.
	zn_1mb_vram(config);
	gameboard_cat702(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(taito_fx1a_state::main_map), this));

	auto &z80 = config.device_add<z80_device>("audiocpu", Z80, Z80_CLOCK);
	z80.set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(taito_fx1a_state::sound_map), this));

	auto &ym = config.device_add<ym2610b_device>("ymsnd", YM2610B, YM2610B_CLOCK);
	// The sound chip's timers interrupt the Z80 on its maskable line.
	ym.irq_handler().set_inputline(m_audiocpu, 0);
	speaker_device &left = *config.device<speaker_device>("lspeaker");
	speaker_device &right = *config.device<speaker_device>("rspeaker");
	// Output 0 is the mono SSG and goes to both sides; outputs 1 and 2 are the left and right of
	// the remaining sound.
	ym.add_route(0, left, YM2610B_GAIN_SSG);
	ym.add_route(0, right, YM2610B_GAIN_SSG);
	ym.add_route(1, left, 1.0);
	ym.add_route(2, right, 1.0);

	config.device_add<mb3773_device>("mb3773", MB3773, 0);

	auto &syt = config.device_add<tc0140syt_device>("tc0140syt", TC0140SYT, 0);
	// The chip is told which CPU sits on which side; no other line from the main CPU to the Z80 is
	// wired here.
	syt.set_master_tag(m_maincpu);
	syt.set_slave_tag(m_audiocpu);
}

void taito_fx1a_state::main_map(address_map &map)
{
	zn_rom_base_map(map);
	map(0x1f000000, 0x1f7fffff).bankr("rombank");
	map(0x1fb40000, 0x1fb40000).w(&taito_fx1a_state::bank_w, "taito_fx1a_state::bank_w");
	// A port write picks the register that the following accesses at 0x1fb80002 go to, so it has
	// to come first.
	map(0x1fb80000, 0x1fb80000).w("tc0140syt", FUNC(tc0140syt_device::master_port_w));
	map(0x1fb80002, 0x1fb80002).r("tc0140syt", FUNC(tc0140syt_device::master_comm_r)).w("tc0140syt", FUNC(tc0140syt_device::master_comm_w));
}

void taito_fx1a_state::sound_map(address_map &map)
{
	map(0x0000, 0x3fff).rom();
	map(0x4000, 0x7fff).bankr("soundbank");
	map(0xc000, 0xdfff).ram();
	map(0xe000, 0xe003).r("ymsnd", FUNC(ym2610_device::read)).w("ymsnd", FUNC(ym2610_device::write));
	map(0xe200, 0xe200).nopr().w("tc0140syt", FUNC(tc0140syt_device::slave_port_w));
	map(0xe201, 0xe201).r("tc0140syt", FUNC(tc0140syt_device::slave_comm_r)).w("tc0140syt", FUNC(tc0140syt_device::slave_comm_w));
	// These writes are accepted and have no effect.
	map(0xe400, 0xe403).nopw();
	map(0xee00, 0xee00).noprw();
	map(0xf000, 0xf000).nopw();
	map(0xf200, 0xf200).w(FUNC(taito_fx1a_state::sound_bankswitch_w));
}

void taito_fx1a_state::machine_start()
{
	taito_fx_state::machine_start();
	memory_region *const audio = memregion("audiocpu");
	m_soundbank->configure_entry(0, audio->base() + SOUNDBANK_ENTRY0);
	// Entry n starts at n * 0x4000: entry 1 at 0x4000, entry 7 at 0x1c000. Only entry 0 breaks the
	// pattern, so the region must reach 0x24000 bytes.
	m_soundbank->configure_entries(1, SOUNDBANK_ENTRIES - 1, audio->base() + SOUNDBANK_STRIDE, SOUNDBANK_STRIDE);
}

void taito_fx1a_state::machine_reset()
{
	m_rombank->set_entry(0);
	// Entry 1 is the page right after the fixed one, so after reset the Z80 sees the first 32 KB
	// of its ROM in a row.
	m_soundbank->set_entry(1);
}

void taito_fx1a_state::sound_bankswitch_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	// Three bits cover the eight entries: 0x0b selects entry 3.
	m_soundbank->set_entry(data & 7);
}


//**************************************************************************
//  FX-1B
//**************************************************************************

taito_fx1b_state::taito_fx1b_state(const machine_config &mconfig, device_type type, const char *tag)
	: taito_fx_state(mconfig, type, tag)
	, m_zoom(*this, "taito_zoom")
	, m_fm1208s(*this, "fm1208s")
{
}

void taito_fx1b_state::base_config(machine_config &config)
{
	gameboard_cat702(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(taito_fx1b_state::main_map), this));

	// With no saved contents the FRAM reads as 0xff bytes.
	config.device_add<nvram_device>("fm1208s", NVRAM, 0).set_default_value(nvram_device::FILL_ONES);
	config.device_add<mb3773_device>("mb3773", MB3773, 0);

	speaker_device &left = *config.device<speaker_device>("lspeaker");
	speaker_device &right = *config.device<speaker_device>("rspeaker");
	spu_device &spu = *config.device<spu_device>("spu");
	// The base machine has already routed the SPU. Without this its old routes would stay and
	// sound on top of the quieter ones added here.
	spu.reset_routes();
	spu.add_route(0, left, FX1B_SPU_GAIN);
	spu.add_route(1, right, FX1B_SPU_GAIN);

	auto &zoom = config.device_add<taito_zoom_device>("taito_zoom", TAITO_ZOOM, 0);
	zoom.add_route(0, left, 1.0);
	zoom.add_route(1, right, 1.0);
}

void taito_fx1b_state::coh1000tb(machine_config &config)
{
	zn_1mb_vram(config);
	base_config(config);
}

void gdarius_state::coh1002tb(machine_config &config)
{
	// The video memory is the only difference from coh1000tb.
	zn_2mb_vram(config);
	base_config(config);
}

void taito_fx1b_state::main_map(address_map &map)
{
	zn_rom_base_map(map);
	map(0x1f000000, 0x1f7fffff).bankr("rombank");
	// Only bytes 0 and 2 of each 32-bit word are wired, so the 1 KB window holds 512 cells:
	// 0x1fb00006 is offset 3 and 0x1fb003fe is offset 511.
	map(0x1fb00000, 0x1fb003ff).r(FUNC(taito_fx1b_state::fram_r)).w(FUNC(taito_fx1b_state::fram_w)).umask32(0x00ff00ff);
	map(0x1fb40000, 0x1fb40000).w(&taito_fx1b_state::bank_w, "taito_fx1b_state::bank_w");
	map(0x1fb80000, 0x1fb80001).w("taito_zoom", FUNC(taito_zoom_device::reg_data_w));
	map(0x1fb80002, 0x1fb80003).w("taito_zoom", FUNC(taito_zoom_device::reg_address_w));
	map(0x1fba0000, 0x1fba0001).w("taito_zoom", FUNC(taito_zoom_device::sound_irq_w));
	map(0x1fbc0000, 0x1fbc0001).r("taito_zoom", FUNC(taito_zoom_device::sound_irq_r));
	// The same byte lanes as the FRAM: 512 bus bytes give 256 offsets.
	map(0x1fbe0000, 0x1fbe01ff).r("taito_zoom", FUNC(taito_zoom_device::shared_ram_r)).w("taito_zoom", FUNC(taito_zoom_device::shared_ram_w)).umask32(0x00ff00ff);
}

void taito_fx1b_state::machine_start()
{
	taito_fx_state::machine_start();
	m_fram = std::make_unique<u8[]>(FRAM_BYTES);
	std::fill_n(m_fram.get(), FRAM_BYTES, u8(0));
	// The NVRAM device works on the very array the handlers use, so a byte stored by fram_w is
	// what it keeps. The array must not be reallocated after this.
	m_fm1208s->set_base(m_fram.get(), FRAM_BYTES);
	save_pointer(m_fram, "m_fram", FRAM_BYTES);
}

u8 taito_fx1b_state::fram_r(address_space &space, offs_t offset, u8 mem_mask)
{
	(void)space;
	(void)mem_mask;
	// No range check is made here: the map limits the offset to 0-511, so FRAM_BYTES may not be
	// smaller than 512.
	return m_fram[offset];
}

void taito_fx1b_state::fram_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)mem_mask;
	// The mask can be ignored because the map hands over single bytes.
	m_fram[offset] = data;
}
