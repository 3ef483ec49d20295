// Every member shape on every callback class, shapes 0 to 4.
#include "devcb_shapes.h"

#include <utility>

TEST(DevcbDelegate, EveryShapeOnEveryClass1)
{
	devcb_shapes::check_shape_range<0>(std::make_index_sequence<5>());
}
