// Read dispatch tables of every shape of the 64-bit buses.
#include "emumem_hedr_shapes.h"

TEST(MemoryDispatchShapes, Every64BitShapeDecodesItsAddresses)
{
	memory_dispatch_shapes::check_bus_width<3>();
}
