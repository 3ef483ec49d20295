// The sector-level image interface over a raw test description: voting,
// byte ranges across sectors, the track cache and the option guide.
#include "flopimg_legacy.h"

#include "floppy_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using floppy_test::memory_file;
using floppy_test::memory_procs;

// one head, 4 tracks of 3 sectors numbered 1 to 3, 512 bytes each, stored in
// order; every call is counted
constexpr int SECTORS = 3;
constexpr u32 SECTOR_BYTES = 512;
// A track is 3 * 512 = 1536 bytes and the whole image 4 * 1536 = 6144. raw_construct reports this
// as the track size and sector_offset steps by it.
constexpr u32 TRACK_BYTES = SECTORS * SECTOR_BYTES;

// Lives in the image's tag memory, so the counts belong to one open image. A test zeroes them by
// assigning raw_tag{} before a step whose calls it counts.
struct raw_tag
{
	int reads, writes, track_reads, track_writes;
};

// Relies on raw_construct having created the tag; an image set up by another constructor would
// hold no raw_tag here.
raw_tag &tag_of(floppy_image_legacy *floppy) { return *static_cast<raw_tag *>(floppy_tag(floppy)); }

// Tracks count from 0 and sectors from 1, so track 1, sector 2 lies at 1536 + 512 = 2048. Sector 0
// would wrap to a huge unsigned offset, so raw_read and raw_write check the number first.
u64 sector_offset(int track, int sector) { return u64(track) * TRACK_BYTES + u64(sector - 1) * SECTOR_BYTES; }

floperr_t raw_read(floppy_image_legacy *floppy, int, int track, int sector, void *buffer, std::size_t length)
{
	// Refused before the counter moves, so a failed seek does not count as a read.
	if ((sector < 1) || (sector > SECTORS))
		return FLOPERR_SEEK;
	++tag_of(floppy).reads;
	floppy_image_read(floppy, buffer, sector_offset(track, sector), length);
	return FLOPERR_SUCCESS;
}

floperr_t raw_write(floppy_image_legacy *floppy, int, int track, int sector, const void *buffer, std::size_t length, int)
{
	if ((sector < 1) || (sector > SECTORS))
		return FLOPERR_SEEK;
	++tag_of(floppy).writes;
	// Holds the image layer to whole sectors: a caller's 10 bytes have to arrive here as full
	// 512-byte blocks.
	EXPECT_EQ(SECTOR_BYTES, length);
	floppy_image_write(floppy, buffer, sector_offset(track, sector), length);
	return FLOPERR_SUCCESS;
}

floperr_t raw_length(floppy_image_legacy *, int, int, int sector, u32 *length)
{
	if ((sector < 1) || (sector > SECTORS))
		return FLOPERR_SEEK;
	*length = SECTOR_BYTES;
	return FLOPERR_SUCCESS;
}

// Positions count from 0, sector numbers from 1. Position 3 ends the scan of a track. Track 3
// fails at position 0 already, so it has no sectors to list although raw_read would still serve
// it. A caller passes null for values it does not want.
floperr_t raw_info(floppy_image_legacy *, int, int track, int position, int *cylinder, int *side, int *sector, u32 *length, unsigned long *flags)
{
	if ((position >= SECTORS) || (track == 3))
		return FLOPERR_SEEK;
	if (cylinder)
		*cylinder = track;
	if (side)
		*side = 0;
	if (sector)
		*sector = position + 1;
	if (length)
		*length = SECTOR_BYTES;
	if (flags)
		*flags = 0;
	return FLOPERR_SUCCESS;
}

floperr_t raw_read_track(floppy_image_legacy *floppy, int, int track, u64 offset, void *buffer, std::size_t length)
{
	++tag_of(floppy).track_reads;
	// The offset counts from the start of the track, which is where sector 1 begins.
	floppy_image_read(floppy, buffer, sector_offset(track, 1) + offset, length);
	return FLOPERR_SUCCESS;
}

floperr_t raw_write_track(floppy_image_legacy *floppy, int, int track, u64 offset, const void *buffer, std::size_t length)
{
	++tag_of(floppy).track_writes;
	floppy_image_write(floppy, buffer, sector_offset(track, 1) + offset, length);
	return FLOPERR_SUCCESS;
}

// Leaves the indexed write and track format callbacks unset; the tests rely on that to get
// FLOPERR_UNSUPPORTED. Creation options are refused, so params has to be null.
floperr_t raw_construct(floppy_image_legacy *floppy, const FloppyFormat *, util::option_resolution *params)
{
	if (params)
		return FLOPERR_UNSUPPORTED;
	// The callbacks count through this tag, so it has to exist and be zeroed before the image is
	// used.
	auto *const tag = static_cast<raw_tag *>(floppy_create_tag(floppy, sizeof(raw_tag)));
	*tag = raw_tag{};
	FloppyCallbacks &c = *floppy_callbacks(floppy);
	c.read_sector = raw_read;
	c.write_sector = raw_write;
	// Position p is sector p + 1, so an indexed read shares raw_read's range check and its
	// counter.
	c.read_indexed_sector = [] (floppy_image_legacy *f, int h, int t, int p, void *b, std::size_t l) { return raw_read(f, h, t, p + 1, b, l); };
	c.get_sector_length = raw_length;
	c.get_indexed_sector_info = raw_info;
	c.read_track = raw_read_track;
	c.write_track = raw_write_track;
	c.get_track_size = [] (floppy_image_legacy *, int, int) { return TRACK_BYTES; };
	c.get_heads_per_disk = [] (floppy_image_legacy *) { return 1; };
	c.get_tracks_per_disk = [] (floppy_image_legacy *) { return 4; };
	return FLOPERR_SUCCESS;
}

// votes by the file's first byte
floperr_t vote_by_first_byte(floppy_image_legacy *floppy, const FloppyFormat *, int *vote)
{
	u8 first;
	floppy_image_read(floppy, &first, 0, 1);
	*vote = first;
	return FLOPERR_SUCCESS;
}

// Leaves the vote unset, so a caller has to look at the return code before the vote.
floperr_t vote_error(floppy_image_legacy *, const FloppyFormat *, int *) { return FLOPERR_INTERNAL; }

std::vector<u8> numbered_disk()
{
	std::vector<u8> bytes(4 * TRACK_BYTES);
	// i * 7 alone repeats after 256 bytes and would make the sectors alike. The exclusive or with
	// the sector index i >> 9 tells them apart: byte 0 holds 0, byte 512 holds 1 and byte 1536,
	// the start of track 1, holds 3.
	for (std::size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = u8((i * 7) ^ (i >> 9));
	return bytes;
}

struct LegacyFloppyImage : ::testing::Test
{
	memory_file file;
	floppy_image_legacy *floppy = nullptr;
	// The row of nulls ends the table. The first row has no vote function, so it is accepted by
	// its extension, with a warning on stdout that SetUp captures and drops.
	const FloppyFormat formats[2] = {
		{ "raw", "raw", "Raw test image", nullptr, raw_construct, nullptr, nullptr },
		{ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }
	};

	void SetUp() override
	{
		file.bytes = numbered_disk();
		testing::internal::CaptureStdout();
		ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&file, &memory_procs, "raw", formats, 0, &floppy));
		testing::internal::GetCapturedStdout();
	}
	void TearDown() override { floppy_close(floppy); }
};

} // anonymous namespace

TEST(LegacyFloppy, ErrorTextsAndOptionGuide)
{
	EXPECT_STREQ("The operation completed successfully", floppy_error(FLOPERR_SUCCESS));
	EXPECT_STREQ("Seek error", floppy_error(FLOPERR_SEEK));
	EXPECT_STREQ("Required parameter not specified", floppy_error(FLOPERR_PARAM_MISSING));
	EXPECT_EQ(nullptr, floppy_error(10));
	EXPECT_EQ(nullptr, floppy_error(-1));

	// Compared by position, so the order of the guide's entries counts as well as their content.
	const char *const expected[][3] = {
		{ "H", "heads", "Heads" }, { "T", "tracks", "Tracks" }, { "S", "sectors", "Sectors" },
		{ "L", "sectorlength", "Sector Bytes" }, { "I", "interleave", "Interleave" }, { "F", "firstsectorid", "First Sector" }
	};
	ASSERT_EQ(6U, floppy_option_guide.size());
	for (std::size_t i = 0; i < 6; ++i)
	{
		const auto &e = floppy_option_guide.begin()[i];
		EXPECT_EQ(util::option_guide::entry::INT, e.kind());
		EXPECT_EQ(expected[i][0][0], e.parameter());
		EXPECT_STREQ(expected[i][1], e.identifier());
		EXPECT_STREQ(expected[i][2], e.display_name());
	}
}

TEST(LegacyFloppy, VoteChoosesTheHighestAndTheEarlierOfEqualOnes)
{
	const FloppyFormat formats[] = {
		{ "a", "img", "A", vote_by_first_byte, raw_construct, nullptr, nullptr },
		{ "b", "img,raw", "B", vote_by_first_byte, raw_construct, nullptr, nullptr },
		{ "c", nullptr, "C", nullptr, raw_construct, nullptr, nullptr },
		{ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }
	};
	// With 100 and "img", rows 0 and 1 both vote 100 and the earlier wins. With 50 and "raw", row
	// 0 is out by its extension and row 1 wins, so row 2, which has no vote function, weighs no
	// more than 50. With 0 it beats the zero votes. "img,raw" is taken as one extension, not a
	// list, so only row 2 fits. A null extension rules out no row.
	struct { u8 first; const char *extension; int row; floperr_t err; const char *printed; } const cases[] = {
		{ 100, "img", 0, FLOPERR_SUCCESS, "" },
		{ 50, "raw", 1, FLOPERR_SUCCESS, "Loading image that is not 100% recognized\n" },
		{ 0, "img", 2, FLOPERR_SUCCESS, "Loading image that is not 100% recognized\n" },
		{ 0, "", 2, FLOPERR_SUCCESS, "Loading image that is not 100% recognized\n" },
		{ 100, "img,raw", 2, FLOPERR_SUCCESS, "Loading image that is not 100% recognized\n" },
		{ 100, nullptr, 0, FLOPERR_SUCCESS, "" },
	};
	// Without the row that accepts anything, zero votes leave no candidate.
	const FloppyFormat voting_only[] = { formats[0], formats[1], formats[3] };
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.extension ? c.extension : "(null)");
		memory_file file;
		file.bytes.assign(1024, c.first);
		// No table here has a row 99, so an output left untouched would fail the check.
		int row = 99;
		testing::internal::CaptureStdout();
		EXPECT_EQ(c.err, floppy_identify(&file, &memory_procs, c.extension, formats, &row));
		EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
		EXPECT_EQ(c.row, row);

		floppy_image_legacy *floppy = reinterpret_cast<floppy_image_legacy *>(1);
		testing::internal::CaptureStdout();
		// An empty extension stands in for null here and has to lead to the same row.
		EXPECT_EQ(c.err, floppy_open_choices(&file, &memory_procs, c.extension ? c.extension : "", formats, 0, &floppy));
		testing::internal::GetCapturedStdout();
		if (c.err)
			EXPECT_EQ(nullptr, floppy);
		else
			EXPECT_STREQ(formats[c.row].description, floppy_format_description(floppy));
		floppy_close(floppy);
	}

	memory_file unknown;
	unknown.bytes.assign(16, 0);
	int none = 7;
	EXPECT_EQ(FLOPERR_INVALID_IMAGE, floppy_identify(&unknown, &memory_procs, "img", voting_only, &none));
	EXPECT_EQ(-1, none);

	// The first row's error ends the search, even though the second row would have accepted the
	// file.
	const FloppyFormat failing[] = {
		{ "e", nullptr, "E", vote_error, raw_construct, nullptr, nullptr },
		{ "c", nullptr, "C", nullptr, raw_construct, nullptr, nullptr },
		{ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }
	};
	memory_file file;
	int row = 5;
	EXPECT_EQ(FLOPERR_INTERNAL, floppy_identify(&file, &memory_procs, "", failing, &row));
	EXPECT_EQ(-1, row);
	floppy_image_legacy *floppy = nullptr;
	// Creation names its format directly, so no vote is taken.
	EXPECT_EQ(FLOPERR_SUCCESS, floppy_create(&file, &memory_procs, &failing[1], nullptr, &floppy));
	EXPECT_STREQ("C", floppy_format_description(floppy));
	floppy_close(floppy);
}

TEST_F(LegacyFloppyImage, ByteRangesCrossSectorsAndWriteWholeSectors)
{
	const std::vector<u8> original = file.bytes;
	u8 buffer[10];
	// Two bytes come from the end of sector 1 and eight from the start of sector 2, hence two
	// sector reads.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(floppy, 0, 1, 1, 510, buffer, sizeof(buffer)));
	EXPECT_EQ(0, std::memcmp(buffer, &original[sector_offset(1, 1) + 510], 10));
	EXPECT_EQ(2, tag_of(floppy).reads);

	// an offset of a whole sector starts at the next
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(floppy, 0, 1, 1, 512, buffer, 4));
	EXPECT_EQ(0, std::memcmp(buffer, &original[sector_offset(1, 2)], 4));
	// Offset 1027 from position 0 skips two sectors and lands on byte 3 of the third.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_indexed_sector(floppy, 0, 2, 0, 1024 + 3, buffer, 4));
	EXPECT_EQ(0, std::memcmp(buffer, &original[sector_offset(2, 3) + 3], 4));

	tag_of(floppy) = raw_tag{};
	const u8 fresh[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
	// Both sectors are only partly covered, so each is read, patched and written back whole.
	// Without the reads, the bytes around the ten new ones would be lost.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_write_sector(floppy, 0, 1, 1, 510, fresh, sizeof(fresh), 0));
	EXPECT_EQ(2, tag_of(floppy).reads);
	EXPECT_EQ(2, tag_of(floppy).writes);
	std::vector<u8> expected = original;
	std::memcpy(&expected[sector_offset(1, 1) + 510], fresh, 10);
	EXPECT_EQ(expected, file.bytes);

	// whole sectors pass straight through
	tag_of(floppy) = raw_tag{};
	std::vector<u8> two(1024);
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(floppy, 0, 0, 1, 0, two.data(), two.size()));
	EXPECT_EQ(2, tag_of(floppy).reads);
	EXPECT_EQ(0, std::memcmp(two.data(), &expected[0], 1024));

	// The first 512 bytes fit in sector 3, but the rest would need sector 4, which the callbacks
	// refuse.
	EXPECT_EQ(FLOPERR_SEEK, floppy_read_sector(floppy, 0, 0, 3, 0, two.data(), two.size()));
	EXPECT_EQ(FLOPERR_PARAM_RANGE, floppy_read_sector(floppy, 0, 0, 1, -1, buffer, 1));
	// A length of zero succeeds even though sector 9 does not exist.
	EXPECT_EQ(FLOPERR_SUCCESS, floppy_read_sector(floppy, 0, 0, 9, 0, buffer, 0));
	EXPECT_EQ(FLOPERR_UNSUPPORTED, floppy_write_indexed_sector(floppy, 0, 0, 0, 0, fresh, 1, 0));
}

TEST_F(LegacyFloppyImage, TrackCacheDirtifiesAndWritesBack)
{
	void *data = nullptr;
	std::size_t length = 0;
	// The fourth argument marks the cached track as dirty. This load passes 0, so the byte poked
	// in below is not yet due to be written.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_load_track(floppy, 0, 1, 0, &data, &length));
	EXPECT_EQ(TRACK_BYTES, length);
	static_cast<u8 *>(data)[0] = 0x5a;
	// The same track is served from the cache, so the read count stays at 1. The 1 marks it dirty,
	// but the file keeps its old byte, 3, until the cache has to make room.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_load_track(floppy, 0, 1, 1, &data, &length));
	EXPECT_EQ(1, tag_of(floppy).track_reads);
	EXPECT_EQ(0, tag_of(floppy).track_writes);
	EXPECT_NE(0x5a, file.bytes[sector_offset(1, 1)]);

	// Another track needs the cache: track 1 is written out first, then track 2 is read.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_load_track(floppy, 0, 2, 0, &data, &length));
	EXPECT_EQ(2, tag_of(floppy).track_reads);
	EXPECT_EQ(1, tag_of(floppy).track_writes);
	EXPECT_EQ(0x5a, file.bytes[sector_offset(1, 1)]);

	// a raw read drops the clean cache; the next load reads again
	u8 raw[16];
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_track(floppy, 0, 2, raw, sizeof(raw)));
	// The raw read was the third track read and this reload is the fourth. The write count stays
	// at 1 because the dropped track was clean. Null outputs are accepted.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_load_track(floppy, 0, 2, 1, nullptr, nullptr));
	EXPECT_EQ(4, tag_of(floppy).track_reads);
	EXPECT_EQ(1, tag_of(floppy).track_writes);
	EXPECT_EQ(0U, floppy_get_track_size(floppy, 0, 0) - TRACK_BYTES);
}

TEST_F(LegacyFloppyImage, SectorCountsAndReadOnlyWrites)
{
	int count = -1;
	// raw_info answers for positions 0 to 2 and reports a seek error at 3, which ends the count.
	// On track 3 the error comes at once, so it is returned and the count is set to 0.
	EXPECT_EQ(FLOPERR_SUCCESS, floppy_get_sector_count(floppy, 0, 0, &count));
	EXPECT_EQ(SECTORS, count);
	EXPECT_EQ(FLOPERR_SEEK, floppy_get_sector_count(floppy, 0, 3, &count));
	EXPECT_EQ(0, count);
	EXPECT_FALSE(floppy_is_read_only(floppy));
	EXPECT_EQ(FLOPERR_UNSUPPORTED, floppy_format_track(floppy, 0, 0, nullptr));

	memory_file other;
	other.bytes = numbered_disk();
	floppy_image_legacy *read_only = nullptr;
	testing::internal::CaptureStdout();
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open(&other, &memory_procs, "raw", &formats[0], FLOPPY_OPEN_READ_ONLY, &read_only));
	EXPECT_EQ("Loading image that is not 100% recognized\n", testing::internal::GetCapturedStdout());
	EXPECT_TRUE(floppy_is_read_only(read_only));
	const u8 b[4] = {};
	// raw_construct did set a track write callback, so the refusal comes from the open mode.
	EXPECT_EQ(FLOPERR_READ_ONLY, floppy_write_track(read_only, 0, 0, b, sizeof(b)));
	floppy_close(read_only);
	// The only row takes "raw", so "img" leaves no candidate, and the stale pointer has to be
	// overwritten with null.
	EXPECT_EQ(FLOPERR_INVALID_IMAGE, floppy_open(&other, &memory_procs, "img", &formats[0], 0, &read_only));
	EXPECT_EQ(nullptr, read_only);
}
