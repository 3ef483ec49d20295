/*
 * Tests the work queue functions: how many threads a queue gets, how callbacks are queued and
 * waited for, and what releasing an item or freeing a queue does with unfinished work. The usual
 * path is to allocate a queue, hand it callbacks with osd_work_item_queue_multiple, wait for the
 * item or the whole queue, release the item and free the queue last. The thread count depends on
 * osd_num_processors and two environment variables, which the fixture clears before each test and
 * restores afterwards, so a test must set them before it allocates. Callbacks that wait at a gate
 * hold a worker in a known state, so the timing tests need not guess when it is busy.
 */
#include "osdsync.h"
#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The largest tick value. A wait given this limit should end because the work is done, so a lost
// wake-up shows as a test that hangs.
constexpr osd_ticks_t FOREVER = ~osd_ticks_t(0);

// Divides before multiplying, which keeps the intermediate value small but drops any remainder. At
// 1,000,000,000 ticks a second, 30 ms is 1,000,000 * 30 = 30,000,000 ticks; at fewer than 1000
// ticks a second the result would be 0.
osd_ticks_t milliseconds(u64 ms)
{
	return osd_ticks_per_second() / 1000 * ms;
}

// Sets or clears an environment variable for one scope.
class scoped_env
{
public:
	scoped_env(const char *name, const char *value) : m_name(name)
	{
		// The old value is copied into a string because the pointer from getenv may become invalid
		// once the variable is changed.
		if (const char *old = std::getenv(name))
			m_old = old;
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}

	~scoped_env()
	{
		if (m_old)
			setenv(m_name, m_old->c_str(), 1);
		else
			unsetenv(m_name);
	}

private:
	// Only the pointer is kept, so the name must outlive the object; the tests pass string
	// literals.
	const char *m_name;
	// Left empty when the variable was not set, which the destructor must tell apart from a
	// variable set to an empty string.
	std::optional<std::string> m_old;
};

class OsdWorkQueue : public testing::Test
{
protected:
	void SetUp() override
	{
		m_saved_processors = osd_num_processors;
		// Zero stands for "no setting", so the count comes from the environment or the host unless
		// a test stores another number.
		osd_num_processors = 0;
	}

	void TearDown() override
	{
		osd_num_processors = m_saved_processors;
	}

private:
	int m_saved_processors = 0;
	// Both variables are unset while the fixture is constructed, before SetUp, and restored after
	// TearDown. A scoped_env inside a test therefore returns them to unset, not to the user's
	// values.
	scoped_env m_processors{ "OSDPROCESSORS", nullptr };
	scoped_env m_max_threads{ "OSDWORKQUEUEMAXTHREADS", nullptr };
};

// Returns its parameter, so a test can compare the item's result with the address it passed in.
void *count_call(void *param, int)
{
	static_cast<std::atomic<int> *>(param)->fetch_add(1);
	return param;
}

// Blocks until its gate opens, noting that it has started.
struct gate
{
	// The worker sets started and finished, and the test sets open. All three are atomic because
	// the two threads share them without a lock.
	std::atomic<bool> started = false;
	std::atomic<bool> open = false;
	std::atomic<bool> finished = false;
};

// Occupies its worker until the test opens the gate. The gate must be opened before, or by another
// thread during, any call that waits for this item without a limit.
void *wait_at_gate(void *param, int)
{
	gate &g = *static_cast<gate *>(param);
	g.started = true;
	while (!g.open.load())
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	// Set as the last step before returning, so a test that sees it true knows the callback got
	// past the gate.
	g.finished = true;
	return param;
}

void wait_until(const std::atomic<bool> &flag)
{
	while (!flag.load())
		std::this_thread::sleep_for(std::chrono::microseconds(100));
}

} // anonymous namespace


//============================================================
//  Thread counts
//============================================================

TEST_F(OsdWorkQueue, ThreadCountTable)
{
	// One set of inputs and the thread count expected for each queue type. A nullptr means the
	// variable is unset, and num_processors 0 means there is no setting.
	struct row
	{
		int host;
		int num_processors;
		const char *env_processors;
		const char *env_max_threads;
		int multi, io, plain;
	};
	// A MULTI queue gets one worker fewer than the processor count, as the waiting thread helps
	// too. With host 2 and "64" the count is held to 2 * 4 = 8, giving 7 workers; the overlong
	// number on host 4 is held to 16, giving 15. With one processor a plain queue has no worker,
	// but an IO queue keeps one. OSDWORKQUEUEMAXTHREADS then limits each result, so "2" turns 7
	// into 2.
	const row rows[] = {
		{ 4, 0, nullptr, nullptr, 3, 1, 1 },
		{ 2, 0, "64", nullptr, 7, 1, 1 },       // four times the host at most
		{ 2, 0, "64", "2", 2, 1, 1 },
		{ 1, 0, nullptr, nullptr, 0, 1, 0 },
		{ 16, 0, nullptr, nullptr, 3, 1, 1 },   // the host count is capped at four
		{ 2, 3, nullptr, nullptr, 2, 1, 1 },
		{ 1, 16, nullptr, nullptr, 3, 1, 1 },
		{ 4, 2, "4", nullptr, 1, 1, 1 },        // the setting wins over the environment
		{ 4, 1, nullptr, nullptr, 0, 1, 0 },
		{ 4, 0, "1", nullptr, 0, 1, 0 },
		{ 4, 0, "0", nullptr, 3, 1, 1 },        // not positive: ignored
		{ 4, 0, "-3", nullptr, 3, 1, 1 },
		{ 4, 0, "many", nullptr, 3, 1, 1 },
		{ 4, 0, " 2x", nullptr, 1, 1, 1 },      // read as a leading number
		{ 4, 0, nullptr, "0", 0, 0, 0 },
		{ 4, 0, nullptr, "9", 3, 1, 1 },
		{ 4, 0, nullptr, "-1", 0, 0, 0 },       // no workers rather than a negative count
		{ 4, 0, nullptr, "junk", 3, 1, 1 },
		{ 4, 0, "99999999999999999999", nullptr, 15, 1, 1 },
		{ 0, 0, nullptr, nullptr, 0, 1, 0 },    // a host reporting no processors counts as one
	};
	for (const row &r : rows)
	{
		scoped_env processors("OSDPROCESSORS", r.env_processors);
		scoped_env max_threads("OSDWORKQUEUEMAXTHREADS", r.env_max_threads);
		osd_num_processors = r.num_processors;
		const std::string where = "host " + std::to_string(r.host) + ", setting " + std::to_string(r.num_processors)
				+ ", OSDPROCESSORS " + (r.env_processors ? r.env_processors : "-")
				+ ", OSDWORKQUEUEMAXTHREADS " + (r.env_max_threads ? r.env_max_threads : "-");
		EXPECT_EQ(r.multi, osd_work_queue_thread_count(QUEUE_FLAG_MULTI, r.host)) << where;
		// The high-frequency flag must not alter the number of threads.
		EXPECT_EQ(r.multi, osd_work_queue_thread_count(QUEUE_FLAG_MULTI | QUEUE_FLAG_HIGH_FREQUENCY, r.host)) << where;
		EXPECT_EQ(r.io, osd_work_queue_thread_count(QUEUE_FLAG_IO, r.host)) << where;
		EXPECT_EQ(r.plain, osd_work_queue_thread_count(0, r.host)) << where;
	}
}

TEST_F(OsdWorkQueue, ProcessorCountIsCappedAtFour)
{
	const int count = osd_get_num_processors();
	EXPECT_GE(count, 0);
	EXPECT_LE(count, 4);
	// hardware_concurrency may return 0 when the count is unknown, and that 0 is passed through
	// here; the last table row shows that a host count of 0 is treated as one.
	EXPECT_EQ(int(std::min(std::thread::hardware_concurrency(), 4U)), count);
}

TEST_F(OsdWorkQueue, WithoutWorkersItemsRunOnCaller)
{
	// "-1" covers a queue without any thread record at all
	for (const char *limit : { "0", "-1" })
	{
		for (const int flags : { QUEUE_FLAG_MULTI, QUEUE_FLAG_IO, QUEUE_FLAG_MULTI | QUEUE_FLAG_HIGH_FREQUENCY })
		{
			// Set before the queue is allocated so that the queue is created without workers.
			scoped_env max_threads("OSDWORKQUEUEMAXTHREADS", limit);
			osd_work_queue *const queue = osd_work_queue_alloc(flags);
			ASSERT_NE(nullptr, queue);

			// The number starts at -1, so the 0 expected below proves that the callback ran and
			// stored it.
			struct record { std::thread::id thread; int number = -1; };
			std::vector<record> records(3);
			auto callback = [] (void *param, int number) -> void *
			{
				record &r = *static_cast<record *>(param);
				r.thread = std::this_thread::get_id();
				r.number = number;
				return param;
			};
			osd_work_item *const item = osd_work_item_queue_multiple(queue, callback, 3, records.data(), sizeof(record), 0);
			ASSERT_NE(nullptr, item);
			for (const record &r : records)
			{
				// The same thread id shows that the callbacks ran inside the queueing call itself,
				// before it returned. Code that uses such a queue must therefore not hold a lock
				// its callback needs.
				EXPECT_EQ(std::this_thread::get_id(), r.thread) << limit << " " << flags;
				EXPECT_EQ(0, r.number) << limit << " " << flags;
			}
			EXPECT_EQ(0, osd_work_queue_items(queue));
			EXPECT_TRUE(osd_work_queue_wait(queue, 0));
			EXPECT_TRUE(osd_work_item_wait(item, 0));
			// The item returned for a batch belongs to its last entry, so the result is the third
			// record's address.
			EXPECT_EQ(&records[2], osd_work_item_result(item));
			osd_work_item_release(item);
			osd_work_queue_free(queue);
		}
	}
}


//============================================================
//  Queueing and waiting
//============================================================

TEST_F(OsdWorkQueue, ParamStepAdvancesByBytes)
{
	struct seen_params
	{
		std::atomic<std::uintptr_t> params[5];
	};
	for (const int flags : { QUEUE_FLAG_IO, QUEUE_FLAG_MULTI, QUEUE_FLAG_MULTI | QUEUE_FLAG_HIGH_FREQUENCY })
	{
		osd_work_queue *const queue = osd_work_queue_alloc(flags);
		ASSERT_NE(nullptr, queue);

		// Static, because the callback is a lambda without captures, and static variables are what
		// it can reach without one.
		alignas(16) static unsigned char buffer[16 * 5];
		static seen_params seen;
		// Static data keeps its contents between rounds of the loop, so old addresses are cleared
		// or they would hide a missing call.
		for (auto &param : seen.params)
			param = 0;
		auto record_param = [] (void *param, int) -> void *
		{
			const std::ptrdiff_t offset = static_cast<unsigned char *>(param) - buffer;
			// Each callback writes a slot worked out from its own address, so the order in which
			// workers run does not matter: the byte at offset 48 belongs to slot 3.
			seen.params[offset / 16] = std::uintptr_t(param);
			return param;
		};

		osd_work_item *const last = osd_work_item_queue_multiple(queue, record_param, 5, buffer, 16, 0);
		ASSERT_NE(nullptr, last);
		EXPECT_TRUE(osd_work_queue_wait(queue, FOREVER));
		EXPECT_EQ(0, osd_work_queue_items(queue));
		for (int i = 0; i < 5; ++i)
			EXPECT_EQ(std::uintptr_t(buffer + 16 * i), seen.params[i].load()) << "item " << i << ", flags " << flags;
		EXPECT_TRUE(osd_work_item_wait(last, 0));
		// The last of five items has offset 16 * 4 = 64.
		EXPECT_EQ(buffer + 64, osd_work_item_result(last));
		osd_work_item_release(last);
		osd_work_queue_free(queue);
	}
}

TEST_F(OsdWorkQueue, ItemWaitTimesOutThenSucceeds)
{
	osd_work_queue *const queue = osd_work_queue_alloc(QUEUE_FLAG_IO);
	ASSERT_NE(nullptr, queue);
	gate g;
	osd_work_item *const item = osd_work_item_queue_multiple(queue, wait_at_gate, 1, &g, 0, 0);
	ASSERT_NE(nullptr, item);
	// Without this the item might still be pending, and the timeouts below would not be testing a
	// running one.
	wait_until(g.started);

	const osd_ticks_t start = osd_ticks();
	EXPECT_FALSE(osd_work_item_wait(item, milliseconds(30)));
	// The clock is read before the wait begins, so the measured time covers it completely and an
	// early return is caught.
	EXPECT_GE(osd_ticks() - start, milliseconds(30));
	EXPECT_FALSE(osd_work_queue_wait(queue, milliseconds(10)));
	EXPECT_FALSE(osd_work_queue_wait(queue, 0));
	// An item counts until its callback has finished, so the running one is still included.
	EXPECT_EQ(1, osd_work_queue_items(queue));

	g.open = true;
	EXPECT_TRUE(osd_work_item_wait(item, FOREVER));
	EXPECT_EQ(&g, osd_work_item_result(item));
	// a finished item answers at once, also with a zero timeout
	EXPECT_TRUE(osd_work_item_wait(item, 0));
	EXPECT_TRUE(osd_work_queue_wait(queue, FOREVER));
	osd_work_item_release(item);
	osd_work_queue_free(queue);
}

// One worker running out of work must not end a wait while another is still busy.
TEST_F(OsdWorkQueue, QueueWaitOutlastsEarlyFinisher)
{
	// Three processors give two workers, so the slow and the fast item can run side by side.
	osd_num_processors = 3;
	osd_work_queue *const queue = osd_work_queue_alloc(QUEUE_FLAG_MULTI);
	ASSERT_NE(nullptr, queue);

	auto sleep_for_param = [] (void *param, int) -> void *
	{
		// The parameter is not an address here; the pointer's value itself is the number of
		// milliseconds to sleep.
		std::this_thread::sleep_for(std::chrono::milliseconds(reinterpret_cast<std::uintptr_t>(param)));
		return param;
	};
	osd_work_item *const slow = osd_work_item_queue_multiple(queue, sleep_for_param, 1, reinterpret_cast<void *>(300), 0, 0);
	osd_work_item *const fast = osd_work_item_queue_multiple(queue, sleep_for_param, 1, reinterpret_cast<void *>(30), 0, 0);
	ASSERT_NE(nullptr, slow);
	ASSERT_NE(nullptr, fast);

	// A limit of one minute, instead of FOREVER, turns a missed wake-up into a failed check. The
	// zero timeouts that follow then prove that both items were complete when this wait returned.
	EXPECT_TRUE(osd_work_queue_wait(queue, milliseconds(60'000)));
	EXPECT_TRUE(osd_work_item_wait(slow, 0));
	EXPECT_TRUE(osd_work_item_wait(fast, 0));
	osd_work_item_release(slow);
	osd_work_item_release(fast);
	osd_work_queue_free(queue);
}

TEST_F(OsdWorkQueue, MultiQueueThreadNumbersStayInRange)
{
	osd_num_processors = 3;    // two workers and the waiting thread's record
	for (const int flags : { QUEUE_FLAG_MULTI, QUEUE_FLAG_MULTI | QUEUE_FLAG_HIGH_FREQUENCY })
	{
		osd_work_queue *const queue = osd_work_queue_alloc(flags);
		ASSERT_NE(nullptr, queue);
		static std::atomic<int> numbers[3];
		static std::atomic<int> out_of_range;
		for (auto &n : numbers)
			n = 0;
		out_of_range = 0;
		auto note_number = [] (void *, int number) -> void *
		{
			// Three thread records allow the numbers 0 to 2. Checking the range first also keeps
			// the array index valid if a wrong number arrives.
			if ((number < 0) || (number > 2))
				out_of_range.fetch_add(1);
			else
				numbers[number].fetch_add(1);
			// Makes each item last long enough for more than one thread to take a share of the
			// batch.
			std::this_thread::sleep_for(std::chrono::microseconds(50));
			return nullptr;
		};
		for (int round = 0; round < 20; ++round)
		{
			osd_work_item_queue_multiple(queue, note_number, 50, nullptr, 0, ITEM_FLAG_AUTO_RELEASE);
			EXPECT_TRUE(osd_work_queue_wait(queue, FOREVER));
		}
		EXPECT_EQ(0, out_of_range.load());
		// 20 rounds of 50 items make 1000 calls. The sum is checked, not the split, because which
		// thread takes an item depends on timing.
		EXPECT_EQ(1000, numbers[0] + numbers[1] + numbers[2]);
		osd_work_queue_free(queue);
	}
}


//============================================================
//  Releasing and freeing
//============================================================

TEST_F(OsdWorkQueue, AutoReleaseReturnsNullAndRecyclesItems)
{
	for (const int flags : { QUEUE_FLAG_IO, QUEUE_FLAG_MULTI })
	{
		osd_work_queue *const queue = osd_work_queue_alloc(flags);
		ASSERT_NE(nullptr, queue);
		std::atomic<int> calls = 0;

		osd_work_item *const first = osd_work_item_queue_multiple(queue, count_call, 1, &calls, 0, 0);
		ASSERT_NE(nullptr, first);
		// There is no wait before this, as releasing an item waits for its callback; the call is
		// therefore complete before the item is used again.
		osd_work_item_release(first);

		// the one free item goes out as an auto-release item and comes back by itself
		EXPECT_EQ(nullptr, osd_work_item_queue_multiple(queue, count_call, 1, &calls, 0, ITEM_FLAG_AUTO_RELEASE));
		EXPECT_TRUE(osd_work_queue_wait(queue, FOREVER));
		EXPECT_EQ(2, calls.load());

		osd_work_item *const again = osd_work_item_queue_multiple(queue, count_call, 1, &calls, 0, 0);
		// The same address shows that the item was taken from the free ones and not newly
		// allocated. This holds because the queue had just one item and the wait above let it come
		// back.
		EXPECT_EQ(first, again);
		EXPECT_TRUE(osd_work_item_wait(again, FOREVER));
		EXPECT_EQ(3, calls.load());
		osd_work_item_release(again);

		EXPECT_EQ(nullptr, osd_work_item_queue_multiple(queue, count_call, 64, &calls, 0, ITEM_FLAG_AUTO_RELEASE));
		EXPECT_TRUE(osd_work_queue_wait(queue, FOREVER));
		// Three single calls and a batch of 64 make 67.
		EXPECT_EQ(67, calls.load());
		osd_work_queue_free(queue);
	}
}

TEST_F(OsdWorkQueue, ReleaseWaitsForRunningItem)
{
	osd_work_queue *const queue = osd_work_queue_alloc(QUEUE_FLAG_IO);
	ASSERT_NE(nullptr, queue);
	gate g;
	osd_work_item *const item = osd_work_item_queue_multiple(queue, wait_at_gate, 1, &g, 0, 0);
	ASSERT_NE(nullptr, item);
	wait_until(g.started);

	// The gate has to be opened from another thread, because the release below blocks this one
	// until the callback is done.
	std::thread opener([&g] ()
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		g.open = true;
	});
	osd_work_item_release(item);
	// The gate opens about 100 ms after the release starts, so finished can be true here only if
	// the release waited.
	EXPECT_TRUE(g.finished.load());
	// The thread refers to the local gate and must end before that goes out of scope.
	opener.join();

	// the item is free now and the next queueing takes it
	std::atomic<int> calls = 0;
	osd_work_item *const reused = osd_work_item_queue_multiple(queue, count_call, 1, &calls, 0, 0);
	EXPECT_EQ(item, reused);
	EXPECT_TRUE(osd_work_item_wait(reused, FOREVER));
	EXPECT_EQ(1, calls.load());
	EXPECT_EQ(&calls, osd_work_item_result(reused));
	osd_work_item_release(reused);
	osd_work_queue_free(queue);
}

TEST_F(OsdWorkQueue, FreeDropsPendingItemsUnrun)
{
	// An IO queue has one worker here, so a single item held at the gate keeps everything queued
	// behind it from starting.
	osd_work_queue *const queue = osd_work_queue_alloc(QUEUE_FLAG_IO);
	ASSERT_NE(nullptr, queue);
	gate g;
	std::atomic<int> calls = 0;
	osd_work_item_queue_multiple(queue, wait_at_gate, 1, &g, 0, 0);
	wait_until(g.started);
	osd_work_item_queue_multiple(queue, count_call, 10, &calls, 0, 0);
	osd_work_item_queue_multiple(queue, count_call, 10, &calls, 0, ITEM_FLAG_AUTO_RELEASE);
	// One running item, ten ordinary ones and ten that release themselves.
	EXPECT_EQ(21, osd_work_queue_items(queue));

	std::thread opener([&g] ()
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		g.open = true;
	});
	// Waits for the callback already running but starts none of the pending ones. The parameters
	// of the dropped items are not touched, while those of the running item must stay valid until
	// this returns.
	osd_work_queue_free(queue);
	opener.join();
	EXPECT_TRUE(g.finished.load());
	EXPECT_EQ(0, calls.load());
}

TEST_F(OsdWorkQueue, FreeOfIdleQueues)
{
	for (const int flags : { 0, QUEUE_FLAG_IO, QUEUE_FLAG_MULTI, QUEUE_FLAG_MULTI | QUEUE_FLAG_HIGH_FREQUENCY, QUEUE_FLAG_IO | QUEUE_FLAG_HIGH_FREQUENCY })
	{
		osd_work_queue *const queue = osd_work_queue_alloc(flags);
		ASSERT_NE(nullptr, queue);
		EXPECT_EQ(0, osd_work_queue_items(queue));
		EXPECT_TRUE(osd_work_queue_wait(queue, 0));
		osd_work_queue_free(queue);
	}
	// Freeing a null queue is allowed and does nothing the test has to undo.
	osd_work_queue_free(nullptr);
}


//============================================================
//  Stress
//============================================================

namespace {

// One producer's totals, updated by whichever threads run its items, hence the atomics.
struct stress_state
{
	std::atomic<u64> sum = 0;
	std::atomic<int> calls = 0;
};

void *stress_callback(void *param, int thread_number)
{
	stress_state &state = *static_cast<stress_state *>(param);
	// Adds one so that thread 0 contributes as well; the sum can then be no lower than the number
	// of calls.
	state.sum.fetch_add(u64(thread_number) + 1);
	// Prints on calls 0, 97, 194 and so on, which mixes output from several threads into the run
	// without flooding the capture.
	if ((state.calls.fetch_add(1) % 97) == 0)
		osd_printf_verbose("worker %d\n", thread_number);
	return param;
}

} // anonymous namespace

// Several producers share each queue: single items waited for and released,
// batches of auto-release items, and whole-queue waits, while workers print.
TEST_F(OsdWorkQueue, StressManyProducers)
{
	osd_num_processors = 4;
	osd_output_capture capture;
	constexpr int PRODUCERS = 3;
	constexpr int ROUNDS = 300;

	for (const int flags : { QUEUE_FLAG_IO, QUEUE_FLAG_MULTI, QUEUE_FLAG_MULTI | QUEUE_FLAG_HIGH_FREQUENCY, QUEUE_FLAG_IO | QUEUE_FLAG_HIGH_FREQUENCY })
	{
		osd_work_queue *const queue = osd_work_queue_alloc(flags);
		ASSERT_NE(nullptr, queue);
		// Sized once and not resized afterwards, since the producers hold references to its
		// elements.
		std::vector<stress_state> states(PRODUCERS);
		std::atomic<int> failures = 0;

		std::vector<std::thread> producers;
		for (int p = 0; p < PRODUCERS; ++p)
		{
			producers.emplace_back([queue, &state = states[p], &failures, p] ()
			{
				for (int round = 0; round < ROUNDS; ++round)
				{
					// With a step of 0 all four items share the same state object as their
					// parameter.
					osd_work_item *const item = osd_work_item_queue_multiple(queue, stress_callback, 4, &state, 0, 0);
					osd_work_item_queue_multiple(queue, stress_callback, 8, &state, 0, ITEM_FLAG_AUTO_RELEASE);
					if (!osd_work_item_wait(item, FOREVER) || (osd_work_item_result(item) != &state))
						failures.fetch_add(1);
					osd_work_item_release(item);
					// The offset p makes producers wait for the whole queue in different rounds:
					// producer 0 in round 0, producer 1 in round 15 and producer 2 in round 14.
					// Such a wait runs while others are still adding items.
					if (((round + p) % 16) == 0)
						osd_work_queue_wait(queue, FOREVER);
				}
			});
		}
		for (auto &producer : producers)
			producer.join();
		// Items that release themselves may still be pending once the producers have ended, so the
		// totals are read only after this wait.
		EXPECT_TRUE(osd_work_queue_wait(queue, FOREVER));
		EXPECT_EQ(0, osd_work_queue_items(queue));
		osd_work_queue_free(queue);

		EXPECT_EQ(0, failures.load()) << "flags " << flags;
		for (const stress_state &state : states)
		{
			// Each round queues 4 + 8 items, so 300 rounds give 3600 calls per producer.
			EXPECT_EQ(ROUNDS * 12, state.calls.load()) << "flags " << flags;
			EXPECT_GE(state.sum.load(), u64(ROUNDS * 12)) << "flags " << flags;
		}
	}
	// Each state's first call prints, so the capture cannot be empty unless output from the
	// callbacks is lost.
	EXPECT_GT(capture.count(OSD_OUTPUT_CHANNEL_VERBOSE), 0);
}
