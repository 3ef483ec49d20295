/*
 * Decodes CopyQM disk images along two separate paths that share the run decoder and the header
 * offsets. The flux loader expands the whole disk into one buffer and hands each track the drive
 * has to build_pc_track_mfm. The legacy path walks the run headers once at construction to note
 * where each track starts, then installs its callbacks. Sector reads and length queries expand the
 * requested track into a single buffer kept in the tag, so every such call overwrites what the
 * last one left there.
 */
#include "cqm_dsk.h"

#include "osdcore.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int CQM_HEADER_SIZE = 133;
constexpr u32 CQM_MAX_DISK = 4U << 20;
constexpr int CQM_MAX_SECTORS = 256;
constexpr int CQM_MAX_TRACKS = 84;

// by the density byte as CopyQM and libdsk write it: double, high and
// extended density
const u32 rates[3] = { 250'000, 500'000, 1'000'000 };

u16 r16(const u8 *p) { return u16(p[0] | (p[1] << 8)); }

// Runs from at into out until out holds size bytes or the input ends;
// returns where the input stopped. A run is cut at the end of out.
std::size_t expand(const u8 *in, std::size_t in_size, std::size_t at, u8 *out, std::size_t size, std::size_t *produced)
{
	std::size_t written = 0;
	// The bytes 03 00 41 42 43 FE FF 00 expand to 41 42 43 00 00: a count of 3 copies three bytes,
	// and a count of -2 repeats the one byte after it twice. A lone last byte can't hold a count
	// and ends the loop.
	while (((at + 2) <= in_size) && (written < size))
	{
		const s16 length = s16(r16(in + at));
		at += 2;
		if (length >= 0)
		{
			const std::size_t n = std::min<std::size_t>(std::min<std::size_t>(std::size_t(length), in_size - at), size - written);
			std::memcpy(out + written, in + at, n);
			written += n;
			// Steps by the full count, not by n, so at lands on the next run even when the output
			// cut this one short. With truncated input it may pass in_size, and the loop condition
			// then stops.
			at += std::size_t(length);
		}
		else
		{
			if (at >= in_size)
				break;
			// Negated as an int, so a count of -32'768 gives 32'768 repeats, which an s16 couldn't
			// hold.
			const std::size_t n = std::min<std::size_t>(std::size_t(-int(length)), size - written);
			std::memset(out + written, in[at], n);
			written += n;
			at += 1;
		}
	}
	*produced = written;
	return at;
}

// Finds the smallest n for which 128 << n holds the size: 512 gives 2, 128 or less gives 0, and a
// size between two powers, such as 600, rounds up to 3.
int size_code_of(u32 sector_size)
{
	int n = 0;
	while ((128U << n) < sector_size)
		++n;
	return n;
}

} // anonymous namespace

cqm_format::cqm_format() = default;

const char *cqm_format::name() const { return "cqm"; }
const char *cqm_format::description() const { return "CopyQM disk image"; }
const char *cqm_format::extensions() const { return "cqm,cqi,dsk"; }
bool cqm_format::supports_save() const { return false; }
bool cqm_format::save(io_generic *, floppy_image *) { return false; }

int cqm_format::identify(io_generic *io, u32)
{
	u8 h[3];
	io_generic_read(io, h, 0, 3);
	return ((h[0] == 'C') && (h[1] == 'Q') && (h[2] == 0x14)) ? 100 : 0;
}

// The expanded disk is sized from the header's geometry (at most 4 MiB);
// tracks and heads past the drive's are left out.
bool cqm_format::load(io_generic *io, u32 form_factor, floppy_image *image)
{
	u8 h[CQM_HEADER_SIZE];
	io_generic_read(io, h, 0, sizeof(h));
	const u32 sector_size = r16(h + 0x03);
	const int sectors = r16(h + 0x10);
	const int heads = r16(h + 0x12);
	const u8 density = h[0x59];
	const int tracks = h[0x5b];
	const u32 comment = r16(h + 0x6f);
	const int base = h[0x71];

	u32 rate;
	int rpm = 0;
	// rate has no starting value, so each case must set it or return. rpm stays 0 unless a case
	// fixes the speed; the form factor and rate then decide it below.
	switch (density)
	{
	case 0:
		if ((form_factor == floppy_image::FORM_525) && (tracks > 50))
		{
			image->set_variant((heads == 1) ? floppy_image::SSQD : floppy_image::DSQD);
			rpm = 300;
		}
		else
			image->set_variant((heads == 1) ? floppy_image::SSDD : floppy_image::DSDD);
		rate = rates[0];
		break;
	case 1:
		if (heads == 1)
		{
			osd_printf_error("cqm: A high density disk of one side is not supported.\n");
			return false;
		}
		image->set_variant(floppy_image::DSHD);
		rate = rates[1];
		break;
	case 2:
		if (heads == 1)
		{
			osd_printf_error("cqm: An extra high density disk of one side is not supported.\n");
			return false;
		}
		image->set_variant(floppy_image::DSED);
		rate = rates[2];
		break;
	default:
		osd_printf_error("cqm: Unknown density %d.\n", density);
		return false;
	}
	if (!rpm)
		rpm = ((form_factor == floppy_image::FORM_8) || ((form_factor == floppy_image::FORM_525) && (rate >= 300'000))) ? 360 : 300;
	// Two cells a bit over one turn: 250'000 at 300 rpm gives 100'000 cells, and 500'000 at 360
	// rpm gives 2 * 83'333 = 166'666, since the division truncates before the doubling.
	const int cell_count = 2 * int(rate * 60 / rpm);

	if ((sectors > CQM_MAX_SECTORS) || !sector_size)
	{
		osd_printf_error("cqm: Unsupported track of %d sectors of %u bytes.\n", sectors, sector_size);
		return false;
	}
	// Widened to u64 before multiplying, because the product of the four header fields can exceed
	// 32 bits and a wrapped result could pass the limit.
	const u64 disk_size = u64(sector_size) * sectors * heads * tracks;
	if (disk_size > CQM_MAX_DISK)
	{
		osd_printf_error("cqm: A disk of %d tracks, %d heads and %d sectors of %u bytes is larger than a real disk.\n", tracks, heads, sectors, sector_size);
		return false;
	}
	// Filled with zeros, so sectors that the runs don't reach when the file ends early are built
	// as zeros.
	std::vector<u8> disk(std::size_t(disk_size), 0);

	const u64 file_size = io_generic_size(io);
	if (file_size > (64U << 20))
	{
		osd_printf_error("cqm: The file of %llu bytes is larger than a disk's compressed image can be.\n", static_cast<unsigned long long>(file_size));
		return false;
	}
	std::vector<u8> file(static_cast<std::size_t>(file_size));
	io_generic_read(io, file.data(), 0, file.size());
	std::size_t produced;
	expand(file.data(), file.size(), CQM_HEADER_SIZE + comment, disk.data(), disk.size(), &produced);

	int image_tracks, image_heads;
	image->get_maximal_geometry(image_tracks, image_heads);
	const int size_code = size_code_of(sector_size);
	const int gap_3 = calc_default_pc_gap3_size(form_factor, int(sector_size));
	desc_pc_sector sects[CQM_MAX_SECTORS];
	std::size_t at = 0;
	for (int track = 0; track < tracks; ++track)
		for (int head = 0; head < heads; ++head, at += std::size_t(sector_size) * sectors)
		{
			// The loop header moves at, so skipping a track or head the drive lacks still steps
			// over its data and the later tracks stay aligned.
			if ((track >= image_tracks) || (head >= image_heads))
				continue;
			// Sector numbers start one above base and wrap in a byte: base 0 with nine sectors
			// gives 1 to 9, base 0xff gives 0 to 8. Each entry points into disk, which must stay
			// in place until the track is built.
			for (int s = 0; s < sectors; ++s)
				sects[s] = desc_pc_sector{ u8(track), u8(head), u8(base + 1 + s), u8(size_code), int(sector_size), &disk[at + std::size_t(s) * sector_size], false, false };
			build_pc_track_mfm(track, head, image, cell_count, sectors, sects, gap_3, 80, 50, 22);
		}
	return true;
}

const floppy_format_type FLOPPY_CQM_FORMAT = &floppy_image_format_creator<cqm_format>;

// the legacy description, which expands one track at a time

namespace {

struct cqm_tag
{
	int heads;
	int tracks;
	int sector_size;
	int sector_per_track;
	int sector_base;
	u8 *buf;
	// Indexed by head + 2 * track, even for a disk of one head. Zero marks a track the file ended
	// before; no real offset can be zero, as the data starts at 133 or later.
	u64 track_offsets[2 * CQM_MAX_TRACKS];
};

cqm_tag *get_tag(floppy_image_legacy *floppy) { return static_cast<cqm_tag *>(floppy_tag(floppy)); }

// the track's runs from the file, expanded into the track buffer
floperr_t get_offset(floppy_image_legacy *floppy, int head, int track, int sector, u64 *offset)
{
	cqm_tag *const tag = get_tag(floppy);
	if ((head < 0) || (head >= tag->heads) || (track < 0) || (track >= tag->tracks) || (sector < 0) || (sector >= tag->sector_per_track))
		return FLOPERR_SEEK;
	const std::size_t track_size = std::size_t(tag->sector_size) * tag->sector_per_track;
	const u64 start = tag->track_offsets[head + 2 * track];
	const u64 file_size = floppy_image_size(floppy);
	// Cleared first, so a track without an offset, or one whose runs stop early, reads as zeros
	// and not as the track expanded before it.
	std::memset(tag->buf, 0, track_size);
	if (start && (start < file_size))
	{
		// no track's runs are longer than its bytes twice over, plus a header each
		const std::size_t window = std::size_t(std::min<u64>(file_size - start, 3 * u64(track_size) + 2));
		// The factor 3 comes from a run of one byte behind its two-byte count. A track of 4'608
		// bytes gives a window of at most 13'826 bytes.
		std::vector<u8> runs(window);
		floppy_image_read(floppy, runs.data(), start, window);
		std::size_t produced;
		expand(runs.data(), runs.size(), 0, tag->buf, track_size, &produced);
	}
	*offset = u64(sector) * tag->sector_size;
	return FLOPERR_SUCCESS;
}

floperr_t cqm_read(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen)
{
	u64 offset;
	const floperr_t err = get_offset(floppy, head, track, sector, &offset);
	if (err)
		return err;
	const cqm_tag *const tag = get_tag(floppy);
	const std::size_t track_size = std::size_t(tag->sector_size) * tag->sector_per_track;
	// A buflen larger than a sector runs on into the following sectors, but not past the track.
	// With nine sectors of 512 bytes, sector 8 starts at 4'096 and at most 512 bytes are copied.
	std::memcpy(buffer, tag->buf + offset, std::min<std::size_t>(buflen, track_size - std::size_t(offset)));
	return FLOPERR_SUCCESS;
}

floperr_t cqm_read_sector(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen) { return cqm_read(floppy, head, track, sector, buffer, buflen); }
floperr_t cqm_read_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t buflen) { return cqm_read(floppy, head, track, sector, buffer, buflen); }
int cqm_get_heads_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->heads; }
int cqm_get_tracks_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->tracks; }

floperr_t cqm_get_sector_length(floppy_image_legacy *floppy, int head, int track, int sector, u32 *sector_length)
{
	u64 offset;
	const floperr_t err = get_offset(floppy, head, track, sector, &offset);
	if (!err && sector_length)
		*sector_length = u32(get_tag(floppy)->sector_size);
	return err;
}

floperr_t cqm_get_indexed_sector_info(floppy_image_legacy *floppy, int head, int track, int sector_index, int *cylinder, int *side, int *sector, u32 *sector_length, unsigned long *flags)
{
	const cqm_tag *const tag = get_tag(floppy);
	if ((sector_index < 0) || (sector_index >= tag->sector_per_track))
		return FLOPERR_SEEK;
	floppy_store_sector_info(cylinder, side, sector, sector_length, flags, track, head, sector_index + tag->sector_base, u32(tag->sector_size), 0);
	return FLOPERR_SUCCESS;
}

} // anonymous namespace

floperr_t cqm_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *, int *vote)
{
	u8 h[2];
	floppy_image_read(floppy, h, 0, 2);
	*vote = ((h[0] == 'C') && (h[1] == 'Q')) ? 100 : 0;
	return FLOPERR_SUCCESS;
}

// An empty sector size, more than two heads and tracks past the table are
// refused.
floperr_t cqm_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *, util::option_resolution *params)
{
	if (params)
		return FLOPERR_UNSUPPORTED;
	u8 h[CQM_HEADER_SIZE];
	floppy_image_read(floppy, h, 0, sizeof(h));
	const std::size_t track_size = std::size_t(r16(h + 0x03)) * h[0x10];
	// the track buffer follows the state in the same tag
	auto *const tag = static_cast<cqm_tag *>(floppy_create_tag(floppy, sizeof(cqm_tag) + track_size));
	if (!tag)
		return FLOPERR_OUT_OF_MEMORY;
	std::memset(tag, 0, sizeof(*tag));
	tag->buf = reinterpret_cast<u8 *>(tag + 1);
	tag->sector_size = r16(h + 0x03);
	tag->sector_per_track = h[0x10];
	tag->heads = h[0x12];
	tag->tracks = h[0x5b];
	tag->sector_base = h[0x71] + 1;
	// Has to come before the walk below: more than 84 tracks would run past track_offsets, and a
	// third head would share its entry with the next track.
	if (!tag->sector_size || (tag->heads > 2) || (tag->tracks > CQM_MAX_TRACKS))
		return FLOPERR_INVALID_IMAGE;

	const u64 file_size = floppy_image_size(floppy);
	u64 at = CQM_HEADER_SIZE + r16(h + 0x6f);
	int track = 0, head = 0;
	// Finds the track starts by adding up run counts without expanding anything, taking each track
	// to begin at a run header. With 4'608 bytes a track, a single run of -4'608 fills one in
	// three file bytes, and the next track starts right after them.
	while ((at < file_size) && (track < tag->tracks))
	{
		tag->track_offsets[head + 2 * track] = at;
		std::size_t expanded = 0;
		while ((expanded < track_size) && ((at + 2) <= file_size))
		{
			u8 l[2];
			floppy_image_read(floppy, l, at, 2);
			const s16 length = s16(r16(l));
			at += 2;
			if (length >= 0)
			{
				expanded += std::size_t(length);
				at += u64(length);
			}
			else
			{
				expanded += std::size_t(-int(length));
				at += 1;
			}
		}
		if ((head == 1) || (tag->heads == 1))
		{
			head = 0;
			++track;
		}
		else
			head = 1;
	}

	FloppyCallbacks *const callbacks = floppy_callbacks(floppy);
	callbacks->read_sector = cqm_read_sector;
	callbacks->read_indexed_sector = cqm_read_indexed_sector;
	callbacks->get_heads_per_disk = cqm_get_heads_per_disk;
	callbacks->get_tracks_per_disk = cqm_get_tracks_per_disk;
	callbacks->get_sector_length = cqm_get_sector_length;
	callbacks->get_indexed_sector_info = cqm_get_indexed_sector_info;
	return FLOPERR_SUCCESS;
}
