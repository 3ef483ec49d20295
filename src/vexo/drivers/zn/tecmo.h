// Tecmo's ZN-1 board: one 8 MB window banked over its ROM board; no sound
// board of its own. The link variant adds a Z80 that runs alone.
#ifndef VEXO_VEXO_DRIVERS_ZN_TECMO_H
#define VEXO_VEXO_DRIVERS_ZN_TECMO_H

#include "drivers/zn/zn.h"

class tecmo_zn_state : public zn_state
{
public:
	tecmo_zn_state(const machine_config &mconfig, device_type type, const char *tag);

	void coh1002m(machine_config &config);
	void coh1002ml(machine_config &config);
	void base_map(address_map &map);
	void link_map(address_map &map);
	void link_port_map(address_map &map);

	void bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);

protected:
	void machine_start() override;
	void machine_reset() override;

private:
	required_memory_region m_bankedroms;
	required_memory_bank m_rombank;
};

#endif // VEXO_VEXO_DRIVERS_ZN_TECMO_H
