// Every member shape on every callback class, shapes 5 to 8.
#include "devcb_shapes.h"

#include <utility>

TEST(DevcbDelegate, EveryShapeOnEveryClass2)
{
	devcb_shapes::check_shape_range<5>(std::make_index_sequence<4>());
}
