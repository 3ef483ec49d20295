// Read dispatch tables of every shape of the 16-bit buses.
#include "emumem_hedr_shapes.h"

TEST(MemoryDispatchShapes, Every16BitShapeDecodesItsAddresses)
{
	memory_dispatch_shapes::check_bus_width<1>();
}
