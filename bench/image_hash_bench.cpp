// Hashing a mounted image: run_hash over a 64 MiB file in memory, chunk by
// chunk through the file interface, against a hash collection computing
// CRC32 and SHA-1 over the same bytes at once. The paired benchmark times
// both in each iteration and reports how much slower the file road is.
#include "device/diimage.h"

#include "corefile.h"
#include "hash.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {
namespace image_hash_bench {

constexpr std::size_t IMAGE_BYTES = 64 << 20;

const std::vector<u8> &image_bytes()
{
	static const std::vector<u8> s_data = []
	{
		std::vector<u8> data(IMAGE_BYTES);
		u32 x = 0x12345678;
		for (u8 &b : data)
		{
			x = x * 1664525 + 1013904223;
			b = u8(x >> 24);
		}
		return data;
	}();
	return s_data;
}

util::core_file::ptr ram_image()
{
	util::core_file::ptr file;
	const std::vector<u8> &data = image_bytes();
	if (util::core_file::open_ram(data.data(), data.size(), OPEN_FLAG_READ, file) != osd_file::error::NONE)
		file.reset();
	return file;
}

void hash_in_memory(util::hash_collection &hashes)
{
	const std::vector<u8> &data = image_bytes();
	hashes.begin(util::hash_collection::HASH_TYPES_ALL);
	hashes.buffer(data.data(), data.size());
	hashes.end();
}

void bm_run_hash(benchmark::State &state)
{
	util::core_file::ptr const file = ram_image();
	if (!file)
		return state.SkipWithError("the image did not open");
	util::hash_collection hashes;
	for (auto _ : state)
	{
		if (!device_image_interface::run_hash(*file, 0, hashes, util::hash_collection::HASH_TYPES_ALL))
			return state.SkipWithError("run_hash failed");
		benchmark::DoNotOptimize(hashes);
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(IMAGE_BYTES));
}

void bm_hash_collection(benchmark::State &state)
{
	(void)image_bytes();
	util::hash_collection hashes;
	for (auto _ : state)
	{
		hash_in_memory(hashes);
		benchmark::DoNotOptimize(hashes);
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(IMAGE_BYTES));
}

// alternating, so that both see the same machine state
void bm_run_hash_over_memory(benchmark::State &state)
{
	using clock = std::chrono::steady_clock;
	util::core_file::ptr const file = ram_image();
	if (!file)
		return state.SkipWithError("the image did not open");
	util::hash_collection through_file;
	util::hash_collection in_memory;
	clock::duration file_time{};
	clock::duration memory_time{};
	for (auto _ : state)
	{
		clock::time_point const start = clock::now();
		if (!device_image_interface::run_hash(*file, 0, through_file, util::hash_collection::HASH_TYPES_ALL))
			return state.SkipWithError("run_hash failed");
		clock::time_point const middle = clock::now();
		hash_in_memory(in_memory);
		file_time += middle - start;
		memory_time += clock::now() - middle;
	}
	if (through_file.internal_string() != in_memory.internal_string())
		return state.SkipWithError("the two roads disagree");
	state.counters["ratio"] = double(file_time.count()) / double(memory_time.count());
}


BENCHMARK(bm_run_hash)->Name("image_run_hash_64MiB_ram_file")->Unit(benchmark::kMillisecond);
BENCHMARK(bm_hash_collection)->Name("image_hash_collection_64MiB_memory")->Unit(benchmark::kMillisecond);
BENCHMARK(bm_run_hash_over_memory)->Name("image_run_hash_over_memory_64MiB")->Unit(benchmark::kMillisecond);

} // namespace image_hash_bench
} // anonymous namespace
