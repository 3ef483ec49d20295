// The palette device: stock contents, palette RAM decoded on every write
// (split, narrow and overridden RAM), and the start-up errors.
#include "emu_test_support.h"

#include "video/emupal.h"

#include "fatal_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using emu_test::mini_machine;
using vexo_test::fatal_text;

namespace {

// A palette_rig puts one palette device in a small machine: the caller's callback configures it,
// the constructor adds zeroed RAM shares under the tags the device looks for, and start() brings
// the machine up. Tests then write through the device and compare the decoded colours as
// 0xAARRGGBB values. Whatever the start needs, shares or a PROM region, has to be in place before
// start(), since that is when stock routines run and bad configurations are refused. For the
// refusals the same start() is run inside fatal_text and its message is compared.
struct share_shape
{
	// In bits, unlike the next field: { 16, 8 } is 16-bit memory of 8 bytes, so four words.
	u8 width;
	u32 bytes;
	endianness_t endian = ENDIANNESS_LITTLE;
};

using palette_config = std::function<void (palette_device &)>;

// A machine with one palette device at ":palette" and the shares asked for.
class palette_rig
{
public:
	// Leaving out base gives a device without palette RAM, and leaving out ext gives one that is
	// not split. The callback is copied into the machine's configuration function, so anything it
	// captures by reference must outlive the rig's construction.
	palette_rig(palette_config configure, std::optional<share_shape> base = std::nullopt, std::optional<share_shape> ext = std::nullopt)
		: m_machine([configure] (machine_config &config, device_t &)
		{
			// A reference cast throws if the device is of another type, so a wrong device cannot
			// go on as a null pointer.
			configure(dynamic_cast<palette_device &>(config.device_add("palette", PALETTE, 0)));
		})
	{
		if (base)
			add_share(":palette", *base, m_base);
		if (ext)
			add_share(":palette_ext", *ext, m_ext);
	}

	void start() { m_machine.start(); }
	palette_device &palette() { return m_machine.device<palette_device>("palette"); }
	mini_machine &machine() { return m_machine; }
	rgb_t color(int index) { return palette().pen_color(index); }

private:
	// The vector is the share's memory: the share gets its data pointer, so the vector must not be
	// resized or reassigned afterwards.
	void add_share(const char *tag, const share_shape &shape, std::vector<u64> &memory)
	{
		// Rounds up to whole 64-bit elements, which keeps the memory aligned for every share
		// width: 4 bytes take one element, 16 bytes take two. The zero fill makes any entry not
		// yet written decode from raw value 0.
		memory.assign((shape.bytes + 7) / 8, 0);
		m_machine.machine().memory().share_alloc(tag, shape.width, shape.bytes, shape.endian, memory.data());
	}

	mini_machine m_machine;
	std::vector<u64> m_base;
	std::vector<u64> m_ext;
};

using init_routine = void (palette_device::*)(palette_device &);

// One stock routine, the number of entries it is run with, and a sample of (entry, colour) pairs.
// The pairs need not be in order or cover the whole table.
struct stock_case
{
	const char *name;
	init_routine routine;
	u32 entries;
	std::vector<std::pair<int, u32> > colors;
};

// Entries with a single bit or a single full field set show which channel each part of the index
// drives. In the 3bit names the first letter is bit 0, so 3bit_rbg has red at 1, blue at 2 and
// green at 4. In the 555 and 565 names the first letter is the highest field. Entry 0x4210 has 16
// in each five-bit field, which expands to (16 << 3) | (16 >> 2) = 132, or 0x84.
TEST(PaletteDevice, StockContents)
{
	stock_case const cases[] = {
		{ "monochrome", &palette_device::palette_init_monochrome, 2, { { 0, 0xff000000 }, { 1, 0xffffffff } } },
		{ "monochrome_inverted", &palette_device::palette_init_monochrome_inverted, 2, { { 0, 0xffffffff }, { 1, 0xff000000 } } },
		{ "monochrome_highlight", &palette_device::palette_init_monochrome_highlight, 3, { { 0, 0xff000000 }, { 1, 0xffc0c0c0 }, { 2, 0xffffffff } } },
		{ "3bit_rgb", &palette_device::palette_init_3bit_rgb, 8, { { 1, 0xffff0000 }, { 2, 0xff00ff00 }, { 4, 0xff0000ff }, { 7, 0xffffffff }, { 0, 0xff000000 } } },
		{ "3bit_rbg", &palette_device::palette_init_3bit_rbg, 8, { { 1, 0xffff0000 }, { 2, 0xff0000ff }, { 4, 0xff00ff00 } } },
		{ "3bit_grb", &palette_device::palette_init_3bit_grb, 8, { { 1, 0xff00ff00 }, { 2, 0xffff0000 }, { 4, 0xff0000ff } } },
		{ "3bit_gbr", &palette_device::palette_init_3bit_gbr, 8, { { 1, 0xff00ff00 }, { 2, 0xff0000ff }, { 4, 0xffff0000 } } },
		{ "3bit_brg", &palette_device::palette_init_3bit_brg, 8, { { 1, 0xff0000ff }, { 2, 0xffff0000 }, { 4, 0xff00ff00 } } },
		{ "3bit_bgr", &palette_device::palette_init_3bit_bgr, 8, { { 1, 0xff0000ff }, { 2, 0xff00ff00 }, { 4, 0xffff0000 } } },
		{ "rgb_555", &palette_device::palette_init_rgb_555, 32768, { { 0x7c00, 0xffff0000 }, { 0x03e0, 0xff00ff00 }, { 0x001f, 0xff0000ff }, { 0x4210, 0xff848484 }, { 0x7fff, 0xffffffff } } },
		{ "grb_555", &palette_device::palette_init_grb_555, 32768, { { 0x7c00, 0xff00ff00 }, { 0x03e0, 0xffff0000 }, { 0x0001, 0xff000008 } } },
		{ "bgr_555", &palette_device::palette_init_bgr_555, 32768, { { 0x7c00, 0xff0000ff }, { 0x03e0, 0xff00ff00 }, { 0x001f, 0xffff0000 } } },
		{ "rgb_565", &palette_device::palette_init_rgb_565, 65536, { { 0xf800, 0xffff0000 }, { 0x07e0, 0xff00ff00 }, { 0x0020, 0xff000400 }, { 0x001f, 0xff0000ff } } },
		{ "bgr_565", &palette_device::palette_init_bgr_565, 65536, { { 0xf800, 0xff0000ff }, { 0x0020, 0xff000400 }, { 0x001f, 0xffff0000 } } },
	};
	for (stock_case const &c : cases)
	{
		SCOPED_TRACE(c.name);
		palette_rig rig([&c] (palette_device &palette) { palette.set_init(c.routine, c.name).set_entries(c.entries); });
		rig.start();
		EXPECT_EQ(rig.palette().entries(), c.entries);
		for (auto const &[index, color] : c.colors)
			EXPECT_EQ(u32(rig.color(index)), color) << "entry " << std::hex << index;
	}
}

TEST(PaletteDevice, AllBlackCoversEveryEntry)
{
	palette_rig rig([] (palette_device &palette) { palette.set_entries(4); });
	rig.start();
	// The entries are made white first, so that black afterwards can only come from the routine
	// and not from the table's starting contents.
	for (int i = 0; i < 4; ++i)
		rig.palette().set_pen_color(i, rgb_t(0xffffffff));
	rig.palette().palette_init_all_black(rig.palette());
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(u32(rig.color(i)), 0xff000000u);
}

// Bits 0 to 3 weigh 0x0e, 0x1f, 0x43 and 0x8f, which add up to 0xff. Entry 2 has red 0x04 = 0x43,
// green 0x03 = 0x0e + 0x1f = 0x2d and blue 0x0c = 0x43 + 0x8f = 0xd2.
TEST(PaletteDevice, ColorPromsWeighTheirLowFourBits)
{
	palette_rig rig([] (palette_device &palette)
	{
		palette.set_init(&palette_device::palette_init_rgb_444_proms, "palette_device::palette_init_rgb_444_proms").set_entries(5).set_prom_region("proms");
	});
	// One block of five bytes per channel, as long as the entry count, so entry i reads bytes i, i
	// + 5 and i + 10. The bytes 0xf0, 0xf1 and 0xff carry high bits that must not count: red 0xf0
	// gives 0 and green 0xf1 gives the same 0x0e as 0x01.
	u8 const proms[15] = {
		0x01, 0x02, 0x04, 0x08, 0xf0,  // red
		0x0f, 0x00, 0x03, 0xf1, 0x05,  // green
		0x00, 0x0f, 0x0c, 0x00, 0xff,  // blue
	};
	memory_region *const region = rig.machine().machine().memory().region_alloc(":proms", sizeof(proms), 1, ENDIANNESS_LITTLE);
	std::memcpy(region->base(), proms, sizeof(proms));
	rig.start();
	EXPECT_EQ(u32(rig.color(0)), 0xff0eff00u);
	EXPECT_EQ(u32(rig.color(1)), 0xff1f00ffu);
	EXPECT_EQ(u32(rig.color(2)), 0xff432dd2u);
	EXPECT_EQ(u32(rig.color(3)), 0xff8f0e00u);
	EXPECT_EQ(u32(rig.color(4)), 0xff0051ffu);
}

// With no RAM behind the device, writes are dropped and reads give 0, and neither disturbs the
// colours the routine set: entry 0 is still black after both writes.
TEST(PaletteDevice, WithoutAShareTheRoutineStillRuns)
{
	palette_rig rig([] (palette_device &palette)
	{
		palette.set_init(&palette_device::palette_init_monochrome, "palette_device::palette_init_monochrome").set_entries(2);
	});
	rig.start();
	EXPECT_EQ(rig.palette().basemem().base(), nullptr);
	EXPECT_EQ(u32(rig.color(1)), 0xffffffffu);
	rig.palette().write8(0, 0xff);
	rig.palette().write16_ext(0, 0xffff);
	EXPECT_EQ(rig.palette().read8(0), 0);
	EXPECT_EQ(rig.palette().read32(0), 0u);
	EXPECT_EQ(u32(rig.color(0)), 0xff000000u);
}

// Each share holds one byte of every two-byte entry, the base share the low byte and the extended
// share the high one, so the same offset in both makes one colour. That is why the base memory
// counts one byte per entry.
TEST(PaletteDevice, SplitPaletteJoinsBaseAndExtendedBytes)
{
	palette_rig rig([] (palette_device &palette) { palette.set_format(xrgb_555_t(), 4).set_indirect_entries(4); },
			share_shape{ 8, 8 }, share_shape{ 8, 8 });
	rig.start();
	EXPECT_EQ(rig.palette().basemem().bytes_per_entry(), 1);
	rig.palette().write8(2, 0x1f);
	EXPECT_EQ(u32(rig.color(2)), 0xff0000ffu) << "blue from the base byte alone";
	rig.palette().write8_ext(2, 0x7c);
	EXPECT_EQ(u32(rig.color(2)), 0xffff00ffu) << "red from the extended byte, blue kept";
	EXPECT_EQ(rig.palette().read8_ext(2), 0x7c);

	// The base byte at offset 2 is still 0x1f, so the raw value is 0x031f: green 24 expands to
	// 0xc6 and blue 31 to 0xff. The result lands in the indirect colour table, not in the pens.
	rig.palette().write_indirect_ext(2, 0x03);
	EXPECT_EQ(u32(rig.palette().indirect_color(2)), 0xff00c6ffu);

	// RAM past the colour table: stored, and nothing decoded
	rig.palette().write8(6, 0x1f);
	// Both shares have room for eight entries but the tables hold four, so offsets 6 and 7 are
	// valid RAM with no colour behind them.
	rig.palette().write_indirect(7, 0x1f);
	EXPECT_EQ(rig.palette().read8(6), 0x1f);
}

TEST(PaletteDevice, WriteWidthsUpdateEveryEntryTheyTouch)
{
	// one-byte entries on 16-bit memory: a word is two entries, in bus order
	for (endianness_t const endian : { ENDIANNESS_LITTLE, ENDIANNESS_BIG })
	{
		SCOPED_TRACE(endian == ENDIANNESS_BIG ? "big-endian" : "little-endian");
		palette_rig rig([] (palette_device &palette) { palette.set_format(rgb_332_t(), 8); }, share_shape{ 16, 8, endian });
		rig.start();
		// Offsets count units of the access width, so word 1 covers bytes 2 and 3. Little-endian
		// memory puts 0x03 (blue) in entry 2 and 0xe0 (red) in entry 3; big-endian memory swaps
		// the two, while the word reads back the same in both.
		rig.palette().write16(1, 0xe003);
		u32 const low = 0xff000000 | 0x0000ff, high = 0xffff0000;
		EXPECT_EQ(u32(rig.color(2)), endian == ENDIANNESS_BIG ? high : low);
		EXPECT_EQ(u32(rig.color(3)), endian == ENDIANNESS_BIG ? low : high);
		EXPECT_EQ(rig.palette().read16(1), 0xe003);
	}

	// two-byte entries on 32-bit memory: a long word is two entries
	palette_rig rig([] (palette_device &palette) { palette.set_format(xrgb_555_t(), 8); }, share_shape{ 32, 16 });
	rig.start();
	// Long word 1 is bytes 4 to 7, entries 2 and 3. The low half 0x7c00 comes first in
	// little-endian memory and makes entry 2 red; the high half 0x03e0 makes entry 3 green.
	rig.palette().write32(1, 0x03e07c00);
	EXPECT_EQ(u32(rig.color(2)), 0xffff0000u);
	EXPECT_EQ(u32(rig.color(3)), 0xff00ff00u);

	// a masked write keeps the other byte and decodes the whole entry
	rig.palette().write16(4, 0x001f);
	// Only the bits in the mask are taken: 0x7c replaces the high byte, and the 0xff in the data's
	// low byte must not overwrite the stored 0x1f.
	rig.palette().write16(4, 0x7cff, 0xff00);
	EXPECT_EQ(rig.palette().read16(4), 0x7c1f);
	EXPECT_EQ(u32(rig.color(4)), 0xffff00ffu);
}

// The text is compared whole, so it includes the device prefix where the message has one; the PROM
// message has none.
struct start_failure
{
	const char *name;
	palette_config configure;
	std::optional<share_shape> base;
	std::optional<share_shape> ext;
	const char *text;
};

// An override of width must be narrower than the share, and one of byte order only has a meaning
// where an entry spans several units of a single share. Each row gets its own machine, because a
// start that ended in a fatal error leaves nothing to reuse.
TEST(PaletteDevice, StartRefusesWhatCannotWork)
{
	start_failure const cases[] = {
		{ "share without a format", [] (palette_device &palette) { palette.set_entries(4); }, share_shape{ 8, 4 }, std::nullopt,
			"palette_device(:palette): Palette has memory share but no format specified" },
		{ "width not narrower than the share", [] (palette_device &palette) { palette.set_format(xrgb_555_t(), 4).set_membits(16); }, share_shape{ 16, 8 }, std::nullopt,
			"palette_device(:palette): Improper use of MCFG_PALETTE_MEMBITS" },
		{ "byte order on RAM as wide as an entry", [] (palette_device &palette) { palette.set_format(xrgb_555_t(), 4).set_endianness(ENDIANNESS_BIG); }, share_shape{ 16, 8 }, std::nullopt,
			"palette_device(:palette): Improper use of MCFG_PALETTE_ENDIANNESS" },
		{ "byte order on a split palette", [] (palette_device &palette) { palette.set_format(xrgb_555_t(), 4).set_endianness(ENDIANNESS_BIG); }, share_shape{ 8, 4 }, share_shape{ 8, 4 },
			"palette_device(:palette): Improper use of MCFG_PALETTE_ENDIANNESS" },
		{ "split palette of one-byte entries", [] (palette_device &palette) { palette.set_format(rgb_332_t(), 4); }, share_shape{ 8, 4 }, share_shape{ 8, 4 },
			"palette_device(:palette): Split palette needs a format of at least 2 bytes per entry" },
		{ "PROMs without their region", [] (palette_device &palette)
			{
				palette.set_init(&palette_device::palette_init_rgb_444_proms, "palette_device::palette_init_rgb_444_proms").set_entries(4).set_prom_region("proms");
			}, std::nullopt, std::nullopt, "Unable to find color PROM region 'proms'." },
	};
	for (start_failure const &c : cases)
	{
		SCOPED_TRACE(c.name);
		palette_rig rig(c.configure, c.base, c.ext);
		EXPECT_EQ(fatal_text([&rig] { rig.start(); }), c.text);
	}
}

// The accepted counterparts of the override errors above: 8 bits is narrower than the 16-bit
// share, and a two-byte entry over 8-bit memory does have a byte order to choose.
TEST(PaletteDevice, OverridesThatFitTheShare)
{
	// eight-bit elements over a 16-bit share
	palette_rig narrow([] (palette_device &palette) { palette.set_format(xrgb_555_t(), 4).set_membits(8); }, share_shape{ 16, 8 });
	narrow.start();
	EXPECT_EQ(narrow.palette().basemem().membits(), 8);

	// a big-endian two-byte entry over bytes: high byte first
	palette_rig ordered([] (palette_device &palette) { palette.set_format(xrgb_555_t(), 4).set_endianness(ENDIANNESS_BIG); }, share_shape{ 8, 8 });
	ordered.start();
	// Bytes 2 and 3 are entry 1. High byte first they make 0x7c00, pure red; read the other way
	// round they would make 0x007c, a mix of green and blue.
	ordered.palette().write8(2, 0x7c);
	ordered.palette().write8(3, 0x00);
	EXPECT_EQ(u32(ordered.color(1)), 0xffff0000u);
}

TEST(PaletteDevice, RegisteredUnderItsNames)
{
	EXPECT_STREQ(PALETTE.shortname(), "palette");
	EXPECT_STREQ(PALETTE.fullname(), "palette");
}

} // anonymous namespace
