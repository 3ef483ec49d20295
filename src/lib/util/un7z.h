// The 7-Zip archive reader behind util::archive_file::open_7z: Copy, LZMA,
// LZMA2, branch and delta coders, solid blocks kept decoded between
// extractions, and a cache of the last eight archives closed.
#ifndef VEXO_LIB_UTIL_UN7Z_H
#define VEXO_LIB_UTIL_UN7Z_H

#include "archive.h"

#include <cstddef>

namespace util {

// Decoded blocks kept by closed archives in the cache, all together; the
// oldest archives give theirs up first.
constexpr std::size_t M7Z_CACHE_BLOCK_BUDGET = std::size_t(256) << 20;

} // namespace util

#endif // VEXO_LIB_UTIL_UN7Z_H
