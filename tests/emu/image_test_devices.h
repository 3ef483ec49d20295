// Media devices for the tests, one per kind of medium the image tests need:
// a cartridge slot that takes parts of interface "testcart" (read only), a
// hard disk and a fixed internal one the user cannot load, a CD-ROM drive
// (read only, never hashed), a floppy drive and a cassette deck (creatable,
// with formats, read and written through the format code's file table), a
// printer (created when missing), a cartridge the system cannot start
// without and one whose mount takes a hard reset. Each records what the
// core asked of it. Cartridges, floppies and cassettes mount software parts
// as files, hard disks and CD-ROMs as ROM regions.
#ifndef VEXO_TESTS_EMU_IMAGE_TEST_DEVICES_H
#define VEXO_TESTS_EMU_IMAGE_TEST_DEVICES_H

#include "device/device.h"
#include "device/diimage.h"
#include "media/softlist_dev.h"

#include <string>
#include <vector>

DECLARE_DEVICE_TYPE(TEST_CART, test_cart_device)
DECLARE_DEVICE_TYPE(TEST_HARDDISK, test_harddisk_device)
DECLARE_DEVICE_TYPE(TEST_INTERNAL_DRIVE, test_internal_drive_device)
DECLARE_DEVICE_TYPE(TEST_CDROM, test_cdrom_device)
DECLARE_DEVICE_TYPE(TEST_FLOPPY, test_floppy_device)
DECLARE_DEVICE_TYPE(TEST_CASSETTE, test_cassette_device)
DECLARE_DEVICE_TYPE(TEST_PRINTER, test_printer_device)
DECLARE_DEVICE_TYPE(TEST_MANDATORY_CART, test_mandatory_cart_device)
DECLARE_DEVICE_TYPE(TEST_RESET_CART, test_reset_cart_device)

// what a kind of medium can do
struct test_image_traits
{
	iodevice_t type;
	bool readable;
	bool writeable;
	bool creatable;
	bool must_be_loaded;
	bool reset_on_load;
	const char *extensions;
	const char *interface;
};

class test_image_device : public device_t, public device_image_interface
{
public:
	// call_load and call_create answer this, with a message when one is given
	image_init_result result = image_init_result::PASS;
	const char *fail_message = nullptr;
	u32 header_length = 0;
	// set before the configuration completes
	const char *custom_name = nullptr;
	const char *custom_brief_name = nullptr;

	int loads = 0;
	int creates = 0;
	int unloads = 0;
	int last_create_format = -1;
	// the first bytes call_load read through the format code's file table
	std::vector<u8> head;

	image_init_result call_load() override;
	image_init_result call_create(int format_index, util::option_resolution *create_args) override;
	void call_unload() override { ++unloads; }
	u32 unhashed_header_length() const noexcept override { return header_length; }
	iodevice_t image_type() const noexcept override { return m_traits.type; }
	bool is_readable() const noexcept override { return m_traits.readable; }
	bool is_writeable() const noexcept override { return m_traits.writeable; }
	bool is_creatable() const noexcept override { return m_traits.creatable; }
	bool must_be_loaded() const noexcept override { return m_traits.must_be_loaded; }
	bool is_reset_on_load() const noexcept override { return m_traits.reset_on_load; }
	const char *image_interface() const noexcept override { return m_traits.interface; }
	const char *file_extensions() const noexcept override { return m_traits.extensions; }
	const char *custom_instance_name() const noexcept override { return custom_name; }
	const char *custom_brief_instance_name() const noexcept override { return custom_brief_name; }

	// what creating writes, through the file table
	static constexpr char CREATED_HEADER[] = "NEW";

	// the format code's handle is the interface, not the device
	void *io_handle() { return static_cast<device_image_interface *>(this); }

protected:
	test_image_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, const test_image_traits &traits);

	void device_start() override { }

private:
	image_init_result answer();

	test_image_traits m_traits;
};

class test_cart_device : public test_image_device
{
public:
	test_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	const software_list_loader &get_software_list_loader() const override { return image_software_list_loader::instance(); }
};

class test_harddisk_device : public test_image_device
{
public:
	test_harddisk_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	const software_list_loader &get_software_list_loader() const override { return rom_software_list_loader::instance(); }

protected:
	test_harddisk_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);
};

class test_internal_drive_device : public test_harddisk_device
{
public:
	test_internal_drive_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class test_cdrom_device : public test_image_device
{
public:
	test_cdrom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	const software_list_loader &get_software_list_loader() const override { return rom_software_list_loader::instance(); }
};

class test_floppy_device : public test_image_device
{
public:
	test_floppy_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	const software_list_loader &get_software_list_loader() const override { return image_software_list_loader::instance(); }
};

class test_cassette_device : public test_image_device
{
public:
	test_cassette_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	const software_list_loader &get_software_list_loader() const override { return image_software_list_loader::instance(); }
};

class test_printer_device : public test_image_device
{
public:
	test_printer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class test_mandatory_cart_device : public test_image_device
{
public:
	test_mandatory_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class test_reset_cart_device : public test_image_device
{
public:
	test_reset_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

#endif // VEXO_TESTS_EMU_IMAGE_TEST_DEVICES_H
