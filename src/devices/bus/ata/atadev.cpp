/*
 * Once configuration is complete, the slot looks up the plugged card's ATA interface and keeps the
 * pointer that ata_card() hands out.
 */
#include "atadev.h"

#include "atapicdr.h"
#include "idehd.h"
#include "px320a.h"

device_ata_interface::device_ata_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "ata")
	, irq_out(device)
	, dmarq_out(device)
	, dasp_out(device)
	, pdiag_out(device)
{
	(void)mconfig;
}

DEFINE_DEVICE_TYPE(ATA_SLOT, ata_slot_device, "ata_slot", "ATA Connector")

ata_slot_device::ata_slot_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, ATA_SLOT, tag, owner, clock)
	, device_single_card_slot_interface<device_ata_interface>(mconfig, *this)
	, m_ata_card(nullptr)
{
}

void ata_slot_device::device_config_complete()
{
	// The cast also gives null for a card that does not carry the ATA interface, so a null here
	// does not prove the slot empty.
	m_ata_card = dynamic_cast<device_ata_interface *>(get_card_device());
}

void ata_slot_device::device_start()
{
}

void ata_devices(device_slot_interface &slot)
{
	slot.option_add("hdd", IDE_HARDDISK);
	slot.option_add("cdrom", ATAPI_CDROM);
	slot.option_add("px320a", PX320A);
}
