// Acclaim's ZN-1 game boards: the common board with its two logging
// registers, the NBA Jam Extreme board (two ROM banks in an 8 MB window, 32 KB
// of backup RAM and the RAX sound board) and the Judge Dredd board (an ATA
// hard disk and two light guns latched into the GPU at vertical blank).
#ifndef VEXO_VEXO_DRIVERS_ZN_ACCLAIM_H
#define VEXO_VEXO_DRIVERS_ZN_ACCLAIM_H

#include "drivers/zn/zn.h"

#include "audio/rax.h"
#include "bus/ata/ataintf.h"
#include "machine/bankdev.h"

#include <array>
#include <memory>

class acclaim_zn_state : public zn_state
{
public:
	acclaim_zn_state(const machine_config &mconfig, device_type type, const char *tag);

	void coh1000a(machine_config &config);
	void coh1000a_map(address_map &map);

	void acpsx_00_w(address_space &space, offs_t offset, u16 data, u16 mem_mask);
	void acpsx_10_w(address_space &space, offs_t offset, u16 data, u16 mem_mask);
};

class nbajamex_state : public acclaim_zn_state
{
public:
	nbajamex_state(const machine_config &mconfig, device_type type, const char *tag);

	void nbajamex(machine_config &config);
	void main_map(address_map &map);
	void bank_map(address_map &map);

	void bank_w(address_space &space, offs_t offset, u16 data, u16 mem_mask);
	void backup_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);
	u16 sound_08_r(address_space &space, offs_t offset, u16 mem_mask);
	u16 sound_80_r(address_space &space, offs_t offset, u16 mem_mask);
	void sound_80_w(address_space &space, offs_t offset, u16 data, u16 mem_mask);

	static constexpr u32 SRAM_BYTES = 0x8000;

protected:
	void driver_init() override;
	void machine_start() override;
	void machine_reset() override;

	std::unique_ptr<u8[]> m_sram;
	u32 m_curr_rombank[2];
	required_device<acclaim_rax_device> m_rax;
	required_device<address_map_bank_device> m_bankmap;
	required_memory_region m_bankedroms;
	std::array<required_memory_bank, 2> m_rombank;
};

class jdredd_state : public acclaim_zn_state
{
public:
	jdredd_state(const machine_config &mconfig, device_type type, const char *tag);

	void jdredd(machine_config &config);
	void main_map(address_map &map);

	void vblank(int state);
	ioport_value gun_mux_r();

protected:
	void machine_start() override;

	std::array<required_ioport, 2> m_gun_x;
	std::array<required_ioport, 2> m_gun_y;
	u8 m_gun_mux;
};

void construct_ioport_jdredd(device_t &owner, ioport_list &portlist, std::string &errorbuf);

#endif // VEXO_VEXO_DRIVERS_ZN_ACCLAIM_H
