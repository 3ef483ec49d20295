// Raizing's "PS Arcade 95" board: an 8 MB window banked over the ROM board
// and a sound board with a 68000 and a YMF271 fed through a byte latch. The
// bootleg's sound board carries an AT89C4051 and an OKI M6295 instead.
#ifndef VEXO_VEXO_DRIVERS_ZN_RAIZING_H
#define VEXO_VEXO_DRIVERS_ZN_RAIZING_H

#include "drivers/zn/zn.h"

#include "machine/gen_latch.h"

class raizing_zn_state : public zn_state
{
public:
	raizing_zn_state(const machine_config &mconfig, device_type type, const char *tag);

	void coh1002e(machine_config &config);
	void main_map(address_map &map);
	void psarc_sound_map(address_map &map);

	void bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);
	void sound_irq_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);

protected:
	void machine_start() override;
	void machine_reset() override;

	// the main CPU's side, which the bootleg shares
	void main_board(machine_config &config);

	required_memory_region m_bankedroms;
	required_memory_bank m_rombank;
	required_device<cpu_device> m_audiocpu;
	required_device<generic_latch_8_device> m_soundlatch;
};

class beastrzrb_state : public raizing_zn_state
{
public:
	beastrzrb_state(const machine_config &mconfig, device_type type, const char *tag);

	void beastrzrb(machine_config &config);
	void sound_map(address_map &map);
	void oki_map(address_map &map);

protected:
	void machine_start() override;
	void machine_reset() override;

private:
	required_memory_bank m_okibank;
};

#endif // VEXO_VEXO_DRIVERS_ZN_RAIZING_H
