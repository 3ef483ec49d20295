// The running machine: its start-up order, the run with its exit codes and
// requests, notifiers, logging and popups, calendar time and random numbers.
#include "emu_test_support.h"
#include "toy_cpu.h"

#include "debug/debugger.h"
#include "debug/debugvw.h"
#include "device/dirtc.h"
#include "http/http.h"
#include "http_test_support.h"
#include "machine/main.h"
#include "sound/sound.h"
#include "standin.h"
#include "tagmap.h"
#include "ui/uimain.h"
#include "video/video.h"

#include "osdepend.h"

#include "fatal_error_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

using emu_test::machine_access;
using emu_test::mini_machine;

//**************************************************************************
//  FIXTURE
//**************************************************************************

DECLARE_DEVICE_TYPE(MACHINE_TEST_PROBE, probe_device)
DECLARE_DEVICE_TYPE(MACHINE_TEST_CLOCK, clock_chip_device)
DECLARE_DEVICE_TYPE(MACHINE_TEST_CPU, context_cpu_device)

// what the command line gives
constexpr int PRIORITY_CMDLINE = 151;

// What one machine noted, in order: the stand-ins, the hooks, the probe
// devices, and before each note what start-up made since the last one that
// notes nothing itself.
struct record_state
{
	std::vector<std::string> notes;
	// Null while the machine is still being built. record() asks for start-up progress once this
	// is set, so notes made inside the machine's constructor never look into a half-made machine.
	const running_machine *machine = nullptr;
	// The progress entries already copied into notes. The machine is asked for its progress at
	// every note, so this list keeps an entry from being written again.
	std::vector<std::string> progress;
};

// The record of the machine_rig now alive, which owns it. The rig's constructor sets it and its
// destructor clears it, so two rigs must not be alive at once: the second would take the notes and
// then leave the first without a record.
record_state *t_record = nullptr;

// Adds one note, after any start-up progress that has turned up since the last one. Steps that
// cannot note themselves thus land between the noted steps around them.
void record(const std::string &what)
{
	if (!t_record)
		return;
	if (t_record->machine)
	{
		for (const std::string &made : machine_access::startup_progress(*t_record->machine))
		{
			// Entries are told apart by their text alone, so a step that reports the same text
			// twice is noted once.
			if (std::find(t_record->progress.begin(), t_record->progress.end(), made) == t_record->progress.end())
			{
				t_record->progress.push_back(made);
				t_record->notes.push_back(made);
			}
		}
	}
	t_record->notes.push_back(what);
}

// Keeps popups in a list with their durations instead of showing them, so tests can compare text,
// time and order.
class popup_ui : public ui_manager
{
public:
	using ui_manager::ui_manager;

	void popup_time_string(int seconds, std::string message) override { popups.emplace_back(seconds, std::move(message)); }

	std::vector<std::pair<int, std::string> > popups;
};

// Notes the two start-up calls whose place in the order is tested. The per-frame calls stay
// silent, since their number depends on how long a run lasts.
class recording_osd : public osd_interface
{
public:
	void init(running_machine &machine) override { (void)machine; record("osd_interface::init"); }
	void update(bool skip_redraw) override { (void)skip_redraw; }
	void input_update() override { }
	void init_debugger() override { record("osd_interface::init_debugger"); }
};

// A manager whose hooks note themselves and run what a test puts in them.
class test_manager : public machine_manager
{
public:
	using machine_manager::machine_manager;

	// When false, create_ui() returns null and the machine has no UI. Set it before the machine
	// starts.
	bool with_ui = true;
	// Runs once the settings are loaded and before the first slice. The phase still allows
	// notifiers to be added here, so tests register theirs in it. An empty function is skipped.
	std::function<void (running_machine &)> on_ui_initialize;
	// Owned here while the machine gets a bare pointer, so the popups can still be read after the
	// run has ended.
	std::unique_ptr<popup_ui> ui;

	ui_manager *create_ui(running_machine &machine) override
	{
		record("create_ui");
		if (!with_ui)
			return nullptr;
		ui = std::make_unique<popup_ui>(machine);
		return ui.get();
	}
	void create_custom(running_machine &machine) override { (void)machine; record("create_custom"); }
	void load_cheatfiles(running_machine &machine) override { (void)machine; record("load_cheatfiles"); }
	void ui_initialize(running_machine &machine) override
	{
		record("ui_initialize");
		if (on_ui_initialize)
			on_ui_initialize(machine);
	}
	void before_load_settings(running_machine &machine) override { (void)machine; record("before_load_settings"); }
	void update_machine() override { record("update_machine"); }

	// The texts without their durations, in the order shown; empty when no UI was made.
	std::vector<std::string> popup_texts() const
	{
		std::vector<std::string> result;
		if (ui)
		{
			for (const auto &popup : ui->popups)
				result.push_back(popup.second);
		}
		return result;
	}
};


// A device that notes its post-map resolution and its start, can wait for
// another device to start, and counts its stops and pre-saves.
class probe_device : public device_t
{
public:
	probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Tag of a device that must have started first, or null for none. device_start() follows the
	// lookup without a null test, so the tag has to name a device in the configuration.
	const char *needs = nullptr;
	int stops = 0;
	int pre_saves = 0;
	// an exit step of its own that fails
	bool fails_at_exit = false;

protected:
	void device_resolve_objects() override { record(std::string("resolve_post_map ") + tag()); }
	// Throws before noting anything, so a "start" note stands for a start that went through. The
	// machine catches the exception and tries the device again after the others.
	void device_start() override
	{
		if (needs && !machine().device(needs)->started())
			throw device_missing_dependencies();
		record(std::string("start ") + tag());
		if (fails_at_exit)
			machine().add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate([] { throw std::runtime_error("the step broke"); }));
	}
	// Runs that end with an error are expected to stop the device too, so the tests look for
	// exactly 1 here rather than for a flag.
	void device_stop() override { ++stops; }
	void device_pre_save() override { ++pre_saves; }
};

// Placed after the class, which it needs complete, and before the constructor, which passes the
// type on to device_t.
DEFINE_DEVICE_TYPE(MACHINE_TEST_PROBE, probe_device, "machine_test_probe", "Machine Test Probe")

probe_device::probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, MACHINE_TEST_PROBE, tag, owner, clock)
{
}


// A real-time clock chip that may or may not keep time without power.
class clock_chip_device : public device_t, public device_rtc_interface
{
public:
	clock_chip_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// Answer to rtc_battery_backed(). It can be changed on the configured device before the
	// machine starts, as the "volatile" clock does.
	bool battery = true;
	// Last year handed to the chip; -1 means the machine never set its time.
	int year_set = -1;

protected:
	void device_start() override { }
	bool rtc_battery_backed() const override { return battery; }
	// Keeps the year alone, which is enough to tell a clock that was set from one that was not.
	void rtc_time_changed(int year, int month, int day, int day_of_week, int hour, int minute, int second) override
	{
		(void)month;
		(void)day;
		(void)day_of_week;
		(void)hour;
		(void)minute;
		(void)second;
		year_set = year;
	}
};

DEFINE_DEVICE_TYPE(MACHINE_TEST_CLOCK, clock_chip_device, "machine_test_clock", "Machine Test Clock")

clock_chip_device::clock_chip_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, MACHINE_TEST_CLOCK, tag, owner, clock)
	, device_rtc_interface(mconfig, *this)
{
}


// A CPU with a 20-bit program space that asks the machine for its context
// while it runs.
class context_cpu_device : public cpu_device
{
public:
	context_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// One description for each time the CPU was given a slice, taken while it was executing.
	std::vector<std::string> contexts;
	bool octal = false;

protected:
	void device_start() override
	{
		// Tells the core which counter holds the cycles left; execute_run() uses them up through
		// it.
		set_cycle_counter(m_icount);
		// Registers m_pc as the generic program counter, from which the machine's context text
		// takes its address.
		state_add(STATE_GENERIC_PC, "GENPC", m_pc);
	}
	void execute_run() override
	{
		// A fixed address, so the text is known beforehand: 0xabc in a 20-bit space is written
		// with five hex digits, 00ABC.
		m_pc = 0xabc;
		contexts.push_back(machine().describe_context());
		// Marks the whole slice as used. With cycles left over, the CPU would not count as having
		// run to the end of its slice.
		m_icount = 0;
	}
	space_config_vector memory_space_config() const override { return space_config_vector{ std::make_pair(AS_PROGRAM, &m_program_config) }; }
	std::unique_ptr<util::disasm_interface> create_disassembler() override { return emu_test::make_toy_disassembler(); }

private:
	// Little-endian, 8 data bits, 20 address bits and no address shift. The 20 bits give the five
	// digits of the context text.
	address_space_config m_program_config;
	int m_icount = 0;
	u32 m_pc = 0;
};

DEFINE_DEVICE_TYPE(MACHINE_TEST_CPU, context_cpu_device, "machine_test_cpu", "Machine Test CPU")

context_cpu_device::context_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: cpu_device(mconfig, MACHINE_TEST_CPU, tag, owner, clock)
	, m_program_config("program", ENDIANNESS_LITTLE, 8, 20, 0)
{
}


// A machine over the test system, a recording OS layer and a recording
// manager with an HTTP server.
class machine_rig
{
public:
	// Stores the configuration and options but does not make the machine yet, so a test can still
	// set options the machine reads while it is built.
	explicit machine_rig(emu_test::config_function configure = emu_test::config_function(), machine_flags::type flags = machine_flags::NONE)
		: m_mini(std::move(configure), flags)
		, m_manager(m_mini.options(), m_osd)
	{
		// Set before the machine can be made, so that what its constructor notes is caught.
		t_record = &m_record;
		// the tests run as processes side by side in one working folder, and
		// two saving the same configuration file there take each other's
		// temporary file away
		set_option(OPTION_CFG_DIRECTORY, m_cfg.path().c_str());
	}
	// Clears both globals before any member goes. m_record is destroyed ahead of m_mini, so a note
	// made while the machine is torn down must find no record to write to.
	~machine_rig() { t_record = nullptr; emu::standin::g_listener = nullptr; }

	emu_options &options() { return m_mini.options(); }
	// Given the priority of the command line, so the value wins over defaults and anything set
	// with a lower priority.
	void set_option(const char *name, const char *value) { options().set_value(name, value, PRIORITY_CMDLINE); }
	test_manager &manager() { return m_manager; }
	template <class DeviceClass = device_t> DeviceClass &device(const char *tag) { return m_mini.device<DeviceClass>(tag); }
	const std::vector<std::string> &notes() const { return m_record.notes; }
	// Looks for the whole text of a note, not a part of it.
	bool noted(const std::string &what) const { return std::find(m_record.notes.begin(), m_record.notes.end(), what) != m_record.notes.end(); }

	// made on first use: set the options the constructor reads before
	running_machine &machine()
	{
		if (!m_record.machine)
		{
			// The HTTP server is started ahead of the machine, so the HTTP options have to be set
			// before the first call of machine(), at() or run().
			m_manager.start_http_server();
			emu::standin::g_listener = [] (const char *what) { record(what); };
			// Assigned when the constructor has returned; from then on record() also picks up
			// start-up progress.
			m_record.machine = &m_mini.machine(m_manager);
		}
		return m_mini.machine(m_manager);
	}

	// a timer of the test's own that fires once at the given emulated time
	void at(const attotime &when, std::function<void (running_machine &)> action)
	{
		// The action is kept in m_actions because the timer holds a pointer to it for as long as
		// the machine lives.
		m_actions.push_back(std::move(action));
		std::function<void (running_machine &)> *const stored = &m_actions.back();
		// This makes the machine if there is none yet, so options set after a call of at() come
		// too late for its constructor.
		running_machine &m = machine();
		emu_timer *const timer = m.scheduler().timer_alloc(timer_expired_delegate(
				[stored, &m] (void *, s32) { (*stored)(m); }, "machine_rig::at"));
		// No period is given, so the timer does not repeat.
		timer->adjust(when);
	}

	int run(bool quiet = false) { return machine().run(quiet); }

private:
	// Declared first and so destroyed last: the folder outlives the machine that saves its
	// configuration there.
	vexo_test::temp_dir m_cfg{ "machine_cfg" };
	mini_machine m_mini;
	recording_osd m_osd;
	test_manager m_manager;
	record_state m_record;
	// A list, because its elements stay where they are when more are added. In a vector, a second
	// call of at() could move the first action away from the pointer its timer holds.
	std::list<std::function<void (running_machine &)> > m_actions;
};

// Adds a probe at clock 0. Probes are started in the order they are added unless needs holds one
// back.
void add_probe(machine_config &config, const char *tag, const char *needs = nullptr)
{
	config.device_add<probe_device>(tag, MACHINE_TEST_PROBE, 0).needs = needs;
}

// The usual configuration of these tests: a root with the single device ":probe".
void one_probe(machine_config &config, device_t &)
{
	add_probe(config, "probe");
}

// 100 ms of emulated time: late enough that the action falls inside the run rather than in
// start-up.
const attotime SHORTLY = attotime::from_msec(100);


//**************************************************************************
//  START-UP
//**************************************************************************

TEST(MachineStart, ManagersHooksAndDevicesInTheirFixedOrder)
{
	// Made before the rig, so it is destroyed after it and the movie files are closed before their
	// folder goes.
	vexo_test::temp_dir movies("machine_start");
	machine_rig rig(one_probe);
	// Needed for the debugger steps in the list below: without it there is neither a debugger nor
	// a debug view.
	rig.set_option(OPTION_DEBUG, "1");
	rig.set_option(OPTION_SNAPSHOT_DIRECTORY, movies.path().c_str());
	rig.set_option(OPTION_MNGWRITE, "movie.mng");
	rig.set_option(OPTION_AVIWRITE, "movie.avi");
	rig.set_option(OPTION_STATE, "slot1");
	running_machine &machine = rig.machine();
	// Goes through start-up alone, without the loop of run(), so the state right after the last
	// step can be looked at.
	machine_access::start(machine);

	// step 13 (pre-map resolution) notes nothing; steps 25 and 27 are checked below
	std::vector<std::string> const expected{
		"configuration_manager", "input_manager", "output_manager", "render_manager", "bookkeeping_manager",
		"soft_reset timer", "ui_input_manager", "osd_interface::init", "video_manager", "create_ui",
		"ioport_manager::initialize", "sound_manager", "rom_load_manager", "memory_manager::initialize",
		"global/0/m_rand_seed", "image_manager", "tilemap_manager", "crosshair_manager", "network_manager",
		"debug_view_manager", "osd_interface::init_debugger", "create_custom", "resolve_post_map :probe",
		"reset notifier", "exit notifier", "dummy_space started", "start :probe",
		"output_manager::register_save", "render_manager::resolve_tags", "load_cheatfiles",
		"schedule_load testsys/slot1.sta", "update_machine" };
	// The whole list must match, so a step that is added, lost or moved fails here. The
	// schedule_load entry comes from the machine's progress and reaches the notes when
	// update_machine is recorded after it.
	EXPECT_EQ(expected, rig.notes());

	// both movies, in option order, the AVI not ending the MNG
	const std::vector<movie_recording::ptr> &movies_started = machine.video().movie_recordings();
	// An assertion rather than an expectation, as the next lines index both entries.
	ASSERT_EQ(2U, movies_started.size());
	EXPECT_EQ(movie_recording::format::MNG, movies_started[0]->movie_format());
	EXPECT_EQ(movie_recording::format::AVI, movies_started[1]->movie_format());

	// the seed is the first state registered after memory's own
	void *base;
	u32 size, count, blocks, stride;
	bool seed_found = false;
	// indexed_item() returns null past the last item, which ends the loop. The order of
	// registration was compared in the notes; this checks the item's shape: one value of 4 bytes.
	for (int item = 0; const char *const name = machine.save().indexed_item(item, base, size, count, blocks, stride); ++item)
	{
		if (std::string(name) == "global/0/m_rand_seed")
		{
			seed_found = true;
			EXPECT_EQ(4U, size);
			EXPECT_EQ(1U, count);
		}
	}
	EXPECT_TRUE(seed_found);

	// the pre-save hook reaches the devices
	probe_device &probe = rig.device<probe_device>("probe");
	// Called directly, without a save, so the count of 1 comes from the hook and from nothing
	// else.
	machine.save().dispatch_presave();
	EXPECT_EQ(1, probe.pre_saves);

	EXPECT_EQ(0x1003U, machine.debug_flags);
	EXPECT_NE(nullptr, machine.debugger());
	EXPECT_NE(nullptr, machine.debug_view());
	// The switch to the running phase belongs to run(). Until then the machine also counts as
	// paused.
	EXPECT_EQ(machine_phase::INIT, machine.phase());
	EXPECT_TRUE(machine.paused());
}

// Counterpart of the test above: with the option left alone, no debugger or view is made, the
// flags stay 0 and no load is waiting.
TEST(MachineStart, DebuggerOnlyWithTheDebugOption)
{
	machine_rig rig(one_probe);
	running_machine &machine = rig.machine();
	machine_access::start(machine);
	EXPECT_EQ(0U, machine.debug_flags);
	EXPECT_EQ(nullptr, machine.debugger());
	EXPECT_EQ(nullptr, machine.debug_view());
	EXPECT_FALSE(machine.save_or_load_pending());
}

// With autosave on, a system that supports saving loads "auto", one that does not loads nothing,
// and a state named by option takes the place of "auto".
TEST(MachineStart, AutosaveLoadsOnlyForSystemsThatSave)
{
	// An empty pending text means that no load is expected.
	struct row { machine_flags::type flags; const char *state; const char *pending; };
	row const rows[] = {
		{ machine_flags::SUPPORTS_SAVE, "", "testsys/auto.sta" },
		{ machine_flags::NONE, "", "" },
		{ machine_flags::SUPPORTS_SAVE, "named", "testsys/named.sta" } };
	for (const row &r : rows)
	{
		machine_rig rig(one_probe, r.flags);
		rig.set_option(OPTION_AUTOSAVE, "1");
		rig.set_option(OPTION_STATE, r.state);
		machine_access::start(rig.machine());
		// Compares two truths: the first row has a text and must have a load pending, the second
		// has none and must not.
		EXPECT_EQ(*r.pending != '\0', rig.machine().save_or_load_pending()) << r.pending;
		std::vector<std::string> const progress = machine_access::startup_progress(rig.machine());
		if (*r.pending)
		{
			// The request is the last step that start-up reports, so it has to be the last entry.
			EXPECT_EQ(std::string("schedule_load ") + r.pending, progress.back());
		}
	}
}

TEST(MachineStart, DummySpaceStartsFirstAndStaysOutOfTheTree)
{
	machine_rig rig(one_probe);
	running_machine &machine = rig.machine();
	// The machine owns the dummy space apart from the tree. If it hung below the root, it would
	// turn up in this walk and in the count of children, which is 1 for the probe alone.
	for (device_t &device : device_iterator(machine.root_device()))
		EXPECT_STRNE("dummy_space", device.basetag());
	EXPECT_EQ(1, machine.root_device().subdevices().count());
	machine_access::start(machine);
	const std::vector<std::string> &notes = rig.notes();
	auto const dummy = std::find(notes.begin(), notes.end(), "dummy_space started");
	auto const probe = std::find(notes.begin(), notes.end(), "start :probe");
	ASSERT_NE(notes.end(), dummy);
	// Both iterators point into the same vector, so the smaller one is the earlier note.
	EXPECT_LT(dummy, probe);
	EXPECT_STREQ("Dummy Space", DUMMY_SPACE.fullname());
	EXPECT_STREQ("dummy_space", DUMMY_SPACE.shortname());
	address_space &space = machine.dummy_space();
	EXPECT_EQ(32, space.addr_width());
	EXPECT_EQ(8, space.data_width());
}

TEST(MachineStart, LaterDependencyIsRescheduledOnce)
{
	// ":early" is added first but needs ":late", so its first attempt has to fail and its second
	// to work.
	machine_rig rig([] (machine_config &config, device_t &)
	{
		add_probe(config, "early", "late");
		add_probe(config, "late");
	});
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
	machine_access::start(rig.machine());
	std::string const verbose = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
	// the root waits for every other device, so it is rescheduled too
	std::string const early_line = "Starting Machine Test Probe ':early'\n";
	// The three lines must follow one another directly: the attempt, the notice of the missing
	// dependency and the start of the other device.
	std::string::size_type const first = verbose.find(early_line + "  (missing dependencies; rescheduling)\nStarting Machine Test Probe ':late'\n");
	ASSERT_NE(std::string::npos, first) << verbose;
	// The search goes on behind the first match, so it finds the second attempt.
	std::string::size_type const second = verbose.find(early_line, first + early_line.size());
	ASSERT_NE(std::string::npos, second) << verbose;
	// The notice of another failure would begin with two spaces right after the line; anything
	// else there means that the second attempt went through.
	EXPECT_NE(0, verbose.compare(second + early_line.size(), 2, "  ")) << verbose;
	// A third attempt would show as one more line.
	EXPECT_EQ(std::string::npos, verbose.find(early_line, second + early_line.size())) << verbose;
	const std::vector<std::string> &notes = rig.notes();
	auto const late = std::find(notes.begin(), notes.end(), "start :late");
	auto const early = std::find(notes.begin(), notes.end(), "start :early");
	EXPECT_LT(late, early);
}

TEST(MachineStart, CircularDependencyEndsStartUp)
{
	vexo_test::expected_fatal_errors quiet;
	// Each device waits for the other, so a full pass over the devices starts neither of them and
	// start-up has to give up instead of looping.
	machine_rig rig([] (machine_config &config, device_t &)
	{
		add_probe(config, "one", "two");
		add_probe(config, "two", "one");
	});
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	// Calls run() and not start(), since run() is what turns the fatal error into its text and
	// exit code 3.
	EXPECT_EQ(3, rig.run());
	EXPECT_EQ("Fatal error: Circular dependency in device startup!\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}


//**************************************************************************
//  THE RUN
//**************************************************************************

TEST(MachineRun, ExitAfterASlice)
{
	machine_rig rig(one_probe);
	rig.at(SHORTLY, [] (running_machine &m) { m.schedule_exit(); });
	EXPECT_EQ(0, rig.run());
	// The rig keeps the machine after run() returns, so its phase, time and devices can still be
	// read.
	running_machine &machine = rig.machine();
	EXPECT_EQ(machine_phase::EXIT, machine.phase());
	EXPECT_EQ(1, rig.device<probe_device>("probe").stops);
	// Not an exact comparison: the exit takes effect at the end of the slice, which may lie past
	// the timer's time.
	EXPECT_TRUE(machine.time() >= SHORTLY);
	EXPECT_TRUE(rig.noted("configuration_manager::save_settings"));
	EXPECT_EQ(sound_manager::MUTE_REASON_UI, machine.sound().muted());
	const std::vector<std::string> &notes = rig.notes();
	auto const before = std::find(notes.begin(), notes.end(), "before_load_settings");
	auto const load = std::find(notes.begin(), notes.end(), "configuration_manager::load_settings");
	auto const ui = std::find(notes.begin(), notes.end(), "ui_initialize");
	EXPECT_LT(before, load);
	EXPECT_LT(load, ui);
	// Checked separately because the comparison above would also hold if ui_initialize had never
	// been noted: the end iterator is greater than any found one.
	EXPECT_NE(notes.end(), ui);
}

// What ends a run, the exit code and the error text; every exception still
// stops the devices and saves nothing.
TEST(MachineRun, ExitCodes)
{
	struct row
	{
		const char *what;
		std::function<void (running_machine &)> action;
		int code;
		const char *error;
	};
	// The two clean endings give 0. A fatal error carries its own code, 3 unless one is given, as
	// with the 2 in the fourth row; every other exception gives 3 and differs in its text.
	std::vector<row> const rows{
		{ "exit", [] (running_machine &m) { m.schedule_exit(); }, 0, "" },
		{ "hard reset", [] (running_machine &m) { m.schedule_hard_reset(); }, 0, "" },
		{ "fatal error", [] (running_machine &) { throw emu_fatalerror("it broke"); }, 3, "Fatal error: it broke\n" },
		{ "fatal error 2", [] (running_machine &) { throw emu_fatalerror(2, util::make_format_argument_pack("code %d", 2)); }, 2, "Fatal error: code 2\n" },
		{ "emulator exception", [] (running_machine &) { throw device_missing_dependencies(); }, 3, "Caught unhandled emulator exception\n" },
		{ "late bind", [] (running_machine &) { throw binding_type_exception(typeid(device_t), typeid(running_machine)); }, 3,
				"Error performing a late bind of type running_machine to device_t\n" },
		{ "tag", [] (running_machine &) { throw tag_add_exception("dup"); }, 3, "Tag 'dup' already exists in tagged map\n" },
		{ "std", [] (running_machine &) { throw std::out_of_range("too far"); }, 3, "Caught unhandled std::out_of_range exception: too far\n" },
		{ "other", [] (running_machine &) { throw 42; }, 3, "Caught unhandled exception\n" } };
	for (const row &r : rows)
	{
		vexo_test::expected_fatal_errors quiet;
		machine_rig rig(one_probe);
		// A new port for each row, so that a server of an earlier row cannot answer for this one.
		u16 const port = http_test::free_port();
		rig.set_option(OPTION_HTTP, "1");
		rig.set_option(OPTION_HTTP_PORT, std::to_string(port).c_str());
		rig.at(SHORTLY, r.action);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_EQ(r.code, rig.run()) << r.what;
		EXPECT_EQ(r.error, capture.text(OSD_OUTPUT_CHANNEL_ERROR)) << r.what;
		EXPECT_EQ(1, rig.device<probe_device>("probe").stops) << r.what;
		// Settings are saved exactly when the error text is empty: after an exit or a hard reset,
		// not after an exception.
		EXPECT_EQ(*r.error == '\0', rig.noted("configuration_manager::save_settings")) << r.what;
		// An exit and a hard reset both return 0; the pending flag is what tells the caller to
		// start the machine again.
		EXPECT_EQ(std::string(r.what) == "hard reset", rig.machine().hard_reset_pending()) << r.what;
		// the handler would outlive the machine: the file route answers
		EXPECT_EQ(0U, http_test::exchange(port, "GET /api/machine HTTP/1.0\r\n\r\n").find("HTTP/1.0 404 Not Found\r\n")) << r.what;
	}
}

// A failed exit step is said and gives the exit code; the steps after it
// still run, so the devices stop and the settings were saved before.
TEST(MachineRun, AFailedExitStepKeepsTheOthers)
{
	machine_rig rig(one_probe);
	// Makes the probe add its failing step in device_start(), which is after the machine added its
	// own exit step. Exit notifiers run last added first, so the probe's fails before the
	// machine's, which must still stop the devices.
	rig.device<probe_device>("probe").fails_at_exit = true;
	rig.at(SHORTLY, [] (running_machine &m) { m.schedule_exit(); });
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(3, rig.run());
	EXPECT_EQ("Caught unhandled std::runtime_error exception: the step broke\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_TRUE(rig.noted("configuration_manager::save_settings"));
	EXPECT_EQ(1, rig.device<probe_device>("probe").stops);
}

TEST(MachineRun, UnwritableLogEndsTheRun)
{
	vexo_test::expected_fatal_errors quiet;
	vexo_test::temp_dir dir("machine_log");
	// A folder by the name of the log makes opening it for writing fail, whatever rights the test
	// runs with.
	std::filesystem::create_directory(dir / "error.log");
	std::filesystem::path const previous = std::filesystem::current_path();
	// The log is opened in the working folder, so the test moves there for the run and goes back
	// before checking anything.
	std::filesystem::current_path(dir.path());
	machine_rig rig(one_probe);
	rig.set_option(OPTION_LOG, "1");
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	int const code = rig.run();
	std::filesystem::current_path(previous);
	EXPECT_EQ(3, code);
	EXPECT_EQ("Could not open the error log error.log: Is a directory\nFatal error: running_machine::run: unable to open log file\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(MachineRun, LogFileIsCurrentAfterEveryLine)
{
	vexo_test::temp_dir dir("machine_log");
	std::filesystem::path const previous = std::filesystem::current_path();
	std::filesystem::current_path(dir.path());
	machine_rig rig(one_probe);
	rig.set_option(OPTION_LOG, "1");
	std::string seen;
	rig.manager().on_ui_initialize = [&seen] (running_machine &m)
	{
		m.logerror("line %d\n", 1);
		// The file is read while the machine still has it open, so the line is seen only if it was
		// written out at once and not left in a buffer.
		std::ifstream file("error.log");
		seen.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
		m.schedule_exit();
	};
	int const code = rig.run();
	std::ifstream file(dir / "error.log");
	std::string const after((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	std::filesystem::current_path(previous);
	EXPECT_EQ(0, code);
	ASSERT_GE(seen.size(), 7U);
	EXPECT_EQ("line 1\n", seen.substr(seen.size() - 7));
	// The exit asked for in ui_initialize does not stop the first soft reset, whose line comes
	// straight after the test's own.
	EXPECT_NE(std::string::npos, after.find("line 1\nSoft reset\n")) << after;
}

TEST(MachineRun, DummySpaceAccessesAreFatal)
{
	struct row { std::function<void (address_space &)> access; const char *error; };
	// Offsets and data are shown in hex: the write of 0x5a to 0x10 reads "10 = 5A". The message
	// ends in a newline of its own and the error output adds another, hence two.
	row const rows[] = {
		{ [] (address_space &space) { space.read_byte(0x1234); }, "Fatal error: Attempted to read from generic address space (offs 1234)\n\n" },
		{ [] (address_space &space) { space.write_byte(0x10, 0x5a); }, "Fatal error: Attempted to write to generic address space (offs 10 = 5A)\n\n" } };
	for (const row &r : rows)
	{
		vexo_test::expected_fatal_errors quiet;
		machine_rig rig(one_probe);
		// The exit would end the run with code 0 if the access were let through, so the code 3
		// below shows that the access itself ended it.
		rig.at(SHORTLY, [&r] (running_machine &m) { r.access(m.dummy_space()); m.schedule_exit(); });
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_EQ(3, rig.run());
		EXPECT_EQ(r.error, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
}

TEST(MachineRun, HttpDescriptionWhileRunning)
{
	// The quotation mark in the tag makes the reply show whether tags are escaped for JSON.
	machine_rig rig([] (machine_config &config, device_t &) { add_probe(config, "pro\"be"); });
	u16 const port = http_test::free_port();
	rig.set_option(OPTION_HTTP, "1");
	rig.set_option(OPTION_HTTP_PORT, std::to_string(port).c_str());
	std::string reply, head;
	// Both requests are made from a timer callback, so the server has to answer while emulation
	// waits in it.
	rig.at(SHORTLY, [&] (running_machine &m)
	{
		reply = http_test::exchange(port, "GET /api/machine HTTP/1.0\r\n\r\n");
		head = http_test::exchange(port, "HEAD /api/machine HTTP/1.0\r\n\r\n");
		m.schedule_exit();
	});
	EXPECT_EQ(0, rig.run());
	// The root is listed first as ":", then the probe, with a backslash before its quotation mark.
	std::string const body = "{\"name\":\"testsys\",\"devices\":[\":\",\":pro\\\"be\"]}";
	std::string const answer = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
	EXPECT_EQ(answer + body, reply);
	// HEAD gets the same headers, Content-Length of the body included, but no body.
	EXPECT_EQ(answer, head);
	// cleared when the run ended
	EXPECT_EQ(0U, http_test::exchange(port, "GET /api/machine HTTP/1.0\r\n\r\n").find("HTTP/1.0 404 Not Found\r\n"));
}

TEST(MachineManager, HttpPortTravelsUnsigned)
{
	std::string const free = std::to_string(http_test::free_port());
	struct row { const char *http; std::string port; bool enabled; bool error; };
	// Port 0 and port 65536 are refused with an error, the second being one more than 16 bits can
	// hold. With HTTP switched off the port is good, so there is no error and no server.
	row const rows[] = {
		{ "1", free, true, false },
		{ "1", "0", false, true },
		{ "1", "65536", false, true },
		{ "0", free, false, false } };
	for (const row &r : rows)
	{
		emu_options options;
		options.set_value(OPTION_HTTP, r.http, PRIORITY_CMDLINE);
		options.set_value(OPTION_HTTP_PORT, r.port.c_str(), PRIORITY_CMDLINE);
		// a root that is there: only the port may give an error
		options.set_value(OPTION_HTTP_ROOT, ".", PRIORITY_CMDLINE);
		emu_test::null_osd osd;
		machine_manager manager(options, osd);
		EXPECT_EQ(nullptr, manager.http());
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		manager.start_http_server();
		http_manager *const first = manager.http();
		// The manager object is there in every row, even when the port is refused or HTTP is off;
		// is_enabled() tells the difference.
		ASSERT_NE(nullptr, first);
		EXPECT_EQ(r.enabled, first->is_enabled()) << r.port;
		EXPECT_EQ(r.error, !capture.text(OSD_OUTPUT_CHANNEL_ERROR).empty()) << r.port;
		if (r.enabled)
		{
			EXPECT_TRUE(http_test::client(u16(std::stoi(r.port))).connected());
		}
		// the first server closes its port before the second opens it
		manager.start_http_server();
		// Asked for again instead of using first, which belonged to the server before the restart.
		ASSERT_NE(nullptr, manager.http());
		EXPECT_EQ(r.enabled, manager.http()->is_enabled()) << r.port;
	}
}


//**************************************************************************
//  REQUESTS
//**************************************************************************

TEST(MachineRequests, ExitAtTimeZeroSchedulesNoAutosave)
{
	vexo_test::temp_dir dir("machine_state");
	machine_rig rig(one_probe, machine_flags::SUPPORTS_SAVE);
	rig.set_option(OPTION_AUTOSAVE, "1");
	rig.set_option(OPTION_STATE_DIRECTORY, dir.path().c_str());
	// Asked for after start-up has scheduled its load of "auto" but before any time is emulated.
	rig.manager().on_ui_initialize = [] (running_machine &m) { m.schedule_exit(); };
	EXPECT_EQ(0, rig.run());
	// only the load of "auto" that start-up asked for
	EXPECT_EQ(std::vector<std::string>{ "Error: No savestate file to load." }, rig.manager().popup_texts());
	// An exit at time zero must not write a state of a machine that has not run yet.
	EXPECT_FALSE(std::filesystem::exists(dir / "testsys/auto.sta"));
	// the exit asked for before the first slice ends the run before it
	EXPECT_EQ(attotime::zero, rig.machine().time());
}

TEST(MachineRequests, AutosaveOnExitIsWrittenBeforeTheRunEnds)
{
	vexo_test::temp_dir dir("machine_state");
	machine_rig rig(one_probe, machine_flags::SUPPORTS_SAVE);
	rig.set_option(OPTION_AUTOSAVE, "1");
	rig.set_option(OPTION_STATE_DIRECTORY, dir.path().c_str());
	rig.at(SHORTLY, [] (running_machine &m) { m.schedule_exit(); });
	EXPECT_EQ(0, rig.run());
	// The exit is asked for at 100 ms, so there is something to save, and the run may not end
	// before the file is written.
	EXPECT_TRUE(std::filesystem::exists(dir / "testsys/auto.sta"));
	std::vector<std::string> const popups = rig.manager().popup_texts();
	ASSERT_FALSE(popups.empty());
	// the load of "auto" at start found nothing; the save at exit worked
	EXPECT_EQ("Error: No savestate file to load.", popups.front());
	EXPECT_EQ("State successfully saved.", popups.back());
	EXPECT_FALSE(rig.machine().save_or_load_pending());
}

TEST(MachineRequests, HardResetDuringStartIsDropped)
{
	machine_rig rig(one_probe);
	// If the request were kept, the run would end at once. That the time reaches SHORTLY below
	// shows that it was dropped.
	rig.manager().on_ui_initialize = [] (running_machine &m) { m.schedule_hard_reset(); };
	rig.at(SHORTLY, [] (running_machine &m) { m.schedule_exit(); });
	EXPECT_EQ(0, rig.run());
	EXPECT_FALSE(rig.machine().hard_reset_pending());
	EXPECT_TRUE(rig.machine().time() >= SHORTLY);
}

TEST(MachineRequests, SaveWaitsForAnonymousTimersUpToASecond)
{
	vexo_test::temp_dir dir("machine_state");
	machine_rig rig(one_probe);
	rig.set_option(OPTION_STATE_DIRECTORY, dir.path().c_str());
	attotime asked;
	rig.at(SHORTLY, [&asked] (running_machine &m)
	{
		// A timer without a callback name cannot be restored from a state, so while it is pending
		// no save is possible.
		m.scheduler().timer_set(attotime::from_seconds(5), timer_expired_delegate());
		m.schedule_save("blocked");
		asked = m.time();
	});
	// The save is asked for at 0.1 s and gives up after a second, at about 1.1 s. Ending at 3 s
	// leaves time for that, yet comes before the timer fires at 5 s and would let the save
	// through.
	rig.at(attotime::from_seconds(3), [] (running_machine &m) { m.schedule_exit(); });
	rig.manager().on_ui_initialize = [&rig] (running_machine &m)
	{
		(void)m;
		// Starts the list afresh, so that the single popup expected below can only come from the
		// run itself.
		rig.manager().ui->popups.clear();
	};
	EXPECT_EQ(0, rig.run());
	std::vector<std::string> const popups = rig.manager().popup_texts();
	// The attempts made during the wait are silent; just the giving up is shown.
	ASSERT_EQ(1U, popups.size());
	EXPECT_EQ("Unable to save due to pending anonymous timers. See error.log for details.", popups[0]);
	EXPECT_FALSE(std::filesystem::exists(dir / "testsys/blocked.sta"));
}

TEST(MachineRequests, LoadOfAMissingStateAndLoadWhilePaused)
{
	vexo_test::temp_dir dir("machine_state");
	machine_rig rig(one_probe);
	rig.set_option(OPTION_STATE_DIRECTORY, dir.path().c_str());
	int resumes = 0;
	bool paused_after = true;
	rig.at(SHORTLY, [&] (running_machine &m)
	{
		m.pause();
		EXPECT_TRUE(m.paused());
		m.schedule_load("missing");
		// Starts out true, so the test also fails if the action never ran. The request to load is
		// what ends the pause, before any file is looked for.
		paused_after = m.paused();
		m.schedule_exit();
	});
	rig.manager().on_ui_initialize = [&resumes] (running_machine &m)
	{
		// Added here because notifiers are refused once the machine runs.
		m.add_notifier(MACHINE_NOTIFY_RESUME, machine_notify_delegate([&resumes] () { ++resumes; }));
	};
	EXPECT_EQ(0, rig.run());
	EXPECT_FALSE(paused_after);
	// Exactly one: schedule_load() ended the pause made just before it, and the start of the run
	// does not count as a resume.
	EXPECT_EQ(1, resumes);
	EXPECT_EQ(std::vector<std::string>{ "Error: No savestate file to load." }, rig.manager().popup_texts());
}

TEST(MachineRequests, SoftResetResetsTheDevicesAtTheEndOfTheSlice)
{
	machine_rig rig(one_probe);
	int resets = 0;
	rig.manager().on_ui_initialize = [&resets] (running_machine &m)
	{
		m.add_notifier(MACHINE_NOTIFY_RESET, machine_notify_delegate([&resets] () { ++resets; }));
	};
	rig.at(SHORTLY, [] (running_machine &m) { m.schedule_soft_reset(); });
	// 200 ms, so that the slice with the reset request ends and the reset is done before the exit.
	rig.at(SHORTLY * 2, [] (running_machine &m) { m.schedule_exit(); });
	EXPECT_EQ(0, rig.run());
	// One reset at the start of the run and one for the request.
	EXPECT_EQ(2, resets);
	EXPECT_EQ(machine_phase::EXIT, rig.machine().phase());
}

TEST(MachineRequests, TogglePauseDuringStartResumes)
{
	mini_machine m(one_probe);
	running_machine &machine = m.machine();
	EXPECT_TRUE(machine.paused());
	machine.toggle_pause();
	// During start the machine reads as paused whatever was asked, so the effect of the toggle
	// does not show yet.
	EXPECT_TRUE(machine.paused());
	machine_access::set_phase(machine, machine_phase::RUNNING);
	// Having read as paused, the machine was resumed by the first toggle, so it enters the running
	// phase unpaused.
	EXPECT_FALSE(machine.paused());
	machine.toggle_pause();
	EXPECT_TRUE(machine.paused());
	machine.toggle_pause();
	EXPECT_FALSE(machine.paused());
}


//**************************************************************************
//  NOTIFIERS, LOGGING AND POPUPS
//**************************************************************************

TEST(MachineNotifiers, OrderAndRegistrationWindow)
{
	mini_machine m(one_probe);
	running_machine &machine = m.machine();
	// Notifiers can be added in this phase and not when running, which the end of the test checks.
	machine_access::set_phase(machine, machine_phase::INIT);
	std::string order;
	// Each notifier appends its letter, so the string shows the order of the calls. With first
	// set, it goes ahead of those already there.
	auto const add = [&] (machine_notification which, char name, bool first = false)
	{
		machine.add_notifier(which, machine_notify_delegate([&order, name] () { order += name; }), first);
	};
	add(MACHINE_NOTIFY_EXIT, 'A');
	add(MACHINE_NOTIFY_EXIT, 'B');
	add(MACHINE_NOTIFY_EXIT, 'C');
	add(MACHINE_NOTIFY_RESET, 'a');
	add(MACHINE_NOTIFY_RESET, 'b');
	add(MACHINE_NOTIFY_RESET, 'c');
	add(MACHINE_NOTIFY_RESET, 'f', true);
	machine.call_notifiers(MACHINE_NOTIFY_EXIT);
	machine.call_notifiers(MACHINE_NOTIFY_RESET);
	// Exit notifiers run in reverse, A B C giving CBA, so what was set up last is undone first.
	// Reset notifiers run as added, except that f was put in front.
	EXPECT_EQ("CBAfabc", order);

	vexo_test::expected_fatal_errors quiet;
	machine_access::set_phase(machine, machine_phase::RUNNING);
	EXPECT_EQ("Can only call running_machine::add_notifier at init time!",
			vexo_test::fatal_text([&] () { add(MACHINE_NOTIFY_FRAME, 'x'); }));
	EXPECT_EQ("Can only call running_machine::add_logerror_callback at init time!",
			vexo_test::fatal_text([&] () { machine.add_logerror_callback([] (const char *) { }); }));
}

// counts how often it is formatted
struct counted
{
	// Belongs to the test; the operator below adds to it through the const reference.
	int *count;
};

std::ostream &operator<<(std::ostream &stream, const counted &value)
{
	++*value.count;
	return stream << "counted";
}

TEST(MachineLogging, NothingIsFormattedWithoutAListener)
{
	mini_machine m(one_probe);
	running_machine &machine = m.machine();
	int formatted = 0;
	// With nobody listening the arguments must not be turned into text, so logging costs little
	// when it is off.
	machine.logerror("%s\n", counted{ &formatted });
	EXPECT_FALSE(machine.allow_logging());
	EXPECT_EQ(0, formatted);

	m.enable_logging();
	machine.logerror("%s %d\n", counted{ &formatted }, 7);
	machine.strlog("as given, no newline");
	machine.logerror("%s\n", "short");
	// The count comes from the second call alone; the first left it at 0.
	EXPECT_EQ(1, formatted);
	// strlog() passes its text on without adding a newline, and the short line carries nothing
	// over from the longer ones.
	EXPECT_EQ((std::vector<std::string>{ "counted 7\n", "as given, no newline", "short\n" }), m.log());
}

TEST(MachinePopups, DurationFollowsTheLength)
{
	machine_rig rig(one_probe);
	running_machine &machine = rig.machine();
	machine_access::start(machine);
	// A popup stays 2 seconds plus one for every full 40 characters: 39 gives 2, 40 gives 3 and
	// 120 gives 2 + 3 = 5.
	for (std::size_t length : { 0U, 39U, 40U, 120U })
		machine.popmessage("%s", std::string(length, 'x'));
	// Without a text, or with a null one, the popup on screen is cleared, which reaches the UI as
	// a blank shown for 0 seconds.
	machine.popmessage();
	machine.popmessage(static_cast<const char *>(nullptr));
	std::vector<std::pair<int, std::string> > const expected{
		{ 2, "" }, { 2, std::string(39, 'x') }, { 3, std::string(40, 'x') }, { 5, std::string(120, 'x') }, { 0, " " }, { 0, " " } };
	EXPECT_EQ(expected, rig.manager().ui->popups);
}

TEST(MachinePopups, DroppedWithoutUi)
{
	machine_rig rig(one_probe);
	// Has to come before start-up, where create_ui() reads it. The calls below then have no UI to
	// go to and must simply return.
	rig.manager().with_ui = false;
	running_machine &machine = rig.machine();
	machine_access::start(machine);
	EXPECT_EQ(nullptr, machine.ui());
	machine.popmessage("nobody sees %d", 1);
	machine.popmessage();
}

TEST(MachineContext, ExecutingCpuAndItsProgramCounter)
{
	machine_rig rig([] (machine_config &config, device_t &) { config.device_add("maincpu", MACHINE_TEST_CPU, 1000); });
	context_cpu_device &cpu = rig.device<context_cpu_device>("maincpu");
	std::string between;
	// Timer callbacks run between the slices of the CPUs, when none is executing, hence "(no
	// context)".
	rig.at(SHORTLY, [&between] (running_machine &m)
	{
		between = m.describe_context();
		m.schedule_exit();
	});
	EXPECT_EQ(0, rig.run());
	EXPECT_EQ("(no context)", between);
	ASSERT_FALSE(cpu.contexts.empty());
	EXPECT_EQ("':maincpu' (00ABC)", cpu.contexts.front());
}


//**************************************************************************
//  TIME AND RANDOM NUMBERS
//**************************************************************************

TEST(MachineTime, RandomNumbersFollowTheLinearCongruence)
{
	if (!vexo_test::have_command("python3"))
		GTEST_SKIP() << "python3 is not installed";
	mini_machine m(one_probe);
	running_machine &machine = m.machine();
	// Python works out the same sequence on its own: multiply, add, keep 32 bits, then swap the
	// two 16-bit halves. A state of 0x3af2574a thus gives 0x574a3af2, the first number.
	std::string const expected = vexo_test::run_command(
			"python3 -c 's=0x9D14ABD7\nfor _ in range(1000):\n s=(s*1664525+1013904223)%2**32\n print(((s>>16)|(s<<16))&0xFFFFFFFF)'");
	std::istringstream lines(expected);
	u32 const first = machine.rand();
	EXPECT_EQ(0x574a3af2U, first);
	u64 value = 0;
	// Read into 64 bits and then cut to 32, so any value the script prints fits.
	ASSERT_TRUE(lines >> value);
	EXPECT_EQ(first, u32(value));
	for (int i = 1; i < 1000; ++i)
	{
		ASSERT_TRUE(lines >> value) << i;
		ASSERT_EQ(u32(value), machine.rand()) << i;
	}
}

TEST(MachineTime, CalendarAdvancesWithWholeEmulatedSeconds)
{
	machine_rig rig(one_probe);
	std::time_t base = 0;
	std::time_t at_59 = 0;
	std::time_t at_60 = 0;
	// One millisecond short of a minute: 59.999 s count as 59 whole seconds, while the second
	// timer at 60 s sees the full 60.
	rig.at(attotime::from_msec(59'999), [&] (running_machine &m)
	{
		system_time t;
		m.base_datetime(t);
		base = t.time;
		m.current_datetime(t);
		at_59 = t.time;
	});
	rig.at(attotime::from_seconds(60), [&] (running_machine &m)
	{
		system_time t;
		m.current_datetime(t);
		at_60 = t.time;
		m.schedule_exit();
	});
	// Taken after at() has already made the machine, so the base time is expected to date from the
	// run.
	std::time_t const before = std::time(nullptr);
	EXPECT_EQ(0, rig.run());
	EXPECT_GE(base, before);
	EXPECT_EQ(base + 59, at_59);
	EXPECT_EQ(base + 60, at_60);

	// A default system_time is the Unix epoch, 1 January 1970. That was a Thursday, which is 4
	// when Sunday counts as 0.
	system_time const epoch;
	EXPECT_EQ(0, epoch.time);
	EXPECT_EQ(1970, epoch.utc_time.year);
	EXPECT_EQ(1, epoch.utc_time.mday);
	EXPECT_EQ(4, epoch.utc_time.weekday);
}

TEST(MachineTime, OnlyBatteryBackedClocksAreSet)
{
	machine_rig rig([] (machine_config &config, device_t &)
	{
		config.device_add("backed", MACHINE_TEST_CLOCK, 0);
		// Changed on the configured device, so the machine finds the answer when it sets the
		// clocks at start-up.
		config.device_add<clock_chip_device>("volatile", MACHINE_TEST_CLOCK, 0).battery = false;
	});
	rig.manager().on_ui_initialize = [] (running_machine &m) { m.schedule_exit(); };
	EXPECT_EQ(0, rig.run());
	system_time now(std::time(nullptr));
	// The chip is given a two-digit year: 2031 would arrive as 31.
	EXPECT_EQ(now.local_time.year % 100, rig.device<clock_chip_device>("backed").year_set);
	EXPECT_EQ(-1, rig.device<clock_chip_device>("volatile").year_set);
}

} // anonymous namespace
