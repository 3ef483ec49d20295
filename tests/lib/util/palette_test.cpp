/*
 * Exercises a palette that keeps raw colours per entry and derives adjusted colours per group from
 * them, along with the clients that report which adjusted colours have changed. Tests build a
 * palette through a smart pointer that gives back one reference, alter it through its setters,
 * then read the adjusted lists or a client's dirty list. An adjusted colour sits at group *
 * entries + entry, and much of the arithmetic below rests on that layout. Since a new client
 * starts with everything dirty, tests that look for a specific change must first drain that
 * initial list. Gamma results are compared with tables computed by an external Python process, and
 * that test is skipped when the process fails.
 */
#include "palette.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Freed memory stays poisoned in the sanitizer's quarantine, which makes a
// palette's release observable; without the sanitizer nothing is checked.
#if defined(__SANITIZE_ADDRESS__)
#define EXPECT_RELEASED(palette, released) EXPECT_EQ(bool(__asan_address_is_poisoned(palette)), released) << #palette
#else
// This form drops its arguments unevaluated but still needs the trailing semicolon, so a use is
// one statement in either build.
#define EXPECT_RELEASED(palette, released) do { } while (false)
#endif

// Gives back one reference instead of deleting, so the palette can outlive its palette_ptr while a
// client still holds a reference.
struct palette_deleter
{
	void operator()(palette_t *palette) const { palette->deref(); }
};
using palette_ptr = std::unique_ptr<palette_t, palette_deleter>;

// The palette comes from alloc with one reference already counted, and the returned pointer takes
// that one over. Calling ref() here as well would leak the palette.
palette_ptr make_palette(u32 entries, u32 groups = 1)
{
	return palette_ptr(palette_t::alloc(entries, groups));
}

// Indices whose bits are set in a dirty list covering count colours.
std::set<u32> dirty_indices(const u32 *bits, u32 count)
{
	std::set<u32> result;
	// A null list, which is how a client reports no changes, yields an empty set. Colour 40, for
	// example, is bit 8 of word 1.
	for (u32 i = 0; bits && i < count; i++)
		if (bits[i / 32] & (u32(1) << (i % 32)))
			result.insert(i);
	return result;
}

// Copies the values, so a later change to the palette can't alter an earlier snapshot. The count
// is max_index(), which takes in the black and white pens behind the last group.
std::vector<u32> adjusted_snapshot(const palette_t &palette)
{
	const rgb_t *const adjusted = palette.entry_list_adjusted();
	return std::vector<u32>(adjusted, adjusted + palette.max_index());
}

//**************************************************************************
//  Creation and lifetime
//**************************************************************************

TEST(PaletteTest, StartsOpaqueBlackWithFixedPens)
{
	// Five entries in three groups make 15 adjusted colours, so the pens follow at 15 and 16, and
	// max_index() is the total of 17 rather than the last valid index.
	palette_ptr palette = make_palette(5, 3);
	EXPECT_EQ(palette->num_colors(), 5u);
	EXPECT_EQ(palette->num_groups(), 3u);
	EXPECT_EQ(palette->black_entry(), 15u);
	EXPECT_EQ(palette->white_entry(), 16u);
	EXPECT_EQ(palette->max_index(), 17u);
	// Neutral brightness reads back as 0, although the setter's neutral argument is 1.0.
	EXPECT_EQ(palette->brightness(), 0.0f);
	EXPECT_EQ(palette->contrast(), 1.0f);
	EXPECT_EQ(palette->gamma(), 1.0f);

	for (u32 i = 0; i < 5; i++)
	{
		EXPECT_EQ(u32(palette->entry_color(i)), 0xff000000u);
		EXPECT_EQ(u32(palette->entry_list_raw()[i]), 0xff000000u);
		EXPECT_EQ(palette->entry_contrast(i), 1.0f);
	}
	for (u32 i = 0; i < 15; i++)
	{
		EXPECT_EQ(u32(palette->entry_list_adjusted()[i]), 0xff000000u);
		EXPECT_EQ(palette->entry_list_adjusted_rgb15()[i], 0u);
	}
	EXPECT_EQ(u32(palette->entry_list_adjusted()[15]), 0xff000000u);
	EXPECT_EQ(u32(palette->entry_list_adjusted()[16]), 0xffffffffu);
	EXPECT_EQ(palette->entry_list_adjusted_rgb15()[15], 0u);
	EXPECT_EQ(palette->entry_list_adjusted_rgb15()[16], 0x7fffu);
}

TEST(PaletteTest, LastReferenceFreesIt)
{
	// A plain pointer is used because the test balances the references by hand: one from alloc,
	// one from ref(), and two deref() calls. The last check only asks the sanitizer about the
	// address and doesn't read the freed object.
	palette_t *const palette = palette_t::alloc(4);
	palette->ref();
	palette->deref();
	EXPECT_RELEASED(palette, false);
	palette->deref();
	EXPECT_RELEASED(palette, true);
}

TEST(PaletteTest, PensStayFixedWhateverTheAdjustment)
{
	// These settings would move an ordinary colour: brightness 1.5 alone lifts black to 0x80. The
	// pens belong to no group and must come through untouched.
	palette_ptr palette = make_palette(2, 2);
	palette->set_brightness(1.5f);
	palette->set_contrast(0.25f);
	palette->set_gamma(2.0f);
	palette->group_set_brightness(1, 0.5f);
	EXPECT_EQ(u32(palette->entry_list_adjusted()[palette->black_entry()]), 0xff000000u);
	EXPECT_EQ(u32(palette->entry_list_adjusted()[palette->white_entry()]), 0xffffffffu);
	EXPECT_EQ(palette->entry_list_adjusted_rgb15()[palette->white_entry()], 0x7fffu);
}

//**************************************************************************
//  Adjusted colours
//**************************************************************************

struct adjust_case
{
	// Used as the suffix of the generated test name, so it must be unique in its list and hold
	// only letters, digits and underscores.
	const char *name;
	float brightness, contrast;              // global
	float group_brightness, group_contrast;  // group 1
	// Multiplies with the global and group contrasts, whereas the two brightnesses add up.
	float entry_contrast;
	// Both colours hold alpha in the top byte, then red, green and blue. Adjustment leaves alpha
	// as it is.
	u32 raw;
	u32 adjusted;
};

// Runs each row in two orders, settings first and colour first, which must end in the same
// adjusted colour.
class PaletteAdjustTest : public ::testing::TestWithParam<adjust_case>
{
protected:
	// Group 1 and entry 2 are fixed here and must agree with the index used in check() and with
	// the entry the tests colour.
	static void apply_settings(palette_t &palette, const adjust_case &c)
	{
		palette.set_brightness(c.brightness);
		palette.set_contrast(c.contrast);
		palette.group_set_brightness(1, c.group_brightness);
		palette.group_set_contrast(1, c.group_contrast);
		palette.entry_set_contrast(2, c.entry_contrast);
	}

	static void check(const palette_t &palette, const adjust_case &c)
	{
		// Entry 2 of group 1; group 0 carries only the global and entry
		// adjustments and is checked elsewhere.
		const u32 index = 1 * palette.num_colors() + 2;
		// With four entries the index is 1 * 4 + 2 = 6. The 15-bit list is compared with a
		// conversion of the expected colour, so the two adjusted lists have to stay in step.
		EXPECT_EQ(u32(palette.entry_list_adjusted()[index]), c.adjusted) << std::hex << u32(palette.entry_list_adjusted()[index]);
		EXPECT_EQ(palette.entry_list_adjusted_rgb15()[index], rgb_t(c.adjusted).as_rgb15());
	}
};

// The settings are already stored when the colour arrives, so setting a colour has to apply them.
TEST_P(PaletteAdjustTest, SettingsBeforeTheColour)
{
	palette_ptr palette = make_palette(4, 2);
	apply_settings(*palette, GetParam());
	palette->entry_set_color(2, GetParam().raw);
	check(*palette, GetParam());
}

// The reverse order requires each setter to recompute colours that were stored before it was
// called.
TEST_P(PaletteAdjustTest, ColourBeforeTheSettings)
{
	palette_ptr palette = make_palette(4, 2);
	palette->entry_set_color(2, GetParam().raw);
	apply_settings(*palette, GetParam());
	check(*palette, GetParam());
}

// Each component is multiplied by the three contrasts, then offset by (brightness - 1) * 256 for
// the global and the group brightness, clamped to 0..255 and truncated. In ContrastThenBrightness,
// 0xff gives 255 * 0.5 + 64 = 191.5, hence 0xbf. In DarknessClampsLow the offset is -128, so 0x7f
// falls to -1 and becomes 0 while 0x90 becomes 0x10. HugeContrastSaturates needs the clamp before
// the conversion to integer, because 1e30 fits no integer type.
INSTANTIATE_TEST_SUITE_P(Cases, PaletteAdjustTest, ::testing::Values(
		adjust_case{ "Neutral", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0xff808080, 0xff808080 },
		adjust_case{ "AlphaPassesThrough", 1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0x12808080, 0x12404040 },
		adjust_case{ "GroupHalfContrast", 1.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0xff808080, 0xff404040 },
		adjust_case{ "BrightnessAdds128", 1.5f, 1.0f, 1.0f, 1.0f, 1.0f, 0xff102030, 0xff90a0b0 },
		adjust_case{ "BrightnessClampsHigh", 1.5f, 1.0f, 1.0f, 1.0f, 1.0f, 0xffa0ff00, 0xffffff80 },
		adjust_case{ "DarknessClampsLow", 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 0xff7f9000, 0xff001000 },
		adjust_case{ "DoubleContrastClamps", 1.0f, 2.0f, 1.0f, 1.0f, 1.0f, 0xff7f8001, 0xfffeff02 },
		adjust_case{ "ContrastThenBrightness", 1.25f, 0.5f, 1.0f, 1.0f, 1.0f, 0xff80ff01, 0xff80bf40 },
		adjust_case{ "GroupCancelsGlobalBrightness", 1.25f, 1.0f, 0.75f, 1.0f, 1.0f, 0xff123456, 0xff123456 },
		adjust_case{ "ThreeContrastsMultiply", 1.0f, 2.0f, 1.0f, 0.5f, 0.5f, 0xff808080, 0xff404040 },
		// Brightness -0.5: values in (-1, 0) and (0, 1) both truncate to 0.
		adjust_case{ "TruncatesTowardZero", 0.998046875f, 1.0f, 1.0f, 1.0f, 1.0f, 0xff000102, 0xff000001 },
		adjust_case{ "HugeContrastSaturates", 1.0f, 1e30f, 1.0f, 1.0f, 1.0f, 0xff000102, 0xff00ffff },
		adjust_case{ "NegativeContrastBlackens", 1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 0xffffffff, 0xff000000 }),
		[] (const ::testing::TestParamInfo<adjust_case> &info) { return std::string(info.param.name); });

// Index 8 + 3 is entry 3 as group 1 sees it.
TEST(PaletteSettingsTest, GroupSettingsLeaveOtherGroupsAlone)
{
	palette_ptr palette = make_palette(8, 2);
	palette->entry_set_color(3, 0xff808080);
	palette->group_set_contrast(1, 0.5f);
	EXPECT_EQ(u32(palette->entry_list_adjusted()[3]), 0xff808080u);
	EXPECT_EQ(u32(palette->entry_list_adjusted()[8 + 3]), 0xff404040u);

	// An offset of 64 takes 0x80 to 0xc0 and also lifts the black entry 0 to 0x40, but in group 0
	// only. Group 1 keeps its black, which contrast can't move.
	palette->group_set_brightness(0, 1.25f);
	EXPECT_EQ(u32(palette->entry_list_adjusted()[3]), 0xffc0c0c0u);
	EXPECT_EQ(u32(palette->entry_list_adjusted()[8 + 3]), 0xff404040u);
	EXPECT_EQ(u32(palette->entry_list_adjusted()[0]), 0xff404040u);
	EXPECT_EQ(u32(palette->entry_list_adjusted()[8]), 0xff000000u);
}

TEST(PaletteSettingsTest, ComponentLevelsReplaceOneComponent)
{
	// The steps build on one another, so a level setter that disturbed alpha or a component set
	// earlier would show up in the next check.
	palette_ptr palette = make_palette(2);
	palette->entry_set_color(1, 0x80112233);
	palette->entry_set_red_level(1, 0xaa);
	EXPECT_EQ(u32(palette->entry_color(1)), 0x80aa2233u);
	palette->entry_set_green_level(1, 0xbb);
	EXPECT_EQ(u32(palette->entry_color(1)), 0x80aabb33u);
	palette->entry_set_blue_level(1, 0xcc);
	EXPECT_EQ(u32(palette->entry_color(1)), 0x80aabbccu);
	EXPECT_EQ(u32(palette->entry_list_adjusted()[1]), 0x80aabbccu);
	EXPECT_EQ(u32(palette->entry_color(0)), 0xff000000u);
}

// The getter returns (value - 1) * 256, not the argument: 1.5 reads back as 128 and 0.75 as -64.
// These values are exact in binary, so comparing floats for equality is sound.
TEST(PaletteSettingsTest, BrightnessIsHeldInInternalForm)
{
	palette_ptr palette = make_palette(1);
	palette->set_brightness(1.5f);
	EXPECT_EQ(palette->brightness(), 128.0f);
	palette->set_brightness(0.75f);
	EXPECT_EQ(palette->brightness(), -64.0f);
}

//**************************************************************************
//  Gamma, against the same arithmetic done by Python
//**************************************************************************

// For each gamma, the 256 levels of the table: level i / 255 and 1 / gamma
// in single precision, the power in double precision, the product with 255
// in single precision, truncated.
std::vector<std::vector<int>> python_gamma_tables(const std::vector<float> &gammas, bool &ran)
{
	// Nine significant digits are enough to restore a float exactly, so Python works with the same
	// gamma. The comma after each value keeps the list a tuple even if it holds a single gamma.
	std::ostringstream list;
	for (const float gamma : gammas)
	{
		char text[32];
		std::snprintf(text, sizeof(text), "%.9g,", gamma);
		list << text;
	}
	// In the script, f rounds a Python double to single precision by packing it into four bytes
	// and back. For gamma 0.5 the exponent is 2, so level 128 gives about 0.252 * 255 = 64.25 and
	// is truncated to 64. The shell wraps the script in double quotes, so the script itself may
	// use only single ones.
	const std::string command =
			"python3 -c \""
			"import struct, math\n"
			"f = lambda x: struct.unpack('f', struct.pack('f', x))[0]\n"
			"for g in (" + list.str() + "):\n"
			"    e = f(1.0 / f(g)); k = f(1.0 / 255.0)\n"
			"    print(' '.join(str(max(0, min(255, int(f(f(math.pow(f(f(i) * k), e)) * 255.0))))) for i in range(256)))\n"
			"\" 2>/dev/null";

	const vexo_test::command_result reference = vexo_test::run(command);
	ran = reference.ok();
	std::vector<std::vector<int>> tables;
	std::istringstream lines(reference.output);
	// Each output line is the table of one gamma, in the order given. Reading stops at the first
	// thing that isn't a number, so a damaged line gives a short table, which the caller's size
	// checks catch.
	for (std::string line; std::getline(lines, line); )
	{
		std::istringstream levels(line);
		std::vector<int> table;
		for (int level; levels >> level; )
			table.push_back(level);
		tables.push_back(std::move(table));
	}
	return tables;
}

TEST(PaletteGammaTest, TableMatchesSinglePrecisionReference)
{
	const std::vector<float> gammas = { 0.5f, 2.2f, 3.0f, 0.45f, 1.0f };
	bool ran = false;
	const auto tables = python_gamma_tables(gammas, ran);
	if (!ran)
		GTEST_SKIP() << "python3 is not available";
	// Must stop the test on a mismatch, since the loop below indexes the tables by gamma.
	ASSERT_EQ(tables.size(), gammas.size());

	// Blue runs opposite to red and green, so each colour checks two levels of the table and
	// mixed-up components would be noticed.
	palette_ptr palette = make_palette(256);
	for (int i = 0; i < 256; i++)
		palette->entry_set_color(i, rgb_t(u8(i), u8(i), u8(255 - i)));

	for (std::size_t g = 0; g < gammas.size(); g++)
	{
		ASSERT_EQ(tables[g].size(), 256u);
		// The gammas are applied one after another to the same palette, so each result has to come
		// from the raw colours, not from the previous gamma's output.
		palette->set_gamma(gammas[g]);
		EXPECT_EQ(palette->gamma(), gammas[g]);
		for (int i = 0; i < 256; i++)
		{
			const u8 level = u8(tables[g][i]);
			const u8 inverse = u8(tables[g][255 - i]);
			ASSERT_EQ(u32(palette->entry_list_adjusted()[i]), u32(rgb_t(level, level, inverse)))
					<< "gamma " << gammas[g] << " level " << i;
		}
	}
}

//**************************************************************************
//  Dirty tracking
//**************************************************************************

TEST(PaletteClientTest, FirstListHasEverythingThenOnlyChanges)
{
	palette_ptr palette = make_palette(256);
	palette_client client(*palette);

	// Seeded with values other than the expected 0 and 255, so the call itself must write the
	// range.
	u32 min = 1, max = 0;
	const u32 *bits = client.dirty_list(min, max);
	ASSERT_NE(bits, nullptr);
	EXPECT_EQ(min, 0u);
	EXPECT_EQ(max, 255u);
	for (int word = 0; word < 8; word++)
		EXPECT_EQ(bits[word], 0xffffffffu);

	// Asked twice because a client alternates between two lists, and both have to be empty by now.
	EXPECT_EQ(client.dirty_list(min, max), nullptr);
	EXPECT_EQ(client.dirty_list(min, max), nullptr);

	palette->entry_set_color(7, 0xff010203);
	bits = client.dirty_list(min, max);
	ASSERT_NE(bits, nullptr);
	EXPECT_EQ(min, 7u);
	EXPECT_EQ(max, 7u);
	EXPECT_EQ(dirty_indices(bits, 256), std::set<u32>({ 7 }));

	// While those bits are read, later changes go to the other list.
	palette->entry_set_color(100, 0xff010203);
	// The higher index was marked first, so this change has to lower the minimum while the maximum
	// stays at 100.
	palette->entry_set_color(40, 0xff010203);
	EXPECT_EQ(dirty_indices(bits, 256), std::set<u32>({ 7 }));
	bits = client.dirty_list(min, max);
	EXPECT_EQ(min, 40u);
	EXPECT_EQ(max, 100u);
	EXPECT_EQ(dirty_indices(bits, 256), std::set<u32>({ 40, 100 }));
	EXPECT_EQ(client.dirty_list(min, max), nullptr);

	// Both lists have been handed out and cleared once: nothing stale comes
	// back from either.
	palette->entry_set_color(255, 0xffffffff);
	EXPECT_EQ(dirty_indices(client.dirty_list(min, max), 256), std::set<u32>({ 255 }));
	palette->entry_set_color(0, 0xffffffff);
	EXPECT_EQ(dirty_indices(client.dirty_list(min, max), 256), std::set<u32>({ 0 }));
}

TEST(PaletteClientTest, EveryClientSeesEveryChange)
{
	palette_ptr palette = make_palette(8, 2);
	palette_client first(*palette);
	// Held by pointer so that it can be destroyed while its neighbours live on. Clients are linked
	// newest first, which puts it between last and first.
	auto middle = std::make_unique<palette_client>(*palette);
	palette_client last(*palette);
	EXPECT_EQ(last.next(), middle.get());
	EXPECT_EQ(middle->next(), &first);
	EXPECT_EQ(first.next(), nullptr);

	u32 min, max;
	for (palette_client *client : { &first, middle.get(), &last })
		client->dirty_list(min, max);

	// Group 1 at half contrast: entry 3 changes in both groups.
	palette->group_set_contrast(1, 0.5f);
	palette->entry_set_color(3, 0xff808080);
	// Destroyed with changes still pending. It must unlink itself so that last leads to first, and
	// the two remaining clients must keep their own pending changes.
	middle.reset();
	EXPECT_EQ(last.next(), &first);
	for (palette_client *client : { &first, &last })
	{
		// Entry 3 is index 3 in group 0 and 8 + 3 = 11 in group 1. The contrast change adds
		// nothing, as the colours were still black when it was made.
		const u32 *const bits = client->dirty_list(min, max);
		EXPECT_EQ(min, 3u);
		EXPECT_EQ(max, 11u);
		EXPECT_EQ(dirty_indices(bits, 16), std::set<u32>({ 3, 11 }));
		EXPECT_EQ(&client->palette(), palette.get());
	}
}

TEST(PaletteClientTest, ClientKeepsItsPaletteAlive)
{
	palette_t *const palette = palette_t::alloc(4);
	auto client = std::make_unique<palette_client>(*palette);
	// Gives up the test's own reference. From here the pointer is valid only through the client's
	// reference, until the client is reset.
	palette->deref();
	EXPECT_RELEASED(palette, false);
	palette->entry_set_color(1, 0xff00ff00);
	u32 min, max;
	client->dirty_list(min, max);
	client.reset();
	EXPECT_RELEASED(palette, true);
}

TEST(PaletteClientTest, PaletteWithoutEntriesHasNothingDirty)
{
	// No entries in three groups still makes no colours. An empty list is reported as null with a
	// maximum below the minimum, and later setters must cope with having nothing to recompute.
	palette_ptr palette = make_palette(0, 3);
	palette_client client(*palette);
	u32 min, max;
	EXPECT_EQ(client.dirty_list(min, max), nullptr);
	EXPECT_LT(max, min);
	palette->set_brightness(2.0f);
	palette->normalize_range(0, 10, -1, -1);
	EXPECT_EQ(client.dirty_list(min, max), nullptr);
}

TEST(PaletteClientTest, PartialLastWordKeepsItsHighBitsClear)
{
	// Two groups of 20 make 40 colours: a full word of 32 bits and 8 bits of the next, hence 0xff.
	palette_ptr palette = make_palette(20, 2);
	palette_client client(*palette);
	u32 min, max;
	const u32 *const bits = client.dirty_list(min, max);
	EXPECT_EQ(min, 0u);
	EXPECT_EQ(max, 39u);
	EXPECT_EQ(bits[0], 0xffffffffu);
	EXPECT_EQ(bits[1], 0x000000ffu);
}

TEST(PaletteClientTest, DirtyStateOperations)
{
	palette_client::dirty_state state;
	u32 min, max;
	// Resizing marks everything dirty. Seventy bits need three words, so counting over 96 also
	// shows that the unused bits 70 to 95 are clear.
	state.resize(70);
	const u32 *bits = state.dirty_list(min, max);
	EXPECT_EQ(min, 0u);
	EXPECT_EQ(max, 69u);
	EXPECT_EQ(dirty_indices(bits, 96).size(), 70u);

	state.reset();
	EXPECT_EQ(state.dirty_list(min, max), nullptr);
	// The empty range is stored as the last bit of the rounded-up storage, 95, and 0. That way the
	// first mark can lower one end and raise the other without a special case.
	EXPECT_EQ(min, 95u);
	EXPECT_EQ(max, 0u);

	// The marks are out of order and span two words, so 34 must leave both ends of the range as
	// they are.
	state.mark_dirty(33);
	state.mark_dirty(65);
	state.mark_dirty(34);
	bits = state.dirty_list(min, max);
	EXPECT_EQ(min, 33u);
	EXPECT_EQ(max, 65u);
	EXPECT_EQ(dirty_indices(bits, 96), std::set<u32>({ 33, 34, 65 }));

	state.reset();
	state.mark_dirty(2);
	EXPECT_EQ(dirty_indices(state.dirty_list(min, max), 96), std::set<u32>({ 2 }));
}

// Every setter must mark exactly the colours whose adjusted value changed:
// compare the dirty list with a before-and-after snapshot.
struct change_case
{
	const char *name;
	std::function<void(palette_t &)> change;
	// Counts adjusted colours over both groups, so an entry that changes in each group counts as
	// two.
	std::size_t changed;
};

class PaletteChangeTest : public ::testing::TestWithParam<change_case>
{
protected:
	static constexpr u32 k_entries = 8;
	static constexpr u32 k_groups = 2;

	// The client is created after the entries are coloured and its initial list is drained, so
	// what it reports later comes from the tested change alone.
	void SetUp() override
	{
		m_palette = make_palette(k_entries, k_groups);
		// Entries 0..5 coloured, 6 and 7 left black.
		for (u32 e = 0; e < 6; e++)
			m_palette->entry_set_color(e, rgb_t(u8(e * 30), u8(255 - e * 30), u8(e * 10)));
		m_client = std::make_unique<palette_client>(*m_palette);
		u32 min, max;
		m_client->dirty_list(min, max);
	}

	palette_ptr m_palette;
	std::unique_ptr<palette_client> m_client;
};

TEST_P(PaletteChangeTest, MarksExactlyTheChangedColours)
{
	const std::vector<u32> before = adjusted_snapshot(*m_palette);
	GetParam().change(*m_palette);
	const std::vector<u32> after = adjusted_snapshot(*m_palette);

	// The expected set comes from the snapshots, and the count in the row guards against a setter
	// that does nothing and marks nothing. The pens are compared too: a changed pen would enter
	// this set but lies outside the 16 indices read from the dirty list, so the test would fail.
	std::set<u32> changed;
	for (u32 i = 0; i < before.size(); i++)
		if (before[i] != after[i])
			changed.insert(i);
	EXPECT_EQ(changed.size(), GetParam().changed);

	u32 min, max;
	const u32 *const bits = m_client->dirty_list(min, max);
	EXPECT_EQ(dirty_indices(bits, k_entries * k_groups), changed);
	// Returns early because the range checks below dereference the first and last element of the
	// set.
	if (changed.empty())
	{
		EXPECT_EQ(bits, nullptr);
		return;
	}
	EXPECT_EQ(min, *changed.begin());
	EXPECT_EQ(max, *changed.rbegin());
	for (const u32 index : changed)
		EXPECT_EQ(m_palette->entry_list_adjusted_rgb15()[index], rgb_t(after[index]).as_rgb15());
}

// With 8 entries in 2 groups, a change to one entry gives 2 and a change to everything gives 16.
// Contrast gives 12 because the two black entries stay black in both groups, and Gamma gives 10
// because entry 0 drops out as well. SameRedLevel sets 60, which entry 2 already has from 2 * 30.
INSTANTIATE_TEST_SUITE_P(Setters, PaletteChangeTest, ::testing::Values(
		change_case{ "SameColour", [] (palette_t &p) { p.entry_set_color(3, p.entry_color(3)); }, 0 },
		change_case{ "NewColour", [] (palette_t &p) { p.entry_set_color(3, 0xff808080); }, 2 },
		change_case{ "AlphaOnly", [] (palette_t &p) { p.entry_set_color(6, 0x00000000); }, 2 },
		change_case{ "SameRedLevel", [] (palette_t &p) { p.entry_set_red_level(2, 60); }, 0 },
		change_case{ "GreenLevel", [] (palette_t &p) { p.entry_set_green_level(2, 0x40); }, 2 },
		change_case{ "BlueLevel", [] (palette_t &p) { p.entry_set_blue_level(7, 0x40); }, 2 },
		change_case{ "EntryContrastOnBlack", [] (palette_t &p) { p.entry_set_contrast(7, 0.5f); }, 0 },
		change_case{ "EntryContrast", [] (palette_t &p) { p.entry_set_contrast(3, 0.5f); }, 2 },
		change_case{ "UnitBrightness", [] (palette_t &p) { p.set_brightness(1.0f); }, 0 },
		change_case{ "Brightness", [] (palette_t &p) { p.set_brightness(1.5f); }, 16 },
		change_case{ "UnitContrast", [] (palette_t &p) { p.set_contrast(1.0f); }, 0 },
		change_case{ "Contrast", [] (palette_t &p) { p.set_contrast(0.5f); }, 12 },
		change_case{ "UnitGamma", [] (palette_t &p) { p.set_gamma(1.0f); }, 0 },
		// Levels 0 and 255 are fixed points: entry 0 (0, 255, 0) and the
		// black entries keep their colour.
		change_case{ "Gamma", [] (palette_t &p) { p.set_gamma(2.2f); }, 10 },
		change_case{ "GroupBrightness", [] (palette_t &p) { p.group_set_brightness(1, 1.25f); }, 8 },
		change_case{ "UnitGroupContrast", [] (palette_t &p) { p.group_set_contrast(0, 1.0f); }, 0 },
		change_case{ "GroupContrast", [] (palette_t &p) { p.group_set_contrast(0, 0.5f); }, 6 },
		change_case{ "NormalizeUnchanged", [] (palette_t &p) { p.normalize_range(6, 7, -1, -1); }, 0 },
		change_case{ "Normalize", [] (palette_t &p) { p.normalize_range(0, 7, 16, 235); }, 16 }),
		[] (const ::testing::TestParamInfo<change_case> &info) { return std::string(info.param.name); });

//**************************************************************************
//  Luminance normalisation
//**************************************************************************

struct normalize_case
{
	const char *name;
	// Also sets the size of the palette, one entry per colour.
	std::vector<u32> colours;
	// Both ends are inclusive, and an end past the last entry stops at the last one.
	u32 start, end;
	// A value of -1 keeps the darkest or brightest luminance already found in the range as that
	// bound.
	s32 lum_min, lum_max;
	// Covers each entry, including those outside the range, which must keep their colour and
	// alpha.
	std::vector<u32> expected;
};

class PaletteNormalizeTest : public ::testing::TestWithParam<normalize_case>
{
};

TEST_P(PaletteNormalizeTest, RescalesLuminance)
{
	const normalize_case &c = GetParam();
	palette_ptr palette = make_palette(u32(c.colours.size()), 2);
	for (u32 i = 0; i < c.colours.size(); i++)
		palette->entry_set_color(i, c.colours[i]);

	palette->normalize_range(c.start, c.end, c.lum_min, c.lum_max);
	for (u32 i = 0; i < c.colours.size(); i++)
	{
		EXPECT_EQ(u32(palette->entry_color(i)), c.expected[i]) << "entry " << i;
		// Group 1 has neutral settings, so its adjusted colour equals the new raw one. This shows
		// that the rescaled colours reach the groups too.
		EXPECT_EQ(u32(palette->entry_list_adjusted()[c.colours.size() + i]), c.expected[i]) << "entry " << i << " of group 1";
	}
}

// With bounds 16 and 235, black becomes 0x10, white 0xeb and grey 0x80 becomes 0x7e. Keeping the
// bounds still moves saturated colours slightly, as red ends at 0xfd0001. When the range holds a
// single luminance there is no spread to scale by, so it goes to the lower bound: 0x3c becomes 10,
// or 0x0a, and stays 0x3c when no bounds are given.
INSTANTIATE_TEST_SUITE_P(Cases, PaletteNormalizeTest, ::testing::Values(
		normalize_case{ "KeepsDarkestAndBrightest",
				{ 0xff000000, 0xffffffff, 0xff808080, 0xffff0000 }, 0, 3, -1, -1,
				{ 0xff000000, 0xffffffff, 0xff808080, 0xfffd0001 } },
		normalize_case{ "ExplicitRangeEndsAtItsBounds",
				{ 0xff000000, 0xffffffff, 0xff808080 }, 0, 2, 16, 235,
				{ 0xff101010, 0xffebebeb, 0xff7e7e7e } },
		normalize_case{ "NarrowRangeKeepsItsEnds",
				{ 0xff0a0a0a, 0xffc8c8c8, 0xff643219, 0xff0080ff }, 0, 3, -1, -1,
				{ 0xff0a0a0a, 0xffc8c8c8, 0xff63321a, 0xff017ffe } },
		normalize_case{ "StretchedToFullRange",
				{ 0xff0a0a0a, 0xffc8c8c8, 0xff643219, 0xff0080ff }, 0, 3, 0, 255,
				{ 0xff000000, 0xffffffff, 0xff6b3a22, 0xff1795ff } },
		normalize_case{ "ForcesOpaque",
				{ 0x00000000, 0x7fffffff }, 0, 1, -1, -1,
				{ 0xff000000, 0xffffffff } },
		normalize_case{ "OnlyTheGivenRange",
				{ 0xff202020, 0xff000000, 0xffffffff, 0xff202020 }, 1, 2, 100, 150,
				{ 0xff202020, 0xff646464, 0xff969696, 0xff202020 } },
		normalize_case{ "EndPastTheLastEntry",
				{ 0xff202020, 0xff000000, 0xffffffff }, 1, 1000, 100, 150,
				{ 0xff202020, 0xff646464, 0xff969696 } },
		normalize_case{ "OneLuminanceGoesToTheLowerBound",
				{ 0xff3c3c3c, 0xff3c3c3c, 0xff000000 }, 0, 1, 10, 20,
				{ 0xff0a0a0a, 0xff0a0a0a, 0xff000000 } },
		normalize_case{ "OneLuminanceKeptWithoutBounds",
				{ 0xff3c3c3c }, 0, 0, -1, -1,
				{ 0xff3c3c3c } }),
		[] (const ::testing::TestParamInfo<normalize_case> &info) { return std::string(info.param.name); });

} // anonymous namespace
