// Micro-operations 440 to 759.
#include "cpu/tms57002/tmsops.h"

// Installs 320 handlers from slot 440, ending just before slot 760.
void tms57002_device::install_ops_c(handler *table)
{
	tms57002_install_range<440>(table, std::make_index_sequence<320>());
}
