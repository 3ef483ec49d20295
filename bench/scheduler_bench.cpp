// The time base under load: time slices over fake CPUs against a plain loop
// making the same calls, timer insertion and firing against a binary heap
// making the same pushes and pops, and the patterns drivers put on the
// scheduler (scanline timers, synchronisation storms, interleave boosts).
#include "device/devcpu.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr attoseconds_t BASE_QUANTUM = 16'666'666'666'666'666;
constexpr u32 MAIN_CLOCK = 33'868'800;
constexpr u32 SOUND_CLOCK = 8'000'000;
// a 60 Hz frame of 263 lines
constexpr attoseconds_t FRAME = ATTOSECONDS_PER_SECOND / 60;
constexpr attoseconds_t SCANLINE = FRAME / 263;

class sched_bench_disassembler : public util::disasm_interface
{
public:
	u32 opcode_alignment() const override { return 1; }
	offs_t disassemble(std::ostream &, offs_t, const data_buffer &, const data_buffer &) override { return 1; }
};

DECLARE_DEVICE_TYPE(SCHED_BENCH_CPU, sched_bench_cpu_device)

// Burns its grant one cycle at a time, or all at once; every hook_interval
// cycles it calls its hook, as a core's memory write would.
class sched_bench_cpu_device : public cpu_device
{
public:
	sched_bench_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: cpu_device(mconfig, SCHED_BENCH_CPU, tag, owner, clock)
	{
	}

	bool burn = true;
	u64 cycles = 0;
	u64 runs = 0;
	int hook_interval = 0;
	std::function<void ()> hook;
	// the grants of the slices run so far, while set
	std::vector<int> *grants = nullptr;

	// what the time slice does around execute_run, without it (and without
	// recording the grant again)
	void run_direct(int grant)
	{
		std::vector<int> *const recording = std::exchange(grants, nullptr);
		m_icount = grant;
		execute_run();
		grants = recording;
	}

protected:
	void device_start() override
	{
		set_cycle_counter(m_icount);
		state_add(STATE_GENERIC_PC, "GENPC", m_pc);
		save_item(m_icount, "m_icount");
	}

	// out of line, so that the time slice and the plain loop call one body
	__attribute__((noinline)) void execute_run() override
	{
		++runs;
		if (grants)
			grants->push_back(m_icount);
		if (!burn)
		{
			cycles += u64(m_icount);
			m_icount = 0;
			return;
		}
		while (m_icount > 0)
		{
			if (hook_interval && (++m_since_hook == hook_interval))
			{
				m_since_hook = 0;
				hook();
			}
			--m_icount;
			++cycles;
			++m_pc;
		}
	}

	space_config_vector memory_space_config() const override { return space_config_vector(); }
	std::unique_ptr<util::disasm_interface> create_disassembler() override { return std::make_unique<sched_bench_disassembler>(); }

private:
	int m_icount = 0;
	u32 m_pc = 0;
	int m_since_hook = 0;
};

DEFINE_DEVICE_TYPE(SCHED_BENCH_CPU, sched_bench_cpu_device, "sched_bench_cpu", "Benchmark Scheduler CPU")

// the number of CPUs the next system gets: main and sound clocks in turn
int s_cpu_count = 0;
const char *const s_cpu_tags[] = { "cpu0", "cpu1", "cpu2", "cpu3" };

class sched_bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		for (int i = 0; i < s_cpu_count; ++i)
			config.device_add(s_cpu_tags[i], SCHED_BENCH_CPU, (i % 2) ? SOUND_CLOCK : MAIN_CLOCK);
	}
};

DEFINE_DRIVER_TYPE(SCHED_BENCH_DRIVER, sched_bench_driver, "schedbench", "Benchmark Scheduler System")

struct cpu_count_setter
{
	explicit cpu_count_setter(int count) { s_cpu_count = count; }
};

struct sched_bench_system : cpu_count_setter
{
	explicit sched_bench_system(int cpus) : cpu_count_setter(cpus)
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		// the reset's resumption is applied by the first slice
		scheduler().timer_set(attotime::from_usec(1), timer_expired_delegate());
		scheduler().timeslice();

		// the machine's own timers (its frame timer) would cut every slice short
		std::vector<emu_timer *> armed;
		for (emu_timer *timer = scheduler().first_timer(); timer; timer = timer->next())
		{
			if (timer->enabled() && !timer->expire().is_never())
				armed.push_back(timer);
		}
		for (emu_timer *timer : armed)
			timer->enable(false);
	}

	device_scheduler &scheduler() { return machine.scheduler(); }
	sched_bench_cpu_device &cpu(int index) { return *config.root_device().subdevice<sched_bench_cpu_device>(s_cpu_tags[index]); }

	game_driver driver{ SCHED_BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "schedbench" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

// a timer callback target that counts
struct fire_counter
{
	u64 fires = 0;
	void fire(void *, s32) { ++fires; }
	timer_expired_delegate delegate() { return timer_expired_delegate(&fire_counter::fire, "fire_counter::fire", this); }
};

template <typename Work>
double elapsed_ns(Work &&work)
{
	auto const start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}


//**************************************************************************
//  TIME SLICES AGAINST A PLAIN LOOP
//**************************************************************************

// Every slice of the scheduler is followed by the same grants handed to the
// same execute_run directly; the ratio is the scheduler's price. Range 0: the
// CPUs, 1 to 4; range 1: 1 to burn in one-cycle steps, 0 to return at once.
void BM_SchedulerSliceAgainstPlainLoop(benchmark::State &state)
{
	int const cpus = int(state.range(0));
	bool const burn = state.range(1) != 0;
	sched_bench_system system(cpus);
	// burning: one base quantum per call; returning at once: 50 passes per call
	int const passes = burn ? 1 : 50;
	fire_counter frames;
	emu_timer *const frame = system.scheduler().timer_alloc(frames.delegate());
	frame->adjust(attotime(0, BASE_QUANTUM * passes), 0, attotime(0, BASE_QUANTUM * passes));

	std::vector<std::vector<int> > grants(cpus);
	std::vector<sched_bench_cpu_device *> devices;
	for (int i = 0; i < cpus; ++i)
	{
		grants[i].reserve(passes * 4);
		devices.push_back(&system.cpu(i));
		devices.back()->burn = burn;
		devices.back()->grants = &grants[i];
	}

	double scheduled = 0;
	double direct = 0;
	u64 device_passes = 0;
	for (auto _ : state)
	{
		for (std::vector<int> &list : grants)
			list.clear();
		scheduled += elapsed_ns([&system] { system.scheduler().timeslice(); });
		direct += elapsed_ns([&devices, &grants, cpus]
		{
			for (std::size_t pass = 0; pass < grants[0].size(); ++pass)
			{
				for (int i = 0; i < cpus; ++i)
				{
					if (pass < grants[i].size())
						devices[i]->run_direct(grants[i][pass]);
				}
			}
		});
		for (int i = 0; i < cpus; ++i)
			device_passes += grants[i].size();
	}
	state.counters["ratio"] = scheduled / direct;
	state.counters["sched_ns_per_device_pass"] = scheduled / double(device_passes);
	state.counters["plain_ns_per_device_pass"] = direct / double(device_passes);
	state.SetItemsProcessed(s64(device_passes));
}
BENCHMARK(BM_SchedulerSliceAgainstPlainLoop)->ArgsProduct({ { 1, 2, 3, 4 }, { 1, 0 } })->Unit(benchmark::kMicrosecond);


//**************************************************************************
//  TIMERS AGAINST A BINARY HEAP
//**************************************************************************

// (expiry, arming sequence): the heap's own first-in, first-fired ties
using heap_entry = std::pair<attotime, u64>;
using timer_heap = std::priority_queue<heap_entry, std::vector<heap_entry>, std::greater<heap_entry> >;

// the delays the fired timers are re-armed with, the same for both sides
std::vector<attoseconds_t> rearm_delays(bool random, std::size_t count)
{
	std::vector<attoseconds_t> result(count, SCANLINE);
	if (random)
	{
		std::mt19937_64 generator(20240611);
		std::uniform_int_distribution<attoseconds_t> spread(1, 1000 * SCANLINE);
		for (attoseconds_t &delay : result)
			delay = spread(generator);
	}
	return result;
}

// A thousand pending timers; each slice fires the head and its callback
// re-arms it. Range 0: 0 re-arms one scanline ahead, landing near the head
// (the others wait far behind); 1 re-arms at random, anywhere in the list.
void BM_TimerInsertAndFireAgainstHeap(benchmark::State &state)
{
	bool const random = state.range(0) != 0;
	constexpr int PENDING = 1000;
	constexpr int BATCH = 1000;
	sched_bench_system system(0);
	device_scheduler &scheduler = system.scheduler();
	std::vector<attoseconds_t> const delays = rearm_delays(random, 4096);

	struct rearming
	{
		const std::vector<attoseconds_t> *delays;
		std::size_t next = 0;
		u64 fires = 0;

		void fire(void *ptr, s32)
		{
			++fires;
			static_cast<emu_timer *>(ptr)->adjust(attotime(0, (*delays)[next++ & 4095]));
		}
	} target{ &delays };

	timer_heap heap;
	u64 sequence = 0;
	attotime const now = scheduler.time();
	for (int i = 0; i < PENDING; ++i)
	{
		emu_timer *const timer = scheduler.timer_alloc(timer_expired_delegate(&rearming::fire, "rearming::fire", &target));
		timer->set_ptr(timer);
		// near the head: one timer cycles, the rest wait ten thousand seconds on
		attotime const delay = (!random && i) ? attotime(10'000 + i, 0) : attotime(0, delays[std::size_t(i) % delays.size()]);
		timer->adjust(delay);
		heap.emplace(now + delay, sequence++);
	}

	std::size_t heap_next = 0;
	double scheduled = 0;
	double heaped = 0;
	for (auto _ : state)
	{
		scheduled += elapsed_ns([&scheduler]
		{
			for (int i = 0; i < BATCH; ++i)
				scheduler.timeslice();
		});
		heaped += elapsed_ns([&heap, &heap_next, &sequence, &delays]
		{
			for (int i = 0; i < BATCH; ++i)
			{
				attotime const expiry = heap.top().first;
				heap.pop();
				heap.emplace(expiry + attotime(0, delays[heap_next++ & 4095]), sequence++);
			}
		});
		benchmark::DoNotOptimize(heap.top());
	}
	state.counters["ratio"] = scheduled / heaped;
	state.counters["sched_fires_per_s"] = double(target.fires) / (scheduled * 1e-9);
	state.counters["heap_ops_per_s"] = double(state.iterations() * BATCH) / (heaped * 1e-9);
	state.SetItemsProcessed(s64(target.fires));
}
BENCHMARK(BM_TimerInsertAndFireAgainstHeap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Fires per second with the given number of armed periodic timers, no CPUs.
void BM_TimerFiresWithArmed(benchmark::State &state)
{
	int const armed = int(state.range(0));
	sched_bench_system system(0);
	fire_counter counter;
	for (int i = 0; i < armed; ++i)
	{
		// periods of 10 to 20 microseconds, spread so that few expiries meet
		attotime const period(0, 10 * ATTOSECONDS_PER_MICROSECOND + attoseconds_t(i) * 10 * ATTOSECONDS_PER_MICROSECOND / armed + 7 * i);
		system.scheduler().timer_alloc(counter.delegate())->adjust(period, 0, period);
	}
	for (auto _ : state)
		system.scheduler().timeslice();
	state.SetItemsProcessed(s64(counter.fires));
	state.SetLabel("items = fires");
}
BENCHMARK(BM_TimerFiresWithArmed)->Arg(10)->Arg(100)->Arg(1000);


//**************************************************************************
//  DRIVER PATTERNS
//**************************************************************************

// Four CPUs that take their grants at once, a 60 Hz frame timer and a line
// timer: how much emulated time one host second gives.
void BM_EmulatedSecondsPerHostSecond(benchmark::State &state)
{
	sched_bench_system system(4);
	for (int i = 0; i < 4; ++i)
		system.cpu(i).burn = false;
	fire_counter counter;
	system.scheduler().timer_alloc(counter.delegate())->adjust(attotime(0, FRAME), 0, attotime(0, FRAME));
	system.scheduler().timer_alloc(counter.delegate())->adjust(attotime(0, SCANLINE), 0, attotime(0, SCANLINE));
	attotime const start = system.scheduler().time();
	for (auto _ : state)
		system.scheduler().timeslice();
	state.counters["emulated_s"] = benchmark::Counter((system.scheduler().time() - start).as_double(), benchmark::Counter::kIsRate);
	state.SetItemsProcessed(s64(counter.fires));
}
BENCHMARK(BM_EmulatedSecondsPerHostSecond);

// A line timer re-armed from its own callback 263 times per 1/60 s frame,
// beside a main CPU; items are frames.
void BM_ScanlineTimerFrames(benchmark::State &state)
{
	sched_bench_system system(1);
	system.cpu(0).burn = false;
	struct line_timer
	{
		emu_timer *timer = nullptr;
		int line = 0;
		void fire(void *, s32)
		{
			line = (line + 1) % 263;
			timer->adjust(attotime(0, SCANLINE));
		}
	} lines;
	lines.timer = system.scheduler().timer_alloc(timer_expired_delegate(&line_timer::fire, "line_timer::fire", &lines));
	lines.timer->adjust(attotime(0, SCANLINE));
	for (auto _ : state)
	{
		do
			system.scheduler().timeslice();
		while (lines.line);
	}
	state.SetItemsProcessed(state.iterations());
	state.SetLabel("items = frames of 263 lines");
}
BENCHMARK(BM_ScanlineTimerFrames);

// The main CPU synchronises every 64 cycles, as a latch shared with a second
// CPU would make it; each one ends the slice there.
void BM_SynchronizeStorm(benchmark::State &state)
{
	sched_bench_system system(2);
	fire_counter syncs;
	device_scheduler &scheduler = system.scheduler();
	sched_bench_cpu_device &main = system.cpu(0);
	main.hook_interval = 64;
	main.hook = [&scheduler, &syncs] { scheduler.synchronize(syncs.delegate()); };
	for (auto _ : state)
		scheduler.timeslice();
	state.SetItemsProcessed(s64(syncs.fires));
	state.SetLabel("items = synchronisations");
}
BENCHMARK(BM_SynchronizeStorm);

// A sound board's latch: every write (each 2,000 main CPU cycles) boosts the
// interleave to the zero quantum for 5 microseconds; the sound CPU's runs
// count the passes.
void BM_SoundLatchBoost(benchmark::State &state)
{
	sched_bench_system system(2);
	device_scheduler &scheduler = system.scheduler();
	sched_bench_cpu_device &main = system.cpu(0);
	sched_bench_cpu_device &sound = system.cpu(1);
	sound.burn = false;
	main.hook_interval = 2000;
	main.hook = [&scheduler] { scheduler.boost_interleave(attotime::zero, attotime::from_usec(5)); };
	fire_counter frames;
	scheduler.timer_alloc(frames.delegate())->adjust(attotime(0, FRAME), 0, attotime(0, FRAME));
	attotime const start = scheduler.time();
	u64 const runs = sound.runs;
	for (auto _ : state)
		scheduler.timeslice();
	double const emulated = (scheduler.time() - start).as_double();
	state.counters["passes_per_emulated_ms"] = double(sound.runs - runs) / (emulated * 1e3);
	state.counters["emulated_s"] = benchmark::Counter(emulated, benchmark::Counter::kIsRate);
	state.SetItemsProcessed(s64(sound.runs - runs));
	state.SetLabel("items = passes");
}
BENCHMARK(BM_SoundLatchBoost);

} // anonymous namespace
