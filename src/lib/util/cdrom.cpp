// Raw single-track CD images.
#include "cdrom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

cdrom_file::cdrom_file(util::core_file::ptr &&file)
	: m_file(std::move(file))
	, m_sectors(m_file ? u32(std::min<u64>(m_file->size() / CD_MAX_SECTOR_DATA, 0xffffffffU)) : 0)
{
}

bool cdrom_file::read_audio_sector(u32 sector, void *buffer)
{
	if (sector >= m_sectors)
		return false;
	if (m_file->seek(s64(sector) * CD_MAX_SECTOR_DATA, SEEK_SET) != 0)
		return false;
	// a short read must leave the caller's buffer as it was
	u8 data[CD_MAX_SECTOR_DATA];
	if (m_file->read(data, CD_MAX_SECTOR_DATA) != CD_MAX_SECTOR_DATA)
		return false;
	std::memcpy(buffer, data, CD_MAX_SECTOR_DATA);
	return true;
}

// A single track starts at sector 0, so physical and logical addresses
// are the same.
bool cdrom_read_data(cdrom_file *file, u32 lbasector, void *buffer, u32 datatype, bool phys)
{
	(void)phys;
	if (!file || (datatype != CD_TRACK_AUDIO))
		return false;
	return file->read_audio_sector(lbasector, buffer);
}
