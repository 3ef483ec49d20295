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

#include "emuopts.h"
#include "machine.h"
#include "mconfig.h"
#include "render.h"
#include "softlist.h"
#include "softlist_dev.h"

#include "osdfile.h"

#include "test_tempdir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

// uitape's frames after a warm-up, its three decks playing, without a menu
// (0; the in-game handler shows the decks' status lines) or with the tape
// menu open on the second deck (1). The frames stay inside the tape, so the
// decks play to the last one.
void BM_TapeMenuFrames(benchmark::State &state)
{
	constexpr int WARM_UP = 30, FRAMES = 5000;
	const bool with_menu = state.range(0) != 0;
	const std::string &tape = bench_tape();
	for (auto _ : state)
	{
		ui_test::ui_run run("uitape");
		std::chrono::steady_clock::time_point start;
		double seconds = 0.0;
		run.run([&] (running_machine &machine, int frame) {
			if (frame == 1)
			{
				for (const char *tag : { "cass1", "cass2", "cass3" })
					if (dynamic_cast<cassette_image_device &>(*machine.root_device().subdevice(tag)).load(tape) != image_init_result::PASS)
						state.SkipWithError("the bench tape did not load");
				if (with_menu)
				{
					auto *const second = dynamic_cast<cassette_image_device *>(machine.root_device().subdevice("cass2"));
					run.ui().show_menu();
					ui::menu::stack_push<ui::menu_tape_control>(run.ui(), machine.render().ui_container(), second);
				}
			}
			if (frame == WARM_UP)
				start = std::chrono::steady_clock::now();
			if (frame == WARM_UP + FRAMES)
			{
				seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
				ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
				if (with_menu != (dynamic_cast<ui::menu_tape_control *>(top) != nullptr))
					state.SkipWithError("the tape menu is not where the run put it");
				machine.schedule_exit();
			}
		});
		state.SetIterationTime(seconds);
		state.counters["frames_per_second"] = (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
	}
}
BENCHMARK(BM_TapeMenuFrames)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // anonymous namespace
