/*
 * Reads CPC DSK sector images through two separate routes that share the code placing the track
 * blocks. The flux route recognises the signature, places the blocks, turns each block's sector
 * records into descriptors and hands them to the MFM track builder. The sector-level route keeps a
 * tag with the geometry and block table beside the open image, and finds a sector anew from its
 * track header at each access. Its construct step has to succeed before the callbacks run, since
 * they rely on the tag it fills.
 */
#include "dsk_dsk.h"

#include "osdcore.h"

#include <cstring>
#include <vector>

namespace {

// Entries are addressed as side + 2 * track, so 168 of them make room for 84 tracks whatever the
// number of sides.
constexpr int DSK_BLOCKS = 168;
// The record count is a single byte, so this takes the largest count, 255.
constexpr int DSK_MAX_RECORDS = 256;
constexpr u32 DSK_MAX_TRACK_DATA = 65'536;

const char standard_sign[] = "MV - CPC";
const char extended_sign[] = "EXTENDED CPC DSK";

u16 r16(const u8 *p) { return u16(p[0] | (p[1] << 8)); }

bool is_extended(const u8 *header) { return !std::memcmp(header, extended_sign, 16); }

// Block k of tracks x sides goes to entry k (two sides) or 2k (one side);
// the extended form's absent blocks are 0 when mark_absent, else they take
// the next block's place. False: more blocks than the table holds.
bool place_blocks(const u8 *header, bool extended, int tracks, int sides, bool mark_absent, u64 *offsets, u64 *sizes = nullptr)
{
	const int blocks = tracks * sides;
	if ((blocks > DSK_BLOCKS) || ((sides == 1) && (2 * blocks > DSK_BLOCKS)))
		return false;
	u64 pos = 256;
	for (int k = 0; k < blocks; ++k)
	{
		// A one-sided disk leaves the odd entries alone, which keeps the side + 2 * track lookup
		// the same for both kinds. Block 5 of a one-sided disk is track 5 and lands in entry 10;
		// on a two-sided disk it is track 2 side 1 and lands in entry 5.
		const int entry = (sides == 1) ? 2 * k : k;
		if (!extended)
		{
			offsets[entry] = 256 + u64(k) * r16(header + 0x32);
			if (sizes)
				sizes[entry] = r16(header + 0x32);
		}
		else
		{
			// The length byte counts units of 256 bytes, track header included: 0x13 gives 0x1300,
			// or 4864 bytes, and the next block starts that much further on.
			const u8 size = (k < 204) ? header[0x34 + k] : 0;
			offsets[entry] = (!size && mark_absent) ? ~u64(0) : pos;
			if (sizes)
				sizes[entry] = u64(size) << 8;
			pos += u64(size) << 8;
		}
	}
	return true;
}

} // anonymous namespace

dsk_format::dsk_format() = default;

const char *dsk_format::name() const { return "dsk"; }
const char *dsk_format::description() const { return "CPC DSK Format"; }
const char *dsk_format::extensions() const { return "dsk"; }
bool dsk_format::supports_save() const { return false; }

int dsk_format::identify(io_generic *io, u32)
{
	u8 h[16];
	io_generic_read(io, h, 0, 16);
	return (!std::memcmp(h, standard_sign, 8) || is_extended(h)) ? 100 : 0;
}

// Tracks whose sectors do not fit their block (or the per-track tables) fail
// the load rather than reading past it.
bool dsk_format::load(io_generic *io, u32, floppy_image *image)
{
	const u64 file_size = io_generic_size(io);
	u8 header[256];
	io_generic_read(io, header, 0, 256);
	const bool extended = is_extended(header);

	int tracks = header[0x30];
	const int sides = header[0x31];
	int image_tracks, image_heads;
	image->get_maximal_geometry(image_tracks, image_heads);
	// Up to two excess tracks are dropped with a warning; more refuse the image. With room for 40
	// tracks, 42 load as 40 and 43 fail. Blocks lie track by track, so a lower count does not move
	// those that remain.
	if (tracks > image_tracks)
	{
		if (tracks - image_tracks > 2)
		{
			osd_printf_error("dsk: Floppy disk has too many tracks for this drive (floppy tracks=%d, drive tracks=%d).\n", tracks, image_tracks);
			return false;
		}
		osd_printf_warning("dsk: Floppy disk has a slight excess of tracks for this drive that will be discarded (floppy tracks=%d, drive tracks=%d).\n", tracks, image_tracks);
		tracks = image_tracks;
	}
	if (sides > image_heads)
	{
		osd_printf_error("dsk: Floppy disk has too many sides for this drive (floppy sides=%d, drive sides=%d).\n", sides, image_heads);
		return false;
	}

	u64 offsets[DSK_BLOCKS], sizes[DSK_BLOCKS];
	// Entries that place_blocks does not set keep the largest offset, the same value it gives
	// absent extended blocks, so one comparison with the file size skips them.
	std::fill(std::begin(offsets), std::end(offsets), ~u64(0));
	if (!place_blocks(header, extended, tracks, sides, true, offsets, sizes))
	{
		osd_printf_error("dsk: %d tracks of %d sides are more than the track table holds.\n", tracks, sides);
		return false;
	}

	std::vector<u8> data(DSK_MAX_TRACK_DATA);
	desc_pc_sector sects[DSK_MAX_RECORDS];
	for (int track = 0; track < tracks; ++track)
		for (int side = 0; side < sides; ++side)
		{
			const u64 start = offsets[side + 2 * track];
			if (start >= file_size)
				continue;
			// the records of a long track run on past the header
			u8 th[0x18 + (8 * 255)];
			io_generic_read(io, th, start, 0x18);
			const int count = th[0x15];
			if (!count)
				continue;
			io_generic_read(io, th + 0x18, start + 0x18, 8 * count);
			const u8 *const records = th + 0x18;
			const u8 first = records[3];
			// Two patterns of size codes override the stored lengths of an extended track. A first
			// code of 6 with a 2 further on makes the sectors 512 bytes; a first code of 0 with
			// some later record whose code equals its index makes them 128.
			bool force_512 = false, force_128 = false;
			for (int i = 1; i < count; ++i)
			{
				if ((first == 6) && (records[8 * i + 3] == 2))
					force_512 = true;
				if (!first && (records[8 * i + 3] == i))
					force_128 = true;
			}

			// Masked and shifted in 64 bits, so that a wild size code gives a huge length for the
			// check below to refuse and not an undefined shift. Code 2 gives 512.
			const u64 track_size = u64(128) << (th[0x14] & 31);
			u64 pos = 256;
			u32 used = 0;
			for (int i = 0; i < count; ++i)
			{
				const u8 *const r = records + 8 * i;
				desc_pc_sector &s = sects[i];
				u64 byte_count;
				if (!extended)
					byte_count = track_size;
				else
					byte_count = force_512 ? 512 : force_128 ? 128 : r16(r + 6);
				// Checked before the length is narrowed to int. The data buffer has a fixed size
				// and holds the sectors of the whole track together, because the builder reads
				// them through s.data after the loop.
				if (((used + byte_count) > DSK_MAX_TRACK_DATA) || (byte_count > (sizes[side + 2 * track] - 256)))
				{
					osd_printf_error("dsk: Track %d side %d: sector %d of %u bytes does not fit the track's block.\n", track, side, i, unsigned(byte_count));
					return false;
				}
				s.track = r[0];
				s.head = r[1];
				s.sector = r[2];
				s.size_code = r[3];
				s.byte_count = int(byte_count);
				s.deleted = r[5] & 0x40;
				s.crc_error = (r[4] & 0x20) || (r[5] & 0x20);
				s.data = nullptr;
				// Bit 2 of the first status byte marks a sector without data. Its null pointer
				// makes the track builder write gap bytes in place of the data field.
				if (!(r[4] & 0x04))
				{
					io_generic_read(io, &data[used], start + pos, std::size_t(byte_count));
					s.data = &data[used];
					used += u32(byte_count);
				}
				// Moves by the stored length even where 512 or 128 bytes were forced, because the
				// next sector's data follows the stored bytes.
				pos += extended ? r16(r + 6) : track_size;
				if (pos > sizes[side + 2 * track])
				{
					osd_printf_error("dsk: Track %d side %d: the sectors run past the track's block.\n", track, side);
					return false;
				}
			}
			// The builder shrinks the header's gap 3 if the sectors would overrun the 105'000
			// cells, and throws if they do not fit even without it.
			build_pc_track_mfm(track, side, image, 105'000, count, sects, th[0x16], 80, 50, 22);
		}
	return true;
}

const floppy_format_type FLOPPY_DSK_FORMAT = &floppy_image_format_creator<dsk_format>;

// the legacy description, which reads and writes the sectors in place

namespace {

struct dsk_tag
{
	int disk_image_type;
	int heads;
	int tracks;
	// The length of the sector get_offset last found, not a property of the disk, so it has to be
	// read straight after a lookup.
	int sector_size;
	u64 track_offsets[DSK_BLOCKS];
	u64 track_sizes[DSK_BLOCKS];
};

dsk_tag *get_tag(floppy_image_legacy *floppy) { return static_cast<dsk_tag *>(floppy_tag(floppy)); }

// Tracks of more than 29 records would reach past their 256-byte header.
floperr_t get_offset(floppy_image_legacy *floppy, int head, int track, int sector, u64 *offset, u8 *record)
{
	dsk_tag *const tag = get_tag(floppy);
	if ((head < 0) || (head >= tag->heads) || (track < 0) || (track >= tag->tracks) || (sector < 0))
		return FLOPERR_SEEK;
	// an absent track of the extended form has no sectors, nor the next track's
	if (!tag->track_sizes[head + 2 * track])
		return FLOPERR_SEEK;
	const u64 start = tag->track_offsets[head + 2 * track];
	u8 th[256];
	floppy_image_read(floppy, th, start, 256);
	// The records start at byte 24 and take 8 bytes each, so 29 of them end at 24 + 232 = 256, the
	// size of th.
	if (th[0x15] > 29)
		return FLOPERR_INVALID_IMAGE;
	if (sector >= th[0x15])
		return FLOPERR_SEEK;
	u64 pos = start + 256;
	const u64 standard = u64(128) << (th[0x14] & 31);
	if (!tag->disk_image_type)
	{
		pos += sector * standard;
		tag->sector_size = int(std::min<u64>(standard, 0x7fffffff));
	}
	else
	{
		// Stored lengths may differ, so those before the sector are added up: with 512, 512 and
		// 256, sector 2 begins 1024 bytes after the header.
		for (int i = 0; i < sector; ++i)
			pos += r16(th + 0x18 + 8 * i + 6);
		tag->sector_size = r16(th + 0x18 + 8 * sector + 6);
	}
	if (record)
		std::memcpy(record, th + 0x18 + 8 * sector, 8);
	*offset = pos;
	return FLOPERR_SUCCESS;
}

floperr_t dsk_read(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen)
{
	u64 offset;
	const floperr_t err = get_offset(floppy, head, track, sector, &offset, nullptr);
	if (!err)
		floppy_image_read(floppy, buffer, offset, buflen);
	return err;
}

floperr_t dsk_write(floppy_image_legacy *floppy, int head, int track, int sector, const void *buffer, std::size_t buflen, int)
{
	u64 offset;
	const floperr_t err = get_offset(floppy, head, track, sector, &offset, nullptr);
	if (!err)
		floppy_image_write(floppy, buffer, offset, buflen);
	return err;
}

// The plain and the indexed callbacks share one lookup. In both, sector counts the track's records
// from 0, and the number in the ID plays no part.
floperr_t dsk_read_sector(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen) { return dsk_read(floppy, head, track, sector, buffer, buflen); }
floperr_t dsk_read_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen) { return dsk_read(floppy, head, track, sector, buffer, buflen); }
floperr_t dsk_write_sector(floppy_image_legacy *floppy, int head, int track, int sector, const void *buffer, std::size_t buflen, int ddam) { return dsk_write(floppy, head, track, sector, buffer, buflen, ddam); }
floperr_t dsk_write_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector, const void *buffer, std::size_t buflen, int ddam) { return dsk_write(floppy, head, track, sector, buffer, buflen, ddam); }

int dsk_get_heads_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->heads; }
int dsk_get_tracks_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->tracks; }

floperr_t dsk_get_sector_length(floppy_image_legacy *floppy, int head, int track, int sector, u32 *sector_length)
{
	u64 offset;
	const floperr_t err = get_offset(floppy, head, track, sector, &offset, nullptr);
	if (!err && sector_length)
		*sector_length = u32(get_tag(floppy)->sector_size);
	return err;
}

floperr_t dsk_get_indexed_sector_info(floppy_image_legacy *floppy, int head, int track, int sector_index, int *cylinder, int *side, int *sector, u32 *sector_length, unsigned long *flags)
{
	u64 offset;
	u8 r[8];
	const floperr_t err = get_offset(floppy, head, track, sector_index, &offset, r);
	if (err)
		return err;
	const unsigned long f = ((r[4] & 0x20) ? SECTOR_FLAG_ID_CRC : 0) | ((r[5] & 0x20) ? SECTOR_FLAG_DATA_CRC : 0) | ((r[5] & 0x40) ? SECTOR_FLAG_DELETED : 0);
	// This length comes from the ID's size code, 2 giving 512, while dsk_get_sector_length reports
	// the stored length; on extended tracks the two can differ.
	floppy_store_sector_info(cylinder, side, sector, sector_length, flags, r[0], r[1], r[2], u32(1) << ((r[3] + 7) & 31), f);
	return FLOPERR_SUCCESS;
}

// Every track's sectors must fit its block, as the flux loader requires, so
// that no sector read or written reaches into another track. Tracks of more
// than 29 records are refused when they are used.
bool sectors_fit_their_tracks(floppy_image_legacy *floppy, const dsk_tag &tag)
{
	for (int track = 0; track < tag.tracks; ++track)
		for (int head = 0; head < tag.heads; ++head)
		{
			const int entry = head + 2 * track;
			if (!tag.track_sizes[entry])
				continue;
			u8 th[256] = {};
			floppy_image_read(floppy, th, tag.track_offsets[entry], 256);
			const int count = th[0x15];
			if (count > 29)
				continue;
			// Counting starts with the 256 header bytes, so a block shorter than its own header is
			// refused even if it lists no sectors.
			u64 used = 256;
			for (int i = 0; i < count; ++i)
				used += tag.disk_image_type ? r16(th + 0x18 + 8 * i + 6) : (u64(128) << (th[0x14] & 31));
			if (used > tag.track_sizes[entry])
				return false;
		}
	return true;
}

} // anonymous namespace

floperr_t dsk_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *, int *vote)
{
	u8 h[8];
	floppy_image_read(floppy, h, 0, 8);
	*vote = (!std::memcmp(h, "MV - CPC", 8) || !std::memcmp(h, "EXTENDED", 8)) ? 100 : 0;
	return FLOPERR_SUCCESS;
}

floperr_t dsk_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *, util::option_resolution *params)
{
	if (params)
		return FLOPERR_UNSUPPORTED;
	u8 header[256];
	floppy_image_read(floppy, header, 0, 256);
	auto *const tag = static_cast<dsk_tag *>(floppy_create_tag(floppy, sizeof(dsk_tag)));
	if (!tag)
		return FLOPERR_OUT_OF_MEMORY;
	std::memset(tag, 0, sizeof(*tag));
	// Anything but the standard signature is taken as extended, so dsk_dsk_identify has to have
	// accepted the image first.
	tag->disk_image_type = std::memcmp(header, "MV - CPC", 8) ? 1 : 0;
	tag->tracks = header[0x30];
	tag->heads = header[0x31];
	// Tracks lie two entries apart in the table, so a third head would run into the next track.
	// Absent blocks are not marked in the offsets here; get_offset knows them by their zero
	// length.
	if ((tag->heads > 2) || !place_blocks(header, tag->disk_image_type, tag->tracks, tag->heads, false, tag->track_offsets, tag->track_sizes))
		return FLOPERR_INVALID_IMAGE;
	if (!sectors_fit_their_tracks(floppy, *tag))
		return FLOPERR_INVALID_IMAGE;

	FloppyCallbacks *const callbacks = floppy_callbacks(floppy);
	callbacks->read_sector = dsk_read_sector;
	callbacks->write_sector = dsk_write_sector;
	callbacks->read_indexed_sector = dsk_read_indexed_sector;
	callbacks->write_indexed_sector = dsk_write_indexed_sector;
	callbacks->get_heads_per_disk = dsk_get_heads_per_disk;
	callbacks->get_tracks_per_disk = dsk_get_tracks_per_disk;
	callbacks->get_sector_length = dsk_get_sector_length;
	callbacks->get_indexed_sector_info = dsk_get_indexed_sector_info;
	return FLOPERR_SUCCESS;
}
