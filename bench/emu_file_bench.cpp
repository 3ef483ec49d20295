// Locating a set's files by CRC along a three-element ROM path, as ROM loading
// does: through emu_file (plain candidates tried and failed first, then the
// archive standing in for the set folder) against the same searches made
// directly on the cached archive.
#include "machine/fileio.h"

#include "archive.h"
#include "hashing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using util::archive_file;

constexpr int SET_FILES = 100;

struct set_file
{
	std::string name;
	u32 crc;
};

// ROM path r1;r2;r3 with a ZIP set and a 7-Zip set in r1, made once per run
// by zip and 7zz, removed at exit.
class bench_sets
{
public:
	bench_sets()
	{
		const char *const base = std::getenv("TMPDIR");
		std::string pattern = std::string((base && *base) ? base : "/tmp") + "/emufilebench-XXXXXX";
		if (!::mkdtemp(pattern.data()))
			return;
		m_dir = pattern;
		std::filesystem::create_directories(m_dir + "/stage");
		for (const char *const element : { "/r1", "/r2", "/r3" })
			std::filesystem::create_directories(m_dir + element);

		std::string names;
		for (int i = 0; i < SET_FILES; ++i)
		{
			char name[32];
			std::snprintf(name, sizeof(name), "rom%03d.bin", i);
			std::string const data = "contents of " + std::string(name) + std::string(std::size_t(i) * 7, char('a' + i % 26));
			std::ofstream(m_dir + "/stage/" + name, std::ios::binary) << data;
			util::crc32_creator crc;
			crc.append(data.data(), data.size());
			m_files.push_back({ name, crc.finish() });
			names += std::string(" ") + name;
		}
		std::string const stage = "cd '" + m_dir + "/stage' && ";
		m_ready = (std::system((stage + "zip -q -X ../r1/zipset.zip" + names).c_str()) == 0)
				&& (std::system((stage + "7zz a -bd -bso0 -bsp0 ../r1/sevenset.7z" + names).c_str()) == 0);
	}

	~bench_sets()
	{
		archive_file::cache_clear();
		std::error_code ec;
		if (!m_dir.empty())
			std::filesystem::remove_all(m_dir, ec);
	}

	bool ready() const { return m_ready; }
	std::string rompath() const { return m_dir + "/r1;" + m_dir + "/r2;" + m_dir + "/r3"; }
	std::string path(const char *name) const { return m_dir + "/" + name; }
	const std::vector<set_file> &files() const { return m_files; }

private:
	std::string m_dir;
	std::vector<set_file> m_files;
	bool m_ready = false;
};

const bench_sets &sets()
{
	static const bench_sets s_sets;
	return s_sets;
}

void open_by_crc(benchmark::State &state, const char *setname)
{
	if (!sets().ready())
	{
		state.SkipWithError("could not build the sets");
		return;
	}
	std::string const rompath = sets().rompath();
	for (auto _ : state)
	{
		for (const set_file &file : sets().files())
		{
			emu_file rom(rompath, setname, OPEN_FLAG_READ | OPEN_FLAG_NO_PRELOAD);
			rom.set_restrict_to_mediapath(1);
			if (rom.open(file.name, file.crc) != osd_file::error::NONE)
			{
				state.SkipWithError("a file was not found");
				return;
			}
			benchmark::DoNotOptimize(rom.size());
		}
	}
	state.SetItemsProcessed(state.iterations() * SET_FILES);
}

// The archive work of the same lookups: the archives emu_file opens on its
// way, each from the cache, and a search by CRC in the one that holds the set.
void search_by_crc(benchmark::State &state, const std::vector<std::string> &missing, const char *archivename, archive_file::error (*open)(const std::string &, archive_file::ptr &))
{
	if (!sets().ready())
	{
		state.SkipWithError("could not build the sets");
		return;
	}
	std::string const path = sets().path(archivename);
	for (auto _ : state)
	{
		for (const set_file &file : sets().files())
		{
			for (const std::string &name : missing)
			{
				archive_file::ptr absent;
				if (archive_file::open_zip(name, absent) == archive_file::error::NONE)
				{
					state.SkipWithError("an archive that should be missing opened");
					return;
				}
			}
			archive_file::ptr archive;
			if ((open(path, archive) != archive_file::error::NONE) || (archive->search(file.crc) < 0))
			{
				state.SkipWithError("a file was not found");
				return;
			}
			benchmark::DoNotOptimize(archive->current_uncompressed_length());
		}
	}
	state.SetItemsProcessed(state.iterations() * SET_FILES);
}

void BM_EmuFileOpenByCrcZip(benchmark::State &state) { open_by_crc(state, "zipset"); }
void BM_EmuFileOpenByCrc7z(benchmark::State &state) { open_by_crc(state, "sevenset"); }
void BM_ArchiveSearchByCrcZip(benchmark::State &state) { search_by_crc(state, { }, "r1/zipset.zip", &archive_file::open_zip); }
// a 7-Zip set is looked for as a ZIP first
void BM_ArchiveSearchByCrc7z(benchmark::State &state) { search_by_crc(state, { sets().path("r1/sevenset.zip") }, "r1/sevenset.7z", &archive_file::open_7z); }
BENCHMARK(BM_EmuFileOpenByCrcZip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveSearchByCrcZip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmuFileOpenByCrc7z)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveSearchByCrc7z)->Unit(benchmark::kMicrosecond);

} // anonymous namespace
