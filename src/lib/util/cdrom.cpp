// The CD-ROM view over images and description files, its track metadata,
// and the sector parity.
#include "cdrom.h"

#include "chdcd.h"
#include "corefile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class cdrom_file
{
public:
	chd_file *chd = nullptr;
	cdrom_toc toc{};
	chdcd_track_input_info track_info;
	std::array<util::core_file::ptr, CD_MAX_TRACKS> fhandle;
};

namespace {

struct type_name
{
	const char *name;
	u32 type;
	u32 datasize;
};

// the names written, then the aliases accepted
constexpr type_name TRACK_TYPE_NAMES[] =
{
	{ "MODE1", CD_TRACK_MODE1, 2048 },
	{ "MODE1_RAW", CD_TRACK_MODE1_RAW, 2352 },
	{ "MODE2", CD_TRACK_MODE2, 2336 },
	{ "MODE2_FORM1", CD_TRACK_MODE2_FORM1, 2048 },
	{ "MODE2_FORM2", CD_TRACK_MODE2_FORM2, 2324 },
	{ "MODE2_FORM_MIX", CD_TRACK_MODE2_FORM_MIX, 2336 },
	{ "MODE2_RAW", CD_TRACK_MODE2_RAW, 2352 },
	{ "AUDIO", CD_TRACK_AUDIO, 2352 },
	{ "MODE1/2048", CD_TRACK_MODE1, 2048 },
	{ "MODE1/2352", CD_TRACK_MODE1_RAW, 2352 },
	{ "MODE2/2336", CD_TRACK_MODE2, 2336 },
	{ "MODE2/2048", CD_TRACK_MODE2_FORM1, 2048 },
	{ "MODE2/2324", CD_TRACK_MODE2_FORM2, 2324 },
	{ "MODE2/2352", CD_TRACK_MODE2_RAW, 2352 },
};
constexpr std::size_t WRITTEN_TYPE_NAMES = 8;

constexpr u8 SYNC_HEADER[12] = { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00 };

// a word of a metadata text holds at most 15 characters; a longer one stops the parse
constexpr const char *TRACK_SCAN_FORMAT = "TRACK:%d TYPE:%15s SUBTYPE:%15s FRAMES:%d";
constexpr const char *TRACK2_SCAN_FORMAT = "TRACK:%d TYPE:%15s SUBTYPE:%15s FRAMES:%d PREGAP:%d PGTYPE:%15s PGSUB:%15s POSTGAP:%d";
constexpr const char *GDROM_SCAN_FORMAT = "TRACK:%d TYPE:%15s SUBTYPE:%15s FRAMES:%d PAD:%d PREGAP:%d PGTYPE:%15s PGSUB:%15s POSTGAP:%d";

u8 to_bcd(u32 value)
{
	return u8((((value / 10) % 16) << 4) | (value % 10));
}

u32 swap32(u32 value)
{
	return (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
}

// the offsets of every track and the lead-out from the track sizes; a
// description file's frames count from the start of each track's own data
void compute_offsets(cdrom_toc &toc, bool image)
{
	u32 logofs = 0, physofs = 0, chdofs = 0;
	for (u32 i = 0; i < toc.numtrks; i++)
	{
		cdrom_track_info &track = toc.tracks[i];
		track.logframeofs = logofs;
		track.physframeofs = physofs;
		track.chdframeofs = image ? chdofs : 0;
		if (track.pgdatasize == 0)
			logofs += track.pregap;
		logofs += track.frames + track.postgap;
		physofs += track.frames;
		chdofs += track.frames + track.extraframes;
	}
	cdrom_track_info &leadout = toc.tracks[toc.numtrks];
	leadout.logframeofs = logofs;
	leadout.physframeofs = physofs;
	leadout.chdframeofs = image ? chdofs : 0;
}

// the track holding an address and the frame that stores it
struct frame_location
{
	u32 track;
	u32 stored;
};

frame_location locate_frame(const cdrom_toc &toc, u32 lbasector, bool phys)
{
	for (u32 t = 0; t < toc.numtrks; t++)
	{
		const cdrom_track_info &track = toc.tracks[t];
		if (phys)
		{
			if (lbasector < toc.tracks[t + 1].physframeofs)
				return { t, lbasector - track.physframeofs + track.chdframeofs };
		}
		else if (lbasector < toc.tracks[t + 1].logframeofs)
		{
			u32 address = lbasector;
			if ((track.pgdatasize == 0) && (address >= track.pregap))
				address -= track.pregap;
			return { t, address - track.logframeofs + track.chdframeofs };
		}
	}
	return { 0, lbasector };
}

chd_error read_partial_sector(cdrom_file &file, u32 lbasector, void *buffer, u32 length, u32 startoffs, bool phys)
{
	frame_location const where = locate_frame(file.toc, lbasector, phys);
	const cdrom_track_info &track = file.toc.tracks[where.track];

	// an unstored pregap reads as silence
	if (!phys && (track.pgdatasize == 0) && (lbasector < u64(track.logframeofs) + track.pregap))
	{
		std::memset(buffer, 0, length);
		return CHDERR_NONE;
	}

	bool swap = false;
	if (file.chd)
	{
		chd_error const err = file.chd->read_bytes(u64(where.stored) * CD_FRAME_SIZE + startoffs, buffer, length);
		if (err != CHDERR_NONE)
			return err;
		swap = (file.toc.flags & CD_FLAG_GDROMLE) && (track.trktype == CD_TRACK_AUDIO);
	}
	else
	{
		const chdcd_track_source &source = file.track_info.track[where.track];
		util::core_file *const handle = file.fhandle[where.track].get();
		if (!handle)
			return CHDERR_READ_ERROR;
		u64 const offset = source.offset + u64(where.stored) * (track.datasize + track.subsize) + startoffs;
		// a short read is a failure too, so stale bytes never pass as the frame's
		if ((handle->seek(s64(offset), SEEK_SET) != 0) || (handle->read(buffer, length) != length))
			return CHDERR_READ_ERROR;
		swap = source.swap;
	}

	if (swap)
	{
		u8 *const bytes = static_cast<u8 *>(buffer);
		for (u32 i = 0; i + 1 < length; i += 2)
			std::swap(bytes[i], bytes[i + 1]);
	}
	return CHDERR_NONE;
}

// the texts of the four track tags in index order, from one walk of the chain
struct track_texts
{
	std::vector<std::string> chtr, cht2, chgt, chgd;
};

chd_error read_track_texts(chd_file &chd, track_texts &texts)
{
	std::vector<chd_file::metadata_item> items;
	chd_error const err = chd.read_all_metadata(items);
	if (err != CHDERR_NONE)
		return err;
	for (const chd_file::metadata_item &item : items)
	{
		std::vector<std::string> *const list =
				(item.tag == CDROM_TRACK_METADATA_TAG) ? &texts.chtr :
				(item.tag == CDROM_TRACK_METADATA2_TAG) ? &texts.cht2 :
				(item.tag == GDROM_OLD_METADATA_TAG) ? &texts.chgt :
				(item.tag == GDROM_TRACK_METADATA_TAG) ? &texts.chgd : nullptr;
		if (!list)
			continue;
		// a disc holds 99 tracks at most: more entries are no disc's
		if (list->size() == CD_MAX_TRACKS)
			return CHDERR_INVALID_DATA;
		list->emplace_back(item.data.begin(), std::find(item.data.begin(), item.data.end(), u8(0)));
	}
	return CHDERR_NONE;
}

chd_error parse_old_metadata(chd_file &chd, cdrom_toc &toc)
{
	std::vector<u8> oldmetadata;
	if (chd.read_metadata(CDROM_OLD_METADATA_TAG, 0, oldmetadata) != CHDERR_NONE)
		return CHDERR_METADATA_NOT_FOUND;
	// a short entry is refused rather than read past
	if (oldmetadata.size() < CD_METADATA_WORDS * 4)
		return CHDERR_INVALID_METADATA_SIZE;

	std::array<u32, CD_METADATA_WORDS> words;
	std::memcpy(words.data(), oldmetadata.data(), CD_METADATA_WORDS * 4);
	// written in the byte order of the machine that wrote it
	if (words[0] > CD_MAX_TRACKS)
		std::transform(words.begin(), words.end(), words.begin(), swap32);
	if (words[0] > CD_MAX_TRACKS)
		return CHDERR_INVALID_DATA;

	toc.numtrks = words[0];
	for (u32 i = 0; i < CD_MAX_TRACKS; i++)
	{
		cdrom_track_info &track = toc.tracks[i];
		u32 const *const record = &words[1 + i * 6];
		track.trktype = record[0];
		track.subtype = record[1];
		track.datasize = record[2];
		track.subsize = record[3];
		track.frames = record[4];
		track.extraframes = record[5];
		track.pregap = 0;
		track.postgap = 0;
		track.pgtype = 0;
		track.pgsub = 0;
		track.pgdatasize = 0;
		track.pgsubsize = 0;
		track.padframes = 0;
		// a reader's buffer holds one frame, and the image the track's frames
		if ((track.datasize > CD_MAX_SECTOR_DATA) || (track.subsize > CD_MAX_SUBCODE_DATA))
			return CHDERR_INVALID_DATA;
		if ((i < toc.numtrks) && ((u64(track.frames) + track.extraframes) > chd.unit_total()))
			return CHDERR_INVALID_DATA;
	}
	return CHDERR_NONE;
}

bool same_name(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

} // anonymous namespace


//-------------------------------------------------
//  type names
//-------------------------------------------------

const char *cdrom_get_type_string(u32 trktype)
{
	for (std::size_t i = 0; i < WRITTEN_TYPE_NAMES; i++)
		if (TRACK_TYPE_NAMES[i].type == trktype)
			return TRACK_TYPE_NAMES[i].name;
	return "UNKNOWN";
}

const char *cdrom_get_subtype_string(u32 subtype)
{
	switch (subtype)
	{
	case CD_SUB_NORMAL: return "RW";
	case CD_SUB_RAW: return "RW_RAW";
	default: return "NONE";
	}
}

bool cdrom_get_info_from_type_string(const char *typestring, u32 *trktype, u32 *datasize)
{
	for (const type_name &entry : TRACK_TYPE_NAMES)
	{
		if (same_name(typestring, entry.name))
		{
			*trktype = entry.type;
			*datasize = entry.datasize;
			return true;
		}
	}
	return false;
}

void cdrom_convert_type_string_to_track_info(const char *typestring, cdrom_track_info *info)
{
	cdrom_get_info_from_type_string(typestring, &info->trktype, &info->datasize);
}

void cdrom_convert_type_string_to_pregap_info(const char *typestring, cdrom_track_info *info)
{
	cdrom_get_info_from_type_string(typestring, &info->pgtype, &info->pgdatasize);
}

void cdrom_convert_subtype_string_to_track_info(const char *typestring, cdrom_track_info *info)
{
	if (same_name(typestring, "RW"))
	{
		info->subtype = CD_SUB_NORMAL;
		info->subsize = CD_MAX_SUBCODE_DATA;
	}
	else if (same_name(typestring, "RW_RAW"))
	{
		info->subtype = CD_SUB_RAW;
		info->subsize = CD_MAX_SUBCODE_DATA;
	}
}

void cdrom_convert_subtype_string_to_pregap_info(const char *typestring, cdrom_track_info *info)
{
	if (same_name(typestring, "RW"))
	{
		info->pgsub = CD_SUB_NORMAL;
		info->pgsubsize = CD_MAX_SUBCODE_DATA;
	}
	else if (same_name(typestring, "RW_RAW"))
	{
		info->pgsub = CD_SUB_RAW;
		info->pgsubsize = CD_MAX_SUBCODE_DATA;
	}
}


//-------------------------------------------------
//  track metadata
//-------------------------------------------------

bool cdrom_parse_count(std::string_view text, u32 &value)
{
	if (text.empty() || !std::all_of(text.begin(), text.end(), [] (char c) { return (c >= '0') && (c <= '9'); }))
		return false;
	u64 total = 0;
	for (char const c : text)
	{
		total = (total * 10) + u64(c - '0');
		if (total > CD_MAX_COUNT)
			return false;
	}
	value = u32(total);
	return true;
}

namespace {

// Each "KEY:" field of a track's metadata text holding a count, as the
// metadata writes them: a number past int, a negative one or trailing text
// is no count (the scan's own "%d" takes them wrapped).
bool counts_are_whole(const std::string &text)
{
	for (const char *key : { "TRACK:", "FRAMES:", "PAD:", "PREGAP:", "POSTGAP:" })
	{
		std::size_t at = text.find(key);
		while ((at != std::string::npos) && (at != 0) && (text[at - 1] != ' '))
			at = text.find(key, at + 1);
		if (at == std::string::npos)
			continue;
		std::size_t const start = at + std::strlen(key);
		std::size_t const end = std::min(text.find(' ', start), text.size());
		u32 value;
		if (!cdrom_parse_count(std::string_view(text).substr(start, end - start), value))
			return false;
	}
	return true;
}

} // anonymous namespace

chd_error cdrom_parse_metadata(chd_file *chd, cdrom_toc *toc)
{
	toc->flags = 0;

	track_texts texts;
	chd_error const err = read_track_texts(*chd, texts);
	if (err != CHDERR_NONE)
		return err;
	std::vector<std::string> const &chtr = texts.chtr, &cht2 = texts.cht2, &chgt = texts.chgt, &chgd = texts.chgd;

	u32 n;
	for (n = 0; n < CD_MAX_TRACKS; n++)
	{
		int tracknum = -1, frames = 0, pregap = 0, postgap = 0, padframes = 0;
		char type[16] = "", subtype[16] = "", pgtype[16] = "", pgsub[16] = "";
		if (n < chtr.size())
		{
			if (std::sscanf(chtr[n].c_str(), TRACK_SCAN_FORMAT, &tracknum, type, subtype, &frames) != 4)
				return CHDERR_INVALID_DATA;
		}
		else if (n < cht2.size())
		{
			if (std::sscanf(cht2[n].c_str(), TRACK2_SCAN_FORMAT, &tracknum, type, subtype, &frames, &pregap, pgtype, pgsub, &postgap) != 8)
				return CHDERR_INVALID_DATA;
		}
		else if ((n < chgt.size()) || (n < chgd.size()))
		{
			std::string const &text = (n < chgt.size()) ? chgt[n] : chgd[n];
			if (n < chgt.size())
				toc->flags |= CD_FLAG_GDROMLE;
			toc->flags |= CD_FLAG_GDROM;
			if (std::sscanf(text.c_str(), GDROM_SCAN_FORMAT, &tracknum, type, subtype, &frames, &padframes, &pregap, pgtype, pgsub, &postgap) != 9)
				return CHDERR_INVALID_DATA;
		}
		else
			break;
		std::string const &text = (n < chtr.size()) ? chtr[n] : (n < cht2.size()) ? cht2[n] : (n < chgt.size()) ? chgt[n] : chgd[n];
		if (!counts_are_whole(text))
			return CHDERR_INVALID_DATA;

		if ((tracknum < 1) || (tracknum > int(CD_MAX_TRACKS)))
			return CHDERR_INVALID_DATA;
		// counts the image cannot hold are no track of it
		if ((frames < 0) || (u64(frames) > chd->unit_total()) || (pregap < 0) || (postgap < 0) || (padframes < 0))
			return CHDERR_INVALID_DATA;
		cdrom_track_info &track = toc->tracks[tracknum - 1];

		track.trktype = CD_TRACK_MODE1;
		track.datasize = 0;
		cdrom_convert_type_string_to_track_info(type, &track);
		if (track.datasize == 0)
			return CHDERR_INVALID_DATA;

		track.subtype = CD_SUB_NONE;
		track.subsize = 0;
		cdrom_convert_subtype_string_to_track_info(subtype, &track);

		track.frames = u32(frames);
		track.padframes = u32(padframes);
		u32 const padded = (track.frames + CD_TRACK_PADDING - 1) / CD_TRACK_PADDING * CD_TRACK_PADDING;
		track.extraframes = padded - track.frames;

		track.pregap = u32(pregap);
		track.pgtype = CD_TRACK_MODE1;
		track.pgsub = CD_SUB_NONE;
		track.pgdatasize = 0;
		track.pgsubsize = 0;
		if (track.pregap != 0)
		{
			// a 'V' marks a pregap whose data is in the image
			if (pgtype[0] == 'V')
				cdrom_convert_type_string_to_pregap_info(&pgtype[1], &track);
			cdrom_convert_subtype_string_to_pregap_info(pgsub, &track);
		}
		track.postgap = u32(postgap);
	}
	toc->numtrks = n;
	if (n != 0)
		return CHDERR_NONE;

	std::printf("toc->numtrks = %u?!\n", toc->numtrks);
	return parse_old_metadata(*chd, *toc);
}

chd_error cdrom_write_metadata(chd_file *chd, const cdrom_toc *toc)
{
	char text[256];
	for (u32 i = 0; i < toc->numtrks; i++)
	{
		const cdrom_track_info &track = toc->tracks[i];
		chd_error err;
		if (toc->flags & CD_FLAG_GDROM)
		{
			std::snprintf(text, sizeof(text), GDROM_TRACK_METADATA_FORMAT, int(i + 1), cdrom_get_type_string(track.trktype),
					cdrom_get_subtype_string(track.subtype), int(track.frames), int(track.padframes), int(track.pregap),
					cdrom_get_type_string(track.pgtype), cdrom_get_subtype_string(track.pgsub), int(track.postgap));
			err = chd->write_metadata(GDROM_TRACK_METADATA_TAG, i, std::string(text));
		}
		else
		{
			std::string const pgtype = std::string(track.pgdatasize ? "V" : "") + cdrom_get_type_string(track.pgtype);
			std::snprintf(text, sizeof(text), CDROM_TRACK_METADATA2_FORMAT, int(i + 1), cdrom_get_type_string(track.trktype),
					cdrom_get_subtype_string(track.subtype), int(track.frames), int(track.pregap), pgtype.c_str(),
					cdrom_get_subtype_string(track.pgsub), int(track.postgap));
			err = chd->write_metadata(CDROM_TRACK_METADATA2_TAG, i, std::string(text));
		}
		if (err != CHDERR_NONE)
			return err;
	}
	return CHDERR_NONE;
}


//-------------------------------------------------
//  opening
//-------------------------------------------------

cdrom_file *cdrom_open(chd_file *chd)
{
	if (!chd || (chd->hunk_size() % CD_FRAME_SIZE != 0) || (chd->unit_size() != CD_FRAME_SIZE))
		return nullptr;
	auto file = std::make_unique<cdrom_file>();
	file->chd = chd;
	if (cdrom_parse_metadata(chd, &file->toc) != CHDERR_NONE)
		return nullptr;
	compute_offsets(file->toc, true);
	// the tracks' stored frames, padding included, lie within the image
	u64 stored = 0;
	for (u32 i = 0; i < file->toc.numtrks; i++)
		stored += u64(file->toc.tracks[i].frames) + file->toc.tracks[i].extraframes;
	if (stored > chd->unit_total())
		return nullptr;
	return file.release();
}

cdrom_file *cdrom_open(const char *inputfile)
{
	auto file = std::make_unique<cdrom_file>();
	chd_error const err = chdcd_parse_toc(inputfile, file->toc, file->track_info);
	if (err != CHDERR_NONE)
	{
		// the description file is named: its reader's code text may speak of an image
		std::fprintf(stderr, "Error reading input file: %s: %s\n", inputfile, chd_file::error_string(err));
		return nullptr;
	}
	for (u32 i = 0; i < file->toc.numtrks; i++)
	{
		std::string const &name = file->track_info.track[i].fname;
		if (util::core_file::open(name, OPEN_FLAG_READ, file->fhandle[i]) != osd_file::error::NONE)
		{
			std::fprintf(stderr, "Unable to open file: %s\n", name.c_str());
			return nullptr;
		}
	}
	compute_offsets(file->toc, false);
	return file.release();
}

void cdrom_close(cdrom_file *file)
{
	delete file;
}


//-------------------------------------------------
//  reading
//-------------------------------------------------

bool cdrom_read_data(cdrom_file *file, u32 lbasector, void *buffer, u32 datatype, bool phys)
{
	if (!file)
		return false;
	frame_location const where = locate_frame(file->toc, lbasector, phys);
	const cdrom_track_info &track = file->toc.tracks[where.track];
	u32 const tracktype = track.trktype;
	u8 *const bytes = static_cast<u8 *>(buffer);

	if ((datatype == tracktype) || (datatype == CD_TRACK_RAW_DONTCARE))
		return read_partial_sector(*file, lbasector, buffer, track.datasize, 0, phys) == CHDERR_NONE;

	if ((datatype == CD_TRACK_MODE1) && (tracktype == CD_TRACK_MODE1_RAW))
		return read_partial_sector(*file, lbasector, buffer, 2048, 16, phys) == CHDERR_NONE;

	if ((datatype == CD_TRACK_MODE1_RAW) && (tracktype == CD_TRACK_MODE1))
	{
		// the header gives the address itself, without the two-second lead-in
		std::memcpy(bytes, SYNC_HEADER, sizeof(SYNC_HEADER));
		bytes[12] = to_bcd((lbasector / CD_FRAMES_PER_MINUTE) & 0xff);
		bytes[13] = to_bcd((lbasector % CD_FRAMES_PER_MINUTE) / CD_FRAMES_PER_SECOND);
		bytes[14] = to_bcd(lbasector % CD_FRAMES_PER_SECOND);
		bytes[15] = 1;
		// the parity is not made; its place must not keep the caller's bytes
		std::memset(bytes + 16 + 2048, 0, CD_MAX_SECTOR_DATA - 16 - 2048);
		return read_partial_sector(*file, lbasector, bytes + 16, 2048, 0, phys) == CHDERR_NONE;
	}

	// a form 1 track stores its 2048 bytes alone; a raw mode 2 sector has them after the subheader
	if ((datatype == CD_TRACK_MODE1) && (tracktype == CD_TRACK_MODE2_FORM1))
		return read_partial_sector(*file, lbasector, buffer, 2048, 0, phys) == CHDERR_NONE;
	if ((datatype == CD_TRACK_MODE1) && (tracktype == CD_TRACK_MODE2_RAW))
		return read_partial_sector(*file, lbasector, buffer, 2048, 24, phys) == CHDERR_NONE;

	if ((datatype == CD_TRACK_MODE1) && (tracktype == CD_TRACK_MODE2_FORM_MIX))
		return read_partial_sector(*file, lbasector, buffer, 2048, 8, phys) == CHDERR_NONE;

	if ((datatype == CD_TRACK_MODE2) && ((tracktype == CD_TRACK_MODE1_RAW) || (tracktype == CD_TRACK_MODE2_RAW)))
		return read_partial_sector(*file, lbasector, buffer, 2336, 16, phys) == CHDERR_NONE;

	return false;
}

bool cdrom_read_subcode(cdrom_file *file, u32 lbasector, void *buffer, bool phys)
{
	if (!file)
		return false;
	frame_location const where = locate_frame(file->toc, lbasector, phys);
	const cdrom_track_info &track = file->toc.tracks[where.track];
	if (track.subsize == 0)
		return false;
	return read_partial_sector(*file, lbasector, buffer, track.subsize, track.datasize, phys) == CHDERR_NONE;
}


//-------------------------------------------------
//  the table of contents
//-------------------------------------------------

namespace {

// a track index of the table, the lead-out for CDROM_LEADOUT_TRACK; null past the table
const cdrom_track_info *track_entry(cdrom_file *file, u32 track)
{
	if (track == CDROM_LEADOUT_TRACK)
		return &file->toc.tracks[file->toc.numtrks];
	if (track > CD_MAX_TRACKS)
		return nullptr;
	return &file->toc.tracks[track];
}

} // anonymous namespace

u32 cdrom_get_track(cdrom_file *file, u32 frame)
{
	if (!file)
		return ~u32(0);
	for (u32 t = 0; t < file->toc.numtrks; t++)
		if (frame < file->toc.tracks[t + 1].logframeofs)
			return t;
	return 0;
}

u32 cdrom_get_track_start(cdrom_file *file, u32 track)
{
	const cdrom_track_info *const entry = file ? track_entry(file, track) : nullptr;
	return entry ? entry->logframeofs : ~u32(0);
}

u32 cdrom_get_track_start_phys(cdrom_file *file, u32 track)
{
	const cdrom_track_info *const entry = file ? track_entry(file, track) : nullptr;
	return entry ? entry->physframeofs : ~u32(0);
}

int cdrom_get_last_track(cdrom_file *file)
{
	return file ? int(file->toc.numtrks) : -1;
}

int cdrom_get_adr_control(cdrom_file *file, int track)
{
	if (!file)
		return -1;
	if (u32(track) == CDROM_LEADOUT_TRACK)
		return 0x10;
	const cdrom_track_info *const entry = track_entry(file, u32(track));
	if (!entry)
		return -1;
	return (entry->trktype == CD_TRACK_AUDIO) ? 0x10 : 0x14;
}

int cdrom_get_track_type(cdrom_file *file, int track)
{
	const cdrom_track_info *const entry = file ? track_entry(file, u32(track)) : nullptr;
	return entry ? int(entry->trktype) : -1;
}

const cdrom_toc *cdrom_get_toc(cdrom_file *file)
{
	return file ? &file->toc : nullptr;
}

chd_file *cdrom_get_chd(cdrom_file *file)
{
	return file ? file->chd : nullptr;
}


//-------------------------------------------------
//  sector parity
//-------------------------------------------------

namespace {

constexpr u32 ECC_P_OFFSET = 2076;
constexpr u32 ECC_Q_OFFSET = 2248;
constexpr int ECC_P_VECTORS = 86;
constexpr int ECC_P_POSITIONS = 24;
constexpr int ECC_Q_VECTORS = 52;
constexpr int ECC_Q_POSITIONS = 43;

struct ecc_tables
{
	// multiplication by alpha in GF(2^8) over x^8 + x^4 + x^3 + x^2 + 1, and
	// the inverse of i -> i ^ alpha i
	std::array<u8, 256> ecclow{};
	std::array<u8, 256> ecchigh{};
	std::array<std::array<u16, ECC_P_POSITIONS>, ECC_P_VECTORS> poffsets{};
	std::array<std::array<u16, ECC_Q_POSITIONS>, ECC_Q_VECTORS> qoffsets{};

	constexpr ecc_tables()
	{
		for (int i = 0; i < 256; i++)
		{
			ecclow[i] = u8((i << 1) ^ ((i & 0x80) ? 0x1d : 0));
			ecchigh[i ^ ecclow[i]] = u8(i);
		}
		for (int i = 0; i < ECC_P_VECTORS; i++)
			for (int j = 0; j < ECC_P_POSITIONS; j++)
				poffsets[i][j] = u16(i + 86 * j);
		for (int i = 0; i < ECC_Q_VECTORS; i++)
			for (int j = 0; j < ECC_Q_POSITIONS; j++)
				qoffsets[i][j] = u16(2 * ((44 * j + 43 * (i / 2)) % 1118) + (i % 2));
	}
};

constexpr ecc_tables s_ecc;

} // anonymous namespace

void ecc_compute_bytes(const u8 *sector, const u16 *positions, int count, u8 &first, u8 &second)
{
	bool const mode2 = sector[15] == 2;
	first = second = 0;
	for (int i = 0; i < count; i++)
	{
		u16 const position = positions[i];
		u8 const data = (mode2 && (position < 4)) ? 0 : sector[12 + position];
		first = s_ecc.ecclow[first ^ data];
		second ^= data;
	}
	first = s_ecc.ecchigh[s_ecc.ecclow[first] ^ second];
	second ^= first;
}

void ecc_generate(u8 *sector)
{
	// Q covers the P bytes, so P comes first
	for (int i = 0; i < ECC_P_VECTORS; i++)
		ecc_compute_bytes(sector, s_ecc.poffsets[i].data(), ECC_P_POSITIONS, sector[ECC_P_OFFSET + i], sector[ECC_P_OFFSET + ECC_P_VECTORS + i]);
	for (int i = 0; i < ECC_Q_VECTORS; i++)
		ecc_compute_bytes(sector, s_ecc.qoffsets[i].data(), ECC_Q_POSITIONS, sector[ECC_Q_OFFSET + i], sector[ECC_Q_OFFSET + ECC_Q_VECTORS + i]);
}

bool ecc_verify(const u8 *sector)
{
	u8 first, second;
	for (int i = 0; i < ECC_P_VECTORS; i++)
	{
		ecc_compute_bytes(sector, s_ecc.poffsets[i].data(), ECC_P_POSITIONS, first, second);
		if ((sector[ECC_P_OFFSET + i] != first) || (sector[ECC_P_OFFSET + ECC_P_VECTORS + i] != second))
			return false;
	}
	for (int i = 0; i < ECC_Q_VECTORS; i++)
	{
		ecc_compute_bytes(sector, s_ecc.qoffsets[i].data(), ECC_Q_POSITIONS, first, second);
		if ((sector[ECC_Q_OFFSET + i] != first) || (sector[ECC_Q_OFFSET + ECC_Q_VECTORS + i] != second))
			return false;
	}
	return true;
}

void ecc_clear(u8 *sector)
{
	std::memset(sector + ECC_P_OFFSET, 0, 2352 - ECC_P_OFFSET);
}
