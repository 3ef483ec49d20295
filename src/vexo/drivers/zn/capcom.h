// Capcom's ZN-1 and ZN-2 boards: a fixed 4 MB window and a switchable 4 MB
// bank over the ROM board, a country ROM and the Q-Sound board, whose Z80
// takes one-byte commands through a latch and drives the Q-Sound DSP.
#ifndef VEXO_VEXO_DRIVERS_ZN_CAPCOM_H
#define VEXO_VEXO_DRIVERS_ZN_CAPCOM_H

#include "drivers/zn/zn.h"

#include "machine/gen_latch.h"

class capcom_zn_state : public zn_state
{
public:
	capcom_zn_state(const machine_config &mconfig, device_type type, const char *tag);

	void zn_base(machine_config &config);

	void main_map(address_map &map);
	void qsound_map(address_map &map);
	void qsound_portmap(address_map &map);

	void bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);
	void qsound_bankswitch_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);
	u16 kickharness_r(address_space &space, offs_t offset, u16 mem_mask);
	void qsound_interrupt(device_t &device);

protected:
	void machine_start() override;
	void machine_reset() override;

	required_memory_region m_bankedroms;
	required_memory_bank m_rombank;
	required_device<cpu_device> m_audiocpu;
	required_device<generic_latch_8_device> m_soundlatch;
	required_memory_bank m_soundbank;
};

class zn1_state : public capcom_zn_state
{
public:
	using capcom_zn_state::capcom_zn_state;

	void coh1000c(machine_config &config);
	void coh1002c(machine_config &config);
};

class zn2_state : public capcom_zn_state
{
public:
	using capcom_zn_state::capcom_zn_state;

	void coh3002c(machine_config &config);
};

// The board's Z80 is never let out of reset; its Q-Sound DSP stays unprogrammed.
class glpracr_state : public zn1_state
{
public:
	using zn1_state::zn1_state;

protected:
	void machine_reset() override;
};

#endif // VEXO_VEXO_DRIVERS_ZN_CAPCOM_H
