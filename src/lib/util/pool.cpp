// Object pools and their self test.
#include "pool.h"

#include "strformat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr std::size_t HASH_SIZE = 3797; // a prime
// Entries come in blocks of 256, so adding objects costs one calloc per block, not one per object.
constexpr std::size_t BLOCK_ENTRIES = 256;

// Entries point straight at this record. Registering a code again edits the record in place, so
// objects already in the pool take the new destructor too.
struct object_type_rec
{
	object_type_rec *next;
	object_type code;
	char *name;
	// May be null; objects of such a type leave the pool without a call.
	object_destruct_func destroy;
};

struct object_entry
{
	object_entry *next;         // hash chain, or free list
	// Doubly linked so that an entry can leave the middle of the list without a walk; a null
	// all_prev marks the head.
	object_entry *all_next;
	object_entry *all_prev;
	object_type_rec *type;
	void *object;
	u64 size;
	// Only the pointer is kept, so the string has to outlive the entry, as a __FILE__ literal
	// does.
	const char *file;
	int line;
};

struct object_entry_block
{
	object_entry_block *next;
	object_entry entries[BLOCK_ENTRIES];
};

} // anonymous namespace


struct object_pool
{
	object_entry *hash_table[HASH_SIZE];
	object_entry *all_entries;
	object_entry *free_entries;
	object_entry_block *entry_blocks;
	object_type_rec *type_list;
	pool_fail_func fail_callback;
};

struct object_pool_iterator
{
	object_pool *pool;
	object_type type;
	// The entry returned last, null before the first call. It has to stay in the pool until the
	// next call, because the walk goes on from its all_next.
	object_entry *last;
};


namespace {

std::size_t hash_index(const void *object)
{
	// Heap blocks are commonly aligned to 16 bytes, so the low four bits would tell little.
	// Address 0x10000 gives 4096, and 4096 % 3797 is bucket 299; the address 16 bytes higher gets
	// bucket 300.
	return (std::uintptr_t(object) / 16) % HASH_SIZE;
}

template <typename... Params>
void report_failure(const object_pool *pool, const char *format, Params &&...args)
{
	if (!pool->fail_callback)
		return;
	std::string message = util::string_format(format, std::forward<Params>(args)...);
	if (message.size() > 1023)
		message.resize(1023);
	pool->fail_callback(message.c_str());
}

void memory_destruct(void *object, std::size_t size)
{
	(void)size;
	std::free(object);
}

object_type_rec *find_type(const object_pool *pool, object_type code)
{
	for (object_type_rec *type = pool->type_list; type; type = type->next)
	{
		if (type->code == code)
			return type;
	}
	return nullptr;
}

char *copy_text(const char *text)
{
	const std::size_t length = std::strlen(text) + 1;
	char *const copy = static_cast<char *>(std::malloc(length));
	if (copy)
		std::memcpy(copy, text, length);
	return copy;
}

bool add_entry_block(object_pool *pool)
{
	auto *const block = static_cast<object_entry_block *>(std::calloc(1, sizeof(object_entry_block)));
	if (!block)
		return false;
	block->next = pool->entry_blocks;
	pool->entry_blocks = block;
	for (object_entry &entry : block->entries)
	{
		// Pushing at the front reverses the order, so the last entry of the block is handed out
		// first.
		entry.next = pool->free_entries;
		pool->free_entries = &entry;
	}
	return true;
}

object_entry *find_entry(object_pool *pool, const void *object)
{
	for (object_entry *entry = pool->hash_table[hash_index(object)]; entry; entry = entry->next)
	{
		if (entry->object == object)
			return entry;
	}
	return nullptr;
}

// The entry must still be in its hash chain with its object set: the object picks the bucket, and
// the search loop has no test for the end of the chain.
void unlink_entry(object_pool *pool, object_entry *entry)
{
	// link is the address of the pointer that leads to the entry, so the head of a chain and its
	// middle are unlinked by the same assignment.
	object_entry **link = &pool->hash_table[hash_index(entry->object)];
	while (*link != entry)
		link = &(*link)->next;
	*link = entry->next;

	if (entry->all_prev)
		entry->all_prev->all_next = entry->all_next;
	else
		pool->all_entries = entry->all_next;
	if (entry->all_next)
		entry->all_next->all_prev = entry->all_prev;

	*entry = object_entry();
	entry->next = pool->free_entries;
	pool->free_entries = entry;
}

} // anonymous namespace


object_pool *pool_alloc_lib(pool_fail_func fail)
{
	auto *const pool = static_cast<object_pool *>(std::calloc(1, sizeof(object_pool)));
	if (!pool)
		return nullptr;
	// Set before the registration below, so that a failure there can be reported. The pool is
	// returned even then, but without the memory type.
	pool->fail_callback = fail;
	pool_type_register(pool, OBJECT_TYPE_MEMORY, "Memory", memory_destruct);
	return pool;
}


void pool_type_register(object_pool *pool, object_type type, const char *friendly, object_destruct_func destructor)
{
	if (!pool)
		return;
	const char *const name = friendly ? friendly : "";
	// Copied before anything is changed: if the copy fails, an existing record keeps its name and
	// destructor.
	char *const name_copy = copy_text(name);
	object_type_rec *rec = find_type(pool, type);
	if (!rec)
	{
		rec = static_cast<object_type_rec *>(std::calloc(1, sizeof(object_type_rec)));
		if (!rec || !name_copy)
		{
			std::free(rec);
			std::free(name_copy);
			report_failure(pool, "Error adding new type %s\n", name);
			return;
		}
		rec->next = pool->type_list;
		pool->type_list = rec;
	}
	else if (!name_copy)
	{
		report_failure(pool, "Error adding new type %s\n", name);
		return;
	}

	std::free(rec->name);
	rec->code = type;
	rec->name = name_copy;
	rec->destroy = destructor;
}


void pool_clear(object_pool *pool)
{
	if (!pool)
		return;
	for (object_entry *entry = pool->all_entries; entry; )
	{
		// Read before the entry is wiped for the free list.
		object_entry *const next = entry->all_next;
		if (entry->type->destroy)
			entry->type->destroy(entry->object, std::size_t(entry->size));
		*entry = object_entry();
		entry->next = pool->free_entries;
		pool->free_entries = entry;
		entry = next;
	}
	pool->all_entries = nullptr;
	// The entries' next pointers now form the free list, so the old chains are meaningless and the
	// table is emptied as a whole. Blocks and registered types stay for further use.
	std::memset(pool->hash_table, 0, sizeof(pool->hash_table));
}


void pool_free_lib(object_pool *pool)
{
	if (!pool)
		return;
	// Destructors are reached through the type records and the entries live in the blocks, so
	// clearing has to come before both are freed.
	pool_clear(pool);
	while (object_entry_block *const block = pool->entry_blocks)
	{
		pool->entry_blocks = block->next;
		std::free(block);
	}
	while (object_type_rec *const type = pool->type_list)
	{
		pool->type_list = type->next;
		std::free(type->name);
		std::free(type);
	}
	std::free(pool);
}


void *pool_object_add_file_line(object_pool *pool, object_type type, void *object, std::size_t size, const char *file, int line)
{
	// Without a pool the object is passed through unrecorded, and its owner remains the caller.
	if (!pool)
		return object;
	const char *const where = file ? file : "";
	object_type_rec *const rec = find_type(pool, type);
	if (!rec)
	{
		report_failure(pool, "pool_object_add (via %s:%d): Attempted to add object of unknown type with size %d", where, line, size);
		return object;
	}
	if (!object)
	{
		report_failure(pool, "pool_object_add (via %s:%d): Attempted to add a nullptr object of size %d", where, line, size);
		return nullptr;
	}
	// Null for a non-null object means that no entry could be allocated; the object then still
	// belongs to the caller, who has to release it.
	if (!pool->free_entries && !add_entry_block(pool))
		return nullptr;

	object_entry *const entry = pool->free_entries;
	pool->free_entries = entry->next;

	entry->type = rec;
	entry->object = object;
	entry->size = size;
	entry->file = file;
	entry->line = line;

	entry->all_prev = nullptr;
	entry->all_next = pool->all_entries;
	if (pool->all_entries)
		pool->all_entries->all_prev = entry;
	pool->all_entries = entry;

	// A reference to the bucket itself, so that the assignment below changes the table. The newest
	// entry leads its chain, so an address added twice is found by its latest entry first.
	object_entry *&chain = pool->hash_table[hash_index(object)];
	entry->next = chain;
	chain = entry;
	return object;
}


void pool_object_remove(object_pool *pool, void *object, int destruct)
{
	if (!pool)
		return;
	object_entry *const entry = find_entry(pool, object);
	if (!entry)
		return;
	// The destructor runs while the entry is still linked, since unlinking wipes the type, object
	// and size it needs.
	if (destruct && entry->type->destroy)
		entry->type->destroy(entry->object, std::size_t(entry->size));
	unlink_entry(pool, entry);
}


bool pool_object_exists(object_pool *pool, object_type type, void *object)
{
	if (!pool)
		return false;
	for (object_entry *entry = pool->hash_table[hash_index(object)]; entry; entry = entry->next)
	{
		if (entry->object == object && (type == 0 || entry->type->code == type))
			return true;
	}
	return false;
}


object_pool_iterator *pool_iterate_begin(object_pool *pool, object_type type)
{
	auto *const iter = static_cast<object_pool_iterator *>(std::calloc(1, sizeof(object_pool_iterator)));
	if (!iter)
		return nullptr;
	iter->pool = pool;
	iter->type = type;
	iter->last = nullptr;
	return iter;
}


bool pool_iterate_next(object_pool_iterator *iter, void **objectptr, std::size_t *sizeptr, object_type *typeptr)
{
	if (!iter || !iter->pool)
		return false;
	// The list runs from newest to oldest, so objects added during a walk go in at the head and
	// are not visited. At the end last is left as it is.
	object_entry *entry = iter->last ? iter->last->all_next : iter->pool->all_entries;
	for ( ; entry; entry = entry->all_next)
	{
		if (iter->type == 0 || entry->type->code == iter->type)
		{
			iter->last = entry;
			if (objectptr)
				*objectptr = entry->object;
			if (sizeptr)
				*sizeptr = std::size_t(entry->size);
			if (typeptr)
				*typeptr = entry->type->code;
			return true;
		}
	}
	return false;
}


void pool_iterate_end(object_pool_iterator *iter)
{
	std::free(iter);
}


void *pool_malloc_file_line(object_pool *pool, std::size_t size, const char *file, int line)
{
	void *const memory = std::malloc(size);
	void *const added = pool_object_add_file_line(pool, OBJECT_TYPE_MEMORY, memory, size, file, line);
	if (memory && !added)
		std::free(memory); // no entry to own it
	return added;
}


void *pool_realloc_file_line(object_pool *pool, void *ptr, std::size_t size, const char *file, int line)
{
	// The old address leaves the pool before realloc may release it, and without the destructor,
	// which would free the block that realloc is about to use.
	if (ptr)
		pool_object_remove(pool, ptr, 0);
	if (size == 0)
	{
		// Size zero releases the block and returns null without a failure report; free accepts a
		// null ptr.
		std::free(ptr);
		return nullptr;
	}

	void *const memory = std::realloc(ptr, size);
	if (!memory && ptr)
		pool_object_add_file_line(pool, OBJECT_TYPE_MEMORY, ptr, size, file, line); // still ours: keep it owned
	return pool_object_add_file_line(pool, OBJECT_TYPE_MEMORY, memory, size, file, line);
}


char *pool_strdup_file_line(object_pool *pool, const char *str, const char *file, int line)
{
	if (!str)
		return nullptr;
	// Counts the terminating NUL, so "abc" takes 4 bytes and memcpy brings the terminator along.
	const std::size_t length = std::strlen(str) + 1;
	char *const memory = static_cast<char *>(std::malloc(length));
	char *const added = static_cast<char *>(pool_object_add_file_line(pool, OBJECT_TYPE_MEMORY, memory, length, file, line));
	if (memory && !added)
	{
		std::free(memory);
		return nullptr;
	}
	if (added)
		std::memcpy(added, str, length);
	return added;
}


//-------------------------------------------------
//  self test
//-------------------------------------------------

namespace {

bool has_memory_error;

void memory_error(const char *message)
{
	std::printf("memory test failure: %s\n", message);
	has_memory_error = true;
}

} // anonymous namespace


int test_memory_pools()
{
	has_memory_error = false;
	object_pool *const pool = pool_alloc_lib(memory_error);
	if (!pool)
		return 1;

	void *slots[16] = { };
	// The line is passed in because __LINE__ inside the lambda would name the same line for each
	// call.
	const auto resize = [pool, &slots] (int index, std::size_t size, int line)
	{
		slots[index] = pool_realloc_file_line(pool, slots[index], size, __FILE__, line);
	};

	slots[0] = pool_malloc_file_line(pool, 50, __FILE__, __LINE__);
	slots[1] = pool_malloc_file_line(pool, 100, __FILE__, __LINE__);

	resize(0, 150, __LINE__);
	resize(1, 200, __LINE__);

	slots[2] = pool_malloc_file_line(pool, 250, __FILE__, __LINE__);
	slots[3] = pool_malloc_file_line(pool, 300, __FILE__, __LINE__);

	resize(0, 350, __LINE__);
	resize(1, 400, __LINE__);
	resize(2, 450, __LINE__);
	resize(3, 500, __LINE__);

	// Size zero leaves null in the slot, so the later resize of the same slot starts from a fresh
	// allocation.
	resize(2, 0, __LINE__);
	resize(3, 0, __LINE__);

	resize(2, 550, __LINE__);
	resize(3, 600, __LINE__);

	// Each of the 16 slots is resized 32 times, to sizes from 0 to 999; a zero frees the slot and
	// a later turn fills it again.
	for (int i = 0; i < 512; i++)
		resize(i % 16, std::size_t(std::rand() % 1000), __LINE__);

	pool_free_lib(pool);
	return has_memory_error ? 1 : 0;
}
