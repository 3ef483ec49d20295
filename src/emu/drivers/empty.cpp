// The empty system: what runs when no system is named. One black screen, and
// its start shows the system selection.
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emuinfo.h"
#include "media/romentry.h"
#include "video/screen.h"

namespace {

class empty_state : public driver_device
{
public:
	empty_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	// the system's configuration
	void ___empty(machine_config &config)
	{
		screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
		screen.set_screen_type(SCREEN_TYPE_RASTER);
		screen.set_screen_update(&empty_state::screen_update, "empty_state::screen_update");
		screen.set_total_size(640, 480);
		screen.set_default_visible_area(0, 639, 0, 479);
		screen.set_refresh_rate(30);
	}

	// it searches no ROM paths
	std::vector<std::string> searchpath() const override { return { }; }

protected:
	void machine_start() override
	{
		emulator_info::display_ui_chooser(machine());
	}

private:
	u32 screen_update(screen_device &screen, bitmap_rgb32 &bitmap, const rectangle &cliprect)
	{
		(void)screen;
		bitmap.fill(rgb_t(0, 0, 0), cliprect);  // opaque black
		return 0;
	}
};

const tiny_rom_entry rom_empty[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

SYSTEM_DRIVER(___empty, 0, "2007", "Vexo", empty_state, ___empty, nullptr, empty_init, rom_empty,
		machine_flags::ROT0 | machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "No Driver Loaded", "../../../../../src/emu/drivers/empty")
