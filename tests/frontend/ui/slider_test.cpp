// The UI manager's sliders over the fixture systems: the list each kind of
// system gets, with every id, range, default, step and display text; the
// rules of the callbacks; and the tone fixture's WAV file, measured by sox,
// under the mixer and master volume sliders.
#include "slider_fixture.h"
#include "ui_fixture.h"

#include "ui/slider.h"
#include "ui/ui.h"

#include "video/vector.h"

#include "device/device.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "sound/sound.h"
#include "video/screen.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using ui_test::ui_run;

struct slider_row
{
	int id;
	std::string title;
	int min, def, max, step;
	std::string text;
	bool operator==(const slider_row &) const = default;
};

void PrintTo(const slider_row &r, std::ostream *os)
{
	*os << "{ " << r.id << ", \"" << r.title << "\", " << r.min << ", " << r.def << ", " << r.max << ", " << r.step << ", \"" << r.text << "\" }";
}

slider_state &slider_of(const ui::menu_item &item)
{
	return *static_cast<slider_state *>(item.ref);
}

std::vector<slider_row> rows_of(running_machine &machine)
{
	std::vector<slider_row> rows;
	for (const ui::menu_item &item : vexo_ui_manager::get_slider_list())
	{
		EXPECT_EQ(ui::menu_item_type::SLIDER, item.type);
		EXPECT_EQ(0U, item.flags);
		EXPECT_TRUE(item.subtext.empty());
		slider_state &s = slider_of(item);
		EXPECT_EQ(s.description, item.text);
		std::string text;
		s.update(machine, s.arg, s.id, &text, SLIDER_UNCHANGED);
		rows.push_back({ s.id, s.description, s.min_value, s.default_value, s.max_value, s.step, text });
	}
	return rows;
}

// runs the system for one frame and hands its machine to check
void at_first_frame(const char *system, const std::function<void (ui_run &, running_machine &)> &check,
		const std::function<void (ui_run &)> &setup = nullptr)
{
	ui_run run(system);
	if (setup)
		setup(run);
	bool checked = false;
	run.run([&] (running_machine &machine, int) {
		check(run, machine);
		checked = true;
		machine.schedule_exit();
	});
	EXPECT_TRUE(checked);
}

slider_state *find_slider(int id)
{
	for (const ui::menu_item &item : vexo_ui_manager::get_slider_list())
		if (slider_of(item).id == id)
			return &slider_of(item);
	return nullptr;
}

const char *const TONE_VOLUME = "Speaker ':speaker': Tone Source ':tone' Volume";

std::vector<slider_row> screen_rows(const std::string &desc, int s, int xscale = 1000, int xoffset = 0, int yscale = 1000, int yoffset = 0)
{
	const auto text = [] (int v) { char buf[32]; std::snprintf(buf, sizeof(buf), "%.3f", v / 1000.0); return std::string(buf); };
	return {
		{ 785 + s, desc + " Brightness", 100, 1000, 2000, 10, "1.000" },
		{ 801 + s, desc + " Contrast", 100, 1000, 2000, 50, "1.000" },
		{ 817 + s, desc + " Gamma", 100, 1000, 3000, 50, "1.000" },
		{ 833 + s, desc + " Horiz Stretch", 500, xscale, 1500, 2, text(xscale) },
		{ 865 + s, desc + " Horiz Position", -500, xoffset, 500, 2, text(xoffset) },
		{ 849 + s, desc + " Vert Stretch", 500, yscale, 1500, 2, text(yscale) },
		{ 881 + s, desc + " Vert Position", -500, yoffset, 500, 2, text(yoffset) },
	};
}

std::vector<slider_row> joined(std::vector<std::vector<slider_row> > parts)
{
	std::vector<slider_row> all;
	for (auto &part : parts)
		all.insert(all.end(), part.begin(), part.end());
	return all;
}

TEST(SliderList, each_system_gets_its_sliders_in_order)
{
	const slider_row master = { 0, "Master Volume", -32, 0, 0, 1, "  0dB" };
	struct list_case
	{
		const char *system;
		const char *cheat;
		std::vector<slider_row> expected;
	};
	const list_case cases[] = {
		// one screen, nothing else: the volumes and the plain word Screen
		{ "uislider", "0", joined({ { master, { 1, TONE_VOLUME, 0, 1000, 2000, 20, "1.00" } }, screen_rows("Screen", 0) }) },
		// adjusters in port order; overclocks only with "cheat", the processors
		// first on one counter, the tone (clock 0) and the speaker left out;
		// the refresh rate first for the screen
		{ "uisliderx", "1", joined({ {
			master,
			{ 1, TONE_VOLUME, 0, 1000, 2000, 20, "1.00" },
			{ 2, "Speaker ':speaker': OKI MSM6295 ADPCM ':oki' Volume", 0, 1000, 2000, 20, "1.00" },
			{ 257, "Tone Adjust", 0, 50, 100, 1, "50%" },
			{ 258, "Gated Adjust", 10, 30, 90, 1, "30%" },
			{ 513, "Overclock CPU :maincpu", 10, 1000, 2000, 1, "100%" },
			{ 514, "Overclock CPU :subcpu", 10, 1000, 2000, 1, "100%" },
			{ 515, "Overclock :oki sound", 10, 1000, 2000, 1, "100%" },
			{ 769, "Screen Refresh Rate", -10000, 0, 10000, 1000, "60.000fps" } },
			screen_rows("Screen", 0) }) },
		{ "uisliderx", "0", joined({ {
			master,
			{ 1, TONE_VOLUME, 0, 1000, 2000, 20, "1.00" },
			{ 2, "Speaker ':speaker': OKI MSM6295 ADPCM ':oki' Volume", 0, 1000, 2000, 20, "1.00" },
			{ 257, "Tone Adjust", 0, 50, 100, 1, "50%" },
			{ 258, "Gated Adjust", 10, 30, 90, 1, "30%" } },
			screen_rows("Screen", 0) }) },
		// two screens carry their tags; the second's geometry defaults are its own
		{ "uislider2", "0", joined({ { master }, screen_rows("Screen ':screen'", 0), screen_rows("Screen ':screen2'", 1, 1250, 100, 750, -200) }) },
		// the overlay's x scale of 0 gives a stretch default of 1000; the
		// player without an overlay gets nothing
		{ "uisliderld", "0", joined({ { master }, screen_rows("Screen ':screen'", 0), screen_rows("Screen ':plainscreen'", 1), {
			{ 897, "Laserdisc ':laserdisc' Horiz Stretch", 500, 1000, 1500, 2, "0.000" },
			{ 929, "Laserdisc ':laserdisc' Horiz Position", -500, 125, 500, 2, "0.125" },
			{ 913, "Laserdisc ':laserdisc' Vert Stretch", 500, 750, 1500, 2, "0.750" },
			{ 945, "Laserdisc ':laserdisc' Vert Position", -500, -250, 500, 2, "-0.250" } } }) },
		// the vector settings once, for the first vector screen
		{ "uislidervec", "0", joined({ { master }, screen_rows("Screen ':raster'", 0), screen_rows("Screen ':vector'", 1),
			screen_rows("Screen ':vector2'", 2), {
			{ 961, "Vector Flicker", 0, 0, 1000, 10, "0.00" },
			{ 977, "Beam Width Minimum", 100, 100, 1000, 1, "1.00" },
			{ 993, "Beam Width Maximum", 100, 100, 1000, 1, "1.00" },
			{ 1009, "Beam Intensity Weight", -1000, 0, 1000, 10, "0.00" } } }) },
	};
	for (const list_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.system) + " cheat " + c.cheat);
		// the vector settings are class-wide: start from the option defaults
		vector_options::s_flicker = 0.0f;
		vector_options::s_beam_width_min = 1.0f;
		vector_options::s_beam_width_max = 1.0f;
		vector_options::s_beam_intensity_weight = 0.0f;
		at_first_frame(c.system, [&] (ui_run &, running_machine &machine) {
			EXPECT_EQ(c.expected, rows_of(machine));
		}, [&] (ui_run &run) { run.options().set_default_value(OPTION_CHEAT, c.cheat); });
	}
}

TEST(SliderRules, each_kind_applies_and_reads_back_through_its_object)
{
	at_first_frame("uisliderx", [] (ui_run &run, running_machine &machine) {
		const auto set = [&machine] (int id, s32 value, std::string *text = nullptr) {
			slider_state *const s = find_slider(id);
			EXPECT_NE(nullptr, s) << id;
			return s ? s->update(machine, s->arg, s->id, text, value) : 0;
		};
		std::string text;

		// master volume: the sound manager's attenuation reaches the host
		EXPECT_EQ(-6, set(0, -6, &text));
		EXPECT_EQ(" -6dB", text);
		EXPECT_EQ(-6, run.host().attenuation());

		// a mixer gain raised by 2 is raised by 4 more, so the coarser stored
		// gain still comes back above 1000; lowering is taken as asked
		mixer_input tone;
		ASSERT_TRUE(machine.sound().indexed_mixer_input(0, tone));
		const s32 raised = set(1, 1002, &text);
		EXPECT_GT(raised, 1000);
		EXPECT_EQ(s32(std::floor(tone.stream->user_gain(tone.inputnum) * 1000.0 + 0.5)), raised);
		EXPECT_EQ("1.00", text);
		tone.stream->set_user_gain(tone.inputnum, 1.0f);
		EXPECT_LT(set(1, 998), 1000);
		// a gain well above keeps its value within the stored precision
		EXPECT_NEAR(1500, set(1, 1500, &text), 4);
		EXPECT_EQ("1.50", text);

		// an adjuster writes the field's value
		EXPECT_EQ(75, set(257, 75, &text));
		EXPECT_EQ("75%", text);

		// overclocking scales the device's clock
		EXPECT_EQ(1500, set(513, 1500, &text));
		EXPECT_EQ("150%", text);
		EXPECT_FLOAT_EQ(1.5f, float(machine.root_device().subdevice("maincpu")->clock_scale()));
		EXPECT_EQ(10, set(515, 10, &text));
		EXPECT_EQ("  1%", text);

		// the screen's container settings
		screen_device &screen = *machine.root_device().subdevice<screen_device>("screen");
		EXPECT_EQ(1234, set(785, 1234, &text));
		EXPECT_EQ("1.234", text);
		EXPECT_FLOAT_EQ(1.234f, screen.container()->get_user_settings().m_brightness);
		EXPECT_EQ(-120, set(881, -120, &text));
		EXPECT_FLOAT_EQ(-0.12f, screen.container()->get_user_settings().m_yoffset);
		EXPECT_FLOAT_EQ(1.234f, screen.container()->get_user_settings().m_brightness);

		// the refresh rate: the text shows what the screen runs at after the
		// attosecond truncation
		EXPECT_EQ(0, set(769, SLIDER_UNCHANGED, &text));
		EXPECT_EQ("60.000fps", text);
		const s32 faster = set(769, 333, &text);
		const double rate = 1e18 / double(screen.frame_period_attoseconds());
		EXPECT_EQ(attoseconds_t(1e18 / (60.0 + 0.333)), screen.frame_period_attoseconds());
		char expected[32];
		std::snprintf(expected, sizeof(expected), "%.3ffps", rate);
		EXPECT_EQ(expected, text);
		EXPECT_EQ(s32(std::floor((rate - 60.0) * 1000.0 + 0.5)), faster);
		EXPECT_EQ(attoseconds_t(ATTOSECONDS_PER_SECOND / 60), screen.refresh_attoseconds());
	}, [] (ui_run &run) { run.options().set_default_value(OPTION_CHEAT, "1"); });
}

TEST(SliderRules, reading_changes_nothing_and_unknown_ids_or_inputs_give_zero)
{
	at_first_frame("uisliderx", [] (ui_run &run, running_machine &machine) {
		std::vector<s32> before;
		for (const ui::menu_item &item : vexo_ui_manager::get_slider_list())
		{
			slider_state &s = slider_of(item);
			before.push_back(s.update(machine, s.arg, s.id, nullptr, SLIDER_UNCHANGED));
		}
		std::vector<s32> after;
		for (const ui::menu_item &item : vexo_ui_manager::get_slider_list())
		{
			slider_state &s = slider_of(item);
			after.push_back(s.update(machine, s.arg, s.id, nullptr, SLIDER_UNCHANGED));
		}
		EXPECT_EQ(before, after);
		EXPECT_EQ(0, machine.sound().attenuation());

		// outside every range, a vector kind's unused id, a vanished mixer input
		for (const int id : { -1, 1025, 5000, 962 })
		{
			std::string text = "kept";
			EXPECT_EQ(0, run.ui().slider_changed(machine, nullptr, id, &text, 5)) << id;
			EXPECT_EQ("kept", text) << id;
		}
		std::string text = "kept";
		EXPECT_EQ(0, run.ui().slider_changed(machine, reinterpret_cast<void *>(std::uintptr_t(99)), 100, &text, 1500));
		EXPECT_EQ("kept", text);
	}, [] (ui_run &run) { run.options().set_default_value(OPTION_CHEAT, "1"); });
}

TEST(SliderRules, the_beam_widths_never_cross)
{
	vector_options::s_beam_width_min = 1.0f;
	vector_options::s_beam_width_max = 1.0f;
	at_first_frame("uislidervec", [] (ui_run &, running_machine &machine) {
		const auto set = [&machine] (int id, s32 value) {
			slider_state &s = *find_slider(id);
			return s.update(machine, s.arg, s.id, nullptr, value);
		};
		EXPECT_EQ(300, set(993, 300));
		// a minimum above the maximum stops at it
		EXPECT_EQ(300, set(977, 500));
		EXPECT_EQ(250, set(977, 250));
		// a maximum below the minimum stops at it
		EXPECT_EQ(250, set(993, 200));
		EXPECT_EQ(800, set(993, 800));
		EXPECT_FLOAT_EQ(2.5f, vector_options::s_beam_width_min);
		EXPECT_FLOAT_EQ(8.0f, vector_options::s_beam_width_max);
		std::string text;
		slider_state &flicker = *find_slider(961);
		EXPECT_EQ(370, flicker.update(machine, nullptr, 961, &text, 370));
		EXPECT_EQ("0.37", text);
		slider_state &weight = *find_slider(1009);
		EXPECT_EQ(-500, weight.update(machine, nullptr, 1009, &text, -500));
		EXPECT_EQ("-0.50", text);
	});
	vector_options::s_beam_width_min = 1.0f;
	vector_options::s_beam_width_max = 1.0f;
	vector_options::s_flicker = 0.0f;
	vector_options::s_beam_intensity_weight = 0.0f;
}

TEST(SliderRules, a_slow_screen_asked_below_one_hertz_runs_at_one)
{
	at_first_frame("uisliderslow", [] (ui_run &, running_machine &machine) {
		slider_state &refresh = *find_slider(769);
		std::string text;
		EXPECT_EQ("8.000fps", (refresh.update(machine, refresh.arg, refresh.id, &text, SLIDER_UNCHANGED), text));
		// 8 Hz - 10 Hz would be no rate at all
		EXPECT_EQ(-7000, refresh.update(machine, refresh.arg, refresh.id, &text, -10000));
		EXPECT_EQ("1.000fps", text);
		EXPECT_EQ(ATTOSECONDS_PER_SECOND, machine.root_device().subdevice<screen_device>("screen")->frame_period_attoseconds());
		EXPECT_EQ(-2000, refresh.update(machine, refresh.arg, refresh.id, &text, -2000));
		EXPECT_EQ("6.000fps", text);
	}, [] (ui_run &run) { run.options().set_default_value(OPTION_CHEAT, "1"); });
}

// the RMS level in dB of a WAV file from its second tenth of a second on
double rms_db(const std::string &wav)
{
	const std::string out = vexo_test::run_command("sox '" + wav + "' -n trim 0.2 stats 2>&1");
	const std::string key = "RMS lev dB";
	const std::size_t at = out.find(key);
	if (at == std::string::npos)
	{
		ADD_FAILURE() << out;
		return 0.0;
	}
	return std::stod(out.substr(at + key.size()));
}

TEST(SliderRules, sox_hears_the_mixer_slider_and_not_the_master_volume)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "sox is missing";
	vexo_test::temp_dir dir("sliderwav");
	// id 1 at 500, or the master volume at -6, from the first frame on
	const auto record = [&dir] (const char *name, int id, s32 value, int *attenuation) {
		ui_run run("uislider");
		const std::string wav = dir / name;
		run.options().set_default_value(OPTION_WAVWRITE, wav.c_str());
		run.run([&] (running_machine &machine, int frame) {
			if ((frame == 0) && (id >= 0))
			{
				slider_state &s = *find_slider(id);
				s.update(machine, s.arg, s.id, nullptr, value);
			}
			// what the host was told while running; stopping mutes it
			if (attenuation && (frame == 30))
				*attenuation = run.host().attenuation();
			if (frame == 60)
				machine.schedule_exit();
		});
		return wav;
	};
	const double full = rms_db(record("full.wav", -1, 0, nullptr));
	const double half = rms_db(record("half.wav", 1, 500, nullptr));
	int attenuation = 0;
	const double master = rms_db(record("master.wav", 0, -6, &attenuation));
	EXPECT_NEAR(-6.02, half - full, 0.05) << full << " " << half;
	EXPECT_NEAR(0.0, master - full, 0.01);
	EXPECT_EQ(-6, attenuation);
}

} // anonymous namespace
