// The Video System board's ROM windows.
#include "drivers/zn/visco.h"

#include "device/mconfig.h"

namespace {

constexpr int BANK_ENTRIES = 24;
constexpr offs_t BANK_STRIDE = 0x100000;

} // anonymous namespace

visco_zn_state::visco_zn_state(const machine_config &mconfig, device_type type, const char *tag)
	: zn_state(mconfig, type, tag)
	, m_bankedroms(*this, "bankedroms")
	, m_rombank(*this, "rombank")
{
}

void visco_zn_state::coh1002v(machine_config &config)
{
	zn_2mb_vram(config);
	gameboard_cat702(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(visco_zn_state::main_map), this));
}

void visco_zn_state::main_map(address_map &map)
{
	zn_rom_base_map(map);
	map(0x1f000000, 0x1f27ffff).rom().region("fixedroms", 0);
	map(0x1fb00000, 0x1fbfffff).bankr("rombank");
	map(0x1fb00000, 0x1fb00000).w(FUNC(visco_zn_state::bank_w));
}

void visco_zn_state::machine_start()
{
	zn_state::machine_start();
	configure_banked_roms(*m_rombank, *m_bankedroms, BANK_ENTRIES, BANK_STRIDE);
}

void visco_zn_state::machine_reset()
{
	m_rombank->set_entry(0);
}

// The whole byte selects: past the 24 entries the bank's fatal error ends the run.
void visco_zn_state::bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	m_rombank->set_entry(data);
}
