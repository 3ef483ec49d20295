// The device-image token of file name templates, and the state folder
// names built on it.
#include "emu_test_support.h"

#include "image_test_devices.h"
#include "imagetoken.h"

#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <string>

using emu_test::mini_machine;

namespace {

// one cartridge, with game.bin mounted or not, and a drive beside it
class token_machine
{
public:
	// Builds the machine first and mounts afterwards, since the cartridge has to exist before load
	// can be called on it. Only cart1 ever gets game.bin; further cartridges start empty.
	explicit token_machine(bool mounted, int carts = 1)
		: m_machine([carts] (machine_config &config, device_t &)
			{
				// The drive is an image device too, and it stays empty, so a template naming it
				// finds nothing to expand.
				config.device_add("hdd", TEST_INTERNAL_DRIVE, 0);
				for (int i = 1; i <= carts; ++i)
					config.device_add(("cart" + std::to_string(i)).c_str(), TEST_CART, 0);
			})
	{
		if (mounted)
		{
			EXPECT_EQ(osd_file::error::NONE, cart("cart1").load(m_dir.write("game.bin", "data")));
		}
	}

	test_cart_device &cart(const char *tag) { return m_machine.device<test_cart_device>(tag); }
	running_machine &machine() { return m_machine.machine(); }
	const vexo_test::temp_dir &dir() const { return m_dir; }

private:
	// Declared ahead of the machine so that it is destroyed after it: the folder outlives the
	// devices that have its files open.
	vexo_test::temp_dir m_dir;
	mini_machine m_machine;
};

struct token_case
{
	const char *templ;
	bool mounted;
	const char *expected;
};

// Only the token is replaced, by the image's file name without its extension, and %g is left for
// the caller. Text after the last dot is cut even when the dot sits in a folder name:
// "a.b/%d_cart" becomes "a", which holds no token and comes back as it is.
TEST(ImageToken, ExpandsTheDeviceNameAfterTheTokenOnly)
{
	token_case const cases[] = {
		{ "%g", true, "%g" },
		{ "%g/%d_cart", true, "%g/game" },
		{ "%g/%d_cart", false, "FALLBACK" },
		// the name of the device elsewhere in the template stays
		{ "cart/%d_cart", true, "cart/game" },
		{ "%d_cart/cart%i", true, "game/cart%i" },
		// the device name ends at the next "/" or "%"
		{ "%g/%d_cart%i", true, "%g/game%i" },
		{ "%g/%d_cart/%d_cart", true, "FALLBACK" },
		{ "%g/%d_carts", true, "FALLBACK" },
		{ "%g/%d_hard", true, "FALLBACK" },
		{ "%g/%d_", true, "FALLBACK" },
		// the extension goes wherever the last dot stands
		{ "states/%g.old", true, "states/%g" },
		{ "%g/%d_cart.png", true, "%g/game" },
		{ "a.b/%d_cart", true, "a" },
		{ "", true, "" },
	};
	token_machine mounted(true);
	token_machine empty(false);
	for (const token_case &c : cases)
	{
		running_machine &machine = c.mounted ? mounted.machine() : empty.machine();
		EXPECT_EQ(c.expected, expand_image_token(machine, c.templ, "FALLBACK")) << c.templ << (c.mounted ? " mounted" : " empty");
	}
}

// With two cartridges the names gain a number, so plain "cart" matches neither device and gives
// the fallback even though cart2 is mounted.
TEST(ImageToken, NamesOfSeveralCartridgesCarryTheirIndex)
{
	token_machine machine(false, 2);
	EXPECT_EQ("cart1", machine.cart("cart1").brief_instance_name());
	EXPECT_EQ("cartridge2", machine.cart("cart2").instance_name());
	ASSERT_EQ(osd_file::error::NONE, machine.cart("cart2").load(machine.dir().write("second.rom", "x")));
	EXPECT_EQ("%g/second", expand_image_token(machine.machine(), "%g/%d_cart2", "%g"));
	EXPECT_EQ("%g", expand_image_token(machine.machine(), "%g/%d_cart1", "%g"));
	EXPECT_EQ("%g", expand_image_token(machine.machine(), "%g/%d_cart", "%g"));
}

// A null or empty template acts like "%g". When the token cannot be expanded the whole template
// gives way to "%g", so "%g/%d_cart" on an empty slot yields "testsys" and not "testsys/".
TEST(ImageToken, StateFolderNamesFillInTheSystem)
{
	token_case const cases[] = {
		{ nullptr, true, "testsys" },
		{ "", true, "testsys" },
		{ "%g", true, "testsys" },
		{ "%g/%d_cart", true, "testsys/game" },
		{ "%g/%d_cart", false, "testsys" },
		{ "cart/%d_cart", true, "cart/game" },
		{ "%g/%d_cart/%d_cart", true, "testsys" },
		{ "states/%g.old", true, "states/testsys" },
		{ "%g.sta", true, "testsys" },
		{ "%g-%g", true, "testsys-testsys" },
	};
	token_machine mounted(true);
	token_machine empty(false);
	for (const token_case &c : cases)
	{
		running_machine &machine = c.mounted ? mounted.machine() : empty.machine();
		EXPECT_EQ(c.expected, machine.get_statename(c.templ)) << (c.templ ? c.templ : "(null)");
	}
}

} // namespace
