// Access caches: every accessor of every bus shape against the byte model
// and against the space's accessor of the same name.
#include "emumem_cache_accessors.h"

TEST(MemoryCacheAccessors, AgreeWithTheByteModelOnEveryShape)
{
	std::mt19937 random(77);
#define VEXO_TEST_CACHE_SHAPE(W, S, E) memory_cache_accessors::check_cache_accessors<W, S, E>(random);
	VEXO_MEMORY_SHAPES(VEXO_TEST_CACHE_SHAPE)
#undef VEXO_TEST_CACHE_SHAPE
}
