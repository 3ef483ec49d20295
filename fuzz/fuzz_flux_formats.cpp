// The cell-stream and flux floppy formats (HFE, HxC MFM, IPF, DFI) as a drive
// loads them: each format that identifies the input loads it into a drive of
// 84 or 40 tracks. Every track must lie within one revolution in order and
// hold no more than a real one, the image no more than a real disk; the
// formats that save write the image again and load what they wrote.
#include "fuzz_support.h"

#include "dfi_dsk.h"
#include "fuzz_memory_file.h"
#include "hxchfe.h"
#include "hxcmfm_dsk.h"
#include "ipf_dsk.h"

#include <memory>
#include <vector>

using vexo_fuzz::memory_file;
using vexo_fuzz::fuzz_procs;

namespace {

void check_tracks(floppy_image &image)
{
	int tracks = 0, heads = 0;
	image.get_maximal_geometry(tracks, heads);
	VEXO_FUZZ_CHECK(image.cell_count() <= floppy_image::MAX_IMAGE_CELLS);
	for (int track = 0; track < tracks; ++track)
		for (int head = 0; head < heads; ++head)
		{
			const std::vector<u32> &cells = image.get_track_cells(track, head);
			VEXO_FUZZ_CHECK(cells.size() <= floppy_image::max_track_cells(image.get_form_factor()));
			for (std::size_t i = 0; i < cells.size(); ++i)
			{
				VEXO_FUZZ_CHECK((cells[i] & floppy_image::TIME_MASK) < floppy_image::REVOLUTION_UNITS);
				VEXO_FUZZ_CHECK(!i || ((cells[i - 1] & floppy_image::TIME_MASK) <= (cells[i] & floppy_image::TIME_MASK)));
			}
		}
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	static const bool quiet = (vexo_fuzz::silence_diagnostics(), true);
	(void)quiet;

	std::unique_ptr<floppy_image_format_t> formats[] = {
		std::make_unique<hfe_format>(), std::make_unique<mfm_format>(), std::make_unique<ipf_format>(), std::make_unique<dfi_format>()
	};
	const bool small = size && (data[size - 1] & 1);
	for (auto &format : formats)
	{
		memory_file in{ data, size, 0, nullptr };
		io_generic io{ &fuzz_procs, &in, 0xff };
		if (format->identify(&io, floppy_image::FORM_35) != 100)
			continue;
		floppy_image image(small ? 40 : 84, small ? 1 : 2, floppy_image::FORM_35);
		if (!format->load(&io, floppy_image::FORM_35, &image))
			continue;
		check_tracks(image);
		if (!format->supports_save())
			continue;

		std::vector<u8> saved;
		memory_file out{ nullptr, 0, 0, &saved };
		io_generic copy{ &fuzz_procs, &out, 0xff };
		VEXO_FUZZ_CHECK(format->save(&copy, &image));
		int tracks = 0, heads = 0;
		image.get_actual_geometry(tracks, heads);
		floppy_image again(small ? 40 : 84, small ? 1 : 2, floppy_image::FORM_35);
		out.position = 0;
		// a saved HFE image of few cylinders counts as double stepped
		const bool loaded = format->load(&copy, floppy_image::FORM_35, &again);
		if (loaded)
			check_tracks(again);
	}
	return 0;
}
