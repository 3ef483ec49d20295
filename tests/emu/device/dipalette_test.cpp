// The palette interface: groups, shadow tables, indirection, the transparency
// mask, saved state and the start-up errors.
#include "emu_test_support.h"

#include "device/dipalette.h"
#include "video/drawgfx.h"

#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;
using vexo_test::fatal_text;

namespace {

// Builds a machine around one palette device, drives the palette interface through it and compares
// pens, tables and masks with worked values or with a Python reference. A test passes a shape to
// palette_machine, which writes it into the device's public fields during configuration; the
// overridden queries then hand those values to the interface, so the shape has to be settled
// before start. Pens lie in groups, and entry i of group g is pen g * entries + i, with group 0
// holding the plain colours. Tests that need several shapes build a machine for each one.
DECLARE_DEVICE_TYPE(TEST_PALETTE, palette_test_device)

// A palette device whose shape the test chooses before start.
class palette_test_device : public device_t, public device_palette_interface
{
public:
	palette_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_PALETTE, tag, owner, clock)
		, device_palette_interface(mconfig, *this)
	{
	}

	u32 num_entries = 256;
	u32 num_indirect = 0;
	bool shadows = false;
	bool hilights = false;
	// How many start attempts are still to fail. It counts down, so 1 means one failure followed
	// by a normal start.
	int missing_dependencies = 0;

protected:
	void device_start() override
	{
		if (missing_dependencies > 0)
		{
			// The count drops before the throw; otherwise each retry would fail in the same way
			// and the start could not finish.
			--missing_dependencies;
			throw device_missing_dependencies();
		}
	}

	u32 palette_entries() const override { return num_entries; }
	u32 palette_indirect_entries() const override { return num_indirect; }
	bool palette_shadows_enabled() const override { return shadows; }
	bool palette_hilights_enabled() const override { return hilights; }
};

DEFINE_DEVICE_TYPE(TEST_PALETTE, palette_test_device, "test_palette", "Test Palette")

struct palette_shape
{
	// The tests fill this struct by position, as in { 16, 4, true, true, 1 }, so the order of the
	// fields matters as much as their names.
	u32 entries = 256;
	u32 indirect = 0;
	bool shadows = false;
	bool hilights = false;
	int missing_dependencies = 0;
};

// The shape is captured by value, so a temporary braced list is a valid argument. The machine
// comes back configured but not started, which leaves the caller free to validate it or to expect
// a fatal error from start().
std::unique_ptr<mini_machine> palette_machine(const palette_shape &shape)
{
	return std::make_unique<mini_machine>([shape] (machine_config &config, device_t &)
	{
		auto &palette = dynamic_cast<palette_test_device &>(config.device_add("palette", TEST_PALETTE, 0));
		palette.num_entries = shape.entries;
		palette.num_indirect = shape.indirect;
		palette.shadows = shape.shadows;
		palette.hilights = shape.hilights;
		palette.missing_dependencies = shape.missing_dependencies;
	});
}

// Each argument's 32,768 pens as the reference script computes them.
std::vector<std::vector<pen_t> > python_shadow_tables(const std::vector<std::string> &specs)
{
	// The specs are appended without quoting, so they must not hold spaces or shell characters.
	// Forms such as "shadow" or "delta,300,-300,0,0" fit.
	std::string command = "python3 " + vexo_test::quote(vexo_test::source_file("device/dipalette_reference.py"));
	for (const std::string &spec : specs)
		command += " " + spec;

	// The script prints one pen per line in hexadecimal, with the tables one after another in the
	// order of the arguments.
	std::vector<pen_t> pens;
	std::istringstream lines(vexo_test::run_command(command));
	for (std::string line; std::getline(lines, line); )
		pens.push_back(pen_t(std::strtoul(line.c_str(), nullptr, 16)));

	std::vector<std::vector<pen_t> > result;
	// Only full blocks of 32,768 become tables, and a short tail is dropped. If the script fails
	// or stops early, fewer tables come back, which is why callers assert the count before they
	// index the result.
	for (std::size_t start = 0; start + 32768 <= pens.size(); start += 32768)
		result.emplace_back(pens.begin() + start, pens.begin() + start + 32768);
	return result;
}

// Copies the contents so that == compares pens and not addresses. The pointer must not be null and
// must have 32,768 entries behind it, indices 0 to 0x7fff.
std::vector<pen_t> table_of(const pen_t *table)
{
	return std::vector<pen_t>(table, table + 32768);
}


TEST(DevicePalette, GroupsFollowShadowsAndHighlights)
{
	struct group_case
	{
		// A group number of 0 stands for "not present", because group 0 is the plain colours.
		// Highlights come after shadows when both are on, so their group is 1 alone and 2 with
		// shadows.
		bool shadows;
		bool hilights;
		u32 groups;
		int shadow_group;
		int hilight_group;
	};
	const group_case cases[] = {
		{ false, false, 1, 0, 0 },
		{ true, false, 2, 1, 0 },
		{ false, true, 2, 0, 1 },
		{ true, true, 3, 1, 2 },
	};

	for (const group_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "shadows " << c.shadows << ", highlights " << c.hilights);
		auto m = palette_machine({ 256, 0, c.shadows, c.hilights });
		m->start();
		auto &dev = m->device<palette_test_device>("palette");

		ASSERT_NE(nullptr, dev.palette());
		EXPECT_EQ(256U, dev.palette()->num_colors());
		EXPECT_EQ(c.groups, dev.palette()->num_groups());
		EXPECT_EQ(c.shadow_group != 0, dev.shadows_enabled());
		EXPECT_EQ(c.hilight_group != 0, dev.hilights_enabled());
		EXPECT_EQ(0xffffffffU, dev.white_pen());
		EXPECT_EQ(0xff000000U, dev.black_pen());
		EXPECT_EQ(c.shadows, dev.shadow_table() != nullptr);

		// a mid grey shows each group's contrast in the pens
		dev.set_pen_color(9, rgb_t(100, 100, 100));
		EXPECT_EQ(0xff646464U, dev.pen(9));
		if (c.shadow_group)
		{
			// 100 x 0.6 = 60. With 256 entries, entry 9 of group 1 is pen 265.
			EXPECT_EQ(rgb_t(60, 60, 60), rgb_t(dev.pen(c.shadow_group * 256 + 9)));
		}
		if (c.hilight_group)
		{
			// 100 x 1.6666666 is about 166.67, and the fraction is cut off. With both effects on
			// this is pen 2 * 256 + 9 = 521.
			EXPECT_EQ(rgb_t(166, 166, 166), rgb_t(dev.pen(c.hilight_group * 256 + 9)));
		}
		// The device's pens are the palette's own adjusted list seen through another type, not a
		// copy, so a colour change shows in both at once.
		EXPECT_EQ(dev.palette()->entry_list_adjusted(), reinterpret_cast<const rgb_t *>(dev.pens()));
	}
}

TEST(DevicePalette, EntriesStartCyclingThroughEightColours)
{
	auto m = palette_machine({ 256, 0, true, true });
	m->start();
	auto &dev = m->device<palette_test_device>("palette");

	// Bit 0 of the index gives red, bit 1 green and bit 2 blue. Index 5 is binary 101, red plus
	// blue, hence 0xffff00ff.
	const u32 expected[8] = { 0xff000000, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff };
	for (u32 index = 0; index < 256; index++)
		ASSERT_EQ(expected[index % 8], u32(dev.pen_color(index))) << "entry " << index;
	EXPECT_EQ(0xffff00ffU, dev.pen(5));

	// white at contrast 0.6 and clamped at 1.6666666
	EXPECT_EQ(rgb_t(153, 153, 153), rgb_t(dev.pen(256 + 7)));
	EXPECT_EQ(0xffffffffU, dev.pen(512 + 7));

	// New factors must recompute pens that already exist, since no colour is set again here. 255 x
	// 0.5 = 127.5 is cut to 127, and a factor of 1.0 leaves entry 5 at its plain colour.
	dev.set_shadow_factor(0.5f);
	dev.set_highlight_factor(1.0f);
	EXPECT_EQ(rgb_t(127, 127, 127), rgb_t(dev.pen(256 + 7)));
	EXPECT_EQ(0xffff00ffU, dev.pen(512 + 5));
}

TEST(DevicePalette, MoreThan65536ColoursIsFatal)
{
	struct size_case
	{
		palette_shape shape;
		bool fatal;
	};
	// The limit applies to entries times groups, and exactly 65,536 is still allowed: 32768 x 2
	// passes, while 21846 x 3 = 65,538 is two too many. In 32 bits the last two products would
	// wrap to 0 and 2 and slip under the limit.
	const size_case cases[] = {
		{ { 32768, 0, true, true }, true },
		{ { 32768, 0, true, false }, false },
		{ { 65536, 0, false, false }, false },
		{ { 65537, 0, false, false }, true },
		{ { 21846, 0, true, true }, true },
		// the product of entries and groups must not wrap to something small
		{ { 0x80000000U, 0, true, false }, true },
		{ { 0x55555556U, 0, true, true }, true },
	};

	for (const size_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.shape.entries << " entries, shadows " << c.shape.shadows << ", highlights " << c.shape.hilights);
		auto m = palette_machine(c.shape);
		// The text is empty when start() raises no fatal error, so one comparison covers both
		// outcomes.
		std::string const text = fatal_text([&m] { m->start(); });
		EXPECT_EQ(c.fatal ? "test_palette(:palette): Palette has more than 65536 colors." : "", text);
	}
}

TEST(DevicePalette, ShadowTablesMatchPython)
{
	auto m = palette_machine({ 16, 0, true, true });
	m->start();
	auto &dev = m->device<palette_test_device>("palette");

	const pen_t *const shadow = dev.shadow_table();
	ASSERT_NE(nullptr, shadow);
	// The factor 0.6 becomes 153 in 256ths, and 152 is 0x98 in each channel.
	EXPECT_EQ(0xff989898U, shadow[0x7fff]);     // 255 x 153 >> 8 = 152
	EXPECT_EQ(0xff000000U, shadow[0]);
	auto const reference = python_shadow_tables({ "shadow", "hilight" });
	ASSERT_EQ(2U, reference.size());
	EXPECT_EQ(reference[0], table_of(shadow));

	dev.set_shadow_mode(1);
	// Selecting another mode only changes which table shadow_table() returns. The pointer taken
	// for mode 0 stays usable and is read again below.
	const pen_t *const hilight = dev.shadow_table();
	ASSERT_NE(nullptr, hilight);
	EXPECT_EQ(0xffffffffU, hilight[0x7fff]);    // 255 x 426 >> 8 = 424, clamped
	EXPECT_EQ(reference[1], table_of(hilight));

	// deltas 0, 0, 0 without wrapping are what a fresh table caches: no change
	dev.set_shadow_dRGB32(0, 0, 0, 0, false);
	// Read through the earlier pointer, because mode 1 is still selected. A refill with zero
	// deltas would have replaced the shaded white with plain white.
	EXPECT_EQ(0xff989898U, shadow[0x7fff]);

	// the second tables are separate halves, untouched until set
	dev.set_shadow_mode(2);
	const pen_t *const second = dev.shadow_table();
	ASSERT_NE(nullptr, second);
	// Modes 0 and 2 share one allocation, with the second table starting 32,768 entries after the
	// first. Modes 1 and 3 are paired in the same way.
	EXPECT_EQ(shadow + 32768, second);
	dev.set_shadow_mode(3);
	EXPECT_EQ(hilight + 32768, dev.shadow_table());
	dev.set_shadow_mode(0);
	EXPECT_EQ(shadow, dev.shadow_table());
}

TEST(DevicePalette, DeltaTablesMatchPython)
{
	struct delta_case
	{
		int mode;
		int dr, dg, db;
		bool noclip;
	};
	// Some deltas exceed a channel's full range, and both settings of noclip occur. Table 0
	// appears twice, so its second fill must fully replace the first.
	const delta_case cases[] = {
		{ 0, 300, -300, 0, false },
		{ 1, -40, 17, 90, false },
		{ 2, 100, -50, 200, true },
		{ 3, -255, 255, -1, true },
		{ 0, 1000, 1000, -1000, true },
	};

	auto m = palette_machine({ 16, 0, true, true });
	m->start();
	auto &dev = m->device<palette_test_device>("palette");

	std::vector<std::string> specs;
	for (const delta_case &c : cases)
		specs.push_back(util::string_format("delta,%d,%d,%d,%d", c.dr, c.dg, c.db, c.noclip ? 1 : 0));
	// One run of the script serves all the cases; its tables line up with them by index.
	auto const reference = python_shadow_tables(specs);
	ASSERT_EQ(std::size(cases), reference.size());

	for (std::size_t i = 0; i < std::size(cases); i++)
	{
		const delta_case &c = cases[i];
		SCOPED_TRACE(specs[i] + " on table " + std::to_string(c.mode));
		// The fill names its table directly and does not depend on the selected mode. The mode is
		// set afterwards so that shadow_table() returns the table just filled.
		dev.set_shadow_dRGB32(c.mode, c.dr, c.dg, c.db, c.noclip);
		dev.set_shadow_mode(c.mode);
		EXPECT_EQ(reference[i], table_of(dev.shadow_table()));
	}

	// The last case left other deltas in table 0, so it is filled again first. Black then becomes
	// red 255, green 0, blue 0, and white loses only its green.
	dev.set_shadow_dRGB32(0, 300, -300, 0, false);
	dev.set_shadow_mode(0);
	EXPECT_EQ(0xffff0000U, dev.shadow_table()[0]);
	EXPECT_EQ(0xffff00ffU, dev.shadow_table()[0x7fff]);
}

TEST(DevicePalette, WithoutShadowGroupsThereAreNoTables)
{
	auto m = palette_machine({ 16, 0, false, false });
	m->start();
	auto &dev = m->device<palette_test_device>("palette");

	EXPECT_EQ(nullptr, dev.shadow_table());
	// nothing to fill and no group to change
	dev.set_shadow_dRGB32(0, 10, 10, 10, false);
	dev.set_shadow_dRGB32(7, 10, 10, 10, false);
	dev.set_shadow_factor(0.1f);
	dev.set_highlight_factor(0.1f);
	dev.set_shadow_mode(1);
	EXPECT_EQ(nullptr, dev.shadow_table());
	// Entry 7 is still full white. Had a factor of 0.1 reached the plain group, each channel would
	// have dropped to about 25.
	EXPECT_EQ(0xffffffffU, dev.pen(7));
}

TEST(DevicePalette, IndirectColoursReachEveryPenThatUsesThem)
{
	auto m = palette_machine({ 16, 4, false, false });
	m->start();
	auto &dev = m->device<palette_test_device>("palette");

	// Pens start out mapped to the indirect colours in rotation, so with four colours pen 6 uses
	// colour 6 % 4 = 2.
	for (int pen = 0; pen < 16; pen++)
		EXPECT_EQ(u16(pen % 4), dev.pen_indirect(pen));
	EXPECT_EQ(2, dev.pen_indirect(6));
	for (int index = 0; index < 4; index++)
		EXPECT_EQ(0U, u32(dev.indirect_color(index)));

	// The alpha byte of the argument is ignored, and the stored colour is opaque.
	dev.set_indirect_color(2, rgb_t(0x00123456));
	EXPECT_EQ(0xff123456U, u32(dev.indirect_color(2)));
	for (u32 pen = 0; pen < 16; pen++)
	{
		// Only pens 2, 6, 10 and 14 take the new colour. The others keep their start-up colours
		// even though their own indirect colours still read 0, as pen 4 shows with its blue.
		u32 const expected = ((pen % 4) == 2) ? 0xff123456U : u32(dev.pen_color(pen));
		EXPECT_EQ(expected, dev.pen(pen)) << "pen " << pen;
	}
	EXPECT_EQ(0xff0000ffU, dev.pen(4));

	// the same colour again (alpha aside) changes nothing, not even a pen
	// that was recoloured directly
	dev.set_pen_color(6, rgb_t(1, 2, 3));
	dev.set_indirect_color(2, rgb_t(0x7f123456));
	EXPECT_EQ(0xff010203U, dev.pen(6));

	// Remapping a pen gives it the colour of its new index at once, without waiting for the next
	// colour change.
	dev.set_pen_indirect(3, 2);
	EXPECT_EQ(2, dev.pen_indirect(3));
	EXPECT_EQ(0xff123456U, dev.pen(3));
	dev.set_indirect_color(2, rgb_t(0xabcdef));
	EXPECT_EQ(0xffabcdefU, dev.pen(3));
	// A colour that really differs overwrites pen 6 too, which still maps to index 2 despite
	// having been recoloured directly.
	EXPECT_EQ(0xffabcdefU, dev.pen(6));
}

TEST(DevicePalette, TransparencyMaskFollowsIndirectPens)
{
	auto m = palette_machine({ 64, 4, false, false });
	m->start();
	auto &dev = m->device<palette_test_device>("palette");

	// Only the plane count is filled in and the elements get no source data, because the mask
	// depends on depth, colour base and number of colour codes, not on pixels.
	gfx_layout layout{};
	struct mask_case
	{
		u16 planes;
		u32 colors;
		u32 color_base;
		u32 color;
		u16 transcolor;
		u32 mask;
	};
	// Bit n of the mask is set when pen n of the chosen colour code maps to transcolor. In the
	// third row the entries 1 to 4 map to colours 1, 2, 3 and 0, so colour 0 is found at n = 3 and
	// the mask is 0x8.
	const mask_case cases[] = {
		{ 2, 4, 0, 1, 2, 0x4 },             // pens 4-7 use colours 0-3
		{ 2, 4, 0, 5, 2, 0x4 },             // colour codes wrap
		{ 2, 4, 1, 0, 0, 0x8 },             // pens 1-4
		{ 3, 2, 0, 1, 3, 0x88 },            // pens 8-15
		{ 5, 2, 0, 1, 0, 0x11111111 },      // depth 32: pens 32-63
		{ 6, 1, 0, 0, 1, 0x22222222 },      // depth 64: only 32 pens fit the mask
		{ 3, 1, 60, 0, 3, 0x8 },            // only pens 60-63 exist
		{ 3, 1, 64, 0, 0, 0 },              // past the end
		{ 2, 0, 8, 3, 0, 0x1 },             // no colour codes: the first one
		{ 2, 4, 0, 0, 9, 0 },               // no pen uses the colour
	};

	for (const mask_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "planes " << c.planes << " base " << c.color_base << " color " << c.color << " trans " << c.transcolor);
		layout.planes = c.planes;
		gfx_element gfx(&dev, layout, nullptr, 0, c.colors, c.color_base);
		EXPECT_EQ(c.mask, dev.transpen_mask(gfx, c.color, c.transcolor));
	}

	// without indirection there is nothing to match
	auto plain = palette_machine({ 64, 0, false, false });
	plain->start();
	layout.planes = 2;
	// The element belongs to the device with indirection, where the answer would be 0x1. The 0
	// therefore comes from the plain device that is asked.
	gfx_element gfx(&dev, layout, nullptr, 0, 4, 0);
	EXPECT_EQ(0U, plain->device<palette_test_device>("palette").transpen_mask(gfx, 0, 0));
}

TEST(DevicePalette, SaveAndLoadRestoreColoursAndContrasts)
{
	auto m = palette_machine({ 16, 4, true, false });
	m->start();
	auto &dev = m->device<palette_test_device>("palette");

	struct saved_block
	{
		// The entry's data pointer leads into the live device, while bytes holds the copy that
		// plays the part of the state file.
		emu_test::saved_item entry;
		std::vector<u8> bytes;
	};
	std::vector<saved_block> blocks;
	for (emu_test::saved_item &entry : emu_test::saved_items(dev))
		blocks.push_back({ std::move(entry), {} });
	ASSERT_EQ(7U, blocks.size());
	struct expected_entry
	{
		const char *name;
		u32 size;
		u32 count;
	};
	// Each count is 16 and not 32 although a shadow group exists: the adjusted pens are not among
	// these items and have to be worked out again after a load.
	const expected_entry expected[4] = {
		{ "m_save_pen", 4, 16 },
		{ "m_save_contrast", 4, 16 },
		{ "m_indirect_colors", 4, 4 },
		{ "m_indirect_pens", 2, 16 },
	};
	for (int i = 0; i < 4; i++)
	{
		EXPECT_EQ(expected[i].name, blocks[i].entry.item);
		EXPECT_EQ(expected[i].size, blocks[i].entry.size);
		EXPECT_EQ(expected[i].count, blocks[i].entry.count);
		EXPECT_EQ(std::string("test_palette/:palette/0/") + expected[i].name, blocks[i].entry.name);
	}

	dev.set_pen_color(3, rgb_t(10, 20, 30));
	dev.palette()->entry_set_contrast(3, 0.5f);
	dev.set_indirect_color(1, rgb_t(0x445566));

	// save: the pre-save hook fills the blocks, which a state file would copy
	m->presave();
	for (saved_block &block : blocks)
	{
		const u8 *const data = static_cast<const u8 *>(block.entry.data);
		block.bytes.assign(data, data + block.entry.size * block.entry.count);
	}

	dev.set_pen_color(3, rgb_t(200, 200, 200));
	dev.palette()->entry_set_contrast(3, 1.0f);
	dev.set_pen_color(1, rgb_t(9, 9, 9));
	dev.set_indirect_color(1, rgb_t(0x000000));
	dev.set_pen_indirect(0, 3);
	// The hook runs again so that the blocks hold the changed values as well. Otherwise the old
	// ones could still be there, and the load would seem to work without the copied bytes.
	m->presave();

	// load: the blocks get the saved bytes back, then the post-load hook runs
	for (const saved_block &block : blocks)
		std::memcpy(block.entry.data, block.bytes.data(), block.bytes.size());
	m->postload();

	EXPECT_EQ(0xff0a141eU, u32(dev.pen_color(3)));
	EXPECT_FLOAT_EQ(0.5f, dev.palette()->entry_contrast(3));
	// Entry contrast 0.5 turns 10, 20, 30 into 5, 10, 15. The shadow group multiplies by 0.6 on
	// top, giving 3, 6, 9 at pen 19.
	EXPECT_EQ(rgb_t(5, 10, 15), rgb_t(dev.pen(3)));
	EXPECT_EQ(rgb_t(3, 6, 9), rgb_t(dev.pen(16 + 3)));     // shadow group at 0.6 as well
	EXPECT_EQ(0xff445566U, u32(dev.pen_color(1)));
	EXPECT_EQ(0xff445566U, u32(dev.indirect_color(1)));
	EXPECT_EQ(0, dev.pen_indirect(0));
}

TEST(DevicePalette, NoEntriesIsAValidityError)
{
	for (u32 entries : { 0U, 1U, 256U })
	{
		auto m = palette_machine({ entries, 0, false, false });
		// Validation needs only the configuration, so the machine is not started here.
		emu_test::validation_result const result = emu_test::validate(m->config());
		EXPECT_EQ(entries ? "" : "Test Palette device 'palette': Palette has no entries specified\n", result.report) << entries;
		EXPECT_EQ(entries ? 0 : 1, result.errors);
	}
}

TEST(DevicePalette, StopReleasesTheInterfacesReference)
{
	auto m = palette_machine({ 16, 0, false, false });
	m->start();
	auto &dev = m->device<palette_test_device>("palette");

	// a bitmap, say, keeps its own reference past the stop
	palette_t *const palette = dev.palette();
	// Without this extra reference the palette could be freed by the stop, and the calls on it
	// below would use a dangling pointer. The deref() at the end gives the reference back.
	palette->ref();
	m->stop();
	EXPECT_EQ(nullptr, dev.palette());
	EXPECT_EQ(nullptr, dev.pens());
	EXPECT_EQ(16U, palette->num_colors());
	palette->deref();
}

TEST(DevicePalette, RetriedStartAllocatesOnce)
{
	// the first start attempt fails after the palette was made; the retry
	// must not keep the first one alive (the leak checker would see it)
	auto m = palette_machine({ 16, 4, true, true, 1 });
	m->start();
	auto &dev = m->device<palette_test_device>("palette");
	EXPECT_TRUE(dev.started());
	EXPECT_EQ(3U, dev.palette()->num_groups());
	EXPECT_EQ(0xff989898U, dev.shadow_table()[0x7fff]);
	EXPECT_EQ(3, dev.pen_indirect(7));
}

} // anonymous namespace
