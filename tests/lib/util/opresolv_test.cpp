/*
 * Exercises option resolution: a guide lists parameters by letter, a specification string gives
 * their permitted ranges and defaults, and the resolution joins the two into entries that hold a
 * current value. The fixture loads a hard disk guide and specification, so its tests start from
 * the defaults and then set, bump or specify anew. The tests after it build their own resolutions
 * for odd defaults, enumerations and an empty guide, or call the static helpers directly.
 */
#include "opresolv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

using util::option_guide;
using util::option_resolution;

// 'K' is in the guide but not in s_hd_spec; the test of a parameter that does not apply depends on
// that.
const option_guide::entry s_hd_entries[] = {
	{ option_guide::entry::INT, 'C', "cylinders", "Cylinders" },
	{ option_guide::entry::INT, 'H', "heads", "Heads" },
	{ option_guide::entry::INT, 'S', "sectors", "Sectors" },
	{ option_guide::entry::INT, 'L', "sectorlength", "Sector Bytes" },
	{ option_guide::entry::INT, 'K', "hunksize", "Hunk Bytes" },
};
const option_guide s_hd_guide(s_hd_entries);

// A dash spans a range, a slash parts single values, brackets mark the default and a semicolon
// ends a parameter. C1-[512]-1024 is one range from 1 to 1024 with 512 as its default, not two
// ranges.
const char s_hd_spec[] = "C1-[512]-1024;H1/2/[4]/8;S1-[16]-64;L128/256/[512]/1024";

class OptionResolutionHardDisk : public ::testing::Test
{
protected:
	OptionResolutionHardDisk() : m_res(s_hd_guide) { m_res.set_specification(s_hd_spec); }

	// The parameter must be a letter of the guide; it need not be in the specification, as the
	// tests of 'K' show.
	option_resolution::entry &at(int parameter)
	{
		option_resolution::entry *const e = m_res.find(parameter);
		EXPECT_NE(nullptr, e) << char(parameter);
		return *e;
	}

	option_resolution m_res;
};

using range_list = std::vector<std::pair<int, int> >;

// Turns the ranges into pairs that EXPECT_EQ can compare as a whole, order included. A single
// value appears as a range with equal ends.
range_list ranges_of(const option_resolution::entry &e)
{
	range_list result;
	for (const auto &r : e.ranges())
		result.emplace_back(r.min, r.max);
	return result;
}


TEST_F(OptionResolutionHardDisk, SpecificationGivesDefaultsAndRanges)
{
	struct case_t { int parameter; int value; const char *default_text; range_list ranges; };
	const case_t cases[] = {
		{ 'C', 512, "512", { { 1, 1024 } } },
		{ 'H', 4, "4", { { 1, 1 }, { 2, 2 }, { 4, 4 }, { 8, 8 } } },
		{ 'S', 16, "16", { { 1, 64 } } },
		{ 'L', 512, "512", { { 128, 128 }, { 256, 256 }, { 512, 512 }, { 1024, 1024 } } },
	};
	for (const auto &c : cases)
	{
		const auto &e = at(c.parameter);
		EXPECT_TRUE(e.is_pertinent()) << char(c.parameter);
		EXPECT_EQ(c.value, m_res.lookup_int(c.parameter)) << char(c.parameter);
		EXPECT_EQ(std::to_string(c.value), m_res.lookup_string(c.parameter)) << char(c.parameter);
		EXPECT_EQ(c.default_text, e.default_value()) << char(c.parameter);
		EXPECT_EQ(c.ranges, ranges_of(e)) << char(c.parameter);
	}
}

TEST_F(OptionResolutionHardDisk, ParameterAbsentFromSpecificationDoesNotApply)
{
	auto &k = at('K');
	EXPECT_FALSE(k.is_pertinent());
	// -1 means that the parameter does not apply. One that applies but holds no value reads as 0,
	// as DefaultOutsideRangesIsNotTaken shows.
	EXPECT_EQ(-1, m_res.lookup_int('K'));
	EXPECT_EQ("", m_res.lookup_string('K'));
	EXPECT_TRUE(k.ranges().empty());
	EXPECT_FALSE(k.set_value("4096"));
	EXPECT_EQ(-1, k.value_int());
}

TEST_F(OptionResolutionHardDisk, SetValueChecksRanges)
{
	auto &h = at('H');
	// 3 lies between the listed 2 and 4 but in no range, so it is refused and the default 4 stays.
	EXPECT_FALSE(h.set_value("3"));
	EXPECT_EQ(4, h.value_int());
	EXPECT_TRUE(h.set_value("8"));
	EXPECT_EQ(8, m_res.lookup_int('H'));

	auto &c = at('C');
	EXPECT_FALSE(c.set_value("0"));
	EXPECT_FALSE(c.set_value("1025"));
	EXPECT_TRUE(c.set_value("1024"));
	EXPECT_TRUE(c.set_value("1"));
	EXPECT_EQ(1, c.value_int());
}

TEST_F(OptionResolutionHardDisk, BumpWithinAndAcrossRanges)
{
	auto &c = at('C');
	ASSERT_TRUE(c.set_value("1"));
	EXPECT_FALSE(c.can_bump_lower());
	EXPECT_TRUE(c.can_bump_higher());
	EXPECT_FALSE(c.bump_lower());
	EXPECT_EQ(1, c.value_int());
	EXPECT_TRUE(c.bump_higher());
	EXPECT_EQ(2, c.value_int());

	ASSERT_TRUE(c.set_value("1024"));
	EXPECT_FALSE(c.can_bump_higher());
	EXPECT_FALSE(c.bump_higher());
	EXPECT_EQ(1024, c.value_int());

	auto &h = at('H');
	// Above 4 the next range is 8 alone, so one bump crosses the gap. 8 is also the last value,
	// and a further bump fails without changing it.
	EXPECT_TRUE(h.bump_higher());
	EXPECT_EQ(8, h.value_int());
	EXPECT_FALSE(h.can_bump_higher());
	EXPECT_FALSE(h.bump_higher());
	EXPECT_EQ(8, h.value_int());

	ASSERT_TRUE(h.set_value("4"));
	EXPECT_TRUE(h.bump_lower());
	EXPECT_EQ(2, h.value_int());
	EXPECT_TRUE(h.bump_lower());
	EXPECT_EQ(1, h.value_int());
	EXPECT_FALSE(h.can_bump_lower());
	EXPECT_FALSE(h.bump_lower());
}

TEST_F(OptionResolutionHardDisk, SecondSpecificationKeepsChosenValue)
{
	ASSERT_TRUE(at('C').set_value("100"));
	m_res.set_specification(s_hd_spec);
	EXPECT_EQ(100, m_res.lookup_int('C'));
	EXPECT_EQ(4, m_res.lookup_int('H'));

	// kept even where the new ranges exclude it; a new parameter takes its default
	m_res.set_specification("C200-[300]-400;K512/1024/2048/[4096]");
	EXPECT_EQ(100, m_res.lookup_int('C'));
	EXPECT_EQ(4096, m_res.lookup_int('K'));
	// The new text has no 'H', so the parameter stops applying and the 4 it held is no longer
	// given out.
	EXPECT_FALSE(at('H').is_pertinent());
	EXPECT_EQ(-1, m_res.lookup_int('H'));
}

TEST_F(OptionResolutionHardDisk, FindByLetterAndIdentifier)
{
	EXPECT_EQ(m_res.find('S'), m_res.find(std::string("sectors")));
	// Lookup goes by identifier and minds case; "Sectors" is only the display name.
	EXPECT_EQ(nullptr, m_res.find(std::string("Sectors")));
	EXPECT_EQ(nullptr, m_res.find('Z'));
	EXPECT_EQ(nullptr, m_res.find(std::string("")));
	EXPECT_STREQ("Sector Bytes", m_res.find(std::string("sectorlength"))->display_name());
}

TEST(OptionResolution, DefaultOutsideRangesIsNotTaken)
{
	option_resolution res(s_hd_guide);
	// 2000 is recorded as the default text but lies outside 1 to 1024, so it does not become the
	// value.
	res.set_specification("C1-[2000]-1024;S]1-4");
	EXPECT_TRUE(res.find('C')->is_pertinent());
	EXPECT_EQ("2000", res.find('C')->default_value());
	EXPECT_EQ("", res.lookup_string('C'));
	EXPECT_EQ(0, res.lookup_int('C'));
	// the default is the last number read before ']', here none
	EXPECT_EQ("0", res.find('S')->default_value());
	EXPECT_EQ("", res.lookup_string('S'));
}

TEST(OptionResolution, EnumerationValuesShareOneEntry)
{
	// Values belong to the ENUM_BEGIN before them, up to the next row of another type. These five
	// rows therefore give three entries: D with two values, T, and E with none.
	const option_guide::entry entries[] = {
		{ option_guide::entry::ENUM_BEGIN, 'D', "density", "Density" },
		{ option_guide::entry::ENUM_VALUE, 0, "sd", "Single" },
		{ option_guide::entry::ENUM_VALUE, 1, "dd", "Double" },
		{ option_guide::entry::INT, 'T', "tracks", "Tracks" },
		{ option_guide::entry::ENUM_BEGIN, 'E', "empty", "Empty" },
	};
	const option_guide guide(entries);
	option_resolution res(guide);
	ASSERT_EQ(3u, res.entries().size());
	// The bounds are half open and point into the caller's own array, which has to stay alive
	// while they are used: rows 1 and 2 belong to D, and row 3 is its end.
	EXPECT_EQ(&entries[1], res.entries()[0].enum_value_begin());
	EXPECT_EQ(&entries[3], res.entries()[0].enum_value_end());
	EXPECT_EQ('T', res.entries()[1].parameter());
	EXPECT_EQ(nullptr, res.entries()[1].enum_value_begin());
	// No values follow E, so its begin and end are equal.
	EXPECT_EQ(res.entries()[2].enum_value_begin(), res.entries()[2].enum_value_end());

	res.set_specification("T35/[40]/80");
	EXPECT_EQ(40, res.lookup_int('T'));
	EXPECT_EQ(-1, res.lookup_int('D'));
}

TEST(OptionResolution, EmptyGuideHasNoEntries)
{
	// Braces are needed here: with parentheses this would declare a function named res.
	option_resolution res{ option_guide() };
	res.set_specification(s_hd_spec);
	EXPECT_TRUE(res.entries().empty());
	EXPECT_EQ(nullptr, res.find('C'));
}

TEST(OptionResolution, LookupInSpecification)
{
	const option_guide::entry h(option_guide::entry::INT, 'H', "heads", "Heads");
	const option_guide::entry nul(option_guide::entry::INT, 0, "none", "None");
	const char spec[] = "C1-9;H1/2";
	// "C1-9;" takes five characters and the 'H' one more, so the result points at the '1' just
	// after the letter.
	EXPECT_EQ(spec + 6, option_resolution::lookup_in_specification(spec, h));
	EXPECT_EQ(nullptr, option_resolution::lookup_in_specification("C1-9", h));
	EXPECT_EQ(nullptr, option_resolution::lookup_in_specification(nullptr, h));
	// A parameter of 0 matches nothing, not even the terminator of the string.
	EXPECT_EQ(nullptr, option_resolution::lookup_in_specification(spec, nul));
}

TEST(OptionResolution, ErrorStrings)
{
	using error = option_resolution::error;
	EXPECT_STREQ("The operation completed successfully", option_resolution::error_string(error::NONE));
	EXPECT_STREQ("Parameter specified multiple times", option_resolution::error_string(error(5)));
	EXPECT_STREQ("Internal error", option_resolution::error_string(error(8)));
	// 8 is the last code with a text; 9 and -1 lie just outside and give null.
	EXPECT_EQ(nullptr, option_resolution::error_string(error(9)));
	EXPECT_EQ(nullptr, option_resolution::error_string(error(-1)));

	int value = 1234;
	EXPECT_EQ(error::INTERNAL, option_resolution::get_default(s_hd_spec, 'C', &value));
	// On an error the caller's variable keeps what it held.
	EXPECT_EQ(1234, value);
}

} // anonymous namespace
