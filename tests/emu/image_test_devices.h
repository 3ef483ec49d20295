// Media devices for the tests of file names and options: a cartridge slot
// device ("cartridge"/"cart") that takes parts of interface "testcart", and
// a fixed internal drive the user cannot load.
#ifndef VEXO_TESTS_EMU_IMAGE_TEST_DEVICES_H
#define VEXO_TESTS_EMU_IMAGE_TEST_DEVICES_H

#include "device.h"
#include "diimage.h"

DECLARE_DEVICE_TYPE(TEST_CART, test_cart_device)
DECLARE_DEVICE_TYPE(TEST_INTERNAL_DRIVE, test_internal_drive_device)

class test_cart_device : public device_t, public device_image_interface
{
public:
	test_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	const char *image_type_name() const noexcept override { return "cartridge"; }
	const char *image_brief_type_name() const noexcept override { return "cart"; }
	const char *image_interface() const noexcept override { return "testcart"; }

protected:
	void device_start() override { }
};

class test_internal_drive_device : public device_t, public device_image_interface
{
public:
	test_internal_drive_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	const char *image_type_name() const noexcept override { return "harddisk"; }
	const char *image_brief_type_name() const noexcept override { return "hard"; }
	bool user_loadable() const noexcept override { return false; }

protected:
	void device_start() override { }
};

#endif // VEXO_TESTS_EMU_IMAGE_TEST_DEVICES_H
