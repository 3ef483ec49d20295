// Rewind: the disabled forms, the capacity check, stepping back and
// capturing over stepped-back states, and a full list that stays in capture
// order.
#include "emu_test_support.h"

#include "machine/rewind.h"
#include "named_machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

constexpr int COMMAND_LINE_PRIORITY = 151;
constexpr std::size_t MEGABYTE = 1024 * 1024;

struct rewind_shape
{
	bool enabled = true;
	int capacity_mb = 1;
	// the whole state's size; 0 leaves the machine's own entries alone
	std::size_t state_size = 0;
	machine_flags::type flags = machine_flags::SUPPORTS_SAVE;
};

// A started machine with one saved block that fills the state to the size asked for.
class rewind_rig
{
public:
	explicit rewind_rig(const rewind_shape &shape)
		: m_mini([] (machine_config &, device_t &) { }, shape.flags)
		, m_manager(m_mini.options(), m_osd)
	{
		m_mini.options().set_value(OPTION_REWIND, shape.enabled ? "1" : "0", COMMAND_LINE_PRIORITY);
		m_mini.options().set_value(OPTION_REWIND_CAPACITY, std::to_string(shape.capacity_mb).c_str(), COMMAND_LINE_PRIORITY);
		running_machine &machine = m_mini.machine(m_manager);
		m_mini.start();
		m_mini.enable_logging();
		std::size_t const base = machine.save().state_size();
		m_block.assign(shape.state_size > base + 1 ? shape.state_size - base : 1, 0);
		machine.save().save_memory(nullptr, "rewind_test", nullptr, 0, "m_block", m_block.data(), 1, u32(m_block.size()));
		m_manager.ui->popups.clear();
		machine.save().allow_registration(false);
	}

	rewinder &rewind() { return m_mini.machine().save().rewind(); }
	u8 &value() { return m_block.front(); }
	const std::vector<std::string> &popups() { return m_manager.ui->popups; }
	const std::vector<std::string> &log() { return m_mini.log(); }
	std::size_t state_size() { return m_mini.machine().save().state_size(); }

private:
	mini_machine m_mini;
	emu_test::null_osd m_osd;
	emu_test::popup_manager m_manager;
	std::vector<u8> m_block;
};

const char *const ERROR_POPUP = "Rewind error occured. See error.log for details.";

TEST(Rewind, DisabledCapturesSilentlyAndStepsWithAnError)
{
	rewind_rig rig({ .enabled = false });
	EXPECT_FALSE(rig.rewind().enabled());
	EXPECT_FALSE(rig.rewind().capture());
	EXPECT_TRUE(rig.popups().empty());
	EXPECT_TRUE(rig.log().empty());

	EXPECT_FALSE(rig.rewind().step());
	EXPECT_EQ(rig.log(), std::vector<std::string>{ "Rewind error: Rewind is disabled.\n" });
	EXPECT_EQ(rig.popups(), std::vector<std::string>{ ERROR_POPUP });
}

TEST(Rewind, CapacityBelowOneStateDisables)
{
	rewind_rig rig({ .capacity_mb = 1, .state_size = MEGABYTE + 1 });
	ASSERT_EQ(rig.state_size(), MEGABYTE + 1);
	EXPECT_FALSE(rig.rewind().enabled());
	std::vector<std::string> const expected_log{
		"Rewind has been disabled, because rewind capacity is smaller than savestate size.\n",
		"Rewind buffer size: 1048576 bytes. Savestate size: 1048577 bytes.\n" };
	EXPECT_EQ(rig.log(), expected_log);
	EXPECT_EQ(rig.popups(), std::vector<std::string>{ "Rewind has been disabled. See error.log for details" });
	EXPECT_FALSE(rig.rewind().capture());

	rewind_rig fits({ .capacity_mb = 1, .state_size = MEGABYTE });
	EXPECT_TRUE(fits.rewind().enabled());
}

TEST(Rewind, StepsBackThroughCapturesInOrder)
{
	rewind_rig rig({});
	for (u8 value : { 10, 20, 30 })
	{
		rig.value() = value;
		ASSERT_TRUE(rig.rewind().capture());
	}
	EXPECT_EQ(rig.rewind().current_index(), 2);
	EXPECT_EQ(rig.rewind().first_invalid_index(), -1);
	EXPECT_EQ(rig.popups().front(), "Rewind state 1 captured.\n");

	// the first step loads the newest state, each further one an older one
	rig.value() = 99;
	ASSERT_TRUE(rig.rewind().step());
	EXPECT_EQ(rig.rewind().current_index(), 2);
	EXPECT_EQ(rig.value(), 30);
	ASSERT_TRUE(rig.rewind().step());
	EXPECT_EQ(rig.rewind().current_index(), 1);
	EXPECT_EQ(rig.value(), 20);
	ASSERT_TRUE(rig.rewind().step());
	EXPECT_EQ(rig.rewind().current_index(), 0);
	EXPECT_EQ(rig.value(), 10);
	EXPECT_EQ(rig.popups().back(), "Rewind state 1 loaded.\n");

	EXPECT_FALSE(rig.rewind().step());
	EXPECT_EQ(rig.log().back(), "Rewind error: No rewind state to load.\n");
	EXPECT_EQ(rig.popups().back(), ERROR_POPUP);
	EXPECT_EQ(rig.value(), 10);
}

TEST(Rewind, CaptureAfterSteppingBackOverwrites)
{
	rewind_rig rig({});
	for (u8 value = 0; value < 5; ++value)
	{
		rig.value() = value;
		ASSERT_TRUE(rig.rewind().capture());
	}
	for (int i = 0; i < 3; ++i)
		ASSERT_TRUE(rig.rewind().step());
	EXPECT_EQ(rig.rewind().current_index(), 2);
	EXPECT_EQ(rig.value(), 2);

	// the capture at the state just loaded takes its place, the next one
	// the place of a state of the abandoned timeline
	rig.value() = 77;
	ASSERT_TRUE(rig.rewind().capture());
	EXPECT_EQ(rig.rewind().state_count(), 5u);
	EXPECT_EQ(rig.rewind().current_index(), 2);
	EXPECT_EQ(rig.rewind().first_invalid_index(), 3);
	rig.value() = 88;
	ASSERT_TRUE(rig.rewind().capture());
	EXPECT_EQ(rig.rewind().current_index(), 3);
	EXPECT_EQ(rig.rewind().first_invalid_index(), 4);

	// the steps go back along the new timeline only: the state at index 4,
	// of the old one, is never loaded
	std::vector<u8> loaded;
	rig.value() = 0;
	while (rig.rewind().step())
		loaded.push_back(rig.value());
	EXPECT_EQ(loaded, (std::vector<u8>{ 88, 77, 1, 0 }));
}

TEST(Rewind, ResumingFromALoadedStateKeepsIt)
{
	rewind_rig rig({});
	for (u8 value = 0; value < 3; ++value)
	{
		rig.value() = value;
		ASSERT_TRUE(rig.rewind().capture());
	}
	ASSERT_TRUE(rig.rewind().step());
	ASSERT_TRUE(rig.rewind().step());
	EXPECT_EQ(rig.value(), 1);
	EXPECT_EQ(rig.rewind().first_invalid_index(), 1);

	// the machine runs on from the state it stands at: a step loads it again
	rig.rewind().invalidate();
	EXPECT_EQ(rig.rewind().first_invalid_index(), 2);
	rig.value() = 50;
	ASSERT_TRUE(rig.rewind().step());
	EXPECT_EQ(rig.value(), 1);

	// captures after the run replace the abandoned state 2
	rig.rewind().invalidate();
	rig.value() = 60;
	ASSERT_TRUE(rig.rewind().capture());
	rig.value() = 70;
	ASSERT_TRUE(rig.rewind().capture());
	EXPECT_EQ(rig.rewind().state_count(), 4u);
	rig.value() = 0;
	ASSERT_TRUE(rig.rewind().step());
	EXPECT_EQ(rig.value(), 70);
	ASSERT_TRUE(rig.rewind().step());
	EXPECT_EQ(rig.value(), 60);
	ASSERT_TRUE(rig.rewind().step());
	EXPECT_EQ(rig.value(), 1);
}

TEST(Rewind, FullListDropsTheOldestAndStaysInOrder)
{
	// room for about 3.5 states: four are kept
	rewind_rig rig({ .capacity_mb = 1, .state_size = MEGABYTE * 2 / 7 });
	for (u8 value = 1; value <= 7; ++value)
	{
		rig.value() = value;
		ASSERT_TRUE(rig.rewind().capture());
	}
	EXPECT_EQ(rig.rewind().state_count(), 4u);
	EXPECT_EQ(rig.rewind().current_index(), 3);

	std::vector<u8> loaded;
	while (rig.rewind().step())
		loaded.push_back(rig.value());
	EXPECT_EQ(loaded, (std::vector<u8>{ 7, 6, 5, 4 }));

	int notes = 0;
	for (std::string const &line : rig.log())
		notes += (line == "Rewind note: Capacity has been reached. Old savestates will be erased.\n");
	EXPECT_EQ(notes, 1);
}

TEST(Rewind, WarnsOnSystemsWithoutSaveSupportUntilTheFirstStep)
{
	rewind_rig rig({ .flags = machine_flags::NONE });
	char const *const warning = "Rewind warning: Save states are not officially supported for this machine.\n";
	ASSERT_TRUE(rig.rewind().capture());
	ASSERT_TRUE(rig.rewind().capture());
	EXPECT_EQ(rig.popups().back(), std::string("Rewind state 2 captured.\n") + warning);
	ASSERT_TRUE(rig.rewind().step());
	EXPECT_EQ(rig.popups().back(), std::string("Rewind state 2 loaded.\n") + warning);
	EXPECT_EQ(rig.log(), std::vector<std::string>{ warning });
	ASSERT_TRUE(rig.rewind().capture());
	EXPECT_EQ(rig.popups().back(), "Rewind state 2 captured.\n");
}

} // anonymous namespace
