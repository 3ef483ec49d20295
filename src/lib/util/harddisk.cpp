// The hard disk view: sectors as image units or as runs of a raw file.
#include "harddisk.h"

#include "osdcore.h"

#include <cstdio>
#include <new>
#include <string>

struct hard_disk_file
{
	chd_file *chd;
	util::core_file *fhandle;
	hard_disk_geometry info;
	u32 fileoffset;
};

namespace {

constexpr u32 RAW_SECTOR_BYTES = 512;

// the first sectors-per-track from 63 down, then heads from 16 down, that
// divide the count; a count that has none is raised until one does
hard_disk_geometry guess_geometry(u64 totalsectors)
{
	while (true)
	{
		for (u32 sectors = 63; sectors > 1; sectors--)
		{
			if (totalsectors % sectors != 0)
				continue;
			u64 const tracks = totalsectors / sectors;
			for (u32 heads = 16; heads > 1; heads--)
			{
				if (tracks % heads == 0)
					return hard_disk_geometry{ u32(tracks / heads), heads, sectors, RAW_SECTOR_BYTES };
			}
		}
		totalsectors++;
	}
}

bool seek_sector(hard_disk_file &file, u32 lbasector)
{
	u64 const position = u64(file.fileoffset) + u64(lbasector) * file.info.sectorbytes;
	return file.fhandle->seek(s64(position), SEEK_SET) == 0;
}

} // anonymous namespace


hard_disk_file *hard_disk_open(chd_file *chd)
{
	if (!chd)
		return nullptr;
	std::string metadata;
	if (chd->read_metadata(HARD_DISK_METADATA_TAG, 0, metadata) != CHDERR_NONE)
		return nullptr;
	int cylinders, heads, sectors, sectorbytes;
	if (std::sscanf(metadata.c_str(), HARD_DISK_METADATA_FORMAT, &cylinders, &heads, &sectors, &sectorbytes) != 4)
		return nullptr;
	// a sector moves as one unit of the image, into a buffer of the sector's size
	if ((sectorbytes <= 0) || (u32(sectorbytes) != chd->unit_size()))
		return nullptr;

	hard_disk_file *const file = new (std::nothrow) hard_disk_file;
	if (!file)
		return nullptr;
	file->chd = chd;
	file->fhandle = nullptr;
	file->info = hard_disk_geometry{ u32(cylinders), u32(heads), u32(sectors), u32(sectorbytes) };
	file->fileoffset = 0;
	return file;
}

hard_disk_file *hard_disk_open(util::core_file &corefile, u32 skipoffs)
{
	u64 const size = corefile.size();
	u64 const totalsectors = (size > skipoffs) ? (size - skipoffs) / RAW_SECTOR_BYTES : 0;

	hard_disk_file *const file = new (std::nothrow) hard_disk_file;
	if (!file)
		return nullptr;
	file->chd = nullptr;
	file->fhandle = &corefile;
	file->info = guess_geometry(totalsectors);
	file->fileoffset = skipoffs;
	osd_printf_verbose("Guessed CHS of %d/%d/%d\n", file->info.cylinders, file->info.heads, file->info.sectors);
	return file;
}

void hard_disk_close(hard_disk_file *file)
{
	if (!file)
		return;
	if (file->fhandle)
		(void)file->fhandle->flush();
	delete file;
}

chd_file *hard_disk_get_chd(hard_disk_file *file)
{
	return file->chd;
}

hard_disk_geometry *hard_disk_get_info(hard_disk_file *file)
{
	return &file->info;
}

bool hard_disk_read(hard_disk_file *file, u32 lbasector, void *buffer)
{
	if (file->chd)
		return file->chd->read_units(lbasector, buffer) == CHDERR_NONE;
	if (!seek_sector(*file, lbasector))
		return false;
	return file->fhandle->read(buffer, file->info.sectorbytes) == file->info.sectorbytes;
}

bool hard_disk_write(hard_disk_file *file, u32 lbasector, const void *buffer)
{
	if (file->chd)
		return file->chd->write_units(lbasector, buffer) == CHDERR_NONE;
	if (!seek_sector(*file, lbasector))
		return false;
	return file->fhandle->write(buffer, file->info.sectorbytes) == file->info.sectorbytes;
}
