// Sequential reads through core files against plain read(2) on the same file.
#include "corefile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes one 16 MiB file of random lowercase lines and times reading it from start to end in three
// ways: plain read calls, core_file::read with the same chunk sizes, and core_file::gets line by
// line. Every iteration opens the file again, so the cost of opening counts too. All three report
// FILE_SIZE bytes per iteration, which makes their rates comparable.
constexpr std::size_t FILE_SIZE = 16 << 20;

// One text-like file shared by every benchmark, removed at exit.
class bench_file
{
public:
	bench_file()
	{
		const char *const base = std::getenv("TMPDIR");
		std::string pattern = std::string((base && *base) ? base : "/tmp") + "/corefile-bench-XXXXXX";
		// mkstemp fills in the X's in place. On failure m_path stays empty, which tells the
		// destructor there is nothing to remove.
		const int fd = mkstemp(pattern.data());
		if (fd < 0)
			return;
		m_path = pattern;

		std::mt19937 rng(1);
		std::string content;
		content.reserve(FILE_SIZE);
		while (content.size() < FILE_SIZE)
		{
			// 20 to 79 letters plus a newline, so a line always fits the 4096-byte buffer of
			// BM_CoreFileGets.
			const std::size_t length = 20 + rng() % 60;
			for (std::size_t i = 0; i < length; i++)
				content.push_back(char('a' + rng() % 26));
			content.push_back('\n');
		}
		// The last line can overshoot by up to 79 bytes; the byte rates need exactly FILE_SIZE.
		content.resize(FILE_SIZE);
		const bool ok = ::write(fd, content.data(), content.size()) == ssize_t(content.size());
		::close(fd);
		if (!ok)
			m_path.clear();
	}
	~bench_file()
	{
		if (!m_path.empty())
			std::remove(m_path.c_str());
	}
	const std::string &path() const { return m_path; }

private:
	std::string m_path;
};

const std::string &test_path()
{
	static bench_file file;
	return file.path();
}

void BM_PosixRead(benchmark::State &state)
{
	const std::size_t chunk = std::size_t(state.range(0));
	std::vector<char> buffer(chunk);
	for (auto _ : state)
	{
		const int fd = ::open(test_path().c_str(), O_RDONLY);
		if (fd < 0)
		{
			state.SkipWithError("cannot open the test file");
			return;
		}
		std::size_t total = 0;
		// got is signed, so both 0 at the end of the file and -1 on an error end the loop.
		for (ssize_t got; (got = ::read(fd, buffer.data(), chunk)) > 0; )
			total += std::size_t(got);
		::close(fd);
		benchmark::DoNotOptimize(total);
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(FILE_SIZE));
}

void BM_CoreFileRead(benchmark::State &state)
{
	const u32 chunk = u32(state.range(0));
	std::vector<char> buffer(chunk);
	for (auto _ : state)
	{
		util::core_file::ptr file;
		if (util::core_file::open(test_path(), OPEN_FLAG_READ, file) != osd_file::error::NONE)
		{
			state.SkipWithError("cannot open the test file");
			return;
		}
		std::size_t total = 0;
		for (u32 got; (got = file->read(buffer.data(), chunk)) > 0; )
			total += got;
		benchmark::DoNotOptimize(total);
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(FILE_SIZE));
}

void BM_CoreFileGets(benchmark::State &state)
{
	char line[4096];
	for (auto _ : state)
	{
		util::core_file::ptr file;
		if (util::core_file::open(test_path(), OPEN_FLAG_READ, file) != osd_file::error::NONE)
		{
			state.SkipWithError("cannot open the test file");
			return;
		}
		std::size_t lines = 0;
		while (file->gets(line, sizeof(line)))
			lines++;
		benchmark::DoNotOptimize(lines);
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(FILE_SIZE));
}

} // anonymous namespace

// Chunk sizes in bytes: 16 takes 1,048,576 reads to cover the file, 65536 takes 256.
BENCHMARK(BM_PosixRead)->Arg(16)->Arg(512)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreFileRead)->Arg(16)->Arg(512)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreFileGets)->Unit(benchmark::kMillisecond);
