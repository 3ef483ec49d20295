// Micro-operations 1428 to 1655.
#include "cpu/tms57002/tmsops.h"

// Installs 228 handlers from slot 1428, ending just before slot 1656.
void tms57002_device::install_ops_f(handler *table)
{
	tms57002_install_range<1428>(table, std::make_index_sequence<228>());
}
