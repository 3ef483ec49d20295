// The ATA disk command set over two sector operations, and the IDE hard
// disk that serves it from its hard-disk image.
#ifndef VEXO_DEVICES_BUS_ATA_IDEHD_H
#define VEXO_DEVICES_BUS_ATA_IDEHD_H

#include "atahle.h"

#include "imagedev/harddriv.h"

#include "device/devfind.h"

class ata_mass_storage_device : public ata_hle_device
{
public:
	// configuration: 34-byte password blocks (none by default) and extra time per READ DMA sector
	void set_master_password(const u8 *password) { m_master_password = password; }
	void set_user_password(const u8 *password) { m_user_password = password; }
	void set_dma_transfer_time(const attotime &time) { m_dma_transfer_time = time; }

protected:
	ata_mass_storage_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	void device_start() override;

	void soft_reset() override;
	void process_command() override;
	void finished_command() override;
	int sector_length() override { return 512; }
	void process_buffer() override;
	void fill_buffer() override;
	bool is_ready() override { return true; }
	void perform_diagnostic() override;
	void signature() override;

	virtual int read_sector(u32 lba, void *buffer) = 0;
	virtual int write_sector(u32 lba, const void *buffer) = 0;
	virtual attotime seek_time();
	virtual u32 lba_address();

	void ide_build_identify_device();
	// the geometry a drive takes from its disk
	void set_geometry(u32 cylinders, u32 heads, u32 sectors);
	u64 total_sectors() const { return u64(m_num_cylinders) * m_num_heads * m_num_sectors; }

	enum
	{
		IDE_COMMAND_RECALIBRATE = 0x10,
		IDE_COMMAND_READ_SECTORS = 0x20,
		IDE_COMMAND_READ_SECTORS_NORETRY = 0x21,
		IDE_COMMAND_WRITE_SECTORS = 0x30,
		IDE_COMMAND_WRITE_SECTORS_NORETRY = 0x31,
		IDE_COMMAND_VERIFY_SECTORS = 0x40,
		IDE_COMMAND_VERIFY_SECTORS_NORETRY = 0x41,
		IDE_COMMAND_SEEK = 0x70,
		IDE_COMMAND_SET_CONFIG = 0x91,
		IDE_COMMAND_READ_MULTIPLE = 0xc4,
		IDE_COMMAND_WRITE_MULTIPLE = 0xc5,
		IDE_COMMAND_SET_BLOCK_COUNT = 0xc6,
		IDE_COMMAND_READ_DMA = 0xc8,
		IDE_COMMAND_WRITE_DMA = 0xca,
		IDE_COMMAND_IDLE = 0xe3,
		IDE_COMMAND_IDENTIFY_DEVICE = 0xec,
		IDE_COMMAND_SECURITY_UNLOCK = 0xf2,
		IDE_COMMAND_SECURITY_DISABLE_PASSWORD = 0xf6,
		IDE_COMMAND_READ_NATIVE_MAX_ADDRESS = 0xf8,
		IDE_COMMAND_SET_MAX_ADDRESS = 0xf9
	};

	enum
	{
		IDE_ERROR_IDNF = 0x10,
		IDE_ERROR_BAD_SECTOR = 0x80
	};

	int m_can_identify_device;
	u32 m_num_cylinders;
	u32 m_num_sectors;
	u32 m_num_heads;

private:
	bool is_locked() const { return m_master_password_enable || m_user_password_enable; }
	// a CHS address outside the geometry: the transfer ends with IDNF
	bool address_valid() const;
	void read_first_sector();
	void next_sector();
	void security_error();
	void finished_read();
	void finished_write();
	// moves the sector at the registers' address and steps them; false when
	// the command ends there (IDNF outside the geometry, or a failing disk)
	bool transfer_sector(bool write);

	u32 m_cur_lba;
	u16 m_block_count;
	u16 m_sectors_until_int;
	u8 m_master_password_enable;
	u8 m_user_password_enable;
	const u8 *m_master_password;
	const u8 *m_user_password;
	attotime m_dma_transfer_time;
};

DECLARE_DEVICE_TYPE(IDE_HARDDISK, ide_hdd_device)

class ide_hdd_device : public ata_mass_storage_device
{
public:
	ide_hdd_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);

protected:
	void device_add_mconfig(machine_config &config) override;
	void device_start() override;
	void device_reset() override;
	void device_post_load() override;

	u8 calculate_status() override;
	int read_sector(u32 lba, void *buffer) override;
	int write_sector(u32 lba, const void *buffer) override;

private:
	int transferred(bool done, const char *transfer, u32 lba);
	// the disk as the image holds it now: a load or unload between resets
	// never leaves the drive with a closed one
	hard_disk_file *disk() { return m_image->get_hard_disk_file(); }

	// the image's disk generation the geometry and identify block come from
	u32 m_identified_generation;
	required_device<harddisk_image_device> m_image;
	emu_timer *m_index_timer;
};

#endif // VEXO_DEVICES_BUS_ATA_IDEHD_H
