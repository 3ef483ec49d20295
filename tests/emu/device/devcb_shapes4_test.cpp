// Every member shape on every callback class, shapes 13 to 16.
#include "devcb_shapes.h"

#include <utility>

TEST(DevcbDelegate, EveryShapeOnEveryClass4)
{
	devcb_shapes::check_shape_range<13>(std::make_index_sequence<4>());
}
