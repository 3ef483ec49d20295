// Read dispatch tables of every shape of the 8-bit buses.
#include "emumem_hedr_shapes.h"

TEST(MemoryDispatchShapes, Every8BitShapeDecodesItsAddresses)
{
	memory_dispatch_shapes::check_bus_width<0>();
}
