// The Video System ZN-1 board: a fixed 2.5 MB ROM window and a 1 MB window
// banked over 24 MB, both read by the main CPU; no sound board of its own.
#ifndef VEXO_VEXO_DRIVERS_ZN_VISCO_H
#define VEXO_VEXO_DRIVERS_ZN_VISCO_H

#include "drivers/zn/zn.h"

class visco_zn_state : public zn_state
{
public:
	visco_zn_state(const machine_config &mconfig, device_type type, const char *tag);

	void coh1002v(machine_config &config);
	void main_map(address_map &map);

	void bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);

protected:
	void machine_start() override;
	void machine_reset() override;

private:
	required_memory_region m_bankedroms;
	required_memory_bank m_rombank;
};

#endif // VEXO_VEXO_DRIVERS_ZN_VISCO_H
