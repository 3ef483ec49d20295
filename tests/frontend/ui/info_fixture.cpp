// Systems for the machine information texts that the ZN systems do not give:
// one whose only problem is its artwork, one whose devices lack a feature
// another emulates imperfectly, one that names no sound hardware but holds a
// sound chip, and one with like and unlike processors and two screens. And
// a system that is not an arcade system for the favourites of a running
// machine: two cartridge slots taking the items of the list "uicarts".
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/ioport.h"
#include "media/romentry.h"
#include "media/softlist_dev.h"
#include "video/screen.h"

#include "sound/okim6295.h"

#include "image_test_devices.h"
#include "toy_cpu.h"

DECLARE_DEVICE_TYPE(UIINFO_LACKING, uiinfo_lacking_device)
DECLARE_DEVICE_TYPE(UIINFO_IMPERFECT, uiinfo_imperfect_device)

class uiinfo_lacking_device : public device_t
{
public:
	uiinfo_lacking_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UIINFO_LACKING, tag, owner, clock)
	{
	}
	static constexpr feature_type unemulated_features() { return feature::GRAPHICS | feature::WAN; }
	static constexpr feature_type imperfect_features() { return feature::NONE; }

protected:
	void device_start() override { }
};

class uiinfo_imperfect_device : public device_t
{
public:
	uiinfo_imperfect_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UIINFO_IMPERFECT, tag, owner, clock)
	{
	}
	static constexpr feature_type unemulated_features() { return feature::NONE; }
	static constexpr feature_type imperfect_features() { return feature::GRAPHICS | feature::TIMING | feature::MEDIA; }

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(UIINFO_LACKING, uiinfo_lacking_device, "uiinfo_lacking", "Lacking Chip")
DEFINE_DEVICE_TYPE(UIINFO_IMPERFECT, uiinfo_imperfect_device, "uiinfo_imperfect", "Imperfect Chip")

namespace {

class uiinfo_state : public driver_device
{
public:
	uiinfo_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void one_screen(machine_config &config) { add_screen(config, "screen", ATTOSECONDS_PER_SECOND / 60); }

	// the imperfect device before the lacking one: the list keeps table order
	void features(machine_config &config)
	{
		one_screen(config);
		config.device_add<uiinfo_imperfect_device>("imperfect", UIINFO_IMPERFECT, 0);
		config.device_add<uiinfo_lacking_device>("lacking", UIINFO_LACKING, 0);
	}

	void sound(machine_config &config)
	{
		one_screen(config);
		config.device_add<okim6295_device>("oki", OKIM6295, 1'000'000);
	}

	// like processors at 8 MHz, others at their own clocks, three screens
	void chips(machine_config &config)
	{
		config.device_add<emu_test::toy_cpu_device>("main", emu_test::TOY_CPU, 8'000'000);
		config.device_add<emu_test::toy_cpu_device>("sub", emu_test::TOY_CPU, 44'100);
		config.device_add<emu_test::toy_cpu_device>("other", emu_test::TOY_CPU, 8'000'000);
		config.device_add<emu_test::toy_cpu_device>("cd", emu_test::TOY_CPU, 33'868'800);
		config.device_add<emu_test::toy_cpu_device>("slow", emu_test::TOY_CPU, 999);
		config.device_add<emu_test::toy_cpu_device>("kilo", emu_test::TOY_CPU, 1'000);
		add_screen(config, "left", ATTOSECONDS_PER_SECOND / 60);
		screen_device &right = add_screen(config, "right", attoseconds_t(1e18 / 57.5));
		right.set_screen_orientation(ORIENTATION_SWAP_XY);
		add_screen(config, "aux", attoseconds_t(1e18 / 59.94));
	}

	void two_carts(machine_config &config)
	{
		one_screen(config);
		config.device_add("cart1", TEST_CART, 0);
		config.device_add("cart2", TEST_CART, 0);
		dynamic_cast<software_list_device &>(config.device_add("carts", SOFTWARE_LIST, 0)).set_list_name("uicarts");
	}

	std::vector<std::string> searchpath() const override { return { }; }

private:
	screen_device &add_screen(machine_config &config, const char *tag, attoseconds_t period)
	{
		screen_device &screen = config.device_add<screen_device>(tag, SCREEN, 0);
		screen.set_screen_type(SCREEN_TYPE_RASTER);
		screen.set_screen_update(&uiinfo_state::screen_update, "uiinfo_state::screen_update");
		screen.set_total_size(320, 240);
		screen.set_default_visible_area(0, 287, 16, 239);
		screen.set_refresh_period(period);
		return screen;
	}

	u32 screen_update(screen_device &, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		bitmap.fill(rgb_t(0, 0, 0), cliprect);
		return 0;
	}
};

void construct_ioport_none(device_t &, ioport_list &, std::string &)
{
}

const tiny_rom_entry rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

SYSTEM_DRIVER(uiinfoart, 0, "2026", "Fixture", uiinfo_state, one_screen, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::REQUIRES_ARTWORK, "UI Info Artwork", __FILE__)
SYSTEM_DRIVER(uiinfofeat, 0, "2026", "Fixture", uiinfo_state, features, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "UI Info Features", __FILE__)
SYSTEM_DRIVER(uiinfosnd, 0, "2026", "Fixture", uiinfo_state, sound, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Info Sound", __FILE__)
SYSTEM_DRIVER(uiinfochips, 0, "2026", "Fixture", uiinfo_state, chips, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Info Chips", __FILE__)
SYSTEM_DRIVER(uifavcart, 0, "2026", "Fixture", uiinfo_state, two_carts, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_CONSOLE, "UI Favourites Cartridges", __FILE__)
