// The hard disk view: sectors as image units or as runs of a raw file.
#include "harddisk.h"

#include "osdcore.h"
#include "strformat.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

struct hard_disk_file
{
	chd_file *chd;
	util::core_file *fhandle;
	hard_disk_geometry info;
	u32 fileoffset;
	// why the last transfer failed
	std::string fault;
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

// "NAME:" then a decimal number, then the separator; the text's number as it stands
bool parse_field(const char *&text, const char *name, char separator, long long &value)
{
	std::size_t const length = std::strlen(name);
	if (std::strncmp(text, name, length) || (text[length] != ':'))
		return false;
	text += length + 1;
	if (!((*text >= '0' && *text <= '9') || *text == '-'))
		return false;
	char *end = nullptr;
	errno = 0;
	value = std::strtoll(text, &end, 10);
	if (errno || (*end != separator))
		return false;
	text = end + ((separator != 0) ? 1 : 0);
	return true;
}

// the four numbers of the geometry entry, each a whole number the drive can
// take, over an image that holds sectors; a geometry larger than the image
// is the caller's to judge (reads past its end fail)
bool parse_geometry(const std::string &metadata, const chd_file &chd, hard_disk_geometry &geometry, std::string &reason)
{
	long long fields[4];
	char const *const names[4] = { "CYLS", "HEADS", "SECS", "BPS" };
	const char *text = metadata.c_str();
	for (int i = 0; i < 4; i++)
	{
		if (!parse_field(text, names[i], (i < 3) ? ',' : 0, fields[i]))
		{
			reason = util::string_format("the geometry \"%s\" is not of the form CYLS:n,HEADS:n,SECS:n,BPS:n", metadata);
			return false;
		}
		if ((fields[i] <= 0) || (fields[i] > 0xffffffffLL))
		{
			reason = util::string_format("the geometry \"%s\" gives %s %d", metadata, names[i], fields[i]);
			return false;
		}
	}
	// a sector moves as one unit of the image, into a buffer of the sector's size
	if (u64(fields[3]) != chd.unit_size())
	{
		reason = util::string_format("the geometry \"%s\" gives %d-byte sectors in an image of %u-byte units", metadata, fields[3], chd.unit_size());
		return false;
	}
	if (!chd.unit_total())
	{
		reason = util::string_format("the geometry \"%s\" over an image of no sectors", metadata);
		return false;
	}
	geometry = hard_disk_geometry{ u32(fields[0]), u32(fields[1]), u32(fields[2]), u32(fields[3]) };
	return true;
}

bool seek_sector(hard_disk_file &file, u32 lbasector)
{
	u64 const position = u64(file.fileoffset) + u64(lbasector) * file.info.sectorbytes;
	return file.fhandle->seek(s64(position), SEEK_SET) == 0;
}

} // anonymous namespace


hard_disk_file *hard_disk_open(chd_file *chd)
{
	std::string reason;
	return hard_disk_open(chd, reason);
}

hard_disk_file *hard_disk_open(chd_file *chd, std::string &reason)
{
	if (!chd)
	{
		reason = "no image";
		return nullptr;
	}
	std::string metadata;
	chd_error const err = chd->read_metadata(HARD_DISK_METADATA_TAG, 0, metadata);
	if (err != CHDERR_NONE)
	{
		if (err == CHDERR_METADATA_NOT_FOUND)
			reason = util::string_format("%s (no geometry entry)", chd_file::error_string(err));
		else if (chd->error_detail().empty())
			reason = util::string_format("its geometry entry: %s", chd_file::error_string(err));
		else
			reason = util::string_format("its geometry entry: %s (%s)", chd_file::error_string(err), chd->error_detail());
		return nullptr;
	}
	// the entry is written with its terminating zero
	if (!metadata.empty() && (metadata.back() == 0))
		metadata.pop_back();
	hard_disk_geometry geometry;
	if (!parse_geometry(metadata, *chd, geometry, reason))
		return nullptr;

	hard_disk_file *const file = new (std::nothrow) hard_disk_file;
	if (!file)
	{
		reason = chd_file::error_string(CHDERR_OUT_OF_MEMORY);
		return nullptr;
	}
	file->chd = chd;
	file->fhandle = nullptr;
	file->info = geometry;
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

const std::string &hard_disk_fault(hard_disk_file *file)
{
	return file->fault;
}

namespace {

bool image_transfer_done(hard_disk_file &file, chd_error err)
{
	if (err == CHDERR_NONE)
		return true;
	std::string const &detail = file.chd->error_detail();
	file.fault = detail.empty() ? std::string(chd_file::error_string(err)) : util::string_format("%s (%s)", chd_file::error_string(err), detail);
	return false;
}

bool raw_transfer_done(hard_disk_file &file, u32 lbasector, u32 actual)
{
	if (actual == file.info.sectorbytes)
		return true;
	u64 const position = u64(file.fileoffset) + u64(lbasector) * file.info.sectorbytes;
	file.fault = util::string_format("%u of its %u bytes at offset %u, in a file of %u bytes", actual, file.info.sectorbytes, position, file.fhandle->size());
	return false;
}

} // anonymous namespace

bool hard_disk_read(hard_disk_file *file, u32 lbasector, void *buffer)
{
	if (file->chd)
		return image_transfer_done(*file, file->chd->read_units(lbasector, buffer));
	if (!seek_sector(*file, lbasector))
		return raw_transfer_done(*file, lbasector, 0);
	return raw_transfer_done(*file, lbasector, file->fhandle->read(buffer, file->info.sectorbytes));
}

bool hard_disk_write(hard_disk_file *file, u32 lbasector, const void *buffer)
{
	if (file->chd)
		return image_transfer_done(*file, file->chd->write_units(lbasector, buffer));
	if (!seek_sector(*file, lbasector))
		return raw_transfer_done(*file, lbasector, 0);
	return raw_transfer_done(*file, lbasector, file->fhandle->write(buffer, file->info.sectorbytes));
}
