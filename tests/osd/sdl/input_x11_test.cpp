// The X11 light guns: positions normalised from the device's range, the X
// button order, devices chosen by id or name from the server's list, events
// routed by device id; and, on an X server, the pointer of the server's own
// test device followed.
#include "sdlopts.h"

#include "emu_test_support.h"
#include "machine_access.h"
#include "osd_output_capture.h"

#include "input/inputdev.h"
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// last: the X headers' macros would reach the emulator's headers
#include "input_x11.h"

namespace {

// The range min..max is spread over -65536..65536, and values outside it are held at the ends. For
// 100 in -200..200 that is 300/400 of 131072, or 98304, less 65536 = 32768. The range 0..4095 has
// no whole middle value, so 2047 and 2048 land at -16 and 16, on either side of 0.
TEST(X11LightgunTest, NormalisedPositions)
{
	struct row { int value, min, max, expected; } const rows[] =
	{
		{ 0, 0, 4095, -65536 },
		{ 2047, 0, 4095, -16 },
		{ 2048, 0, 4095, 16 },
		{ 4095, 0, 4095, 65536 },
		{ 5000, 0, 4095, 65536 },
		{ -100, 0, 4095, -65536 },
		{ 100, -200, 200, 32768 },
		// an empty or reversed range passes the raw value
		{ 1234, 0, 0, 1234 },
		{ -7, 10, 5, -7 },
	};
	for (const row &r : rows)
		EXPECT_EQ(r.expected, x11_lightgun_device::normalize_axis(r.value, r.min, r.max)) << r.value << " in " << r.min << ".." << r.max;
}

// Exercises light gun devices with no X server: events are built by hand and given to a device's
// queue_events() or to the module's handle_event(). Either way the state changes when the device
// is polled.
class X11LightgunDeviceTest : public testing::Test
{
protected:
	// A server hands out the type numbers of extension events at run time, so the code compares
	// against variables. Here the numbers just have to differ from each other and from the core
	// event types.
	static constexpr int MOTION = 70, PRESS = 71, RELEASE = 72;

	void SetUp() override
	{
		m_machine.start();
		emu_test::machine_access::set_phase(m_machine.machine(), machine_phase::INIT);
		// These are static and shared by the devices of the whole process, which is why TearDown
		// sets them back to 0.
		x11_lightgun_event_types::motion_type = MOTION;
		x11_lightgun_event_types::button_press_type = PRESS;
		x11_lightgun_event_types::button_release_type = RELEASE;
	}

	void TearDown() override
	{
		m_module.exit();
		x11_lightgun_event_types::motion_type = x11_lightgun_event_types::button_press_type = x11_lightgun_event_types::button_release_type = 0;
	}

	// The device is made in the module's own list, where handle_event() can find it. The id that
	// would come from the server's device list is set by hand, and the name serves as the device's
	// id string too.
	x11_lightgun_device &gun(const char *name, XID id)
	{
		auto *const device = m_module.devicelist().create_device<x11_lightgun_device>(m_machine.machine(), name, name, m_module);
		device->m_x11_id = id;
		return *device;
	}

	static XEvent button(int type, XID id, unsigned number)
	{
		XDeviceButtonEvent event{};
		event.type = type;
		event.deviceid = id;
		event.button = number;
		XEvent result{};
		// XEvent is a union with no member for the XInput event structures, but it is padded to be
		// large enough for them. Copying the bytes in gives the layout in which Xlib delivers such
		// events.
		std::memcpy(&result, &event, sizeof(event));
		return result;
	}

	// The values are those of consecutive axes starting at first_axis. The event has room for six,
	// so a caller must not pass more.
	static XEvent motion(XID id, int first_axis, std::initializer_list<int> values)
	{
		XDeviceMotionEvent event{};
		event.type = MOTION;
		event.deviceid = id;
		event.first_axis = first_axis;
		event.axes_count = int(values.size());
		int i = 0;
		for (int value : values)
			event.axis_data[i++] = value;
		XEvent result{};
		std::memcpy(&result, &event, sizeof(event));
		return result;
	}

	emu_test::mini_machine m_machine{ [] (machine_config &, device_t &) { } };
	x11_lightgun_module m_module;
};

TEST_F(X11LightgunDeviceTest, ButtonsAndAxesFromEvents)
{
	x11_lightgun_device &device = gun("Gun", 12);
	// Set by hand in place of a range reported by a server; it is the range whose results are
	// worked out in NormalisedPositions.
	device.m_min_x = device.m_min_y = 0;
	device.m_max_x = device.m_max_y = 4095;

	// X's middle and right buttons trade places; numbers beyond 32 are ignored
	struct row { unsigned number; int index; } const rows[] = { { 1, 0 }, { 2, 2 }, { 3, 1 }, { 4, 3 }, { 32, 31 } };
	// Button n sets state n - 1, except that 2 and 3 are swapped. Each button is released before
	// the next is pressed, so that exactly one state may be set at a time.
	for (const row &r : rows)
	{
		XEvent press = button(PRESS, 12, r.number);
		device.queue_events(&press, 1);
		device.poll();
		for (int i = 0; i < int(x11_lightgun_device::BUTTON_COUNT); ++i)
			EXPECT_EQ((i == r.index) ? 0x80 : 0, device.m_buttons[i]) << "X button " << r.number << ", state " << i;
		XEvent release = button(RELEASE, 12, r.number);
		device.queue_events(&release, 1);
		device.poll();
		EXPECT_EQ(0, device.m_buttons[r.index]) << "X button " << r.number;
	}
	// 0 and 33 lie just outside the accepted range 1..32, and neither may touch a state.
	XEvent events[] = { button(PRESS, 12, 0), button(PRESS, 12, 33) };
	device.queue_events(events, 2);
	device.poll();
	for (s32 state : device.m_buttons)
		EXPECT_EQ(0, state);

	// both axes from axis 0; from axis 1 only Y; another first axis nothing
	XEvent moves[] = { motion(12, 0, { 0, 4095 }), motion(12, 1, { 2048 }) };
	// Queued one at a time so that the position can be checked in between. The first move puts X
	// at 0 and Y at 4095, the two ends; the second changes Y alone, to 2048, which normalises to
	// 16.
	device.queue_events(&moves[0], 1);
	device.poll();
	EXPECT_EQ(-65536, device.m_pos_x);
	EXPECT_EQ(65536, device.m_pos_y);
	device.queue_events(&moves[1], 1);
	device.poll();
	EXPECT_EQ(-65536, device.m_pos_x);
	EXPECT_EQ(16, device.m_pos_y);
	// The first event starts at an axis that is neither X nor Y and the second carries no axes at
	// all, so the position stays as it was.
	XEvent other[] = { motion(12, 2, { 0 }), motion(12, 0, {}) };
	device.queue_events(other, 2);
	device.poll();
	EXPECT_EQ(-65536, device.m_pos_x);
	EXPECT_EQ(16, device.m_pos_y);

	// a burst past the queue's room: the trigger's release and where each
	// axis was last put still count
	XEvent trigger = button(PRESS, 12, 1);
	device.queue_events(&trigger, 1);
	device.poll();
	// 33 events in one go. The ones that matter come first, where later events are most likely to
	// push them out. The second motion overrides the Y of the first, so both axes end at 65536,
	// and the run on button 4 ends with a release at i = 29.
	std::vector<XEvent> burst{ button(RELEASE, 12, 1), motion(12, 0, { 4095, 0 }), motion(12, 1, { 4095 }) };
	for (int i = 0; i < 30; ++i)
		burst.push_back(button((i % 2) ? RELEASE : PRESS, 12, 4));
	device.queue_events(burst.data(), int(burst.size()));
	device.poll();
	EXPECT_EQ(0, device.m_buttons[0]);
	EXPECT_EQ(0, device.m_buttons[3]);
	EXPECT_EQ(65536, device.m_pos_x);
	EXPECT_EQ(65536, device.m_pos_y);

	// A reset puts both axes at 0, the centre of the normalised range.
	device.reset();
	EXPECT_EQ(0, device.m_pos_x);
	EXPECT_EQ(0, device.m_pos_y);
}

TEST_F(X11LightgunDeviceTest, EventsGoToTheDeviceOfTheirId)
{
	x11_lightgun_device &first = gun("First", 7);
	x11_lightgun_device &second = gun("Second", 9);
	XEvent press = button(PRESS, 9, 1);
	m_module.handle_event(press);
	// No gun has the id 11, so this press must reach neither device. Had it gone to the second
	// one, button 3 would show in state 1.
	XEvent stranger = button(PRESS, 11, 3);
	m_module.handle_event(stranger);
	XEvent core{};
	// A core motion event is none of the three registered types and has to be ignored.
	core.type = MotionNotify;
	m_module.handle_event(core);
	first.poll();
	second.poll();
	EXPECT_EQ(0, first.m_buttons[0]);
	EXPECT_EQ(0x80, second.m_buttons[0]);
	EXPECT_EQ(0, second.m_buttons[1]);
}

TEST(X11LightgunLookupTest, ByIdAndByNameWithoutSpaces)
{
	// Writable arrays, because the name in XDeviceInfo is a plain char pointer. The structures
	// point at these arrays and do not own them.
	char gun_name[] = "Light Gun", pad_name[] = "Pen  Tablet", twin_name[] = "Light\tGun", pointer_name[] = "12";
	XDeviceInfo devices[4]{};
	devices[0] = { 12, 0, pointer_name, 0, IsXPointer, nullptr };
	devices[1] = { 5, 0, gun_name, 0, IsXExtensionPointer, nullptr };
	devices[2] = { 6, 0, pad_name, 0, IsXExtensionDevice, nullptr };
	devices[3] = { 8, 0, twin_name, 0, IsXExtensionPointer, nullptr };

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	// Device names are compared with their white space taken out, tabs included, so "Light Gun"
	// and "Light\tGun" both answer to "LightGun". The name searched for is taken as it stands and
	// matched with case. A true des_use leaves out the device whose use is IsXPointer.
	struct row { const char *name; bool des_use; const XDeviceInfo *expected; } const rows[] =
	{
		{ "6", false, &devices[2] },
		{ "12", false, &devices[0] },        // all digits: an id, never the name "12"
		{ "12", true, nullptr },             // the core pointer left out
		{ "PenTablet", false, &devices[2] },
		{ "Pen  Tablet", false, nullptr },   // the option's spaces go before the search
		{ "penTablet", false, nullptr },
		{ "", false, nullptr },              // all digits, id 0
		{ "LightGun", false, &devices[1] },  // the first of two wins
	};
	for (const row &r : rows)
	{
		// Cleared before each row, so the text checked after the loop belongs to the last one, the
		// lookup of "LightGun" that finds two devices.
		capture.clear();
		EXPECT_EQ(r.expected, find_device_info(devices, 4, r.name, r.des_use)) << r.name;
	}
	const std::string text = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	EXPECT_EQ(0U, text.find("Evaluating device with name: 12\nEvaluating device with name: Light Gun\n")) << text;
	EXPECT_NE(std::string::npos, text.find("Warning: There are multiple devices named \"LightGun\".\nTo ensure the correct one is selected, please use the device ID instead.\n\n")) << text;
}

TEST(X11LightgunModuleTest, MappingWithoutAServer)
{
	// The event manager is one per process and keeps its connection. Once it has a display,
	// unsetting DISPLAY would no longer make the server unreachable.
	if (x11_event_manager::instance().display())
		GTEST_SKIP() << "the process already holds a display";
	const char *const display = std::getenv("DISPLAY");
	// Copied before unsetenv(), after which the pointer from getenv() may no longer be valid.
	// Later the pointer is just tested for null, to tell an unset variable from an empty one.
	const std::string saved = display ? display : "";
	unsetenv("DISPLAY");

	emu_test::mini_machine machine([] (machine_config &, device_t &) { });
	machine.start();
	emu_test::machine_access::set_phase(machine.machine(), machine_phase::INIT);
	sdl_options options;
	// The spaces go from the name, giving "LightGun". The empty second option and the unset third
	// make no mapping, and the fourth keeps its own logical number instead of moving up to 2.
	options.set_value("lightgun_index1", " Light Gun ", OPTION_PRIORITY_CMDLINE);
	options.set_value("lightgun_index2", "", OPTION_PRIORITY_CMDLINE);
	options.set_value("lightgun_index4", "5", OPTION_PRIORITY_CMDLINE);
	x11_lightgun_module module;
	EXPECT_STREQ("lightgunprovider", module.type());
	EXPECT_STREQ("x11", module.name());
	EXPECT_FALSE(module.probe());
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	// An unreachable server is not an error for the module: init() still returns 0, the verbose
	// output tells of it, and the device list stays empty.
	ASSERT_EQ(0, module.init(options));
	module.input_init(machine.machine());
	EXPECT_EQ("Lightgun: Begin initialization\n"
			"Lightgun mapping: Logical id 1: LightGun\n"
			"Lightgun mapping: Logical id 4: 5\n"
			"Unable to connect to X server\n"
			"Lightgun: End initialization\n", capture.text(OSD_OUTPUT_CHANNEL_VERBOSE));
	EXPECT_EQ(0U, module.devicelist().size());
	module.exit();
	if (display)
		setenv("DISPLAY", saved.c_str(), 1);
}

// Needs an X server: the window runs start one and run these.
class X11LightgunOnX : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!std::getenv("DISPLAY"))
			GTEST_SKIP() << "no X server";
		m_machine.start();
		emu_test::machine_access::set_phase(m_machine.machine(), machine_phase::INIT);
	}

	void TearDown() override
	{
		// the X event manager keeps its subscribers for the process; this module does not live as long
		x11_event_manager::instance().unsubscribe(&m_module);
		m_module.exit();
	}

	// Returns what the command printed, without trailing newlines and spaces. The exit status is
	// not kept and a failed popen() gives an empty string, so callers have to check for empty
	// output.
	static std::string command_output(const char *command)
	{
		std::string result;
		if (std::FILE *const pipe = popen(command, "r"))
		{
			char buffer[256];
			while (std::fgets(buffer, sizeof(buffer), pipe))
				result += buffer;
			pclose(pipe);
		}
		while (!result.empty() && ((result.back() == '\n') || (result.back() == ' ')))
			result.pop_back();
		return result;
	}

	// Takes a device id or a name as the mapping and brings the module up against the real server.
	// The output of input_init() is kept in m_verbose because the capture ends with this function.
	x11_lightgun_device &start(const std::string &mapping)
	{
		m_options.set_value("lightgun_index1", mapping, OPTION_PRIORITY_CMDLINE);
		EXPECT_TRUE(m_module.probe());
		EXPECT_EQ(0, m_module.init(m_options));
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		m_module.input_init(m_machine.machine());
		m_verbose = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
		// A reference has to be returned, so there is no way on without a device. The exception
		// ends the test as a failure and carries the module's own messages.
		if (m_module.devicelist().size() != 1U)
			throw std::runtime_error("no light gun device made: " + m_verbose);
		return *static_cast<x11_lightgun_device *>(m_module.devicelist().at(0));
	}

	emu_test::mini_machine m_machine{ [] (machine_config &, device_t &) { } };
	sdl_options m_options;
	x11_lightgun_module m_module;
	std::string m_verbose;
};

TEST_F(X11LightgunOnX, TheTestPointerFollowsMouseMoves)
{
	const std::string id = command_output("xinput list --id-only 'Virtual core XTEST pointer' 2>/dev/null");
	ASSERT_FALSE(id.empty()) << "xinput found no XTEST pointer";
	x11_lightgun_device &device = start(id);
	const std::string &text = m_verbose;
	EXPECT_EQ(std::to_string(device.m_x11_id), id);
	EXPECT_NE(std::string::npos, text.find("0: " + id + "\n")) << text;
	EXPECT_NE(std::string::npos, text.find("Device " + id + ": Registered ")) << text;
	EXPECT_EQ(std::string::npos, text.find("Can't find device")) << text;
	EXPECT_EQ(std::string::npos, text.find("error selecting extended events")) << text;
	input_device &registered = *device.device();
	EXPECT_EQ(DEVICE_CLASS_LIGHTGUN, registered.devclass());
	ASSERT_GE(registered.maxitem(), ITEM_ID_YAXIS);

	// xdotool's absolute move warps the pointer, which no device reports; a
	// relative step after it is the test device's own motion, in screen
	// pixels, since its valuators have no range
	const auto drain = [&] (const std::string &command)
	{
		EXPECT_EQ(0, std::system(command.c_str())) << command;
		const std::pair<s32, s32> before(device.m_pos_x, device.m_pos_y);
		const std::array<s32, x11_lightgun_device::BUTTON_COUNT> buttons = device.m_buttons;
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (std::chrono::steady_clock::now() < deadline)
		{
			x11_event_manager::instance().process_events(m_machine.machine());
			device.poll();
			if ((before != std::make_pair(device.m_pos_x, device.m_pos_y)) || (buttons != device.m_buttons))
				return;
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
	};
	// Equal limits are an empty range, for which the raw value is passed on. The positions below
	// are therefore screen pixels: 100 and 200, each moved on by 1, read 101 and 201.
	EXPECT_EQ(device.m_min_x, device.m_max_x);
	drain("xdotool mousemove 100 200 mousemove_relative 1 1");
	EXPECT_EQ(101, device.m_pos_x);
	EXPECT_EQ(201, device.m_pos_y);
	drain("xdotool mousemove 700 500 mousemove_relative 1 1");
	EXPECT_EQ(701, device.m_pos_x);
	EXPECT_EQ(501, device.m_pos_y);

	// the right button is the second
	drain("xdotool mousedown 3");
	EXPECT_EQ(0x80, device.m_buttons[1]);
	EXPECT_EQ(0, device.m_buttons[2]);
	drain("xdotool mouseup 3");
	EXPECT_EQ(0, device.m_buttons[1]);
}

TEST_F(X11LightgunOnX, ANameWithSpacesSelectsTheSameDevice)
{
	const std::string id = command_output("xinput list --id-only 'Virtual core XTEST pointer' 2>/dev/null");
	ASSERT_FALSE(id.empty());
	// The spaces are taken from the option and from the server's name alike, so the two still
	// match. The device then carries the name without spaces, and its axis item is named after it.
	x11_lightgun_device &device = start("Virtual core XTEST pointer");
	EXPECT_EQ("VirtualcoreXTESTpointer", device.name());
	EXPECT_EQ(std::to_string(device.m_x11_id), id);
	const input_device_item *const x = device.device()->item(ITEM_ID_XAXIS);
	ASSERT_NE(nullptr, x);
	EXPECT_STREQ("X VirtualcoreXTESTpointer", x->name());
}

} // anonymous namespace
