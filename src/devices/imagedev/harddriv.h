// The hard-disk image device: a compressed hunk image (with a difference
// file taking the writes when the image is read-only) or a raw image, bare
// or behind a 2MG or HDI header, handed to its drive as a hard_disk_file.
#ifndef VEXO_DEVICES_IMAGEDEV_HARDDRIV_H
#define VEXO_DEVICES_IMAGEDEV_HARDDRIV_H

#include "device/device.h"
#include "device/diimage.h"
#include "media/romload.h"

#include "chd.h"
#include "harddisk.h"

#include <functional>

DECLARE_DEVICE_TYPE(HARDDISK, harddisk_image_device)

class harddisk_image_device : public device_t, public device_image_interface
{
public:
	using load_delegate = std::function<image_init_result (device_image_interface &)>;
	using unload_delegate = std::function<void (device_image_interface &)>;

	harddisk_image_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~harddisk_image_device() override;

	void set_device_load(load_delegate callback) { m_load_callback = std::move(callback); }
	void set_device_unload(unload_delegate callback) { m_unload_callback = std::move(callback); }
	void set_interface(const char *interface) { m_interface = interface; }
	// the one sector size the drive serves: a disk of another is refused (0 takes any)
	void set_sector_bytes(u32 bytes) { m_sector_bytes = bytes; }

	image_init_result call_load() override;
	image_init_result call_create(int create_format, util::option_resolution *create_args) override;
	void call_unload() override;

	iodevice_t image_type() const noexcept override { return IO_HARDDISK; }
	bool is_readable() const noexcept override { return true; }
	bool is_writeable() const noexcept override { return true; }
	bool is_creatable() const noexcept override { return false; }
	bool must_be_loaded() const noexcept override { return false; }
	bool is_reset_on_load() const noexcept override { return false; }
	const char *image_interface() const noexcept override { return m_interface; }
	const char *file_extensions() const noexcept override { return "chd,hd,hdv,2mg,hdi"; }
	const util::option_guide &create_option_guide() const override;

	// null for a raw image or no disk
	chd_file *get_chd_file();
	// null when there is no disk; valid until the next load, unload or stop
	hard_disk_file *get_hard_disk_file() { return m_hard_disk_file; }
	// changes whenever the disk is replaced or released
	u32 disk_generation() const { return m_disk_generation; }
	// a failed read or write of the disk, said once for each disk mounted
	void report_fault(const char *transfer, u32 lba);
	// the file the disk is read from, a difference file with its image
	std::string disk_name() const;
	// why the device would refuse the image as its disk; empty when it takes it
	std::string refusal(chd_file &chd) const;

protected:
	void device_config_complete() override;
	void device_start() override;
	void device_stop() override;

	const software_list_loader &get_software_list_loader() const override;

private:
	void warn_if_short(chd_file &chd) const;
	// why the drive cannot serve sectors of the size; empty when it can
	std::string sector_size_refusal(u32 bytes) const;
	// false, the disk released and the reason given, when the drive cannot
	// serve the disk just opened (or none was opened)
	bool release_if_unserved(std::string &reason);
	// the file as mounted, empty for a disk of the system's own definition
	std::string mounted_name() const;
	image_init_result internal_load_hd();
	image_init_result load_raw(util::core_file &file, const u8 *header, u32 header_bytes);
	// created: what this call made, to be removed when the disk is
	// refused; failure: why a difference file could not be made
	chd_error open_disk_diff(const char *name, chd_file &source, chd_file &diff_chd, rom_load_manager::made_diff &created, std::string &failure);
	void close_disk();

	chd_file *m_current_chd;
	chd_file m_image_chd;
	chd_file m_diff_chd;
	hard_disk_file *m_hard_disk_file;
	load_delegate m_load_callback;
	unload_delegate m_unload_callback;
	const char *m_interface;
	u32 m_sector_bytes;
	u32 m_disk_generation;
	// the disk generation whose fault was said
	u32 m_fault_generation;
};

#endif // VEXO_DEVICES_IMAGEDEV_HARDDRIV_H
