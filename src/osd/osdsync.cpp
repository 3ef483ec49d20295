// Work queues: a small pool of worker threads running queued callbacks.
#include "osdsync.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include <pthread.h>
#include <sched.h>


int osd_num_processors = 0;

namespace {

constexpr osd_ticks_t INFINITE_TIMEOUT = ~osd_ticks_t(0);
constexpr osd_ticks_t INFINITE_WAIT_TICKS = 10'000ULL * 1'000'000'000ULL;  // what "forever" means: 10,000 s
constexpr u64 MAX_WAIT_MS = 100ULL * 365 * 24 * 3600 * 1000;            // keeps deadlines far from overflow
constexpr osd_ticks_t WAIT_SLICE_TICKS = 10'000'000;                    // 10 ms
constexpr int SPIN_LOOP_READS = 10'000;
constexpr int MAX_PROCESSORS = 4;

// Sleeping thread's signal: auto-reset wakes one waiter and clears itself,
// manual reset wakes every waiter and stays set until reset.
class work_event
{
public:
	work_event(bool auto_reset, bool signalled) : m_auto_reset(auto_reset ? 1 : 0), m_signalled(signalled ? 1 : 0)
	{
	}

	void set()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		if (m_signalled)
			return;
		m_signalled = 1;
		if (m_auto_reset)
			m_cond.notify_one();
		else
			m_cond.notify_all();
	}

	void reset()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_signalled = 0;
	}

	bool wait(osd_ticks_t timeout)
	{
		if (timeout == INFINITE_TIMEOUT)
			timeout = INFINITE_WAIT_TICKS;

		std::unique_lock<std::mutex> lock(m_mutex);
		if (!m_signalled && (timeout != 0))
		{
			// round up, so that a short timeout still waits rather than polls
			const u64 ms = std::min<u64>((timeout + 999'999) / 1'000'000, MAX_WAIT_MS);
			const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
			m_cond.wait_until(lock, deadline, [this] () { return m_signalled != 0; });
		}
		if (!m_signalled)
			return false;
		if (m_auto_reset)
			m_signalled = 0;
		return true;
	}

private:
	std::mutex m_mutex;
	std::condition_variable m_cond;
	int m_auto_reset;
	int m_signalled;
};

// The pending list is changed under the queue lock, but high-frequency
// workers poll its head without it.
inline osd_work_item *load_link(osd_work_item *&link)
{
	return std::atomic_ref<osd_work_item *>(link).load(std::memory_order_acquire);
}

inline void store_link(osd_work_item *&link, osd_work_item *value)
{
	std::atomic_ref<osd_work_item *>(link).store(value, std::memory_order_release);
}

// strtol rather than "%d" so that an out-of-range value cannot overflow
bool read_environment_number(const char *name, int &value)
{
	const char *const text = std::getenv(name);
	if (!text)
		return false;
	char *end = nullptr;
	errno = 0;
	const long parsed = std::strtol(text, &end, 10);
	if (end == text)
		return false;
	value = int(std::clamp<long>(parsed, INT_MIN, INT_MAX));
	return true;
}

osd_ticks_t add_ticks_saturating(osd_ticks_t base, osd_ticks_t delta)
{
	return (delta > (INFINITE_TIMEOUT - base)) ? INFINITE_TIMEOUT : (base + delta);
}

} // anonymous namespace


//============================================================
//  Queue structures
//============================================================

struct osd_work_item
{
	explicit osd_work_item(osd_work_queue &owner) : queue(&owner)
	{
	}

	osd_work_item *next = nullptr;
	osd_work_queue *queue;
	work_callback callback = nullptr;
	void *param = nullptr;
	void *result = nullptr;
	std::unique_ptr<work_event> event;      // made on the first wait, kept for later uses
	u32 flags = 0;
	std::atomic<u32> done = 0;
};

struct work_thread_info
{
	work_thread_info(osd_work_queue &owner, u32 number) : queue(&owner), wake_event(true, false), thread_number(number)
	{
	}

	osd_work_queue *queue;
	std::unique_ptr<std::thread> thread;    // empty for the waiting thread's record of a multi queue
	work_event wake_event;
	std::atomic<u32> active = 0;
	u32 thread_number;
};

struct osd_work_queue
{
	std::mutex lock;
	osd_work_item *pending_head = nullptr;
	osd_work_item **pending_tail = &pending_head;
	osd_work_item *free_items = nullptr;
	std::atomic<u32> pending_count = 0;     // queued and not yet finished
	std::atomic<u32> busy_threads = 0;
	std::atomic<u32> waiting = 0;           // threads waiting for the queue to drain
	std::atomic<u32> exiting = 0;
	u32 thread_count = 0;
	u32 flags = 0;
	std::vector<std::unique_ptr<work_thread_info>> thread_records;
	work_event done_event{ false, true };

	// owns every item ever made; the lists above only link them
	std::vector<std::unique_ptr<osd_work_item>> items;
};


//============================================================
//  Workers
//============================================================

namespace {

void release_to_free_list(osd_work_item &item)
{
	osd_work_queue &queue = *item.queue;
	std::lock_guard<std::mutex> lock(queue.lock);
	item.next = queue.free_items;
	queue.free_items = &item;
}

osd_work_item *take_pending(osd_work_queue &queue)
{
	std::lock_guard<std::mutex> lock(queue.lock);
	osd_work_item *const item = queue.pending_head;
	if (!item || queue.exiting.load())
		return nullptr;
	store_link(queue.pending_head, item->next);
	if (!item->next)
		queue.pending_tail = &queue.pending_head;
	return item;
}

bool has_pending(osd_work_queue &queue)
{
	std::lock_guard<std::mutex> lock(queue.lock);
	return queue.pending_head != nullptr;
}

void process_queue(osd_work_queue &queue, int thread_number)
{
	while (osd_work_item *const item = take_pending(queue))
	{
		item->result = item->callback(item->param, thread_number);

		// done before the count drops, so an empty queue means every item is done
		if (item->flags & ITEM_FLAG_AUTO_RELEASE)
		{
			item->done.store(1);
			release_to_free_list(*item);
		}
		else
		{
			// under the lock a waiter attaches its event, so the signal cannot be missed
			std::lock_guard<std::mutex> lock(queue.lock);
			item->done.store(1);
			if (item->event)
				item->event->set();
		}
		queue.pending_count.fetch_sub(1);
	}

	if (queue.waiting.load())
		queue.done_event.set();
}

void spin_for_work(osd_work_queue &queue)
{
	const osd_ticks_t stop = osd_ticks() + osd_ticks_per_second() / 10'000;
	do
	{
		for (int i = 0; (i < SPIN_LOOP_READS) && !load_link(queue.pending_head); ++i)
		{
		}
	}
	while (!load_link(queue.pending_head) && (osd_ticks() < stop));
}

void worker_thread_entry(work_thread_info *thread)
{
	osd_work_queue &queue = *thread->queue;
	while (!queue.exiting.load())
	{
		if (!has_pending(queue))
			thread->wake_event.wait(INFINITE_TIMEOUT);
		if (queue.exiting.load())
			break;

		thread->active.store(1);
		queue.busy_threads.fetch_add(1);
		do
		{
			process_queue(queue, int(thread->thread_number));
			if ((queue.flags & QUEUE_FLAG_HIGH_FREQUENCY) && !queue.exiting.load())
				spin_for_work(queue);
		}
		while (!queue.exiting.load() && has_pending(queue));
		thread->active.store(0);
		queue.busy_threads.fetch_sub(1);
	}
}

} // anonymous namespace


//============================================================
//  Processors and priorities
//============================================================

int osd_get_num_processors()
{
	return int(std::min<unsigned>(std::thread::hardware_concurrency(), MAX_PROCESSORS));
}

bool thread_adjust_priority(std::thread *thread, int adjust)
{
	if (!thread || !thread->joinable())
		return true;
	int policy;
	sched_param param;
	if (pthread_getschedparam(thread->native_handle(), &policy, &param) != 0)
		return true;
	param.sched_priority += adjust;
	return pthread_setschedparam(thread->native_handle(), policy, &param) == 0;
}

int osd_work_queue_thread_count(int flags, int host_processors)
{
	// a host that reports no processors still has the one running this
	const int base = std::clamp(host_processors, 1, MAX_PROCESSORS);

	int processors = base;
	int requested;
	if (osd_num_processors > 0)
		processors = std::min(osd_num_processors, 4 * base);
	else if (read_environment_number("OSDPROCESSORS", requested) && (requested > 0))
		processors = std::min(requested, 4 * base);

	int threads;
	if (processors == 1)
		threads = (flags & QUEUE_FLAG_IO) ? 1 : 0;
	else
		threads = (flags & QUEUE_FLAG_MULTI) ? (processors - 1) : 1;

	int maximum;
	if (read_environment_number("OSDWORKQUEUEMAXTHREADS", maximum))
		threads = std::min(threads, maximum);

	// a negative limit leaves no workers: queueing threads then run the items
	return std::max(threads, 0);
}


//============================================================
//  Queues
//============================================================

osd_work_queue *osd_work_queue_alloc(int flags)
{
	auto queue = std::make_unique<osd_work_queue>();
	queue->flags = u32(flags);
	queue->thread_count = u32(osd_work_queue_thread_count(flags, osd_get_num_processors()));

	try
	{
		// a multi queue has one more record, for the thread that waits on it and helps
		const u32 records = queue->thread_count + ((flags & QUEUE_FLAG_MULTI) ? 1 : 0);
		queue->thread_records.reserve(records);
		for (u32 i = 0; i < records; ++i)
			queue->thread_records.emplace_back(std::make_unique<work_thread_info>(*queue, i));

		for (u32 i = 0; i < queue->thread_count; ++i)
		{
			work_thread_info &info = *queue->thread_records[i];
			info.thread = std::make_unique<std::thread>(worker_thread_entry, &info);
			thread_adjust_priority(info.thread.get(), (flags & QUEUE_FLAG_IO) ? 1 : 0);
		}
	}
	catch (const std::exception &)
	{
		osd_work_queue_free(queue.release());
		return nullptr;
	}
	return queue.release();
}

int osd_work_queue_items(osd_work_queue *queue)
{
	return queue ? int(queue->pending_count.load()) : 0;
}

bool osd_work_queue_wait(osd_work_queue *queue, osd_ticks_t timeout)
{
	if (!queue || (queue->thread_count == 0) || (queue->pending_count.load() == 0))
		return true;

	if (queue->flags & QUEUE_FLAG_MULTI)
	{
		process_queue(*queue, int(queue->thread_count));

		if ((queue->flags & QUEUE_FLAG_HIGH_FREQUENCY) && (queue->pending_count.load() != 0))
		{
			const osd_ticks_t stop = add_ticks_saturating(osd_ticks(), timeout);
			do
			{
				for (int i = 0; (i < SPIN_LOOP_READS) && (queue->pending_count.load() != 0); ++i)
				{
				}
			}
			while ((queue->pending_count.load() != 0) && (osd_ticks() < stop));
			return queue->pending_count.load() == 0;
		}
	}

	// A worker that runs out of work signals while others may still be busy,
	// so go on waiting until the count reaches zero or the time is up. Several
	// threads may wait at once and reset the event under each other: waiting
	// in slices bounds what a lost signal can cost.
	const osd_ticks_t deadline = add_ticks_saturating(osd_ticks(), (timeout == INFINITE_TIMEOUT) ? INFINITE_WAIT_TICKS : timeout);
	queue->done_event.reset();
	queue->waiting.fetch_add(1);
	while (queue->pending_count.load() != 0)
	{
		const osd_ticks_t now = osd_ticks();
		if (now >= deadline)
			break;
		queue->done_event.wait(std::min(deadline - now, WAIT_SLICE_TICKS));
		queue->done_event.reset();
	}
	queue->waiting.fetch_sub(1);
	return queue->pending_count.load() == 0;
}

void osd_work_queue_free(osd_work_queue *queue)
{
	if (!queue)
		return;

	queue->exiting.store(1);
	for (auto &info : queue->thread_records)
		info->wake_event.set();
	for (auto &info : queue->thread_records)
	{
		if (info->thread && info->thread->joinable())
			info->thread->join();
	}

	// the queue owns every item, pending ones included: they go without running
	std::unique_ptr<osd_work_queue> owner(queue);
}


//============================================================
//  Items
//============================================================

osd_work_item *osd_work_item_queue_multiple(osd_work_queue *queue, work_callback callback, int numitems, void *parambase, int paramstep, u32 flags)
{
	if (!queue || !callback || (numitems <= 0))
		return nullptr;

	osd_work_item *itemlist = nullptr;
	osd_work_item **item_tailptr = &itemlist;
	osd_work_item *lastitem = nullptr;
	{
		std::lock_guard<std::mutex> lock(queue->lock);
		for (int i = 0; i < numitems; ++i)
		{
			osd_work_item *item = queue->free_items;
			if (item)
			{
				queue->free_items = item->next;
				item->done.store(0);
			}
			else
			{
				queue->items.emplace_back(std::make_unique<osd_work_item>(*queue));
				item = queue->items.back().get();
			}

			// integer arithmetic: parambase may be null and is never dereferenced here
			const std::uintptr_t param = std::uintptr_t(parambase) + std::uintptr_t(std::intptr_t(paramstep) * i);
			item->next = nullptr;
			item->callback = callback;
			item->param = reinterpret_cast<void *>(param);
			item->result = nullptr;
			item->flags = flags;

			*item_tailptr = item;
			item_tailptr = &item->next;
			lastitem = item;
		}

		// counted before they become visible, so finishing ones never take the count below zero
		queue->pending_count.fetch_add(u32(numitems));
		store_link(*queue->pending_tail, itemlist);
		queue->pending_tail = item_tailptr;
	}

	if (queue->busy_threads.load() < queue->thread_count)
	{
		int towake = numitems;
		for (u32 i = 0; (i < queue->thread_count) && (towake > 0); ++i)
		{
			work_thread_info &info = *queue->thread_records[i];
			if (!info.active.load())
			{
				info.wake_event.set();
				--towake;
			}
		}
	}

	if (queue->thread_count == 0)
		process_queue(*queue, 0);

	return (flags & ITEM_FLAG_AUTO_RELEASE) ? nullptr : lastitem;
}

bool osd_work_item_wait(osd_work_item *item, osd_ticks_t timeout)
{
	if (!item)
		return false;
	if (item->done.load())
		return true;

	work_event *event;
	{
		std::lock_guard<std::mutex> lock(item->queue->lock);
		if (item->event)
			item->event->reset();
		else
			item->event = std::make_unique<work_event>(false, false);
		event = item->event.get();
	}

	if (!item->done.load())
		event->wait(timeout);
	return item->done.load() != 0;
}

void *osd_work_item_result(osd_work_item *item)
{
	return item ? item->result : nullptr;
}

void osd_work_item_release(osd_work_item *item)
{
	if (!item)
		return;

	// a running item must not be handed out again, however long it takes
	while (!osd_work_item_wait(item, INFINITE_TIMEOUT))
	{
	}
	release_to_free_list(*item);
}
