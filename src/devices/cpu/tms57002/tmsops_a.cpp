// Micro-operations 4 to 339.
#include "cpu/tms57002/tmsops.h"

// Installs 336 handlers from slot 4, leaving slots 0 to 3 alone.
void tms57002_device::install_ops_a(handler *table)
{
	tms57002_install_range<4>(table, std::make_index_sequence<336>());
}
