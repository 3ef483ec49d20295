// Read dispatch tables of every shape of the 32-bit buses.
#include "emumem_hedr_shapes.h"

TEST(MemoryDispatchShapes, Every32BitShapeDecodesItsAddresses)
{
	memory_dispatch_shapes::check_bus_width<2>();
}
