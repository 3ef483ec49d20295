// Every member shape on every callback class, shapes 9 to 12.
#include "devcb_shapes.h"

#include <utility>

TEST(DevcbDelegate, EveryShapeOnEveryClass3)
{
	devcb_shapes::check_shape_range<9>(std::make_index_sequence<4>());
}
