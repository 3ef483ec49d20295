/*
 * Reads D88 disk images, and through the legacy path also writes their sectors, by following the
 * header's table of track offsets to chains of sector records. The flux loader walks each chain
 * once, gathers the track's data and sector descriptions, and passes them to build_pc_track_mfm.
 * The legacy path copies the offset table into its tag at construction, and its sector callbacks
 * walk the chain in the file again on each call. A record can be found only by adding up the
 * lengths of those before it, so both paths go through a track from its start.
 */
#include "d88_dsk.h"

#include "osdcore.h"

#include <cstring>
#include <vector>

namespace {

constexpr int D88_TRACK_ENTRIES = 164;
constexpr int D88_HEADER_SIZE = 0x20 + (4 * D88_TRACK_ENTRIES);
// the per-track tables of the flux loader
constexpr int D88_MAX_RECORDS = 256;
// Also the size of the buffer in load, which is allocated once. The sector descriptions point into
// it, so it must not be resized while a track is being gathered.
constexpr u32 D88_MAX_TRACK_DATA = 65'536;

u16 r16(const u8 *p) { return u16(p[0] | (p[1] << 8)); }
u32 r32(const u8 *p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

// Has to accept the same types as the switch in load, or identify would vote for an image that
// load then refuses.
bool known_type(u8 type)
{
	return (type == 0x00) || (type == 0x10) || (type == 0x20) || (type == 0x30) || (type == 0x40);
}

} // anonymous namespace

d88_format::d88_format() = default;

const char *d88_format::name() const { return "d88"; }
const char *d88_format::description() const { return "D88 disk image"; }
const char *d88_format::extensions() const { return "d77,d88,1dd"; }
bool d88_format::supports_save() const { return false; }
bool d88_format::save(io_generic *, floppy_image *) { return false; }

int d88_format::identify(io_generic *io, u32)
{
	u8 h[32];
	io_generic_read(io, h, 0, 32);
	return ((r32(h + 0x1c) == io_generic_size(io)) && known_type(h[0x1b])) ? 100 : 0;
}

// Tracks and heads past the drive's geometry are left out; a track of more
// records or data bytes than its tables hold fails the load.
bool d88_format::load(io_generic *io, u32 form_factor, floppy_image *image)
{
	u8 h[D88_HEADER_SIZE];
	io_generic_read(io, h, 0, sizeof(h));

	int heads, tracks, cell_count = 100'000;
	switch (h[0x1b])
	{
	case 0x00: heads = 2; tracks = 42; image->set_variant(floppy_image::DSDD); break;
	case 0x10: heads = 2; tracks = 82; image->set_variant(floppy_image::DSQD); break;
	case 0x20:
		heads = 2; tracks = 82; image->set_variant(floppy_image::DSHD);
		// The cell arithmetic of the CopyQM loader gives the same numbers: 2 * (500'000 * 60 /
		// 300) is 200'000, and with 360 rpm in place of 300 it is 166'666.
		cell_count = (form_factor == floppy_image::FORM_35) ? 200'000 : 166'666;
		break;
	case 0x30: heads = 1; tracks = 42; image->set_variant(floppy_image::SSDD); break;
	case 0x40: heads = 1; tracks = 82; image->set_variant(floppy_image::SSQD); break;
	default:
		osd_printf_error("d88: Unknown disk type 0x%02x.\n", h[0x1b]);
		return false;
	}

	const u64 file_size = io_generic_size(io);
	int image_tracks, image_heads;
	image->get_maximal_geometry(image_tracks, image_heads);

	std::vector<u8> data(D88_MAX_TRACK_DATA);
	desc_pc_sector sects[D88_MAX_RECORDS];
	for (int track = 0; track < tracks; ++track)
		for (int head = 0; head < heads; ++head)
		{
			// The number of heads is the stride of the table: track 3 head 1 uses entry 7 on a
			// disk of two heads, and track 3 uses entry 3 on a disk of one. A zero offset means
			// there is no track.
			u64 pos = r32(h + 0x20 + 4 * (track * heads + head));
			if (!pos)
				continue;
			// Starts at 1 so that the first record is read at all; that record then supplies the
			// real count.
			int count = 1;
			u32 used = 0;
			for (int i = 0; i < count; ++i)
			{
				u8 record[16];
				// A record or its data reaching past the end of the file ends the load with the
				// tracks built so far. The track being read at that point isn't built.
				if ((pos + 16) > file_size)
					return true;
				io_generic_read(io, record, pos, 16);
				const u32 length = r16(record + 0x0e);
				if ((pos + 16 + length) > file_size)
					return true;
				if (!i)
				{
					count = r16(record + 4);
					// This is 16 stored high byte first: the bytes 00 10 read as 0x1000 here.
					if (count == 0x1000)
						count = 16;
					if (count > D88_MAX_RECORDS)
					{
						osd_printf_error("d88: Track %d head %d lists %d sectors (at most %d).\n", track, head, count, D88_MAX_RECORDS);
						return false;
					}
					if (!count)
						break;
				}
				if ((used + length) > D88_MAX_TRACK_DATA)
				{
					osd_printf_error("d88: Track %d head %d holds more than %u bytes of sector data.\n", track, head, D88_MAX_TRACK_DATA);
					return false;
				}
				desc_pc_sector &s = sects[i];
				s.track = record[0];
				s.head = record[1];
				s.sector = record[2];
				s.size_code = record[3];
				s.byte_count = int(length);
				s.deleted = record[7] != 0;
				s.crc_error = record[8] == 0xb0;
				// sects is reused from track to track, so without this an empty record would keep
				// the pointer of an earlier track's sector.
				s.data = nullptr;
				if (length)
				{
					io_generic_read(io, &data[used], pos + 16, length);
					s.data = &data[used];
					used += length;
				}
				pos += 16 + length;
			}
			// Tested only after the walk, so a track the drive lacks still has to meet the limits
			// above and can fail the load.
			if (!count || (track >= image_tracks) || (head >= image_heads))
				continue;
			build_pc_track_mfm(track, head, image, cell_count, count, sects, calc_default_pc_gap3_size(form_factor, sects[0].byte_count), 80, 50, 22);
		}
	return true;
}

const floppy_format_type FLOPPY_D88_FORMAT = &floppy_image_format_creator<d88_format>;

// the legacy description, which reads and writes the sectors in place

namespace {

// image_size is the size stored in the header, not one measured from the file. trackoffset is read
// once at construction; it stays valid because sector writes replace data bytes and leave lengths
// and offsets alone.
struct d88_tag
{
	u32 image_size;
	u32 trackoffset[D88_TRACK_ENTRIES];
	u8 heads;
};

d88_tag *get_tag(floppy_image_legacy *floppy) { return static_cast<d88_tag *>(floppy_tag(floppy)); }

void d88_get_header(floppy_image_legacy *floppy, u32 *size, u8 *prot, u8 *type, u32 *offsets)
{
	u8 h[D88_HEADER_SIZE];
	floppy_image_read(floppy, h, 0, sizeof(h));
	if (size)
		*size = r32(h + 0x1c);
	if (prot)
		*prot = h[0x1a];
	if (type)
		*type = h[0x1b];
	if (offsets)
		for (int i = 0; i < D88_TRACK_ENTRIES; ++i)
			offsets[i] = r32(h + 0x20 + 4 * i);
}

// Returns 0 for a negative head or track, for an entry past the table and for an empty entry, so
// callers need a single test. With two heads, track 10 head 1 is entry 21.
u64 track_start(floppy_image_legacy *floppy, int head, int track)
{
	const d88_tag *const tag = get_tag(floppy);
	const int entry = head + track * tag->heads;
	if ((head < 0) || (track < 0) || (entry >= D88_TRACK_ENTRIES))
		return 0;
	return tag->trackoffset[entry];
}

floperr_t find_sector(floppy_image_legacy *floppy, int head, int track, int sector, u64 *data, u32 *length)
{
	u64 pos = track_start(floppy, head, track);
	if (!pos)
		return FLOPERR_SEEK;
	u8 record[16];
	floppy_image_read(floppy, record, pos, 16);
	// The count comes from the track's first record, which the loop then reads again as its first
	// candidate. Only the sector number is compared, not the record's track and head bytes, and
	// the first match wins.
	const int count = record[4];
	for (int i = 0; i < count; ++i)
	{
		floppy_image_read(floppy, record, pos, 16);
		if (record[2] == sector)
		{
			*data = pos + 16;
			*length = r16(record + 0x0e);
			return FLOPERR_SUCCESS;
		}
		// Records vary in length, so the next one lies 16 header bytes plus this one's data
		// further on: after a 256-byte sector at 688 it starts at 960.
		pos += 16 + r16(record + 0x0e);
	}
	return FLOPERR_SEEK;
}

// the R of the record at a position
floperr_t number_at(floppy_image_legacy *floppy, int head, int track, int position, int *sector)
{
	// Steps over as many records as position says, by their lengths, and gives the number of the
	// next one. The indexed callbacks use this to turn a place on the track into a sector number
	// for the plain callbacks.
	u64 pos = track_start(floppy, head, track);
	if (!pos || (position < 0))
		return FLOPERR_SEEK;
	u8 record[16];
	for (int i = 0; i < position; ++i)
	{
		floppy_image_read(floppy, record, pos, 16);
		pos += 16 + r16(record + 0x0e);
	}
	floppy_image_read(floppy, record, pos, 16);
	*sector = record[2];
	return FLOPERR_SUCCESS;
}

// the whole sector moves, so the caller's buffer must hold it
floperr_t d88_transfer(floppy_image_legacy *floppy, int head, int track, int sector, void *read_buffer, const void *write_buffer, std::size_t buflen)
{
	u64 data;
	u32 length;
	const floperr_t err = find_sector(floppy, head, track, sector, &data, &length);
	if (err)
		return err;
	if (buflen > length)
		return FLOPERR_INTERNAL;
	if (read_buffer)
		floppy_image_read(floppy, read_buffer, data, length);
	else
		floppy_image_write(floppy, write_buffer, data, length);
	return FLOPERR_SUCCESS;
}

floperr_t d88_read_sector(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen)
{
	return d88_transfer(floppy, head, track, sector, buffer, nullptr, buflen);
}

floperr_t d88_write_sector(floppy_image_legacy *floppy, int head, int track, int sector, const void *buffer, std::size_t buflen, int)
{
	return d88_transfer(floppy, head, track, sector, nullptr, buffer, buflen);
}

floperr_t d88_read_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen)
{
	int number;
	const floperr_t err = number_at(floppy, head, track, sector, &number);
	return err ? err : d88_read_sector(floppy, head, track, number, buffer, buflen);
}

floperr_t d88_write_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector, const void *buffer, std::size_t buflen, int ddam)
{
	int number;
	const floperr_t err = number_at(floppy, head, track, sector, &number);
	return err ? err : d88_write_sector(floppy, head, track, number, buffer, buflen, ddam);
}

floperr_t d88_read_track(floppy_image_legacy *, int, int, u64, void *, std::size_t) { return FLOPERR_UNSUPPORTED; }

int d88_get_heads_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->heads; }
int d88_get_tracks_per_disk(floppy_image_legacy *) { return 82; }

int d88_get_sectors_per_track(floppy_image_legacy *floppy, int head, int track)
{
	const u64 pos = track_start(floppy, head, track);
	if (!pos)
		return 0;
	u8 record[16];
	floppy_image_read(floppy, record, pos, 16);
	return record[4];
}

floperr_t d88_get_sector_length(floppy_image_legacy *floppy, int head, int track, int sector, u32 *sector_length)
{
	u64 data;
	u32 length;
	const floperr_t err = find_sector(floppy, head, track, sector, &data, &length);
	if (!err && sector_length)
		*sector_length = length;
	return err;
}

floperr_t d88_get_indexed_sector_info(floppy_image_legacy *floppy, int head, int track, int sector_index, int *cylinder, int *side, int *sector, u32 *sector_length, unsigned long *flags)
{
	u64 pos = track_start(floppy, head, track);
	// The index is checked against the track's count before the walk, because records carry no end
	// mark and a larger index would step on past the track's last one.
	if (!pos || (sector_index < 0) || (sector_index >= d88_get_sectors_per_track(floppy, head, track)))
		return FLOPERR_SEEK;
	u8 record[16];
	for (int i = 0; i < sector_index; ++i)
	{
		floppy_image_read(floppy, record, pos, 16);
		pos += 16 + r16(record + 0x0e);
	}
	if (pos > get_tag(floppy)->image_size)
		return FLOPERR_SEEK;
	floppy_image_read(floppy, record, pos, 16);
	floppy_store_sector_info(cylinder, side, sector, sector_length, flags, record[0], record[1], record[2], r16(record + 0x0e), 0);
	return FLOPERR_SUCCESS;
}

} // anonymous namespace

floperr_t d88_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *, int *vote)
{
	u32 size;
	d88_get_header(floppy, &size, nullptr, nullptr, nullptr);
	*vote = (size == floppy_image_size(floppy)) ? 100 : 0;
	return FLOPERR_SUCCESS;
}

floperr_t d88_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *, util::option_resolution *params)
{
	if (params)
		return FLOPERR_UNSUPPORTED;
	auto *const tag = static_cast<d88_tag *>(floppy_create_tag(floppy, sizeof(d88_tag)));
	if (!tag)
		return FLOPERR_OUT_OF_MEMORY;
	u8 type;
	d88_get_header(floppy, &tag->image_size, nullptr, &type, tag->trackoffset);
	// track_start multiplies by heads, so this must be set before a callback looks up a track. Any
	// type but 0x30 and 0x40 counts as two heads, including types that load refuses.
	tag->heads = ((type == 0x30) || (type == 0x40)) ? 1 : 2;

	FloppyCallbacks *const callbacks = floppy_callbacks(floppy);
	callbacks->read_sector = d88_read_sector;
	callbacks->write_sector = d88_write_sector;
	callbacks->read_indexed_sector = d88_read_indexed_sector;
	callbacks->write_indexed_sector = d88_write_indexed_sector;
	callbacks->read_track = d88_read_track;
	callbacks->get_heads_per_disk = d88_get_heads_per_disk;
	callbacks->get_tracks_per_disk = d88_get_tracks_per_disk;
	callbacks->get_sectors_per_track = d88_get_sectors_per_track;
	callbacks->get_sector_length = d88_get_sector_length;
	callbacks->get_indexed_sector_info = d88_get_indexed_sector_info;
	return FLOPERR_SUCCESS;
}
