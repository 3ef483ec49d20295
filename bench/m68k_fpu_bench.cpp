// The FPU's 80-bit layer: add, mul, div and sqrt over the same arrays
// through the layer (each under a rounding object, as one FPU instruction
// runs, into a result in memory, as the instruction writes its register) and as plain host long double operations in a loop, in the same run;
// and the layer's add with the precision alternating between single and
// double from one operation to the next, as two CPUs with different FPCR
// would run.
#include "cpu/m68000/m68kfloat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t FPU_BENCH_COUNT = 1024;

struct fpu_bench_arrays
{
	std::vector<floatx80> a, b, out;
	std::vector<long double> ha, hb, hout;

	fpu_bench_arrays() : a(FPU_BENCH_COUNT), b(FPU_BENCH_COUNT), out(FPU_BENCH_COUNT), ha(FPU_BENCH_COUNT), hb(FPU_BENCH_COUNT), hout(FPU_BENCH_COUNT)
	{
		u64 state = 0x68881;
		for (size_t i = 0; i < FPU_BENCH_COUNT; i++)
		{
			state = state * 6364136223846793005ULL + 1442695040888963407ULL;
			a[i] = floatx80{ u16(0x3fff + (state >> 60)), (state << 4) | (u64(1) << 63) };
			state = state * 6364136223846793005ULL + 1442695040888963407ULL;
			b[i] = floatx80{ u16(0x3ff8 + (state >> 60)), (state << 4) | (u64(1) << 63) };
			ha[i] = host(a[i]);
			hb[i] = host(b[i]);
		}
	}

	static long double host(floatx80 v)
	{
		unsigned char bytes[sizeof(long double)] = { };
		std::memcpy(bytes, &v.low, 8);
		std::memcpy(bytes + 8, &v.high, 2);
		long double result;
		std::memcpy(&result, bytes, sizeof(result));
		return result;
	}
};

template <void (*Operation)(floatx80 &, const floatx80 &, const floatx80 &)>
void BM_M68kFpuLayer(benchmark::State &state)
{
	fpu_bench_arrays arrays;
	u32 const fpcr = u32(state.range(0));
	for (auto _ : state)
	{
		for (size_t i = 0; i < FPU_BENCH_COUNT; i++)
		{
			floatx80_rounding const rounding(fpcr);
			Operation(arrays.out[i], arrays.a[i], arrays.b[i]);
		}
		benchmark::DoNotOptimize(arrays.out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * FPU_BENCH_COUNT);
}

void fpu_bench_sqrt(floatx80 &result, const floatx80 &a, const floatx80 &)
{
	floatx80_sqrt(result, a);
}

BENCHMARK_TEMPLATE(BM_M68kFpuLayer, floatx80_add)->Arg(0)->Arg(0x40);
BENCHMARK_TEMPLATE(BM_M68kFpuLayer, floatx80_mul)->Arg(0)->Arg(0x40);
BENCHMARK_TEMPLATE(BM_M68kFpuLayer, floatx80_div)->Arg(0)->Arg(0x40);
BENCHMARK_TEMPLATE(BM_M68kFpuLayer, fpu_bench_sqrt)->Arg(0)->Arg(0x40);

// the same operations on the host's own type, in a plain loop
template <int Operation>
void BM_M68kFpuHost(benchmark::State &state)
{
	fpu_bench_arrays arrays;
	for (auto _ : state)
	{
		for (size_t i = 0; i < FPU_BENCH_COUNT; i++)
		{
			long double const x = arrays.ha[i], y = arrays.hb[i];
			arrays.hout[i] = (Operation == 0) ? x + y : (Operation == 1) ? x * y : (Operation == 2) ? x / y : __builtin_sqrtl(x);
		}
		benchmark::DoNotOptimize(arrays.hout.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * FPU_BENCH_COUNT);
}

BENCHMARK_TEMPLATE(BM_M68kFpuHost, 0)->Name("BM_M68kFpuHost/add");
BENCHMARK_TEMPLATE(BM_M68kFpuHost, 1)->Name("BM_M68kFpuHost/mul");
BENCHMARK_TEMPLATE(BM_M68kFpuHost, 2)->Name("BM_M68kFpuHost/div");
BENCHMARK_TEMPLATE(BM_M68kFpuHost, 3)->Name("BM_M68kFpuHost/sqrt");

void BM_M68kFpuAlternatingPrecision(benchmark::State &state)
{
	fpu_bench_arrays arrays;
	for (auto _ : state)
	{
		for (size_t i = 0; i < FPU_BENCH_COUNT; i++)
		{
			floatx80_rounding const rounding((i & 1) ? 0x40 : 0x80);
			floatx80_add(arrays.out[i], arrays.a[i], arrays.b[i]);
		}
		benchmark::DoNotOptimize(arrays.out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * FPU_BENCH_COUNT);
}
BENCHMARK(BM_M68kFpuAlternatingPrecision);

} // anonymous namespace
