/*
 * Checks that a resource pool owns what is added to it, frees it oldest first, finds it by address
 * and numbers it with serials shared between pools. Objects that write their name into a log when
 * destroyed make the frees and their order visible. The log has to be declared before the pool,
 * since the pool's destructor still writes to it. The serial tests use two pools, first in a fresh
 * process for the exact numbers, then on two threads for uniqueness.
 */
#include "emualloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// records its name in a shared log when destroyed
class tracked
{
public:
	// Keeps a reference to the log, so the log must outlive the object.
	tracked(std::vector<std::string> &log, std::string name) : m_log(log), m_name(std::move(name)) { }
	~tracked() { m_log.push_back(m_name); }

private:
	std::vector<std::string> &m_log;
	std::string m_name;
};

// The pool takes over both the item and the object. The returned reference and the pointer stored
// in `object` are good until that entry is removed or the pool is cleared.
resource_pool_item &add_tracked(resource_pool &pool, std::vector<std::string> &log, const char *name, tracked **object = nullptr)
{
	tracked *const created = new tracked(log, name);
	auto *const item = new resource_pool_object<tracked>(created);
	pool.add(*item, sizeof(tracked), "tracked");
	if (object)
		*object = created;
	return *item;
}

TEST(ResourcePoolTest, ClearFreesOldestFirst)
{
	std::vector<std::string> log;
	resource_pool pool(193);
	add_tracked(pool, log, "a");
	add_tracked(pool, log, "b");
	add_tracked(pool, log, "c");
	pool.clear();
	EXPECT_EQ(log, (std::vector<std::string>{ "a", "b", "c" }));

	// the pool stays usable after a clear, and its destructor frees in order too
	{
		resource_pool second(7);
		add_tracked(second, log, "d");
		add_tracked(second, log, "e");
	}
	EXPECT_EQ(log, (std::vector<std::string>{ "a", "b", "c", "d", "e" }));
}

TEST(ResourcePoolTest, RemoveAndFind)
{
	std::vector<std::string> log;
	resource_pool pool(3);  // few buckets: items share chains
	tracked *a, *b, *c, *d;
	add_tracked(pool, log, "a", &a);
	resource_pool_item &item_of_b = add_tracked(pool, log, "b", &b);
	add_tracked(pool, log, "c", &c);
	add_tracked(pool, log, "d", &d);

	EXPECT_EQ(pool.find(b), &item_of_b);
	EXPECT_EQ(item_of_b.object(), static_cast<void *>(b));
	EXPECT_EQ(item_of_b.bytes(), sizeof(tracked));

	// An address the pool does not hold, here a local variable, is simply not found; removing it
	// or a null pointer frees nothing.
	int stranger = 0;
	EXPECT_EQ(pool.find(&stranger), nullptr);
	pool.remove(&stranger);
	pool.remove(static_cast<void *>(nullptr));
	EXPECT_TRUE(log.empty());

	pool.remove(b);
	EXPECT_EQ(log, (std::vector<std::string>{ "b" }));
	EXPECT_EQ(pool.find(b), nullptr);
	// Removal through a pointer to const void still finds the entry and runs the destructor of the
	// real type.
	pool.remove(static_cast<const void *>(d));
	EXPECT_EQ(log, (std::vector<std::string>{ "b", "d" }));

	pool.clear();
	// Taking out b and d must not disturb the order of the rest: a still goes before c.
	EXPECT_EQ(log, (std::vector<std::string>{ "b", "d", "a", "c" }));
	EXPECT_EQ(pool.find(a), nullptr);
}

TEST(ResourcePoolTest, ContainsWholeRangesOnly)
{
	constexpr std::size_t n = 64;
	resource_pool pool(193);
	u8 *const block = new u8[n];
	pool.add(*new resource_pool_array<u8>(block, n), n, "u8");

	// The end is exclusive, so the full block passes and one byte more does not. A range that
	// starts one byte early fails too, although it overlaps the block.
	EXPECT_TRUE(pool.contains(block, block + n));
	EXPECT_TRUE(pool.contains(block + 10, block + 20));
	EXPECT_FALSE(pool.contains(block, block + n + 1));
	EXPECT_FALSE(pool.contains(block - 1, block + 1));
	EXPECT_EQ(pool.find(block)->bytes(), n);
}

// adds alternately to two pools; exits 0 when the serials are 1, 2, 3, 4
[[noreturn]] void add_to_two_pools_and_exit()
{
	std::vector<std::string> log;
	resource_pool first(193), second(193);
	// A braced list is evaluated from left to right, so the adds happen in the order 1, 2, 3, 4.
	const u64 serials[] = {
		add_tracked(first, log, "1").serial(),
		add_tracked(second, log, "2").serial(),
		add_tracked(first, log, "3").serial(),
		add_tracked(second, log, "4").serial() };
	for (u64 expected = 1; expected <= 4; ++expected)
	{
		if (serials[expected - 1] != expected)
		{
			std::fprintf(stderr, "serial %llu is %llu\n", (unsigned long long)expected, (unsigned long long)serials[expected - 1]);
			std::_Exit(1);
		}
	}
	// Leaves at once without running destructors; the exit status is the result the parent process
	// checks.
	std::_Exit(0);
}

// The counter is process-wide, so its first values are only seen in a fresh
// process: the threadsafe death-test style re-runs this test in a new one.
TEST(ResourcePoolDeathTest, SerialsAreSharedAcrossPools)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(add_to_two_pools_and_exit(), testing::ExitedWithCode(0), "");
}

TEST(ResourcePoolTest, ConcurrentPoolsNeverShareASerial)
{
	constexpr int count = 20000;
	resource_pool first(193), second(193);
	std::vector<u64> serials_first, serials_second;
	auto fill = [] (resource_pool &pool, std::vector<u64> &serials)
	{
		serials.reserve(count);
		for (int i = 0; i < count; ++i)
		{
			auto *const item = new resource_pool_object<int>(new int(i));
			pool.add(*item, sizeof(int), "int");
			serials.push_back(item->serial());
		}
	};
	std::thread worker(fill, std::ref(first), std::ref(serials_first));
	// This thread fills the second pool while the worker fills the first. Neither pool is used by
	// two threads; what they share is the serial counter.
	fill(second, serials_second);
	worker.join();

	std::vector<u64> all(serials_first);
	all.insert(all.end(), serials_second.begin(), serials_second.end());
	std::sort(all.begin(), all.end());
	// Once sorted, equal serials would stand side by side, so finding no such pair proves the
	// 40000 values distinct.
	EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
	// The vectors are in the order of the adds, so within one pool the serials must rise even
	// while the other thread takes numbers in between.
	EXPECT_TRUE(std::is_sorted(serials_first.begin(), serials_first.end()));
	EXPECT_TRUE(std::is_sorted(serials_second.begin(), serials_second.end()));
}

} // anonymous namespace
