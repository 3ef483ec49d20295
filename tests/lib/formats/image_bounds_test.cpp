// Small files that claimed more than a real disk or tape holds, written by
// oversized_images.py: each is refused or loads within what a real disk of
// the drive's size holds, and repeated track records build their track once
// from the last. The tapes of thousands of channels take memory as their
// samples do.
#include "cassimg.h"
#include "dfi_dsk.h"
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
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace image_bounds_test {

std::vector<u8> written(vexo_test::temp_dir &dir, const std::string &name)
{
	const std::string out = dir / name;
	EXPECT_TRUE(vexo_test::run("python3 " + vexo_test::quote(std::string(VEXO_FORMATS_TEST_DIR) + "/oversized_images.py") + " " + name + " " + vexo_test::quote(out)).ok()) << name;
	return floppy_test::load_bytes(out);
}

// every track and the whole image within what a real disk holds
void expect_within_bounds(floppy_image &image, const std::string &what)
{
	int tracks, heads;
	image.get_maximal_geometry(tracks, heads);
	EXPECT_LE(image.cell_count(), floppy_image::MAX_IMAGE_CELLS) << what;
	for (int row = 0; row <= (4 * tracks); ++row)
		for (int head = 0; head < heads; ++head)
			EXPECT_LE(image.get_track_cells(row / 4, head, row % 4).size(), floppy_image::max_track_cells(image.get_form_factor())) << what;
}

TEST(ImageBounds, FluxImagesClaimingMoreThanTheirFileOrARealDiskAreRefused)
{
	vexo_test::temp_dir dir("image_bounds");
	struct { const char *name; const char *format; int tracks, heads; bool loads; const char *error; } cases[] = {
		{ "mfm_past_end", "mfm", 84, 2, false, "mfm: Truncated file: track 0 side 0 (offset 65536, 8192 bytes) ends past the end of the file.\n" },
		{ "mfm_shared", "mfm", 84, 2, false, "mfm: Cylinder 38 side 1 holds more flux reversals than a real disk.\n" },
		{ "mfm_shared", "mfm", 40, 1, true, "" },
		{ "mfm_dense", "mfm", 84, 2, false, "mfm: Cylinder 0 side 0 holds more flux reversals than a real disk.\n" },
		{ "hfe_past_end", "hfe", 84, 2, false, "hxchfe: Truncated file: the track data of cylinder 0 ends past the end of the file.\n" },
		{ "hfe_cut", "hfe", 84, 2, false, "hxchfe: Truncated file: the header ends past the end of the file.\n" },
		{ "hfe_shared", "hfe", 84, 2, false, "hxchfe: Cylinder 38 side 1 holds more flux reversals than a real disk.\n" },
		{ "ipf_long_gaps", "ipf", 84, 2, false, "ipf: Cylinder 0 head 0: a track of 4000000 cells, which no real disk holds.\n" },
		{ "ipf_wide_gaps", "ipf", 84, 2, true, "" },
		{ "ipf_shared", "ipf", 84, 2, false, "ipf: Cylinder 0 head 0: the data or gap stream of block 8 is damaged or does not fit the track.\n" },
		{ "mfi_per_image", "mfi", 84, 2, false, "mfi: Track 9.50 head 1 (offset 10784, 1194 bytes compressed, 800000 bytes) makes the disk hold more than a real disk.\n" },
		{ "mfi_splice", "mfi", 84, 2, false, "mfi: Track 0.00 head 0: write splice 2147483647 is past the revolution.\n" },
	};
	for (const auto &c : cases)
	{
		const std::string what = std::string(c.name) + " in " + std::to_string(c.tracks) + " tracks";
		std::unique_ptr<floppy_image_format_t> format;
		const std::string name = c.format;
		if (name == "mfm")
			format = std::make_unique<mfm_format>();
		else if (name == "hfe")
			format = std::make_unique<hfe_format>();
		else if (name == "ipf")
			format = std::make_unique<ipf_format>();
		else
			format = std::make_unique<mfi_format>();
		floppy_test::memory_io io(written(dir, c.name));
		EXPECT_EQ(100, format->identify(&io.io, floppy_image::FORM_35)) << what;
		floppy_image image(c.tracks, c.heads, floppy_image::FORM_35);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_EQ(c.loads, format->load(&io.io, floppy_image::FORM_35, &image)) << what;
		EXPECT_EQ(c.error, capture.text(OSD_OUTPUT_CHANNEL_ERROR)) << what;
		expect_within_bounds(image, what);
		if (c.loads)
		{
			EXPECT_GT(image.cell_count(), 40U * 50'000U) << what;
		}
	}
}

// DiscFerret dumps of more transitions than a track, or a disk, holds: the
// track that goes over is refused, saying so, and the image stays within
// what a real disk holds.
TEST(ImageBounds, FluxDumpsDenserThanARealDiskAreRefused)
{
	vexo_test::temp_dir dir("image_bounds");
	for (const char *name : { "dfi_dense", "dfi_per_image" })
	{
		floppy_test::memory_io io(written(dir, name));
		dfi_format format;
		EXPECT_EQ(100, format.identify(&io.io, floppy_image::FORM_35)) << name;
		floppy_image image(84, 2, floppy_image::FORM_35);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_FALSE(format.load(&io.io, floppy_image::FORM_35, &image)) << name;
		EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find(" holds more flux reversals than a real disk.\n")) << name;
		expect_within_bounds(image, name);
	}
}

// A track of 20,000 transitions in the first fifth of its turn and none in
// the rest: read back and saved as HxC MFM, as the unload of a written disk
// does, in the time a full track takes, where each bit of the empty tail
// walked every cell again. The copy holds the same transitions.
TEST(ImageBounds, ATrackEndingInALongEmptyTailReadsBackInTime)
{
	vexo_test::temp_dir dir("image_bounds");
	floppy_test::memory_io io(written(dir, "mfi_tail"));
	mfi_format mfi;
	floppy_image image(84, 2, floppy_image::FORM_35);
	ASSERT_TRUE(mfi.load(&io.io, floppy_image::FORM_35, &image));

	const auto start = std::chrono::steady_clock::now();
	std::vector<u8> stream(62'500);
	int track_size = 0;
	floppy_image_format_t::generate_bitstream_from_track(0, 0, 2'000, stream.data(), stream.size(), track_size, &image);
	floppy_test::memory_io saved;
	mfm_format mfm;
	ASSERT_TRUE(mfm.save(&saved.io, &image));
	EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);

	// a transition at the start of each of the 20,001 cells, the tail's
	// own included
	const auto ones = [] (const std::vector<u8> &bits, int count)
	{
		int found = 0;
		for (int i = 0; i < count; ++i)
			found += floppy_test::stream_bit(bits, i);
		return found;
	};
	EXPECT_NEAR(100'000, track_size, 200);
	EXPECT_EQ(20'001, ones(stream, track_size));
	floppy_image again(84, 2, floppy_image::FORM_35);
	ASSERT_TRUE(mfm.load(&saved.io, floppy_image::FORM_35, &again));
	floppy_image_format_t::generate_bitstream_from_track(0, 0, 2'000, stream.data(), stream.size(), track_size, &again);
	EXPECT_EQ(20'001, ones(stream, track_size));
}

// A record of track 0 head 0 held thousands of times: the track is what the
// last record alone builds.
TEST(ImageBounds, RepeatedTrackRecordsBuildTheirTrackFromTheLast)
{
	vexo_test::temp_dir dir("image_bounds");
	struct { const char *repeats, *once; bool td0; } cases[] = {
		{ "td0_repeats", "td0_once", true },
		{ "td0_short", "td0_once", true },
		{ "imd_repeats", "imd_once", false },
		{ "imd_short", "imd_once", false },
	};
	for (const auto &c : cases)
	{
		std::unique_ptr<floppy_image_format_t> format;
		if (c.td0)
			format = std::make_unique<td0_format>();
		else
			format = std::make_unique<imd_format>();
		floppy_image repeated(84, 2, floppy_image::FORM_35), once(84, 2, floppy_image::FORM_35);
		floppy_test::memory_io repeats(written(dir, c.repeats)), single(written(dir, c.once));
		ASSERT_TRUE(format->load(&repeats.io, floppy_image::FORM_35, &repeated)) << c.repeats;
		ASSERT_TRUE(format->load(&single.io, floppy_image::FORM_35, &once)) << c.once;
		EXPECT_FALSE(once.get_track_cells(0, 0).empty()) << c.once;
		EXPECT_EQ(once.get_track_cells(0, 0), repeated.get_track_cells(0, 0)) << c.repeats;
		EXPECT_EQ(once.get_write_splice(0, 0), repeated.get_write_splice(0, 0)) << c.repeats;
		EXPECT_EQ(once.cell_count(), repeated.cell_count()) << c.repeats;
		EXPECT_EQ(once.get_variant(), repeated.get_variant()) << c.repeats;
	}
}

// the process's resident bytes
u64 resident_bytes()
{
	std::ifstream statm("/proc/self/statm");
	u64 size = 0, resident = 0;
	statm >> size >> resident;
	return resident * 4096;
}

// One frame of 1,024 and of 8,192 channels: every sample in place, the tape
// within a few megabytes where a block of 2 MiB a channel took gigabytes.
TEST(ImageBounds, TapesOfThousandsOfChannelsTakeMemoryAsTheirSamples)
{
	vexo_test::temp_dir dir("image_bounds");
	for (const int channels : { 1024, 8192 })
	{
		const std::string name = "wav_" + std::to_string(channels);
		floppy_test::memory_file file;
		file.bytes = written(dir, name);
		const u64 before = resident_bytes();
		cassette_image *tape = nullptr;
		ASSERT_EQ(CASSETTE_SUCCESS, cassette_open_choices(&file, &floppy_test::memory_procs, "wav", nullptr, CASSETTE_FLAG_READONLY, &tape)) << name;
		EXPECT_LT(resident_bytes() - std::min(before, resident_bytes()), u64(16) << 20) << name;
		CassetteInfo info;
		cassette_get_info(tape, &info);
		EXPECT_EQ(channels, info.channels);
		EXPECT_EQ(1U, info.sample_count);
		for (const int c : { 0, 1, 255, 256, channels - 1 })
			EXPECT_EQ(s32(u32((c % 256) - 128) << 24), cassette_sample_at(tape, c, 0)) << name << " channel " << c;
		cassette_close(tape);
	}
}

} // namespace image_bounds_test
