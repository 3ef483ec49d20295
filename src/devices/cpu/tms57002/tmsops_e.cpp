// Micro-operations 1112 to 1427.
#include "cpu/tms57002/tmsops.h"

// Installs 316 handlers from slot 1112, ending just before slot 1428.
void tms57002_device::install_ops_e(handler *table)
{
	tms57002_install_range<1112>(table, std::make_index_sequence<316>());
}
