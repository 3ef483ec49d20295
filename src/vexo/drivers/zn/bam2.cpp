// The Metro board's ROM windows and its microcontroller's four registers.
#include "drivers/zn/bam2.h"

#include "device/mconfig.h"

namespace {

constexpr int BANK_ENTRIES = 16;
constexpr offs_t BANK_STRIDE = 0x400000;
// reset shows the ROM board's first 8 MB in one piece
constexpr int RESET_ENTRY = 1;

// the two commands after which the status reads ready
constexpr u16 COMMAND_1C = 0x001c;
constexpr u16 COMMAND_7F = 0x007f;
constexpr u16 STATUS_READY = 1;
constexpr u16 STATUS_OTHER = 4;

} // anonymous namespace

bam2_state::bam2_state(const machine_config &mconfig, device_type type, const char *tag)
	: zn_state(mconfig, type, tag)
	, m_mcu_command(0)
	, m_bankedroms(*this, "bankedroms")
	, m_rombank(*this, "rombank")
{
}

void bam2_state::bam2(machine_config &config)
{
	zn_2mb_vram(config);
	gameboard_cat702(config);
	config.device<cpu_device>("maincpu")->set_addrmap(AS_PROGRAM, address_map_constructor(FUNC(bam2_state::main_map), this));
}

// The read at 0x1fa20000 leaves the base map's coin write in place.
void bam2_state::main_map(address_map &map)
{
	zn_rom_base_map(map);
	map(0x1f000000, 0x1f3fffff).rom().region("bankedroms", 0);
	map(0x1f400000, 0x1f7fffff).bankr("rombank");
	map(0x1fa20000, 0x1fa20001).r(FUNC(bam2_state::unk_r));
	map(0x1fb00000, 0x1fb00007).r(FUNC(bam2_state::mcu_r)).w(FUNC(bam2_state::mcu_w));
}

void bam2_state::machine_start()
{
	zn_state::machine_start();
	save_item(m_mcu_command, "m_mcu_command");
	configure_banked_roms(*m_rombank, *m_bankedroms, BANK_ENTRIES, BANK_STRIDE);
}

// The last command outlives the reset.
void bam2_state::machine_reset()
{
	m_rombank->set_entry(RESET_ENTRY);
}

u16 bam2_state::unk_r(address_space &space, offs_t offset, u16 mem_mask)
{
	(void)space;
	(void)offset;
	(void)mem_mask;
	return 0;
}

u16 bam2_state::mcu_r(address_space &space, offs_t offset, u16 mem_mask)
{
	(void)space;
	switch (offset)
	{
	case 0:
		logerror("BAM2 MCU port 0 read @ PC %08x mask %08x\n", unsigned(m_maincpu->state_int(STATE_GENERIC_PC)), unsigned(mem_mask));
		return 0;
	case 2:
		logerror("BAM2 MCU status read @ PC %08x mask %08x\n", unsigned(m_maincpu->state_int(STATE_GENERIC_PC)), unsigned(mem_mask));
		return ((m_mcu_command == COMMAND_1C) || (m_mcu_command == COMMAND_7F)) ? STATUS_READY : STATUS_OTHER;
	default:
		return 0;
	}
}

// Register 0 selects a bank by its low four bits, register 1 takes a
// command; the others take nothing.
void bam2_state::mcu_w(address_space &space, offs_t offset, u16 data, u16 mem_mask)
{
	(void)space;
	(void)mem_mask;
	switch (offset)
	{
	case 0:
		m_rombank->set_entry(data & 0xf);
		break;
	case 1:
		m_mcu_command = data;
		logerror("BAM2 MCU command: %04x (PC %08x)\n", unsigned(data), unsigned(m_maincpu->state_int(STATE_GENERIC_PC)));
		break;
	default:
		break;
	}
}
