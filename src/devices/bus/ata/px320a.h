// The PleXCombo PX-320A CD-RW/DVD-ROM drive as a placeholder: its controller
// CPU with the drive firmware, but an ATA side that nothing drives, so every
// bus read gives 0 and every write is ignored.
#ifndef VEXO_DEVICES_BUS_ATA_PX320A_H
#define VEXO_DEVICES_BUS_ATA_PX320A_H

#include "atadev.h"

#include "device/devcpu.h"
#include "device/devfind.h"

DECLARE_DEVICE_TYPE(PX320A, px320a_device)

class px320a_device : public device_t, public device_ata_interface
{
public:
	px320a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	static constexpr feature_type unemulated_features() { return feature::DISK; }

	u16 read_dma() override { return 0; }
	u16 read_cs0(offs_t, u16) override { return 0; }
	u16 read_cs1(offs_t, u16) override { return 0; }
	void write_dma(u16) override { }
	void write_cs0(offs_t, u16, u16) override { }
	void write_cs1(offs_t, u16, u16) override { }
	void write_dmack(int) override { }
	void write_csel(int) override { }
	void write_dasp(int) override { }
	void write_pdiag(int) override { }

protected:
	void device_add_mconfig(machine_config &config) override;
	const tiny_rom_entry *device_rom_region() const override;
	void device_start() override { }

private:
	void frcpu_map(address_map &map);

	required_device<cpu_device> m_frcpu;
};

#endif // VEXO_DEVICES_BUS_ATA_PX320A_H
