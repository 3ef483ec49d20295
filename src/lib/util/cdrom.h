// CD images as the CD audio player reads them: a raw image of one audio
// track, whole 2352-byte sectors whose 16-bit samples are big-endian, left
// then right. The error-correction parity of raw data sectors.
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

// The P and Q parity (bytes 2076-2351) of a raw 2352-byte sector; in a mode 2
// sector the header does not count.
void ecc_generate(u8 *sector);
bool ecc_verify(const u8 *sector);
void ecc_clear(u8 *sector);
// the two parity bytes of one vector of positions counted from byte 12
void ecc_compute_bytes(const u8 *sector, const u16 *positions, int count, u8 &first, u8 &second);

#endif // VEXO_LIB_UTIL_CDROM_H
