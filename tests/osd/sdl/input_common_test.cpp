// The input module frame over a test machine: the poll interval on a fake
// clock, the event queue's bound and the folding past it, devices cleared
// while no window has the focus, the button getter's scale, and the key
// table's lookups.
#include "input_common.h"
#include "input_sdlcommon.h"
#include "keyboard_trans_table.h"

#include "emu_test_support.h"
#include "machine_access.h"

#include "input/inputdev.h"
#include "osdoptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Shared by the tests of this file and kept between them, so a test sets its own start time before
// it makes a module do timed reads: one hour in the fixture, two hours in the failed set-up test.
input_module_base::clock_type::time_point s_now{};
input_module_base::clock_type::time_point fake_now() { return s_now; }

// Counts destructor runs over the whole program, so a test that checks it has to zero it first.
int s_freed = 0;

// started as a run starts it, still in the phase in which input modules make their devices
void starting(emu_test::mini_machine &machine)
{
	// The phase is set after the start, so that whatever phase the start leaves behind is replaced
	// before input_init makes a device.
	machine.start();
	emu_test::machine_access::set_phase(machine.machine(), machine_phase::INIT);
}

// events are key numbers: a positive one presses, a negative one releases
class test_device : public event_based_device<int>
{
public:
	test_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module) :
		event_based_device<int>(machine, std::move(name), std::move(id), DEVICE_CLASS_KEYBOARD, module)
	{
	}
	~test_device() override { ++s_freed; }

	// Leaves the log of seen events alone, which lets a test tell an event delivered before a
	// clear from one delivered after it.
	void reset() override { keys.fill(0); axis = 0; }

	// The index is the key number, so events have to stay between -31 and 31; process_event does
	// not check them.
	std::array<int, 32> keys{};
	int axis = 0;
	std::vector<int> seen;

protected:
	void process_event(int &event) override
	{
		seen.push_back(event);
		// Event 3 stores 0x80 in keys[3], and event -3 stores 0 in the same place.
		keys[(event < 0) ? -event : event] = (event > 0) ? 0x80 : 0;
		axis = event * 100;
	}
	// Press and release share a slot, which is what makes them fold: 7 followed by -7 leaves just
	// -7 for key 7.
	int event_slot(const int &event) const override { return (event < 0) ? -event : event; }
};

class test_module : public input_module_base
{
public:
	test_module() : input_module_base("keyboard", "test") { set_clock(&fake_now); }
	// The check runs before the base class is destroyed, so a test has to call exit() itself
	// before its module goes out of scope.
	~test_module() override { EXPECT_EQ(0, devicelist().size()) << "exit frees the devices"; }

	void input_init(running_machine &machine) override
	{
		// The list owns the device. This pointer is a plain view of it and dangles once exit() has
		// run.
		device = devicelist().create_device<test_device>(machine, "Test keyboard", "Test keyboard", *this);
		// The item reads keys[1] through its address. The other keys have no item, and the tests
		// reach them through read_key.
		device->device()->add_item("A", ITEM_ID_A, &generic_button_get_state<s32>, &device->keys[1]);
	}

	bool focus = true;
	// Goes up through the before_poll hook, so it counts the polls made while the module is
	// enabled.
	int polls = 0;
	test_device *device = nullptr;

protected:
	bool should_poll_devices(running_machine &) override { return focus; }
	void before_poll(running_machine &) override { ++polls; }
};

struct InputCommonTest : ::testing::Test
{
	// The machine needs no devices of its own, so its configuration callback adds nothing.
	InputCommonTest() : machine([] (machine_config &, device_t &) { })
	{
		starting(machine);
		s_now = input_module_base::clock_type::time_point(1h);
		EXPECT_EQ(0, module.init(options));
		module.input_init(machine.machine());
	}
	// Frees the devices while the machine still stands, as members are destroyed after this body.
	// A test may have called exit() already, so a second call has to be harmless.
	~InputCommonTest() override { module.exit(); }

	// Goes through the getter the input system uses, so a read can itself cause a poll when the
	// interval has passed. module.poll() in the other tests does not wait for the clock.
	int read_key(int key) { return generic_button_get_state<int>(module.device, &module.device->keys[key]); }
	void queue(int event) { module.device->queue_events(&event, 1); }

	emu_test::mini_machine machine;
	osd_options options;
	test_module module;
};

TEST_F(InputCommonTest, PollsOncePerInterval)
{
	// registered once with the input system, its item reading through the device
	EXPECT_STREQ("Test keyboard", module.device->device()->name());
	EXPECT_EQ(&module.device->keys[1], module.device->device()->item(ITEM_ID_A)->internal());

	// The first read polls and takes in the press. The release queued next has to wait until 10 ms
	// after that poll: 5 ms is too early, and 5 + 5 ms is exactly enough.
	queue(1);
	EXPECT_EQ(1, read_key(1));
	EXPECT_EQ(1, module.polls);
	queue(-1);
	s_now += 5ms;
	EXPECT_EQ(1, read_key(1)) << "a read within the interval keeps the stored state";
	EXPECT_EQ(1, module.polls);
	s_now += 5ms;
	EXPECT_EQ(0, read_key(1));
	EXPECT_EQ(2, module.polls);
	s_now += 10ms;
	// The value does not matter here; the read is made for the poll it causes.
	read_key(1);
	EXPECT_EQ(3, module.polls);
}

// More events between two polls than the queue holds: the oldest fold into
// the last event of each key, in their order, and the keys read as the host
// left them; a long burst holds one folded event per key, however long.
TEST_F(InputCommonTest, BurstsFoldIntoEachKeysLastEvent)
{
	// Key 1 has to be down before the burst, or its release would leave no visible change to
	// check.
	queue(1);
	module.poll(machine.machine());
	module.device->seen.clear();
	// the release of the key held, then ten keys pressed and released
	queue(-1);
	// Ten pairs and the release before them make 21 events in one interval.
	for (int key = 2; key <= 11; ++key)
	{
		queue(key);
		queue(-key);
	}
	module.poll(machine.machine());
	// All 21 are still expected. Folding drops an event only when a later one of the same key is
	// folded over it, and the release of key 1 is the single event of its key.
	std::vector<int> expected{ -1 };
	for (int key = 2; key <= 11; ++key)
		expected.insert(expected.end(), { key, -key });
	EXPECT_EQ(expected, module.device->seen);
	EXPECT_EQ(0, module.device->keys[1]) << "the release the queue had no room for";

	module.device->seen.clear();
	// 31,000 events go in. The last round is 999, an odd one, so it releases all 31 keys, and the
	// extra press after the loop leaves key 7 as the one held.
	for (int round = 0; round < 1000; ++round)
		for (int key = 1; key <= 31; ++key)
			queue((round % 2) ? -key : key);
	queue(7);
	module.poll(machine.machine());
	// The upper bound of what a poll can deliver here: one folded event for each of the 31 keys
	// used, plus a full queue.
	EXPECT_EQ(31U + event_based_device<int>::MAX_QUEUED_EVENTS, module.device->seen.size());
	for (int key = 1; key <= 31; ++key)
		EXPECT_EQ((key == 7) ? 0x80 : 0, module.device->keys[key]) << key;

	// folded while no window has the focus, applied once one has
	module.focus = false;
	for (int key = 1; key <= 30; ++key)
		queue(key);
	// This poll clears the device but must keep both the folded events and the queued ones.
	module.poll(machine.machine());
	EXPECT_EQ(0, module.device->keys[1]);
	module.focus = true;
	module.poll(machine.machine());
	// Key 1 was queued first and key 30 last, so the two checks cover the folded end of the burst
	// and the queued end.
	EXPECT_EQ(0x80, module.device->keys[1]);
	EXPECT_EQ(0x80, module.device->keys[30]);
}

TEST_F(InputCommonTest, ClearedWithoutFocusUntilOneIsSet)
{
	queue(3);
	module.poll(machine.machine());
	// Asserted, since the zeros checked further down mean nothing unless the press and the axis
	// were set first.
	ASSERT_EQ(0x80, module.device->keys[3]);
	ASSERT_EQ(300, module.device->axis);

	module.focus = false;
	// Queued before the poll without focus, so that poll has an event it could wrongly deliver or
	// drop.
	queue(4);
	module.poll(machine.machine());
	EXPECT_EQ(0, module.device->keys[3]) << "a key the host still holds reads released";
	EXPECT_EQ(0, module.device->keys[4]);
	EXPECT_EQ(0, module.device->axis);

	module.focus = true;
	module.poll(machine.machine());
	EXPECT_EQ(0x80, module.device->keys[4]) << "the queued event waited for the focus";
	// Event 3 is not played again when the focus returns, so key 3 stays released until the host
	// sends something new for it.
	EXPECT_EQ((std::vector<int>{ 3, 4 }), module.device->seen);
}

TEST_F(InputCommonTest, ButtonGetterScalesAndFreesOnce)
{
	// Written straight into the state. The reads below may poll, but the queue is empty and the
	// focus is on, so nothing overwrites or clears these values.
	module.device->keys[7] = 0x80;
	module.device->keys[8] = 0;
	module.device->keys[9] = 0xff;
	EXPECT_EQ(1, read_key(7));
	EXPECT_EQ(0, read_key(8));
	// 0xff is almost twice 0x80 and still reads 1, so the scale cuts off and does not round up.
	// The axis getter returns the stored 0x80 unscaled.
	EXPECT_EQ(1, read_key(9));
	EXPECT_EQ(0x80, generic_axis_get_state<int>(module.device, &module.device->keys[7]));

	// Fixtures of earlier tests have freed devices too, so the count starts again here. After the
	// first exit() module.device must not be used.
	s_freed = 0;
	module.exit();
	EXPECT_EQ(1, s_freed);
	module.exit();
	EXPECT_EQ(1, s_freed);
}

// a module whose set-up fails stays disabled and clears its devices at every poll
class failing_module : public test_module
{
protected:
	// Any value but 0 reports a failure; init() hands this one back to its caller.
	int init_internal() override { return 5; }
};

TEST(InputModuleInitTest, FailedInitPollsEveryReadAndResets)
{
	emu_test::mini_machine machine([] (machine_config &, device_t &) { });
	starting(machine);
	osd_options options;
	failing_module module;
	s_now = input_module_base::clock_type::time_point(2h);
	EXPECT_EQ(5, module.init(options));
	EXPECT_FALSE(module.input_enabled());
	module.input_init(machine.machine());
	int press = 2;
	module.device->queue_events(&press, 1);
	module.device->keys[2] = 0x80;
	module.poll_if_necessary(machine.machine());
	EXPECT_EQ(0, module.polls) << "no poll hook while input is disabled";
	EXPECT_EQ(0x80, module.device->keys[2]) << "focus given: the queue drains";
	module.focus = false;
	// The clock has not moved since the previous call, yet the device is cleared: with input
	// disabled, the interval does not hold a poll back.
	module.poll_if_necessary(machine.machine());
	EXPECT_EQ(0, module.device->keys[2]);
	// Still needed after a failed init, since the destructor expects an empty device list.
	module.exit();
}

class sdl_test_device : public sdl_device
{
public:
	sdl_test_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module) :
		sdl_device(machine, std::move(name), std::move(id), DEVICE_CLASS_KEYBOARD, module)
	{
	}
	// Counts without touching the recorded keys, so the test can see a clear and a later drain
	// separately.
	void reset() override { ++resets; }
	void process_event(SDL_Event &event) override { keys.push_back(event.key.keysym.scancode); }
	int event_slot(const SDL_Event &event) const override { return event.key.keysym.scancode; }

	int resets = 0;
	std::vector<int> keys;
};

class sdl_test_module : public sdl_input_module
{
public:
	sdl_test_module() : sdl_input_module("keyboard", "sdltest") { }

	void input_init(running_machine &machine) override
	{
		static const int types[] = { SDL_KEYDOWN };
		// The module is the subscriber, not the devices, so one event from SDL has to be handed on
		// to both of them.
		sdl_event_manager::instance().subscribe(types, 1, this);
		first = devicelist().create_device<sdl_test_device>(machine, "First", "First", *this);
		second = devicelist().create_device<sdl_test_device>(machine, "Second", "Second", *this);
	}

	sdl_test_device *first = nullptr;
	sdl_test_device *second = nullptr;
};

TEST(SdlInputModuleTest, EveryDeviceGetsACopyAndNoFocusResets)
{
	// Starts events without video, so no window exists that could hold the focus.
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
	emu_test::mini_machine machine([] (machine_config &, device_t &) { });
	starting(machine);
	osd_options options;
	sdl_test_module module;
	ASSERT_EQ(0, module.init(options));
	module.input_init(machine.machine());

	auto push = [] (SDL_Scancode key) {
		SDL_Event event{};
		event.type = SDL_KEYDOWN;
		event.key.keysym.scancode = key;
		ASSERT_EQ(1, SDL_PushEvent(&event));
	};
	push(SDL_SCANCODE_A);
	push(SDL_SCANCODE_B);
	// no window has the focus here: the poll pumps, then clears instead of draining
	ASSERT_FALSE(sdl_event_manager::instance().has_focus());
	module.poll(machine.machine());
	EXPECT_EQ(1, module.first->resets);
	EXPECT_EQ(1, module.second->resets);
	EXPECT_TRUE(module.first->keys.empty());
	// Polling a device directly skips the module's focus check and drains what the module's poll
	// left queued.
	module.first->poll();
	module.second->poll();
	const std::vector<int> both{ SDL_SCANCODE_A, SDL_SCANCODE_B };
	EXPECT_EQ(both, module.first->keys);
	EXPECT_EQ(both, module.second->keys);

	// after exit the dispatcher hands nothing to the freed devices
	module.exit();
	EXPECT_EQ(0U, module.devicelist().size());
	// Both devices are gone by now. A subscription left behind would make the next dispatch reach
	// a module with nothing valid to hand the event to.
	push(SDL_SCANCODE_C);
	sdl_event_manager::instance().process_events(machine.machine());
	SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(KeyboardTransTableTest, DefaultTable)
{
	const keyboard_trans_table &table = keyboard_trans_table::instance();
	ASSERT_EQ(128U, table.size());
	EXPECT_EQ(&table, &keyboard_trans_table::instance());

	// A name that is not found gives index -1 and ITEM_ID_INVALID. The last row gives the same
	// code, so just the index tells the two apart. Matching is by case and whole name, and a name
	// shared by several rows gives the first, 115.
	struct { const char *name; int index; input_item_id code; } const cases[] = {
		{ "ITEM_ID_ESC", 0, ITEM_ID_ESC },
		{ "ITEM_ID_SCRLOCK", 70, ITEM_ID_SCRLOCK },
		{ "item_id_scrlock", -1, ITEM_ID_INVALID },
		{ "ITEM_ID_OTHER_SWITCH", 115, ITEM_ID_OTHER_SWITCH },
		{ "ITEM_ID_INVALID", 127, ITEM_ID_INVALID },
		{ "ITEM_ID_", -1, ITEM_ID_INVALID },
		{ "", -1, ITEM_ID_INVALID },
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(c.index, table.lookup_vexo_index(c.name)) << c.name;
		EXPECT_EQ(c.code, table.lookup_vexo_code(c.name)) << c.name;
	}

	// rows whose key SDL names differently, and the characters they type
	struct { unsigned row; SDL_Scancode scancode; int character; const char *display; } const rows[] = {
		{ 0, SDL_SCANCODE_ESCAPE, 27, "ESCAPE" },
		{ 1, SDL_SCANCODE_1, '1', "1" },
		{ 10, SDL_SCANCODE_0, '0', "0" },
		{ 27, SDL_SCANCODE_RETURN, 13, "RETURN" },
		{ 29, SDL_SCANCODE_A, 'A', "A" },
		{ 43, SDL_SCANCODE_NONUSBACKSLASH, 60, "BACKSLASH2" },
		{ 58, SDL_SCANCODE_CAPSLOCK, 0, "CAPSLOCK" },
		{ 103, SDL_SCANCODE_DELETE, 0, "DELETE" },
		{ 115, SDL_SCANCODE_MUTE, 0, "OTHER_SWITCH" },
		{ 126, SDL_SCANCODE_MEDIASELECT, 0, "OTHER_SWITCH" },
		{ 127, SDL_SCANCODE_UNKNOWN, 0, "INVALID" },
	};
	// Character 0 stands for a key that types nothing, such as the one in row 58; the others hold
	// character codes, with letters in upper case.
	for (const auto &r : rows)
	{
		EXPECT_EQ(r.scancode, table[r.row].sdl_scancode) << r.row;
		EXPECT_EQ(r.character, table[r.row].character) << r.row;
		EXPECT_STREQ(r.display, table[r.row].ui_name) << r.row;
	}

	// the item names are the enumerators', each scancode a distinct key
	std::vector<bool> scancode_seen(SDL_NUM_SCANCODES, false);
	// Stops before the last row, which holds ITEM_ID_INVALID. Adding 1 to i, rather than taking 1
	// from the unsigned size, cannot wrap around for an empty table.
	for (unsigned i = 0; i + 1 < table.size(); ++i)
	{
		EXPECT_EQ(0, std::strncmp(table[i].vexo_key_name, "ITEM_ID_", 8)) << i;
		EXPECT_NE(ITEM_ID_INVALID, table[i].vexo_key) << i;
		EXPECT_FALSE(scancode_seen[table[i].sdl_scancode]) << table[i].vexo_key_name;
		scancode_seen[table[i].sdl_scancode] = true;
		// Rows of this code share one name, so looking up row 126 by name would give 115 and not
		// 126.
		if (table[i].vexo_key != ITEM_ID_OTHER_SWITCH)
		{
			EXPECT_EQ(i, unsigned(table.lookup_vexo_index(table[i].vexo_key_name)));
		}
	}

	const keyboard_trans_table empty(nullptr, 0);
	EXPECT_EQ(-1, empty.lookup_vexo_index("ITEM_ID_ESC"));
	EXPECT_EQ(ITEM_ID_INVALID, empty.lookup_vexo_code("ITEM_ID_ESC"));
}

} // anonymous namespace
