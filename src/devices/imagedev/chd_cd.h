// The CD-ROM image device: a compressed hunk image, a CD description or a
// plain image, handed to its drive as a cdrom_file view. Without a mount the
// disc comes from the ROM disk named after the owning drive.
#ifndef VEXO_DEVICES_IMAGEDEV_CHD_CD_H
#define VEXO_DEVICES_IMAGEDEV_CHD_CD_H

#include "device/device.h"
#include "device/diimage.h"

#include "cdrom.h"
#include "chd.h"

#include <functional>

DECLARE_DEVICE_TYPE(CDROM, cdrom_image_device)

class cdrom_image_device : public device_t, public device_image_interface
{
public:
	// told before the view closes, so that no holder reads a freed disc
	using release_delegate = std::function<void ()>;

	cdrom_image_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~cdrom_image_device() override;

	void set_interface(const char *interface) { m_interface = interface; }
	void set_release_callback(release_delegate callback) { m_release_callback = std::move(callback); }

	image_init_result call_load() override;
	void call_unload() override;

	iodevice_t image_type() const noexcept override { return IO_CDROM; }
	bool is_readable() const noexcept override { return true; }
	bool is_writeable() const noexcept override { return false; }
	bool is_creatable() const noexcept override { return false; }
	bool must_be_loaded() const noexcept override { return false; }
	bool is_reset_on_load() const noexcept override { return false; }
	const char *image_interface() const noexcept override { return m_interface; }
	const char *file_extensions() const noexcept override { return m_extensions; }

	// null when there is no disc; valid until the next load, unload or stop
	cdrom_file *current_cdrom() const { return m_cdrom_file; }

protected:
	void device_config_complete() override;
	void device_start() override;
	void device_stop() override;

	const software_list_loader &get_software_list_loader() const override;

private:
	void close_view();
	image_init_result open_view();

	chd_file m_own_chd;
	cdrom_file *m_cdrom_file;
	const char *m_extensions;
	const char *m_interface;
	release_delegate m_release_callback;
};

#endif // VEXO_DEVICES_IMAGEDEV_CHD_CD_H
