// Throughput of the CRC-16, CRC-32 and SHA-1 creators and of a hash
// collection computing both sums, over buffers from 4 KiB to 256 MiB.
#include "hash.h"
#include "hashing.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Both benchmarks hash a buffer built here from a fixed seed, so every run sees the same bytes.
// The generator wraps modulo 2^32 and gives its top byte, the least regular one. Building the
// buffer stays outside the timed loops, which cover setup, one append of the whole buffer and the
// final digest.
std::vector<u8> make_data(std::size_t length)
{
	std::vector<u8> data(length);
	u32 x = 0x12345678;
	for (auto &b : data)
	{
		x = x * 1664525 + 1013904223;
		b = u8(x >> 24);
	}
	return data;
}

template <typename Creator>
void bm_creator(benchmark::State &state)
{
	auto const data = make_data(std::size_t(state.range(0)));
	for (auto _ : state)
	{
		// A new creator for each pass, so no state carries over from the previous digest.
		Creator creator;
		creator.append(data.data(), data.size());
		benchmark::DoNotOptimize(creator.finish());
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(data.size()));
}

void bm_hash_collection(benchmark::State &state)
{
	auto const data = make_data(std::size_t(state.range(0)));
	for (auto _ : state)
	{
		util::hash_collection hashes;
		// begin, buffer and end must run in this order: the sums are complete only after end.
		hashes.begin();
		hashes.buffer(data.data(), data.size());
		hashes.end();
		benchmark::DoNotOptimize(hashes);
	}
	state.SetBytesProcessed(s64(state.iterations()) * s64(data.size()));
}

} // anonymous namespace

BENCHMARK_TEMPLATE(bm_creator, util::crc32_creator)->Name("crc32_creator")->Arg(4 << 10)->Arg(1 << 20)->Arg(256 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(bm_creator, util::sha1_creator)->Name("sha1_creator")->Arg(4 << 10)->Arg(1 << 20)->Arg(256 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(bm_creator, util::crc16_creator)->Name("crc16_creator")->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_hash_collection)->Name("hash_collection_crc32_sha1")->Arg(1 << 20)->Unit(benchmark::kMillisecond);
