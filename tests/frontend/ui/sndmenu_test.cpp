// The sound options menu over uitest, with the OS layer's options added:
// what it reads from "sound", "samplerate" and "samples", the rate row's
// arrows, the title box, the rate chosen through the selector, and what it
// writes back when it goes: only the settings the user changed.
#include "step_run.h"
#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/selector.h"
#include "ui/sndmenu.h"
#include "ui/ui.h"

#include "emuinfo.h"
#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdoptions.h"
#include "render/render.h"
#include "render/rendfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {
namespace sndmenu_checks {

using ui_test::row_texts;
using ui_test::run_step;
using ui_test::run_steps;
using ui_test::select_row;
using ui_test::selected_text;
using ui_test::stack_top;
using ui_test::ui_run;

// the priority of values read from an INI file
constexpr int INI_PRIORITY = 101;

struct settings
{
	std::string sound, samplerate, samples;
	bool operator==(const settings &) const = default;
};

struct sound_run
{
	std::vector<std::string> rows;       // text=subtext, as first shown
	u32 rate_flags = 0;
	std::vector<std::string> drawn;
	settings after;
	std::vector<int> priorities;         // of the three options after the menu went
};

std::ostream &operator<<(std::ostream &out, const settings &s)
{
	return out << "sound " << s.sound << ", samplerate " << s.samplerate << ", samples " << s.samples;
}

using sound_step = std::function<void (ui_run &, running_machine &)>;

// selects a row of the menu on top and taps a key on it
sound_step press(const char *row, ioport_type key)
{
	return [row, key] (ui_run &run, running_machine &machine) {
		ASSERT_TRUE(select_row(*stack_top(machine), row)) << row;
		run.tap(key);
	};
}

// opens the menu over options read from the main INI, runs the steps on it, closes
// it and reads the options back
sound_run run_menu(const settings &before, const std::vector<sound_step> &middle = { })
{
	ui_run run("uitest");
	osd_setup_osd_specific_emu_options(run.options());
	run.folder().write(std::string(emulator_info::get_configname()) + ".ini",
			"sound " + before.sound + "\nsamplerate " + before.samplerate + "\nsamples " + before.samples + "\n");
	sound_run result;
	std::vector<run_step> steps = {
		[&] (running_machine &machine) {
			run.ui().show_menu();
			ui::menu::stack_push<ui::menu_sound_options>(run.ui(), machine.render().ui_container());
		},
		[&] (running_machine &machine) {
			const ui::menu &m = *stack_top(machine);
			result.rows = row_texts(m, true);
			for (const ui::menu_item &item : m.items())
				if (item.text == "Sample Rate")
					result.rate_flags = item.flags;
			result.drawn = ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font());
		},
	};
	for (const sound_step &step : middle)
		steps.push_back([&run, step] (running_machine &machine) { step(run, machine); });
	steps.push_back([&] (running_machine &machine) {
		// the menu on top again, whatever the steps opened
		ASSERT_NE(nullptr, dynamic_cast<ui::menu_sound_options *>(stack_top(machine)));
		run.tap(IPT_UI_CANCEL);
	});
	steps.push_back([&] (running_machine &machine) {
		EXPECT_EQ(nullptr, stack_top(machine));
		emu_options &options = machine.options();
		result.after = { options.value(OSDOPTION_SOUND), options.value(OPTION_SAMPLERATE), options.value(OPTION_SAMPLES) };
		for (const char *name : { OSDOPTION_SOUND, OPTION_SAMPLERATE, OPTION_SAMPLES })
			result.priorities.push_back(options.get_entry(name)->priority());
	});
	run_steps(run, steps);
	return result;
}

TEST(SoundOptions, an_untouched_menu_reads_the_options_and_writes_nothing)
{
	constexpr u32 L = ui::menu::FLAG_LEFT_ARROW, R = ui::menu::FLAG_RIGHT_ARROW;
	struct read_case { settings before; const char *sound, *rate, *samples; u32 rate_flags; };
	const read_case cases[] = {
		// a module of its own, and a rate outside the table shown as 44100
		{ { "dsp", "96000", "1" }, "On", "44100", "On", L | R },
		{ { "0", "11025", "0" }, "Off", "11025", "Off", R },
		{ { "none", "48000", "1" }, "Off", "48000", "On", L },
		{ { "auto", "22050", "0" }, "On", "22050", "Off", L | R },
	};
	for (const read_case &c : cases)
	{
		SCOPED_TRACE(::testing::PrintToString(c.before));
		const sound_run r = run_menu(c.before);
		EXPECT_EQ((std::vector<std::string>{ std::string("Sound=") + c.sound, std::string("Sample Rate=") + c.rate,
				std::string("Use External Samples=") + c.samples, "Return to Machine=" }), r.rows);
		EXPECT_EQ(c.rate_flags, r.rate_flags);
		EXPECT_NE(r.drawn.end(), std::find(r.drawn.begin(), r.drawn.end(), "Sound Options"));
		EXPECT_EQ(c.before, r.after);
		EXPECT_EQ((std::vector<int>{ INI_PRIORITY, INI_PRIORITY, INI_PRIORITY }), r.priorities);
	}
}

TEST(SoundOptions, changed_settings_are_written_and_settings_changed_back_are_not)
{
	// "0" switched on is "auto"; the rate one step right; samples off
	const sound_run changed = run_menu({ "0", "44100", "1" }, {
		press("Sound", IPT_UI_SELECT), press("Sample Rate", IPT_UI_RIGHT), press("Use External Samples", IPT_UI_LEFT) });
	EXPECT_EQ((settings{ "auto", "48000", "0" }), changed.after);
	EXPECT_EQ((std::vector<int>{ OPTION_PRIORITY_CMDLINE, OPTION_PRIORITY_CMDLINE, OPTION_PRIORITY_CMDLINE }), changed.priorities);

	// each toggled and moved there and back: the module and the odd rate stay
	const sound_run back = run_menu({ "dsp", "96000", "0" }, {
		press("Sound", IPT_UI_LEFT), press("Sound", IPT_UI_RIGHT), press("Sample Rate", IPT_UI_RIGHT), press("Sample Rate", IPT_UI_LEFT),
		press("Use External Samples", IPT_UI_RIGHT), press("Use External Samples", IPT_UI_LEFT) });
	EXPECT_EQ((settings{ "dsp", "96000", "0" }), back.after);
	EXPECT_EQ((std::vector<int>{ INI_PRIORITY, INI_PRIORITY, INI_PRIORITY }), back.priorities);

	// on switched off is "none"
	const sound_run off = run_menu({ "dsp", "44100", "0" }, { press("Sound", IPT_UI_LEFT) });
	EXPECT_EQ((settings{ "none", "44100", "0" }), off.after);
}

TEST(SoundOptions, a_rate_chosen_in_the_selector_comes_back_on_the_rate_row)
{
	std::string offered, rate, selected;
	std::vector<std::string> listed;
	const sound_run r = run_menu({ "auto", "44100", "0" }, {
		press("Sample Rate", IPT_UI_SELECT),
		[&] (ui_run &run, running_machine &machine) {
			const ui::menu *const top = stack_top(machine);
			ASSERT_NE(nullptr, dynamic_cast<const ui::menu_selector *>(top));
			offered = selected_text(*top);
			listed = row_texts(*top);
			run.tap(IPT_UI_UP);
		},
		[&] (ui_run &run, running_machine &) { run.tap(IPT_UI_SELECT); },
		[&] (ui_run &, running_machine &machine) {
			const ui::menu &top = *stack_top(machine);
			selected = selected_text(top);
			for (const ui::menu_item &item : top.items())
				if (item.text == "Sample Rate")
					rate = item.subtext;
		},
	});
	EXPECT_EQ((std::vector<std::string>{ "11025", "22050", "44100", "48000", "Return to Previous Menu" }), listed);
	EXPECT_EQ("44100", offered);
	EXPECT_EQ("22050", rate);
	EXPECT_EQ("Sample Rate", selected);
	EXPECT_EQ("22050", r.after.samplerate);
}

} // namespace sndmenu_checks
} // anonymous namespace
