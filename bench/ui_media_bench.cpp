// The media menus' listings beside the plain work they stand for, in the
// same run: the software list menu over a parsed 5,000-item list against a
// stable sort of its entries by the menu's own comparison, and the file
// selector over a 5,000-file folder against listing the folder and sorting
// the names. Then the tape menu, rebuilt every frame, over "uitape" (the toy
// processor and three playing decks) against the same frames without it.
#include "ui_fixture.h"

#include "ui/filesel.h"
#include "ui/menu.h"
#include "ui/swlist.h"
#include "ui/tapectrl.h"
#include "ui/ui.h"

#include "imagedev/cassette.h"

#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"
#include "render/render.h"

#include "osdfile.h"

#include "test_tempdir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <time.h>

namespace {

constexpr int COUNT = 5000;

// runs body once the media fixture is running under the UI, its original
// list read from folder
void with_media(const std::string &hashpath, const std::function<void (ui_test::ui_run &, running_machine &)> &body)
{
	ui_test::ui_run run("uimedia");
	run.options().set_default_value(OPTION_HASHPATH, hashpath.c_str());
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 1)
		{
			body(run, machine);
			machine.schedule_exit();
		}
	});
}

// a list of COUNT items in an order unlike their names' order, with
// descriptions in mixed case
const vexo_test::temp_dir &big_list()
{
	static const vexo_test::temp_dir folder("mediabench");
	static const bool written = [] {
		std::ofstream out(folder.path() + "/uimedia_orig.xml");
		out << "<?xml version=\"1.0\"?>\n<softwarelist name=\"uimedia_orig\" description=\"Big\">\n";
		for (int i = 0; i < COUNT; ++i)
		{
			const unsigned key = (unsigned(i) * 2654435761U) % 1000003U;
			char name[32];
			std::snprintf(name, sizeof(name), "%c%06u", char(((key & 1) ? 'A' : 'a') + (key % 26)), key);
			out << "\t<software name=\"" << name << "\">\n\t\t<description>" << ((i & 1) ? "Title " : "title ") << name
					<< "</description>\n\t\t<year>1990</year>\n\t\t<publisher>Bench</publisher>\n"
					<< "\t\t<part name=\"cart\" interface=\"testcart\"/>\n\t</software>\n";
		}
		out << "</softwarelist>\n";
		return true;
	}();
	(void)written;
	return folder;
}

void BM_SoftwareListPopulate(benchmark::State &state)
{
	with_media(big_list().path(), [&] (ui_test::ui_run &run, running_machine &machine) {
		software_list_device *const list = software_list_device::find_by_name(machine.config(), "uimedia_orig");
		list->parse();
		std::string name;
		ui::menu_software_list menu(run.ui(), machine.render().ui_container(), list, "testcart", name);
		for (auto _ : state)
		{
			menu.repopulate(ui::menu::reset_options::SELECT_FIRST);
			benchmark::DoNotOptimize(menu.items().data());
		}
		state.SetItemsProcessed(state.iterations() * COUNT);
	});
}
BENCHMARK(BM_SoftwareListPopulate)->Unit(benchmark::kMicrosecond);

void BM_SoftwareListStableSortReference(benchmark::State &state)
{
	with_media(big_list().path(), [&] (ui_test::ui_run &, running_machine &machine) {
		software_list_device *const list = software_list_device::find_by_name(machine.config(), "uimedia_orig");
		std::vector<ui::menu_software_list::entry_info> source;
		for (const software_info &item : list->items())
			source.push_back({ item.short_name(), item.long_name() });
		for (auto _ : state)
		{
			std::vector<ui::menu_software_list::entry_info> entries(source);
			std::stable_sort(entries.begin(), entries.end(), [] (const auto &a, const auto &b) {
				return ui::menu_software_list::compare_entries(a, b, true) < 0;
			});
			benchmark::DoNotOptimize(entries.data());
		}
		state.SetItemsProcessed(state.iterations() * COUNT);
	});
}
BENCHMARK(BM_SoftwareListStableSortReference)->Unit(benchmark::kMicrosecond);

const vexo_test::temp_dir &big_folder()
{
	static const vexo_test::temp_dir folder("mediafiles");
	static const bool written = [] {
		for (int i = 0; i < COUNT; ++i)
		{
			const unsigned key = (unsigned(i) * 2654435761U) % 1000003U;
			char name[32];
			std::snprintf(name, sizeof(name), "/%c%06u.img", char(((key & 1) ? 'A' : 'a') + (key % 26)), key);
			std::ofstream(folder.path() + name).put('x');
		}
		return true;
	}();
	(void)written;
	return folder;
}

void BM_FileSelectorPopulate(benchmark::State &state)
{
	const std::string path = big_folder().path();
	with_media(big_list().path(), [&] (ui_test::ui_run &run, running_machine &machine) {
		std::string directory = path;
		std::string file;
		ui::menu_file_selector::result result = ui::menu_file_selector::result::NO_CHOICE;
		ui::menu_file_selector menu(run.ui(), machine.render().ui_container(), nullptr, directory, file, true, true, true, result);
		for (auto _ : state)
		{
			menu.repopulate(ui::menu::reset_options::SELECT_FIRST);
			benchmark::DoNotOptimize(menu.items().data());
		}
		state.SetItemsProcessed(state.iterations() * COUNT);
	});
}
BENCHMARK(BM_FileSelectorPopulate)->Unit(benchmark::kMicrosecond);

void BM_FileSelectorListSortReference(benchmark::State &state)
{
	const std::string path = big_folder().path();
	for (auto _ : state)
	{
		std::vector<std::string> names;
		osd::directory::ptr dir = osd::directory::open(path);
		while (const osd::directory::entry *const entry = dir->read())
			names.emplace_back(entry->name);
		std::sort(names.begin(), names.end());
		benchmark::DoNotOptimize(names.data());
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_FileSelectorListSortReference)->Unit(benchmark::kMicrosecond);

// a 95.7-second tape made by sox, shared by the decks
const std::string &bench_tape()
{
	static const vexo_test::temp_dir folder("tapebench");
	static const std::string path = [] {
		const std::string tape = folder.file("t.wav");
		// the scratch folder's name holds no quote
		const std::string command = "sox -n -r 22050 -c 1 -b 16 '" + tape + "' synth 95.7 sine 440";
		if (std::system(command.c_str()) != 0)
			std::fprintf(stderr, "sox failed: %s\n", command.c_str());
		return tape;
	}();
	return path;
}

// seconds of the calling thread's processor time; the emulation and the UI
// both run on it, so other work on the machine does not count
double thread_seconds()
{
	timespec now{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + (double(now.tv_nsec) * 1e-9);
}

// uitape's frames per second after a warm-up, its three decks playing,
// without a menu (the in-game handler shows the decks' status lines) or with
// the tape menu open on the second deck; 0 when the run went wrong. The
// frames stay inside the tape, so the decks play to the last one.
double tape_frames_per_second(bool with_menu)
{
	constexpr int WARM_UP = 30, FRAMES = 5000;
	const std::string &tape = bench_tape();
	ui_test::ui_run run("uitape");
	bool ok = true;
	double start = 0.0, seconds = 0.0;
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 1)
		{
			for (const char *tag : { "cass1", "cass2", "cass3" })
				ok = ok && (dynamic_cast<cassette_image_device &>(*machine.root_device().subdevice(tag)).load(tape) == image_init_result::PASS);
			if (with_menu)
			{
				auto *const second = dynamic_cast<cassette_image_device *>(machine.root_device().subdevice("cass2"));
				run.ui().show_menu();
				ui::menu::stack_push<ui::menu_tape_control>(run.ui(), machine.render().ui_container(), second);
			}
		}
		if (frame == WARM_UP)
			start = thread_seconds();
		if (frame == WARM_UP + FRAMES)
		{
			seconds = thread_seconds() - start;
			ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
			ok = ok && (with_menu == (dynamic_cast<ui::menu_tape_control *>(top) != nullptr));
			machine.schedule_exit();
		}
	});
	return (ok && (seconds > 0.0)) ? double(FRAMES) / seconds : 0.0;
}

// the two runs in turns, so that both see the same machine. The counters:
// the best frame rate of each (the run least disturbed by other work), the
// menu's cost in per cent of the best rate without it, and the median of
// each pair's cost
void BM_TapeMenuFrames(benchmark::State &state)
{
	constexpr int PAIRS = 15;
	std::vector<double> without, with, cost;
	for (auto _ : state)
	{
		for (int i = 0; i < PAIRS; ++i)
		{
			without.push_back(tape_frames_per_second(false));
			with.push_back(tape_frames_per_second(true));
			if ((without.back() == 0.0) || (with.back() == 0.0))
			{
				state.SkipWithError("a tape run went wrong (the tape, its loading or the menu)");
				return;
			}
			cost.push_back(100.0 * (1.0 - (with.back() / without.back())));
		}
	}
	if (cost.empty())
		return;
	const double best_without = *std::max_element(without.begin(), without.end());
	const double best_with = *std::max_element(with.begin(), with.end());
	std::sort(cost.begin(), cost.end());
	state.counters["frames_per_second_without"] = best_without;
	state.counters["frames_per_second_with_menu"] = best_with;
	state.counters["menu_cost_percent"] = 100.0 * (1.0 - (best_with / best_without));
	state.counters["menu_cost_percent_median"] = cost[cost.size() / 2];
}
BENCHMARK(BM_TapeMenuFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

} // anonymous namespace
