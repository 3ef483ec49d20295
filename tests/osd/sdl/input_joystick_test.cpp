// The SDL joystick module over SDL's virtual pads: logical positions and the
// "joy_idx" names, the items of a pad, the state its events set, and routing
// by instance id.
#include "input_sdl.h"

#include "input_focus_window.h"

#include "sdlopts.h"

#include "emu_test_support.h"
#include "machine_access.h"
#include "osd_output_capture.h"

#include "input/inputdev.h"
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SdlJoystickTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_video.started())
			GTEST_SKIP() << "SDL video: " << m_video.error();
		// Started before the module's own init, so that pads can be attached first. SDL counts
		// these starts, and this one keeps the subsystem up while the module comes and goes.
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_JOYSTICK)) << SDL_GetError();
		// Set before the next check can skip the test. TearDown runs after a skip as well, and has
		// to know whether there is a start to undo.
		m_joystick_started = true;
		// Physical ids and list positions are compared with fixed numbers, which a real pad would
		// shift.
		if (SDL_NumJoysticks() != 0)
			GTEST_SKIP() << "the host has joysticks of its own";
		m_machine.start();
		emu_test::machine_access::set_phase(m_machine.machine(), machine_phase::INIT);
	}

	void TearDown() override
	{
		// The module goes first, while the pads it opened are still attached and the machine its
		// devices belong to still exists.
		m_module.exit();
		m_video.release_focus();
		// From the highest index down, because detaching a pad renumbers those after it.
		for (int index = SDL_NumJoysticks() - 1; index >= 0; --index)
			if (SDL_JoystickIsVirtual(index))
				SDL_JoystickDetachVirtual(index);
		if (m_joystick_started)
			SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
		// Hints hold for the whole process, so one set by a test would otherwise change the tests
		// that follow.
		SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
	}

	// Has to be called before start(), since the devices are made from the pads SDL lists at that
	// time. The order of the calls gives the physical ids, from 0.
	static void attach(const char *name, int axes, int buttons, int hats)
	{
		SDL_VirtualJoystickDesc desc{};
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
		desc.naxes = Uint16(axes);
		desc.nbuttons = Uint16(buttons);
		desc.nhats = Uint16(hats);
		desc.name = name;
		// A success returns the new device index, which may be 0; failures are negative.
		ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0) << SDL_GetError();
	}

	// May be called again in the same test after m_module.exit(), with the option values as they
	// then stand.
	void start()
	{
		EXPECT_EQ(0, m_module.init(m_options));
		m_module.input_init(m_machine.machine());
	}

	sdl_joystick_device &device(std::size_t index)
	{
		// The cast holds for placeholders too: they are of the same class, with no joystick
		// opened.
		return *static_cast<sdl_joystick_device *>(m_module.devicelist().at(index));
	}

	std::vector<std::string> names()
	{
		std::vector<std::string> result;
		m_module.devicelist().for_each_device([&result] (device_info *device) { result.push_back(device->name()); });
		return result;
	}

	// what SDL's queue would hand over for that pad
	static void push(Uint32 type, SDL_JoystickID which, int index, int value, int value2 = 0)
	{
		SDL_Event event{};
		event.type = type;
		// For a button the type gives press or release and value gives the matching state, so
		// callers have to keep the two in step. value2 is used by the ball alone.
		switch (type)
		{
		case SDL_JOYAXISMOTION: event.jaxis.which = which; event.jaxis.axis = Uint8(index); event.jaxis.value = Sint16(value); break;
		case SDL_JOYBALLMOTION: event.jball.which = which; event.jball.ball = Uint8(index); event.jball.xrel = Sint16(value); event.jball.yrel = Sint16(value2); break;
		case SDL_JOYHATMOTION: event.jhat.which = which; event.jhat.hat = Uint8(index); event.jhat.value = Uint8(value); break;
		default: event.jbutton.which = which; event.jbutton.button = Uint8(index); event.jbutton.state = Uint8(value); break;
		}
		ASSERT_EQ(1, SDL_PushEvent(&event));
	}

	void poll()
	{
		m_module.poll(m_machine.machine());
	}

	// Declared before the machine and the module, so it is destroyed after both and SDL's video
	// outlasts them.
	input_test::video_scope m_video;
	bool m_joystick_started = false;
	emu_test::mini_machine m_machine{ [] (machine_config &, device_t &) { } };
	sdl_options m_options;
	struct counted_module : sdl_joystick_module
	{
		// Counts what the dispatcher hands to the module, before any device has accepted or
		// ignored it.
		void handle_event(SDL_Event &event) override { ++events; sdl_joystick_module::handle_event(event); }
		int events = 0;
	} m_module;
};

TEST_F(SdlJoystickTest, TwoPadsInSdlOrderWithoutPlaceholders)
{
	attach("Pad One", 2, 4, 1);
	attach("Pad Two", 6, 2, 0);
	osd_output_capture capture;
	// Set before start(), because the warning checked below is given while the module starts.
	m_machine.machine().debug_flags |= DEBUG_FLAG_OSD_ENABLED;
	start();
	EXPECT_EQ("Debug Build: Disabling input grab for -debug\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	EXPECT_STREQ("joystickprovider", m_module.type());
	EXPECT_STREQ("sdl", m_module.name());
	// Names lose their spaces, while the log below still shows the pad's name as SDL reports it.
	EXPECT_EQ((std::vector<std::string>{ "PadOne", "PadTwo" }), names());
	EXPECT_EQ(DEVICE_CLASS_JOYSTICK, device(0).device()->devclass());
	EXPECT_NE(device(0).instance_id(), device(1).instance_id());

	char guid[256];
	SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(device(0).joystick()), guid, sizeof(guid));
	EXPECT_EQ(guid, device(0).id());
	const std::string verbose = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	EXPECT_EQ(0U, verbose.find("Joystick: Start initialization\n")) << verbose;
	// Physical ids count from 0 and logical ids from 1, so the first pad appears as 0 and 1.
	EXPECT_NE(std::string::npos, verbose.find(std::string("Joystick: Pad One [GUID ") + guid + "]\n"
			"Joystick:   ...  2 axes, 4 buttons 1 hats 0 balls\n"
			"Joystick:   ...  Physical id 0 mapped to logical id 1\n"
			"Joystick:   ...  Does not have haptic capability\n")) << verbose;
	EXPECT_NE(std::string::npos, verbose.find("Joystick:   ...  Physical id 1 mapped to logical id 2\n"));
	EXPECT_NE(std::string::npos, verbose.find("Joystick: End initialization\n"));

	// the items of the first pad, in the order of the table
	input_device &pad = *device(0).device();
	auto &state = device(0).joystick_state;
	const struct { input_item_id id; const char *name; const s32 *value; } items[] =
	{
		{ ITEM_ID_XAXIS, "A0 PadOne", &state.axes[0] }, { ITEM_ID_YAXIS, "A1 PadOne", &state.axes[1] },
		{ ITEM_ID_BUTTON1, "button 0", &state.buttons[0] }, { ITEM_ID_BUTTON4, "button 3", &state.buttons[3] },
		{ ITEM_ID_HAT1UP, "hat 0 Up", &state.hatsU[0] }, { ITEM_ID_HAT1DOWN, "hat 0 Down", &state.hatsD[0] },
		{ ITEM_ID_HAT1LEFT, "hat 0 Left", &state.hatsL[0] }, { ITEM_ID_HAT1RIGHT, "hat 0 Right", &state.hatsR[0] },
	};
	// Compares addresses, not values: an item has to point at the very field that events write, or
	// reads would never change.
	for (const auto &item : items)
	{
		ASSERT_NE(nullptr, pad.item(item.id)) << item.name;
		EXPECT_STREQ(item.name, pad.item(item.id)->name());
		EXPECT_EQ(item.value, pad.item(item.id)->internal());
	}
	// This pad has 2 axes and 4 buttons, so the third axis and the fifth button must have no item.
	EXPECT_EQ(nullptr, pad.item(ITEM_ID_ZAXIS));
	EXPECT_EQ(nullptr, pad.item(ITEM_ID_BUTTON5));
	// The second pad has 6 axes, so its last one, A5, lands on the sixth axis item.
	EXPECT_STREQ("A5 PadTwo", device(1).device()->item(ITEM_ID_RZAXIS)->name());
}

TEST_F(SdlJoystickTest, NamedPadTakesItsLogicalPosition)
{
	attach("Pad One", 2, 2, 0);
	// Three spellings of one name, which have to match alike once white space is taken out. Each
	// round starts and exits the module, so the list is built anew.
	for (const char *option : { "Pad One", " Pad\tOne ", "PadOne" })
	{
		osd_output_capture capture;
		// The option counts from 1, so joy_idx2 is index 1 in the device list.
		m_options.set_value("joy_idx2", option, OPTION_PRIORITY_CMDLINE);
		start();
		// Naming one position makes the list its full 16 long. Free positions are called NC and
		// their index from 0: NC0, PadOne, NC2 and on to NC15.
		std::vector<std::string> expected{ "NC0", "PadOne" };
		for (int index = 2; index < 16; ++index)
			expected.push_back("NC" + std::to_string(index));
		EXPECT_EQ(expected, names()) << option;
		EXPECT_NE(nullptr, device(1).joystick());
		EXPECT_EQ(-1, device(0).instance_id()) << "a placeholder takes no events";
		EXPECT_EQ(nullptr, device(0).device()->item(ITEM_ID_XAXIS));
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("Joystick mapping: Logical id 2: PadOne\n"));
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("Joystick:   ...  Physical id 0 mapped to logical id 2\n"));

		// the placeholder before it in the list never takes joystick 0's events
		SDL_JoystickID pad = device(1).instance_id();
		// Needed before the poll, which without a focus window would clear the state and not drain
		// the event.
		m_video.give_focus(m_machine.machine());
		push(SDL_JOYAXISMOTION, pad, 0, 1000);
		poll();
		// Axis values are doubled: 1000 becomes 2000.
		EXPECT_EQ(2000, device(1).joystick_state.axes[0]);
		EXPECT_EQ(0, device(0).joystick_state.axes[0]);
		m_video.release_focus();
		m_module.exit();
		EXPECT_EQ(0U, m_module.devicelist().size());
	}

	// a named pad that is absent: its option name, no items
	osd_output_capture capture;
	// Options outlive the rounds above, so the name given to position 2 has to be taken back
	// first.
	m_options.set_value("joy_idx2", "auto", OPTION_PRIORITY_CMDLINE);
	m_options.set_value("joy_idx3", "Missing Pad", OPTION_PRIORITY_CMDLINE);
	start();
	// The absent pad still makes the list 16 long, and the attached pad, named by no option now,
	// takes the first position.
	ASSERT_EQ(16U, m_module.devicelist().size());
	EXPECT_EQ("PadOne", device(0).name());
	EXPECT_EQ("MissingPad", device(2).name());
	EXPECT_EQ(nullptr, device(2).joystick());
	EXPECT_EQ(nullptr, device(2).device()->item(ITEM_ID_XAXIS));
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find(
			"Joystick: MissingPad [GUID 00000000000000000000000000000000]\n"
			"Joystick:   ...  0 axes, 0 buttons 0 hats 0 balls\n"
			"Joystick:   ...  Physical id -1 mapped to logical id 3\n"));
}

TEST_F(SdlJoystickTest, EventsSetTheState)
{
	attach("Pad One", 6, 40, 2);
	attach("Pad Two", 2, 2, 0);
	osd_output_capture capture;
	start();
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("Joystick:   ...  Has 40 buttons which exceeds supported 32 buttons\n"));
	sdl_joystick_device &one = device(0);
	sdl_joystick_device &two = device(1);
	EXPECT_NE(nullptr, one.device()->item(ITEM_ID_BUTTON32));
	// Walks the ids past button 32 by name, since items of other kinds, such as the hats, may come
	// there.
	for (int id = ITEM_ID_BUTTON32 + 1; id <= one.device()->maxitem(); ++id)
	{
		input_device_item *const item = one.device()->item(input_item_id(id));
		if (item)
		{
			EXPECT_EQ(std::string::npos, std::string(item->name()).find("button")) << item->name();
		}
	}

	m_video.give_focus(m_machine.machine());
	const SDL_JoystickID id = one.instance_id();
	// The two ends of the range: -32768 doubles to -65536 and 32767 to 65534.
	push(SDL_JOYAXISMOTION, id, 0, -32768);
	push(SDL_JOYAXISMOTION, id, 1, 32767);
	// A diagonal sets two directions at once, here right and up on hat 0, then left and down on
	// hat 1.
	push(SDL_JOYHATMOTION, id, 0, SDL_HAT_RIGHTUP);
	push(SDL_JOYHATMOTION, id, 1, SDL_HAT_LEFTDOWN);
	// Button 31 is the last one supported. The pad does have 32 and 39, so events for them can
	// come and must do no harm.
	push(SDL_JOYBUTTONDOWN, id, 31, SDL_PRESSED);
	push(SDL_JOYBUTTONDOWN, id, 32, SDL_PRESSED);
	push(SDL_JOYBUTTONDOWN, id, 39, SDL_PRESSED);
	// Ball motion is scaled by 512: 3 gives 1536 and -1 gives -512. The two directions take
	// neighbouring places in the state.
	push(SDL_JOYBALLMOTION, id, 0, 3, -1);
	// beyond the state: ignored
	push(SDL_JOYAXISMOTION, id, 32, 5);
	push(SDL_JOYHATMOTION, id, 8, SDL_HAT_UP);
	push(SDL_JOYBALLMOTION, id, 16, 1, 1);
	// No pad has this instance id, so the event must not end up on either of them.
	push(SDL_JOYAXISMOTION, two.instance_id() + 100, 0, 1234);
	poll();
	// A reference, so the checks after later polls see the new state.
	const auto &state = one.joystick_state;
	EXPECT_EQ(-65536, generic_axis_get_state<s32>(&one, one.device()->item(ITEM_ID_XAXIS)->internal()));
	EXPECT_EQ(65534, state.axes[1]);
	EXPECT_EQ((std::vector<s32>{ 0x80, 0, 0, 0x80 }), (std::vector<s32>{ state.hatsU[0], state.hatsD[0], state.hatsL[0], state.hatsR[0] }));
	EXPECT_EQ((std::vector<s32>{ 0, 0x80, 0x80, 0 }), (std::vector<s32>{ state.hatsU[1], state.hatsD[1], state.hatsL[1], state.hatsR[1] }));
	EXPECT_EQ(1, generic_button_get_state<s32>(&one, one.device()->item(ITEM_ID_BUTTON32)->internal()));
	EXPECT_EQ(1536, state.balls[0]);
	EXPECT_EQ(-512, state.balls[1]);
	EXPECT_EQ(0, two.joystick_state.axes[0]) << "events go by instance id";

	// a ball keeps its motion until the next; a hat released clears
	push(SDL_JOYHATMOTION, id, 0, SDL_HAT_CENTERED);
	push(SDL_JOYBUTTONUP, id, 31, SDL_RELEASED);
	push(SDL_JOYAXISMOTION, two.instance_id(), 1, -2);
	poll();
	EXPECT_EQ(1536, state.balls[0]);
	EXPECT_EQ(0, state.hatsU[0] | state.hatsR[0]);
	EXPECT_EQ(0, state.buttons[31]);
	EXPECT_EQ(-4, two.joystick_state.axes[1]);
	EXPECT_EQ(0, one.joystick_state.axes[3]);

	// a burst past the queue's room: the release, the hat let go and the
	// axis's last place still count
	push(SDL_JOYBUTTONDOWN, id, 3, SDL_PRESSED);
	// Takes the press in by itself, so that the release in the burst has a set button to clear.
	poll();
	push(SDL_JOYBUTTONUP, id, 3, SDL_RELEASED);
	push(SDL_JOYHATMOTION, id, 1, SDL_HAT_CENTERED);
	// With the release and the hat, 32 events wait for one poll. Axis 2 goes from 1 to 30, and the
	// last value doubled is the 60 expected below.
	for (int i = 1; i <= 30; ++i)
		push(SDL_JOYAXISMOTION, id, 2, i);
	poll();
	EXPECT_EQ(0, state.buttons[3]);
	EXPECT_EQ(0, state.hatsD[1] | state.hatsL[1]);
	EXPECT_EQ(60, state.axes[2]);

	// a pad's own report through SDL's joystick update; SDL drops presses
	// while its dummy window lacks the keyboard focus unless told otherwise
	SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
	// Sets the value on SDL's side alone; it becomes an event at SDL's next joystick update, which
	// the poll below has to cause.
	ASSERT_EQ(0, SDL_JoystickSetVirtualButton(two.joystick(), 1, SDL_PRESSED));
	poll();
	EXPECT_EQ(0x80, two.joystick_state.buttons[1]);

	// without a focus window every poll clears
	m_video.release_focus();
	poll();
	// The pad never sent a return to zero, so the 0 comes from the clear.
	EXPECT_EQ(0, state.axes[0]);
	EXPECT_EQ(0, two.joystick_state.buttons[1]);
}

TEST_F(SdlJoystickTest, SixaxisPressureAxes)
{
	attach("Pad One", 6, 2, 0);
	// Has to be set before start(), as the option decides which device class is made.
	m_options.set_value("sixaxis", 1, OPTION_PRIORITY_CMDLINE);
	start();
	sdl_joystick_device &pad = device(0);
	EXPECT_NE(nullptr, dynamic_cast<sdl_sixaxis_joystick_device *>(&pad));
	m_video.give_focus(m_machine.machine());
	// Axes 4 and 5 are halved and moved up by 16384, so -32768 gives 0 and 32767 gives 16383 +
	// 16384 = 32767. For -1 the half is cut to 0, which gives 16384 and not 16383. Axes 1 and 3
	// are doubled as on other pads.
	const struct { int axis, value, expected; } cases[] =
	{
		{ 5, -32768, 0 }, { 5, 0, 16384 }, { 5, 32767, 32767 }, { 4, -1, 16384 },
		{ 1, -32768, -65536 }, { 1, 32767, 65534 }, { 3, 0, 0 },
	};
	for (const auto &c : cases)
	{
		// Polled one by one, since several cases use the same axis and a later value would hide an
		// earlier one.
		push(SDL_JOYAXISMOTION, pad.instance_id(), c.axis, c.value);
		poll();
		EXPECT_EQ(c.expected, pad.joystick_state.axes[c.axis]) << "axis " << c.axis << " at " << c.value;
	}
}

TEST_F(SdlJoystickTest, SecondRunOpensAndFreesAgain)
{
	attach("Pad One", 2, 2, 0);
	start();
	m_module.exit();
	// The module's exit may undo its own start of the subsystem and no more, or the attached pad
	// would be lost before the second run.
	EXPECT_EQ(SDL_INIT_JOYSTICK, SDL_WasInit(SDL_INIT_JOYSTICK)) << "the test's own start stays";
	start();
	ASSERT_EQ(1U, m_module.devicelist().size());
	m_video.give_focus(m_machine.machine());
	// subscribed once: each event reaches the module once
	const int before = m_module.events;
	// Two events raise the count by 2. A subscription left from the first run would raise it by 4.
	push(SDL_JOYBUTTONDOWN, device(0).instance_id(), 0, SDL_PRESSED);
	push(SDL_JOYAXISMOTION, device(0).instance_id(), 0, 19);
	poll();
	EXPECT_EQ(before + 2, m_module.events);
	EXPECT_EQ(0x80, device(0).joystick_state.buttons[0]);
	EXPECT_EQ(38, device(0).joystick_state.axes[0]);
}

} // anonymous namespace
