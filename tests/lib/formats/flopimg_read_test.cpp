// Tracks read back: the PLL over built tracks, the IBM, Commodore and Victor
// sector extractors over streams made cell by cell, PC geometry and track
// data, and the sector format tables.
#include "flopimg.h"

#include "floppy_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using rfmt = floppy_image_format_t;

using reader_format = floppy_test::plain_format;

// one track's bits, with room to spare
struct bit_stream
{
	// Room for 500,000 cells. The 0x55 filler shows where the reader stopped writing.
	std::vector<u8> bytes = std::vector<u8>(62'500, 0x55);
	// Counted in cells, not bytes; the extractors take it as the length of the stream.
	int size = 0;

	void read(floppy_image &image, int track, int head, int cell_size)
	{
		rfmt::generate_bitstream_from_track(track, head, cell_size, bytes.data(), bytes.size(), size, &image);
	}
};

// Indexed by sector number, not by place on the track. An entry with null data was not found;
// otherwise data points into area, so an entry is usable only as long as area lives and is not
// refilled.
struct sector_table
{
	std::array<rfmt::desc_xs, 256> sectors{};
	std::vector<u8> area = std::vector<u8>(50'000, 0);
};

// the bytes of sector n and the sector records of a track
struct track_layout
{
	// Both vectors grow together in add, so index i names the same sector in each. table has to
	// run before a build, since add leaves the data pointers null.
	std::vector<std::vector<u8> > data;
	std::vector<rfmt::desc_pc_sector> sectors;

	void add(u8 track, u8 head, u8 sector, u8 size_code)
	{
		data.emplace_back(std::size_t(128) << size_code);
		// The content depends on sector and track, so a swapped or misplaced sector shows up in
		// the comparison.
		for (std::size_t i = 0; i < data.back().size(); ++i)
			data.back()[i] = u8((sector * 31) + (i * 7) + track);
		sectors.push_back({ track, head, sector, size_code, int(data.back().size()), nullptr, false, false });
	}

	// pointers taken once all the buffers are in place
	const rfmt::desc_pc_sector *table(const std::vector<bool> &without_data = { })
	{
		// Flags missing from a short without_data mean that the sector has data. The pointer
		// returned is to the sectors member itself, so flags set afterwards are still seen by the
		// builder, while a later add could move the storage.
		for (std::size_t i = 0; i < sectors.size(); ++i)
			sectors[i].data = ((i < without_data.size()) && without_data[i]) ? nullptr : data[i].data();
		return sectors.data();
	}
};

// level cells made by hand, packed as a stream
struct hand_stream
{
	// One entry for each cell. extract packs them into bits, so the streams skip the PLL and can
	// place marks to the exact cell.
	std::vector<u32> levels;

	void mfm(u8 value) { rfmt::mfm_w(levels, 8, value, 1000); }
	void fm(u8 value) { rfmt::fm_w(levels, 8, value, 1000); }
	// Writes the cells as given, without adding clocks. Sync words such as 0x4489 need this,
	// because they break the clock rule that mfm would apply.
	void raw(u32 value, int n = 16) { rfmt::raw_w(levels, n, value, 1000); }
	void gcr5(u8 value) { rfmt::gcr5_w(levels, value, 1000); }
	void pad_to(std::size_t cells) { while (levels.size() < cells) rfmt::bit_w(levels, false, 1000); }

	// Takes 3 syncs and 5 bytes, 8 * 16 = 128 cells, a figure the distance test subtracts. No CRC
	// follows, so the extractor has to accept a header without one.
	void mfm_id(u8 track, u8 head, u8 sector, u8 size_code, u8 mark = 0xfe)
	{
		for (int i = 0; i < 3; ++i)
			raw(0x4489);
		for (const u8 b : { mark, track, head, sector, size_code })
			mfm(b);
	}
	void mfm_data(u8 mark, int bytes, u8 fill)
	{
		for (int i = 0; i < 3; ++i)
			raw(0x4489);
		mfm(mark);
		for (int i = 0; i < bytes; ++i)
			mfm(fill);
	}

	// area is the capacity told to the extractor. It must not exceed the 50,000 bytes that t
	// really holds, but may be less to test the limit.
	void extract(sector_table &t, bool mfm_code, int area = 50'000) const
	{
		const std::vector<u8> bits = floppy_test::pack_levels(levels);
		(mfm_code ? &rfmt::extract_sectors_from_bitstream_mfm_pc : &rfmt::extract_sectors_from_bitstream_fm_pc)(
			bits.data(), int(levels.size()), t.sectors.data(), t.area.data(), area);
	}
};

// Looks up each sector by its number and compares the ID fields and the bytes. Flags missing from
// a short absent list mean that the sector is expected.
void expect_sectors(const sector_table &t, const track_layout &layout, const std::vector<bool> &absent, const char *what)
{
	for (std::size_t i = 0; i < layout.sectors.size(); ++i)
	{
		const rfmt::desc_pc_sector &s = layout.sectors[i];
		const rfmt::desc_xs &found = t.sectors[s.sector];
		if ((i < absent.size()) && absent[i])
		{
			EXPECT_EQ(nullptr, found.data) << what << " sector " << int(s.sector);
			continue;
		}
		ASSERT_NE(nullptr, found.data) << what << " sector " << int(s.sector);
		EXPECT_EQ(s.track, found.track) << what;
		EXPECT_EQ(s.head, found.head) << what;
		ASSERT_EQ(s.byte_count, found.size) << what;
		EXPECT_EQ(layout.data[i], std::vector<u8>(found.data, found.data + found.size)) << what << " sector " << int(s.sector);
	}
}

} // anonymous namespace

TEST(FloppyTrackReading, BuiltPcTracksComeBackThroughThePllAndTheExtractors)
{
	// In each row cells times cell_size is 200,000,000, one full turn, so the PLL should return
	// exactly the number of cells that were built.
	struct { const char *what; bool mfm; int sectors; int size_code; int cells; int cell_size; int gap_3; } const cases[] = {
		{ "9 x 512 MFM", true, 9, 2, 100'000, 2'000, 84 },
		{ "18 x 512 MFM", true, 18, 2, 200'000, 1'000, 84 },
		{ "10 x 256 FM", false, 10, 1, 50'000, 4'000, 27 },
	};
	for (const auto &c : cases)
	{
		track_layout layout;
		// The order on the track is the reverse of the numbers, so a table filled by position
		// would fail.
		for (int i = 0; i < c.sectors; ++i)
			layout.add(7, 1, u8(c.sectors - i), u8(c.size_code));   // in reverse order
		reader_format format;
		floppy_image image(80, 2, floppy_image::FORM_35);
		if (c.mfm)
			format.build_pc_track_mfm(7, 1, &image, c.cells, c.sectors, layout.table(), c.gap_3, 80, 50, 22);
		else
			format.build_pc_track_fm(7, 1, &image, c.cells, c.sectors, layout.table(), c.gap_3, 40, 26, 11);

		bit_stream stream;
		stream.read(image, 7, 1, c.cell_size);
		EXPECT_EQ(c.cells, stream.size) << c.what;
		sector_table t;
		(c.mfm ? &rfmt::extract_sectors_from_bitstream_mfm_pc : &rfmt::extract_sectors_from_bitstream_fm_pc)(
			stream.bytes.data(), stream.size, t.sectors.data(), t.area.data(), int(t.area.size()));
		expect_sectors(t, layout, { }, c.what);
		// Numbers start at 1, so entry 0 has to stay empty.
		EXPECT_EQ(nullptr, t.sectors[0].data);
	}
}

TEST(FloppyTrackReading, MixedSizesDeletedAndCrcErrorSectorsAreFoundAndOnesWithoutDataAreNot)
{
	for (const bool mfm : { true, false })
	{
		track_layout layout;
		// Sectors 1 to 4 hold 128, 256, 512 and 1024 bytes; 5 and 6 hold 256 each.
		for (int code = 0; code <= 3; ++code)
			layout.add(3, 0, u8(code + 1), u8(code));
		layout.add(3, 0, 5, 1);
		layout.add(3, 0, 6, 1);
		// Sector 5 gets an ID but no data block. Its ID must not take the data of sector 6, which
		// comes next on the track.
		const std::vector<bool> absent = { false, false, false, false, true, false };
		const rfmt::desc_pc_sector *table = layout.table(absent);
		// Set after table was called, which works because the pointer leads to these same records.
		// Sector 2 becomes deleted and sector 3 gets a bad CRC; both are still expected with their
		// full data.
		layout.sectors[1].deleted = true;
		layout.sectors[2].crc_error = true;

		reader_format format;
		floppy_image image(40, 1, floppy_image::FORM_525);
		const int cell_size = mfm ? 2'000 : 4'000;
		if (mfm)
			format.build_wd_track_mfm(3, 0, &image, 100'000, 6, table, 40, 32, 22);
		else
			format.build_wd_track_fm(3, 0, &image, 50'000, 6, table, 20, 16, 11);
		bit_stream stream;
		stream.read(image, 3, 0, cell_size);
		sector_table t;
		(mfm ? &rfmt::extract_sectors_from_bitstream_mfm_pc : &rfmt::extract_sectors_from_bitstream_fm_pc)(
			stream.bytes.data(), stream.size, t.sectors.data(), t.area.data(), int(t.area.size()));
		expect_sectors(t, layout, absent, mfm ? "MFM" : "FM");
	}
}

TEST(FloppyTrackReading, DataMarksPairWithinTheirWindowsOnly)
{
	// distance from the ID mark to the data mark, in cells
	struct { bool mfm; int distance; bool paired; } const cases[] = {
		{ true, 560, false }, { true, 576, true }, { true, 1136, true }, { true, 1152, false },
		{ false, 240, false }, { false, 256, true }, { false, 512, true }, { false, 528, false },
	};
	for (const auto &c : cases)
	{
		hand_stream s;
		if (c.mfm)
		{
			s.mfm(0);
			s.mfm_id(1, 0, 9, 0);
			// The ID takes 128 of the cells, so a distance of 576 leaves (576 - 128) / 16 = 28
			// filler bytes.
			for (int i = 0; i < ((c.distance - 128) / 16); ++i)
				s.mfm(0x4e);
			s.mfm_data(0xfb, 128, 0x3c);
		}
		else
		{
			s.fm(0);
			// The FM marks are written raw because they lack some of the clock cells that fm would
			// put in.
			s.raw(0xf57e);
			for (const u8 b : { 1, 0, 9, 0 })
				s.fm(b);
			// An FM ID has no separate syncs: a mark and 4 bytes make 80 cells, so 256 leaves 11
			// filler bytes.
			for (int i = 0; i < ((c.distance - 80) / 16); ++i)
				s.fm(0xff);
			s.raw(0xf56f);
			for (int i = 0; i < 128; ++i)
				s.fm(0x3c);
		}
		// Longer than the longest stream in the table, so each case ends in empty cells.
		s.pad_to(4'000);
		sector_table t;
		s.extract(t, c.mfm);
		EXPECT_EQ(c.paired, t.sectors[9].data != nullptr) << (c.mfm ? "MFM " : "FM ") << c.distance;
		if (c.paired)
		{
			EXPECT_EQ(1, t.sectors[9].track);
			EXPECT_EQ(128, t.sectors[9].size);
			EXPECT_EQ(0x3c, t.sectors[9].data[127]);
		}
	}
}

TEST(FloppyTrackReading, MarksSizesAreaLimitsAndDuplicateNumbers)
{
	// Each refused row changes one thing from an accepted one. An area of 127 is one byte short of
	// the 128 needed. Size code 8 would mean 32,768 bytes, which the area could hold, so it is the
	// code itself that is refused; code 7 gives 16,384.
	struct { const char *what; u8 id_mark; u8 data_mark; u8 size_code; int area; bool found; } const cases[] = {
		{ "ID 0xFE", 0xfe, 0xfb, 0, 128, true },
		{ "ID 0xFF", 0xff, 0xf8, 0, 128, true },
		{ "data 0xF9", 0xfe, 0xf9, 0, 128, true },
		{ "data 0xFA", 0xfe, 0xfa, 0, 128, true },
		{ "data 0xFC", 0xfe, 0xfc, 0, 128, false },
		{ "ID 0xFD", 0xfd, 0xfb, 0, 128, false },
		{ "area of 127", 0xfe, 0xfb, 0, 127, false },
		{ "size code 8", 0xfe, 0xfb, 8, 50'000, false },
		{ "size code 7", 0xfe, 0xfb, 7, 50'000, true },
	};
	for (const auto &c : cases)
	{
		hand_stream s;
		s.mfm(0);
		s.mfm_id(2, 0, 4, c.size_code, c.id_mark);
		for (int i = 0; i < 30; ++i)
			s.mfm(0x4e);
		// The cap keeps the block for size code 8 at 16,384 bytes, the same length as for code 7.
		s.mfm_data(c.data_mark, 128 << std::min<int>(c.size_code, 7), 0xa5);
		s.pad_to(s.levels.size() + 64);
		sector_table t;
		s.extract(t, true, c.area);
		EXPECT_EQ(c.found, t.sectors[4].data != nullptr) << c.what;
	}

	// the later of two IDs of one number wins; both sectors' bytes stay
	hand_stream s;
	s.mfm(0);
	const std::pair<u8, u8> ids[] = { { 2, 0 }, { 4, 1 } };
	for (const auto &[track, head] : ids)
	{
		s.mfm_id(track, head, 3, 0);
		// The ID's 128 cells and 30 bytes of filler put the data mark 608 cells on, inside the MFM
		// window.
		for (int i = 0; i < 30; ++i)
			s.mfm(0x4e);
		s.mfm_data(0xfb, 128, track);
		for (int i = 0; i < 30; ++i)
			s.mfm(0x4e);
	}
	sector_table t;
	s.extract(t, true);
	EXPECT_EQ(4, t.sectors[3].track);
	EXPECT_EQ(1, t.sectors[3].head);
	// The first sector's 128 bytes still occupy the start of the area, so repeated numbers use up
	// space as well.
	EXPECT_EQ(t.area.data() + 128, t.sectors[3].data);
	EXPECT_EQ(2, t.area[0]);

	// FM takes no 0xFF ID; a stream of fewer than 100 cells gives nothing
	hand_stream f;
	f.fm(0);
	f.raw(0xf57f);
	for (const u8 b : { 1, 0, 5, 0 })
		f.fm(b);
	// Eleven bytes give a distance of 256 cells, which pairs in FM, so only the ID mark can be the
	// cause of the refusal.
	for (int i = 0; i < 11; ++i)
		f.fm(0xff);
	f.raw(0xf56f);
	for (int i = 0; i < 128; ++i)
		f.fm(0);
	f.extract(t, false);
	EXPECT_EQ(nullptr, t.sectors[5].data);
	hand_stream tiny;
	tiny.mfm_id(0, 0, 1, 0);
	tiny.mfm_data(0xfb, 0, 0);
	tiny.extract(t, true);
	// t held sector 3 from the first stream, so this also shows that old entries are cleared.
	for (const rfmt::desc_xs &entry : t.sectors)
		EXPECT_EQ(nullptr, entry.data);
}

TEST(FloppyTrackReading, AMarkRunningOverTheIndexIsFoundOnceAtItsWrappedPosition)
{
	// the ID's syncs end the track; its mark and bytes open it
	hand_stream s;
	for (const u8 b : { 0xfe, 6, 1, 2, 0 })
		s.mfm(b);
	for (int i = 0; i < 30; ++i)
		s.mfm(0x4e);
	s.mfm_data(0xfb, 128, 0x77);
	for (int i = 0; i < 40; ++i)
		s.mfm(0x4e);
	// The syncs must be the last cells. Padding after them would part them from the mark that
	// opens the stream, and the ID would be lost.
	for (int i = 0; i < 3; ++i)
		s.raw(0x4489);
	sector_table t;
	s.extract(t, true);
	ASSERT_NE(nullptr, t.sectors[2].data);
	// The track byte lies at the start of the stream, so the reader has to go on from the last
	// cell to the first.
	EXPECT_EQ(6, t.sectors[2].track);
	EXPECT_EQ(0x77, t.sectors[2].data[0]);

	// a track of syncs only ends, and fast
	hand_stream syncs;
	// 480,000 cells in which each sync is followed by another and never by a mark. The search has
	// to stop after one turn.
	for (int i = 0; i < 30'000; ++i)
		syncs.raw(0x4489);
	syncs.extract(t, true);
	EXPECT_EQ(nullptr, t.sectors[0].data);
}

namespace {

// a GCR5 block: ten 1 cells of sync, then the bytes
void gcr5_block(hand_stream &s, const std::vector<u8> &bytes)
{
	// The Commodore group codes never put ten 1 cells in a row, so data cannot be taken for this
	// sync.
	s.raw(0x3ff, 10);
	for (const u8 b : bytes)
		s.gcr5(b);
	s.raw(0x55, 8);
}

} // anonymous namespace

TEST(FloppyTrackReading, CommodoreAndVictorBlocksPairByOrder)
{
	// A track byte above the number of tracks has that number taken off: 40 of 35 gives 5, while
	// 40 of 42 stays 40. The last row puts the data block ahead of its header, so the two pair
	// only across the index.
	struct { int track_byte; int tracks; int expected_track; bool data_first; } const cases[] = {
		{ 0x12, 35, 18, false }, { 40, 35, 5, false }, { 40, 42, 40, false }, { 0x12, 35, 18, true },
	};
	// The leading 0x07 marks a data block. It is not part of the sector, so the comparison skips
	// it.
	std::vector<u8> data_block(1, 0x07);
	for (int i = 0; i < 256; ++i)
		data_block.push_back(u8(i ^ 0x5a));
	for (const auto &c : cases)
	{
		hand_stream s;
		s.raw(0, 8);
		if (c.data_first)
			gcr5_block(s, data_block);
		gcr5_block(s, { 0x08, 0x00, 5, u8(c.track_byte), 0x41, 0x42 });
		if (!c.data_first)
			gcr5_block(s, data_block);
		s.pad_to(s.levels.size() + 100);
		const std::vector<u8> bits = floppy_test::pack_levels(s.levels);
		sector_table t;
		// The head is not in the header block; it is the argument 1, which comes back in the
		// entry.
		rfmt::extract_sectors_from_bitstream_gcr5(bits.data(), int(s.levels.size()), t.sectors.data(), t.area.data(), 50'000, 1, c.tracks);
		ASSERT_NE(nullptr, t.sectors[5].data) << c.track_byte << " of " << c.tracks;
		EXPECT_EQ(c.expected_track, t.sectors[5].track);
		EXPECT_EQ(1, t.sectors[5].head);
		EXPECT_EQ(256, t.sectors[5].size);
		EXPECT_EQ(t.area.data(), t.sectors[5].data);
		EXPECT_EQ(std::vector<u8>(data_block.begin() + 1, data_block.end()), std::vector<u8>(t.area.begin(), t.area.begin() + 256));
		// One byte less than the sector needs. The entry found by the previous call has to be
		// cleared as well.
		rfmt::extract_sectors_from_bitstream_gcr5(bits.data(), int(s.levels.size()), t.sectors.data(), t.area.data(), 255, 1, c.tracks);
		EXPECT_EQ(nullptr, t.sectors[5].data);
	}

	hand_stream v;
	v.raw(0, 8);
	// The marks are the other way round from Commodore: 0x07 opens a header and 0x08 the data. The
	// track byte carries the head in its top bit, so 0x85 is track 5, head 1.
	gcr5_block(v, { 0x07, 0x85, 0x0b });
	std::vector<u8> victor_data(1, 0x08);
	for (int i = 0; i < 512; ++i)
		victor_data.push_back(u8(i));
	gcr5_block(v, victor_data);
	// Going on past the index, the next block is the header of sector 11, so sector 12 finds no
	// data to take.
	gcr5_block(v, { 0x07, 0x01, 0x0c });   // a header without data block
	const std::vector<u8> bits = floppy_test::pack_levels(v.levels);
	sector_table t;
	rfmt::extract_sectors_from_bitstream_victor_gcr5(bits.data(), int(v.levels.size()), t.sectors.data(), t.area.data(), 50'000);
	ASSERT_NE(nullptr, t.sectors[11].data);
	EXPECT_EQ(5, t.sectors[11].track);
	EXPECT_EQ(1, t.sectors[11].head);
	EXPECT_EQ(512, t.sectors[11].size);
	EXPECT_EQ(0xff, t.sectors[11].data[511]);
	EXPECT_EQ(nullptr, t.sectors[12].data);
}

TEST(FloppyTrackReading, ThePllStaysInsideItsBufferAndFollowsTheFlux)
{
	// no cell or one: zero bits of the nominal count, within the capacity
	for (const std::size_t cells : { std::size_t(0), std::size_t(1) })
	{
		floppy_image image(1, 1, floppy_image::FORM_35);
		image.get_track_cells(0, 0).assign(cells, floppy_image::MG_A);
		bit_stream stream;
		stream.read(image, 0, 0, 2'000);
		EXPECT_EQ(100'000, stream.size);
		// 200,000,000 / 2,000 = 100,000 bits fill 12,500 bytes with zeros; the byte after them
		// keeps its filler.
		EXPECT_EQ(std::vector<u8>(12'500, 0), std::vector<u8>(stream.bytes.begin(), stream.bytes.begin() + 12'500));
		EXPECT_EQ(0x55, stream.bytes[12'500]);
		std::vector<u8> small(100, 0x55);
		int size = 0;
		// The vector has 100 bytes but only 99 are offered, so the size stops at 99 * 8 = 792 and
		// the last byte acts as a guard.
		rfmt::generate_bitstream_from_track(0, 0, 2'000, small.data(), 99, size, &image);
		EXPECT_EQ(792, size);
		EXPECT_EQ(0x55, small[99]);
	}

	// a pattern of 100,000 cells, transitions at their centres
	std::vector<u8> pattern(12'500);
	// The 0x11 sets a bit in each half byte, so transitions are never more than a few cells apart
	// and the PLL keeps getting a phase to follow.
	for (std::size_t i = 0; i < pattern.size(); ++i)
		pattern[i] = u8((i * 37) ^ (i >> 3)) | 0x11;
	// the first cell's start reads as a transition
	pattern[0] |= 0x80;
	floppy_image image(1, 1, floppy_image::FORM_35);
	rfmt::generate_track_from_bitstream(0, 0, pattern.data(), 100'000, &image);
	bit_stream stream;
	stream.read(image, 0, 0, 2'000);
	EXPECT_EQ(100'000, stream.size);
	EXPECT_EQ(pattern, std::vector<u8>(stream.bytes.begin(), stream.bytes.begin() + 12'500));

	// one early transition moves the phase: the bits and their count stay
	std::vector<u32> &cells = image.get_track_cells(0, 0);
	// The word holds the level along with the time. Taking 300 off moves the time alone, by 15% of
	// a cell, and the transition still comes after the one before it.
	cells[500] -= 300;
	stream.read(image, 0, 0, 2'000);
	EXPECT_EQ(100'000, stream.size);
	EXPECT_EQ(pattern, std::vector<u8>(stream.bytes.begin(), stream.bytes.begin() + 12'500));

	// a disk turning 5% slow: windows shorten until they fit, so more bits
	// than the nominal count
	for (u32 &cell : cells)
		cell = (cell & floppy_image::MG_MASK) | u32(u64(cell & floppy_image::TIME_MASK) * 100 / 105);
	stream.read(image, 0, 0, 2'100);
	EXPECT_GT(stream.size, 200'000'000 / 2'100);

	// output bounded by the buffer, never past it
	std::vector<u8> small(1'001, 0x55);
	int size = 0;
	rfmt::generate_bitstream_from_track(0, 0, 2'000, small.data(), 1'000, size, &image);
	EXPECT_EQ(8'000, size);
	EXPECT_EQ(0x55, small[1'000]);
}

TEST(FloppyTrackReading, PcGeometryAndTrackData)
{
	reader_format format;
	track_layout layout;
	for (int n = 1; n <= 9; ++n)
		layout.add(20, 0, u8(n), 2);
	floppy_image image(80, 2, floppy_image::FORM_35);
	format.build_pc_track_mfm(20, 0, &image, 100'000, 9, layout.table(), 84, 80, 50, 22);
	int tracks = 0, heads = 0, sectors = -1;
	// The one track built is number 20 on head 0, so the count of tracks is 20 + 1 = 21 and one
	// head is in use.
	rfmt::get_geometry_mfm_pc(&image, 2'000, tracks, heads, sectors);
	EXPECT_EQ(21, tracks);
	EXPECT_EQ(1, heads);
	EXPECT_EQ(9, sectors);

	track_layout far;
	// Building again replaces the nine sectors. A lone sector 45 is not counted, and the 9 left
	// from the previous call has to be overwritten.
	far.add(20, 0, 45, 2);
	format.build_pc_track_mfm(20, 0, &image, 100'000, 1, far.table(), 84, 80, 50, 22);
	rfmt::get_geometry_mfm_pc(&image, 2'000, tracks, heads, sectors);
	EXPECT_EQ(0, sectors);

	floppy_image empty(80, 2, floppy_image::FORM_35);
	rfmt::get_geometry_mfm_pc(&empty, 2'000, tracks, heads, sectors);
	EXPECT_EQ(0, tracks);
	// With nothing built, the heads given to the constructor are reported, while tracks and
	// sectors are 0.
	EXPECT_EQ(2, heads);
	EXPECT_EQ(0, sectors);

	// a short sector is padded, one of another track is zeros
	track_layout mixed;
	mixed.add(4, 1, 1, 2);
	mixed.add(4, 1, 2, 1);
	// Its ID names track 5 though it lies on track 4, so its data must not be used.
	mixed.add(5, 1, 3, 2);
	format.build_pc_track_mfm(4, 1, &image, 100'000, 3, mixed.table(), 84, 80, 50, 22);
	// The 0xee filler makes sure that the zeros expected below were really written.
	std::vector<u8> data(4 * 512, 0xee);
	rfmt::get_track_data_mfm_pc(4, 1, &image, 2'000, 512, 4, data.data());
	EXPECT_EQ(mixed.data[0], std::vector<u8>(data.begin(), data.begin() + 512));
	EXPECT_EQ(mixed.data[1], std::vector<u8>(data.begin() + 512, data.begin() + 768));
	// Sector n starts at (n - 1) * 512. The zeros are the 256 bytes missing from sector 2, then
	// the slots of sector 3, refused for its track, and of sector 4, which does not exist.
	EXPECT_EQ(std::vector<u8>(256 + 1024, 0), std::vector<u8>(data.begin() + 768, data.end()));
	rfmt::get_track_data_mfm_pc(4, 0, &image, 2'000, 512, 1, data.data());   // the other head: not built
	EXPECT_EQ(std::vector<u8>(512, 0), std::vector<u8>(data.begin(), data.begin() + 512));

	track_layout fm;
	fm.add(0, 0, 1, 0);
	fm.add(0, 0, 2, 0);
	floppy_image single(77, 1, floppy_image::FORM_8);
	format.build_pc_track_fm(0, 0, &single, 50'000, 2, fm.table(), 27, 40, 26, 11);
	// Only track 0 is built here, so the sector count does not depend on track 20 being there.
	rfmt::get_geometry_fm_pc(&single, 4'000, tracks, heads, sectors);
	EXPECT_EQ(2, sectors);
	rfmt::get_track_data_fm_pc(0, 0, &single, 4'000, 128, 2, data.data());
	EXPECT_EQ(fm.data[1], std::vector<u8>(data.begin() + 128, data.begin() + 256));
}

TEST(FloppySectorCodes, GapsAndGroupCodes)
{
	// The size changes the gap on 3.5 and 5.25 inch disks, while both 8 inch rows give 25. An
	// unknown form factor falls back to 80 for 512 bytes.
	struct { u32 form_factor; int size; int gap; } const gaps[] = {
		{ floppy_image::FORM_35, 512, 84 }, { floppy_image::FORM_35, 256, 54 }, { floppy_image::FORM_525, 256, 50 },
		{ floppy_image::FORM_525, 1024, 80 }, { floppy_image::FORM_8, 128, 25 }, { floppy_image::FORM_8, 512, 25 }, { 0, 512, 80 },
	};
	for (const auto &g : gaps)
		EXPECT_EQ(g.gap, rfmt::calc_default_pc_gap3_size(g.form_factor, g.size)) << g.form_factor << " " << g.size;

	// Three bytes make four groups of six bits, each coded as one byte, so zeros give the code
	// 0x96 four times.
	EXPECT_EQ(0x96969696U, rfmt::gcr6_encode(0, 0, 0));
	EXPECT_EQ(0xffffffffU, rfmt::gcr6_encode(0xff, 0xff, 0xff));
	for (const std::array<u8, 3> v : { std::array<u8, 3>{ 0, 0, 0 }, std::array<u8, 3>{ 0xff, 0xff, 0xff }, std::array<u8, 3>{ 0x12, 0xc4, 0x7f } })
	{
		const u32 e = rfmt::gcr6_encode(v[0], v[1], v[2]);
		u8 a = 0, b = 0, c = 0;
		rfmt::gcr6_decode(u8(e >> 24), u8(e >> 16), u8(e >> 8), u8(e), a, b, c);
		EXPECT_EQ(v, (std::array<u8, 3>{ a, b, c }));
	}
	// Checks that each value survives coding and decoding; bytes that are no valid code are not
	// looked up.
	for (int i = 0; i < 64; ++i)
		EXPECT_EQ(i, rfmt::gcr6bw_tb[rfmt::gcr6fw_tb[i]]);
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(i, rfmt::gcr5bw_tb[rfmt::gcr5fw_tb[i]]);

	// The bits of a byte are spread over two, with 1 bits between them. That is why zero gives
	// 0xaaaa, and decoding takes the high byte first.
	EXPECT_EQ(0xaaaa, rfmt::gcr4_encode(0x00));
	EXPECT_EQ(0xffff, rfmt::gcr4_encode(0xff));
	EXPECT_EQ(0x00, rfmt::gcr4_decode(0xaa, 0xaa));
	for (const u8 v : { 0x5a, 0xa5, 0x01, 0x80 })
		EXPECT_EQ(v, rfmt::gcr4_decode(u8(rfmt::gcr4_encode(v) >> 8), u8(rfmt::gcr4_encode(v))));
}
