// Emulated time arithmetic: the scheduler does these on every timer decision.
#include "attotime.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The seed is fixed, so every run and every benchmark works on the same sequence. Seconds fall in
// 0-999 and the fraction stays below one second.
std::vector<attotime> make_times(std::size_t count)
{
	std::vector<attotime> times;
	times.reserve(count);
	u64 state = 0x9e3779b97f4a7c15ULL;
	for (std::size_t i = 0; i < count; ++i)
	{
		state = state * 6364136223846793005ULL + 1442695040888963407ULL;
		// The low bits of such a generator repeat quickly, so the seconds come from the top 24
		// bits and the fraction drops the lowest one.
		times.emplace_back(seconds_t((state >> 40) % 1000), attoseconds_t((state >> 1) % u64(ATTOSECONDS_PER_SECOND)));
	}
	return times;
}

constexpr std::size_t COUNT = 1024;

void BM_AttotimeAdd(benchmark::State &state)
{
	const std::vector<attotime> times = make_times(COUNT);
	for (auto _ : state)
	{
		attotime sum;
		// Each addition needs the previous sum, so this times a dependent chain.
		for (const attotime &time : times)
			sum += time;
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_AttotimeAdd);

void BM_AttotimeCompare(benchmark::State &state)
{
	// One extra, because the last comparison reads times[COUNT].
	const std::vector<attotime> times = make_times(COUNT + 1);
	for (auto _ : state)
	{
		unsigned earlier = 0;
		for (std::size_t i = 0; i < COUNT; ++i)
			earlier += (times[i] < times[i + 1]);
		benchmark::DoNotOptimize(earlier);
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_AttotimeCompare);

void BM_AttotimeMultiply(benchmark::State &state)
{
	const std::vector<attotime> times = make_times(COUNT);
	for (auto _ : state)
	{
		u32 factor = 3;
		for (const attotime &time : times)
		{
			attotime product = time * factor;
			benchmark::DoNotOptimize(product);
			// Runs 3, 16, 81, 406 and so on within 1-100003, so the compiler cannot tailor the
			// multiplication to one constant.
			factor = factor * 5 % 100'003 + 1;
		}
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_AttotimeMultiply);

void BM_AttotimeDivide(benchmark::State &state)
{
	const std::vector<attotime> times = make_times(COUNT);
	for (auto _ : state)
	{
		u32 divisor = 3;
		for (const attotime &time : times)
		{
			attotime quotient = time / divisor;
			benchmark::DoNotOptimize(quotient);
			// The final + 1 keeps the divisor from ever reaching zero.
			divisor = divisor * 5 % 100'003 + 1;
		}
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_AttotimeDivide);

} // anonymous namespace
