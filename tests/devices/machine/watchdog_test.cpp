// The two watchdogs on emulated time: the MB3773 clock input and the
// general watchdog's kicks, VBLANK counts and validity checks.
#include "machine/mb3773.h"
#include "machine/watchdog.h"

#include "emu_test_support.h"
#include "named_machine.h"

#include "memory/addrmap.h"
#include "machine/emuopts.h"
#include "device/dimemory.h"
#include "memory/emumem.h"
#include "video/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using emu_test::mini_machine;

namespace {

// Drives two watchdog devices through emulated time and compares the millisecond at which each
// soft reset happens with times worked out by hand. A recorder device, added to the machine beside
// the watchdog, stores the time whenever it is reset, and the machine wrapper hands that list to
// the tests without its power-on entry. Tests build a list of timed actions, let the wrapper
// advance the scheduler from one to the next, then check resets and log lines. The popup and
// validation tests use the bare mini machine, since they need access before the start or never
// start at all.
extern emu::detail::device_type_impl_base RESET_RECORDER_record;

// notes the emulated time, in ms, of every device reset
class reset_recorder_device : public device_t
{
public:
	reset_recorder_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, RESET_RECORDER_record, tag, owner, clock)
	{
	}

	// Grows by one entry per reset and is never cleared, so expectations after a second run still
	// include the resets of the first.
	std::vector<s64> resets_ms;

protected:
	void device_start() override { }
	// Whole seconds and the fraction are converted separately and the fraction is truncated: 3.6 s
	// gives 3 * 1000 + 600 = 3600.
	void device_reset() override { attotime const now = machine().scheduler().time();
		resets_ms.push_back(s64(now.seconds()) * 1000 + now.attoseconds() / ATTOSECONDS_PER_MILLISECOND); }
};

constinit emu::detail::device_type_impl_base RESET_RECORDER_record{
		emu::detail::device_tag_struct<reset_recorder_device>{}, "reset_recorder", "Reset recorder", __FILE__ };

// Wraps a machine that is already started and reset once when the constructor returns, so
// configuration can only happen in the callback.
class watchdog_machine
{
public:
	explicit watchdog_machine(emu_test::config_function configure)
		: m_machine([configure] (machine_config &config, device_t &root) {
			config.device_add("recorder", RESET_RECORDER_record, 0);
			configure(config, root);
		})
	{
		m_machine.start();
		m_machine.enable_logging();
		// This reset puts the entry at time 0 into the recorder, which soft_resets() relies on
		// when it skips the first element.
		m_machine.reset();
	}

	template <class Device>
	Device &device(const char *tag) { return m_machine.device<Device>(tag); }
	mini_machine &machine() { return m_machine; }
	// the soft resets, the power-on reset at 0 left out
	std::vector<s64> soft_resets() const
	{
		// The cast is there because device() is not const; the list is only read.
		auto const &all = const_cast<mini_machine &>(m_machine).device<reset_recorder_device>("recorder").resets_ms;
		return std::vector<s64>(all.begin() + 1, all.end());
	}
	int log_count(const std::string &line) const
	{
		// Compares whole log lines, so the text passed in must include the device tag prefix and
		// the newline.
		return int(std::count(m_machine.log().begin(), m_machine.log().end(), line));
	}
	// runs to each time in ms from now, doing its action there
	void run(const std::vector<std::pair<int, std::function<void ()>>> &steps)
	{
		// Times count from this call, not from power-on, and must be in ascending order because
		// only the difference to the previous step is advanced. A null action just lets time pass,
		// which is how tests set their end point.
		int now = 0;
		for (auto const &[at, action] : steps)
		{
			if (at > now)
				m_machine.advance(attotime::from_msec(at - now));
			now = at;
			if (action)
				action();
		}
	}

private:
	mini_machine m_machine;
};

// Declared ahead of the class because its constructor names the record, while the definition needs
// the complete class.
extern emu::detail::device_type_impl_base ONES_SPACE_record;

// a 16-bit space whose unmapped reads give all ones
class ones_space_device : public device_t, public device_memory_interface
{
public:
	ones_space_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, ONES_SPACE_record, tag, owner, clock)
		, device_memory_interface(mconfig, *this)
		, m_config("ones", ENDIANNESS_LITTLE, 16, 16, 0, address_map_constructor(&ones_space_device::ones_map, "ones_space_device::ones_map", this))
	{
	}

	void ones_map(address_map &map) { map.unmap_value_high(); }

protected:
	void device_start() override { }
	// Hands out a pointer to the member, so the space configuration lives as long as the device.
	space_config_vector memory_space_config() const override { return space_config_vector{ std::make_pair(0, &m_config) }; }

private:
	address_space_config m_config;
};

constinit emu::detail::device_type_impl_base ONES_SPACE_record{
		emu::detail::device_tag_struct<ones_space_device>{}, "ones_space", "Ones space", __FILE__ };

namespace watchdog_checks {

TEST(Mb3773, FallingClockEdgesWithinFiveSecondsKeepTheMachineRunning)
{
	struct ck_case
	{
		const char *what;
		std::vector<std::pair<int, int>> writes;   // ms, level
		std::vector<s64> resets_ms;
	};
	// Gives 1 at 1000, 0 at 2000 and so on up to 1 at 19000. The falling edges are 2 s apart, and
	// the last, at 18000, is less than 5 s before the end.
	std::vector<std::pair<int, int>> toggling;
	for (int t = 1000; t < 20000; t += 1000)
		toggling.emplace_back(t, (t / 1000) & 1);
	// Each reset is 5 s after the last falling edge or reset. In the last case, the edge at 7000
	// moves the next reset to 12000; had the reset at 5000 cleared the level, the resets would
	// fall at 10000 and 15000.
	const ck_case cases[] = {
		{ "1, 0, 1, 0 every second", toggling, { } },
		{ "held at 1", { { 0, 1 } }, { 5000, 10000, 15000 } },
		{ "0, 0, 0 is no edge", { { 1000, 0 }, { 2000, 0 }, { 3000, 0 } }, { 5000, 10000, 15000 } },
		{ "2 then 0 is an edge", { { 1000, 2 }, { 2000, 0 } }, { 7000, 12000, 17000 } },
		{ "the level survives a reset: 1 before it, 0 after it is an edge", { { 4000, 1 }, { 7000, 0 } }, { 5000, 12000, 17000 } },
	};
	for (const ck_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		watchdog_machine m([] (machine_config &config, device_t &) { config.device_add("mb", MB3773, 0); });
		std::vector<std::pair<int, std::function<void ()>>> steps;
		for (auto const &[at, level] : c.writes)
			steps.emplace_back(at, [&m, level = level] { m.device<mb3773_device>("mb").write_line_ck(level); });
		// Stops 1 ms before 20000, when a machine last reset at 15000 would reset again.
		steps.emplace_back(19999, nullptr);
		m.run(steps);
		EXPECT_EQ(c.resets_ms, m.soft_resets());
		EXPECT_EQ(int(c.resets_ms.size()), m.log_count("[:mb] Reset caused by watchdog\n"));
	}
}


// The tests that need a screen use it for its 60 Hz VBLANK or just its tag; the update callback
// draws nothing.
screen_device &add_screen(machine_config &config)
{
	screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
	screen.set_refresh_rate(60);
	screen.set_screen_update([] (screen_device &, bitmap_rgb32 &, const rectangle &) { return 0U; }, "update");
	return screen;
}


TEST(Watchdog, TimeoutsKicksAndEnable)
{
	watchdog_machine timed([] (machine_config &config, device_t &) {
		config.device_add<watchdog_timer_device>("wd", WATCHDOG_TIMER, 0).set_time(attotime::from_msec(600));
	});
	watchdog_timer_device &wd = timed.device<watchdog_timer_device>("wd");
	std::vector<std::pair<int, std::function<void ()>>> steps;
	// The last kick, at 3000, puts the timeout at 3600. If the enable at 3599 counted as a kick,
	// no reset would come before 4199.
	for (int t = 500; t <= 3000; t += 500)
		steps.emplace_back(t, [&wd] { wd.reset16_w(0); });
	steps.emplace_back(3599, [&wd] { wd.watchdog_enable(true); });   // already enabled: no kick
	steps.emplace_back(4000, nullptr);
	timed.run(steps);
	EXPECT_EQ(std::vector<s64>{ 3600 }, timed.soft_resets());
	EXPECT_EQ(1, timed.log_count("[:wd] Reset caused by the watchdog!!!\n"));

	// disabled, a kick stops the timer instead of re-arming it
	timed.run({ { 0, [&wd] { wd.watchdog_enable(false); wd.watchdog_reset(); } }, { 2000, nullptr } });
	EXPECT_EQ(std::vector<s64>{ 3600 }, timed.soft_resets());
	// Enabling at 6000 arms the full 600 ms again, and the run ends exactly on the expiry at 6600,
	// which still counts.
	timed.run({ { 0, [&wd] { wd.watchdog_enable(true); } }, { 600, nullptr } });
	EXPECT_EQ((std::vector<s64>{ 3600, 6600 }), timed.soft_resets());

	// neither count nor time: silent until the first kick, then 3 s
	watchdog_machine plain([] (machine_config &config, device_t &) { config.device_add("wd", WATCHDOG_TIMER, 0); });
	watchdog_timer_device &pwd = plain.device<watchdog_timer_device>("wd");
	// Only one reset is expected up to 20000: after the one at 13000 the watchdog is silent again
	// until another kick.
	plain.run({ { 10000, [&pwd] { pwd.reset_w(0); } }, { 20000, nullptr } });
	EXPECT_EQ((std::vector<s64>{ 13000 }), plain.soft_resets());
}

TEST(Watchdog, ReadKicksReturnTheUnmappedValueAndAreSuppressedForTheDebugger)
{
	watchdog_machine m([] (machine_config &config, device_t &) {
		config.device_add("ones", ONES_SPACE_record, 0);
		config.device_add<watchdog_timer_device>("wd", WATCHDOG_TIMER, 0).set_time(attotime::from_msec(600));
	});
	watchdog_timer_device &wd = m.device<watchdog_timer_device>("wd");
	address_space &space = m.device<ones_space_device>("ones").space(0);
	u16 read = 0;
	m.run({ { 500, [&] {
		// The guard needs a name: it keeps side effects off until the lambda ends, so it covers
		// the read below.
		auto const suppressed = m.machine().machine().disable_side_effects();
		read = wd.reset16_r(space);
	} }, { 1000, nullptr } });
	EXPECT_EQ(0xffff, read);
	EXPECT_EQ(std::vector<s64>{ 600 }, m.soft_resets()) << "a suppressed read does not kick";
	// Begins at 1000, so this unsuppressed read moves the timeout from 1200 to 1600.
	m.run({ { 0, [&] { read = wd.reset16_r(space); } }, { 1000, nullptr } });
	EXPECT_EQ(0xffff, read);
	EXPECT_EQ((std::vector<s64>{ 600, 1600 }), m.soft_resets());
	// The 8-bit and 32-bit reads also give all ones, at their own width, from the 16-bit space.
	EXPECT_EQ(0xffffffffu, wd.reset32_r(space));
	EXPECT_EQ(0xff, wd.reset_r(space));
}

TEST(Watchdog, VblankCounts)
{
	struct vblank_case
	{
		int count;
		int kick_every_frames;       // 0: never
		int frames;
		int expected_resets;
	};
	// Without kicks a count of 3 fires on frames 3, 6 and 9 of 10, hence three resets; a kick on
	// every second frame never lets it get there.
	const vblank_case cases[] = {
		{ 3, 2, 12, 0 },
		{ 3, 0, 10, 3 },
		{ 1, 0, 4, 4 },
	};
	for (const vblank_case &c : cases)
	{
		SCOPED_TRACE(c.count);
		watchdog_machine m([count = c.count] (machine_config &config, device_t &) {
			add_screen(config);
			config.device_add<watchdog_timer_device>("wd", WATCHDOG_TIMER, 0).set_vblank_count("screen", count);
		});
		watchdog_timer_device &wd = m.device<watchdog_timer_device>("wd");
		std::vector<std::pair<int, std::function<void ()>>> steps;
		// The time is rounded up to a whole millisecond so that a step never lands before its
		// frame: frame 1, at 16.67 ms, gives 1059 / 60 = 17.
		for (int frame = 1; frame <= c.frames; ++frame)
		{
			// just after the VBLANK start of each frame
			int const at = (frame * 1000 + 59) / 60;
			steps.emplace_back(at, (c.kick_every_frames && frame % c.kick_every_frames == 0) ? std::function<void ()>([&wd] { wd.watchdog_reset(); }) : nullptr);
		}
		m.run(steps);
		EXPECT_EQ(c.expected_resets, int(m.soft_resets().size()));
	}
}

TEST(Watchdog, VerboseShowsThePopupOnEveryFiring)
{
	struct popup_case
	{
		const char *verbose;
		bool vblank;              // counting VBLANKs rather than timing out
		int popups;
	};
	const popup_case cases[] = {
		{ "0", false, 0 },
		{ "1", false, 2 },
		{ "1", true, 2 },
	};
	for (const popup_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.verbose) + (c.vblank ? " vblank" : " timed"));
		// Built directly because the verbose option and the manager have to be in place before
		// start(), which watchdog_machine calls in its constructor.
		mini_machine m([vblank = c.vblank] (machine_config &config, device_t &) {
			add_screen(config);
			auto &wd = config.device_add<watchdog_timer_device>("wd", WATCHDOG_TIMER, 0);
			if (vblank)
				wd.set_vblank_count("screen", 30);
			else
				wd.set_time(attotime::from_msec(600));
		});
		m.options().set_value(OPTION_VERBOSE, c.verbose, 150);
		emu_test::null_osd osd;
		emu_test::popup_manager manager(m.options(), osd);
		m.machine(manager);
		m.start();
		m.reset();
		// two firings, 600 ms and 30 frames apart, each a soft reset that re-arms the watchdog
		m.advance(attotime::from_msec(1250));
		// Fatal on purpose, as the next check dereferences the pointer.
		ASSERT_NE(nullptr, manager.ui);
		// By 1250 ms the timed case has fired at 600 and 1200, and the VBLANK case at about 500
		// and 1000, so both expect two copies of the text.
		EXPECT_EQ(std::vector<std::string>(size_t(c.popups), "Reset caused by the watchdog!!!\n"), manager.ui->popups);
		// Stopped explicitly while the manager and osd still exist; declared after the machine,
		// they are destroyed before it.
		m.stop();
	}
}

TEST(Watchdog, ValidityChecks)
{
	struct validity_case
	{
		const char *screen_tag;   // nullptr: none set
		bool with_screen;
		const char *expected;
	};
	const validity_case cases[] = {
		{ nullptr, true, "VBLANK count set without setting screen tag\n" },
		{ "nosuch", true, "Screen device nosuch not found\n" },
		{ "screen", true, "" },
	};
	for (const validity_case &c : cases)
	{
		SCOPED_TRACE(c.expected);
		// This machine is never started, since validation works on the configuration alone.
		mini_machine m([&c] (machine_config &config, device_t &) {
			add_screen(config);
			auto &wd = config.device_add<watchdog_timer_device>("wd", WATCHDOG_TIMER, 0);
			if (c.screen_tag)
				wd.set_vblank_count(c.screen_tag, 3);
			else
				wd.set_vblank_count(finder_base::DUMMY_TAG, 3);
		});
		emu_test::validation_result const result = emu_test::validate(m.config());
		EXPECT_EQ(*c.expected ? 1 : 0, result.errors);
		// An empty text would be found in any report, so the valid case rests on the error count
		// alone.
		if (*c.expected)
		{
			EXPECT_NE(std::string::npos, result.report.find(c.expected)) << result.report;
		}
	}
}

} // namespace watchdog_checks
} // anonymous namespace
