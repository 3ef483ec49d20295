/*
 * Measures the OS layer's message output, its watchdog reset and its work queues. Each message
 * sink registers itself with osd_output for as long as the benchmark's local object lives, so the
 * printf calls in the timed loop reach it. Setup and teardown stay outside the loops, and where a
 * path must not allocate, the counter is read just before the loop and checked just after. Both
 * queue benchmarks hand an atomic counter to the same tiny callback, so they time queueing and
 * waiting rather than work.
 */
#include "bench_allocations.h"

#include "osdcore.h"
#include "osdobj_common.h"
#include "osdsync.h"
#include "watchdog.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

namespace {

class dropping_output : public osd_output
{
public:
	dropping_output() { osd_output::push(this); }
	~dropping_output() override { osd_output::pop(this); }

	void output_callback(osd_output_channel, const util::detail::format_argument_pack<std::ostream> &) override
	{
	}
};

class formatting_output : public osd_output
{
public:
	formatting_output() { osd_output::push(this); }
	~formatting_output() override { osd_output::pop(this); }

	void output_callback(osd_output_channel, const util::detail::format_argument_pack<std::ostream> &args) override
	{
		// The string is thrown away and just its length kept; the benchmark reads m_length after
		// its loop, so the formatting has a result that is used.
		m_length += util::string_format(args).size();
	}

	std::size_t m_length = 0;
};

// a discarded message costs the pack on the stack and one virtual call
void BM_OsdPrintfInfoDropped(benchmark::State &state)
{
	dropping_output drop;
	const char *const name = "maincpu";
	int value = 0;
	for (auto _ : state)
	{
		osd_printf_info("%s: %08x %d\n", name, value, value + 1);
		benchmark::DoNotOptimize(++value);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OsdPrintfInfoDropped);

void BM_OsdPrintfInfoFormatted(benchmark::State &state)
{
	formatting_output format;
	const char *const name = "maincpu";
	int value = 0;
	for (auto _ : state)
	{
		osd_printf_info("%s: %08x %d\n", name, value, value + 1);
		++value;
	}
	benchmark::DoNotOptimize(format.m_length);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OsdPrintfInfoFormatted);

class bench_osd : public osd_common_t
{
public:
	using osd_common_t::osd_common_t;
	void input_update() override { }
};

// the OS layer's own handler drops verbose text before formatting it; to be
// read against BM_OsdPrintfInfoDropped above
void BM_OsdCommonVerboseOff(benchmark::State &state)
{
	osd_options options;
	bench_osd osd(options);
	const char *const name = "maincpu";
	int value = 0;
	// Read after the handler is built, so its own allocations aren't held against the loop.
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
	{
		osd_printf_verbose("%s: %08x %d\n", name, value, value + 1);
		benchmark::DoNotOptimize(++value);
	}
	vexo_bench::check_no_allocations(state, before);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OsdCommonVerboseOff);

// done every frame: one lock, no allocation
void BM_WatchdogReset(benchmark::State &state)
{
	osd_watchdog dog;
	dog.setTimeout(60);
	const u64 before = vexo_bench::allocations();
	for (auto _ : state)
		dog.reset();
	vexo_bench::check_no_allocations(state, before);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WatchdogReset);

void *count_item(void *param, int)
{
	// Relaxed order is enough: no increment may be lost between threads, but no other data is
	// published through the counter.
	static_cast<std::atomic<u64> *>(param)->fetch_add(1, std::memory_order_relaxed);
	return nullptr;
}

// batches of auto-release items, then a wait for the whole queue
void BM_WorkQueueItems(benchmark::State &state)
{
	const int flags = int(state.range(0));
	const int batch = int(state.range(1));
	osd_work_queue *const queue = osd_work_queue_alloc(flags);
	std::atomic<u64> calls = 0;
	for (auto _ : state)
	{
		// The zero step after &calls gives each item of the batch the same counter, and
		// auto-release is needed because the returned item isn't kept.
		osd_work_item_queue_multiple(queue, count_item, batch, &calls, 0, ITEM_FLAG_AUTO_RELEASE);
		// All bits set is the longest timeout, so the batch is finished before the next one is
		// queued or the queue is freed.
		osd_work_queue_wait(queue, ~osd_ticks_t(0));
	}
	osd_work_queue_free(queue);
	state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_WorkQueueItems)
	->ArgNames({ "flags", "batch" })
	->Args({ QUEUE_FLAG_IO, 1 })
	->Args({ QUEUE_FLAG_IO, 256 })
	->Args({ QUEUE_FLAG_MULTI, 1 })
	->Args({ QUEUE_FLAG_MULTI, 256 })
	->Args({ QUEUE_FLAG_MULTI | QUEUE_FLAG_HIGH_FREQUENCY, 1 })
	->Args({ QUEUE_FLAG_MULTI | QUEUE_FLAG_HIGH_FREQUENCY, 256 })
	->UseRealTime();

// one item queued, waited for and released: the round trip a caller sees
void BM_WorkItemRoundTrip(benchmark::State &state)
{
	osd_work_queue *const queue = osd_work_queue_alloc(int(state.range(0)));
	std::atomic<u64> calls = 0;
	for (auto _ : state)
	{
		// Without the auto-release flag the caller owns the item, and the release has to follow
		// the wait, which still uses it.
		osd_work_item *const item = osd_work_item_queue_multiple(queue, count_item, 1, &calls, 0, 0);
		osd_work_item_wait(item, ~osd_ticks_t(0));
		osd_work_item_release(item);
	}
	osd_work_queue_free(queue);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorkItemRoundTrip)
	->ArgName("flags")
	->Arg(QUEUE_FLAG_IO)
	->Arg(QUEUE_FLAG_IO | QUEUE_FLAG_HIGH_FREQUENCY)
	->UseRealTime();

} // anonymous namespace
