// The VIA VT83C461 IDE controller: the 32-bit controller with the chip's
// configuration register file, which is storage only.
#ifndef VEXO_DEVICES_MACHINE_VT83C461_H
#define VEXO_DEVICES_MACHINE_VT83C461_H

#include "idectrl.h"

DECLARE_DEVICE_TYPE(VT83C461, vt83c461_device)

class vt83c461_device : public ide_controller_32_device
{
public:
	vt83c461_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	u32 read_config(offs_t offset);
	void write_config(offs_t offset, u32 data);

protected:
	void device_start() override;

private:
	u8 m_config_unknown;
	u8 m_config_register[16];
	u8 m_config_register_num;
};

#endif // VEXO_DEVICES_MACHINE_VT83C461_H
