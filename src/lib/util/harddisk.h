// Sectors of a hard disk, over a compressed hunk image whose metadata gives
// the geometry or over a raw image whose geometry is guessed from its size.
// The view neither opens nor closes what it sits on.
#ifndef VEXO_LIB_UTIL_HARDDISK_H
#define VEXO_LIB_UTIL_HARDDISK_H

#include "chd.h"
#include "corefile.h"

#include "coretypes.h"

#include <string>

struct hard_disk_geometry
{
	u32 cylinders;
	u32 heads;
	u32 sectors;
	u32 sectorbytes;
};

struct hard_disk_file;

// null when the image's geometry entry is missing, incomplete or gives a
// disk the image does not hold; the second form says why
hard_disk_file *hard_disk_open(chd_file *chd);
hard_disk_file *hard_disk_open(chd_file *chd, std::string &reason);
// sector 0 at offset; 512-byte sectors, the geometry guessed
hard_disk_file *hard_disk_open(util::core_file &corefile, u32 skipoffs);
void hard_disk_close(hard_disk_file *file);

chd_file *hard_disk_get_chd(hard_disk_file *file);
hard_disk_geometry *hard_disk_get_info(hard_disk_file *file);

bool hard_disk_read(hard_disk_file *file, u32 lbasector, void *buffer);
bool hard_disk_write(hard_disk_file *file, u32 lbasector, const void *buffer);
// why the last read or write that failed did so
const std::string &hard_disk_fault(hard_disk_file *file);

#endif // VEXO_LIB_UTIL_HARDDISK_H
