// Checked loading: a state whose values a device cannot take (an index past
// its array, a rate out of reach, a time past never, a bool of 2) fails to
// load with the entry's name, before any entry changes.
#include "emu_test_support.h"

#include "machine/fileio.h"
#include "named_machine.h"
#include "osd_output_capture.h"
#include "state_buffer.h"
#include "toy_cpu.h"
#include "state_swap.h"

#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using emu_test::mini_machine;
using emu_test::saved_item;
using emu_test::saved_items;

DECLARE_DEVICE_TYPE(TEST_CHECKED, checked_device)

class checked_device : public device_t
{
public:
	checked_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	struct voice
	{
		u16 pos;
		u16 pad;
		bool on;
		u8 spare[3];
	};

	bool flag = false;
	bool flags[3] = { };
	u8 reg = 3;
	s16 delta = -5;
	u32 rate = 44100;
	float gain = 1.0f;
	attotime when = attotime(2, 500);
	attotime whens[2] = { attotime(0, 1), attotime::never };
	voice voices[4] = { };
	u64 wide = 0x0102030405060708ULL;
	int postloads = 0;

protected:
	void device_start() override
	{
		save_item(flag, "flag");
		save_item(flags, "flags");
		save_item(reg, "reg").index(32);
		save_item(delta, "delta").range(-100, 100);
		save_item(rate, "rate").range(1, 192000);
		save_item(gain, "gain").range(0, 4);
		save_item(when, "when");
		save_item(whens, "whens");
		save_item(voices, &voice::pos, "voices.pos").index(1024);
		save_item(voices, &voice::on, "voices.on");
		save_item(wide, "wide");
	}
	void device_post_load() override { ++postloads; }
};

DEFINE_DEVICE_TYPE(TEST_CHECKED, checked_device, "test_checked", "Test Checked Device")

checked_device::checked_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, TEST_CHECKED, tag, owner, clock)
{
}

namespace {

// a started machine holding one checked device, registration closed
struct check_rig
{
	check_rig()
	{
		m.start();
		m.machine().save().allow_registration(false);
		dev = &m.device<checked_device>("dev");
	}

	save_manager &save() { return m.machine().save(); }

	std::vector<u8> state()
	{
		std::vector<u8> buffer(save().state_size());
		EXPECT_EQ(STATERR_NONE, save().write_buffer(buffer.data(), buffer.size()));
		return buffer;
	}

	// where an entry of the device starts in a state
	std::size_t offset_of(const std::string &item)
	{
		std::size_t offset = save_manager::HEADER_SIZE;
		for (const saved_item &entry : saved_items(save()))
		{
			if (entry.name == "test_checked/:dev/0/" + item)
				return offset;
			offset += std::size_t(entry.size) * entry.count * entry.blockcount;
		}
		ADD_FAILURE() << "no entry " << item;
		return 0;
	}

	template <typename T>
	std::vector<u8> patched(const std::string &item, std::size_t element, T value)
	{
		std::vector<u8> buffer = state();
		std::memcpy(&buffer[offset_of(item) + element * sizeof(T)], &value, sizeof(T));
		return buffer;
	}

	mini_machine m{ [] (machine_config &config, device_t &) { config.device_add("dev", TEST_CHECKED, 0); } };
	checked_device *dev = nullptr;
};

std::string message(const char *item, const char *range)
{
	return std::string("Save state entry test_checked/:dev/0/") + item + " holds a value outside " + range;
}

struct bad_value
{
	const char *item;
	std::size_t element;
	s64 value;
	u8 size;
	const char *range;
};

std::vector<u8> patch(check_rig &rig, const bad_value &c)
{
	switch (c.size)
	{
	case 1: return rig.patched(c.item, c.element, u8(c.value));
	case 2: return rig.patched(c.item, c.element, u16(c.value));
	case 4: return rig.patched(c.item, c.element, u32(c.value));
	default: return rig.patched(c.item, c.element, u64(c.value));
	}
}

// One value per class of fault, and the first value past each end.
const bad_value BAD_VALUES[] = {
	{ "flag", 0, 2, 1, "0 to 1" },
	{ "flags", 2, 0xff, 1, "0 to 1" },
	{ "voices.on", 3, 7, 1, "0 to 1" },
	{ "reg", 0, 32, 1, "0 to 31" },
	{ "delta", 0, 101, 2, "-100 to 100" },
	{ "delta", 0, -101, 2, "-100 to 100" },
	{ "rate", 0, 0, 4, "1 to 192000" },
	{ "rate", 0, 192001, 4, "1 to 192000" },
	{ "rate", 0, 0xffffffff, 4, "1 to 192000" },
	{ "voices.pos", 1, 1024, 2, "0 to 1023" },
	{ "when.attoseconds", 0, 1'000'000'000'000'000'000, 8, "0 to 999999999999999999" },
	{ "when.attoseconds", 0, -1, 8, "0 to 999999999999999999" },
	{ "when.seconds", 0, 1'000'000'001, 4, "-1000000000 to 1000000000" },
	{ "when.seconds", 0, -2'147'483'647 - 1, 4, "-1000000000 to 1000000000" },
	{ "whens.seconds", 1, 0x7fffffff, 4, "-1000000000 to 1000000000" },
	{ "whens.attoseconds", 0, -5, 8, "0 to 999999999999999999" },
};

} // anonymous namespace

TEST(StateChecks, OutOfRangeValuesFailNamingTheEntryAndChangeNothing)
{
	check_rig rig;
	// a state of other values, so that a partial load would show
	std::vector<u8> const baseline = rig.state();
	for (const bad_value &c : BAD_VALUES)
	{
		SCOPED_TRACE(std::string(c.item) + " = " + std::to_string(c.value));
		std::vector<u8> const bad = patch(rig, c);
		rig.dev->reg = 9;
		rig.dev->wide = 42;
		std::vector<u8> const before = rig.state();

		EXPECT_EQ(STATERR_READ_ERROR, rig.save().read_buffer(bad.data(), bad.size()));
		EXPECT_EQ(message(c.item, c.range), rig.save().last_error());
		std::istringstream in(std::string(bad.begin(), bad.end()));
		EXPECT_EQ(STATERR_READ_ERROR, rig.save().read_stream(in));
		EXPECT_EQ(message(c.item, c.range), rig.save().last_error());

		EXPECT_EQ(before, rig.state());
		EXPECT_EQ(0, rig.dev->postloads);
	}

	// the baseline itself loads, and clears the message
	ASSERT_EQ(STATERR_NONE, rig.save().read_buffer(baseline.data(), baseline.size()));
	EXPECT_EQ("", rig.save().last_error());
	EXPECT_EQ(3, rig.dev->reg);
	EXPECT_EQ(1, rig.dev->postloads);
}

TEST(StateChecks, EveryValueInsideItsRangeLoads)
{
	check_rig rig;
	struct good_value
	{
		const char *item;
		std::size_t element;
		s64 value;
		u8 size;
	};
	good_value const cases[] = {
		{ "flag", 0, 1, 1 },
		{ "reg", 0, 31, 1 },
		{ "delta", 0, -100, 2 },
		{ "delta", 0, 100, 2 },
		{ "rate", 0, 1, 4 },
		{ "rate", 0, 192000, 4 },
		{ "voices.pos", 3, 1023, 2 },
		{ "when.attoseconds", 0, 999'999'999'999'999'999, 8 },
		{ "when.seconds", 0, -1'000'000'000, 4 },
		{ "whens.seconds", 1, 1'000'000'000, 4 },
		// neither unchecked values nor the padding between checked members are read
		{ "wide", 0, -1, 8 },
	};
	for (const good_value &c : cases)
	{
		SCOPED_TRACE(std::string(c.item) + " = " + std::to_string(c.value));
		std::vector<u8> const good = patch(rig, bad_value{ c.item, c.element, c.value, c.size, "" });
		EXPECT_EQ(STATERR_NONE, rig.save().read_buffer(good.data(), good.size()));
		EXPECT_EQ(good, rig.state());
	}
}

TEST(StateChecks, FloatsOutsideTheirRangeOrNotANumberFail)
{
	check_rig rig;
	float const values[] = { 4.5f, -0.25f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
	for (float value : values)
	{
		std::vector<u8> const bad = rig.patched("gain", 0, value);
		EXPECT_EQ(STATERR_READ_ERROR, rig.save().read_buffer(bad.data(), bad.size())) << value;
		EXPECT_EQ(message("gain", "0 to 4"), rig.save().last_error());
	}
	std::vector<u8> const good = rig.patched("gain", 0, 4.0f);
	EXPECT_EQ(STATERR_NONE, rig.save().read_buffer(good.data(), good.size()));
	EXPECT_EQ(4.0f, rig.dev->gain);
}

// A state of the other byte order is checked as the values it will load as.
TEST(StateChecks, MostSignificantFirstStatesAreCheckedAsSwapped)
{
	check_rig rig;
	std::vector<u8> state = rig.state();
	state[9] = save_manager::SS_MSB_FIRST;
	// 0x0000ac44, stored as 44 ac 00 00, reads as 0x44ac0000, far past the range
	EXPECT_EQ(STATERR_READ_ERROR, rig.save().read_buffer(state.data(), state.size()));

	// every value stored most significant byte first loads as it was
	emu_test::swap_state_values(rig.save(), state, [] (const std::string &) { return true; });
	rig.dev->rate = 8000;
	ASSERT_EQ(STATERR_NONE, rig.save().read_buffer(state.data(), state.size())) << rig.save().last_error();
	EXPECT_EQ(44100U, rig.dev->rate);
	EXPECT_EQ(-5, rig.dev->delta);
	EXPECT_EQ(attotime(2, 500), rig.dev->when);

	// and one out of range in that order fails
	u32 const big_endian_rate = 0x01ee0200;  // 192001 stored most significant first
	std::memcpy(&state[rig.offset_of("rate")], &big_endian_rate, sizeof(big_endian_rate));
	EXPECT_EQ(STATERR_READ_ERROR, rig.save().read_buffer(state.data(), state.size()));
	EXPECT_EQ(message("rate", "1 to 192000"), rig.save().last_error());
}

TEST(StateChecks, FileLoadsShowTheEntryInTheirMessage)
{
	vexo_test::temp_dir dir("savecheck");
	emu_test::named_machine named("checksys");
	named.options().set_value(OPTION_STATE_DIRECTORY, dir.path(), 151);
	named.start();
	running_machine &machine = named.machine();
	u8 reg = 3;
	machine.save().save_memory(nullptr, "vals", nullptr, 0, "reg", &reg, sizeof(reg)).index(32);
	machine.save().allow_registration(false);

	machine.immediate_save("1");
	ASSERT_EQ(std::vector<std::string>{ "State successfully saved." }, named.popups());
	reg = 40;
	machine.immediate_save("2");
	reg = 7;
	named.popups().clear();
	{
		// the terminal names the entry too, for a run with no screen
		osd_output_capture errors(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		machine.immediate_load("2");
		EXPECT_NE(std::string::npos, errors.text(OSD_OUTPUT_CHANNEL_ERROR).find(
				"2.sta: read error (the file is likely damaged): Save state entry vals/0/reg holds a value outside 0 to 31\n"))
				<< errors.text(OSD_OUTPUT_CHANNEL_ERROR);
	}
	EXPECT_EQ(std::vector<std::string>{ "Error: Unable to load state due to a read error (file is likely corrupt).\n"
			"Save state entry vals/0/reg holds a value outside 0 to 31" }, named.popups());
	EXPECT_EQ(7, reg);

	named.popups().clear();
	machine.immediate_load("1");
	EXPECT_EQ(std::vector<std::string>{ "State successfully loaded." }, named.popups());
	EXPECT_EQ(3, reg);
}

// Checks over several values see the body the load would store, in its byte
// order, and a failing one changes nothing either.
TEST(StateChecks, ChecksOverSeveralValuesSeeTheStateAboutToLoad)
{
	emu_test::named_machine named("checksys");
	named.start();
	running_machine &machine = named.machine();
	save_manager &save = machine.save();
	u16 low = 10;
	u16 high = 20;
	u64 wide = 0x8000000000000001ULL;
	save.save_memory(nullptr, "vals", nullptr, 0, "low", &low, sizeof(low));
	save.save_memory(nullptr, "vals", nullptr, 0, "high", &high, sizeof(high));
	save.save_memory(nullptr, "vals", nullptr, 0, "wide", &wide, sizeof(wide));
	std::vector<s64> seen;
	save.register_check([&seen] (const save_state_view &state)
	{
		s64 a = 0, b = 0, w = 0, missing = 0;
		EXPECT_TRUE(state.value("vals/0/low", a));
		EXPECT_TRUE(state.value("vals/0/high", b));
		EXPECT_TRUE(state.value("vals/0/wide", w));
		EXPECT_FALSE(state.value("vals/0/none", missing));
		EXPECT_FALSE(state.value("vals/0/low", missing, 1));
		seen = { a, b, w };
		return (a <= b) ? std::string() : std::string("low is above high");
	});
	save.allow_registration(false);

	std::vector<u8> state(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(state.data(), state.size()));
	low = 30;
	std::vector<u8> inverted(save.state_size());
	ASSERT_EQ(STATERR_NONE, save.write_buffer(inverted.data(), inverted.size()));

	EXPECT_EQ(STATERR_READ_ERROR, save.read_buffer(inverted.data(), inverted.size()));
	EXPECT_EQ("low is above high", save.last_error());
	EXPECT_EQ((std::vector<s64>{ 30, 20, s64(0x8000000000000001ULL) }), seen);
	low = 5;
	high = 6;
	EXPECT_EQ(STATERR_READ_ERROR, save.read_buffer(inverted.data(), inverted.size()));
	EXPECT_EQ(5, low);
	EXPECT_EQ(6, high);

	ASSERT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size()));
	EXPECT_EQ(10, low);
	EXPECT_EQ(20, high);
	EXPECT_EQ("", save.last_error());
}

// A device whose local time a state puts more than a second from the
// machine's would take a pass per second of the gap: such a state is refused.
TEST(StateChecks, ExecutingDevicesStayWithinASecondOfTheMachine)
{
	mini_machine m([] (machine_config &config, device_t &) { config.device_add("cpu", emu_test::TOY_CPU, 1'000'000); });
	m.start();
	save_manager &save = m.machine().save();
	save.allow_registration(false);
	std::vector<u8> const good = emu_test::take_state(m.machine());
	std::string cpu_local;
	for (const saved_item &entry : saved_items(save))
		if (entry.name.ends_with("/:cpu/0/m_localtime.seconds"))
			cpu_local = entry.name.substr(0, entry.name.size() - std::strlen(".seconds"));
	ASSERT_FALSE(cpu_local.empty());

	// the machine's timers stay where they were, within a second of each base time
	struct time_case { attotime base; attotime local; bool loads; };
	time_case const cases[] = {
		{ attotime::zero, attotime::zero, true },
		{ attotime::zero, attotime(1, 0), true },
		{ attotime(0, 30'000'000'000'000'000), attotime::zero, true },
		{ attotime::zero, attotime(1, 1), false },
		{ attotime::zero, attotime(2, 0), false },
		{ attotime::zero, attotime(-1, 999'999'999'999'999'999), false },
		{ attotime(5, 0), attotime(3, 0), false },
		{ attotime(5, 0), attotime::zero, false },
		{ attotime(999'999'998, 0), attotime::zero, false },
	};
	for (const time_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.base.as_string()) + " and " + c.local.as_string());
		std::vector<u8> state = good;
		emu_test::poke_state(state, save, "global/0/m_basetime.attoseconds", 8, c.base.attoseconds());
		emu_test::poke_state(state, save, "global/0/m_basetime.seconds", 4, c.base.seconds());
		emu_test::poke_state(state, save, cpu_local + ".attoseconds", 8, c.local.attoseconds());
		emu_test::poke_state(state, save, cpu_local + ".seconds", 4, c.local.seconds());
		if (c.loads)
		{
			EXPECT_EQ(STATERR_NONE, save.read_buffer(state.data(), state.size())) << save.last_error();
		}
		else
		{
			EXPECT_EQ(STATERR_READ_ERROR, save.read_buffer(state.data(), state.size()));
			EXPECT_EQ("Save state entry " + cpu_local + " is more than a second from global/0/m_basetime", save.last_error());
		}
	}
}

// An enabled timer fires at most once a nanosecond and is due no more than
// a second back; a timer that is off may hold anything.
TEST(StateChecks, EnabledTimersFireAheadAndNotWithoutEnd)
{
	emu_test::named_machine named("checksys");
	named.start();
	running_machine &machine = named.machine();
	emu_timer &timer = *machine.scheduler().timer_alloc(timer_expired_delegate([] (void *, s32) { }, "probe"));
	timer.adjust(attotime::from_msec(5), 0, attotime::from_msec(5));
	save_manager &save = machine.save();
	save.allow_registration(false);
	std::vector<u8> const good = emu_test::take_state(machine);

	struct row { attotime period; s32 expire_seconds; bool enabled; const char *message; };
	row const rows[] = {
		{ attotime(0, 999'999'999), 0, true, "timer/probe/0/m_period is shorter than a nanosecond" },
		{ attotime(0, 0), 0, true, "timer/probe/0/m_period is shorter than a nanosecond" },
		{ attotime(-1, 0), 0, true, "timer/probe/0/m_period is shorter than a nanosecond" },
		{ attotime::from_msec(5), -2, true, "timer/probe/0/m_expire is more than a second behind global/0/m_basetime" },
		// the next expiry would lie past the end of emulated time
		{ attotime(1, 0), 999'999'999, true, "timer/probe/0/m_expire is less than its period before the end of emulated time" },
		{ attotime(999'999'999, 0), 1, true, "timer/probe/0/m_expire is less than its period before the end of emulated time" },
		{ attotime(1, 0), 999'999'998, true, nullptr },
		{ attotime(1, 0), 999'999'999, false, nullptr },
		{ attotime(0, 1'000'000'000), 0, true, nullptr },
		{ attotime::never, 0, true, nullptr },
		{ attotime(-1, 0), -2, false, nullptr },
	};
	for (const row &c : rows)
	{
		SCOPED_TRACE(std::string(c.period.as_string()) + " from " + std::to_string(c.expire_seconds) + (c.enabled ? ", on" : ", off"));
		std::vector<u8> state = good;
		emu_test::poke_state(state, save, "timer/probe/0/m_period.attoseconds", 8, c.period.attoseconds());
		emu_test::poke_state(state, save, "timer/probe/0/m_period.seconds", 4, c.period.seconds());
		emu_test::poke_state(state, save, "timer/probe/0/m_expire.seconds", 4, c.expire_seconds);
		emu_test::poke_state(state, save, "timer/probe/0/m_enabled", 1, c.enabled ? 1 : 0);
		if (c.message)
		{
			std::vector<u8> const before = emu_test::take_state(machine);
			EXPECT_EQ(STATERR_READ_ERROR, emu_test::give_state(machine, state));
			EXPECT_EQ(std::string("Save state entry ") + c.message, save.last_error());
			EXPECT_EQ("", emu_test::differing_entries(save, before, emu_test::take_state(machine)));
		}
		else
		{
			EXPECT_EQ(STATERR_NONE, emu_test::give_state(machine, state)) << save.last_error();
		}
	}

	// an enabled byte is a bool: anything but 0 and 1 is refused before the
	// timer list sees it
	ASSERT_EQ(STATERR_NONE, emu_test::give_state(machine, good));
	for (s64 const enabled : { 2, 0x80, 0xff })
		EXPECT_EQ("", emu_test::refusal_fault(machine, good, "timer/probe/0/m_enabled", 1, enabled, 0, 1)) << enabled;
}

// Slices run up to a second past the base time, which executing devices may
// lead by a second: a base time within two seconds of never would reach it,
// where every timer is due at once.
TEST(StateChecks, BaseTimesLeaveRoomBeforeTheEndOfEmulatedTime)
{
	mini_machine m([] (machine_config &config, device_t &) { config.device_add("cpu", emu_test::TOY_CPU, 1'000'000); });
	m.start();
	running_machine &machine = m.machine();
	save_manager &save = machine.save();
	save.allow_registration(false);
	std::vector<u8> const good = emu_test::take_state(machine);
	// the device's local time, the sound's last update and every timer's
	// expiry, where a run reaching the base time holds them
	std::vector<std::string> times{ "global/0/m_basetime", "global/0/m_last_update" };
	for (const saved_item &entry : saved_items(save))
		if (entry.name.ends_with("/:cpu/0/m_localtime.seconds") || (entry.name.starts_with("timer/") && entry.name.ends_with("/m_expire.seconds")))
			times.push_back(entry.name.substr(0, entry.name.size() - std::strlen(".seconds")));
	ASSERT_GT(times.size(), 2u);

	struct row { attotime base; bool loads; };
	row const rows[] = {
		{ attotime(999'999'997, 999'999'999'999'999'999), true },
		{ attotime(999'999'998, 0), false },
		{ attotime(999'999'999, 500'000'000'000'000'000), false },
		{ attotime::never, false },
	};
	for (const row &c : rows)
	{
		SCOPED_TRACE(c.base.as_string());
		std::vector<u8> state = good;
		for (const std::string &time : times)
		{
			emu_test::poke_state(state, save, time + ".attoseconds", 8, c.base.attoseconds());
			emu_test::poke_state(state, save, time + ".seconds", 4, c.base.seconds());
		}
		std::vector<u8> const before = emu_test::take_state(machine);
		if (c.loads)
		{
			EXPECT_EQ(STATERR_NONE, emu_test::give_state(machine, state)) << save.last_error();
			continue;
		}
		EXPECT_EQ(STATERR_READ_ERROR, emu_test::give_state(machine, state));
		EXPECT_EQ("Save state entry global/0/m_basetime lies within two seconds of the end of emulated time", save.last_error());
		EXPECT_EQ("", emu_test::differing_entries(save, before, emu_test::take_state(machine)));
	}
}
