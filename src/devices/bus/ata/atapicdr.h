// The ATAPI CD-ROM drives: the packet layer over the multimedia command set,
// a CD-ROM image for the disc and a CD audio player, with the no-disc and
// changed-disc conditions a drive reports before running a command. The
// fixed drive has its disc from power-on and never reports it changed.
#ifndef VEXO_DEVICES_BUS_ATA_ATAPICDR_H
#define VEXO_DEVICES_BUS_ATA_ATAPICDR_H

#include "atapihle.h"

#include "machine/t10mmc.h"

DECLARE_DEVICE_TYPE(ATAPI_CDROM, atapi_cdrom_device)
DECLARE_DEVICE_TYPE(ATAPI_FIXED_CDROM, atapi_fixed_cdrom_device)

class atapi_cdrom_device : public atapi_hle_device, public t10mmc
{
public:
	atapi_cdrom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

	cdrom_image_device &image() const { return *m_image; }
	cdda_device &cdda() const { return *m_cdda; }
	bool media_change() const { return m_media_change; }

protected:
	atapi_cdrom_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_add_mconfig(machine_config &config) override;
	void device_start() override;
	void device_reset() override;

	void process_buffer() override;
	void perform_diagnostic() override;
	// the identify words are built once at start
	void identify_packet_device() override { }
	void ExecCommand() override;

	bool m_media_change;
};

class atapi_fixed_cdrom_device : public atapi_cdrom_device
{
public:
	atapi_fixed_cdrom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

protected:
	void device_reset() override;
};

#endif // VEXO_DEVICES_BUS_ATA_ATAPICDR_H
