// The media menus' listings beside the plain work they stand for, in the
// same run: the software list menu over a parsed 5,000-item list against a
// stable sort of its entries by the menu's own comparison, and the file
// selector over a 5,000-file folder against listing the folder and sorting
// the names.
#include "ui_fixture.h"

#include "ui/filesel.h"
#include "ui/menu.h"
#include "ui/swlist.h"
#include "ui/ui.h"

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
#include <cstdio>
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

} // anonymous namespace
