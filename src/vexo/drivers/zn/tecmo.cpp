// The Tecmo board's banked ROM window.
#include "drivers/zn/tecmo.h"

#include "cpu/z80/z80.h"
#include "device/mconfig.h"

namespace {

constexpr int BANK_ENTRIES = 8;
constexpr offs_t BANK_STRIDE = 0x800000;
constexpr u32 LINK_CLOCK = 4'000'000;

} // anonymous namespace

tecmo_zn_state::tecmo_zn_state(const machine_config &mconfig, device_type type, const char *tag)
	: zn_state(mconfig, type, tag)
	, m_bankedroms(*this, "bankedroms")
	, m_rombank(*this, "rombank")
{
}

void tecmo_zn_state::coh1002m(machine_config &config)
{
	zn_2mb_vram(config);
	gameboard_cat702(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(tecmo_zn_state::base_map), this));
}

// Nothing wires the link board's Z80 to the main CPU or to an interrupt.
void tecmo_zn_state::coh1002ml(machine_config &config)
{
	coh1002m(config);
	z80_device &link = config.device_add<z80_device>("link", Z80, LINK_CLOCK);
	link.set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(tecmo_zn_state::link_map), this));
	link.set_addrmap(AS_IO, address_map_constructor(FUNC(tecmo_zn_state::link_port_map), this));
}

void tecmo_zn_state::base_map(address_map &map)
{
	zn_rom_base_map(map);
	map(0x1f000000, 0x1f7fffff).bankr("rombank");
	map(0x1fb00006, 0x1fb00006).w(FUNC(tecmo_zn_state::bank_w));
}

void tecmo_zn_state::link_map(address_map &map)
{
	map(0x0000, 0x7fff).rom();
	map(0x8000, 0xffff).ram();
}

// every port is unmapped
void tecmo_zn_state::link_port_map(address_map &map)
{
	map.global_mask(0xff);
}

void tecmo_zn_state::machine_start()
{
	zn_state::machine_start();
	configure_banked_roms(*m_rombank, *m_bankedroms, BANK_ENTRIES, BANK_STRIDE);
}

void tecmo_zn_state::machine_reset()
{
	m_rombank->set_entry(0);
}

// The whole byte selects: past the 8 entries the bank's fatal error ends the run.
void tecmo_zn_state::bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	m_rombank->set_entry(data);
}
