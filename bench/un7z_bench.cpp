// 7-Zip reader: LZMA decoding speed of one large entry, and name and CRC
// searches in an archive of thousands of entries.

#include "un7z.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using util::archive_file;

// Times the 7-Zip reader on two archives that the 7zz command builds in a temporary directory. The
// first benchmark to ask for the fixtures builds them, outside its timed loop, and later ones
// share them until exit. The decoding benchmark opens, searches and decompresses one 32 MiB entry
// from an emptied cache, while the search benchmarks open an archive of 5000 small entries once
// and time the lookups alone. If a command fails, the benchmarks skip themselves with an error.
bool run(const std::string &command)
{
	return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void write_file(const fs::path &path, const std::string &data)
{
	fs::create_directories(path.parent_path());
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(data.data(), std::streamsize(data.size()));
}

// Archives made once per run with 7zz and removed at exit.
class fixtures
{
public:
	static constexpr std::size_t LARGE_SIZE = std::size_t(32) << 20;
	static constexpr int ENTRY_DIRS = 20;
	static constexpr int ENTRIES_PER_DIR = 250;

	static fixtures &get()
	{
		static fixtures s_fixtures;
		return s_fixtures;
	}

	bool ok() const { return m_ok; }
	const std::string &large() const { return m_large; }
	const std::string &many() const { return m_many; }
	const std::vector<std::string> &names() const { return m_names; }

	~fixtures()
	{
		archive_file::cache_clear();
		std::error_code ec;
		if (!m_root.empty())
			fs::remove_all(m_root, ec);
	}

private:
	fixtures()
	{
		std::string pattern = (fs::temp_directory_path() / "un7z_bench_XXXXXX").string();
		// mkdtemp rewrites the X's in place, so the pattern has to be a mutable string. On failure
		// the root stays empty and m_ok false: the benchmarks skip and the destructor removes
		// nothing.
		if (!mkdtemp(pattern.data()))
			return;
		m_root = pattern;

		// text with numbers and stretches of noise: neither trivial nor random
		std::mt19937 gen(7);
		std::string data;
		data.reserve(LARGE_SIZE);
		while (data.size() < LARGE_SIZE)
		{
			// One piece in eight on average is 64 bytes of noise, the rest are text records; the
			// fixed seed gives the same data on every run.
			const unsigned kind = gen() % 8;
			if (kind == 0)
			{
				for (int i = 0; i < 64; ++i)
					data += char(gen());
			}
			else
			{
				data += "record " + std::to_string(gen() % 100000) + " value " + std::to_string(gen() % 1000) + " status ok\n";
			}
		}
		// The last piece can overshoot, so the data is cut to exactly the size of the decoding
		// buffer.
		data.resize(LARGE_SIZE);
		write_file(m_root / "large" / "large.bin", data);
		m_large = (m_root / "large.7z").string();
		// Archiving "." from inside the directory stores the entry as plain large.bin, the full
		// name the decoding benchmark searches for.
		m_ok = run("cd " + (m_root / "large").string() + " && 7zz a -bd -mmt=1 -m0=LZMA -mx=3 " + m_large + " .");

		for (int d = 0; d < ENTRY_DIRS; ++d)
		{
			for (int f = 0; f < ENTRIES_PER_DIR; ++f)
			{
				// For d = 3 and f = 17 the name is set3/rom17.bin. Each file holds its own name,
				// so no two have the same contents.
				const std::string name = "set" + std::to_string(d) + "/rom" + std::to_string(f) + ".bin";
				write_file(m_root / "many" / name, name);
				m_names.push_back(name);
			}
		}
		m_many = (m_root / "many.7z").string();
		m_ok = m_ok && run("cd " + (m_root / "many").string() + " && 7zz a -bd " + m_many + " .");
	}

	fs::path m_root;
	bool m_ok = false;
	std::string m_large;
	std::string m_many;
	std::vector<std::string> m_names;
};


// Every iteration decodes the block again: the cache is emptied first.
void BM_Un7zLzmaDecode(benchmark::State &state)
{
	fixtures &f = fixtures::get();
	if (!f.ok())
	{
		state.SkipWithError("7zz could not make the fixtures");
		return;
	}
	std::vector<char> buffer(fixtures::LARGE_SIZE);
	for (auto _ : state)
	{
		archive_file::cache_clear();
		archive_file::ptr archive;
		if ((archive_file::open_7z(f.large(), archive) != archive_file::error::NONE) || (archive->search("large.bin", false) < 0) ||
				(archive->decompress(buffer.data(), u32(buffer.size())) != archive_file::error::NONE))
		{
			state.SkipWithError("decoding failed");
			return;
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(fixtures::LARGE_SIZE));
}
BENCHMARK(BM_Un7zLzmaDecode)->Unit(benchmark::kMillisecond);


template <typename Search>
void run_searches(benchmark::State &state, Search &&search)
{
	fixtures &f = fixtures::get();
	if (!f.ok())
	{
		state.SkipWithError("7zz could not make the fixtures");
		return;
	}
	archive_file::ptr archive;
	if (archive_file::open_7z(f.many(), archive) != archive_file::error::NONE)
	{
		state.SkipWithError("open failed");
		return;
	}
	const std::vector<std::string> &names = f.names();
	std::size_t i = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(search(*archive, names[i]));
		// 7919 shares no factor with the 5000 names, so the steps 0, 2919, 838 and on reach each
		// name once before one repeats, without following the order of the list.
		i = (i + 7919) % names.size();
	}
	state.SetItemsProcessed(s64(state.iterations()));
}

void BM_Un7zSearchName(benchmark::State &state)
{
	run_searches(state, [] (archive_file &a, const std::string &name) { return a.search(name, false); });
}
BENCHMARK(BM_Un7zSearchName);

void BM_Un7zSearchPartialPath(benchmark::State &state)
{
	// Cuts set3/rom17.bin to rom17.bin, a name found in all 20 directories; the cut is timed
	// together with the search.
	run_searches(state, [] (archive_file &a, const std::string &name) { return a.search(name.substr(name.find('/') + 1), true); });
}
BENCHMARK(BM_Un7zSearchPartialPath);

void BM_Un7zSearchCrcAndName(benchmark::State &state)
{
	run_searches(state, [] (archive_file &a, const std::string &name) { return a.search(0x12345678, name, false); });
}
BENCHMARK(BM_Un7zSearchCrcAndName);

// The same lookup done by walking the entries, for comparison.
void BM_Un7zWalkForName(benchmark::State &state)
{
	run_searches(state, [] (archive_file &a, const std::string &name)
	{
		for (int i = a.first_file(); i >= 0; i = a.next_file())
			if (a.current_name() == name)
				return i;
		return -1;
	});
}
BENCHMARK(BM_Un7zWalkForName);

} // anonymous namespace
