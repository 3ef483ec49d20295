// The ATA card interface every device on an ATA bus carries, the connector
// that holds one such card, and the list of cards a connector offers.
#ifndef VEXO_DEVICES_BUS_ATA_ATADEV_H
#define VEXO_DEVICES_BUS_ATA_ATADEV_H

#include "device/devcb.h"
#include "device/device.h"
#include "device/dislot.h"
#include "memory/emumem.h"

// The bus reaches a card through these ten operations and binds its four
// outputs at start. Lines and pins carry 1 for asserted.
class device_ata_interface : public device_interface
{
public:
	virtual u16 read_dma() = 0;
	virtual u16 read_cs0(offs_t offset, u16 mem_mask = 0xffff) = 0;
	virtual u16 read_cs1(offs_t offset, u16 mem_mask = 0xffff) = 0;
	virtual void write_dma(u16 data) = 0;
	virtual void write_cs0(offs_t offset, u16 data, u16 mem_mask = 0xffff) = 0;
	virtual void write_cs1(offs_t offset, u16 data, u16 mem_mask = 0xffff) = 0;
	virtual void write_dmack(int state) = 0;
	// 0: device 0, 1: device 1
	virtual void write_csel(int state) = 0;
	virtual void write_dasp(int state) = 0;
	virtual void write_pdiag(int state) = 0;

	devcb_write_line irq_out;
	devcb_write_line dmarq_out;
	devcb_write_line dasp_out;
	devcb_write_line pdiag_out;

protected:
	device_ata_interface(const machine_config &mconfig, device_t &device);
};

DECLARE_DEVICE_TYPE(ATA_SLOT, ata_slot_device)

class ata_slot_device : public device_t, public device_single_card_slot_interface<device_ata_interface>
{
public:
	ata_slot_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	// null when the slot is empty
	device_ata_interface *ata_card() const { return m_ata_card; }

protected:
	void device_config_complete() override;
	void device_start() override;

private:
	device_ata_interface *m_ata_card;
};

void ata_devices(device_slot_interface &slot);

#endif // VEXO_DEVICES_BUS_ATA_ATADEV_H
