// UEP Systems' board: the Tecmo board with a Z80 sound board and a YMZ280B,
// reached through two byte FIFOs, one each way, and a status bit on each side.
#ifndef VEXO_VEXO_DRIVERS_ZN_CBAJ_H
#define VEXO_VEXO_DRIVERS_ZN_CBAJ_H

#include "drivers/zn/tecmo.h"

#include "machine/7200fifo.h"

class cbaj_state : public tecmo_zn_state
{
public:
	cbaj_state(const machine_config &mconfig, device_type type, const char *tag);

	void cbaj(machine_config &config);
	void main_map(address_map &map);
	void z80_map(address_map &map);
	void z80_port_map(address_map &map);

	u8 sound_main_status_r(address_space &space, offs_t offset, u8 mem_mask);
	u8 sound_z80_status_r(address_space &space, offs_t offset, u8 mem_mask);

private:
	required_device<cpu_device> m_audiocpu;
	// [0] main CPU to Z80, [1] Z80 to main CPU
	required_device_array<fifo7200_device, 2> m_fifo;
};

#endif // VEXO_VEXO_DRIVERS_ZN_CBAJ_H
