// The descriptions of the sector-level interface, in voting order.
#include "cqm_dsk.h"
#include "d88_dsk.h"
#include "dsk_dsk.h"
#include "fdi_dsk.h"
#include "imd_dsk.h"
#include "td0_dsk.h"

// The extension dsk stands in two rows, cqm and dsk, so it cannot settle the format and the vote
// has to. Only td0 has a destruct function. A new description goes above the row of null pointers,
// which ends the table.
const FloppyFormat floppyoptions_default[] = {
	{ "fdi", "fdi", "Formatted Disk Image", fdi_dsk_identify, fdi_dsk_construct, nullptr, nullptr },
	{ "td0", "td0", "Teledisk floppy disk image", td0_dsk_identify, td0_dsk_construct, td0_dsk_destruct, nullptr },
	{ "imd", "imd", "IMD floppy disk image", imd_dsk_identify, imd_dsk_construct, nullptr, nullptr },
	{ "cqm", "cqm,dsk", "CopyQM floppy disk image", cqm_dsk_identify, cqm_dsk_construct, nullptr, nullptr },
	{ "dsk", "dsk", "DSK floppy disk image", dsk_dsk_identify, dsk_dsk_construct, nullptr, nullptr },
	{ "d88", "d77,d88,1dd", "D88 Floppy Disk image", d88_dsk_identify, d88_dsk_construct, nullptr, nullptr },
	{ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }
};
