// The media a system cannot start without: the machine manager lists, in
// tree order, the devices that must be loaded and whose image option is
// empty.
#include "frontend_fixture.h"

#include "luaengine.h"
#include "vexomain.h"

#include "device/diimage.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/machine.h"

#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

DECLARE_DEVICE_TYPE(FXMAND_OPTIONAL_CART, optional_cart_device)
DECLARE_DEVICE_TYPE(FXMAND_NEEDED_CART, needed_cart_device)

// a cartridge slot, mandatory or not
class mandatory_slot_device : public device_t, public device_image_interface
{
public:
	mandatory_slot_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, type, tag, owner, clock)
		, device_image_interface(mconfig, *this)
	{
	}

	iodevice_t image_type() const noexcept override { return IO_CARTRIDGE; }
	bool is_readable() const noexcept override { return true; }
	bool is_writeable() const noexcept override { return false; }
	bool is_creatable() const noexcept override { return false; }
	bool must_be_loaded() const noexcept override { return m_mandatory; }
	bool is_reset_on_load() const noexcept override { return false; }
	const char *file_extensions() const noexcept override { return "bin"; }

protected:
	void device_start() override { }

	bool m_mandatory = false;
};

class optional_cart_device : public mandatory_slot_device
{
public:
	optional_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class needed_cart_device : public mandatory_slot_device
{
public:
	needed_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

optional_cart_device::optional_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: mandatory_slot_device(mconfig, FXMAND_OPTIONAL_CART, tag, owner, clock)
{
}

needed_cart_device::needed_cart_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: mandatory_slot_device(mconfig, FXMAND_NEEDED_CART, tag, owner, clock)
{
	m_mandatory = true;
}

DEFINE_DEVICE_TYPE(FXMAND_OPTIONAL_CART, optional_cart_device, "fxmand_optional", "Fixture Optional Cartridge")
DEFINE_DEVICE_TYPE(FXMAND_NEEDED_CART, needed_cart_device, "fxmand_needed", "Fixture Needed Cartridge")

// cartridge1 needed, cartridge2 not, cartridge3 and cartridge4 needed
class mandatory_state : public driver_device
{
public:
	using driver_device::driver_device;

	void configure(machine_config &config)
	{
		config.device_add("first", FXMAND_NEEDED_CART, 0);
		config.device_add("spare", FXMAND_OPTIONAL_CART, 0);
		config.device_add("second", FXMAND_NEEDED_CART, 0);
		config.device_add("third", FXMAND_NEEDED_CART, 0);
	}
};

} // anonymous namespace

SYSTEM_DRIVER(fxmand, 0, "1996", "Fixture", mandatory_state, configure, nullptr, empty_init, nullptr,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Fixture Media", __FILE__)

namespace {

TEST(MissingMandatoryImages, lists_needed_empty_devices_in_tree_order)
{
	vexo_test::temp_dir folder("mandatory");
	emu_options options;
	frontend_test::point_options_at(options, folder.path());
	frontend_test::scripted_osd osd;
	std::unique_ptr<vexo_machine_manager> manager(vexo_machine_manager::instance(options, osd));

	// no machine, nothing missing
	EXPECT_TRUE(manager->missing_mandatory_images().empty());

	options.set_system_name("fxmand");
	options.image_option("cartridge3").specify(std::string("given.bin"), false);
	machine_config config(driver_fxmand, options);
	running_machine machine(config, *manager);
	manager->set_machine(&machine);

	std::vector<std::string> missing;
	for (const std::string &name : manager->missing_mandatory_images())
		missing.push_back(name);
	EXPECT_EQ((std::vector<std::string>{ "cartridge1", "cartridge4" }), missing);
	manager->set_machine(nullptr);
}

} // anonymous namespace
