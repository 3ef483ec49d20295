// The level-buffer encoders, the conversion of levels and bit streams into
// flux cells, and the IBM PC track builders, read back cell by cell.
#include "flopimg.h"

#include "floppy_test_support.h"
#include "test_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fmt = floppy_image_format_t;
// Shorthand for the two orientations that alternate in the expected cell lists; each is combined
// with a position in the revolution, of which there are 200,000,000 units.
constexpr u32 A = floppy_image::MG_A;
constexpr u32 B = floppy_image::MG_B;

using builder_format = floppy_test::plain_format;

// Turns the level cells from index from onwards into text, so that a failed comparison shows the
// bit pattern. Durations are dropped and have to be checked separately.
std::string bits_of(const std::vector<u32> &levels, std::size_t from = 0)
{
	std::string text;
	for (std::size_t i = from; i < levels.size(); ++i)
		text += fmt::bit_r(levels, int(i)) ? '1' : '0';
	return text;
}

// The reverse of bits_of: appends one cell per character, all of the same duration, so position i
// of the text is cell i of the buffer.
std::vector<u32> levels_of(const std::string &bits, u32 size = 1000)
{
	std::vector<u32> levels;
	for (const char ch : bits)
		fmt::bit_w(levels, ch == '1', size);
	return levels;
}

using floppy_test::track_bits;

// The search resumes one character after each hit, not after the whole pattern, so overlapping
// matches are counted too.
std::vector<std::size_t> find_all(const std::string &text, const std::string &pattern)
{
	std::vector<std::size_t> found;
	for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
		found.push_back(at);
	return found;
}

// Most significant bit first, the order in which the encoders lay down a pattern.
std::string raw16(u32 value)
{
	std::string text;
	for (int i = 15; i >= 0; --i)
		text += ((value >> i) & 1) ? '1' : '0';
	return text;
}

} // anonymous namespace

TEST(FloppyEncoders, CellsOfEachEncoder)
{
	std::vector<u32> levels;
	// 0x4E is 01001110. A 1 becomes 01, a 0 after a 0 becomes 10 and a 0 after a 1 becomes 00,
	// which gives 1001001001010100, or 0x9254. With a 1 before it, as in the next check, the first
	// pair loses its clock and the word is 0x1254.
	fmt::mfm_w(levels, 8, 0x4e, 1000);   // an empty buffer counts as a 0 before
	EXPECT_EQ(raw16(0x9254), bits_of(levels));
	levels = levels_of("1");
	fmt::mfm_w(levels, 8, 0x4e, 1000);
	EXPECT_EQ(raw16(0x1254), bits_of(levels, 1));

	// a raw pattern ending in 1 counts as a 1 data bit before the next byte
	levels.clear();
	fmt::raw_w(levels, 16, 0x4489, 1000);
	fmt::mfm_w(levels, 8, 0xfe, 1000);
	fmt::raw_w(levels, 16, 0x4489, 1000);
	// The 1 that ends 0x4489 suppresses the first clock of this zero byte, giving 0x2AAA; the zero
	// byte after it follows a 0 and gets the full 0xAAAA.
	fmt::mfm_w(levels, 8, 0x00, 1000);
	fmt::mfm_w(levels, 8, 0x00, 1000);
	EXPECT_EQ(raw16(0x4489) + raw16(0x5554) + raw16(0x4489) + raw16(0x2aaa) + raw16(0xaaaa), bits_of(levels));

	// The GCR cases map nibble 0 to 01010 and nibble F to 10101, high nibble first. The 8N1 case
	// is a 0, then 0x41 from its top bit down, then a 1. FM puts a 1 before every data bit, so
	// four 1 bits become eight 1 cells.
	struct { void (*write)(std::vector<u32> &); const char *bits; } const cases[] = {
		{ [] (std::vector<u32> &b) { fmt::gcr5_w(b, 0x00, 1000); }, "0101001010" },
		{ [] (std::vector<u32> &b) { fmt::gcr5_w(b, 0xff, 1000); }, "1010110101" },
		{ [] (std::vector<u32> &b) { fmt::_8n1_w(b, 8, 0x41, 1000); }, "0010000011" },
		{ [] (std::vector<u32> &b) { fmt::fm_w(b, 8, 0x00, 1000); }, "1010101010101010" },
		{ [] (std::vector<u32> &b) { fmt::fm_w(b, 4, 0xf, 1000); }, "11111111" },
		{ [] (std::vector<u32> &b) { fmt::raw_w(b, 3, 0x5, 1000); }, "101" },
		{ [] (std::vector<u32> &b) { fmt::mfm_half_w(b, 7, 0xaa, 1000); }, "01010101" },   // the odd bits: all 1
		{ [] (std::vector<u32> &b) { fmt::mfm_half_w(b, 6, 0xaa, 1000); }, "10101010" },   // the even bits: all 0
	};
	for (const auto &c : cases)
	{
		// Starts empty, so the half-byte MFM cases see a 0 before their first bit.
		std::vector<u32> b;
		c.write(b);
		EXPECT_EQ(c.bits, bits_of(b));
	}

	// the overwriting forms take the bit before the offset and leave the
	// length alone
	levels = levels_of("00000000000000000001");
	// Cell 19 is the 1 just before the offset, and 36 cells leave exactly the 16 that one MFM byte
	// needs from cell 20.
	levels.resize(36, floppy_image::MG_0 | 1000);
	fmt::mfm_w(levels, 8, 0x00, 1000, 20);
	EXPECT_EQ(36U, levels.size());
	EXPECT_EQ("0010101010101010", bits_of(levels, 20));
	fmt::gcr5_w(levels, 0xff, 1000, 0);
	// Cells 0 to 9 now hold the GCR byte and 10 to 13 this pattern; cells 14 to 18 are still 0 and
	// cell 19 is still the old 1, so nothing beyond each write was touched.
	fmt::raw_w(levels, 4, 0x9, 1000, 10);
	EXPECT_EQ("1010110101100100000100", bits_of(levels).substr(0, 22));
	// The first cell becomes the highest bit of the result: 1010110101 is 0x2B5. A width of 0
	// reads nothing and yields 0.
	EXPECT_EQ(0x2b5U, fmt::bitn_r(levels, 0, 10));
	EXPECT_EQ(0U, fmt::bitn_r(levels, 0, 0));
	EXPECT_EQ(2000U, levels_of("1", 2000)[0] & floppy_image::TIME_MASK);
}

TEST(FloppyEncoders, CrcOfTheEncodedIdFieldEqualsCrcHqxOfItsBytes)
{
	std::vector<u32> levels;
	// A byte ahead of the field makes start 16 rather than 0, so the CRC has to honour its start
	// offset.
	fmt::mfm_w(levels, 8, 0x00, 1000);
	const int start = int(levels.size());
	for (int i = 0; i < 3; ++i)
		fmt::raw_w(levels, 16, 0x4489, 1000);
	for (const u8 b : { 0xfe, 0x00, 0x00, 0x01, 0x02 })
		fmt::mfm_w(levels, 8, b, 1000);
	// The shell's single quotes keep the backslashes for python, which turns them into the eight
	// bytes of the field. The three sync words stand for 0xA1 each, their data bits without the
	// clocks.
	const std::string expected = vexo_test::run_command(
		"python3 -c 'import binascii; print(binascii.crc_hqx(b\"\\xa1\\xa1\\xa1\\xfe\\x00\\x00\\x01\\x02\", 0xffff))'");
	// Stops here on empty output, because std::stoul would throw on it.
	ASSERT_FALSE(expected.empty()) << "python3 gave nothing";
	EXPECT_EQ(std::stoul(expected), fmt::calc_crc_ccitt(levels, start, int(levels.size())));
	// One cell is not a whole clock and data pair, so no bit enters the CRC and its start value
	// comes back.
	EXPECT_EQ(0xffff, fmt::calc_crc_ccitt(levels, start, start + 1));
}

TEST(FloppyLevels, LevelsBecomeFluxCellsWithTheSpliceWhereItsCellBegins)
{
	// Four equal cells take 50,000,000 units each and a 1 flips the flux at the middle of its
	// cell. For 1000 with splice 2, cell 0 flips at 25,000,000, cell 2 is inverted to make the
	// count even and flips at 125,000,000, and the splice lies at 2 x 50,000,000.
	struct { const char *bits; int splice; std::vector<u32> cells; u32 write_splice; } const cases[] = {
		{ "00000000", 0, { A | 0 }, 0 },
		{ "1000", 0, { A | 0 }, 0 },   // the odd 1 is inverted at the splice
		{ "1000", 2, { A | 0, B | 25'000'000, A | 125'000'000 }, 100'000'000 },
		{ "1000", 6, { A | 0, B | 25'000'000, A | 125'000'000 }, 100'000'000 },   // taken modulo the length
		{ "0110", 0, { A | 0, B | 75'000'000, A | 125'000'000 }, 0 },
	};
	for (const auto &c : cases)
	{
		floppy_image image(2, 2, floppy_image::FORM_35);
		std::vector<u32> levels = levels_of(c.bits);
		fmt::generate_track_from_levels(1, 1, levels, c.splice, &image);
		EXPECT_EQ(c.cells, image.get_track_cells(1, 1)) << c.bits << " splice " << c.splice;
		EXPECT_EQ(c.write_splice, image.get_write_splice(1, 1)) << c.bits << " splice " << c.splice;
	}

	// an unmagnetised stretch at the start: a zero-length cell before it
	floppy_image image(1, 1, floppy_image::FORM_35);
	// The unmagnetised cell takes the first quarter, so A resumes at 50,000,000; the two 1 cells
	// then flip at 75,000,000 and 125,000,000. Two flips are already even, so no cell is inverted.
	std::vector<u32> levels = { floppy_image::MG_N | 1000, floppy_image::MG_1 | 1000, floppy_image::MG_1 | 1000, floppy_image::MG_0 | 1000 };
	fmt::generate_track_from_levels(0, 0, levels, 0, &image);
	EXPECT_EQ((std::vector<u32>{ A | 0, floppy_image::MG_N | 0, A | 50'000'000, B | 75'000'000, A | 125'000'000 }), image.get_track_cells(0, 0));
}

TEST(FloppyLevels, LongTracksArePlacedWithSixtyFourBitSums)
{
	// 4,400,000,000 units: a 32-bit sum would wrap
	std::vector<u32> levels(2'200'000, floppy_image::MG_0 | 2000);
	// Cell 1,100,000 has its middle at 2,200,001,000 of 4,400,000,000, which scales to 100,000,045
	// rounded down; the next middle scales to 100,000,136. The pair keeps the number of flips
	// even.
	levels[1'100'000] = floppy_image::MG_1 | 2000;
	levels[1'100'001] = floppy_image::MG_1 | 2000;
	floppy_image image(1, 1, floppy_image::FORM_35);
	fmt::generate_track_from_levels(0, 0, levels, 1'100'000, &image);
	EXPECT_EQ((std::vector<u32>{ A | 0, B | 100'000'045, A | 100'000'136 }), image.get_track_cells(0, 0));
	EXPECT_EQ(100'000'000U, image.get_write_splice(0, 0));

	// cells of the longest duration: past 64 bits once scaled to the revolution
	std::vector<u32> longest(400, floppy_image::MG_0 | floppy_image::TIME_MASK);
	// Each of the 400 cells covers 500,000 units, so the middle of cell 200 would be 100,250,000.
	// The mask is an odd duration whose half rounds down, hence 100,249,999.
	longest[200] = floppy_image::MG_1 | floppy_image::TIME_MASK;
	longest[201] = floppy_image::MG_1 | floppy_image::TIME_MASK;
	fmt::generate_track_from_levels(0, 0, longest, 200, &image);
	EXPECT_EQ((std::vector<u32>{ A | 0, B | 100'249'999, A | 100'749'999 }), image.get_track_cells(0, 0));
	EXPECT_EQ(100'000'000U, image.get_write_splice(0, 0));
}

TEST(FloppyLevels, BadLevelBuffersThrowTheirMessageAndLeaveTheImage)
{
	// In the first two cases the bad cell follows a good one, so the whole buffer has to be
	// checked before the track is written. The last case has cells but a total duration of 0, by
	// which positions could not be scaled.
	struct { std::vector<u32> levels; const char *message; } const cases[] = {
		{ { floppy_image::MG_0 | 1000, floppy_image::MG_W | 1000 }, "Weak bits not yet handled, track 3 head 1\n" },
		{ { floppy_image::MG_1 | 1000, floppy_image::MG_A | 1000 }, "Incorrect MG information in generate_track_from_levels, track 3 head 1\n" },
		{ { 7U << 28 }, "Incorrect MG information in generate_track_from_levels, track 3 head 1\n" },
		{ { }, "Empty level buffer in generate_track_from_levels, track 3 head 1\n" },
		{ { floppy_image::MG_0, floppy_image::MG_1 }, "Zero-length level buffer in generate_track_from_levels, track 3 head 1\n" },
	};
	for (const auto &c : cases)
	{
		floppy_image image(4, 2, floppy_image::FORM_35);
		// Cells already on the track make it visible if a failing call clears or rewrites them.
		image.get_track_cells(3, 1) = { A | 0, B | 5 };
		std::vector<u32> levels = c.levels;
		try
		{
			fmt::generate_track_from_levels(3, 1, levels, 0, &image);
			ADD_FAILURE() << "no error for " << c.message;
		}
		catch (const floppy_format_error &e)
		{
			EXPECT_STREQ(c.message, e.what());
		}
		EXPECT_EQ((std::vector<u32>{ A | 0, B | 5 }), image.get_track_cells(3, 1));
	}
}

TEST(FloppyLevels, BitStreamsBecomeCellsOfQuarterBitUnits)
{
	const u8 one[] = { 0x80 };
	floppy_image image(1, 1, floppy_image::FORM_35);
	image.set_write_splice(0, 0, 777, 2);
	// Both values lie outside bits 0 to 7, so the splice set before, 777, has to survive while the
	// cells are still written.
	for (const int splice : { 8, -1 })
	{
		fmt::generate_track_from_bitstream(0, 0, one, 8, &image, 2, splice);
		// A bit is 25,000,000 units and a quarter of it 6,250,000. The single 1 flips at two
		// quarters, 12,500,000; as the count is odd, a second flip follows at three quarters,
		// 18,750,000.
		EXPECT_EQ((std::vector<u32>{ A | 0, B | 12'500'000, A | 18'750'000 }), image.get_track_cells(0, 0, 2));
		EXPECT_EQ(777U, image.get_write_splice(0, 0, 2)) << splice;
	}
	fmt::generate_track_from_bitstream(0, 0, one, 8, &image, 2, 0);
	EXPECT_EQ(0U, image.get_write_splice(0, 0, 2));

	const u8 two[] = { 0x48 };
	// 0x48 has its 1s at bits 1 and 4, so the flips come at 1.5 and 4.5 bits. Their number is even
	// and no extra one is added; bit 4 starts at 100,000,000, the splice.
	fmt::generate_track_from_bitstream(0, 0, two, 8, &image, 0, 4);
	EXPECT_EQ((std::vector<u32>{ A | 0, B | 37'500'000, A | 112'500'000 }), image.get_track_cells(0, 0));
	EXPECT_EQ(100'000'000U, image.get_write_splice(0, 0));
	// A length of 0 empties the track instead of leaving the cells of the call before.
	fmt::generate_track_from_bitstream(0, 0, two, 0, &image, 0, 0);
	EXPECT_TRUE(image.get_track_cells(0, 0).empty());

	// The values go in as durations and come out as start positions: of a total of 8, the parts
	// start at 0, 1 and 4, and each unit is 25,000,000.
	std::vector<u32> durations = { A | 1, B | 3, floppy_image::MG_N | 4 };
	fmt::normalize_times(durations);
	EXPECT_EQ((std::vector<u32>{ A | 0, B | 25'000'000, floppy_image::MG_N | 100'000'000 }), durations);
}

TEST(FloppyPcTracks, TheMfmTrackHoldsItsFieldsAndFillsExactlyItsCells)
{
	std::vector<std::vector<u8> > data(9);
	std::vector<fmt::desc_pc_sector> sectors(9);
	for (int i = 0; i < 9; ++i)
	{
		data[i].assign(512, u8(i * 7));
		sectors[i] = { 5, 1, u8(i + 1), 2, 512, data[i].data(), false, false };
	}
	// The expected layout still reserves the room of its data field, so the ID that follows stays
	// at the usual distance.
	sectors[3].data = nullptr;   // a sector without data field

	// 90,000 cells are 5,625 bytes. Less the 146 before the first sector and 9 x 574 for the
	// sectors, 313 remain, or 39 for each of the eight gaps between sectors. With 100,000 cells
	// the requested 84 fits.
	struct { int cell_count; int g3; } const cases[] = { { 100'000, 84 }, { 90'000, 39 } };
	for (const auto &c : cases)
	{
		builder_format format;
		floppy_image image(80, 2, floppy_image::FORM_35);
		format.build_pc_track_mfm(5, 1, &image, c.cell_count, 9, sectors.data(), 84, 80, 50, 22);
		const std::string bits = track_bits(image, 5, 1, c.cell_count);
		const std::string sync = raw16(0x4489) + raw16(0x4489) + raw16(0x4489);
		const std::vector<std::size_t> syncs = find_all(bits, sync);
		ASSERT_EQ(17U, syncs.size()) << c.cell_count;   // eight sectors with data, nine IDs
		EXPECT_EQ(16U * 92, find_all(bits, raw16(0x5224) + raw16(0x5224) + raw16(0x5224)).at(0)) << "after 80 + 12 bytes";

		// ID to ID: 22 + gap 2 + 530 + gap 3 bytes; the sector without data
		// keeps its field's length
		const std::size_t sector_cells = 16 * (22 + 22 + 530 + c.g3);
		EXPECT_EQ(sector_cells, syncs[2] - syncs[0]) << c.cell_count;
		// Sector 4 has an ID but no data sync, so entries 6 and 7 are the IDs of sectors 4 and 5.
		EXPECT_EQ(sector_cells, syncs[7] - syncs[6]) << c.cell_count;
		// The last sync belongs to sector 9's data: three sync bytes, the mark, 512 data bytes and
		// two CRC bytes follow before the closing gap. At 100,000 cells that gap is 266 bytes, or
		// 4,256 cells.
		const std::size_t gap_4b = std::size_t(c.cell_count) - (syncs[16] + 16 * (3 + 1 + 512 + 2));
		if (c.cell_count == 100'000)
		{
			EXPECT_EQ(4'256U, gap_4b);
		}
		// after the first byte, whose clock follows the CRC: 0x4E and the
		// first cells of one more
		std::string filler;
		for (std::size_t i = 1; i < gap_4b / 16; ++i)
			filler += raw16(0x9254);
		filler += raw16(0x9254).substr(0, gap_4b % 16);
		EXPECT_EQ(filler, bits.substr(bits.size() - gap_4b + 16)) << c.cell_count;
	}
}

TEST(FloppyPcTracks, SectorsThatDoNotFitThrowTheLayoutError)
{
	std::vector<u8> data(512, 0);
	std::vector<fmt::desc_pc_sector> sectors(18, fmt::desc_pc_sector{ 2, 1, 1, 2, 512, data.data(), false, false });
	builder_format format;
	floppy_image image(80, 2, floppy_image::FORM_35);
	try
	{
		format.build_pc_track_mfm(2, 1, &image, 100'000, 18, sectors.data(), 84, 80, 50, 22);
		ADD_FAILURE() << "no layout error";
	}
	catch (const floppy_format_error &e)
	{
		// The size is counted without gap 3: 146 bytes ahead of the sectors plus 18 x 574 make
		// 10,478 bytes, times 16 cells is 167,648. Even shrinking that gap to nothing could not
		// make them fit.
		EXPECT_STREQ("Incorrect layout on track 2 head 1, expected_size=100000, current_size=167648", e.what());
	}
	// The error has to come before any cell is stored, leaving the track as blank as it was.
	EXPECT_TRUE(image.get_track_cells(2, 1).empty());
	EXPECT_THROW(format.build_wd_track_fm(2, 1, &image, 50'000, 18, sectors.data(), 27, 16, 11), floppy_format_error);
}
