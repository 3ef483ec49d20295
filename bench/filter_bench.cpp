// The selection filters over the 108 ZN records and 100,000 synthetic ones
// (copies of the ZN drivers with other flags and makers), each beside the
// plain work it stands for in the same run: a simple kind against a loop
// testing the same flag bit, "Manufacturer" against comparing texts cut
// beforehand, an eight-slot custom filter against its eight sub-filters
// applied in turn, and a category filter's applies against
// std::unordered_set::find over the same drivers (its first apply, which
// loads the group, reported on its own). The ratios the filters are held to
// come from the interleaved runs, which time a pass of each side in turn
// (after an untimed pass of each) so that both see the same host; run them
// pinned to one core (taskset -c N).
#include "ui/filter.h"
#include "ui/inifile.h"
#include "ui/moptions.h"
#include "ui/utils.h"
#include "vexomain.h"

#include "device/gamedrv.h"
#include "machine/drivenum.h"
#include "machine/fileio.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// no machine manager runs here: the category filters use the index set below
vexo_machine_manager *vexo_machine_manager::m_manager = nullptr;

namespace {

using ui::machine_filter;

constexpr std::size_t SYNTHETIC_RECORDS = 100'000;

struct records_fixture
{
	records_fixture()
	{
		std::vector<const game_driver *> zn;
		for (std::size_t i = 0; i < driver_list::total(); ++i)
		{
			if (driver_list::driver(i).name[0] != '_')
				zn.push_back(&driver_list::driver(i));
		}
		for (std::size_t i = 0; i < 64; ++i)
			makers.push_back("Maker " + std::to_string(i) + ((i & 1) ? " (licensed)" : ""));
		synthetic.reserve(SYNTHETIC_RECORDS);
		u32 seed = 0x12345678;
		for (std::size_t i = 0; i < SYNTHETIC_RECORDS; ++i)
		{
			seed = seed * 1664525 + 1013904223;
			game_driver driver = *zn[i % zn.size()];
			driver.flags = machine_flags::type((seed >> 8) & 0xffff);
			driver.manufacturer = makers[(seed >> 24) % makers.size()].c_str();
			synthetic.push_back(driver);
		}
		for (const game_driver *driver : zn)
			records.emplace_back(*driver, 0, true);
		for (std::size_t i = 0; i < synthetic.size(); ++i)
			records.emplace_back(synthetic[i], 0, (i & 3) != 0);
		for (const ui_system_info &record : records)
		{
			data.add_manufacturer(record.driver->manufacturer);
			data.add_year(record.driver->year);
			cut.push_back(ui::machine_filter_data::extract_manufacturer(record.driver->manufacturer));
		}
		data.finalise();
	}

	std::vector<std::string> makers;
	std::vector<game_driver> synthetic;
	std::vector<ui_system_info> records;
	std::vector<std::string_view> cut;
	ui::machine_filter_data data;
};

records_fixture &fixture()
{
	static records_fixture instance;
	return instance;
}

template <typename Test>
void run_over_records(benchmark::State &state, Test &&test)
{
	const std::vector<ui_system_info> &records = fixture().records;
	for (auto _ : state)
	{
		std::size_t passed = 0;
		for (const ui_system_info &record : records)
			passed += test(record) ? 1 : 0;
		benchmark::DoNotOptimize(passed);
	}
	state.SetItemsProcessed(state.iterations() * records.size());
}

void apply_filter(benchmark::State &state, const machine_filter &filter)
{
	run_over_records(state, [&filter] (const ui_system_info &record) { return filter.apply(record); });
}

template <typename Test>
std::size_t count_passing(Test &&test)
{
	std::size_t passed = 0;
	for (const ui_system_info &record : fixture().records)
		passed += test(record) ? 1 : 0;
	return passed;
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	std::size_t const half = values.size() / 2;
	return (values.size() & 1) ? values[half] : ((values[half - 1] + values[half]) / 2.0);
}

// One pass of each side per iteration, in turns (the side going first
// alternates), after an untimed pass of each. The counters are each side's
// median pass in microseconds, the median of the iterations' ratios, which
// host load moving between iterations leaves alone, and the ratio of the
// two sides' fastest passes, the nearest to an idle host. Both sides must
// pass the same records.
template <typename Measured, typename Baseline>
void interleaved(benchmark::State &state, Measured &&measured, Baseline &&baseline)
{
	using clock = std::chrono::steady_clock;
	if (measured() != baseline())
	{
		state.SkipWithError("the two sides pass different records");
		return;
	}
	std::vector<double> measured_us, baseline_us, ratios;
	auto const time_pass = [] (auto &&pass)
	{
		clock::time_point const start = clock::now();
		benchmark::DoNotOptimize(pass());
		return std::chrono::duration<double, std::micro>(clock::now() - start).count();
	};
	for (auto _ : state)
	{
		double m, b;
		if (measured_us.size() & 1)
		{
			b = time_pass(baseline);
			m = time_pass(measured);
		}
		else
		{
			m = time_pass(measured);
			b = time_pass(baseline);
		}
		measured_us.push_back(m);
		baseline_us.push_back(b);
		ratios.push_back(m / b);
	}
	state.counters["measured_us"] = median(measured_us);
	state.counters["baseline_us"] = median(baseline_us);
	state.counters["ratio"] = median(ratios);
	state.counters["ratio_fastest"] = *std::min_element(measured_us.begin(), measured_us.end()) / *std::min_element(baseline_us.begin(), baseline_us.end());
	state.SetItemsProcessed(state.iterations() * fixture().records.size());
}

struct flag_kind { machine_filter::type type; u32 flag; bool set; };
constexpr flag_kind FLAG_KINDS[] = {
	{ machine_filter::WORKING, machine_flags::NOT_WORKING, false },
	{ machine_filter::NOT_WORKING, machine_flags::NOT_WORKING, true },
	{ machine_filter::MECHANICAL, machine_flags::MECHANICAL, true },
	{ machine_filter::BIOS, machine_flags::IS_BIOS_ROOT, true },
	{ machine_filter::SAVE_SUPPORTED, machine_flags::SUPPORTS_SAVE, true },
	{ machine_filter::VERTICAL_SCREEN, machine_flags::SWAP_XY, true },
	{ machine_filter::HORIZONTAL_SCREEN, machine_flags::SWAP_XY, false } };

void BM_SimpleKind(benchmark::State &state)
{
	flag_kind const &kind = FLAG_KINDS[state.range(0)];
	state.SetLabel(machine_filter::config_name(kind.type));
	apply_filter(state, *fixture().data.get_filter(kind.type));
}
BENCHMARK(BM_SimpleKind)->DenseRange(0, std::size(FLAG_KINDS) - 1);

void BM_SimpleKindPlainLoop(benchmark::State &state)
{
	flag_kind const &kind = FLAG_KINDS[state.range(0)];
	state.SetLabel(machine_filter::config_name(kind.type));
	u32 const flag = kind.flag;
	bool const set = kind.set;
	run_over_records(state, [flag, set] (const ui_system_info &record) { return ((record.driver->flags & flag) != 0) == set; });
}
BENCHMARK(BM_SimpleKindPlainLoop)->DenseRange(0, std::size(FLAG_KINDS) - 1);

void BM_Manufacturer(benchmark::State &state)
{
	machine_filter::ptr const filter = machine_filter::create(machine_filter::MANUFACTURER, fixture().data, "Maker 3", nullptr, 0);
	apply_filter(state, *filter);
}
BENCHMARK(BM_Manufacturer);

std::size_t precut_pass(std::string const &chosen)
{
	std::size_t passed = 0;
	for (std::string_view const text : fixture().cut)
		passed += (!text.empty() && (text == chosen)) ? 1 : 0;
	return passed;
}

void BM_ManufacturerPrecut(benchmark::State &state)
{
	std::string const chosen = "Maker 3";
	for (auto _ : state)
		benchmark::DoNotOptimize(precut_pass(chosen));
	state.SetItemsProcessed(state.iterations() * fixture().cut.size());
}
BENCHMARK(BM_ManufacturerPrecut);

// the filter beside the compare of pre-cut texts, in turns
void BM_ManufacturerInterleaved(benchmark::State &state)
{
	machine_filter::ptr const filter = machine_filter::create(machine_filter::MANUFACTURER, fixture().data, "Maker 3", nullptr, 0);
	std::string const chosen = "Maker 3";
	interleaved(state,
			[&filter] () { return count_passing([&filter] (const ui_system_info &record) { return filter->apply(record); }); },
			[&chosen] () { return precut_pass(chosen); });
}
BENCHMARK(BM_ManufacturerInterleaved)->Iterations(400);

// where the filter's time goes: the same compare of the pre-cut texts, but
// reaching each record's maker through its driver as the filter must
void BM_ManufacturerPrecutThroughDrivers(benchmark::State &state)
{
	const std::vector<std::string_view> &cut = fixture().cut;
	std::string_view const chosen = "Maker 3";
	run_over_records(state,
			[&cut, chosen, first = fixture().records.data()] (const ui_system_info &record)
			{
				std::string_view const text = cut[std::size_t(&record - first)];
				return (text.size() == chosen.size()) && (*record.driver->manufacturer == chosen.front()) && (text == chosen);
			});
}
BENCHMARK(BM_ManufacturerPrecutThroughDrivers);

// eight sub-filters, mostly passing so that the walk goes on
constexpr char const EIGHT_SLOTS[] =
		"Custom Filter = 8\n"
		"  Available = 1\n"
		"  Not Mechanical = 1\n"
		"  Not BIOS = 1\n"
		"  Horizontal Screen = 1\n"
		"  Manufacturer = Maker 3\n"
		"  Manufacturer = Maker 5\n"
		"  Year = 1996\n"
		"  No CHD Required = 1\n";

machine_filter::ptr read_text(const std::string &text)
{
	emu_file file(OPEN_FLAG_READ);
	if (file.open_ram(text.data(), u32(text.size())) != osd_file::error::NONE)
		std::abort();
	return machine_filter::create(file, fixture().data, 0);
}

void BM_CustomEightSlots(benchmark::State &state)
{
	machine_filter::ptr const custom = read_text(EIGHT_SLOTS);
	apply_filter(state, *custom);
}
BENCHMARK(BM_CustomEightSlots);

// the eight sub-filters, each read from its own line
struct eight_subs
{
	eight_subs()
	{
		std::string const text(EIGHT_SLOTS);
		std::size_t line = text.find('\n') + 1;
		while (line < text.size())
		{
			std::size_t const end = text.find('\n', line);
			subs.push_back(read_text(text.substr(line + 2, end - line - 2) + '\n'));
			line = end + 1;
		}
		if (subs.size() != std::size(raw))
			std::abort();
		for (std::size_t i = 0; i < subs.size(); ++i)
			raw[i] = subs[i].get();
	}

	// applied in turn, in slot order, combined as the custom filter combines them
	bool operator()(const ui_system_info &r) const
	{
		machine_filter const *const *const s = raw;
		if (!s[0]->apply(r) || !s[1]->apply(r) || !s[2]->apply(r) || !s[3]->apply(r))
			return false;
		bool const maker = s[4]->apply(r) || s[5]->apply(r);
		bool const year = s[6]->apply(r);
		return s[7]->apply(r) && maker && year;
	}

	std::vector<machine_filter::ptr> subs;
	machine_filter const *raw[8] = { };
};

void BM_CustomEightInTurn(benchmark::State &state)
{
	eight_subs const in_turn;
	run_over_records(state, in_turn);
}
BENCHMARK(BM_CustomEightInTurn);

// the custom filter beside its sub-filters applied in turn, in turns
void BM_CustomEightInterleaved(benchmark::State &state)
{
	machine_filter::ptr const custom = read_text(EIGHT_SLOTS);
	eight_subs const in_turn;
	interleaved(state,
			[&custom] () { return count_passing([&custom] (const ui_system_info &record) { return custom->apply(record); }); },
			[&in_turn] () { return count_passing(in_turn); });
}
BENCHMARK(BM_CustomEightInterleaved)->Iterations(200);

struct category_fixture
{
	category_fixture()
	{
		std::string pattern = std::string(std::filesystem::temp_directory_path()) + "/vexo-filterbench.XXXXXX";
		if (!mkdtemp(pattern.data()))
			std::abort();
		folder = pattern;
		std::ofstream out(folder + "/bench.ini");
		out << "[Group]\n";
		for (std::size_t i = 0; i < driver_list::total(); i += 2)
			out << driver_list::driver(i).name << '\n';
		out << "[Other]\njdredd\n";
		out.close();
		options.set_value("categorypath", folder, 151);
		index = std::make_unique<inifile_manager>(options);
		ui::set_filter_services(index.get(), nullptr);
		index->load_ini_category(0, 0, expected);
	}
	~category_fixture()
	{
		ui::set_filter_services(nullptr, nullptr);
		std::filesystem::remove_all(folder);
	}

	std::string folder;
	ui_options options;
	std::unique_ptr<inifile_manager> index;
	std::unordered_set<const game_driver *> expected;
};

void BM_CategoryLaterApplies(benchmark::State &state)
{
	category_fixture const cats;
	machine_filter::ptr const filter = machine_filter::create(machine_filter::CATEGORY, fixture().data, "bench.ini/Group", nullptr, 0);
	filter->apply(fixture().records.front());
	apply_filter(state, *filter);
}
BENCHMARK(BM_CategoryLaterApplies);

void BM_CategoryUnorderedSetFind(benchmark::State &state)
{
	category_fixture const cats;
	const std::unordered_set<const game_driver *> &set = cats.expected;
	run_over_records(state, [&set] (const ui_system_info &record) { return set.find(record.driver) != set.end(); });
}
BENCHMARK(BM_CategoryUnorderedSetFind);

// a new filter each time: the group read from its file, then one apply
void BM_CategoryFirstApply(benchmark::State &state)
{
	category_fixture const cats;
	const ui_system_info &record = fixture().records.front();
	for (auto _ : state)
	{
		machine_filter::ptr const filter = machine_filter::create(machine_filter::CATEGORY, fixture().data, "bench.ini/Group", nullptr, 0);
		benchmark::DoNotOptimize(filter->apply(record));
	}
}
BENCHMARK(BM_CategoryFirstApply);

} // anonymous namespace
