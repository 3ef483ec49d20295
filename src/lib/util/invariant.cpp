// The report of a broken invariant, out of line so that every check stays a
// compare and a call.
#include "invariant.h"

#include <cstdio>
#include <cstdlib>

namespace util::detail {

void invariant_failed(const char *file, int line, const char *condition, const char *message) noexcept
{
	if (condition)
		std::fprintf(stderr, "%s:%d: invariant failed: %s: %s\n", file, line, condition, message);
	else
		std::fprintf(stderr, "%s:%d: unreachable: %s\n", file, line, message);
	std::fflush(stderr);
	std::abort();
}

} // namespace util::detail
