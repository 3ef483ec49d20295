/*
 * Drives the object pool through its plain functions and checks adding, removal, lookup,
 * reallocation, iteration and clearing. The failure and destroy callbacks carry no context
 * argument, so they append to two file-level vectors, which the fixture empties before it creates
 * a pool for a test. The tests then compare those vectors with the expected order and sizes. The
 * objects are mostly addresses inside a fixture array, and the sizes given for them are labels
 * that tell entries apart, not real extents.
 */
#include "pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>


namespace {

constexpr object_type TYPE_WIDGET = 0x77696467; // 'widg'
constexpr object_type TYPE_GADGET = 0x67616467; // 'gadg'

std::vector<std::string> s_messages;
std::vector<std::pair<void *, std::size_t> > s_destroyed;

void record_failure(const char *message)
{
	s_messages.emplace_back(message);
}

// Notes the address and size without touching or freeing the object, which suits objects that live
// in a fixture array or in a vector local to a test.
void record_destroy(void *object, std::size_t size)
{
	s_destroyed.emplace_back(object, size);
}

class PoolTest : public ::testing::Test
{
protected:
	// The vectors are emptied before the pool exists, so whatever they hold later comes from this
	// test's pool. TYPE_GADGET is left unregistered because other tests use it as the unknown
	// type.
	PoolTest()
	{
		s_messages.clear();
		s_destroyed.clear();
		m_pool = pool_alloc_lib(record_failure);
		pool_type_register(m_pool, TYPE_WIDGET, "Widget", record_destroy);
	}

	// Destroy records made here come after the test body's checks, and the next fixture clears
	// them. m_objects still exists at this point, while locals of the test body are already gone.
	~PoolTest() override
	{
		pool_free_lib(m_pool);
	}

	void *add(object_type type, void *object, std::size_t size)
	{
		return pool_object_add_file_line(m_pool, type, object, size, "pool_test.cpp", 42);
	}

	object_pool *m_pool;
	int m_objects[8] = { };
};


TEST(PoolSelfTest, PassesWithoutReports)
{
	// The capture ends before the first expectation, so that a failure report is printed and not
	// swallowed.
	testing::internal::CaptureStdout();
	const int result = test_memory_pools();
	const std::string output = testing::internal::GetCapturedStdout();
	EXPECT_EQ(0, result);
	EXPECT_EQ("", output);
}

TEST_F(PoolTest, AddingTwiceGivesTwoEntries)
{
	void *const p = &m_objects[0];
	EXPECT_EQ(p, add(TYPE_WIDGET, p, 4));
	EXPECT_EQ(p, add(TYPE_WIDGET, p, 8));
	// The last argument selects whether the destructor runs: 1 records size 8 here, while the
	// later call with 0 leaves the count at one.
	pool_object_remove(m_pool, p, 1);
	EXPECT_TRUE(pool_object_exists(m_pool, TYPE_WIDGET, p));
	ASSERT_EQ(1u, s_destroyed.size());
	EXPECT_EQ(8u, s_destroyed[0].second); // the newest entry goes first
	pool_object_remove(m_pool, p, 0);
	EXPECT_FALSE(pool_object_exists(m_pool, 0, p));
	EXPECT_EQ(1u, s_destroyed.size());

	pool_object_remove(m_pool, p, 1); // no longer known: ignored
	EXPECT_EQ(1u, s_destroyed.size());
	EXPECT_TRUE(s_messages.empty());
}

TEST_F(PoolTest, ExistsChecksTypeUnlessZero)
{
	void *const p = &m_objects[0];
	add(TYPE_WIDGET, p, 4);
	EXPECT_TRUE(pool_object_exists(m_pool, 0, p));
	EXPECT_TRUE(pool_object_exists(m_pool, TYPE_WIDGET, p));
	EXPECT_FALSE(pool_object_exists(m_pool, OBJECT_TYPE_MEMORY, p));
	EXPECT_FALSE(pool_object_exists(m_pool, 0, &m_objects[1]));

	// The pool enters its own copy under OBJECT_TYPE_MEMORY, so the lookup below works without
	// add().
	char *const text = pool_strdup_file_line(m_pool, "fuse", "pool_test.cpp", 1);
	ASSERT_NE(nullptr, text);
	EXPECT_STREQ("fuse", text);
	EXPECT_TRUE(pool_object_exists(m_pool, OBJECT_TYPE_MEMORY, text));
	EXPECT_FALSE(pool_object_exists(m_pool, TYPE_WIDGET, text));
}

TEST_F(PoolTest, ClearDestroysNewestFirstAndOnlyOnce)
{
	add(TYPE_WIDGET, &m_objects[0], 1);
	add(TYPE_WIDGET, &m_objects[1], 2);
	add(TYPE_WIDGET, &m_objects[2], 3);
	pool_clear(m_pool);
	ASSERT_EQ(3u, s_destroyed.size());
	EXPECT_EQ(&m_objects[2], s_destroyed[0].first);
	EXPECT_EQ(&m_objects[1], s_destroyed[1].first);
	EXPECT_EQ(&m_objects[0], s_destroyed[2].first);
	EXPECT_FALSE(pool_object_exists(m_pool, 0, &m_objects[0]));

	// types survive a clear
	s_destroyed.clear();
	add(TYPE_WIDGET, &m_objects[3], 4);
	pool_clear(m_pool);
	// One record, not four, shows that the first clear also dropped its three entries from the
	// pool.
	ASSERT_EQ(1u, s_destroyed.size());
	EXPECT_EQ(&m_objects[3], s_destroyed[0].first);
	EXPECT_TRUE(s_messages.empty());
}

TEST_F(PoolTest, ReallocToZeroLeavesThePool)
{
	void *const p = pool_malloc_file_line(m_pool, 64, "pool_test.cpp", 7);
	ASSERT_NE(nullptr, p);
	EXPECT_TRUE(pool_object_exists(m_pool, OBJECT_TYPE_MEMORY, p));
	// Size 0 acts as a free: the result is null and the entry is gone. Afterwards p serves as a
	// lookup key and is not dereferenced.
	EXPECT_EQ(nullptr, pool_realloc_file_line(m_pool, p, 0, "pool_test.cpp", 8));
	EXPECT_FALSE(pool_object_exists(m_pool, 0, p));

	void *q = pool_realloc_file_line(m_pool, nullptr, 16, "pool_test.cpp", 9);
	ASSERT_NE(nullptr, q);
	std::memset(q, 0xAB, 16);
	q = pool_realloc_file_line(m_pool, q, 4096, "pool_test.cpp", 10);
	ASSERT_NE(nullptr, q);
	// Byte 15 is the last of the old 16, so this checks that the contents were carried over up to
	// the old size. The entry must then be found under the address that realloc returned.
	EXPECT_EQ(0xAB, static_cast<unsigned char *>(q)[15]);
	EXPECT_TRUE(pool_object_exists(m_pool, OBJECT_TYPE_MEMORY, q));
	EXPECT_TRUE(s_messages.empty());
}

TEST_F(PoolTest, ReportsUnknownTypeAndNullObject)
{
	// An unknown type still hands the object back to the caller, but no entry is made, so a
	// non-null result does not prove that the pool knows the object.
	EXPECT_EQ(&m_objects[0], add(TYPE_GADGET, &m_objects[0], 8));
	EXPECT_FALSE(pool_object_exists(m_pool, 0, &m_objects[0]));
	EXPECT_EQ(nullptr, add(TYPE_WIDGET, nullptr, 4));
	ASSERT_EQ(2u, s_messages.size());
	EXPECT_EQ("pool_object_add (via pool_test.cpp:42): Attempted to add object of unknown type with size 8", s_messages[0]);
	EXPECT_EQ("pool_object_add (via pool_test.cpp:42): Attempted to add a nullptr object of size 4", s_messages[1]);

	// messages are cut to fit 1024 bytes
	const std::string long_name(3000, 'f');
	pool_object_add_file_line(m_pool, TYPE_GADGET, &m_objects[0], 1, long_name.c_str(), 1);
	ASSERT_EQ(3u, s_messages.size());
	// 1023 characters and the terminating NUL fill the 1024 bytes.
	EXPECT_EQ(1023u, s_messages[2].size());
}

TEST_F(PoolTest, ReregisteringUpdatesTheType)
{
	add(TYPE_WIDGET, &m_objects[0], 1);
	// The widget was added under the old registration, yet the clear records nothing: a changed
	// destructor also applies to entries already in the pool.
	pool_type_register(m_pool, TYPE_WIDGET, "Widget again", nullptr);
	pool_clear(m_pool);
	EXPECT_TRUE(s_destroyed.empty());
}

TEST_F(PoolTest, IteratesNewestFirstByType)
{
	add(TYPE_WIDGET, &m_objects[0], 10);
	// The memory entry sits between the two widgets, so a widget filter has to step over it and
	// still give 30 before 10.
	void *const memory = pool_malloc_file_line(m_pool, 20, "pool_test.cpp", 1);
	add(TYPE_WIDGET, &m_objects[1], 30);

	struct case_t { object_type filter; std::vector<std::size_t> sizes; };
	const case_t cases[] = {
		{ 0, { 30, 20, 10 } },
		{ TYPE_WIDGET, { 30, 10 } },
		{ OBJECT_TYPE_MEMORY, { 20 } },
		{ TYPE_GADGET, { } },
	};
	for (const auto &c : cases)
	{
		object_pool_iterator *const iter = pool_iterate_begin(m_pool, c.filter);
		ASSERT_NE(nullptr, iter);
		std::vector<std::size_t> sizes;
		void *object = nullptr;
		std::size_t size = 0;
		object_type type = 0;
		while (pool_iterate_next(iter, &object, &size, &type))
		{
			sizes.push_back(size);
			// Filter 0 matches entries of different types, so there is no single type to compare
			// with.
			if (c.filter)
			{
				EXPECT_EQ(c.filter, type);
			}
			if (size == 20)
			{
				EXPECT_EQ(memory, object);
			}
		}
		// A finished iterator keeps answering false, and the output pointers may be null both here
		// and when an entry is found.
		EXPECT_FALSE(pool_iterate_next(iter, nullptr, nullptr, nullptr));
		pool_iterate_end(iter);
		EXPECT_EQ(c.sizes, sizes) << std::hex << c.filter;
	}

	object_pool_iterator *const iter = pool_iterate_begin(m_pool, 0);
	EXPECT_TRUE(pool_iterate_next(iter, nullptr, nullptr, nullptr));
	pool_iterate_end(iter);
}

TEST_F(PoolTest, ManyObjectsAcrossBlocksAndChains)
{
	// more than one block of entries, and addresses that share hash chains
	std::vector<char> storage(16 * 3797 * 2 + 16);
	std::vector<void *> objects;
	// Even and odd i form pairs 16 * 3797 = 60752 bytes apart: i = 2 gives offset 16 and i = 3
	// gives 60768. The 600 addresses are distinct.
	for (std::size_t i = 0; i < 600; i++)
		objects.push_back(&storage[(i % 2) * 16 * 3797 + (i / 2) * 16]);
	for (void *object : objects)
		add(TYPE_WIDGET, object, 1);

	for (std::size_t i = 0; i < objects.size(); i += 3)
		pool_object_remove(m_pool, objects[i], 1);
	for (std::size_t i = 0; i < objects.size(); i++)
		EXPECT_EQ(i % 3 != 0, pool_object_exists(m_pool, TYPE_WIDGET, objects[i])) << i;

	pool_clear(m_pool);
	// The 200 removals ran the destructor too, so with the 400 entries left for the clear the
	// total is 600.
	EXPECT_EQ(objects.size(), s_destroyed.size());
	std::vector<void *> destroyed;
	for (const auto &d : s_destroyed)
		destroyed.push_back(d.first);
	// Removal and clearing record in different orders, so both lists are sorted; a missing or
	// doubled object would still show.
	std::sort(destroyed.begin(), destroyed.end());
	std::vector<void *> expected = objects;
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(expected, destroyed);
}

TEST(PoolSilent, NoCallbackStaysSilent)
{
	object_pool *const pool = pool_alloc_lib(nullptr);
	ASSERT_NE(nullptr, pool);
	int object = 0;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	// Without a callback the return values stay the same as with one: null for a null object, the
	// object itself for an unknown type.
	EXPECT_EQ(nullptr, pool_object_add_file_line(pool, OBJECT_TYPE_MEMORY, nullptr, 4, "f", 1));
	EXPECT_EQ(&object, pool_object_add_file_line(pool, TYPE_GADGET, &object, 4, "f", 2));
	EXPECT_EQ("", testing::internal::GetCapturedStderr());
	EXPECT_EQ("", testing::internal::GetCapturedStdout());
	EXPECT_FALSE(pool_object_exists(pool, 0, &object));
	EXPECT_NE(nullptr, pool_malloc_file_line(pool, 10, "f", 3));
	pool_free_lib(pool); // frees the memory object: leak checking would tell
}

} // anonymous namespace
