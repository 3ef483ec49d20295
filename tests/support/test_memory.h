// The bytes the process has allocated and not yet freed, for tests that
// check what a reader keeps: the sanitizer run-time's count where it runs,
// the C library's otherwise.
#ifndef VEXO_TESTS_SUPPORT_TEST_MEMORY_H
#define VEXO_TESTS_SUPPORT_TEST_MEMORY_H

#include <malloc.h>

#include <cstddef>

extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace vexo_test {

inline std::size_t memory_held()
{
	if (__sanitizer_get_current_allocated_bytes)
		return __sanitizer_get_current_allocated_bytes();
	return mallinfo2().uordblks;
}

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_TEST_MEMORY_H
