// The empty system: its record, its one screen, and its start, which asks
// the frontend for the system selection.
#include "emu_test_support.h"

#include "machine/drivenum.h"
#include "video/screen.h"

#include "bitmap.h"

#include <gtest/gtest.h>

#include <cstring>

// Declared at global scope: inside the anonymous namespace the same line would declare a different
// object.
extern const game_driver driver____empty;

namespace {

TEST(EmptySystem, Record)
{
	const game_driver &empty = driver____empty;
	EXPECT_STREQ("___empty", empty.name);
	EXPECT_STREQ("___empty", empty.type.shortname());
	EXPECT_STREQ("No Driver Loaded", empty.type.fullname());
	EXPECT_STREQ("../../../../../src/emu/drivers/empty", empty.type.source());
	EXPECT_STREQ("0", empty.parent);
	EXPECT_STREQ("2007", empty.year);
	EXPECT_STREQ("Vexo", empty.manufacturer);
	EXPECT_EQ(0x2008U, u32(empty.flags));
	EXPECT_EQ(nullptr, empty.ipt);
	EXPECT_EQ(nullptr, empty.compatible_with);
	EXPECT_EQ(nullptr, empty.default_layout);
	ASSERT_NE(nullptr, empty.rom);
	// The ROM list exists but holds nothing except its end marker.
	EXPECT_EQ(ROMENTRYTYPE_END, empty.rom[0].type());
	ASSERT_NE(nullptr, empty.machine_creator);
	ASSERT_NE(nullptr, empty.driver_init);
	// The addresses are compared, so the list must hold this very record and not an equal copy.
	EXPECT_EQ(&empty, &driver_list::driver(std::size_t(driver_list::find("___empty"))));
}

TEST(EmptySystem, OneBlackRasterScreenAndTheSelectionAtStart)
{
	emu_options options;
	machine_config config(driver____empty, options);
	device_t &root = config.root_device();
	EXPECT_TRUE(root.searchpath().empty());
	ASSERT_EQ(1, root.subdevices().count());

	screen_device *const screen = config.device<screen_device>("screen");
	ASSERT_NE(nullptr, screen);
	EXPECT_EQ(0U, screen->clock());
	EXPECT_EQ(SCREEN_TYPE_RASTER, screen->screen_type());
	EXPECT_EQ(640, screen->width());
	EXPECT_EQ(480, screen->height());
	// Rectangle bounds are inclusive, so 640 by 480 pixels end at 639 and 479.
	EXPECT_EQ(rectangle(0, 639, 0, 479), screen->visible_area());
	// One second is 10^18 attoseconds; divided by 30 and rounded down this is the period of 30 Hz.
	EXPECT_EQ(33'333'333'333'333'333LL, screen->refresh_attoseconds());
	EXPECT_STREQ("empty_state::screen_update", screen->screen_update_rgb32().name());

	std::vector<running_machine *> &requests = emu_test::ui_chooser_requests();
	// The list outlives single tests. Clearing it first makes the count below belong to this
	// start, and clearing it at the end drops the pointer to a machine that no longer exists.
	requests.clear();
	{
		emu_test::null_osd osd;
		machine_manager manager(options, osd);
		running_machine machine(config, manager);
		emu_test::machine_access::start(machine);
		ASSERT_EQ(1U, requests.size());
		EXPECT_EQ(&machine, requests[0]);

		// the clip area turns opaque black, the rest stays
		bitmap_rgb32 bitmap(8, 6);
		bitmap.fill(0x12345678, bitmap.cliprect());
		// Covers columns 2 to 5 and rows 1 to 3, 12 of the 48 pixels, leaving a border on each
		// side to show any drawing outside it.
		rectangle const clip(2, 5, 1, 3);
		EXPECT_EQ(0U, screen->screen_update_rgb32()(*screen, bitmap, clip));
		for (int y = 0; y < 6; ++y)
		{
			for (int x = 0; x < 8; ++x)
				EXPECT_EQ(clip.contains(x, y) ? 0xff000000U : 0x12345678U, bitmap.pix(y, x)) << x << "," << y;
		}
		emu_test::machine_access::stop(machine);
	}
	requests.clear();
}

} // anonymous namespace
