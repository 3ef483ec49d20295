// Object pools: a C-style owner of heap objects that records each object's
// type, size and adding source line, and destroys them all at once.
#ifndef VEXO_LIB_UTIL_POOL_H
#define VEXO_LIB_UTIL_POOL_H

#include "coretypes.h"

#include <cstddef>

// Four characters, the first in the top byte; 0 means any type in queries.
using object_type = u32;

constexpr object_type OBJECT_TYPE_MEMORY = 0x6D656D6F; // 'memo'

using object_destruct_func = void (*)(void *object, std::size_t size);
using pool_fail_func = void (*)(const char *message);

struct object_pool;
struct object_pool_iterator;

// A null callback makes the pool silent.
object_pool *pool_alloc_lib(pool_fail_func fail);
void pool_type_register(object_pool *pool, object_type type, const char *friendly, object_destruct_func destructor);
void pool_clear(object_pool *pool);
void pool_free_lib(object_pool *pool);

void *pool_object_add_file_line(object_pool *pool, object_type type, void *object, std::size_t size, const char *file, int line);
void pool_object_remove(object_pool *pool, void *object, int destruct);
bool pool_object_exists(object_pool *pool, object_type type, void *object);

object_pool_iterator *pool_iterate_begin(object_pool *pool, object_type type);
bool pool_iterate_next(object_pool_iterator *iter, void **objectptr, std::size_t *sizeptr, object_type *typeptr);
void pool_iterate_end(object_pool_iterator *iter);

void *pool_malloc_file_line(object_pool *pool, std::size_t size, const char *file, int line);
void *pool_realloc_file_line(object_pool *pool, void *ptr, std::size_t size, const char *file, int line);
char *pool_strdup_file_line(object_pool *pool, const char *str, const char *file, int line);

// Exercises a pool; non-zero when it reported a failure.
int test_memory_pools();

#endif // VEXO_LIB_UTIL_POOL_H
