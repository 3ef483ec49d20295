// Atlus's board: an 8 MB window banked over the ROM board and a sound board
// with a 68000 and a YMZ280B, fed 16-bit commands through a latch whose
// pending flag interrupts the 68000.
#ifndef VEXO_VEXO_DRIVERS_ZN_ATLUS_H
#define VEXO_VEXO_DRIVERS_ZN_ATLUS_H

#include "drivers/zn/zn.h"

#include "machine/gen_latch.h"

class atlus_zn_state : public zn_state
{
public:
	atlus_zn_state(const machine_config &mconfig, device_type type, const char *tag);

	void coh1001l(machine_config &config);
	void main_map(address_map &map);
	void sound_map(address_map &map);

	void bank_w(address_space &space, offs_t offset, u8 data, u8 mem_mask);
	void sound_unk_w(address_space &space, offs_t offset, u16 data, u16 mem_mask);

protected:
	void machine_start() override;
	void machine_reset() override;

private:
	required_memory_region m_bankedroms;
	required_memory_bank m_rombank;
	required_device<cpu_device> m_audiocpu;
	required_device<generic_latch_16_device> m_soundlatch16;
};

#endif // VEXO_VEXO_DRIVERS_ZN_ATLUS_H
