// The graphics interface: decoding a table into element sets, the palette it
// needs, and the checks of the table against the ROM regions.
#include "emu_test_support.h"
#include "validity_capture.h"

#include "device/digfx.h"
#include "device/dipalette.h"
#include "video/drawgfx.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using emu_test::mini_machine;
using vexo_test::fatal_text;

namespace {

// Both types are declared ahead of the classes because each constructor passes its type to
// device_t; the matching definitions can only follow once the classes are complete.
DECLARE_DEVICE_TYPE(TEST_GFX_PALETTE, gfx_palette_device)
DECLARE_DEVICE_TYPE(TEST_GFX, gfx_test_device)

class gfx_palette_device : public device_t, public device_palette_interface
{
public:
	gfx_palette_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_GFX_PALETTE, tag, owner, clock)
		, device_palette_interface(mconfig, *this)
	{
	}

protected:
	void device_start() override { }
	// 256 entries leave room for the largest colour range the tables here ask for: base 64 plus 8
	// colours of 2 pens ends at 80.
	u32 palette_entries() const override { return 256; }
};

// A device with graphics; its start may decode a table of its own first.
class gfx_test_device : public device_t, public device_gfx_interface
{
public:
	gfx_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_GFX, tag, owner, clock)
		, device_gfx_interface(mconfig, *this)
	{
	}

	// Must be set after the machine is built and before it starts, since device_start() is its
	// only reader. Null, the default, leaves all decoding to the interface.
	const gfx_decode_entry *decode_at_start = nullptr;

protected:
	// Runs before the interface gets to its configured table, which lets a test see what an
	// earlier decode does to that table.
	void device_start() override
	{
		if (decode_at_start)
			decode_gfx(decode_at_start);
	}
};

// The full names given here turn up in validation reports: the tests expect the prefix "Test
// Graphics Device device 'gfxdev': ", so a change of the string has to be made there too.
DEFINE_DEVICE_TYPE(TEST_GFX_PALETTE, gfx_palette_device, "test_gfx_palette", "Test Graphics Palette")
DEFINE_DEVICE_TYPE(TEST_GFX, gfx_test_device, "test_gfx", "Test Graphics Device")

// how the test configures the graphics device
struct gfx_setup
{
	const gfx_decode_entry *table = nullptr;
	const char *palette = "palette";    // null: no palette tag given
	// Independent of the tag above: naming a tag without adding a device under it is how the tests
	// make a reference that resolves to nothing.
	bool add_palette = true;
	bool disable_palette = false;
};

// Builds a configured machine but does not start it. Tests use the gap to allocate regions and
// shares, because the configured table is decoded during start() and needs its sources by then.
// Only pointers are held in setup, so the table and its layouts have to stay alive for as long as
// the machine uses them.
std::unique_ptr<mini_machine> gfx_machine(const gfx_setup &setup)
{
	// The capture is by value, so the closure does not depend on the caller's temporary gfx_setup.
	return std::make_unique<mini_machine>([setup] (machine_config &config, device_t &)
	{
		if (setup.add_palette)
			config.device_add("palette", TEST_GFX_PALETTE, 0);
		// The cast is to a reference, so a device of the wrong type throws std::bad_cast instead
		// of yielding a null pointer.
		auto &gfx = dynamic_cast<gfx_test_device &>(config.device_add("gfxdev", TEST_GFX, 0));
		gfx.set_decode_table(setup.table);
		if (setup.palette)
			gfx.set_palette(setup.palette);
		gfx.set_palette_disable(setup.disable_palette);
	});
}

// 8x8, one bit per pixel, one byte per row
constexpr gfx_layout charlayout_1bpp =
{
	8, 8, RGN_FRAC(1, 1), 1,
	{ 0 },
	{ 0, 1, 2, 3, 4, 5, 6, 7 },
	{ 0 * 8, 1 * 8, 2 * 8, 3 * 8, 4 * 8, 5 * 8, 6 * 8, 7 * 8 },
	64, nullptr, nullptr
};

// 8x8 over two planes, the first in the upper half of the region
constexpr gfx_layout tile_2bpp =
{
	8, 8, RGN_FRAC(1, 2), 2,
	{ RGN_FRAC(1, 2), 0 },
	{ 0, 1, 2, 3, 4, 5, 6, 7 },
	{ 0 * 16, 1 * 16, 2 * 16, 3 * 16, 4 * 16, 5 * 16, 6 * 16, 7 * 16 },
	128, nullptr, nullptr
};

// 8x8 at 8 bits per pixel, kept as it is: 64 bytes per element
constexpr gfx_layout raw_layout =
{
	8, 8, 10, 8,
	{ GFX_LAYOUT_RAW },
	{ 0 },
	{ 64 },
	512, nullptr, nullptr
};


// Crosses region widths, byte orders and flags in one table, then compares each resulting set with
// a row of the same index in the expected array. The order of the two arrays must therefore stay
// in step.
TEST(DeviceGfx, DecodesEachEntryFromItsSource)
{
	// The last two rows differ in one point: a null region with a layout still makes a set, number
	// 9, while a null layout ends the table.
	static const gfx_decode_entry table[] = {
		{ "gfx1", 0, &tile_2bpp, 0, 16, 0 },
		{ "gfx1", 0x100, &charlayout_1bpp, 64, 8, GFXDECODE_FLAG_REVERSE },
		{ "words", 0, &charlayout_1bpp, 0, 1, 0 },
		{ "words", 0, &charlayout_1bpp, 0, 1, GFXDECODE_FLAG_REVERSE },
		{ "dwords", 0, &charlayout_1bpp, 0, 1, 0 },
		{ "qwords", 0, &charlayout_1bpp, 0, 1, GFXDECODE_FLAG_REVERSE },
		{ "lewords", 0, &charlayout_1bpp, 0, 1, 0 },
		{ "vram", 0, &charlayout_1bpp, 0, 1, GFXDECODE_FLAG_RAM },
		{ "local", 8, &charlayout_1bpp, 0, 1, GFXDECODE_FLAG_DEVICE },
		{ nullptr, 0, &charlayout_1bpp, 0, 1, 0 },
		{ nullptr, 0, nullptr, 0, 0, 0 }
	};
	auto m = gfx_machine({ table });
	memory_manager &memory = m->machine().memory();
	// The base pointers are kept to check the source addresses later: entry 1 has to start at gfx1
	// + 0x100 and entry 8 at local + 8.
	const u8 *const gfx1 = memory.region_alloc(":gfx1", 4096, 1, ENDIANNESS_LITTLE)->base();
	memory.region_alloc(":words", 1024, 2, ENDIANNESS_BIG);
	memory.region_alloc(":dwords", 1024, 4, ENDIANNESS_BIG);
	memory.region_alloc(":qwords", 1024, 8, ENDIANNESS_BIG);
	memory.region_alloc(":lewords", 1024, 2, ENDIANNESS_LITTLE);
	// The tag lies below the graphics device because GFXDECODE_FLAG_DEVICE makes the entry's tag
	// relative to that device; the other regions sit directly under the root.
	const u8 *const local = memory.region_alloc(":gfxdev:local", 256, 1, ENDIANNESS_LITTLE)->base();
	std::vector<u16> vram(512);
	// The share length is in bytes, so 512 words give 1024 bytes, and 1024 * 8 / 64 makes the 128
	// elements expected of entry 7.
	memory.share_alloc(":vram", 16, vram.size() * 2, ENDIANNESS_BIG, vram.data());
	m->start();
	auto &dev = m->device<gfx_test_device>("gfxdev");
	auto &palette = m->device<gfx_palette_device>("palette");

	struct expected_set
	{
		u32 elements;
		// Bits 3 and up come from the width of a big-endian source (0x08, 0x18, 0x38 for 2, 4 and
		// 8 bytes), and the reverse flag flips the low three. The reversed qwords entry thus
		// expects 0x38 ^ 0x07 = 0x3f, and little-endian words expect 0.
		u32 xormask;
		// Null in rows 2 to 6 means that the address is not compared; only in row 9 is null itself
		// the expected value.
		const u8 *source;
		u32 color_base;
		u32 colors;
		// Two to the power of the plane count, 4 for the two-plane tiles and 2 for the rest; it is
		// checked against both the granularity and the depth.
		u32 granularity;
	};
	const expected_set expected[] = {
		{ 128, 0x00, gfx1, 0, 16, 4 },          // 4096 x 8 / 128 x 1 / 2
		{ 512, 0x07, gfx1 + 0x100, 64, 8, 2 },  // the whole region, from 0x100 on
		{ 128, 0x08, nullptr, 0, 1, 2 },
		{ 128, 0x0f, nullptr, 0, 1, 2 },
		{ 128, 0x18, nullptr, 0, 1, 2 },
		{ 128, 0x3f, nullptr, 0, 1, 2 },
		{ 128, 0x00, nullptr, 0, 1, 2 },
		{ 128, 0x08, reinterpret_cast<const u8 *>(vram.data()), 0, 1, 2 },
		{ 32, 0x00, local + 8, 0, 1, 2 },
		{ 0, 0x00, nullptr, 0, 1, 2 },          // no source yet: nothing to count
	};
	for (int i = 0; i < int(std::size(expected)); i++)
	{
		SCOPED_TRACE(testing::Message() << "entry " << i);
		gfx_element *const gfx = dev.gfx(i);
		ASSERT_NE(nullptr, gfx);
		EXPECT_EQ(expected[i].elements, gfx->element_count());
		EXPECT_EQ(expected[i].xormask, gfx->xormask());
		// Index 9 is named explicitly because its null source is a real expectation, unlike the
		// nulls of the other rows.
		if (expected[i].source || (i == 9))
		{
			EXPECT_EQ(expected[i].source, gfx->source());
		}
		EXPECT_EQ(expected[i].color_base, gfx->color_base());
		EXPECT_EQ(expected[i].colors, gfx->color_count());
		EXPECT_EQ(expected[i].granularity, gfx->color_granularity());
		EXPECT_EQ(expected[i].granularity, gfx->color_depth());
		EXPECT_EQ(&palette, gfx->palette());
	}
	// Slot 10 is valid but unfilled, while -1 and 32 lie outside the 32 slots; all three have to
	// give null.
	EXPECT_EQ(nullptr, dev.gfx(10));
	EXPECT_EQ(nullptr, dev.gfx(-1));
	EXPECT_EQ(nullptr, dev.gfx(32));
	EXPECT_EQ(&palette, &dev.palette());

	// the fractional plane offset is half the region in bits
	const gfx_layout &tile = dev.gfx(0)->layout();
	EXPECT_EQ(4096U * 8 / 2, tile.plane_offset[0]);
	EXPECT_EQ(0U, tile.plane_offset[1]);
}

// The low byte of the flags holds the x scale less one and the next byte the y scale less one, so
// 0x0201 doubles the columns and triples the rows. Scaling enlarges the layout by repeating
// offsets and leaves the element count alone.
TEST(DeviceGfx, ScalesRepeatEachOffset)
{
	static const u32 wide_columns[40] = {
		0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
		20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39 };
	// At 40 columns this layout needs the extended table, and its plane and second row mix a
	// fraction of the region with a plain bit offset, so both parts must survive the decode.
	static const gfx_layout wide =
	{
		40, 2, 4, 1,
		{ RGN_FRAC(1, 4) + 3 },
		{ 0 },
		{ 0, RGN_FRAC(1, 2) + 40 },
		80, wide_columns, nullptr
	};
	static const gfx_decode_entry table[] = {
		{ "gfx1", 0, &charlayout_1bpp, 0, 1, 0x0001 },      // x scale 2
		{ "gfx1", 0, &charlayout_1bpp, 0, 1, 0x0201 },      // x scale 2, y scale 3
		{ "gfx1", 0, &wide, 0, 1, 0x0100 },                 // y scale 2
		{ nullptr, 0, nullptr, 0, 0, 0 }
	};
	auto m = gfx_machine({ table });
	m->machine().memory().region_alloc(":gfx1", 1024, 1, ENDIANNESS_LITTLE);
	m->start();
	auto &dev = m->device<gfx_test_device>("gfxdev");

	const gfx_layout &x2 = dev.gfx(0)->layout();
	ASSERT_EQ(16, x2.width);
	ASSERT_EQ(8, x2.height);
	// Sixteen columns would fit the built-in array, yet a scaled layout is expected to carry an
	// extended table.
	ASSERT_NE(nullptr, x2.extended_xoffset);
	for (int x = 0; x < 16; x++)
		EXPECT_EQ(u32(x / 2), x2.xoffs(x)) << "column " << x;
	for (int y = 0; y < 8; y++)
		EXPECT_EQ(u32(y * 8), x2.yoffs(y)) << "row " << y;
	EXPECT_EQ(128U, dev.gfx(0)->element_count());

	const gfx_layout &x2y3 = dev.gfx(1)->layout();
	ASSERT_EQ(16, x2y3.width);
	ASSERT_EQ(24, x2y3.height);
	for (int y = 0; y < 24; y++)
		EXPECT_EQ(u32(y / 3 * 8), x2y3.yoffs(y)) << "row " << y;

	// extended columns are copied; fractional offsets resolve on the region
	// length (8192 bits) in every table
	const gfx_layout &tall = dev.gfx(2)->layout();
	ASSERT_EQ(40, tall.width);
	ASSERT_EQ(4, tall.height);
	EXPECT_NE(wide_columns, tall.extended_xoffset);
	for (int x = 0; x < 40; x++)
		EXPECT_EQ(u32(x), tall.xoffs(x)) << "column " << x;
	// The second source row is half of 8192 bits plus 40, and the y scale of 2 lists each row
	// twice.
	const u32 rows[4] = { 0, 0, 4096 + 40, 4096 + 40 };
	for (int y = 0; y < 4; y++)
		EXPECT_EQ(rows[y], tall.yoffs(y)) << "row " << y;
	// A quarter of 8192 bits is 2048, and the added 3 is kept.
	EXPECT_EQ(2048U + 3, tall.plane_offset[0]);
	EXPECT_EQ(4U, dev.gfx(2)->element_count());
}

// A raw element takes height * pitch bits and the next one begins an increment later; the layout's
// count is cut until the last element ends within the region.
TEST(DeviceGfx, RawLayoutsKeepOnlyTheElementsThatFit)
{
	static const gfx_decode_entry table[] = {
		{ "gfx1", 0, &raw_layout, 0, 1, 0 },
		{ nullptr, 0, nullptr, 0, 0, 0 }
	};
	auto m = gfx_machine({ table });
	// ten elements would need 640 bytes
	m->machine().memory().region_alloc(":gfx1", 600, 1, ENDIANNESS_LITTLE);
	m->start();
	auto &dev = m->device<gfx_test_device>("gfxdev");
	// Nine elements end at byte 576 and the tenth would end at 640, past the 600 available.
	EXPECT_EQ(9U, dev.gfx(0)->element_count());
	EXPECT_TRUE(dev.gfx(0)->is_raw());
	EXPECT_EQ(nullptr, dev.gfx(0)->layout().extended_xoffset);

	// against the shrinking loop, for starts, counts, increments and pitches
	struct raw_shape
	{
		u32 total;
		u32 increment;
		u16 height;
		u32 pitch;
	};
	// The shapes include a count of 0, increments that are not whole bytes, an increment of 0,
	// where either all elements fit or none do, and an element of no height.
	const raw_shape shapes[] = {
		{ 10, 512, 8, 64 }, { 1, 512, 8, 64 }, { 0, 512, 8, 64 }, { 100, 8, 1, 8 },
		{ 50, 7, 3, 13 }, { 7, 0, 8, 64 }, { 40, 100, 0, 0 }, { 100000, 4096, 1, 8 },
	};
	for (const raw_shape &shape : shapes)
	{
		gfx_layout layout = raw_layout;
		layout.count = shape.total;
		layout.element_increment = shape.increment;
		layout.height = shape.height;
		layout.yoffset[0] = shape.pitch;
		// The starts run from 0 to 690, beyond the 600 bytes, so cases where not even one element
		// fits are covered too.
		for (u32 start = 0; start < 700; start += 23)
		{
			const gfx_decode_entry entry[] = {
				{ "gfx1", start, &layout, 0, 1, 0 },
				{ nullptr, 0, nullptr, 0, 0, 0 }
			};
			// Decoding directly on the started device replaces set 0 each time, which saves
			// building a machine for each combination. The layout only has to last until the count
			// is read below.
			dev.decode_gfx(entry);

			u64 n = shape.total;
			// The two terms are divided by 8 separately, and the rounding matters. For increment
			// 7, height 3, pitch 13 and start 575, n = 26 gives 575 + 175 / 8 + 39 / 8 = 575 + 21
			// + 4 = 600 and fits; dividing the sum 214 would give 26 and reject it.
			while ((n > 0) && (start + ((n - 1) * shape.increment) / 8 + (u64(shape.height) * shape.pitch) / 8 > 600))
				--n;
			ASSERT_EQ(u32(n), dev.gfx(0)->element_count()) << "total " << shape.total << " increment " << shape.increment
					<< " height " << shape.height << " pitch " << shape.pitch << " start " << start;
		}
	}
}

TEST(DeviceGfx, DecodingTwiceReplacesTheSets)
{
	static const gfx_decode_entry first[] = {
		{ "gfx1", 0, &charlayout_1bpp, 0, 4, 0 },
		{ "gfx1", 0, &charlayout_1bpp, 0, 4, 0 },
		{ nullptr, 0, nullptr, 0, 0, 0 }
	};
	static const gfx_decode_entry second[] = {
		{ "gfx1", 0, &tile_2bpp, 32, 2, 0 },
		{ nullptr, 0, nullptr, 0, 0, 0 }
	};
	auto m = gfx_machine({ first });
	m->machine().memory().region_alloc(":gfx1", 512, 1, ENDIANNESS_LITTLE);
	m->start();
	auto &dev = m->device<gfx_test_device>("gfxdev");
	ASSERT_NE(nullptr, dev.gfx(1));
	EXPECT_EQ(64U, dev.gfx(0)->element_count());

	// The second table has one entry, so slot 1 must be left with the very same element: a decode
	// replaces the slots its table names and clears no others.
	gfx_element *const kept = dev.gfx(1);
	dev.decode_gfx(second);
	// The two-plane tile takes 128 bits over half the region: 512 * 8 / 2 / 128 = 16.
	EXPECT_EQ(16U, dev.gfx(0)->element_count());
	EXPECT_EQ(32U, dev.gfx(0)->color_base());
	EXPECT_EQ(kept, dev.gfx(1));

	// no table at all decodes nothing
	dev.decode_gfx(nullptr);
	EXPECT_EQ(16U, dev.gfx(0)->element_count());
}

TEST(DeviceGfx, ADecodeBeforePostStartKeepsTheConfiguredTableUndecoded)
{
	static const gfx_decode_entry table[] = {
		{ nullptr, 0, &charlayout_1bpp, 0, 1, 0 },
		{ nullptr, 0, nullptr, 0, 0, 0 }
	};
	for (bool early : { false, true })
	{
		auto m = gfx_machine({ table });
		// an empty table decodes nothing but still counts as decoded
		if (early)
			m->device<gfx_test_device>("gfxdev").decode_at_start = device_gfx_interface::empty;
		m->start();
		// Without the early decode the entry makes a set even though it has no region, so a null
		// here can only mean that the configured table was skipped.
		EXPECT_EQ(early, m->device<gfx_test_device>("gfxdev").gfx(0) == nullptr) << "early " << early;
	}
}

// Each layout breaks one or two rules that the validity checks enforce. The expectations pin down
// the fallback values, mostly zeros, that decoding uses in place of reading past an array or
// dividing by zero.
TEST(DeviceGfx, OddTablesDecodeWithoutFaults)
{
	// Fractions with a denominator of 0, no increment, more planes than the
	// offsets array and columns past it without an extended table: the checks
	// report these, decoding must still stay inside its arrays.
	static const gfx_layout zero_den = { 8, 8, RGN_FRAC(1, 0), 1, { RGN_FRAC(1, 0) + 5 }, { 0 }, { 0 }, 64, nullptr, nullptr };
	static const gfx_layout no_increment = { 8, 8, RGN_FRAC(1, 1), 1, { 0 }, { 0 }, { 0 }, 0, nullptr, nullptr };
	static const gfx_layout many_planes = { 8, 8, 4, 12, { 1, 2, 3, 4, 5, 6, 7, RGN_FRAC(1, 2) }, { 0 }, { 0 }, 64, nullptr, nullptr };
	static const gfx_layout too_wide = { 40, 34, 4, 1, { 0 }, { 9, 9 }, { 7 }, 64, nullptr, nullptr };
	static const gfx_decode_entry table[] = {
		{ "gfx1", 0, &zero_den, 0, 1, 0 },
		{ "gfx1", 0, &no_increment, 0, 1, 0 },
		{ "gfx1", 0, &many_planes, 0, 1, 0 },
		{ "gfx1", 0, &too_wide, 0, 1, 0x0001 },
		{ "missing", 0, &charlayout_1bpp, 0, 1, 0 },
		{ nullptr, 0, nullptr, 0, 0, 0 }
	};
	auto m = gfx_machine({ table });
	m->machine().memory().region_alloc(":gfx1", 256, 1, ENDIANNESS_LITTLE);
	m->start();
	auto &dev = m->device<gfx_test_device>("gfxdev");

	EXPECT_EQ(0U, dev.gfx(0)->element_count());
	// A fraction over 0 contributes nothing, which leaves just the plain offset of 5.
	EXPECT_EQ(5U, dev.gfx(0)->layout().plane_offset[0]);
	EXPECT_EQ(0U, dev.gfx(1)->element_count());
	// Index 7 is the last place in the offsets array, and it is still resolved: half of 256 * 8
	// bits is 1024.
	EXPECT_EQ(1024U, dev.gfx(2)->layout().plane_offset[7]);
	// The depth follows the declared 12 planes, 2 to the power 12, although only eight offsets are
	// stored.
	EXPECT_EQ(4096U, dev.gfx(2)->color_depth());

	const gfx_layout &wide = dev.gfx(3)->layout();
	ASSERT_EQ(80, wide.width);
	ASSERT_EQ(34, wide.height);
	ASSERT_NE(nullptr, wide.extended_xoffset);
	ASSERT_NE(nullptr, wide.extended_yoffset);
	EXPECT_EQ(9U, wide.extended_xoffset[0]);
	// The x scale of 2 spreads source columns 0 and 1, both 9, over columns 0 to 3.
	EXPECT_EQ(9U, wide.extended_xoffset[3]);
	// Column 79 comes from source column 39, beyond the 32 built-in offsets, so it reads as 0; row
	// 33 below is the same case for the rows.
	EXPECT_EQ(0U, wide.extended_xoffset[79]);
	EXPECT_EQ(7U, wide.extended_yoffset[0]);
	EXPECT_EQ(0U, wide.extended_yoffset[33]);

	EXPECT_EQ(0U, dev.gfx(4)->element_count());
	EXPECT_EQ(nullptr, dev.gfx(4)->source());
}

// Runs each setup through validation and then through a real start, since both have to find the
// same fault. Disabling the palette silences both, even when the tag names no device.
TEST(DeviceGfx, PaletteIsNeededUnlessDisabled)
{
	static const gfx_decode_entry table[] = {
		{ nullptr, 0, &charlayout_1bpp, 0, 1, 0 },
		{ nullptr, 0, nullptr, 0, 0, 0 }
	};
	struct palette_case
	{
		gfx_setup setup;
		// The two texts are kept apart because the start puts no quotes around the device tag in
		// the first case and the report does.
		const char *fatal;
		const char *report;
	};
	const palette_case cases[] = {
		{ { table, nullptr, false, false }, "No palette specified for device :gfxdev\n",
				"No palette specified for device ':gfxdev'\n" },
		{ { table, "nopal", true, false }, "Device ':gfxdev' specifies nonexistent device 'nopal' relative to ':' as palette\n",
				"Device ':gfxdev' specifies nonexistent device 'nopal' relative to ':' as palette\n" },
		{ { table, nullptr, false, true }, "", "" },
		{ { table, "nopal", false, true }, "", "" },
		{ { table, "palette", true, false }, "", "" },
	};

	for (const palette_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "palette " << (c.setup.palette ? c.setup.palette : "(none)") << ", disabled " << c.setup.disable_palette);
		auto m = gfx_machine(c.setup);
		emu_test::validation_result const result = emu_test::validate(m->config());
		EXPECT_EQ(emu_test::prefix_lines("Test Graphics Device device 'gfxdev': ", c.report), result.report);

		EXPECT_EQ(c.fatal, fatal_text([&m] { m->start(); }));
		auto &dev = m->device<gfx_test_device>("gfxdev");
		// After a fatal error the device never finished starting and has no sets to look at, so
		// the palette is compared only for the setups that came through.
		if (dev.started())
		{
			device_palette_interface *const expected = c.setup.add_palette ? &m->device<gfx_palette_device>("palette") : nullptr;
			ASSERT_NE(nullptr, dev.gfx(0));
			EXPECT_EQ(expected, dev.gfx(0)->palette());
		}
	}
}


// One validation run with the region lengths the system's ROMs would give.
emu_test::validation_result validate_with_regions(machine_config &config, const std::vector<std::pair<std::string, u32> > &regions)
{
	emu_test::capturing_checker checker;
	checker.validate_begin();
	for (const auto &region : regions)
		checker.add_region_length(region.first, region.second);
	checker.validate_devices(config.root_device());
	checker.validate_end();
	return emu_test::validation_result{ checker.error_count(), checker.warning_count(), checker.report() };
}

// Each case pairs a table with the exact report it should give, so an extra message fails as
// surely as an absent one. Cases about the layout alone use a null region, which skips the region
// checks.
TEST(DeviceGfx, ValidityReportsEachFaultOfTheTable)
{
	static gfx_layout const exact = { 8, 8, 256, 1, { 0 }, { 0 }, { 0 }, 64, nullptr, nullptr };         // 2048 bytes
	// One element of 8 bytes more than above: 257 * 8 = 2056, just past the 2048 bytes of gfx1.
	static gfx_layout const one_more = { 8, 8, 257, 1, { 0 }, { 0 }, { 0 }, 64, nullptr, nullptr };
	// The second plane begins at bit 8195, which rounds down to 8192, or byte 1024. With 128
	// elements of 8 bytes after it the end is exactly 2048, so a start offset of 8 is enough to
	// overrun.
	static gfx_layout const high_plane = { 8, 8, 128, 2, { 0, 1024 * 8 + 3 }, { 0 }, { 0 }, 64, nullptr, nullptr };
	static gfx_layout const odd_increment = { 8, 8, 1, 1, { 100 }, { 0 }, { 0 }, 96, nullptr, nullptr };
	static gfx_layout const raw_counted = { 8, 8, 10, 8, { GFX_LAYOUT_RAW }, { 0 }, { 64 }, 512, nullptr, nullptr };
	static gfx_layout const raw_frac = { 8, 8, RGN_FRAC(1, 1), 8, { GFX_LAYOUT_RAW }, { 0 }, { 64 }, 512, nullptr, nullptr };
	static gfx_layout const nine_planes = { 8, 8, RGN_FRAC(1, 1), 9, { 0 }, { 0 }, { 0 }, 64, nullptr, nullptr };
	static gfx_layout const wide = { 33, 8, RGN_FRAC(1, 1), 1, { 0 }, { 0 }, { 0 }, 64, nullptr, nullptr };
	static gfx_layout const tall = { 8, 33, RGN_FRAC(1, 1), 1, { 0 }, { 0 }, { 0 }, 64, nullptr, nullptr };
	static const u32 columns[33] = { };
	static gfx_layout const wide_ext = { 33, 33, RGN_FRAC(1, 1), 1, { 0 }, { 0 }, { 0 }, 64, columns, columns };

	struct validity_case
	{
		const char *name;
		// Held without the end entry, which the loop below appends.
		std::vector<gfx_decode_entry> entries;
		std::string report;
	};
	const validity_case cases[] = {
		{ "clean", { { "gfx1", 0, &exact, 0, 1, 0 }, { "gfx1", 0, &raw_frac, 0, 1, 0 }, { "gfx1", 0, &wide_ext, 0, 1, 0 } }, "" },
		{ "missing region", { { "nothere", 0, &exact, 0, 1, 0 } }, "gfx[0] references nonexistent region ':nothere'\n" },
		{ "empty region", { { "empty", 0, &exact, 0, 1, 0 } }, "gfx[0] references nonexistent region ':empty'\n" },
		{ "device region", { { "local", 0, &exact, 0, 1, GFXDECODE_FLAG_DEVICE }, { "gfx1", 0, &exact, 0, 1, GFXDECODE_FLAG_DEVICE } },
				"gfx[1] references nonexistent region ':gfxdev:gfx1'\n" },
		{ "shares are not checked", { { "vram", 0, &exact, 0, 1, GFXDECODE_FLAG_RAM } }, "" },
		{ "one element too many", { { "gfx1", 0, &one_more, 0, 1, 0 } }, "gfx[0] extends past allocated memory of region 'gfx1'\n" },
		{ "start offset", { { "gfx1", 8, &exact, 0, 1, 0 } }, "gfx[0] extends past allocated memory of region 'gfx1'\n" },
		// the start is rounded down to whole elements of 8 bytes
		{ "start offset within an element", { { "gfx1", 7, &exact, 0, 1, 0 } }, "" },
		// the top plane starts at byte 1024, rounded down to an element
		{ "high plane", { { "gfx1", 0, &high_plane, 0, 1, 0 } }, "" },
		{ "high plane past the end", { { "gfx1", 8, &high_plane, 0, 1, 0 } }, "gfx[0] extends past allocated memory of region 'gfx1'\n" },
		// 96 is no power of two: 100 & -96 is 32, and (96 + 32) / 8 = 16 bytes;
		// the start offset keeps only the bits of -(96 / 8), 4 & -12 = 4
		{ "odd increment", { { "small", 0, &odd_increment, 0, 1, 0 } }, "" },
		{ "odd increment past the end", { { "small", 4, &odd_increment, 0, 1, 0 } }, "gfx[0] extends past allocated memory of region 'small'\n" },
		{ "raw counted", { { nullptr, 0, &raw_counted, 0, 1, 0 } }, "gfx[0] RAW layouts can only be RGN_FRAC(1,1)\n" },
		{ "raw scaled", { { nullptr, 0, &raw_frac, 0, 1, 0x0100 } }, "gfx[0] RAW layouts do not support xscale/yscale\n" },
		{ "raw both", { { nullptr, 0, &raw_counted, 0, 1, 0x0001 } },
				"gfx[0] RAW layouts can only be RGN_FRAC(1,1)\ngfx[0] RAW layouts do not support xscale/yscale\n" },
		{ "planes", { { nullptr, 0, &nine_planes, 0, 1, 0 } }, "gfx[0] planes > 8\n" },
		{ "width", { { nullptr, 0, &wide, 0, 1, 0 } }, "gfx[0] width > 32 but missing extended xoffset info\n" },
		{ "height", { { nullptr, 0, &tall, 0, 1, 0 } }, "gfx[0] height > 32 but missing extended yoffset info\n" },
		{ "numbered", { { nullptr, 0, &exact, 0, 1, 0 }, { nullptr, 0, &exact, 0, 1, 0 }, { nullptr, 0, &tall, 0, 1, 0 } },
				"gfx[2] height > 32 but missing extended yoffset info\n" },
	};

	for (const validity_case &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<gfx_decode_entry> table = c.entries;
		// The end entry has to go in before data() is taken, as push_back may move the storage.
		table.push_back({ nullptr, 0, nullptr, 0, 0, 0 });
		auto m = gfx_machine({ table.data() });
		emu_test::validation_result const result = validate_with_regions(m->config(),
				{ { ":gfx1", 2048 }, { ":empty", 0 }, { ":gfxdev:local", 2048 }, { ":small", 16 } });
		EXPECT_EQ(emu_test::prefix_lines("Test Graphics Device device 'gfxdev': ", c.report), result.report);
		EXPECT_EQ(0, result.warnings);
	}

	// at most 32 entries are read, even without an end entry
	std::vector<gfx_decode_entry> full(32, gfx_decode_entry{ nullptr, 0, &exact, 0, 1, 0 });
	full[31].layout = &tall;
	auto m = gfx_machine({ full.data() });
	EXPECT_EQ("Test Graphics Device device 'gfxdev': gfx[31] height > 32 but missing extended yoffset info\n", validate_with_regions(m->config(), {}).report);
	m->start();
	EXPECT_NE(nullptr, m->device<gfx_test_device>("gfxdev").gfx(31));
}

} // anonymous namespace
