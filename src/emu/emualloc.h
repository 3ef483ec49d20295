// A pool of owned heap objects of any type, freed together, oldest first.
#ifndef VEXO_EMU_EMUALLOC_H
#define VEXO_EMU_EMUALLOC_H

#include "coretypes.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>


// one owned block; the derived forms know how to free it
class resource_pool_item
{
	friend class resource_pool;

public:
	resource_pool_item(const resource_pool_item &) = delete;
	resource_pool_item &operator=(const resource_pool_item &) = delete;
	virtual ~resource_pool_item() = default;

	void *object() const noexcept { return m_object; }
	u64 bytes() const noexcept { return m_bytes; }
	u64 serial() const noexcept { return m_serial; }

protected:
	resource_pool_item(void *object, u64 bytes) noexcept : m_object(object), m_bytes(bytes) { }

private:
	resource_pool_item *m_bucket_next = nullptr;
	resource_pool_item *m_newer = nullptr;
	resource_pool_item *m_older = nullptr;
	void *m_object;
	u64 m_bytes;
	u64 m_serial = 0;
};


// owns one object, freed with the scalar delete
template <class T>
class resource_pool_object : public resource_pool_item
{
public:
	explicit resource_pool_object(T *object) noexcept : resource_pool_item(static_cast<void *>(object), sizeof(T)), m_typed(object) { }
	virtual ~resource_pool_object() override { delete m_typed; }

private:
	T *const m_typed;
};


// owns an array, freed with the array delete
template <class T>
class resource_pool_array : public resource_pool_item
{
public:
	resource_pool_array(T *array, std::size_t count) noexcept : resource_pool_item(static_cast<void *>(array), u64(sizeof(T)) * count), m_typed(array) { }
	virtual ~resource_pool_array() override { delete[] m_typed; }

private:
	T *const m_typed;
};


class resource_pool
{
public:
	explicit resource_pool(int bucket_count);
	resource_pool(const resource_pool &) = delete;
	resource_pool &operator=(const resource_pool &) = delete;
	~resource_pool();

	// takes ownership of the item; size and type are for diagnostics only
	void add(resource_pool_item &item, std::size_t size, const char *type);
	void remove(void *object);
	void remove(const void *object) { remove(const_cast<void *>(object)); }
	resource_pool_item *find(void *object);
	bool contains(void *start, void *end);
	void clear();

private:
	std::size_t bucket_of(const void *object) const noexcept;
	void remove_locked(void *object);

	const int m_bucket_count;
	std::mutex m_mutex;
	std::vector<resource_pool_item *> m_buckets;
	resource_pool_item *m_oldest = nullptr;
	resource_pool_item *m_newest = nullptr;

	// shared by every pool; atomic because different pools lock different mutexes
	static std::atomic<u64> s_id;
};

#endif // VEXO_EMU_EMUALLOC_H
