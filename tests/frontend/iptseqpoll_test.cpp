// The input sequence poller over a running machine's input manager: a
// keyboard, a joystick and a mouse whose states the test sets directly, on a
// host clock that moves only when the test moves it.
#include "frontend_fixture.h"

#include "iptseqpoll.h"
#include "ui/ui.h"
#include "vexomain.h"

#include "input/input.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdepend.h"

#include "test_clock.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr input_code key(input_item_id itemid)
{
	return input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, itemid);
}

// Device index 0 matches the single device that poller_osd adds to each class, so codes built here
// and in key() name the items registered in init().
constexpr input_code axis(input_device_class devclass, input_item_id itemid, input_item_class itemclass, input_item_modifier modifier = ITEM_MODIFIER_NONE)
{
	return input_code(devclass, 0, itemclass, modifier, itemid);
}

constexpr input_code KEY_A = key(ITEM_ID_A);
constexpr input_code KEY_B = key(ITEM_ID_B);
constexpr input_code JOY_X = axis(DEVICE_CLASS_JOYSTICK, ITEM_ID_XAXIS, ITEM_CLASS_ABSOLUTE);
constexpr input_code JOY_Y = axis(DEVICE_CLASS_JOYSTICK, ITEM_ID_YAXIS, ITEM_CLASS_ABSOLUTE);
constexpr input_code MOUSE_X = axis(DEVICE_CLASS_MOUSE, ITEM_ID_XAXIS, ITEM_CLASS_RELATIVE);

// The item pointer is the address of a value the test writes, so a change takes effect at the next
// read without any event being sent.
s32 read_state(void *, void *item_internal)
{
	return *static_cast<s32 *>(item_internal);
}

// A host with keys A-C and the space bar, a joystick's X and Y axes and a mouse's X axis,
// which runs the test's scenario in the machine's first running frame.
class poller_osd : public osd_interface
{
public:
	using scenario = std::function<void (running_machine &machine)>;

	void init(running_machine &machine) override
	{
		input_manager &input = machine.input();
		input_device &keyboard = *input.device_class(DEVICE_CLASS_KEYBOARD).add_device("keyboard", "kbd", nullptr);
		// Each item is bound to the address of its entry in m_states, under the same code the
		// tests later pass to state(). A code built with another class or modifier would reach a
		// different entry that no item reads.
		for (input_item_id itemid : { ITEM_ID_A, ITEM_ID_B, ITEM_ID_C })
			keyboard.add_item("key", itemid, &read_state, &state(key(itemid)));
		input_device &joystick = *input.device_class(DEVICE_CLASS_JOYSTICK).add_device("joystick", "joy", nullptr);
		joystick.add_item("X", ITEM_ID_XAXIS, &read_state, &state(JOY_X));
		joystick.add_item("Y", ITEM_ID_YAXIS, &read_state, &state(JOY_Y));
		input_device &mouse = *input.device_class(DEVICE_CLASS_MOUSE).add_device("mouse", "mouse", nullptr);
		mouse.add_item("X", ITEM_ID_XAXIS, &read_state, &state(MOUSE_X));
		// the keyboard's space bar answers the start-up boxes
		m_answer_key = 0;
		// The answer key has its own variable, outside m_states, so dismissing the boxes leaves no
		// trace in the states a scenario works with.
		keyboard.add_item("Space", ITEM_ID_SPACE, &read_state, &m_answer_key);
	}

	void update(bool) override
	{
		vexo_machine_manager &manager = *vexo_machine_manager::instance();
		running_machine &machine = *manager.machine();
		if (machine.phase() != machine_phase::RUNNING)
		{
			const bool waiting = manager.ui().handler_kind() == ui_callback_type::MODAL;
			// While a modal box waits, the key alternates between pressed and released on
			// successive updates (0, 1, 0, 1), so every box sees a new press. Without a box it
			// goes back to 0.
			m_answer_key = (waiting && !m_answer_key) ? 1 : 0;
			return;
		}
		m_answer_key = 0;
		if (m_ran)
			return;
		// Set before the scenario runs, so a further update, during it or before the scheduled
		// exit takes effect, cannot start it again.
		m_ran = true;
		if (m_scenario)
			m_scenario(machine);
		machine.schedule_exit();
	}

	void input_update() override { }

	void set_scenario(scenario body) { m_scenario = std::move(body); }
	bool ran() const { return m_ran; }
	// The first use of a code creates its entry with the value 0, the rest state. References into
	// a std::map stay valid as it grows, which the addresses handed out in init() depend on.
	s32 &state(input_code code) { return m_states[code.raw()]; }

private:
	scenario m_scenario;
	bool m_ran = false;
	std::map<u32, s32> m_states;
	s32 m_answer_key = 0;
};

class PollerFixture : public ::testing::Test
{
protected:
	using scenario = std::function<void (input_sequence_poller &poller)>;

	PollerFixture() : m_folder("iptseqpoll")
	{
		frontend_test::point_options_at(m_options, m_folder.path());
		m_options.set_default_value(OPTION_SKIP_GAMEINFO, "1");
		m_options.set_default_value(OPTION_MOUSE, "1");
		m_options.set_system_name("fxgrand");
		m_manager = vexo_machine_manager::instance(m_options, m_osd);
	}

	// The manager goes in the destructor body, before the members are destroyed, so the options
	// and the host it was created with still exist while it shuts down.
	~PollerFixture() override { delete m_manager; }

	// The body runs inside execute(), called from the host's first update in the running phase, so
	// capturing it by reference is sound. The clock and the poller live just as long as that call,
	// which is why advance() and name() belong inside a body.
	void run(scenario body)
	{
		m_osd.set_scenario([this, &body] (running_machine &machine) {
			vexo_test::manual_clock clock(7'000'000'000);
			m_clock = &clock;
			input_sequence_poller poller(machine.input());
			body(poller);
			m_clock = nullptr;
		});
		ASSERT_EQ(0, m_manager->execute());
		// Without this check a machine that quit before its first running frame would pass with
		// none of the body's expectations tried.
		ASSERT_TRUE(m_osd.ran());
	}

	// a switch pressed in one poll and released in the next
	bool press(input_sequence_poller &poller, input_code code)
	{
		m_osd.state(code) = 1;
		const bool ended = poller.poll();
		m_osd.state(code) = 0;
		// The release poll stands on the left of the "or" so that it takes place even when the
		// first poll ended the recording. The other way round, short-circuiting would skip it.
		return poller.poll() || ended;
	}

	// an axis moved to a value and polled once
	bool move(input_sequence_poller &poller, input_code code, s32 value)
	{
		// Unlike press(), the value stays where it was put, so the next start() finds the axis at
		// that position.
		m_osd.state(code) = value;
		return poller.poll();
	}

	void advance(osd_ticks_t ticks) { m_clock->now += ticks; }

	std::string name(const input_seq &seq) { return m_manager->machine()->input().seq_to_tokens(seq); }

	vexo_test::temp_dir m_folder;
	emu_options m_options;
	poller_osd m_osd;
	vexo_machine_manager *m_manager;
	vexo_test::manual_clock *m_clock = nullptr;
};

TEST_F(PollerFixture, ends_just_over_two_thirds_of_a_second_after_the_last_code)
{
	run([this] (input_sequence_poller &poller) {
		const osd_ticks_t pause = osd_ticks_per_second() * 2 / 3;
		poller.start(ITEM_CLASS_SWITCH);
		EXPECT_FALSE(poller.modified());
		EXPECT_FALSE(press(poller, KEY_A));
		EXPECT_TRUE(poller.modified());
		EXPECT_EQ(input_seq(KEY_A), poller.sequence());

		// a second code before the pause ends measures it from that code
		advance(pause);
		EXPECT_FALSE(poller.poll());
		EXPECT_FALSE(press(poller, KEY_B));
		advance(pause);
		EXPECT_FALSE(poller.poll());
		advance(1);
		EXPECT_TRUE(poller.poll());
		EXPECT_EQ(input_seq(KEY_A, KEY_B), poller.sequence());
		EXPECT_TRUE(poller.valid());
		EXPECT_TRUE(poller.modified());
	});
}

TEST_F(PollerFixture, repeated_presses_toggle_negation)
{
	struct row { std::vector<input_code> presses; input_seq expected; bool valid; };
	// Pressing the code that was recorded last flips its negation, so A, A gives "not A", which is
	// invalid alone, while A, B, B is valid because A stays positive. In A, B, A the last code is
	// B, so A is appended again. The clock stands still, so no press ends the recording.
	const row rows[] = {
		{ { KEY_A }, input_seq(KEY_A), true },
		{ { KEY_A, KEY_A }, input_seq(input_seq::not_code, KEY_A), false },
		{ { KEY_A, KEY_A, KEY_A }, input_seq(KEY_A), true },
		{ { KEY_A, KEY_B, KEY_B }, input_seq(KEY_A, input_seq::not_code, KEY_B), true },
		{ { KEY_A, KEY_B, KEY_A }, input_seq(KEY_A, KEY_B, KEY_A), true },
	};
	run([&] (input_sequence_poller &poller) {
		for (const row &r : rows)
		{
			poller.start(ITEM_CLASS_SWITCH);
			for (input_code code : r.presses)
				EXPECT_FALSE(press(poller, code));
			EXPECT_EQ(name(r.expected), name(poller.sequence())) << "after " << r.presses.size() << " presses";
			EXPECT_EQ(r.valid, poller.valid()) << name(poller.sequence());
		}
	});
}

TEST_F(PollerFixture, appended_start_adds_an_alternative)
{
	run([this] (input_sequence_poller &poller) {
		poller.start(ITEM_CLASS_SWITCH, input_seq(KEY_A));
		// The seed and its or-marker are in place at once but do not count as a modification until
		// a code is recorded.
		EXPECT_EQ(input_seq(KEY_A, input_seq::or_code), poller.sequence());
		EXPECT_FALSE(poller.modified());
		press(poller, KEY_B);
		EXPECT_EQ(name(input_seq(KEY_A, input_seq::or_code, KEY_B)), name(poller.sequence()));
		EXPECT_TRUE(poller.valid());

		// nothing to be an alternative to: no or-marker
		poller.start(ITEM_CLASS_SWITCH, input_seq());
		EXPECT_TRUE(poller.sequence().empty());
		press(poller, KEY_B);
		EXPECT_EQ(input_seq(KEY_B), poller.sequence());
	});
}

TEST_F(PollerFixture, an_absolute_axis_cycles_through_its_halves)
{
	run([this] (input_sequence_poller &poller) {
		// the input manager reports an axis once per start, so each further
		// movement is a recording appended to the last
		poller.start(ITEM_CLASS_ABSOLUTE);
		EXPECT_FALSE(move(poller, JOY_X, 60000));
		EXPECT_EQ(input_seq(JOY_X), poller.sequence());
		s32 value = 60000;
		for (input_item_modifier expected : { ITEM_MODIFIER_POS, ITEM_MODIFIER_NEG, ITEM_MODIFIER_NONE, ITEM_MODIFIER_POS })
		{
			poller.start(ITEM_CLASS_ABSOLUTE, poller.sequence());
			// The axis swings between its two positions, 0, 60000, 0, 60000 over the four rounds.
			// Each start measures from where the axis then is, so the return to 0 counts as a
			// movement too.
			value = value ? 0 : 60000;
			EXPECT_FALSE(move(poller, JOY_X, value));
			// the or-marker and the earlier form of the axis are both gone
			EXPECT_EQ(input_seq(axis(DEVICE_CLASS_JOYSTICK, ITEM_ID_XAXIS, ITEM_CLASS_ABSOLUTE, expected)), poller.sequence())
					<< name(poller.sequence());
		}

		// another axis after the or-marker is a new alternative
		poller.start(ITEM_CLASS_ABSOLUTE, poller.sequence());
		EXPECT_FALSE(move(poller, JOY_Y, 60000));
		EXPECT_EQ(input_seq(axis(DEVICE_CLASS_JOYSTICK, ITEM_ID_XAXIS, ITEM_CLASS_ABSOLUTE, ITEM_MODIFIER_POS), input_seq::or_code, JOY_Y),
				poller.sequence());
	});
}

TEST_F(PollerFixture, absolute_and_relative_axes_do_not_mix)
{
	run([this] (input_sequence_poller &poller) {
		poller.start(ITEM_CLASS_ABSOLUTE);
		move(poller, JOY_X, 60000);
		EXPECT_FALSE(move(poller, MOUSE_X, 20000));
		EXPECT_EQ(input_seq(JOY_X), poller.sequence());

		// the code before an or-marker decides
		poller.start(ITEM_CLASS_ABSOLUTE, input_seq(JOY_X));
		// The mouse value climbs by 20000 with every use in this test, because a relative axis
		// registers by its change and repeating a value would be no movement. JOY_X still stands
		// at 60000 from before and adds nothing.
		move(poller, MOUSE_X, 40000);
		EXPECT_EQ(input_seq(JOY_X, input_seq::or_code), poller.sequence());
		EXPECT_FALSE(poller.modified());

		poller.start(ITEM_CLASS_RELATIVE);
		move(poller, MOUSE_X, 60000);
		move(poller, JOY_Y, 60000);
		EXPECT_EQ(input_seq(MOUSE_X), poller.sequence());

		// a relative axis moved again is appended, not cycled
		poller.start(ITEM_CLASS_RELATIVE, poller.sequence());
		move(poller, MOUSE_X, 80000);
		EXPECT_EQ(input_seq(MOUSE_X, input_seq::or_code, MOUSE_X), poller.sequence());
	});
}

TEST_F(PollerFixture, a_switch_start_takes_axis_directions_as_switches)
{
	run([this] (input_sequence_poller &poller) {
		poller.start(ITEM_CLASS_SWITCH);
		EXPECT_FALSE(move(poller, JOY_X, 60000));
		EXPECT_EQ(input_seq(input_code(DEVICE_CLASS_JOYSTICK, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_RIGHT, ITEM_ID_XAXIS)), poller.sequence());

		// and an axis start ignores keys
		poller.start(ITEM_CLASS_ABSOLUTE);
		press(poller, KEY_A);
		EXPECT_TRUE(poller.sequence().empty());
	});
}

TEST_F(PollerFixture, input_under_way_at_the_start_is_not_recorded)
{
	run([this] (input_sequence_poller &poller) {
		m_osd.state(KEY_A) = 1;
		// The key is down before start(), so neither the held poll nor the release may record it.
		// It has to be seen released before a press counts.
		poller.start(ITEM_CLASS_SWITCH);
		EXPECT_FALSE(poller.poll());
		m_osd.state(KEY_A) = 0;
		EXPECT_FALSE(poller.poll());
		EXPECT_TRUE(poller.sequence().empty());
		EXPECT_FALSE(poller.modified());
		// pressed anew it counts
		press(poller, KEY_A);
		EXPECT_EQ(input_seq(KEY_A), poller.sequence());

		// an axis already moved from its rest at the start
		m_osd.state(JOY_X) = 60000;
		poller.start(ITEM_CLASS_ABSOLUTE);
		// From 60000 to 65536 is a change of just 5536 from the position at the start, too little
		// to be recorded even though the axis is far from its centre.
		EXPECT_FALSE(move(poller, JOY_X, 65536));
		EXPECT_TRUE(poller.sequence().empty());
	});
}

TEST_F(PollerFixture, no_input_never_ends)
{
	run([this] (input_sequence_poller &poller) {
		for (input_item_class itemclass : { ITEM_CLASS_SWITCH, ITEM_CLASS_ABSOLUTE, ITEM_CLASS_RELATIVE })
		{
			poller.start(itemclass);
			for (int hour = 0; hour < 100; ++hour)
			{
				// The pause is counted from a recorded code, so without one no length of time ends
				// the recording, not even 100 hours for each class.
				advance(osd_ticks_per_second() * 3600);
				ASSERT_FALSE(poller.poll()) << "class " << itemclass << " after " << hour << " hours";
			}
			EXPECT_TRUE(poller.sequence().empty());
			EXPECT_FALSE(poller.modified());
			EXPECT_FALSE(poller.valid());
		}
	});
}

} // anonymous namespace
