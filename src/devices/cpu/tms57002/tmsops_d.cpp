// Micro-operations 760 to 1111.
#include "cpu/tms57002/tmsops.h"

// Installs 352 handlers from slot 760, ending just before slot 1112.
void tms57002_device::install_ops_d(handler *table)
{
	tms57002_install_range<760>(table, std::make_index_sequence<352>());
}
