// A global operator new that counts its calls, for the programs that check a
// steady state allocates nothing. Include it in one source of a program only:
// it replaces the program's operator new and delete.
#ifndef VEXO_TESTS_EMU_ALLOC_COUNTING_NEW_H
#define VEXO_TESTS_EMU_ALLOC_COUNTING_NEW_H

#include "coretypes.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace emu_test {

inline std::atomic<u64> s_allocations{ 0 };

inline u64 allocations() { return s_allocations.load(std::memory_order_relaxed); }

} // namespace emu_test

// freed with free, as the sanitizer sees it
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t size)
{
	emu_test::s_allocations.fetch_add(1, std::memory_order_relaxed);
	if (void *const result = std::malloc(size ? size : 1))
		return result;
	throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
	return ::operator new(size);
}

// The sanitizer brings nothrow forms of its own that would not pair with
// the free below, so they are replaced too.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
	emu_test::s_allocations.fetch_add(1, std::memory_order_relaxed);
	return std::malloc(size ? size : 1);
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
	return ::operator new(size, tag);
}

void operator delete(void *ptr) noexcept { std::free(ptr); }
void operator delete(void *ptr, const std::nothrow_t &) noexcept { std::free(ptr); }
void operator delete[](void *ptr, const std::nothrow_t &) noexcept { std::free(ptr); }
void operator delete[](void *ptr) noexcept { std::free(ptr); }
void operator delete(void *ptr, std::size_t) noexcept { std::free(ptr); }
void operator delete[](void *ptr, std::size_t) noexcept { std::free(ptr); }

#endif // VEXO_TESTS_EMU_ALLOC_COUNTING_NEW_H
