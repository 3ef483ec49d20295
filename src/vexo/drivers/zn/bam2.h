// The Metro board of Bust a Move 2: 4 MB of fixed ROM and a 4 MB window
// banked over the ROM board, and a microcontroller whose program is not to
// be had, answered here: it takes bank selections and commands, and its
// status follows the last command.
#ifndef VEXO_VEXO_DRIVERS_ZN_BAM2_H
#define VEXO_VEXO_DRIVERS_ZN_BAM2_H

#include "drivers/zn/zn.h"

class bam2_state : public zn_state
{
public:
	bam2_state(const machine_config &mconfig, device_type type, const char *tag);

	void bam2(machine_config &config);
	void main_map(address_map &map);

	u16 mcu_r(address_space &space, offs_t offset, u16 mem_mask);
	void mcu_w(address_space &space, offs_t offset, u16 data, u16 mem_mask);
	u16 unk_r(address_space &space, offs_t offset, u16 mem_mask);

protected:
	void machine_start() override;
	void machine_reset() override;

private:
	u16 m_mcu_command;
	required_memory_region m_bankedroms;
	required_memory_bank m_rombank;
};

#endif // VEXO_VEXO_DRIVERS_ZN_BAM2_H
