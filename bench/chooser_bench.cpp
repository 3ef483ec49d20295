// The software chooser's list and search over 5,000 records: a keystroke
// (rescoring and reordering the search list and taking the rows shown, and
// the same through the menu rebuilding its rows) against a plain loop
// scoring the same case-folded keys with the edit distance and
// stable-sorting them, and the list's building over 5,000
// items and 5,000 media files, its availability pass against a plain pass
// through an unordered set. Then the system chooser: a keystroke over the
// program's systems (ranking them and rebuilding the rows) against a plain
// loop scoring the same keys and stable-sorting them, and coh1002m's frames
// under the chooser opened from the main menu against the same run without.
#include "ui_frames.h"

#include "ui/mainmenu.h"
#include "ui/selgame.h"
#include "ui/selmenu.h"
#include "ui/selsoft.h"
#include "ui/syslist.h"
#include "ui/ui.h"

#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "osdoptions.h"
#include "render/render.h"

#include "corefile.h"
#include "corestr.h"
#include "osdfile.h"
#include "unicode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {
namespace chooser_bench {

using ui::menu_select_software;

constexpr int ITEMS = 5000;
constexpr int FILES = 5000;

const char *const WORDS[] = {
		"Super", "Space", "Puzzle", "Quest", "Kid", "Blast", "Racer", "World", "Dragon", "Star",
		"Castle", "Ninja", "Golf", "Soccer", "Tennis", "Mystic", "Thunder", "Zone", "Legend", "Force" };
const char *const REGIONS[] = { "", " (Japan)", " (Europe)", " (USA)", " (Alt)" };

// "uimedia_orig" of 5,000 items, every fourth a clone of the item before,
// and its folder of 5,000 media files along "rompath": half of them items,
// half other names
struct software_folders
{
	std::string root;

	software_folders()
	{
		namespace fs = std::filesystem;
		root = (fs::temp_directory_path() / ("vexo_chooser_bench_" + std::to_string(::getpid()))).string();
		fs::create_directories(root + "/hash");
		fs::create_directories(root + "/roms/uimedia_orig");
		std::ofstream list(root + "/hash/uimedia_orig.xml");
		list << "<?xml version=\"1.0\"?>\n<softwarelist name=\"uimedia_orig\" description=\"Bench Carts\">\n";
		std::string parent;
		for (int i = 0; i < ITEMS; ++i)
		{
			const std::string name = "sw" + std::to_string(i);
			list << "\t<software name=\"" << name << '"';
			if ((i % 4) == 3)
				list << " cloneof=\"" << parent << '"';
			else
				parent = name;
			list << ">\n\t\t<description>" << WORDS[(i * 7) % 20] << ' ' << WORDS[(i / 20) % 20] << ' ' << (i % 97)
					<< REGIONS[i % 5] << "</description>\n\t\t<year>" << (1980 + (i % 20)) << "</year>\n\t\t<publisher>Maker "
					<< (i % 50) << "</publisher>\n\t\t<part name=\"cart\" interface=\"testcart\"/>\n\t</software>\n";
		}
		list << "</softwarelist>\n";
		for (int i = 0; i < FILES; ++i)
			std::ofstream(root + "/roms/uimedia_orig/" + ((i % 2) ? "other" + std::to_string(i) : "SW" + std::to_string(i)) + ".zip");
	}
	~software_folders() { std::filesystem::remove_all(root); }

	std::string rompath() const { return root + "/roms"; }

	void set(emu_options &options) const
	{
		options.set_value(OPTION_HASHPATH, root + "/hash", OPTION_PRIORITY_CMDLINE);
		options.set_value(OPTION_MEDIAPATH, rompath(), OPTION_PRIORITY_CMDLINE);
	}
};

const software_folders &folders()
{
	static const software_folders made;
	return made;
}

const game_driver &uimedia()
{
	return driver_list::driver(driver_list::find("uimedia"));
}

std::vector<ui_software_info> &built_items()
{
	static std::vector<ui_software_info> items = []
	{
		std::vector<ui_software_info> result;
		emu_options options;
		folders().set(options);
		ui::software_filter_data values;
		menu_select_software::build_software_list(uimedia(), options, result, values);
		return result;
	}();
	return items;
}

std::u32string search_key(const std::string &text)
{
	return ustr_from_utf8(normalize_unicode(text, unicode_normalization_form::D, true));
}

// what a user types, one keystroke after another
const char *const TYPED[] = { "s", "su", "sup", "supe", "super", "super ", "super s", "super st", "p", "pu", "puz", "sw12", "sw123" };

using rows = std::vector<const ui_software_info *>;

void chooser_keystroke(const std::vector<ui_software_info> &items, std::vector<menu_select_software::search_item> &search, const char *text, rows &shown)
{
	menu_select_software::find_matches(text, items, search);
	shown.clear();
	for (const menu_select_software::search_item &item : search)
	{
		if (shown.size() >= ui::menu_select_launch::MAX_VISIBLE_SEARCH)
			break;
		shown.push_back(&item.record());
	}
}

struct plain_search
{
	std::vector<std::pair<std::u32string, std::u32string> > keys;
	std::vector<std::pair<double, std::size_t> > scored;

	explicit plain_search(const std::vector<ui_software_info> &items)
	{
		for (const ui_software_info &info : items)
			keys.emplace_back(search_key(info.short_name), search_key(info.long_name));
	}

	void keystroke(const std::vector<ui_software_info> &items, const char *text, rows &shown)
	{
		const std::u32string key = search_key(text);
		scored.clear();
		for (std::size_t i = 0; i < keys.size(); ++i)
		{
			double penalty = util::edit_distance(key, keys[i].first);
			if (penalty != 0.0)
				penalty = std::min(penalty, util::edit_distance(key, keys[i].second));
			scored.emplace_back(penalty, i);
		}
		std::stable_sort(scored.begin(), scored.end(), [] (const auto &a, const auto &b) { return a.first < b.first; });
		shown.clear();
		for (std::size_t i = 0; (i < scored.size()) && (shown.size() < ui::menu_select_launch::MAX_VISIBLE_SEARCH); ++i)
			shown.push_back(&items[scored[i].second]);
	}
};

void BM_SoftwareSearchKeystroke(benchmark::State &state)
{
	const std::vector<ui_software_info> &items = built_items();
	std::vector<menu_select_software::search_item> search;
	rows shown;
	std::size_t typed = 0;
	for (auto _ : state)
	{
		chooser_keystroke(items, search, TYPED[typed++ % std::size(TYPED)], shown);
		benchmark::DoNotOptimize(shown.data());
	}
	state.counters["records"] = double(items.size());
}
BENCHMARK(BM_SoftwareSearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_SoftwareSearchPlainLoop(benchmark::State &state)
{
	const std::vector<ui_software_info> &items = built_items();
	plain_search plain(items);
	rows shown;
	std::size_t typed = 0;
	for (auto _ : state)
	{
		plain.keystroke(items, TYPED[typed++ % std::size(TYPED)], shown);
		benchmark::DoNotOptimize(shown.data());
	}
	state.counters["records"] = double(items.size());
}
BENCHMARK(BM_SoftwareSearchPlainLoop)->Unit(benchmark::kMicrosecond);

// both in alternation over the same keystrokes, best of each
void BM_SoftwareSearchRatio(benchmark::State &state)
{
	const std::vector<ui_software_info> &items = built_items();
	std::vector<menu_select_software::search_item> search;
	plain_search plain(items);
	rows shown;
	double best_chooser = 1e9, best_plain = 1e9;
	for (auto _ : state)
	{
		for (int turn = 0; turn < 2; ++turn)
		{
			const auto start = std::chrono::steady_clock::now();
			for (const char *text : TYPED)
			{
				if (turn == 0)
					chooser_keystroke(items, search, text, shown);
				else
					plain.keystroke(items, text, shown);
				benchmark::DoNotOptimize(shown.data());
			}
			const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(std::size(TYPED));
			double &best = turn ? best_plain : best_chooser;
			best = std::min(best, seconds);
		}
	}
	state.counters["chooser_us"] = best_chooser * 1e6;
	state.counters["plain_us"] = best_plain * 1e6;
	state.counters["ratio"] = best_chooser / best_plain;
}
BENCHMARK(BM_SoftwareSearchRatio)->Iterations(20)->Unit(benchmark::kMillisecond);

// the best time per keystroke of each side over `rounds` rounds, the two
// typing the same texts in alternation
struct best_times
{
	double chooser = 1e9;
	double plain = 1e9;
};

template <std::size_t N, typename Chooser, typename Plain>
best_times alternate_keystrokes(const char *const (&typed)[N], int rounds, Chooser &&chooser, Plain &&plain)
{
	best_times best;
	for (int round = 0; round < rounds; ++round)
	{
		for (int turn = 0; turn < 2; ++turn)
		{
			const auto start = std::chrono::steady_clock::now();
			for (const char *text : typed)
			{
				if (turn == 0)
					chooser(text);
				else
					plain(text);
				benchmark::ClobberMemory();
			}
			const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(N);
			double &side = turn ? best.plain : best.chooser;
			side = std::min(side, seconds);
		}
	}
	return best;
}

// the software menu itself over the same list: the text set and the rows
// rebuilt, as the frame does when a character is typed
class keyed_software : public menu_select_software
{
public:
	using menu_select_software::menu_select_software;

	void keystroke(const char *text)
	{
		m_search_text = text;
		repopulate(reset_options::SELECT_FIRST);
	}
};

// the menu's keystroke and the plain loop in alternation, in one frame of a
// run with the menu up, best of 20 rounds
void BM_SoftwareMenuKeystrokeRatio(benchmark::State &state)
{
	best_times best;
	std::size_t records = 0;
	for (auto _ : state)
	{
		ui_test::ui_run run("uitest");
		folders().set(run.options());
		run.run([&] (running_machine &machine, int frame) {
			if (frame == 0)
			{
				run.ui().show_menu();
				ui::menu::stack_push<keyed_software>(run.ui(), machine.render().ui_container(), uimedia());
				return;
			}
			keyed_software &menu = *static_cast<keyed_software *>(ui::menu::get_global_state(machine)->stack_top());
			const std::vector<ui_software_info> &items = built_items();
			plain_search plain(items);
			records = items.size();
			rows shown;
			best = alternate_keystrokes(TYPED, 20,
					[&] (const char *text) { menu.keystroke(text); },
					[&] (const char *text) { plain.keystroke(items, text, shown); });
			machine.schedule_exit();
		});
	}
	state.counters["records"] = double(records);
	state.counters["menu_us"] = best.chooser * 1e6;
	state.counters["plain_us"] = best.plain * 1e6;
	state.counters["ratio"] = best.chooser / best.plain;
}
BENCHMARK(BM_SoftwareMenuKeystrokeRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BuildSoftwareList(benchmark::State &state)
{
	emu_options options;
	folders().set(options);
	std::vector<ui_software_info> items;
	std::size_t available = 0;
	for (auto _ : state)
	{
		ui::software_filter_data values;
		menu_select_software::build_software_list(uimedia(), options, items, values);
		available = std::count_if(items.begin(), items.end(), [] (const ui_software_info &info) { return info.available; });
	}
	state.counters["items"] = double(items.size() - 1);
	state.counters["available"] = double(available);
}
BENCHMARK(BM_BuildSoftwareList)->Unit(benchmark::kMillisecond);

// the same availability by a set of the folder's names looked up per record
void plain_availability(const std::string &rompath, std::vector<ui_software_info> &items)
{
	std::unordered_set<std::string> names;
	const osd::directory::ptr dir = osd::directory::open(rompath + "/uimedia_orig");
	for (const osd::directory::entry *entry = dir ? dir->read() : nullptr; entry; entry = dir->read())
	{
		if (entry->type == osd::directory::entry::entry_type::FILE)
		{
			std::string name = core_filename_extract_base(entry->name, true);
			names.insert(std::move(strmakelower(name)));
		}
	}
	for (std::size_t i = 1; i < items.size(); ++i)
		if ((items[i].list_name == "uimedia_orig") && names.count(items[i].short_name))
			items[i].available = true;
}

void BM_AvailabilityRatio(benchmark::State &state)
{
	std::vector<ui_software_info> items = built_items();
	const std::string rompath = folders().rompath();
	const std::vector<std::string> lists{ "uimedia_orig", "uimedia_other", "uimedia_compat" };
	double best_pass = 1e9, best_plain = 1e9;
	std::size_t marked = 0;
	for (auto _ : state)
	{
		for (int turn = 0; turn < 2; ++turn)
		{
			for (ui_software_info &info : items)
				info.available = false;
			const auto start = std::chrono::steady_clock::now();
			if (turn == 0)
				menu_select_software::mark_available(rompath.c_str(), lists, items);
			else
				plain_availability(rompath, items);
			const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
			double &best = turn ? best_plain : best_pass;
			best = std::min(best, seconds);
			marked = std::count_if(items.begin(), items.end(), [] (const ui_software_info &info) { return info.available; });
		}
	}
	state.counters["pass_ms"] = best_pass * 1e3;
	state.counters["plain_ms"] = best_plain * 1e3;
	state.counters["ratio"] = best_pass / best_plain;
	state.counters["marked"] = double(marked);
}
BENCHMARK(BM_AvailabilityRatio)->Iterations(20)->Unit(benchmark::kMillisecond);


// the system chooser with a keystroke reachable: the text set and the rows
// rebuilt, as the frame does when a character is typed
class keyed_chooser : public ui::menu_select_game
{
public:
	using menu_select_game::menu_select_game;

	void keystroke(const char *text)
	{
		m_search_text = text;
		repopulate(reset_options::SELECT_FIRST);
	}
};

// the same ranking of the cache's systems by the three keys, plainly
struct plain_system_search
{
	const std::vector<ui_system_info> &systems;
	std::vector<std::pair<double, std::size_t> > scored;
	std::vector<const ui_system_info *> shown;

	explicit plain_system_search(const std::vector<ui_system_info> &s) : systems(s) { }

	void keystroke(const char *text)
	{
		const std::u32string key = search_key(text);
		scored.clear();
		for (std::size_t i = 0; i < systems.size(); ++i)
		{
			double score = util::edit_distance(key, systems[i].search_short_name);
			if (score != 0.0)
				score = std::min(score, util::edit_distance(key, systems[i].search_description));
			if (score != 0.0)
				score = std::min(score, util::edit_distance(key, systems[i].search_manufacturer_description));
			scored.emplace_back(score, i);
		}
		std::stable_sort(scored.begin(), scored.end(), [] (const auto &a, const auto &b) { return a.first < b.first; });
		shown.clear();
		for (std::size_t i = 0; (i < scored.size()) && (shown.size() < ui::menu_select_launch::MAX_VISIBLE_SEARCH); ++i)
			shown.push_back(&systems[scored[i].second]);
	}
};

const char *const SYSTEM_TYPED[] = { "t", "ts", "ts2", "c", "co", "coh", "coh1", "j", "jd", "jdr", "s", "st", "str", "sf", "sfex" };

// both in alternation in one frame of a run with the chooser up, best of 20 rounds
void BM_SystemSearchKeystrokeRatio(benchmark::State &state)
{
	best_times best;
	std::size_t systems = 0;
	for (auto _ : state)
	{
		ui_test::ui_run run("uitest");
		run.run([&] (running_machine &machine, int frame) {
			if (frame == 0)
			{
				run.ui().show_menu();
				ui::menu::stack_push<keyed_chooser>(run.ui(), machine.render().ui_container());
				return;
			}
			keyed_chooser &chooser = *static_cast<keyed_chooser *>(ui::menu::get_global_state(machine)->stack_top());
			ui::menu_select_game::persistent_data &cache = ui::menu_select_game::persistent_data::instance();
			cache.wait_available(ui::menu_select_game::persistent_data::ALL_STAGES);
			plain_system_search plain(cache.systems());
			systems = cache.systems().size();
			best = alternate_keystrokes(SYSTEM_TYPED, 20,
					[&] (const char *text) { chooser.keystroke(text); },
					[&] (const char *text) { plain.keystroke(text); });
			machine.schedule_exit();
		});
	}
	state.counters["systems"] = double(systems);
	state.counters["chooser_us"] = best.chooser * 1e6;
	state.counters["plain_us"] = best.plain * 1e6;
	state.counters["ratio"] = best.chooser / best.plain;
}
BENCHMARK(BM_SystemSearchKeystrokeRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef VEXO_UI_ZN_ROMS
// coh1002m's emulated frames per second on the test BIOS, run headless as
// the board benchmark runs it, with the main menu and the chooser its
// "Select New Machine" row opens put up before the timing, or none
double coh1002m_frames_per_second(bool chooser)
{
	return ui_bench::coh1002m_headless_frames_per_second([chooser] (ui_test::ui_run &run, running_machine &machine) {
		if (!chooser)
			return;
		render_container &container = machine.render().ui_container();
		run.ui().show_menu();
		ui::menu::stack_push<ui::menu_main>(run.ui(), container);
		ui::menu::stack_push<ui::menu_select_game>(run.ui(), container);
	});
}

void BM_SystemChooserOverCoh1002m(benchmark::State &state)
{
	double plain = 0.0, chooser = 0.0;
	for (auto _ : state)
	{
		plain = coh1002m_frames_per_second(false);
		chooser = coh1002m_frames_per_second(true);
	}
	state.counters["fps_no_menu"] = plain;
	state.counters["fps_chooser"] = chooser;
	state.counters["chooser_ratio"] = (plain > 0.0) ? chooser / plain : 0.0;
}
BENCHMARK(BM_SystemChooserOverCoh1002m)->Iterations(3)->Unit(benchmark::kMillisecond);
#endif

} // namespace chooser_bench
} // anonymous namespace
