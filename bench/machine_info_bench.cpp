// The facts of every ZN system's configuration, beside building that
// configuration and its port list alone; the UI's selection files: a
// favourites file of 1,000 records loaded, and one favourite added and
// removed (each a save through replacing_file), beside reading the same lines
// with emu_file::gets and writing the same bytes through replacing_file; a
// 2 MB folder of category INI files indexed, beside reading its lines.
#include "ui/info.h"
#include "ui/inifile.h"
#include "ui/moptions.h"

#include "device/device.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/ioport.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/replacefile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Both paths point at one folder, so managers built from these options work on a fixture's
// temporary files and not on the user's own.
struct folder_options : ui_options
{
	explicit folder_options(const std::string &folder)
	{
		set_value("ui_path", folder, 151);
		set_value("categorypath", folder, 151);
	}
};

std::string make_folder(const char *prefix)
{
	// mkdtemp overwrites the six X characters in place, so it needs the writable buffer that
	// data() gives. The string returned is then the real folder name, and the caller has to remove
	// the folder.
	std::string pattern = std::string(std::filesystem::temp_directory_path()) + '/' + prefix + ".XXXXXX";
	if (!mkdtemp(pattern.data()))
		std::abort();
	return pattern;
}

// real systems of the list, the placeholder left out
std::vector<const game_driver *> systems()
{
	std::vector<const game_driver *> result;
	for (std::size_t i = 0; i < driver_list::total(); ++i)
	{
		// The pointers refer to entries of the driver list itself, so they stay usable after the
		// vector that carried them is gone.
		if (driver_list::driver(i).name[0] != '_')
			result.push_back(&driver_list::driver(i));
	}
	return result;
}

struct favorites_fixture
{
	// folder has to be declared before options, whose initialiser reads it.
	std::string folder = make_folder("vexo-favbench");
	folder_options options{ folder };
	std::string file_text;

	favorites_fixture()
	{
		std::vector<const game_driver *> const list = systems();
		favorite_manager favorites(options);
		// build the file in memory, then write it once
		std::string text = "[ROOT_FOLDER]\n[Favorite]\n\n";
		// The first pass over the list gives one record per system, and the remaining indices give
		// software records. With 300 systems, i = 300 wraps to list[0] and becomes item300 with
		// parent6 and list0. The modulo needs at least one system in the list.
		for (int i = 0; i < 1000; ++i)
		{
			game_driver const &system = *list[i % list.size()];
			if (i < int(list.size()))
			{
				text += std::string(system.name) + '\n' + system.type.fullname() + "\n\n\n\n0\n\n" + system.name + "\n\n\n\n1\n\n\n\n1\n";
				continue;
			}
			std::string const item = "item" + std::to_string(i);
			text += item + "\nSoftware title " + std::to_string(i) + "\nparent" + std::to_string(i % 7) + "\n1998\nSome Publisher\n0\ncart\n"
					+ system.name + "\nlist" + std::to_string(i % 5) + "\ncart_if\ncartridge\n0\nParent title\nInsert the cartridge\ncartridge\n1\n";
		}
		// The temporary stream is destroyed at the end of the statement, which flushes and closes
		// the file before the next manager opens it.
		std::ofstream(folder + '/' + favorite_manager::FAVORITE_FILENAME, std::ios::binary) << text;
		// the text as the program writes it: the records in its order
		favorite_manager loaded(options);
		loaded.save_favorites();
		// Binary mode keeps the bytes exactly as saved, so the write benchmark can put the same
		// content back without changing what the load benchmark reads.
		std::ifstream in(folder + '/' + favorite_manager::FAVORITE_FILENAME, std::ios::binary);
		file_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	~favorites_fixture() { std::filesystem::remove_all(folder); }

	static favorites_fixture &instance()
	{
		// Built on the first call and destroyed at program exit. The benchmarks call this before
		// their timed loops, so the setup isn't measured.
		static favorites_fixture fixture;
		return fixture;
	}
};

void BM_FavoritesLoad(benchmark::State &state)
{
	favorites_fixture &fixture = favorites_fixture::instance();
	for (auto _ : state)
	{
		// Construction does the loading, so a new manager is needed in each pass. Its destruction
		// is timed as well.
		favorite_manager favorites(fixture.options);
		benchmark::DoNotOptimize(&favorites);
	}
}
BENCHMARK(BM_FavoritesLoad)->Unit(benchmark::kMicrosecond);

void BM_FavoritesReadLinesAlone(benchmark::State &state)
{
	favorites_fixture &fixture = favorites_fixture::instance();
	char buffer[1024];
	for (auto _ : state)
	{
		// The file is reopened in each pass, so the baseline includes the cost of opening, as the
		// load does.
		emu_file file(fixture.folder, OPEN_FLAG_READ);
		if (file.open(favorite_manager::FAVORITE_FILENAME) != osd_file::error::NONE)
			std::abort();
		std::size_t lines = 0;
		while (file.gets(buffer, sizeof(buffer)))
			++lines;
		benchmark::DoNotOptimize(lines);
	}
}
BENCHMARK(BM_FavoritesReadLinesAlone)->Unit(benchmark::kMicrosecond);

// one addition and one removal, each saving the file
void BM_FavoritesAddAndRemove(benchmark::State &state)
{
	favorites_fixture &fixture = favorites_fixture::instance();
	favorite_manager favorites(fixture.options);
	ui_software_info info;
	info.short_name = "added";
	info.long_name = "Added item";
	info.part_name = "cart";
	// The pointer outlives the temporary vector because it points into the driver list.
	info.driver = systems().front();
	info.list_name = "list0";
	for (auto _ : state)
	{
		// The pair leaves the favourites as they were, so each pass starts from the same number of
		// records. The short name differs from the generated ones, which all start with "item".
		favorites.add_favorite_software(info);
		favorites.remove_favorite_software(info);
	}
}
BENCHMARK(BM_FavoritesAddAndRemove)->Unit(benchmark::kMicrosecond);

void BM_FavoritesWriteBytesAlone(benchmark::State &state)
{
	favorites_fixture &fixture = favorites_fixture::instance();
	std::string const &text = fixture.file_text;
	for (auto _ : state)
	{
		// Two saves per pass, to match the one addition and one removal of the benchmark above.
		for (int save = 0; save < 2; ++save)
		{
			replacing_file out(fixture.folder.c_str());
			if (out.open(favorite_manager::FAVORITE_FILENAME) != osd_file::error::NONE)
				std::abort();
			out.file().write(text.data(), u32(text.size()));
			if (!out.commit())
				std::abort();
		}
	}
}
BENCHMARK(BM_FavoritesWriteBytesAlone)->Unit(benchmark::kMicrosecond);


// 16 files of 128 KiB: sections of 40 system names, comments among them
struct category_fixture
{
	std::string folder = make_folder("vexo-catbench");
	folder_options options{ folder };
	// Kept so that the plain reading benchmark opens the same files that the index covers.
	std::vector<std::string> names;

	category_fixture()
	{
		std::vector<const game_driver *> const list = systems();
		// Runs on through sections and files, so the names continue where the last section stopped
		// and wrap at the end of the list.
		std::size_t next = 0;
		for (int file = 0; file < 16; ++file)
		{
			std::string text = "[FOLDER_SETTINGS]\nRootFolderIcon mame\nSubFolderIcon folder\n\n";
			// The size is tested between sections only, so a file ends with a complete section and
			// slightly over 128 KiB.
			for (int section = 0; text.size() < 128 * 1024; ++section)
			{
				text += "[Category " + std::to_string(section) + " of file " + std::to_string(file) + "]\n";
				for (int line = 0; line < 40; ++line)
					text += (line % 10 == 9) ? std::string(";a comment line\n") : (std::string(list[next++ % list.size()]->name) + '\n');
				text += '\n';
			}
			std::string const name = "cat" + std::to_string(file) + ".ini";
			std::ofstream(folder + '/' + name, std::ios::binary) << text;
			names.push_back(name);
		}
	}
	~category_fixture() { std::filesystem::remove_all(folder); }

	static category_fixture &instance()
	{
		static category_fixture fixture;
		return fixture;
	}
};

void BM_CategoryIndex(benchmark::State &state)
{
	category_fixture &fixture = category_fixture::instance();
	for (auto _ : state)
	{
		// The index is rebuilt from the folder in each pass, and reading file_count() keeps the
		// result in use.
		inifile_manager index(fixture.options);
		benchmark::DoNotOptimize(index.file_count());
	}
}
BENCHMARK(BM_CategoryIndex)->Unit(benchmark::kMicrosecond);

void BM_CategoryReadLinesAlone(benchmark::State &state)
{
	category_fixture &fixture = category_fixture::instance();
	char buffer[256];
	for (auto _ : state)
	{
		std::size_t lines = 0;
		for (const std::string &name : fixture.names)
		{
			emu_file file(fixture.folder, OPEN_FLAG_READ);
			if (file.open(name) != osd_file::error::NONE)
				std::abort();
			while (file.gets(buffer, sizeof(buffer)))
				++lines;
		}
		benchmark::DoNotOptimize(lines);
	}
}
BENCHMARK(BM_CategoryReadLinesAlone)->Unit(benchmark::kMicrosecond);

// The facts of every ZN system from its configuration and the port list the
// caller holds, beside building that configuration and port list alone.
std::vector<const game_driver *> zn_systems()
{
	std::vector<const game_driver *> result;
	for (const game_driver *system : systems())
	{
		// Systems are chosen by the source path in their type record, so a new driver file whose
		// path contains this text joins the measurement by itself.
		if (std::string_view(system->type.source()).find("drivers/zn") != std::string_view::npos)
			result.push_back(system);
	}
	return result;
}

// The flag is resolved at compile time, so the two benchmarks differ by the info block alone.
// Subtracting their times gives the cost of the facts.
template <bool WithInfo>
void static_info_pass(benchmark::State &state)
{
	std::vector<const game_driver *> const list = zn_systems();
	emu_options options;
	ui_options ui;
	for (auto _ : state)
	{
		for (const game_driver *system : list)
		{
			// The configuration comes first because its device tree supplies the ports, and the
			// facts need both. All three are rebuilt for each system, so nothing carries over to
			// the next one.
			machine_config const config(*system, options);
			ioport_list ports;
			std::string errors;
			for (device_t &device : device_iterator(config.root_device()))
				ports.append(device, errors);
			if constexpr (WithInfo)
			{
				ui::machine_static_info const info(ui, config, ports);
				benchmark::DoNotOptimize(info.status_color());
			}
			benchmark::DoNotOptimize(ports.size());
		}
	}
	// One pass covers the whole list, so divide the reported time by this count to get the time
	// per system.
	state.counters["systems"] = double(list.size());
}

void BM_MachineStaticInfoZn(benchmark::State &state) { static_info_pass<true>(state); }
BENCHMARK(BM_MachineStaticInfoZn)->Unit(benchmark::kMillisecond);

void BM_MachineConfigAndPortsAloneZn(benchmark::State &state) { static_info_pass<false>(state); }
BENCHMARK(BM_MachineConfigAndPortsAloneZn)->Unit(benchmark::kMillisecond);

} // anonymous namespace
