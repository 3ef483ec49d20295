/*
 * Keeps each owned item on two linked structures: a hash chain keyed by object address, for find
 * and remove, and a list ordered by serial, for freeing oldest first and for range searches. One
 * mutex per pool guards both, and an item must enter and leave them together.
 */
#include "emualloc.h"

#include <memory>


std::atomic<u64> resource_pool::s_id{ 0 };


// At least one bucket is kept, since bucket_of() divides by the count.
resource_pool::resource_pool(int bucket_count)
	: m_bucket_count((bucket_count > 0) ? bucket_count : 1)
	, m_buckets(std::size_t(m_bucket_count), nullptr)
{
}

resource_pool::~resource_pool()
{
	clear();
}

std::size_t resource_pool::bucket_of(const void *object) const noexcept
{
	return std::size_t(u64(reinterpret_cast<std::uintptr_t>(object)) % u64(m_bucket_count));
}

void resource_pool::add(resource_pool_item &item, std::size_t size, const char *type)
{
	(void)size;
	(void)type;
	const std::lock_guard<std::mutex> lock(m_mutex);

	resource_pool_item *&chain = m_buckets[bucket_of(item.m_object)];
	item.m_bucket_next = chain;
	chain = &item;

	item.m_serial = s_id.fetch_add(1, std::memory_order_relaxed) + 1;

	// another thread may have taken a serial before ours and still be waiting
	// for the lock, so find the place rather than assume the newest end
	resource_pool_item *older = m_newest;
	// With serials 5 and 7 listed, a late 6 steps past 7 and lands between them.
	while (older && older->m_serial > item.m_serial)
		older = older->m_older;

	item.m_older = older;
	if (older)
	{
		item.m_newer = older->m_newer;
		older->m_newer = &item;
	}
	else
	{
		// Nothing older exists, so the item goes in front of the present oldest, which may be
		// null.
		item.m_newer = m_oldest;
		m_oldest = &item;
	}
	if (item.m_newer)
		item.m_newer->m_older = &item;
	else
		m_newest = &item;
}

void resource_pool::remove(void *object)
{
	if (!object)
		return;
	const std::lock_guard<std::mutex> lock(m_mutex);
	remove_locked(object);
}

void resource_pool::remove_locked(void *object)
{
	// Walking the links rather than the items lets the head and a middle item be unlinked the same
	// way.
	for (resource_pool_item **link = &m_buckets[bucket_of(object)]; *link; link = &(*link)->m_bucket_next)
	{
		resource_pool_item *const item = *link;
		if (item->m_object != object)
			continue;

		*link = item->m_bucket_next;
		if (item->m_older)
			item->m_older->m_newer = item->m_newer;
		else
			m_oldest = item->m_newer;
		if (item->m_newer)
			item->m_newer->m_older = item->m_older;
		else
			m_newest = item->m_older;

		// Deleting the item also frees its object while the mutex is held, so that object's
		// destructor must not call back into this pool.
		delete item;
		return;
	}
}

resource_pool_item *resource_pool::find(void *object)
{
	const std::lock_guard<std::mutex> lock(m_mutex);
	for (resource_pool_item *item = m_buckets[bucket_of(object)]; item; item = item->m_bucket_next)
	{
		if (item->m_object == object)
			return item;
	}
	return nullptr;
}

bool resource_pool::contains(void *start, void *end)
{
	const auto first = reinterpret_cast<std::uintptr_t>(start);
	const auto last = reinterpret_cast<std::uintptr_t>(end);
	const std::lock_guard<std::mutex> lock(m_mutex);
	for (const resource_pool_item *item = m_oldest; item; item = item->m_newer)
	{
		const auto base = reinterpret_cast<std::uintptr_t>(item->m_object);
		// The whole range must lie in one block, end exclusive: a 16-byte block at 1000 contains
		// 1000 to 1016 but not 1008 to 1020.
		if (base <= first && last <= base + item->m_bytes)
			return true;
	}
	return false;
}

void resource_pool::clear()
{
	const std::lock_guard<std::mutex> lock(m_mutex);
	// The mutex is already held and is not recursive, so remove() would not do here.
	while (m_oldest)
		remove_locked(m_oldest->m_object);
}
