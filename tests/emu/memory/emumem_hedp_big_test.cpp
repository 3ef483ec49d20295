// The delegate leaf checks of the big-endian bus shapes, compiled apart from
// the little-endian ones.
#include "memory_delegate_support.h"

namespace memory_delegate_test {

#define VEXO_CHECK_SHAPES(W, S, E) template void check_shapes<W, S, E>(address_space &space, delegate_target_device &target);
VEXO_MEMORY_SHAPES_ENDIAN(VEXO_CHECK_SHAPES, ENDIANNESS_BIG)
#undef VEXO_CHECK_SHAPES

} // namespace memory_delegate_test
