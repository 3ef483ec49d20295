// The delegate call benchmarks, included by one translation unit per delegate
// form; every name here has internal linkage so the two copies never meet.
// The includer has included "delegate.h" with the form it measures.
#ifndef VEXO_BENCH_DELEGATE_BENCH_BODY_H
#define VEXO_BENCH_DELEGATE_BENCH_BODY_H

#include <benchmark/benchmark.h>

#include <string>

namespace {

#if defined(VEXO_DELEGATE_PORTABLE)
char const s_delegate_form[] = "portable";
#else
char const s_delegate_form[] = "abi";
#endif

struct bench_base
{
	virtual ~bench_base() = default;
	virtual int step(int x);
	int m_total = 0;
};

// A second base puts bench_target's own members behind a this adjustment.
struct bench_other
{
	virtual ~bench_other() = default;
	long m_pad = 0;
};

struct bench_target : bench_other, bench_base
{
	int step(int x) override;
	int direct(int x);
};

[[gnu::noinline]] int bench_base::step(int x)
{
	return m_total += x;
}

[[gnu::noinline]] int bench_target::step(int x)
{
	return m_total += x ^ 1;
}

[[gnu::noinline]] int bench_target::direct(int x)
{
	return m_total += x;
}

void bm_direct_call(benchmark::State &state)
{
	bench_target target;
	bench_target *object = &target;
	benchmark::DoNotOptimize(object);
	int x = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(object->direct(++x));
}

void bm_virtual_call(benchmark::State &state)
{
	bench_target target;
	bench_base *object = &target;
	benchmark::DoNotOptimize(object);
	int x = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(object->step(++x));
}

void run_delegate(benchmark::State &state, delegate<int (int)> callback)
{
	// Hide the delegate's contents so the call cannot be resolved at compile time.
	benchmark::DoNotOptimize(callback);
	int x = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(callback(++x));
}

void bm_delegate_virtual(benchmark::State &state)
{
	bench_target target;
	run_delegate(state, delegate<int (int)>(&bench_base::step, &target));
}

void bm_delegate_member(benchmark::State &state)
{
	bench_target target;
	run_delegate(state, delegate<int (int)>(&bench_target::direct, &target));
}

void bm_delegate_late_bound(benchmark::State &state)
{
	struct late_target : bench_target, delegate_late_bind { };
	late_target target;
	delegate<int (int)> callback(&bench_target::step, nullptr);
	callback.late_bind(target);
	run_delegate(state, callback);
}

void bm_delegate_functor(benchmark::State &state)
{
	bench_target target;
	run_delegate(state, delegate<int (int)>([&target] (int x) { return target.direct(x); }));
}

int register_delegate_benchmarks()
{
	std::string const prefix = std::string("Delegate/") + s_delegate_form + "/";
	benchmark::RegisterBenchmark((prefix + "direct_call").c_str(), bm_direct_call);
	benchmark::RegisterBenchmark((prefix + "virtual_call").c_str(), bm_virtual_call);
	benchmark::RegisterBenchmark((prefix + "delegate_to_virtual").c_str(), bm_delegate_virtual);
	benchmark::RegisterBenchmark((prefix + "delegate_to_member").c_str(), bm_delegate_member);
	benchmark::RegisterBenchmark((prefix + "delegate_late_bound").c_str(), bm_delegate_late_bound);
	benchmark::RegisterBenchmark((prefix + "delegate_to_functor").c_str(), bm_delegate_functor);
	return 0;
}

int const s_registered = register_delegate_benchmarks();

} // anonymous namespace

#endif // VEXO_BENCH_DELEGATE_BENCH_BODY_H
