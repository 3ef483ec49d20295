// Loaded states on the ZN board: a value its chips would use as a shift, an
// index or a size out of their range fails the load before anything
// changes, and the values at the ends of each range load.
#include "zn_rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct range_case
{
	const char *entry;
	s64 refused;
	s64 loaded;
};

// the RAM is the rig's 4 MB
const range_case s_cases[] = {
	{ "cat702/:cat702_1/0/m_bit", 8, 7 },
	{ "cat702/:cat702_2/0/m_bit", 0xff, 0 },
	{ "znmcu/:znmcu/0/m_bit", 8, 7 },
	{ "znmcu/:znmcu/0/m_bit", -1, 0 },
	{ "znmcu/:znmcu/0/m_byte", -1, INT32_MAX },
	{ "znmcu/:znmcu/0/m_databytes", 3, 2 },
	{ "at28c16/:at28c16/0/m_a9_12v", 2, 1 },
	{ "at28c16/:at28c16/0/m_oe_12v", -1, 0 },
	{ "at28c16/:at28c16/0/m_last_write", 0x100, 0xff },
	{ "at28c16/:at28c16/0/m_last_write", -2, -1 },
	{ "ram/:maincpu:ram/0/m_size", 0x800000, 0x400000 },
	{ "ram/:maincpu:ram/0/m_size", 0x3fffff, 0x400000 } };

TEST(ZnBoardState, ValuesOutOfTheirRangeFailTheLoad)
{
	zn_test::zn_rig rig;
	rig.start();
	std::vector<u8> const good = rig.take_state();
	for (const range_case &c : s_cases)
	{
		SCOPED_TRACE(c.entry);
		std::vector<u8> state = good;
		rig.poke_state(state, c.entry, c.refused);
		std::vector<u8> const before = rig.take_state();
		EXPECT_EQ(STATERR_READ_ERROR, rig.give_state(state));
		EXPECT_NE(std::string::npos, rig.machine().save().last_error().find(c.entry)) << rig.machine().save().last_error();
		EXPECT_TRUE(before == rig.take_state()) << "the refused load changed the machine";

		rig.poke_state(state, c.entry, c.loaded);
		EXPECT_EQ(STATERR_NONE, rig.give_state(state));
		EXPECT_EQ(STATERR_NONE, rig.give_state(good));
	}
}

// The board's own words go back as they were saved, and the chips then
// answer as before the state was taken.
TEST(ZnBoardState, SecuritySelectAndLinesRoundTrip)
{
	zn_test::zn_rig rig;
	rig.start();
	address_space &program = rig.program();
	program.write_byte(0x1fa10300, 0x73);
	std::vector<u8> const state = rig.take_state();
	s32 const line = rig.state().cat702_line(1);

	program.write_byte(0x1fa10300, 0x8c);
	ASSERT_EQ(STATERR_NONE, rig.give_state(state));
	EXPECT_EQ(0x73, program.read_byte(0x1fa10300));
	EXPECT_EQ(line, rig.state().cat702_line(1));
	EXPECT_EQ(0, rig.saved_int(rig.device("cat702_2"), "m_select")) << "bit 3 clear selects the game board's chip";
	EXPECT_EQ(1, rig.saved_int(rig.device("znmcu"), "m_select"));
}

} // anonymous namespace
