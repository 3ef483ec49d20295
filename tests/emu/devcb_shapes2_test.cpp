// Every member shape on every callback class, shapes 6 to 11.
#include "devcb_shapes.h"

#include <utility>

TEST(DevcbDelegate, EveryShapeOnEveryClass2)
{
	devcb_shapes::check_shape_range<6>(std::make_index_sequence<6>());
}
