// Every floppy image format over a small good image of its own (made by the
// fuzz seed maker, which writes each format from its layout), damaged at
// each byte of its header and cut at each length: each is refused, at
// identify or load, or loads within what a real disk of the drive holds, and
// the sector-level formats' descriptions open it or refuse it the same way;
// a file a format takes for its own and then refuses is refused with the
// format's own reason; none takes long, and the sanitizers see no read or
// write outside a buffer.
#include "cqm_dsk.h"
#include "d88_dsk.h"
#include "dfi_dsk.h"
#include "dsk_dsk.h"
#include "hxchfe.h"
#include "hxcmfm_dsk.h"
#include "imd_dsk.h"
#include "ipf_dsk.h"
#include "mfi_dsk.h"
#include "td0_dsk.h"

#include "floppy_test_support.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace damaged_floppy_images_test {

using format_maker = std::function<std::unique_ptr<floppy_image_format_t>()>;

template <typename Format>
format_maker make() { return [] { return std::make_unique<Format>(); }; }

struct image_row
{
	const char *seed;        // folder/name under the seed maker's output
	format_maker format;     // the flux handler, none for a description only
	int legacy_row;          // the row of floppyoptions_default, -1 for none
	u32 form_factor;
	int drive_tracks;
	// the header and table bytes, whose damage and cuts are tried one by one
	std::vector<std::pair<std::size_t, std::size_t> > fields;
	// what begins the format's reasons on the error channel
	std::vector<std::string> reasons;
	// description only: the signature's length, past which the file is the
	// description's own and a refusal needs a reason
	std::size_t legacy_signature = 0;
};

// what a case did: refused, or loaded within bounds
struct outcome
{
	bool loaded = false;
	bool within_bounds = true;
	bool taken = false;        // the format took the file for its own
	bool builder_said = false; // a track builder's refusal, whose text is the message
};

outcome load_flux(const image_row &row, const std::vector<u8> &bytes)
{
	outcome result;
	std::unique_ptr<floppy_image_format_t> format = row.format();
	floppy_test::memory_io io(bytes);
	floppy_image image(row.drive_tracks, 2, row.form_factor);
	try
	{
		if (format->identify(&io.io, row.form_factor) <= 0)
			return result;
		result.taken = true;
		result.loaded = format->load(&io.io, row.form_factor, &image);
	}
	catch (const floppy_format_error &)
	{
		// a track the builders cannot make: refused with their text, as the drive does
		result.builder_said = true;
		return result;
	}
	if (!result.loaded)
		return result;
	int tracks, heads;
	image.get_maximal_geometry(tracks, heads);
	result.within_bounds = image.cell_count() <= floppy_image::MAX_IMAGE_CELLS;
	for (int row_index = 0; row_index <= (4 * tracks); ++row_index)
		for (int head = 0; head < heads; ++head)
			if (image.get_track_cells(row_index / 4, head, row_index % 4).size() > floppy_image::max_track_cells(image.get_form_factor()))
				result.within_bounds = false;
	return result;
}

// reads every sector a track lists by its id, as a machine asks for them;
// false for a count or a length no real track holds
bool read_track_by_ids(floppy_image_legacy *floppy, int track, int head)
{
	int count = 0;
	if ((floppy_get_sector_count(floppy, head, track, &count) != FLOPERR_SUCCESS) || (count == 0))
		return true;
	if ((count < 0) || (count > 256))
		return false;
	std::vector<u8> sector;
	for (int position = 0; position < count; ++position)
	{
		int id = 0;
		u32 length = 0;
		if (floppy_get_indexed_sector_info(floppy, head, track, position, nullptr, nullptr, &id, &length, nullptr) != FLOPERR_SUCCESS)
			continue;
		if (length > 65'536)
			return false;
		sector.resize(length);
		floppy_read_sector(floppy, head, track, id, 0, sector.data(), length);
	}
	return true;
}

// opens the description and reads every track it has
outcome walk_legacy(const image_row &row, const std::vector<u8> &bytes)
{
	outcome result;
	floppy_test::memory_io io(bytes);
	floppy_image_legacy *floppy = nullptr;
	if (floppy_open(&io.file, &floppy_test::memory_procs, "", &floppyoptions_default[row.legacy_row], 0, &floppy))
		return result;
	result.loaded = true;
	for (int track = 0; track < std::min(floppy_get_tracks_per_disk(floppy), 84); ++track)
		for (int head = 0; head < std::min(floppy_get_heads_per_disk(floppy), 2); ++head)
			result.within_bounds = read_track_by_ids(floppy, track, head) && result.within_bounds;
	floppy_close(floppy);
	return result;
}

class DamagedFloppyImages : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		s_dir = new vexo_test::temp_dir("damaged_floppy");
		const std::string maker = std::string(VEXO_FORMATS_TEST_DIR) + "/../../../fuzz/corpus/make_seeds.py";
		ASSERT_TRUE(vexo_test::run("python3 " + vexo_test::quote(maker) + " " + vexo_test::quote(*s_dir / "work") + " " + vexo_test::quote(*s_dir / "seeds")).ok());
	}
	static void TearDownTestSuite() { delete s_dir; s_dir = nullptr; }

	static std::vector<u8> seed(const image_row &row, bool &selected)
	{
		std::vector<u8> bytes = floppy_test::load_bytes(*s_dir / (std::string("seeds/") + row.seed));
		// the sector formats' seeds begin with their fuzz target's selector byte
		selected = std::string(row.seed).rfind("fuzz_sector_formats/", 0) == 0;
		if (selected && !bytes.empty())
			bytes.erase(bytes.begin());
		return bytes;
	}

	static vexo_test::temp_dir *s_dir;
};

vexo_test::temp_dir *DamagedFloppyImages::s_dir = nullptr;

TEST_F(DamagedFloppyImages, EveryFormatRefusesOrBoundsEachDamagedHeaderAndEachCut)
{
	const image_row rows[] = {
		// header, then the entry of each track
		{ "fuzz_mfi/two-tracks.mfi", make<mfi_format>(), -1, floppy_image::FORM_35, 84, { { 0, 16 + (4 * 16) } }, { "mfi: " } },
		// header, then the first entries of the track list
		{ "fuzz_flux_formats/mfm-2.hfe", make<hfe_format>(), -1, floppy_image::FORM_35, 2, { { 0, 26 }, { 512, 520 } }, { "hxchfe: " } },
		{ "fuzz_flux_formats/fm-2.hfe", make<hfe_format>(), -1, floppy_image::FORM_525, 2, { { 0, 26 }, { 512, 520 } }, { "hxchfe: " } },
		{ "fuzz_flux_formats/two.mfm", make<mfm_format>(), -1, floppy_image::FORM_35, 84, { { 0, 19 + (4 * 11) } }, { "mfm: " } },
		// records all through
		{ "fuzz_flux_formats/mode3.ipf", make<ipf_format>(), -1, floppy_image::FORM_35, 84, { { 0, 283 } }, { "ipf: " } },
		{ "fuzz_flux_formats/index.dfi", make<dfi_format>(), -1, floppy_image::FORM_35, 84, { { 0, 51 } }, { "dfi: ", "DFI stream" } },
		// the comment's end and the first track's header and maps; the second track
		{ "fuzz_sector_formats/two-tracks.imd", make<imd_format>(), 2, floppy_image::FORM_35, 84, { { 12, 30 }, { 539, 551 } }, { "imd_format: " } },
		// header and track offsets; the first sector's header
		{ "fuzz_sector_formats/dd.d88", make<d88_format>(), 5, floppy_image::FORM_525, 84, { { 0, 0x30 }, { 0x2b0, 0x2c0 } }, { "d88: " } },
		// disk information; the first track's information
		{ "fuzz_sector_formats/extended.dsk", make<dsk_format>(), 4, floppy_image::FORM_3, 84, { { 0x22, 0x40 }, { 0x100, 0x128 } }, { "dsk: " } },
		{ "fuzz_sector_formats/standard.dsk", make<dsk_format>(), 4, floppy_image::FORM_3, 84, { { 0x22, 0x40 }, { 0x100, 0x128 } }, { "dsk: " } },
		// header, the first track and sector headers
		{ "fuzz_sector_formats/methods.td0", make<td0_format>(), 1, floppy_image::FORM_35, 84, { { 0, 30 } }, { "td0: " } },
		// signature, sector size, geometry, density, comment length and base; the first run
		{ "fuzz_sector_formats/two-tracks.cqm", make<cqm_format>(), 3, floppy_image::FORM_35, 84,
				{ { 0, 5 }, { 0x10, 0x14 }, { 0x59, 0x5c }, { 0x6f, 0x72 }, { 133, 137 } }, { "cqm: " } },
		{ "fuzz_sector_formats/two-tracks.fdi", nullptr, 0, floppy_image::FORM_35, 84, { { 0, 0xa0 } }, { "fdi: " }, 25 },
	};
	// the handlers' own reasons go to the error channel; none is lost in a crash
	osd_output_capture capture;
	for (const image_row &row : rows)
	{
		SCOPED_TRACE(row.seed);
		bool selected;
		const std::vector<u8> good = seed(row, selected);
		ASSERT_FALSE(good.empty());
		// a line of the case's error output begins with one of the format's reasons
		const auto said = [&] ()
		{
			const std::string text = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
			return std::any_of(row.reasons.begin(), row.reasons.end(), [&] (const std::string &reason) {
				return (text.rfind(reason, 0) == 0) || (text.find("\n" + reason) != std::string::npos);
			});
		};
		int refusals = 0;
		const auto run = [&] (const std::vector<u8> &bytes, const std::string &what)
		{
			const auto start = std::chrono::steady_clock::now();
			if (row.format)
			{
				capture.clear();
				const outcome flux = load_flux(row, bytes);
				EXPECT_TRUE(flux.within_bounds) << what;
				if (flux.taken && !flux.loaded && !flux.builder_said)
				{
					++refusals;
					EXPECT_TRUE(said()) << what << ": refused without a reason: " << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
				}
			}
			if (row.legacy_row >= 0)
			{
				capture.clear();
				const outcome legacy = walk_legacy(row, bytes);
				EXPECT_TRUE(legacy.within_bounds) << what;
				const bool signed_as_good = row.legacy_signature && (bytes.size() >= row.legacy_signature)
						&& std::equal(good.begin(), good.begin() + std::ptrdiff_t(row.legacy_signature), bytes.begin());
				if (signed_as_good && !legacy.loaded)
				{
					++refusals;
					EXPECT_TRUE(said()) << what << ": refused without a reason: " << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
				}
			}
			EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << what;
		};

		// the good image itself loads
		if (row.format)
		{
			EXPECT_TRUE(load_flux(row, good).loaded) << capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		}
		if (row.legacy_row >= 0)
		{
			EXPECT_TRUE(walk_legacy(row, good).loaded);
		}

		// each field byte set to 0, to all ones and to its own value with the
		// top bit turned, and the file cut there; then cut at 16 more places
		std::vector<std::size_t> cuts;
		for (const auto &[begin, end] : row.fields)
			for (std::size_t at = begin; at < std::min(end, good.size()); ++at)
			{
				for (const u8 value : { u8(0x00), u8(0xff), u8(good[at] ^ 0x80) })
				{
					if (value == good[at])
						continue;
					std::vector<u8> damaged = good;
					damaged[at] = value;
					run(damaged, "byte " + std::to_string(at) + " = " + std::to_string(value));
				}
				cuts.push_back(at);
			}
		for (std::size_t part = 0; part < 16; ++part)
			cuts.push_back((good.size() * part) / 16);
		for (const std::size_t length : cuts)
			run(std::vector<u8>(good.begin(), good.begin() + std::ptrdiff_t(length)), "cut to " + std::to_string(length));
		// the damage reaches the format's own refusals, not only its identify
		EXPECT_GT(refusals, 0);
	}
}

} // namespace damaged_floppy_images_test
