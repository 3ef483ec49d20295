// The sector image formats over any bytes: the first byte picks IMD, D88,
// CPC DSK, TD0, CopyQM or FDI (which has a description only), the rest is
// the file. The flux handler identifies and loads it
// into a drive-sized image, whose first tracks read back within their
// buffers; then the sector-level description opens it, walks every position
// of every track, reads each sector whole and writes the first one back.
#include "fuzz_support.h"

#include "cqm_dsk.h"
#include "d88_dsk.h"
#include "dsk_dsk.h"
#include "flopimg_legacy.h"
#include "fdi_dsk.h"
#include "imd_dsk.h"
#include "td0_dsk.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct image_file
{
	// Grows when a write passes its end, so a written-back sector can lengthen the image held
	// here.
	std::vector<u8> bytes;
	u64 at = 0;
};

image_file &image_of(void *file) { return *static_cast<image_file *>(file); }

// The entries are positional: after the null one come seek, read, write and length, and each gets
// the image_file back through its untyped pointer.
const io_procs image_procs = {
	nullptr,
	[] (void *file, s64 offset, int whence) {
		image_file &f = image_of(file);
		// The base is the current position, the end or 0: in a 100-byte file, offset -10 from
		// SEEK_END gives 90. Positions past the end are accepted here and left to read and write.
		f.at = u64(offset + ((whence == SEEK_CUR) ? s64(f.at) : (whence == SEEK_END) ? s64(f.bytes.size()) : 0));
		return 0;
	},
	[] (void *file, void *buffer, std::size_t length) {
		image_file &f = image_of(file);
		// A read is clipped to what is left: 32 bytes asked for at 90 of 100 give 10, and at or
		// past the end 0.
		const std::size_t count = (f.at >= f.bytes.size()) ? 0 : std::size_t(std::min<u64>(length, f.bytes.size() - f.at));
		std::copy_n(f.bytes.begin() + std::ptrdiff_t(f.at), count, static_cast<u8 *>(buffer));
		f.at += count;
		return count;
	},
	[] (void *file, const void *buffer, std::size_t length) {
		image_file &f = image_of(file);
		if ((f.at + length) > f.bytes.size())
			f.bytes.resize(std::size_t(f.at + length));
		std::copy_n(static_cast<const u8 *>(buffer), length, f.bytes.begin() + std::ptrdiff_t(f.at));
		f.at += length;
		return length;
	},
	[] (void *file) { return u64(image_of(file).bytes.size()); }
};

// the rows of floppyoptions_default by selector
const int rows[] = { 2, 5, 4, 1, 3, 0 };

// Selector 5 has no flux handler and returns at once. The others build a fresh handler for each
// input.
void load_flux(int which, const std::uint8_t *data, std::size_t size)
{
	std::unique_ptr<floppy_image_format_t> format;
	switch (which)
	{
	case 0: format = std::make_unique<imd_format>(); break;
	case 1: format = std::make_unique<d88_format>(); break;
	case 2: format = std::make_unique<dsk_format>(); break;
	case 3: format = std::make_unique<td0_format>(); break;
	case 4: format = std::make_unique<cqm_format>(); break;
	default: return;
	}
	image_file file{ std::vector<u8>(data, data + size) };
	io_generic io{ &image_procs, &file, 0xff };
	// The payload's length, not its content, picks the drive: 3 bytes give a 3.5 inch form with 40
	// tracks, 4 bytes a 5.25 inch form with 84.
	const u32 form = (size & 1) ? floppy_image::FORM_35 : floppy_image::FORM_525;
	const int score = format->identify(&io, form);
	// The score is checked but does not gate the load, so the loader also meets images that
	// identify scored 0.
	VEXO_FUZZ_CHECK((score == 0) || (score == 100));
	floppy_image image(size & 2 ? 40 : 84, 2, form);
	try
	{
		if (!format->load(&io, form, &image))
			return;
	}
	catch (const floppy_format_error &)
	{
		return;   // sectors that do not fit their track
	}
	VEXO_FUZZ_CHECK(image.cell_count() <= floppy_image::MAX_IMAGE_CELLS);
	// One byte more than the limit passed on below. That last byte is a marker, set again before
	// each track, and a changed marker means the track generator wrote past its limit.
	static u8 stream[100'000 + 1];
	static u8 area[65'536];
	floppy_image_format_t::desc_xs sectors[256];
	for (int track = 0; track < 2; ++track)
	{
		stream[100'000] = 0x5a;
		int track_size = 0;
		floppy_image_format_t::generate_bitstream_from_track(track, 0, 2'000, stream, 100'000, track_size, &image);
		VEXO_FUZZ_CHECK(stream[100'000] == 0x5a);
		floppy_image_format_t::extract_sectors_from_bitstream_mfm_pc(stream, track_size, sectors, area, sizeof(area));
	}
}

// Works on its own copy of the payload, because the write-back below alters it.
void walk_legacy(int which, const std::uint8_t *data, std::size_t size)
{
	image_file file{ std::vector<u8>(data, data + size) };
	floppy_image_legacy *floppy = nullptr;
	if (floppy_open(&file, &image_procs, "", &floppyoptions_default[rows[which]], 0, &floppy))
		return;
	const int heads = std::min(floppy_get_heads_per_disk(floppy), 2);
	const int tracks = std::min(floppy_get_tracks_per_disk(floppy), 84);
	std::vector<u8> sector;
	for (int track = 0; track < tracks; ++track)
		for (int head = 0; head < heads; ++head)
		{
			// Starts at 0 because the call's result is ignored: if it leaves the count untouched,
			// no position is walked.
			int count = 0;
			floppy_get_sector_count(floppy, head, track, &count);
			VEXO_FUZZ_CHECK((count >= 0) && (count <= 256));
			for (int position = 0; position < count; ++position)
			{
				u32 length = 0;
				// The length is checked before the buffer is sized by it, so a damaged header
				// cannot ask for a huge allocation.
				if (floppy_get_indexed_sector_info(floppy, head, track, position, nullptr, nullptr, nullptr, &length, nullptr) || (length > 65'536))
					continue;
				sector.assign(length, 0);
				if (floppy_read_indexed_sector(floppy, head, track, position, 0, sector.data(), sector.size()))
					continue;
				// Only position 0 of tracks 0 and 1 is written, at most 512 bytes of it, and only
				// while the file is below 1 MiB, which bounds how far writes can grow it.
				if (!position && (track < 2) && (file.bytes.size() < (1U << 20)))
					floppy_write_indexed_sector(floppy, head, track, position, 0, sector.data(), std::min<std::size_t>(sector.size(), 512), 0);
			}
		}
	// The handle was opened on the local image_file, so it is closed before that goes out of
	// scope.
	floppy_close(floppy);
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	if (!size || (size > (4U << 20)))
		return 0;
	// A first byte of 13 gives 1, D88. The same selector and payload go through both paths.
	const int which = data[0] % 6;
	load_flux(which, data + 1, size - 1);
	walk_legacy(which, data + 1, size - 1);
	return 0;
}
