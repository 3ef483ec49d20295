// The system list cache and availability: the caching thread from its start
// to the last stage beside the same steps run inline, and that span split
// into the thread's creation, its steps and the waiter's wake-up; the
// ROM-folder scan over 5,000 entries beside a plain walk of them; the audit
// menu's ALL over zipped sets of the ZN systems beside the same audit_media
// calls made directly (systems per second); and coh1002m's frames per second
// under the simple chooser beside the same run without a menu.
#include "ui_fixture.h"
#include "ui_frames.h"

#include "ui/auditmenu.h"
#include "ui/menu.h"
#include "ui/moptions.h"
#include "ui/simplesel.h"
#include "ui/syslist.h"
#include "ui/ui.h"

#include "audit.h"
#include "device/gamedrv.h"
#include "input/inputtype.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "render/render.h"
#include "render/rendersw.h"

#include "osdoptions.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using cache = ui::menu_select_game::persistent_data;

struct persistent_data_bench
{
	static std::unique_ptr<cache> make() { return std::unique_ptr<cache>(new cache()); }
	static void build_inline(cache &data) { data.do_cache_data(); }
};

namespace {

// from the start of the work to the last stage seen, the instance made
// before and destroyed after the clock
void BM_SystemListCacheThread(benchmark::State &state)
{
	for (auto _ : state)
	{
		std::unique_ptr<cache> data = persistent_data_bench::make();
		const auto start = std::chrono::steady_clock::now();
		data->start_caching();
		data->wait_available(cache::ALL_STAGES);
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
		benchmark::DoNotOptimize(data->systems().data());
	}
}
BENCHMARK(BM_SystemListCacheThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SystemListCacheInline(benchmark::State &state)
{
	for (auto _ : state)
	{
		std::unique_ptr<cache> data = persistent_data_bench::make();
		const auto start = std::chrono::steady_clock::now();
		persistent_data_bench::build_inline(*data);
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
		benchmark::DoNotOptimize(data->systems().data());
	}
}
BENCHMARK(BM_SystemListCacheInline)->UseManualTime()->Unit(benchmark::kMicrosecond);

// where the caching thread's time goes: the same steps on a thread started
// as the cache starts its own, timed from the start to the thread's first
// statement (the host's thread creation), through the steps, and from the
// last stage to the waiter running again (the wake-up); the whole span is
// the iteration's time
void BM_SystemListCacheThreadParts(benchmark::State &state)
{
	using clock = std::chrono::steady_clock;
	double spawn = 0.0, steps = 0.0, wake = 0.0;
	for (auto _ : state)
	{
		std::unique_ptr<cache> data = persistent_data_bench::make();
		clock::time_point entered, finished;
		std::mutex lock;
		std::condition_variable signal;
		bool done = false;
		const clock::time_point start = clock::now();
		std::thread worker([&] {
			entered = clock::now();
			persistent_data_bench::build_inline(*data);
			finished = clock::now();
			{
				std::lock_guard<std::mutex> guard(lock);
				done = true;
			}
			signal.notify_all();
		});
		{
			std::unique_lock<std::mutex> guard(lock);
			signal.wait(guard, [&done] { return done; });
		}
		const clock::time_point woken = clock::now();
		worker.join();
		spawn += std::chrono::duration<double>(entered - start).count();
		steps += std::chrono::duration<double>(finished - entered).count();
		wake += std::chrono::duration<double>(woken - finished).count();
		state.SetIterationTime(std::chrono::duration<double>(woken - start).count());
	}
	const double iterations = double(state.iterations());
	state.counters["spawn_us"] = spawn * 1e6 / iterations;
	state.counters["steps_us"] = steps * 1e6 / iterations;
	state.counters["wake_us"] = wake * 1e6 / iterations;
}
BENCHMARK(BM_SystemListCacheThreadParts)->UseManualTime()->Unit(benchmark::kMicrosecond);


// a folder of 5,000 entries, the ZN systems' sets among them
struct rom_folder
{
	static constexpr int ENTRIES = 5000;
	std::string path;

	rom_folder()
	{
		path = (std::filesystem::temp_directory_path() / ("vexo_syslist_bench_" + std::to_string(::getpid()))).string();
		std::filesystem::create_directories(path);
		int made = 0;
		for (std::size_t i = 0; (i < driver_list::total()) && (made < ENTRIES / 2); ++i, ++made)
			std::ofstream(path + "/" + driver_list::driver(i).name + ".zip");
		for (; made < ENTRIES; ++made)
			std::ofstream(path + "/other" + std::to_string(made) + ".zip");
	}
	~rom_folder() { std::filesystem::remove_all(path); }
};

void BM_BuildAvailableList(benchmark::State &state)
{
	static rom_folder folder;
	emu_options options;
	options.set_value(OPTION_MEDIAPATH, folder.path, OPTION_PRIORITY_CMDLINE);
	ui_options uioptions;
	cache::instance().wait_available(cache::SORTED_LIST_READY);
	for (auto _ : state)
		ui::menu_select_game::build_available_list(options, uioptions);
	state.counters["entries"] = rom_folder::ENTRIES;
}
BENCHMARK(BM_BuildAvailableList)->Unit(benchmark::kMicrosecond);

void BM_WalkRomFolder(benchmark::State &state)
{
	static rom_folder folder;
	std::size_t entries = 0;
	for (auto _ : state)
	{
		file_enumerator path(folder.path.c_str());
		for (const osd::directory::entry *dir = path.next(); dir; dir = path.next())
			entries += dir->name[0] ? 1 : 0;
	}
	benchmark::DoNotOptimize(entries);
}
BENCHMARK(BM_WalkRomFolder)->Unit(benchmark::kMicrosecond);


// a zip of one byte-long member per ZN system, so that every set is found
// and every file in it looked for
struct zipped_sets
{
	std::string path;
	std::vector<std::string> names;

	zipped_sets()
	{
		path = (std::filesystem::temp_directory_path() / ("vexo_syslist_sets_" + std::to_string(::getpid()))).string();
		std::filesystem::create_directories(path + "/staging");
		std::ofstream(path + "/staging/x.bin") << 'x';
		for (std::size_t i = 0; i < driver_list::total(); ++i)
		{
			const game_driver &driver = driver_list::driver(i);
			if (!std::strstr(driver.type.source(), "drivers/zn"))
				continue;
			names.push_back(driver.name);
			const std::string command = "cd '" + path + "/staging' && zip -q '" + path + "/" + driver.name + ".zip' x.bin";
			if (std::system(command.c_str()) != 0)
				names.clear();
		}
		std::filesystem::remove_all(path + "/staging");

		// the first audit of a run also pays for the code and tables it
		// touches first; no benchmark times it
		if (!names.empty())
			audit_directly();
	}
	~zipped_sets() { std::filesystem::remove_all(path); }

	// every system audited along the sets' folder as the menu's ALL does,
	// without the menu; returns the seconds of the walk and its calls, and
	// gives in *whole those with the options made and the walk's
	// configurations freed, which the menu's audit does as well
	double audit_directly(std::size_t *audited = nullptr, double *whole = nullptr) const
	{
		using clock = std::chrono::steady_clock;
		const clock::time_point made = clock::now();
		double seconds = 0.0;
		{
			emu_options options;
			options.set_value(OPTION_MEDIAPATH, path, OPTION_PRIORITY_CMDLINE);
			const clock::time_point start = clock::now();
			driver_enumerator enumerator(options);
			media_auditor auditor(enumerator);
			while (enumerator.next())
			{
				benchmark::DoNotOptimize(auditor.audit_media(util::hash_collection::HASH_TYPES_CRC));
				if (audited)
					++*audited;
			}
			seconds = std::chrono::duration<double>(clock::now() - start).count();
		}
		if (whole)
			*whole += std::chrono::duration<double>(clock::now() - made).count();
		util::archive_file::cache_clear();
		return seconds;
	}

	static zipped_sets &instance() { static zipped_sets sets; return sets; }
};

// the menu's ALL over the sets in a fresh run of the UI test machine, from
// the confirmation to the menu gone (the available-systems file written);
// adds the frames the UI loop ran meanwhile
double audit_menu_seconds(const zipped_sets &sets, std::vector<ui_system_info> &list, int &frames)
{
	double seconds = 0.0;
	ui_test::ui_run run("uitest");
	run.options().set_value(OPTION_MEDIAPATH, sets.path, OPTION_PRIORITY_CMDLINE);
	const std::string uifolder = run.folder() / "ui";
	std::chrono::steady_clock::time_point start;
	run.run([&] (running_machine &machine, int frame) {
		ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		if (frame == 0)
		{
			run.key_of(IPT_UI_SELECT);
			run.ui().options().set_value("ui_path", uifolder, OPTION_PRIORITY_CMDLINE);
			run.ui().show_menu();
			ui::menu::stack_push<ui::menu_audit>(run.ui(), machine.render().ui_container(), list, ui::menu_audit::mode::ALL);
		}
		else if (frame == 4)
		{
			run.tap(IPT_UI_SELECT);
			start = std::chrono::steady_clock::now();
		}
		else if ((frame > 4) && !dynamic_cast<ui::menu_audit *>(top))
		{
			seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
			frames += frame - 4;
			machine.schedule_exit();
		}
	});
	util::archive_file::cache_clear();
	return seconds;
}

void BM_AuditMenuAll(benchmark::State &state)
{
	zipped_sets &sets = zipped_sets::instance();
	if (sets.names.empty())
	{
		state.SkipWithError("no sets (zip missing?)");
		return;
	}
	// copied whole, search keys and all, once the keys are done
	cache::instance().wait_available(cache::ALL_STAGES);
	std::vector<ui_system_info> list = cache::instance().systems();
	// the first menu run also makes the UI folder and meets the audit on a
	// thread of its own for the first time; like the direct audits' first
	// run, it is not timed
	int frames = 0;
	audit_menu_seconds(sets, list, frames);
	frames = 0;
	double seconds = 0.0, direct = 0.0, whole = 0.0;
	std::vector<double> ratios;
	bool menu_first = false;
	for (auto _ : state)
	{
		// the same audits made directly, in the same iteration, so that
		// the ratio sees the same state of the host; which goes first
		// changes each round
		double round_direct = 0.0, round_menu = 0.0;
		if (menu_first)
			round_menu = audit_menu_seconds(sets, list, frames);
		round_direct = sets.audit_directly(nullptr, &whole);
		if (!menu_first)
			round_menu = audit_menu_seconds(sets, list, frames);
		menu_first = !menu_first;
		direct += round_direct;
		seconds += round_menu;
		ratios.push_back(round_menu / round_direct);
	}
	// one round's file write or a neighbour's burst weighs on one ratio
	std::sort(ratios.begin(), ratios.end());
	state.counters["ratio_median"] = ratios[ratios.size() / 2];
	state.counters["ratio_least"] = ratios.front();
	state.counters["ratio_most"] = ratios.back();
	state.counters["systems/s"] = benchmark::Counter(double(list.size()) * double(state.iterations()) / seconds);
	state.counters["audit_s"] = seconds / double(state.iterations());
	state.counters["direct_s"] = direct / double(state.iterations());
	state.counters["ratio"] = seconds / direct;
	// against the direct walk with its options and its freeing counted
	state.counters["direct_whole_s"] = whole / double(state.iterations());
	state.counters["ratio_whole"] = seconds / whole;
	// the audit's time is counted in whole frames of the UI loop
	state.counters["frames"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_AuditMenuAll)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_AuditMediaDirect(benchmark::State &state)
{
	zipped_sets &sets = zipped_sets::instance();
	if (sets.names.empty())
	{
		state.SkipWithError("no sets (zip missing?)");
		return;
	}
	std::size_t audited = 0;
	double seconds = 0.0;
	for (auto _ : state)
		seconds += sets.audit_directly(&audited);
	state.counters["systems/s"] = benchmark::Counter(double(audited) / seconds);
	state.counters["audit_s"] = seconds / double(state.iterations());
}
BENCHMARK(BM_AuditMediaDirect)->Unit(benchmark::kMillisecond)->Iterations(3);


#ifdef VEXO_UI_ZN_ROMS
// coh1002m on the test BIOS with the window drawn into 640 x 480 by the
// software renderer, timed after a warm-up, without a menu or under the
// simple chooser over the test set's folder
double coh1002m_frames_per_second(bool chooser)
{
	constexpr int FRAMES = 300;
	double const seconds = ui_bench::coh1002m_drawn_seconds(FRAMES, [chooser] (ui_test::ui_run &run, running_machine &machine) {
		if (!chooser)
			return;
		run.ui().show_menu();
		ui::menu::stack_push<ui::simple_menu_select_game>(run.ui(), machine.render().ui_container(), nullptr);
	});
	return (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
}

void BM_SimpleChooserOverCoh1002m(benchmark::State &state)
{
	double plain = 0.0, chooser = 0.0;
	for (auto _ : state)
	{
		plain = coh1002m_frames_per_second(false);
		chooser = coh1002m_frames_per_second(true);
	}
	state.counters["fps_no_menu"] = plain;
	state.counters["fps_simple_chooser"] = chooser;
	state.counters["chooser_ratio"] = (plain > 0.0) ? chooser / plain : 0.0;
}
BENCHMARK(BM_SimpleChooserOverCoh1002m)->Iterations(3)->Unit(benchmark::kMillisecond);
#endif

} // anonymous namespace
