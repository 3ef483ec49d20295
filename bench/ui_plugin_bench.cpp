// The plugin menus' costs: coh1002m's frames with a 200-row plugin menu open
// beside the same run without a menu, and one rebuild of that menu (the Lua
// populate function and the rows) on its own; coh1002m's frames with the DAT
// view open on a data plugin's 100 KB text beside the same run without it.
#include "ui_fixture.h"
#include "ui_frames.h"

#include "ui/datmenu.h"
#include "ui/export.h"
#include "ui/menu.h"
#include "ui/pluginopt.h"
#include "ui/ui.h"

#include "infoxml.h"
#include "luaengine.h"
#include "vexomain.h"

#include "input/inputtype.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendersw.h"

#include "osdoptions.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// the plugins on, with this boot.lua in "pluginspath"
void start_plugin(ui_test::ui_run &run, const char *boot)
{
	run.options().set_value(OPTION_PLUGINS, "1", OPTION_PRIORITY_CMDLINE);
	std::ofstream(run.folder().file("boot.lua")) << boot;
	vexo_machine_manager::instance()->start_luaengine();
}

// "bench", a menu of 200 rows
void start_bench_plugin(ui_test::ui_run &run)
{
	start_plugin(run,
			"local rows = {}\n"
			"for i = 1, 200 do rows[i] = { 'Row ' .. i, tostring(i * 3), (i % 2 == 0) and 'lr' or 'r' } end\n"
			"emu.register_menu(function(index, event) return false end, function() return rows end, 'bench')\n");
}

// a data plugin with two kinds for every entry, the first a text of 100 KB
void start_data_plugin(ui_test::ui_run &run)
{
	start_plugin(run,
			"local line = 'Line of information about the system, with words to wrap across the panel.\\n'\n"
			"local text = string.rep(line, (100 * 1024 + #line - 1) // #line)\n"
			"emu.register_callback(function(entry) return { 'History', 'Story' } end, 'data_list')\n"
			"emu.register_callback(function(i) return 'rev ' .. i end, 'data_version')\n"
			"emu.register_callback(function(i) return (i == 0) and text or 'story text' end, 'data')\n");
}

void push_bench_menu(ui_test::ui_run &run, running_machine &machine)
{
	std::string name("bench");
	run.ui().show_menu();
	ui::menu::stack_push<ui::menu_plugin_opt>(run.ui(), machine.render().ui_container(), name.data());
}

#ifdef VEXO_UI_ZN_ROMS
// coh1002m on the test BIOS drawn by the software renderer each frame, timed
// after a warm-up, without a menu (0) or with the plugin menu open (1)
void BM_PluginMenuFrames(benchmark::State &state)
{
	constexpr int FRAMES = 240;
	const bool with_menu = state.range(0) != 0;
	for (auto _ : state)
	{
		double const seconds = ui_bench::coh1002m_drawn_seconds(FRAMES,
			[with_menu] (ui_test::ui_run &run, running_machine &machine) {
				if (with_menu)
					push_bench_menu(run, machine);
			},
			[] (ui_test::ui_run &run) { start_bench_plugin(run); });
		state.SetIterationTime(seconds);
		state.counters["frames_per_second"] = (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
	}
}
BENCHMARK(BM_PluginMenuFrames)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void push_dat_view(ui_test::ui_run &run, running_machine &machine)
{
	run.ui().show_menu();
	ui::menu::stack_push<ui::menu_dats_view>(run.ui(), machine.render().ui_container(), static_cast<const game_driver *>(nullptr));
}

// coh1002m's frames per second without a menu and with the DAT view of the
// running system open on the 100 KB text, one run of each in every
// iteration, their rates summed over the iterations: headless as the board
// benchmark runs it (0) or drawn by the software renderer (1)
void BM_DatViewFrames(benchmark::State &state)
{
	constexpr int FRAMES = 240;
	const bool drawn = state.range(0) != 0;
	double plain = 0.0, dats = 0.0;
	for (auto _ : state)
	{
		for (const bool with_view : { false, true })
		{
			const auto open = [with_view] (ui_test::ui_run &run, running_machine &machine) {
				if (with_view)
					push_dat_view(run, machine);
			};
			const auto prepare = [] (ui_test::ui_run &run) { start_data_plugin(run); };
			double rate = 0.0;
			if (drawn)
			{
				const double seconds = ui_bench::coh1002m_drawn_seconds(FRAMES, open, prepare);
				rate = (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
			}
			else
				rate = ui_bench::coh1002m_headless_frames_per_second(open, prepare);
			(with_view ? dats : plain) += rate;
		}
	}
	const double runs = double(state.iterations());
	state.counters["fps_no_menu"] = plain / runs;
	state.counters["fps_dat_view"] = dats / runs;
	state.counters["dat_view_ratio"] = (plain > 0.0) ? dats / plain : 0.0;
}
BENCHMARK(BM_DatViewFrames)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
#endif

// one rebuild of the 200-row menu: the populate function run and the rows made
void BM_PluginMenuRebuild(benchmark::State &state)
{
	ui_test::ui_run run("uitest");
	start_bench_plugin(run);
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 1)
		{
			push_bench_menu(run, machine);
			ui::menu &menu = *ui::menu::get_global_state(machine)->stack_top();
			for (auto _ : state)
			{
				menu.repopulate(ui::menu::reset_options::REMEMBER_REF);
				benchmark::DoNotOptimize(menu.items().size());
			}
			machine.schedule_exit();
		}
	});
}
BENCHMARK(BM_PluginMenuRebuild)->Unit(benchmark::kMicrosecond);

// The XML export of every system with devices: through the export menu (1),
// timed from its select key to the frame that shows its saved message, which
// includes a frame or two of uitest, against the description writer with a
// filter taking every system writing the same file (0).
void BM_ExportEverySystem(benchmark::State &state)
{
	const bool through_menu = state.range(0) != 0;
	ui_test::ui_run run("uitest");
	const std::string folder = run.folder().file("ui");
	std::filesystem::create_directories(folder);
	std::chrono::steady_clock::time_point start;
	bool timing = false;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 1)
		{
			run.ui().options().set_value("ui_path", folder, OPTION_PRIORITY_CMDLINE);
			if (!through_menu)
			{
				for (auto _ : state)
				{
					const auto begin = std::chrono::steady_clock::now();
					std::ofstream out(folder + "/exported.xml", std::ios::out | std::ios::trunc);
					info_xml_creator(machine.options(), true).output(out, [] (const char *, bool &) { return true; }, true);
					out.close();
					state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
				}
				machine.schedule_exit();
				return;
			}
			std::vector<const game_driver *> every;
			for (std::size_t i = 0; i < driver_list::total(); ++i)
				every.push_back(&driver_list::driver(i));
			run.ui().show_menu();
			ui::menu::stack_push<ui::menu_export>(run.ui(), machine.render().ui_container(), std::move(every));
		}
		if ((frame < 2) || !through_menu || ((frame % 2) != 0))
			return;
		if (timing && vexo_ui_manager::messagebox_poptext.empty())
			return;
		if (timing)
		{
			state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
			std::filesystem::remove(folder + "/exported.xml");
			timing = false;
		}
		if (!state.KeepRunning())
		{
			machine.schedule_exit();
			return;
		}
		ui::menu::get_global_state(machine)->stack_top()->set_selected_index(0);
		vexo_ui_manager::messagebox_poptext.clear();
		run.tap(IPT_UI_SELECT);
		timing = true;
		start = std::chrono::steady_clock::now();
	});
}
BENCHMARK(BM_ExportEverySystem)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // anonymous namespace
