// Micro-operations 340 to 439.
#include "cpu/tms57002/tmsops.h"

// Installs 100 handlers from slot 340, where the 336 from 4 end.
void tms57002_device::install_ops_b(handler *table)
{
	tms57002_install_range<340>(table, std::make_index_sequence<100>());
}
