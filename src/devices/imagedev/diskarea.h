// Whether a software part brings a disk of its own. The ROM loader keeps an
// earlier item's disk under the same tag, so an image device takes the
// loader's disk only for a part with that disk area.
#ifndef VEXO_DEVICES_IMAGEDEV_DISKAREA_H
#define VEXO_DEVICES_IMAGEDEV_DISKAREA_H

#include "media/romentry.h"
#include "media/softlist.h"

inline bool software_part_has_disk_area(const software_part &part, const char *area)
{
	for (const rom_entry *region = part.rom_entries().empty() ? nullptr : &part.rom_entries().front(); region; region = rom_next_region(region))
	{
		if ((region->flags() & REGION_DISK_DATA) && (region->name() == area))
			return true;
	}
	return false;
}

#endif // VEXO_DEVICES_IMAGEDEV_DISKAREA_H
