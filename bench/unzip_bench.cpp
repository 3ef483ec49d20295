// ZIP reading: inflate and LZMA throughput of one large entry, and searches
// in an archive of thousands of entries (the pattern of locating a set's ROMs).
#include "unzip.h"

#include "coretypes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using util::archive_file;

// Measures ZIP reading on three archives that a generated Python script writes to a temporary
// directory on first use. Two hold the same 32 MiB of text, one deflated and one LZMA-compressed,
// and are opened, searched and decompressed in each iteration. The third holds 5000 tiny entries,
// for searches by CRC and name on one open archive and for reopening before each search. Where the
// script did not succeed, the benchmarks report an error and return before their loop.
constexpr int LARGE_SIZE = 32 << 20;
// Both the script and the reopening benchmark use this count, so the names asked for and the names
// written have to agree on it.
constexpr int MANY_ENTRIES = 5'000;

// Archives written once per run by Python's zipfile, removed at exit.
class bench_archives
{
public:
	bench_archives()
	{
		const char *const base = std::getenv("TMPDIR");
		std::string pattern = std::string((base && *base) ? base : "/tmp") + "/unzipbench-XXXXXX";
		if (!::mkdtemp(pattern.data()))
			return;
		m_dir = pattern;
		// The text is 5,592,405 words of 2 to 9 letters, about 36 million characters with the
		// spaces, and the slice cuts it to exactly 33,554,432 bytes. In many.zip, entry 123 is
		// set002/rom00123.bin: 50 entries to a directory, with ROM numbers that do not repeat
		// across directories.
		const std::string script =
				"import zipfile, sys, random\n"
				"d = sys.argv[1]\n"
				"random.seed(1)\n"
				"words = [''.join(random.choice('abcdefghij') for _ in range(random.randint(2, 9))) for _ in range(4000)]\n"
				"data = ' '.join(random.choice(words) for _ in range(" + std::to_string(LARGE_SIZE / 6) + ")).encode()[:" + std::to_string(LARGE_SIZE) + "]\n"
				"zipfile.ZipFile(d + '/deflate.zip', 'w', zipfile.ZIP_DEFLATED).writestr('big.bin', data)\n"
				"zipfile.ZipFile(d + '/lzma.zip', 'w', zipfile.ZIP_LZMA).writestr('big.bin', data)\n"
				"z = zipfile.ZipFile(d + '/many.zip', 'w')\n"
				"for i in range(" + std::to_string(MANY_ENTRIES) + "):\n"
				"    z.writestr('set%03d/rom%05d.bin' % (i // 50, i), b'%d' % i)\n"
				"z.close()\n";
		const std::string file = m_dir + "/make.py";
		if (FILE *const f = std::fopen(file.c_str(), "w"))
		{
			std::fputs(script.c_str(), f);
			std::fclose(f);
		}
		// A script file that could not be written, a missing python3 or an error in the script
		// gives a nonzero status, which leaves the archives not ready.
		m_ready = std::system(("python3 '" + file + "' '" + m_dir + "'").c_str()) == 0;
	}

	~bench_archives()
	{
		archive_file::cache_clear();
		std::error_code ec;
		if (!m_dir.empty())
			std::filesystem::remove_all(m_dir, ec);
	}

	bool ready() const { return m_ready; }
	std::string path(const char *name) const { return m_dir + "/" + name; }

private:
	std::string m_dir;
	bool m_ready = false;
};

const bench_archives &archives()
{
	static const bench_archives s_archives;
	return s_archives;
}

void decompress_large(benchmark::State &state, const char *name)
{
	if (!archives().ready())
	{
		state.SkipWithError("could not build the archives");
		return;
	}
	std::vector<unsigned char> buffer(LARGE_SIZE);
	for (auto _ : state)
	{
		archive_file::ptr zip;
		// The test accepts only 0 from search, the result for the archive's sole entry. The search
		// has to come first, since decompress names no entry itself.
		if ((archive_file::open_zip(archives().path(name), zip) != archive_file::error::NONE) || zip->search("big.bin", false))
		{
			state.SkipWithError("could not open the archive");
			return;
		}
		if (zip->decompress(buffer.data(), unsigned(buffer.size())) != archive_file::error::NONE)
		{
			state.SkipWithError("decompression failed");
			return;
		}
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetBytesProcessed(state.iterations() * s64(LARGE_SIZE));
}

void BM_UnzipInflate(benchmark::State &state) { decompress_large(state, "deflate.zip"); }
void BM_UnzipLzma(benchmark::State &state) { decompress_large(state, "lzma.zip"); }
BENCHMARK(BM_UnzipInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnzipLzma)->Unit(benchmark::kMillisecond);

// One search by CRC and name per entry, in random order, on the cached
// archive: the work of checking every ROM of every set in the archive.
void BM_UnzipSearchMany(benchmark::State &state)
{
	if (!archives().ready())
	{
		state.SkipWithError("could not build the archives");
		return;
	}
	archive_file::ptr zip;
	if (archive_file::open_zip(archives().path("many.zip"), zip) != archive_file::error::NONE)
	{
		state.SkipWithError("could not open the archive");
		return;
	}
	struct query { std::uint32_t crc; std::string name; };
	std::vector<query> queries;
	// Collected before timing starts. Each query keeps the CRC and the name without its directory,
	// so set002/rom00123.bin becomes rom00123.bin and needs the partial-path search below.
	for (int found = zip->first_file(); found == 0; found = zip->next_file())
		queries.push_back({ zip->current_crc(), zip->current_name().substr(zip->current_name().find('/') + 1) });
	std::shuffle(queries.begin(), queries.end(), std::mt19937(7));

	for (auto _ : state)
	{
		for (const query &q : queries)
			benchmark::DoNotOptimize(zip->search(q.crc, q.name, true));
	}
	state.SetItemsProcessed(state.iterations() * s64(queries.size()));
}
BENCHMARK(BM_UnzipSearchMany)->Unit(benchmark::kMillisecond);

// Reopening a cached archive and finding one entry, as a ROM loader does for
// each file it looks for.
void BM_UnzipReopenAndSearch(benchmark::State &state)
{
	if (!archives().ready())
	{
		state.SkipWithError("could not build the archives");
		return;
	}
	const std::string path = archives().path("many.zip");
	int i = 0;
	for (auto _ : state)
	{
		// Declared inside the loop, so the archive is released at the end of each iteration and
		// the next one has to open it again.
		archive_file::ptr zip;
		if (archive_file::open_zip(path, zip) != archive_file::error::NONE)
		{
			state.SkipWithError("cannot open the archive");
			return;
		}
		char name[32];
		std::snprintf(name, sizeof(name), "rom%05d.bin", (i++ * 7919) % MANY_ENTRIES);
		benchmark::DoNotOptimize(zip->search(name, true));
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnzipReopenAndSearch);

} // anonymous namespace
