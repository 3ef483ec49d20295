/*
 * Reads IMD images in two independent ways, both starting after the 0x1A byte that ends the
 * leading comment. imd_format loads the whole file and walks its track records through read_track,
 * first to check them and find the ones to use, then to build the tracks. The functions after it
 * work in the file itself: imd_dsk_construct stores in the tag where the track records start, and
 * get_offset steps from there through the sector records on each access. A write that lengthens a
 * record has to move the stored offsets behind it.
 */
#include "imd_dsk.h"

#include "osdcore.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const u32 rates[3] = { 500'000, 300'000, 250'000 };

// the data record's length after its type byte
u32 record_length(u8 type, u32 sector_size)
{
	// The result counts the type byte too, so adding it to a record's offset gives the next
	// record: with 512-byte sectors, type 0 takes 1 byte, type 2 takes 2 and type 1 takes 513.
	if (!type)
		return 1;
	if ((type > 7) || !(type & 1))
		return 2;
	return 1 + sector_size;
}

} // anonymous namespace

imd_format::imd_format() = default;

const char *imd_format::name() const { return "imd"; }
const char *imd_format::description() const { return "IMD disk image"; }
const char *imd_format::extensions() const { return "imd"; }
bool imd_format::supports_save() const { return false; }

void imd_format::fixnum(char *start, char *end)
{
	// Works on [start, end) from the back: blanks among the trailing zeros become zeros up to the
	// first other character, so "1  0" becomes "1000". A field that does not end in 0 stays as it
	// is.
	if ((end <= start) || (end[-1] != '0'))
		return;
	for (char *p = end - 1; p >= start; --p)
	{
		if (*p == ' ')
			*p = '0';
		else if (*p != '0')
			break;
	}
}

int imd_format::identify(io_generic *io, u32)
{
	char h[4];
	io_generic_read(io, h, 0, 4);
	return std::memcmp(h, "IMD ", 4) ? 0 : 100;
}

bool imd_format::load(io_generic *io, u32 form_factor, floppy_image *image)
{
	const u64 size = io_generic_size(io);
	// An unknown size is all ones and fails here too, before the allocation.
	if (!size || (size > (64U << 20)))
	{
		osd_printf_error("imd_format: The file of %llu bytes is %s.\n", static_cast<unsigned long long>(size), size ? "larger than any disk's image" : "empty");
		return false;
	}
	std::vector<u8> img(size);
	io_generic_read(io, img.data(), 0, size);

	std::size_t first = 0;
	while ((first < size) && (img[first] != 0x1a))
		++first;
	// Without a 0x1A, first is already at size, and with one as the last byte it gets there now,
	// so the single test below covers both.
	++first;
	if (first >= size)
	{
		osd_printf_error("imd_format: Truncated file: no track follows the comment.\n");
		return false;
	}

	int tracks, heads;
	image->get_maximal_geometry(tracks, heads);

	// Every record is checked first; then each track is built once, from
	// the last record of its cylinder and head with sectors, which is what
	// building every record in turn would leave.
	constexpr std::size_t NONE = ~std::size_t(0);
	std::vector<std::size_t> last(std::size_t(tracks) * std::size_t(heads), NONE);
	for (std::size_t pos = first; pos < size; )
	{
		const std::size_t at = pos;
		track_record record;
		if (!read_track(img, pos, tracks, heads, form_factor, record, nullptr, nullptr))
			return false;
		// The slot is track * heads + head, so track 3 head 1 of two heads uses slot 7; read_track
		// has already held both to the drive's limits. A record without sectors leaves an earlier
		// one in place.
		if (record.count)
			last[(std::size_t(record.track) * std::size_t(heads)) + record.head] = at;
	}
	last.erase(std::remove(last.begin(), last.end(), NONE), last.end());
	std::sort(last.begin(), last.end());

	// A sector count is one byte, so 256 slots cover any track. The sector descriptions point into
	// img and fills, so both must stay unchanged until the track is built.
	std::vector<desc_pc_sector> sects(256);
	std::vector<std::vector<u8> > fills(256);
	for (std::size_t pos : last)
	{
		track_record record;
		// The result needs no test: the same bytes passed with the same limits in the first walk.
		read_track(img, pos, tracks, heads, form_factor, record, sects.data(), fills.data());
		if (record.fm)
			build_pc_track_fm(record.track, record.head, image, record.cell_count, record.count, sects.data(), record.gap_3, 40, 26, 11);
		else
			build_pc_track_mfm(record.track, record.head, image, record.cell_count, record.count, sects.data(), record.gap_3, 80, 50, 22);
	}
	return true;
}

// One track record at pos, which moves past it: false, with the reason
// printed where the drive cannot take it, when it runs past the end of the
// file or its sizes vary. With sects, its sectors are filled in, compressed
// ones pointing at their fill bytes in fills.
bool imd_format::read_track(const std::vector<u8> &img, std::size_t &pos, int tracks, int heads, u32 form_factor, track_record &record,
		desc_pc_sector *sects, std::vector<u8> *fills)
{
	const std::size_t size = img.size();
	if ((pos + 5) > size)
	{
		osd_printf_error("imd_format: Truncated file: the track header at offset %u ends past the end of the file.\n", unsigned(pos));
		return false;
	}
	const u8 mode = img[pos];
	const u8 track = img[pos + 1];
	const u8 head = img[pos + 2] & 0x3f;
	const u8 flags = img[pos + 2];
	const u8 count = img[pos + 3];
	const u8 code = img[pos + 4];
	pos += 5;

	if (track >= tracks)
	{
		osd_printf_error("imd_format: Track %d exceeds maximum of %d\n", track, tracks);
		return false;
	}
	if (head >= heads)
	{
		osd_printf_error("imd_format: Head %d exceeds maximum of %d\n", head, heads);
		return false;
	}
	if (code == 0xff)
	{
		osd_printf_error("imd_format: Unsupported variable sector size on track %d head %d\n", track, head);
		return false;
	}

	// One byte a sector for the numbers and for each map present: 9 sectors with both maps take 27
	// bytes.
	const std::size_t maps = std::size_t(count) * (1 + ((flags & 0x80) ? 1 : 0) + ((flags & 0x40) ? 1 : 0));
	if ((pos + maps) > size)
	{
		osd_printf_error("imd_format: Truncated file: the sector maps of track %d head %d end past the end of the file.\n", track, head);
		return false;
	}
	const u8 *const numbers = &img[pos];
	const u8 *const cylinders = (flags & 0x80) ? numbers + count : nullptr;
	const u8 *const head_map = (flags & 0x40) ? numbers + count * ((flags & 0x80) ? 2 : 1) : nullptr;
	pos += maps;

	const u32 sector_size = (code <= 6) ? (128U << code) : 8192;
	const u32 rate = rates[mode % 3];
	record.track = track;
	record.head = head;
	record.count = count;
	record.fm = mode <= 2;
	const int rpm = ((form_factor == floppy_image::FORM_8) || ((form_factor == floppy_image::FORM_525) && (rate >= 300'000))) ? 360 : 300;
	// Cells in one revolution, with two cells per data bit in MFM: 250,000 bit/s at 300 rpm gives
	// 500,000 * 60 / 300 = 100,000.
	record.cell_count = int(u64(record.fm ? rate : 2 * rate) * 60 / rpm);
	record.gap_3 = calc_default_pc_gap3_size(form_factor, int(sector_size));

	for (int i = 0; i < count; ++i)
	{
		// At the end of the file the type counts as 0, whose length of 1 then fails the test
		// below.
		const u8 type = (pos < size) ? img[pos] : 0;
		const std::size_t length = ((type >= 1) && (type <= 8)) ? ((type & 1) ? 1 + sector_size : 2) : 1;
		if ((pos + length) > size)
		{
			osd_printf_error("imd_format: Truncated file: sector %d of track %d head %d ends past the end of the file.\n", i, track, head);
			return false;
		}
		if (sects)
		{
			desc_pc_sector &s = sects[i];
			s.track = cylinders ? cylinders[i] : track;
			s.head = head_map ? head_map[i] : head;
			s.sector = numbers[i];
			s.size_code = code;
			s.byte_count = int(sector_size);
			s.deleted = false;
			s.crc_error = false;
			s.data = nullptr;
			if ((type >= 1) && (type <= 8))
			{
				// Types 1 to 8 combine three marks: even ones are compressed, 3, 4, 7 and 8 are
				// deleted, and 5 and up have a CRC error. Type 6 is thus a compressed sector with
				// a CRC error.
				s.deleted = (type == 3) || (type == 4) || (type == 7) || (type == 8);
				s.crc_error = type >= 5;
				if (type & 1)
					s.data = &img[pos + 1];
				else
				{
					// A compressed sector stores one byte, repeated here to the full size because
					// s.byte_count promises that many.
					fills[i].assign(sector_size, img[pos + 1]);
					s.data = fills[i].data();
				}
			}
		}
		pos += length;
	}
	return true;
}

const floppy_format_type FLOPPY_IMD_FORMAT = &floppy_image_format_creator<imd_format>;

// the legacy description, which reads the records in place

namespace {

constexpr int IMD_MAX_CYLINDERS = 84;
// 4 MiB sectors; larger codes are no real sector
constexpr u8 IMD_MAX_SIZE_CODE = 15;

struct imd_tag
{
	int heads;
	int tracks;
	// The size on the track get_offset last reached, so it is current only right after a
	// successful call.
	int sector_size;
	// Two slots a cylinder even with one head: cylinder 5 head 1 is at index 11.
	u64 track_offsets[2 * IMD_MAX_CYLINDERS];
};

imd_tag *get_tag(floppy_image_legacy *floppy) { return static_cast<imd_tag *>(floppy_tag(floppy)); }

u8 read_byte(floppy_image_legacy *floppy, u64 offset)
{
	u8 value;
	floppy_image_read(floppy, &value, offset, 1);
	return value;
}

// the offset of the first data record of a track record
u64 first_record(const u8 *header, u64 offset)
{
	// The 5-byte header and up to three maps are skipped: 9 sectors with both maps start 32 bytes
	// in.
	const int count = header[3];
	return offset + 5 + count + ((header[2] & 0x80) ? count : 0) + ((header[2] & 0x40) ? count : 0);
}

floperr_t check(floppy_image_legacy *floppy, int head, int track, int sector)
{
	const imd_tag *const tag = get_tag(floppy);
	if ((head < 0) || (head >= tag->heads) || (track < 0) || (track >= tag->tracks) || (sector < 0))
		return FLOPERR_SEEK;
	return FLOPERR_SUCCESS;
}

floperr_t get_offset(floppy_image_legacy *floppy, int head, int track, int sector, u64 *offset)
{
	const floperr_t err = check(floppy, head, track, sector);
	if (err)
		return err;
	imd_tag *const tag = get_tag(floppy);
	const u64 start = tag->track_offsets[(track << 1) + head];
	u8 header[5];
	floppy_image_read(floppy, header, start, 5);
	if (sector >= header[3])
		return FLOPERR_SEEK;
	if (header[4] > IMD_MAX_SIZE_CODE)
		return FLOPERR_INVALID_IMAGE;
	tag->sector_size = 128 << (header[4] & 31);
	u64 pos = first_record(header, start);
	// Records differ in length, so the offset is found by stepping over each one before it. sector
	// counts from 0 in file order and is not the number in the sector map. Sector 2 behind a full
	// and a compressed 512-byte record lies 513 + 2 bytes in.
	for (int i = 0; i < sector; ++i)
		pos += record_length(read_byte(floppy, pos), u32(tag->sector_size));
	*offset = pos;
	return FLOPERR_SUCCESS;
}

floperr_t imd_read(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen)
{
	u64 offset;
	const floperr_t err = get_offset(floppy, head, track, sector, &offset);
	if (err)
		return err;
	const u8 type = read_byte(floppy, offset);
	if (!type)
		return FLOPERR_SUCCESS;
	if ((type > 7) || !(type & 1))
		std::memset(buffer, read_byte(floppy, offset + 1), buflen);
	else
		floppy_image_read(floppy, buffer, offset + 1, buflen);
	return FLOPERR_SUCCESS;
}

floperr_t imd_read_sector(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen)
{
	return imd_read(floppy, head, track, sector, buffer, buflen);
}

floperr_t imd_read_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen)
{
	return imd_read(floppy, head, track, sector, buffer, buflen);
}

floperr_t imd_write_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector_index, const void *buffer, std::size_t buflen, int)
{
	u64 offset;
	const floperr_t err = get_offset(floppy, head, track, sector_index, &offset);
	if (err)
		return err;
	const u8 type = read_byte(floppy, offset);
	if (!type)
		return FLOPERR_SEEK;
	// A compressed record has room for one data byte, so everything from it on moves up by buflen
	// - 1. With 512 bytes, the next record goes from offset + 2 to offset + 513, right behind the
	// new type byte and data.
	if (((type > 7) || !(type & 1)) && (buflen > 1))
	{
		const u64 size = floppy_image_size(floppy);
		if (offset >= size)
			return FLOPERR_INTERNAL;
		std::vector<u8> rest(std::size_t(size - offset));
		floppy_image_read(floppy, rest.data(), offset, rest.size());
		floppy_image_write_filler(floppy, 0, offset, buflen - 1);
		floppy_image_write(floppy, rest.data(), offset + buflen - 1, rest.size());
		imd_tag *const tag = get_tag(floppy);
		// Track records behind the grown sector have moved as well; the sector's own track starts
		// before it and keeps its offset.
		for (int t = 0; t < tag->tracks; ++t)
			for (int h = 0; h < tag->heads; ++h)
				if (tag->track_offsets[(t << 1) + h] >= offset)
					tag->track_offsets[(t << 1) + h] += buflen - 1;
	}
	// The record becomes type 1, a full sector with no deleted or CRC mark, whatever type it had.
	const u8 normal = 1;
	floppy_image_write(floppy, &normal, offset, 1);
	floppy_image_write(floppy, buffer, offset + 1, buflen);
	return FLOPERR_SUCCESS;
}

int imd_get_heads_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->heads; }
int imd_get_tracks_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->tracks; }

floperr_t imd_get_sector_length(floppy_image_legacy *floppy, int head, int track, int sector, u32 *sector_length)
{
	u64 offset;
	// Called for its side effect: it leaves the track's sector size in the tag, and the offset
	// itself is not used.
	const floperr_t err = get_offset(floppy, head, track, sector, &offset);
	if (err)
		return err;
	if (sector_length)
		*sector_length = u32(get_tag(floppy)->sector_size);
	return FLOPERR_SUCCESS;
}

floperr_t imd_get_indexed_sector_info(floppy_image_legacy *floppy, int head, int track, int sector_index, int *cylinder, int *side, int *sector, u32 *sector_length, unsigned long *flags)
{
	u64 offset;
	const floperr_t err = get_offset(floppy, head, track, sector_index, &offset);
	if (err)
		return err;
	const u64 start = get_tag(floppy)->track_offsets[(track << 1) + head];
	u8 header[5];
	floppy_image_read(floppy, header, start, 5);
	const u64 maps = start + 5;
	const int count = header[3];
	const int c = (header[2] & 0x80) ? read_byte(floppy, maps + count + sector_index) : header[1];
	const int h = (header[2] & 0x40) ? read_byte(floppy, maps + count * ((header[2] & 0x80) ? 2 : 1) + sector_index) : (header[2] & 1);
	// Less one, types 1 to 8 become bits: bit 1 is deleted and bit 2 a CRC error, so type 7 gives
	// 6, which is both.
	const int t = int(read_byte(floppy, offset)) - 1;
	const unsigned long f = ((t & 2) ? SECTOR_FLAG_DELETED : 0) | ((t & 4) ? SECTOR_FLAG_DATA_CRC : 0);
	floppy_store_sector_info(cylinder, side, sector, sector_length, flags, c, h, read_byte(floppy, maps + sector_index), u32(1) << ((header[4] + 7) & 31), f);
	return FLOPERR_SUCCESS;
}

} // anonymous namespace

floperr_t imd_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *, int *vote)
{
	u8 header[3];
	floppy_image_read(floppy, header, 0, 3);
	*vote = std::memcmp(header, "IMD", 3) ? 0 : 100;
	return FLOPERR_SUCCESS;
}

// An image without 0x1A, or with a cylinder past the table, is not taken.
floperr_t imd_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *, util::option_resolution *params)
{
	if (params)
		return FLOPERR_UNSUPPORTED;
	auto *const tag = static_cast<imd_tag *>(floppy_create_tag(floppy, sizeof(imd_tag)));
	if (!tag)
		return FLOPERR_OUT_OF_MEMORY;
	std::memset(tag, 0, sizeof(*tag));

	const u64 size = floppy_image_size(floppy);
	u64 pos = 0;
	while ((pos < size) && (read_byte(floppy, pos) != 0x1a))
		++pos;
	if (pos >= size)
		return FLOPERR_INVALID_IMAGE;
	++pos;

	int records = 0;
	tag->heads = 1;
	while (pos < size)
	{
		u8 header[5];
		floppy_image_read(floppy, header, pos, 5);
		// The cylinder is tested before it indexes track_offsets. A large size code matters only
		// with sectors, since the shift below runs only for them.
		if ((header[1] >= IMD_MAX_CYLINDERS) || ((header[4] > IMD_MAX_SIZE_CODE) && header[3]))
			return FLOPERR_INVALID_IMAGE;
		tag->track_offsets[(header[1] << 1) + (header[2] & 1)] = pos;
		if (header[2] & 1)
			tag->heads = 2;
		pos = first_record(header, pos);
		for (int i = 0; (i < header[3]) && (pos < size); ++i)
			pos += record_length(read_byte(floppy, pos), 128U << header[4]);
		++records;
	}
	// Derived from the number of records: 160 on two heads give 80 tracks. The cap keeps the
	// tracks that check accepts inside track_offsets.
	tag->tracks = std::min((tag->heads == 2) ? records / 2 : records, IMD_MAX_CYLINDERS);

	FloppyCallbacks *const callbacks = floppy_callbacks(floppy);
	callbacks->read_sector = imd_read_sector;
	callbacks->read_indexed_sector = imd_read_indexed_sector;
	callbacks->write_indexed_sector = imd_write_indexed_sector;
	callbacks->get_heads_per_disk = imd_get_heads_per_disk;
	callbacks->get_tracks_per_disk = imd_get_tracks_per_disk;
	callbacks->get_sector_length = imd_get_sector_length;
	callbacks->get_indexed_sector_info = imd_get_indexed_sector_info;
	return FLOPERR_SUCCESS;
}
