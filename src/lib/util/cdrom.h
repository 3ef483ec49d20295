// CD images as the CD audio player reads them: a raw image of one audio
// track, whole 2352-byte sectors whose 16-bit samples are big-endian, left
// then right.
#ifndef VEXO_LIB_UTIL_CDROM_H
#define VEXO_LIB_UTIL_CDROM_H

#include "corefile.h"

#include "coretypes.h"

// the data type of an audio sector, and its size
constexpr u32 CD_TRACK_AUDIO = 7;
constexpr u32 CD_MAX_SECTOR_DATA = 2352;

class cdrom_file
{
public:
	// takes the image over; a trailing part sector is not played
	explicit cdrom_file(util::core_file::ptr &&file);
	cdrom_file(const cdrom_file &) = delete;
	cdrom_file &operator=(const cdrom_file &) = delete;

	u32 sectors() const { return m_sectors; }
	// one whole sector, or false past the end or on a short read
	bool read_audio_sector(u32 sector, void *buffer);

private:
	util::core_file::ptr m_file;
	u32 m_sectors;
};

// Reads one sector at the logical or physical address. Only audio can be
// read from an audio track: another type, or no file, gives false and leaves
// the buffer as it was.
bool cdrom_read_data(cdrom_file *file, u32 lbasector, void *buffer, u32 datatype, bool phys = false);

#endif // VEXO_LIB_UTIL_CDROM_H
