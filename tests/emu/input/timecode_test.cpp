// Input timecodes: marks asked for only while a file is written, and the
// running and total texts with and without a label, paused and with the UI's
// counter shown.
#include "emu_test_support.h"
#include "video_rig.h"

#include "input/timecode.h"
#include "ui/uimain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using emu_test::machine_access;
using emu_test::mini_machine;

namespace {

// Lets a test switch the counter that the total text asks the UI about.
class counter_ui : public ui_manager
{
public:
	using ui_manager::ui_manager;
	bool show_counter = false;
	bool show_timecode_counter() const override { return show_counter; }
};

// Owns the UI it hands to the machine as a bare pointer; ui is null until create_ui() has run.
class counter_manager : public machine_manager
{
public:
	using machine_manager::machine_manager;
	ui_manager *create_ui(running_machine &machine) override
	{
		ui = std::make_unique<counter_ui>(machine);
		return ui.get();
	}
	std::unique_ptr<counter_ui> ui;
};

// The members are built in declaration order: the manager needs the options of m_mini and the OSD,
// and the timecode needs the machine that m_mini makes with that manager. Moving a declaration
// breaks this.
class TimecodeTest : public testing::Test
{
protected:
	TimecodeTest()
		: m_mini([] (machine_config &, device_t &) { })
		, m_manager(m_mini.options(), m_osd)
		, m_timecode(m_mini.machine(m_manager))
	{
		m_mini.start();
		emu_test::disarm_timers(m_mini.machine());
	}

	running_machine &machine() { return m_mini.machine(); }
	void run_for(int seconds) { m_mini.advance(attotime::from_seconds(seconds)); }
	// Starting from "old" shows that the text is replaced, not appended to.
	std::string text() { std::string str = "old"; return m_timecode.timecode_text(str); }
	std::string total() { std::string str; return m_timecode.timecode_total_text(str); }

	mini_machine m_mini;
	emu_test::null_osd m_osd;
	counter_manager m_manager;
	input_timecode m_timecode;
};

// A mark requested while disabled is dropped, not remembered. Once set, the write flag stays until
// it is cleared by the caller.
TEST_F(TimecodeTest, MarksOnlyWhileAFileIsWritten)
{
	m_timecode.save_input_timecode();
	EXPECT_FALSE(m_timecode.get_timecode_write());
	m_timecode.set_timecode_enabled(true);
	EXPECT_TRUE(m_timecode.get_timecode_enabled());
	m_timecode.save_input_timecode();
	EXPECT_TRUE(m_timecode.get_timecode_write());
	m_timecode.set_timecode_write(false);
	EXPECT_FALSE(m_timecode.get_timecode_write());
}

TEST_F(TimecodeTest, RunningTextShowsMinutesAndSecondsOfThePart)
{
	// In a phase other than RUNNING, such as INIT below, the text would end in "[paused]".
	machine_access::set_phase(machine(), machine_phase::RUNNING);
	EXPECT_EQ(text(), " 00:00 ");
	// 3725 s is 1 h 2 min 5 s.
	run_for(3725);
	EXPECT_EQ(text(), " 02:05 ") << "hours are not shown";

	// The part now runs from 3600, so 125 s have passed: 02:05.
	m_timecode.set_timecode_start(attotime::from_seconds(3600));
	m_timecode.set_timecode_text("INTRO");
	EXPECT_EQ(text(), " INTRO 02:05 ");

	machine_access::set_phase(machine(), machine_phase::INIT);
	EXPECT_EQ(text(), " INTRO 02:05 [paused] ");
	m_timecode.set_timecode_text("");
	EXPECT_EQ(text(), " 02:05 [paused] ");
}

TEST_F(TimecodeTest, TotalCountsTheCurrentPartOnlyWhileTheCounterShows)
{
	EXPECT_EQ(total(), "TOTAL 00:00 ");
	m_timecode.add_to_total_time(attotime::from_seconds(70));
	m_timecode.add_to_total_time(attotime::from_seconds(3600 + 5));
	run_for(20);
	// 70 + 3605 = 3675 s, which is 01:15 past the hour. The 20 s just run are left out until the
	// counter shows, then 3695 s gives 01:35.
	EXPECT_EQ(total(), "TOTAL 01:15 ");
	m_manager.ui->show_counter = true;
	EXPECT_EQ(total(), "TOTAL 01:35 ");

	// Adding never saturates the total at 1000000000 s, so the current part no longer adds to it
	// and the text reads 46:40.
	m_timecode.add_to_total_time(attotime::never);
	EXPECT_EQ(total(), util::string_format("TOTAL %02d:%02d ", (1000000000 / 60) % 60, 1000000000 % 60));
}

// The same rules hold through the video manager, whose calls act on the object that timecode()
// returns.
TEST(Timecode, HeldByTheVideoManager)
{
	emu_test::video_rig rig([] (machine_config &, device_t &) { });
	rig.start();
	video_manager &video = rig.video();
	video.save_input_timecode();
	EXPECT_FALSE(video.timecode().get_timecode_write());
	video.timecode().set_timecode_enabled(true);
	video.save_input_timecode();
	EXPECT_TRUE(video.timecode().get_timecode_write());
	video.timecode().set_timecode_text("PART");
	std::string text;
	EXPECT_EQ(" PART 00:00 ", video.timecode_text(text));
	EXPECT_EQ("TOTAL 00:00 ", video.timecode_total_text(text));
}

} // anonymous namespace
