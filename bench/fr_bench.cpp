// The MB91F155A's cost to a machine: a toy CPU at 33.8688 MHz burning its
// grant one cycle at a time, alone and beside the 16 MHz FR, measured in
// emulated seconds per host second; the FR's slices must not add slices of
// the toy CPU's. And the FR alone: its slices per host second, each one
// vector read and one hook test, with no allocation.
#include "cpu/fr/fr.h"

#include "emu_test_support.h"
#include "toy_cpu.h"

#include "bench_allocations.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr u32 TOY_CLOCK = 33'868'800;
constexpr u32 FR_CLOCK = 16'000'000;
// one 60 Hz frame of emulated time per iteration
const attotime FRAME = attotime::from_hz(60);

DECLARE_DEVICE_TYPE(FR_BENCH_COUNTING, fr_counting_device)

// the MB91F155A counting its slices, for the FR-alone figure
class fr_counting_device : public mb91f155a_device
{
public:
	fr_counting_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: mb91f155a_device(mconfig, tag, owner, clock)
	{
	}

	u64 slices = 0;

protected:
	void execute_run() override
	{
		mb91f155a_device::execute_run();
		++slices;
	}
};

DEFINE_DEVICE_TYPE(FR_BENCH_COUNTING, fr_counting_device, "fr_bench_counting", "MB91F155A counting its slices")

// a toy CPU, and the FR beside it when asked, with its vector table mapped
struct fr_bench_machine
{
	explicit fr_bench_machine(bool with_toy, bool with_fr)
		: mini([with_toy, with_fr] (machine_config &config, device_t &) {
			if (with_toy)
				config.device_add<emu_test::toy_cpu_device>("toy", emu_test::TOY_CPU, TOY_CLOCK);
			if (with_fr)
				config.device_add<fr_counting_device>("frcpu", FR_BENCH_COUNTING, FR_CLOCK);
		})
	{
		if (with_toy)
			toy = &mini.device<emu_test::toy_cpu_device>("toy");
		if (with_fr)
			fr = &mini.device<fr_counting_device>("frcpu");
		mini.start();
		if (fr)
		{
			table.back() = 0x00080000;
			fr->space(AS_PROGRAM).install_ram_generic(0xffc00, 0xfffff, 0, read_or_write::READWRITE, table.data());
		}
		mini.reset();
	}

	emu_test::mini_machine mini;
	emu_test::toy_cpu_device *toy = nullptr;
	fr_counting_device *fr = nullptr;
	std::vector<u32> table = std::vector<u32>(0x400 / 4, 0);
};

// emulated frames of the toy CPU, with or without the FR; the toy CPU's slices
// over the same frames are checked against a machine without the FR
void BM_fr_beside_toy_cpu(benchmark::State &state)
{
	const bool with_fr = state.range(0) != 0;
	fr_bench_machine m(true, with_fr);
	fr_bench_machine alone(true, false);
	constexpr int CHECK_FRAMES = 10;
	for (int i = 0; i < CHECK_FRAMES; i++)
	{
		m.mini.advance(FRAME);
		alone.mini.advance(FRAME);
	}
	if (m.toy->runs != alone.toy->runs)
	{
		state.SkipWithError("the FR changed the toy CPU's slice count");
		return;
	}
	state.counters["toy_slices_per_frame"] = double(m.toy->runs) / CHECK_FRAMES;
	if (m.fr)
		state.counters["fr_slices_per_frame"] = double(m.fr->slices) / CHECK_FRAMES;
	if (m.toy->cycles_run < u64(TOY_CLOCK / 60) * CHECK_FRAMES - 1)
	{
		state.SkipWithError("the toy CPU ran short of its time");
		return;
	}

	for (auto _ : state)
	{
		m.toy->granted.clear();
		m.mini.advance(FRAME);
	}
	state.counters["emulated_s_per_s"] = benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_fr_beside_toy_cpu)->ArgName("with_fr")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// the FR alone: time slices straight from the scheduler
void BM_fr_slices_alone(benchmark::State &state)
{
	fr_bench_machine m(false, true);
	device_scheduler &scheduler = m.mini.machine().scheduler();
	for (int i = 0; i < 100; i++)
		scheduler.timeslice();
	if (m.fr->state_int(FR_PC) != 0x00080000)
	{
		state.SkipWithError("the slices did not load the vector");
		return;
	}
	const u64 slices_before = m.fr->slices;
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
		scheduler.timeslice();
	vexo_bench::check_no_allocations(state, before);
	const u64 slices = m.fr->slices - slices_before;
	state.counters["slices_per_timeslice"] = double(slices) / double(state.iterations());
	state.counters["slices_per_s"] = benchmark::Counter(double(slices), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_fr_slices_alone);

} // anonymous namespace
