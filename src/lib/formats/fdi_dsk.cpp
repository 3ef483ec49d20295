/*
 * Opens FDI images for the sector-level interface far enough to report their geometry. The
 * construct step reads the 512-byte header, fills a tag with the head and track counts and a table
 * of track types and offsets, and installs the callbacks. The two geometry callbacks answer from
 * that tag, so it has to be filled before they run; sector and track transfers return an
 * unsupported error.
 */
#include "fdi_dsk.h"

#include "osdcore.h"

#include <cstring>

namespace {

// Descriptors of two bytes start at 0x98, so 180 of them end at 152 + 360 = 512, exactly the
// length of the header.
constexpr int FDI_MAX_TRACKS = 180;

struct fdi_tag
{
	int heads;
	int tracks;
	u32 track_offsets[FDI_MAX_TRACKS];
	u8 track_type[FDI_MAX_TRACKS];
};

fdi_tag *get_tag(floppy_image_legacy *floppy) { return static_cast<fdi_tag *>(floppy_tag(floppy)); }

floperr_t fdi_read_sector(floppy_image_legacy *, int, int, int, void *, std::size_t) { return FLOPERR_UNSUPPORTED; }
floperr_t fdi_write_sector(floppy_image_legacy *, int, int, int, const void *, std::size_t, int) { return FLOPERR_UNSUPPORTED; }
floperr_t fdi_read_indexed_sector(floppy_image_legacy *, int, int, int, void *, std::size_t) { return FLOPERR_UNSUPPORTED; }
floperr_t fdi_write_indexed_sector(floppy_image_legacy *, int, int, int, const void *, std::size_t, int) { return FLOPERR_UNSUPPORTED; }
floperr_t fdi_read_track(floppy_image_legacy *, int, int, u64, void *, std::size_t) { return FLOPERR_UNSUPPORTED; }
int fdi_get_heads_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->heads; }
int fdi_get_tracks_per_disk(floppy_image_legacy *floppy) { return get_tag(floppy)->tracks; }
int fdi_get_sectors_per_track(floppy_image_legacy *, int, int) { return 0; }
floperr_t fdi_get_sector_length(floppy_image_legacy *, int, int, int, u32 *) { return FLOPERR_SUCCESS; }
floperr_t fdi_get_indexed_sector_info(floppy_image_legacy *, int, int, int, int *, int *, int *, u32 *, unsigned long *) { return FLOPERR_UNSUPPORTED; }

} // anonymous namespace

floperr_t fdi_dsk_identify(floppy_image_legacy *floppy, const FloppyFormat *, int *vote)
{
	// Holds the 25 characters without a terminator, hence the comparison by length.
	char sign[25];
	floppy_image_read(floppy, sign, 0, sizeof(sign));
	*vote = std::memcmp(sign, "Formatted Disk Image file", 25) ? 0 : 100;
	return FLOPERR_SUCCESS;
}

// A last track above 179 asks for more descriptors than the header holds.
floperr_t fdi_dsk_construct(floppy_image_legacy *floppy, const FloppyFormat *, util::option_resolution *params)
{
	if (params)
		return FLOPERR_UNSUPPORTED;
	auto *const tag = static_cast<fdi_tag *>(floppy_create_tag(floppy, sizeof(fdi_tag)));
	if (!tag)
		return FLOPERR_OUT_OF_MEMORY;
	std::memset(tag, 0, sizeof(*tag));
	u8 header[512];
	floppy_image_read(floppy, header, 0, sizeof(header));
	// Stored high byte first, and the number of the last track, not a count: 79 means 80 tracks.
	const int last = (header[0x8e] << 8) | header[0x8f];
	if (last >= FDI_MAX_TRACKS)
	{
		osd_printf_error("fdi: Last track %d is past the %d tracks the header describes.\n", last, FDI_MAX_TRACKS);
		return FLOPERR_INVALID_IMAGE;
	}
	tag->tracks = last + 1;
	tag->heads = header[0x90] + 1;
	u32 offset = 512;
	for (int i = 0; i < tag->tracks; ++i)
	{
		tag->track_type[i] = header[0x98 + 2 * i];
		tag->track_offsets[i] = offset;
		// The length byte counts units of 256 bytes, and tracks follow one another from byte 512.
		// Lengths 0x20 and 0x10 put tracks 0, 1 and 2 at 512, 8704 and 12800. Even 180 tracks of
		// 255 units stay far below the 32-bit limit.
		offset += u32(header[0x99 + 2 * i]) << 8;
	}

	FloppyCallbacks *const callbacks = floppy_callbacks(floppy);
	callbacks->read_sector = fdi_read_sector;
	callbacks->write_sector = fdi_write_sector;
	callbacks->read_indexed_sector = fdi_read_indexed_sector;
	callbacks->write_indexed_sector = fdi_write_indexed_sector;
	callbacks->read_track = fdi_read_track;
	callbacks->get_heads_per_disk = fdi_get_heads_per_disk;
	callbacks->get_tracks_per_disk = fdi_get_tracks_per_disk;
	callbacks->get_sectors_per_track = fdi_get_sectors_per_track;
	callbacks->get_sector_length = fdi_get_sector_length;
	callbacks->get_indexed_sector_info = fdi_get_indexed_sector_info;
	return FLOPERR_SUCCESS;
}
