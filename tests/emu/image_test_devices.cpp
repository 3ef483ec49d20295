// Media devices for the tests.
#include "image_test_devices.h"

test_cart_device::test_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, TEST_CART, tag, owner, clock)
	, device_image_interface(mconfig, *this)
{
}

test_internal_drive_device::test_internal_drive_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, TEST_INTERNAL_DRIVE, tag, owner, clock)
	, device_image_interface(mconfig, *this)
{
}

DEFINE_DEVICE_TYPE(TEST_CART, test_cart_device, "test_cart", "Test Cartridge")
DEFINE_DEVICE_TYPE(TEST_INTERNAL_DRIVE, test_internal_drive_device, "test_hdd", "Test Internal Drive")
