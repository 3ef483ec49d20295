// The access cache checks of the big-endian bus shapes, compiled apart from
// the little-endian ones.
#include "emumem_cache_accessors.h"

namespace memory_cache_accessors {

#define VEXO_CACHE_ACCESSORS(W, S, E) template void check_cache_accessors<W, S, E>(std::mt19937 &random);
VEXO_MEMORY_SHAPES_ENDIAN(VEXO_CACHE_ACCESSORS, ENDIANNESS_BIG)
#undef VEXO_CACHE_ACCESSORS

} // namespace memory_cache_accessors
