// Every member shape on every callback class, shapes 12 to 16.
#include "devcb_shapes.h"

#include <utility>

TEST(DevcbDelegate, EveryShapeOnEveryClass3)
{
	devcb_shapes::check_shape_range<12>(std::make_index_sequence<5>());
}
