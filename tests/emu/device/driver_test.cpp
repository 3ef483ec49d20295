// The root device of a system: its record, its ROM search path, the order of
// its start and reset hooks, its interrupt generators and screen flipping.
#include "emu_test_support.h"
#include "fatal_error_capture.h"
#include "toy_cpu.h"

#include "device/diexec.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "video/tilemap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using emu_test::toy_cpu_device;
using vexo_test::fatal_text;

// what the hooks of the systems below did, in order
std::vector<std::string> s_events;

DECLARE_DEVICE_TYPE(DRV_CHILD, drv_child_device)

class drv_child_device : public device_t
{
public:
	drv_child_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override { s_events.emplace_back("child start"); }
	void device_reset() override { s_events.emplace_back("child reset"); }
};

// The short name "drv_child" is what heads the child's ROM search path in the tests below.
DEFINE_DEVICE_TYPE(DRV_CHILD, drv_child_device, "drv_child", "Driver Test Child")

drv_child_device::drv_child_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, DRV_CHILD, tag, owner, clock)
{
}

// A real function instead of nullptr, so that a test can recognise its address in the root's
// input_ports().
void no_ports(device_t &, ioport_list &, std::string &) { }

// The root class of all the systems below. Each override only notes its name in s_events, so the
// vector shows which hooks ran and in what order. The two bound_ methods override nothing and run
// only when installed as callbacks.
class hooks_state : public driver_device
{
public:
	hooks_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void configure(machine_config &config)
	{
		config.device_add("child", DRV_CHILD, 0);
		// The pulse test needs the edge-triggered NMI; the flag is set on the device that
		// device_add returns.
		config.device_add<toy_cpu_device>("cpu", emu_test::TOY_CPU, 1'000'000).nmi_edge_triggered = true;
	}
	void init() { s_events.emplace_back("init"); }
	void bound_start() { s_events.emplace_back("bound machine_start"); }
	void bound_reset() { s_events.emplace_back("bound machine_reset"); }

protected:
	void driver_start() override { s_events.emplace_back("driver_start"); }
	void machine_start() override { s_events.emplace_back("machine_start"); }
	void sound_start() override { s_events.emplace_back("sound_start"); }
	void video_start() override { s_events.emplace_back("video_start"); }
	void driver_reset() override { s_events.emplace_back("driver_reset"); }
	void machine_reset() override { s_events.emplace_back("machine_reset"); }
	void sound_reset() override { s_events.emplace_back("sound_reset"); }
	void video_reset() override { s_events.emplace_back("video_reset"); }
};

const tiny_rom_entry rom_drvgrand[] = {
	{ "maincpu", nullptr, 0, 0x100, ROMENTRYTYPE_REGION },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

// The parent is kept as text, which is why drvloopa can name drvloopb before that is defined, and
// why a system without a parent holds "0". The last two name each other on purpose, to form a
// loop.
SYSTEM_DRIVER(drvgrand, 0, "1990", "Test", hooks_state, configure, no_ports, init, rom_drvgrand, machine_flags::ROT90, "Driver Grandparent", __FILE__)
SYSTEM_DRIVER(drvparent, drvgrand, "1991", "Test", hooks_state, configure, nullptr, init, nullptr, machine_flags::NONE, "Driver Parent", __FILE__)
SYSTEM_DRIVER(drvclone, drvparent, "1992", "Test", hooks_state, configure, nullptr, init, nullptr, machine_flags::NONE, "Driver Clone", __FILE__)
SYSTEM_DRIVER(drvloopa, drvloopb, "1993", "Test", hooks_state, configure, nullptr, init, nullptr, machine_flags::NONE, "Driver Loop A", __FILE__)
SYSTEM_DRIVER(drvloopb, drvloopa, "1993", "Test", hooks_state, configure, nullptr, init, nullptr, machine_flags::NONE, "Driver Loop B", __FILE__)

namespace {

// A system's configuration and, once started, the machine over it.
class system_run
{
public:
	// The events are cleared after the configuration has been built, so a run begins with an empty
	// list whatever an earlier run left behind.
	explicit system_run(const game_driver &driver) : m_config(driver, m_options) { s_events.clear(); }
	// Stops the machine only if it exists and at least one device started. A test may look at the
	// configuration alone, or a start may fail before any device has started, and then there is
	// nothing to stop.
	~system_run()
	{
		if (!m_machine)
			return;
		for (device_t &device : device_iterator(m_config.root_device()))
		{
			if (device.started())
			{
				emu_test::machine_access::stop(*m_machine);
				return;
			}
		}
	}

	machine_config &config() { return m_config; }
	// The cast holds because every system defined above uses hooks_state as its class.
	hooks_state &root() { return static_cast<hooks_state &>(m_config.root_device()); }
	toy_cpu_device &cpu() { return *m_config.device<toy_cpu_device>("cpu"); }
	// Valid only after start(), which creates the machine.
	running_machine &machine() { return *m_machine; }

	void start()
	{
		m_machine = std::make_unique<running_machine>(m_config, m_manager);
		emu_test::machine_access::start(*m_machine);
	}
	// Queues a timer that is due at once and has an empty delegate, then runs one timeslice. Input
	// line changes requested earlier show in line_state() only after this.
	void sync()
	{
		device_scheduler &scheduler = m_machine->scheduler();
		scheduler.timer_set(attotime::zero, timer_expired_delegate());
		scheduler.timeslice();
	}

private:
	// The order of the members matters: the manager is built from the options and the OSD, and the
	// machine from the configuration and the manager. Destruction runs the other way, so the
	// machine goes first.
	emu_options m_options;
	emu_test::null_osd m_osd;
	machine_manager m_manager{ m_options, m_osd };
	machine_config m_config;
	std::unique_ptr<running_machine> m_machine;
};


// The rotations are sums of the flip and swap bits: ROT90 is 4 + 1 = 5, ROT180 is 1 + 2 = 3 and
// ROT270 is 4 + 2 = 6. The types form one field under mask 0x38 and are not single bits:
// TYPE_COMPUTER, 0x18, contains the bits of both TYPE_ARCADE and TYPE_CONSOLE, so a type must be
// masked and compared whole.
TEST(GameDriver, FlagValues)
{
	struct row { machine_flags::type flag; u32 value; };
	for (row const &r : std::vector<row>{
			{ machine_flags::FLIP_X, 0x1 }, { machine_flags::FLIP_Y, 0x2 }, { machine_flags::SWAP_XY, 0x4 },
			{ machine_flags::ROT0, 0 }, { machine_flags::ROT90, 5 }, { machine_flags::ROT180, 3 }, { machine_flags::ROT270, 6 },
			{ machine_flags::MASK_ORIENTATION, 0x7 },
			{ machine_flags::TYPE_ARCADE, 0x8 }, { machine_flags::TYPE_CONSOLE, 0x10 }, { machine_flags::TYPE_COMPUTER, 0x18 },
			{ machine_flags::TYPE_OTHER, 0x38 }, { machine_flags::MASK_TYPE, 0x38 },
			{ machine_flags::NOT_WORKING, 0x40 }, { machine_flags::SUPPORTS_SAVE, 0x80 }, { machine_flags::NO_COCKTAIL, 0x100 },
			{ machine_flags::IS_BIOS_ROOT, 0x200 }, { machine_flags::REQUIRES_ARTWORK, 0x400 }, { machine_flags::CLICKABLE_ARTWORK, 0x800 },
			{ machine_flags::UNOFFICIAL, 0x1000 }, { machine_flags::NO_SOUND_HW, 0x2000 }, { machine_flags::MECHANICAL, 0x4000 },
			{ machine_flags::IS_INCOMPLETE, 0x8000 } })
		EXPECT_EQ(r.value, u32(r.flag));
}

TEST(DriverDevice, TheRecordBecomesTheRoot)
{
	// Nothing is started here; the root and its children exist as soon as the configuration does.
	system_run run(driver_drvgrand);
	hooks_state &root = run.root();
	EXPECT_EQ(&driver_drvgrand, &root.system());
	EXPECT_EQ(&system_type_drvgrand, &root.type());
	EXPECT_STREQ("drvgrand", root.shortname());
	EXPECT_STREQ("Driver Grandparent", root.name());
	EXPECT_EQ(nullptr, root.owner());
	EXPECT_EQ(0U, root.clock());
	EXPECT_EQ(rom_drvgrand, root.rom_region());
	EXPECT_EQ(&no_ports, root.input_ports());
	// The child is added only by hooks_state::configure, so finding it shows that the record's
	// configuration function has run.
	EXPECT_NE(nullptr, run.config().device("child"));
	EXPECT_STREQ("0", driver_drvgrand.parent);
	EXPECT_STREQ("drvgrand", driver_drvparent.parent);
}

TEST(DriverDevice, SearchPathClimbsTheParents)
{
	// The path lists the system itself first, then its parents from the nearest to the furthest.
	struct row { const game_driver &driver; std::vector<std::string> path; };
	for (row const &r : std::vector<row>{
			{ driver_drvgrand, { "drvgrand" } },
			{ driver_drvparent, { "drvparent", "drvgrand" } },
			{ driver_drvclone, { "drvclone", "drvparent", "drvgrand" } } })
	{
		SCOPED_TRACE(r.driver.name);
		system_run run(r.driver);
		EXPECT_EQ(r.path, run.root().searchpath());
		// A child searches under its own short name and then along the root's whole path; for
		// drvclone that is drv_child, drvclone, drvparent, drvgrand.
		std::vector<std::string> child_path(r.path);
		child_path.insert(child_path.begin(), "drv_child");
		EXPECT_EQ(child_path, run.config().device("child")->searchpath());
	}

	// The error comes from building the configuration, without a start, and names the system being
	// built, so each member of the loop reports itself.
	EXPECT_EQ("driver_device(drvloopa): parent/clone relationships form a loop", fatal_text([] { system_run run(driver_drvloopa); }));
	EXPECT_EQ("driver_device(drvloopb): parent/clone relationships form a loop", fatal_text([] { system_run run(driver_drvloopb); }));
}

TEST(DriverDevice, RootStartsLastAndACallbackTakesTheHooksPlace)
{
	{
		system_run run(driver_drvgrand);
		run.start();
		// The child comes first although the root owns it, because the root waits for all other
		// devices. The init function of the record runs before any of the hooks.
		EXPECT_EQ(std::vector<std::string>({ "child start", "init", "driver_start", "machine_start", "sound_start", "video_start" }), s_events);
	}
	{
		system_run run(driver_drvgrand);
		hooks_state &root = run.root();
		// Has to be set before the start to have an effect on it. Only the machine_start hook is
		// replaced; the ones around it still run in their places.
		driver_device::static_set_callback(root, driver_device::MACHINE_START_CALLBACK, driver_device::driver_callback_delegate(&hooks_state::bound_start, &root));
		run.start();
		EXPECT_EQ(std::vector<std::string>({ "child start", "init", "driver_start", "bound machine_start", "sound_start", "video_start" }), s_events);

		// Drops the start events so that the next comparison sees the reset alone.
		s_events.clear();
		// A reset callback may still be set on a running machine, since it is looked at only when
		// the reset comes.
		driver_device::static_set_callback(root, driver_device::MACHINE_RESET_CALLBACK, driver_device::driver_callback_delegate(&hooks_state::bound_reset, &root));
		emu_test::machine_access::reset(run.machine());
		EXPECT_EQ(std::vector<std::string>({ "child reset", "driver_reset", "bound machine_reset", "sound_reset", "video_reset" }), s_events);

		// The child is no driver_device, so the callback is refused. The expected text includes
		// the line break at its end.
		EXPECT_EQ("Device ':child' is not a system's root device and takes no driver callbacks\n",
				fatal_text([&] { driver_device::static_set_callback(*run.config().device("child"), driver_device::VIDEO_START_CALLBACK, { }); }));
	}
}

TEST(DriverDevice, InterruptGeneratorsSetTheLineWithItsStoredVector)
{
	using generator = void (driver_device::*)(device_t &);
	struct row { const char *name; generator function; int line; int state; };
	// The order of the rows matters. Each pair shares a line, and the loop expects the line to be
	// clear at first: a held line is released by the acknowledge, so the assert row can follow it.
	// The other way round, the line would still be asserted when the hold row began.
	std::vector<row> const rows = {
		{ "nmi_line_assert", &driver_device::nmi_line_assert, LINE_NMI, LINE_ASSERT },
		{ "irq0_line_hold", &driver_device::irq0_line_hold, 0, LINE_HOLD }, { "irq0_line_assert", &driver_device::irq0_line_assert, 0, LINE_ASSERT },
		{ "irq1_line_hold", &driver_device::irq1_line_hold, 1, LINE_HOLD }, { "irq1_line_assert", &driver_device::irq1_line_assert, 1, LINE_ASSERT },
		{ "irq2_line_hold", &driver_device::irq2_line_hold, 2, LINE_HOLD }, { "irq2_line_assert", &driver_device::irq2_line_assert, 2, LINE_ASSERT },
		{ "irq3_line_hold", &driver_device::irq3_line_hold, 3, LINE_HOLD }, { "irq3_line_assert", &driver_device::irq3_line_assert, 3, LINE_ASSERT },
		{ "irq4_line_hold", &driver_device::irq4_line_hold, 4, LINE_HOLD }, { "irq4_line_assert", &driver_device::irq4_line_assert, 4, LINE_ASSERT },
		{ "irq5_line_hold", &driver_device::irq5_line_hold, 5, LINE_HOLD }, { "irq5_line_assert", &driver_device::irq5_line_assert, 5, LINE_ASSERT },
		{ "irq6_line_hold", &driver_device::irq6_line_hold, 6, LINE_HOLD }, { "irq6_line_assert", &driver_device::irq6_line_assert, 6, LINE_ASSERT },
		{ "irq7_line_hold", &driver_device::irq7_line_hold, 7, LINE_HOLD }, { "irq7_line_assert", &driver_device::irq7_line_assert, 7, LINE_ASSERT } };

	system_run run(driver_drvgrand);
	run.start();
	emu_test::machine_access::reset(run.machine());
	toy_cpu_device &cpu = run.cpu();
	for (row const &r : rows)
	{
		SCOPED_TRACE(r.name);
		(run.root().*r.function)(cpu);
		// The call only requests the change; the line keeps its old state until the scheduler has
		// run.
		EXPECT_EQ(LINE_CLEAR, cpu.line_state(r.line));
		run.sync();
		EXPECT_EQ(r.state, cpu.line_state(r.line));
		// The NMI is not acknowledged here and stays asserted until it is cleared after the loop.
		if (r.line != LINE_NMI)
		{
			// the line's own vector, not 0; a held line lets go once acknowledged
			EXPECT_EQ(int(toy_cpu_device::default_vector(r.line)), cpu.standard_irq_callback(r.line));
			EXPECT_EQ((r.state == LINE_HOLD) ? LINE_CLEAR : LINE_ASSERT, cpu.line_state(r.line));
		}
	}

	// a zero-length pulse of the edge-triggered NMI
	cpu.set_line_state(LINE_NMI, LINE_CLEAR);
	// The clear must have taken effect before the list of inputs is emptied, or it would be logged
	// together with the pulse.
	run.sync();
	cpu.inputs.clear();
	run.root().nmi_line_pulse(cpu);
	run.sync();
	// Since the pulse has no length, the line is clear before and after it; only the logged
	// changes show that it happened.
	EXPECT_EQ(std::vector<toy_cpu_device::input_change>({ { LINE_NMI, LINE_ASSERT }, { LINE_NMI, LINE_CLEAR } }), cpu.inputs);
	EXPECT_EQ(LINE_CLEAR, cpu.line_state(LINE_NMI));

	// The child is a plain device without an execute interface, so the generator ends in a fatal
	// error.
	EXPECT_EQ("Device ':child' has no input lines to interrupt\n", fatal_text([&] { run.root().irq0_line_hold(*run.config().device("child")); }));
}

TEST(DriverDevice, FlipsGoToEveryTileLayer)
{
	system_run run(driver_drvgrand);
	run.start();
	hooks_state &root = run.root();
	tilemap_manager &tilemaps = run.machine().tilemap();

	// Any nonzero argument is stored as 0xff, which is why setting 1 reads back as 0xff.
	root.flip_screen_x_set(1);
	EXPECT_EQ(0xffU, root.flip_screen_x());
	EXPECT_EQ(0U, root.flip_screen_y());
	EXPECT_EQ(TILEMAP_FLIPX, tilemaps.flip_all());
	root.flip_screen_y_set(1);
	EXPECT_EQ(0xffU, root.flip_screen_x());
	EXPECT_EQ(0xffU, root.flip_screen_y());
	EXPECT_EQ(TILEMAP_FLIPX | TILEMAP_FLIPY, tilemaps.flip_all());

	root.flip_screen_set(0);
	EXPECT_EQ(0U, root.flip_screen_x());
	EXPECT_EQ(0U, root.flip_screen_y());
	EXPECT_EQ(0U, tilemaps.flip_all());
	// The count is taken while both flips are off, so the two calls below change nothing and must
	// not reach the tilemaps again.
	u32 const calls = tilemaps.flip_all_count();
	root.flip_screen_set(0);
	root.flip_screen_y_set(0);
	EXPECT_EQ(calls, tilemaps.flip_all_count());

	// The low eight bits of 0x100 are zero, so cutting the value down to a byte before testing it
	// would wrongly turn the flip off.
	root.flip_screen_set(0x100);
	EXPECT_EQ(0xffU, root.flip_screen());
	EXPECT_EQ(TILEMAP_FLIPX | TILEMAP_FLIPY, tilemaps.flip_all());
	// Clearing one axis must leave the other flipped.
	root.flip_screen_x_set(0);
	EXPECT_EQ(TILEMAP_FLIPY, tilemaps.flip_all());
}

} // anonymous namespace
