// The Atari board: 8 MB of main RAM, 2 MB of program ROM, a watchdog and an
// IDE hard disk behind a VT83C461. The controller's registers sit at their
// PC port offsets in a 16-bit window; a 32-bit window reads the data
// register 32 bits at a time and hands the result out in two halves; DMA
// channel 5 brings sector data into RAM.
#ifndef VEXO_VEXO_DRIVERS_ZN_PRIMRAG2_H
#define VEXO_VEXO_DRIVERS_ZN_PRIMRAG2_H

#include "drivers/zn/zn.h"

#include "machine/vt83c461.h"

class psxdma_ram;

class primrag2_state : public zn_state
{
public:
	primrag2_state(const machine_config &mconfig, device_type type, const char *tag);

	void coh1000w(machine_config &config);
	void main_map(address_map &map);

	u16 vt83c461_16_r(address_space &space, offs_t offset, u16 mem_mask);
	void vt83c461_16_w(address_space &space, offs_t offset, u16 data, u16 mem_mask);
	u16 vt83c461_32_r(address_space &space, offs_t offset, u16 mem_mask);
	void vt83c461_32_w(address_space &space, offs_t offset, u16 data, u16 mem_mask);

	void dma_read(const psxdma_ram &ram, u32 address, u32 length);
	void dma_write(const psxdma_ram &ram, u32 address, u32 length);

	// DMA reads below this RAM address would overwrite the BIOS's own data
	static constexpr u32 DMA_FLOOR = 0x10000;

protected:
	void machine_start() override;

private:
	required_device<vt83c461_device> m_vt83c461;
	u16 m_vt83c461_latch;
};

#endif // VEXO_VEXO_DRIVERS_ZN_PRIMRAG2_H
