// MFI floppy images as a drive loads them: identify, then load into a drive
// of 84 or 40 tracks, holding no more than a real disk. A loaded image must
// save and load again to the same cells where the format stores them, and
// its tracks read back through the PLL and the IBM sector extractors within
// their buffers.
#include "fuzz_memory_file.h"
#include "fuzz_support.h"

#include "mfi_dsk.h"

#include <vector>

using vexo_fuzz::fuzz_procs;
using vexo_fuzz::memory_file;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	memory_file in{ data, size, 0, nullptr };
	io_generic io{ &fuzz_procs, &in, 0xff };
	mfi_format format;
	if (format.identify(&io, floppy_image::FORM_35) != 100)
		return 0;

	const bool small = size && (data[size - 1] & 1);
	floppy_image image(small ? 40 : 84, small ? 1 : 2, floppy_image::FORM_35);
	if (!format.load(&io, floppy_image::FORM_35, &image))
		return 0;
	VEXO_FUZZ_CHECK(image.cell_count() <= floppy_image::MAX_IMAGE_CELLS);

	std::vector<u8> saved;
	memory_file out{ nullptr, 0, 0, &saved };
	io_generic copy{ &fuzz_procs, &out, 0xff };
	VEXO_FUZZ_CHECK(format.save(&copy, &image));
	floppy_image again(small ? 40 : 84, small ? 1 : 2, floppy_image::FORM_35);
	out.position = 0;
	VEXO_FUZZ_CHECK(format.load(&copy, floppy_image::FORM_35, &again));

	// a save keeps the positions up to the last used whole track, of the
	// heads up to the last used one
	int tracks = 0, heads = 0;
	image.get_actual_geometry(tracks, heads);
	for (int row = 0; row <= (4 * (tracks - 1)); ++row)
		for (int head = 0; head < heads; ++head)
		{
			const std::vector<u32> &cells = image.get_track_cells(row / 4, head, row % 4);
			VEXO_FUZZ_CHECK(cells == again.get_track_cells(row / 4, head, row % 4));
			for (std::size_t i = 1; i < cells.size(); ++i)
				VEXO_FUZZ_CHECK((cells[i - 1] & floppy_image::TIME_MASK) <= (cells[i] & floppy_image::TIME_MASK));
		}

	// the first two tracks read back, into a buffer the PLL must not leave
	static u8 stream[62'500 + 1];
	static u8 area[50'000];
	floppy_image_format_t::desc_xs sectors[256];
	for (int track = 0; track < std::min(tracks, 2); ++track)
	{
		stream[62'500] = 0xa5;
		int track_size = 0;
		floppy_image_format_t::generate_bitstream_from_track(track, 0, 2'000, stream, 62'500, track_size, &image);
		VEXO_FUZZ_CHECK((track_size >= 0) && (track_size <= 500'000) && (stream[62'500] == 0xa5));
		floppy_image_format_t::extract_sectors_from_bitstream_mfm_pc(stream, track_size, sectors, area, sizeof(area));
		floppy_image_format_t::extract_sectors_from_bitstream_fm_pc(stream, track_size, sectors, area, sizeof(area));
		for (const auto &s : sectors)
			VEXO_FUZZ_CHECK(!s.data || ((s.data >= area) && ((s.data + s.size) <= (area + sizeof(area)))));
	}
	return 0;
}
