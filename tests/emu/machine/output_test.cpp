// Named outputs: ids, notifiers in their order, the pause output and the
// values kept in save states.
#include "emu_test_support.h"

#include "machine/output.h"
#include "video/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// Both notifiers get a pointer to one of these as their param and append to the same list, so a
// test can check the order of calls across the two kinds as well as their values.
struct heard
{
	std::vector<std::string> calls;
};

void note_item(const char *name, s32 value, void *param)
{
	static_cast<heard *>(param)->calls.push_back(std::string("item ") + name + '=' + std::to_string(value));
}

void note_global(const char *name, s32 value, void *param)
{
	static_cast<heard *>(param)->calls.push_back(std::string("global ") + name + '=' + std::to_string(value));
}

// The constructor below names TEST_LAMPS, so the type is declared ahead of the class and defined
// after it.
DECLARE_DEVICE_TYPE(TEST_LAMPS, lamps_device)

// sets two outputs as it starts, before the machine registers them for saving
class lamps_device : public device_t
{
public:
	lamps_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, TEST_LAMPS, tag, owner, clock)
	{
	}

protected:
	// b_lamp is made before a_led, against name order, so the save test can tell a sorted block
	// from one in creation order. One output goes through a proxy, which has to be resolved before
	// it is set, the other by name.
	void device_start() override
	{
		m_lamp.resolve(*this, "b_lamp");
		m_lamp.set(1);
		machine().output().set_value("a_led", 2);
	}

private:
	output_manager::item_proxy m_lamp;
};

DEFINE_DEVICE_TYPE(TEST_LAMPS, lamps_device, "test_lamps", "Test Lamps")

class output_rig
{
public:
	explicit output_rig(bool lamps = false)
		: m_machine([lamps] (machine_config &config, device_t &)
			{
				// with a screen no target loads the no-screens warning, whose text item has an output of its own
				screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
				screen.set_total_size(320, 240);
				// The bounds are inclusive: 0 to 319 and 0 to 239 cover the whole 320 by 240.
				screen.set_default_visible_area(0, 319, 0, 239);
				screen.set_refresh_period(ATTOSECONDS_PER_SECOND / 60);
				if (lamps)
					config.device_add("lamps", TEST_LAMPS, 0);
			})
	{
	}

	void start() { m_machine.start(); }
	running_machine &machine() { return m_machine.machine(); }
	output_manager &output() { return m_machine.machine().output(); }

private:
	mini_machine m_machine;
};

} // anonymous namespace

TEST(Outputs, IdsAndLookups)
{
	output_rig rig;
	rig.start();
	output_manager &output = rig.output();
	output.set_value("led0", 0);
	output.set_value("lamp", 3);
	// Ids count up from 12345 in order of creation, so these numbers hold only while the rig
	// itself makes no output. 0 stands for a name that is not found.
	EXPECT_EQ(12345U, output.name_to_id("led0"));
	EXPECT_EQ(12346U, output.name_to_id("lamp"));
	EXPECT_EQ(0U, output.name_to_id("missing"));
	EXPECT_STREQ("lamp", output.id_to_name(12346));
	EXPECT_EQ(nullptr, output.id_to_name(0));
	// 12347 would be the next id; that it names nothing shows that asking for "missing" above made
	// no item.
	EXPECT_EQ(nullptr, output.id_to_name(12347));
	EXPECT_EQ(3, output.get_value("lamp"));
	EXPECT_EQ(0, output.get_value("missing"));
	EXPECT_EQ(nullptr, output.find_item("missing"));
	// finding an item again keeps its id and value
	EXPECT_EQ(12345U, output.find_or_create_item("led0", 9).id());
	EXPECT_EQ(0, output.get_value("led0"));
}

TEST(Outputs, ItemNotifiersComeBeforeGlobalOnesAndOnlyChangesNotify)
{
	output_rig rig;
	rig.start();
	output_manager &output = rig.output();
	heard log;
	output.set_notifier("led0", &note_item, &log);
	// Made before the global notifier is set, yet its later change to 2 must reach that notifier.
	output.set_value("early", 1);
	output.set_notifier(nullptr, &note_global, &log);

	// Silent, as led0 already stands at 0 once its notifier is set, while "fresh" is new below and
	// its first value is heard even though it is 0.
	output.set_value("led0", 0);
	output.set_value("led0", 5);
	output.set_value("led0", 5);
	output.set_value("fresh", 0);
	output.set_value("fresh", 0);
	output.set_value("early", 2);
	EXPECT_EQ((std::vector<std::string>{ "item led0=5", "global led0=5", "global fresh=0", "global early=2" }), log.calls);
}

TEST(Outputs, PauseGoesOneThenZero)
{
	output_rig rig;
	rig.start();
	heard log;
	rig.output().set_notifier(nullptr, &note_global, &log);
	// The item does not exist until the first pause.
	EXPECT_EQ(nullptr, rig.output().find_item("pause"));
	rig.machine().pause();
	rig.machine().resume();
	EXPECT_EQ((std::vector<std::string>{ "global pause=1", "global pause=0" }), log.calls);
}

TEST(Outputs, SavedValuesCoverTheItemsPresentAtRegistration)
{
	output_rig rig(true);
	rig.start();
	output_manager &output = rig.output();
	// Made after the start, so it is no part of the saved block.
	output.set_value("late", 4);
	std::vector<emu_test::saved_item> const items = emu_test::saved_items(rig.machine().save());
	auto const entry = std::find_if(items.begin(), items.end(), [] (const emu_test::saved_item &item) { return item.name == "output/0/m_save_data"; });
	ASSERT_NE(items.end(), entry);
	// One s32 each for a_led and b_lamp.
	EXPECT_EQ(4U, entry->size);
	EXPECT_EQ(2U, entry->count);

	rig.machine().save().allow_registration(false);
	std::vector<u8> state(rig.machine().save().state_size());
	ASSERT_EQ(STATERR_NONE, rig.machine().save().write_buffer(state.data(), state.size()));
	// the saved values lie in name order
	EXPECT_EQ(2, static_cast<const s32 *>(entry->data)[0]);
	EXPECT_EQ(1, static_cast<const s32 *>(entry->data)[1]);

	output.set_value("a_led", 7);
	output.set_value("late", 9);
	heard log;
	// Set after the two changes above, so the log holds only what the load causes: a_led goes from
	// 7 back to 2, b_lamp is already 1 and stays silent, and late, not in the state, keeps its 9.
	output.set_notifier(nullptr, &note_global, &log);
	ASSERT_EQ(STATERR_NONE, rig.machine().save().read_buffer(state.data(), state.size()));
	EXPECT_EQ(std::vector<std::string>{ "global a_led=2" }, log.calls);
	EXPECT_EQ(2, output.get_value("a_led"));
	EXPECT_EQ(1, output.get_value("b_lamp"));
	EXPECT_EQ(9, output.get_value("late"));
}
