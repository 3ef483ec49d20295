// Media devices for the tests.
#include "image_test_devices.h"

#include <cstring>

namespace {

// bytes call_load reads through the file table
constexpr std::size_t HEAD_BYTES = 4;

// The five flags are, in order, readable, writeable, creatable, must be loaded and reset on load.
// This row alone names an interface, so "testcart" is what ties software parts to a device here;
// the others pass a null interface.
constexpr test_image_traits CART_TRAITS{ IO_CARTRIDGE, true, false, false, false, false, "bin,rom", "testcart" };
constexpr test_image_traits HARDDISK_TRAITS{ IO_HARDDISK, true, true, false, false, false, "chd,hd", nullptr };
constexpr test_image_traits CDROM_TRAITS{ IO_CDROM, true, false, false, false, false, "chd,cue,iso", nullptr };
constexpr test_image_traits FLOPPY_TRAITS{ IO_FLOPPYDISK, true, true, true, false, false, "mfi,dsk", nullptr };
constexpr test_image_traits CASSETTE_TRAITS{ IO_CASSETTE, true, true, true, false, false, "wav", nullptr };
// The printer is the one medium that cannot be read, only written and created.
constexpr test_image_traits PRINTER_TRAITS{ IO_PRINTOUT, false, true, true, false, false, "prn", nullptr };
constexpr test_image_traits MANDATORY_TRAITS{ IO_CARTRIDGE, true, false, false, true, false, "bin", nullptr };
constexpr test_image_traits RESET_TRAITS{ IO_CARTRIDGE, true, false, false, false, true, "bin", nullptr };

} // anonymous namespace

// Both bases are built on the same object, device_t first because the interface is handed *this as
// its device. The traits are copied into the device, and the virtual queries of the class answer
// from that copy.
test_image_device::test_image_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, const test_image_traits &traits)
	: device_t(mconfig, type, tag, owner, clock)
	, device_image_interface(mconfig, *this)
	, m_traits(traits)
{
}

// Shared ending of call_load and call_create. The message is passed on only for FAIL, so a
// fail_message left set does no harm while result is PASS, and a FAIL without a message reports no
// error text from here.
image_init_result test_image_device::answer()
{
	if ((result == image_init_result::FAIL) && fail_message)
		seterror(IMAGE_ERROR_INVALID_IMAGE, fail_message);
	return result;
}

image_init_result test_image_device::call_load()
{
	// Counted before the answer is chosen, so a load that is made to fail still shows up in the
	// count.
	++loads;
	// Resets what an earlier load left: when nothing is loaded, head ends up as four zero bytes,
	// not as stale data.
	head.assign(HEAD_BYTES, 0);
	if (is_loaded())
	{
		// With two base classes the device pointer and the interface pointer can differ, and a
		// void pointer loses the type that would adjust it. The handle must therefore come from
		// io_handle.
		void *const handle = io_handle();
		image_ioprocs.seekproc(handle, 0, SEEK_SET);
		// head shrinks to the count that was read, so an image shorter than four bytes leaves a
		// shorter vector.
		head.resize(image_ioprocs.readproc(handle, head.data(), head.size()));
		// Puts the position back at the start, so the peek leaves no trace for later readers.
		image_ioprocs.seekproc(handle, 0, SEEK_SET);
	}
	return answer();
}

image_init_result test_image_device::call_create(int format_index, util::option_resolution *create_args)
{
	(void)create_args;
	++creates;
	last_create_format = format_index;
	// Writes the three characters of "NEW" without the terminating zero. This happens before
	// answer is asked, so a creation that is made to fail has still written its header.
	image_ioprocs.writeproc(io_handle(), CREATED_HEADER, std::strlen(CREATED_HEADER));
	return answer();
}

test_cart_device::test_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: test_image_device(mconfig, TEST_CART, tag, owner, clock, CART_TRAITS)
{
}

test_harddisk_device::test_harddisk_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: test_harddisk_device(mconfig, TEST_HARDDISK, tag, owner, clock)
{
}

// Takes the type as a parameter so that the internal drive can reuse the traits and the format
// under its own device type.
test_harddisk_device::test_harddisk_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: test_image_device(mconfig, type, tag, owner, clock, HARDDISK_TRAITS)
{
	add_format("chd", "Compressed hard disk", "chd", "");
}

test_internal_drive_device::test_internal_drive_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: test_harddisk_device(mconfig, TEST_INTERNAL_DRIVE, tag, owner, clock)
{
	// Apart from its device type, this is the only thing that sets the internal drive apart from
	// the plain hard disk.
	set_user_loadable(false);
}

test_cdrom_device::test_cdrom_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: test_image_device(mconfig, TEST_CDROM, tag, owner, clock, CDROM_TRAITS)
{
	add_format("chdcd", "Compressed CD-ROM", "chd", "");
}

test_floppy_device::test_floppy_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: test_image_device(mconfig, TEST_FLOPPY, tag, owner, clock, FLOPPY_TRAITS)
{
	add_format("mfi", "Flux image", "mfi", "");
	add_format("dsk", "Sector image", "dsk,img", "");
}

test_cassette_device::test_cassette_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: test_image_device(mconfig, TEST_CASSETTE, tag, owner, clock, CASSETTE_TRAITS)
{
	add_format("wav", "Wave file", "wav", "");
}

test_printer_device::test_printer_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: test_image_device(mconfig, TEST_PRINTER, tag, owner, clock, PRINTER_TRAITS)
{
}

test_mandatory_cart_device::test_mandatory_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: test_image_device(mconfig, TEST_MANDATORY_CART, tag, owner, clock, MANDATORY_TRAITS)
{
}

test_reset_cart_device::test_reset_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: test_image_device(mconfig, TEST_RESET_CART, tag, owner, clock, RESET_TRAITS)
{
}

DEFINE_DEVICE_TYPE(TEST_CART, test_cart_device, "test_cart", "Test Cartridge")
DEFINE_DEVICE_TYPE(TEST_HARDDISK, test_harddisk_device, "test_harddisk", "Test Hard Disk")
DEFINE_DEVICE_TYPE(TEST_INTERNAL_DRIVE, test_internal_drive_device, "test_hdd", "Test Internal Drive")
DEFINE_DEVICE_TYPE(TEST_CDROM, test_cdrom_device, "test_cdrom", "Test CD-ROM Drive")
DEFINE_DEVICE_TYPE(TEST_FLOPPY, test_floppy_device, "test_floppy", "Test Floppy Drive")
DEFINE_DEVICE_TYPE(TEST_CASSETTE, test_cassette_device, "test_cassette", "Test Cassette Deck")
DEFINE_DEVICE_TYPE(TEST_PRINTER, test_printer_device, "test_printer", "Test Printer")
DEFINE_DEVICE_TYPE(TEST_MANDATORY_CART, test_mandatory_cart_device, "test_mcart", "Test Mandatory Cartridge")
DEFINE_DEVICE_TYPE(TEST_RESET_CART, test_reset_cart_device, "test_rcart", "Test Reset Cartridge")
