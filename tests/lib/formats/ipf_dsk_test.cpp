// IPF images written by python3 (struct, zlib) from the format's layout, and
// the track generator's streams, gaps and timings cell by cell.
#include "ipf_dsk.h"

#include "floppy_test_support.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ipf_test {

constexpr u32 M0 = floppy_image::MG_0;
constexpr u32 M1 = floppy_image::MG_1;
constexpr u32 MN = floppy_image::MG_N;

// python3 ipf.py out case: a file of eleven tracks covering raw, coded and
// weak data, gap modes 0 to 3, densities 2 to 9 and index offsets; the case
// spoils it in one way
const char *const WRITER =
	"import struct, sys, zlib\n"
	"out, case = sys.argv[1], sys.argv[2]\n"
	"def rec(t, body):\n"
	"    r = t + struct.pack('>I', 12 + len(body)) + bytes(4) + body\n"
	"    return r[:8] + struct.pack('>I', zlib.crc32(r)) + r[12:]\n"
	"def words(*w): return struct.pack('>%dI' % len(w), *w)\n"
	"def el(t, size, data=b''):\n"
	"    n = (size.bit_length() + 7) // 8\n"
	"    return bytes([n << 5 | t]) + (size.to_bytes(n, 'big') if n else b'') + data\n"
	"def track(key, cyl, head, density, index, blocks, size=1):\n"
	"    desc = b''; streams = b''; base = 32 * len(blocks) + 16\n"
	"    for cells, stream, gap, mode, gapdesc in blocks:\n"
	"        doff = base + len(streams); streams += stream\n"
	"        goff = base + len(streams); streams += gapdesc\n"
	"        desc += words(cells, gap, goff, 0, 0, mode, 0x4e, doff)\n"
	"        payload = desc\n"
	"    payload = desc + words(0, 0, 0, 0x55) + streams\n"
	"    imge = rec(b'IMGE', words(cyl, head, density, 0, 0, 0, index, 0, 0, size, len(blocks), 0, 0, key, 0, 0, 0))\n"
	"    data = rec(b'DATA', words(len(payload), 0, zlib.crc32(payload), key)) + payload\n"
	"    return imge + data\n"
	"coded = el(2, 4, b'\\x44\\x89\\x4e\\x4e') + b'\\x00'\n"
	"raw = el(1, 2, b'\\x92\\x49') + el(5, 2) + b'\\x00'\n"
	"fwd = el(1, 10) + el(2, 8, b'\\x4e') + b'\\x00'\n"
	"bwd = el(2, 8, b'\\x00') + el(1, 8) + el(2, 16, b'\\x44\\x89') + b'\\x00'\n"
	"def block(i):\n"
	"    mode = i % 4\n"
	"    gd = {0: b'', 1: fwd, 2: bwd, 3: fwd + bwd}[mode]\n"
	"    return (64 if i % 2 == 0 else 48, coded if i % 2 == 0 else raw, 101 + i, mode, gd)\n"
	"f = rec(b'CAPS', b'') + rec(b'INFO', words(1, 0, 0, 0, 0, 0, 0, 83, 0, 1, *([0] * 11)))\n"
	"f += track(0, 0, 0, 2, 0, [(64, coded, 1001, 0, b'')])\n"
	"f += track(1, 0, 1, 2, 30, [(64, coded, 40, 0, b'')])\n"
	"for d in range(3, 10):\n"
	"    f += track(d - 1, d, d % 2, d, 7 * d, [block(i) for i in range(7)])\n"
	"f += track(9, 20, 0, 2, 0, [(64, coded, 100, 3, fwd + bwd)], 0)\n"
	"f += track(10, 21, 1, 2, 0, [(64, coded, 9, 2, el(2, 8, b'\\xff') + b'\\x00')])\n"
	"if case == 'flip': f = f[:200] + bytes([f[200] ^ 1]) + f[201:]\n"
	"if case == 'trailing': f += b'\\x00'\n"
	"if case == 'key1001': f += track(1001, 30, 0, 2, 0, [(64, coded, 1001, 0, b'')])\n"
	"if case == 'key500': f += track(500, 30, 0, 2, 0, [(64, coded, 1001, 0, b'')])\n"
	"if case == 'imge_only': f += rec(b'IMGE', words(31, 0, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 600, 0, 0, 0))\n"
	"if case == 'outside': f += track(11, 83, 0, 2, 0, [(64, coded, 1001, 0, b'')])\n"
	"if case == 'density1': f += track(11, 30, 0, 1, 0, [(64, coded, 1001, 0, b'')])\n"
	"if case == 'index_at_n': f += track(11, 30, 0, 2, 1065, [(64, coded, 1001, 0, b'')])\n"
	"open(out, 'wb').write(f)\n"
	"print(zlib.crc32(b'CAPS' + bytes([0, 0, 0, 12, 0, 0, 0, 0])) == 0x1cd573ba)\n";

// Writes one case and loads it, returning the result so that callers can also expect a failure.
// Identify must give 100 even for a spoiled case, since each change lies beyond the leading CAPS
// record. The printed True confirms that record's CRC, 0x1cd573ba.
bool load_case(vexo_test::temp_dir &dir, const std::string &name, floppy_image &image)
{
	floppy_test::written_file file = floppy_test::run_writer(dir.path(), WRITER, name);
	EXPECT_EQ("True\n", file.output);
	floppy_test::memory_io io(std::move(file.bytes));
	ipf_format format;
	EXPECT_EQ(100, format.identify(&io.io, 0));
	return format.load(&io.io, floppy_image::FORM_35, &image);
}

TEST(IpfFormat, FilesLoadOrFailWhole)
{
	vexo_test::temp_dir dir;
	floppy_image image(84, 2, floppy_image::FORM_35);
	ASSERT_TRUE(load_case(dir, "good", image));
	EXPECT_EQ(floppy_image::DSDD, image.get_variant());
	// The writer puts the track of density d on cylinder d, head d % 2, with seven blocks that run
	// through all four gap modes and alternate coded data with raw and weak data.
	for (int d = 3; d < 10; ++d)
		EXPECT_FALSE(image.get_track_cells(d, d % 2).empty()) << d;
	EXPECT_TRUE(image.get_track_cells(20, 0).empty());   // track size 0
	EXPECT_FALSE(image.get_track_cells(21, 1).empty());  // a gap below 8 counts as none

	// one block of 64 + 1,001 cells: the splice at the gap's middle, s = 0
	const u64 n0 = 64 + 1001;
	// The block has 64 data cells and a gap of 1,001 that splits after 500, so the splice is at
	// cell 564 of 1,065, scaled to the units of a revolution.
	EXPECT_EQ(u32(((64 + 500) * u64(floppy_image::REVOLUTION_UNITS)) / n0), image.get_write_splice(0, 0));
	// s = 30, gap of 40 whose index position of 10 is too close: split at
	// 20, the splice at s + G = 30 + 84 = 114, past N = 104: cell 10
	EXPECT_EQ(u32((10 * u64(floppy_image::REVOLUTION_UNITS)) / 104), image.get_write_splice(0, 1));

	// a cylinder beyond the drive is skipped
	struct { const char *name; bool ok; } cases[] = {
		{ "flip", false }, { "trailing", false }, { "key1001", false }, { "key500", true },
		{ "imge_only", false }, { "outside", true }, { "density1", false }, { "index_at_n", false },
	};
	// The flipped byte 200 follows CAPS (12 bytes), INFO (96), IMGE (80) and the 12-byte head of
	// the first DATA record, so it breaks that record's CRC. In index_at_n the index is 1065, one
	// past the last of the 64 + 1,001 cells, and in imge_only a track description has no data
	// record.
	for (const auto &c : cases)
	{
		// With 80 tracks, cylinder 83 of the outside case is beyond the drive, while the other
		// cases stay within it.
		floppy_image other(80, 2, floppy_image::FORM_35);
		EXPECT_EQ(c.ok, load_case(dir, c.name, other)) << c.name;
	}

	ipf_format format;
	// The record has the right type and length, but its CRC ends in 0xbb where the right one ends
	// in 0xba.
	floppy_test::memory_io empty(std::vector<u8>{ 'C', 'A', 'P', 'S', 0, 0, 0, 12, 0x1c, 0xd5, 0x73, 0xbb });
	EXPECT_EQ(0, format.identify(&empty.io, 0));
	ASSERT_NE(nullptr, format.get_index(3));
	// The table grows to hold the highest key asked for: key 3 makes 4 entries and key 500 makes
	// 501. The mark set here must survive that growth, and the entry is fetched anew afterwards
	// instead of through an old pointer.
	format.get_index(3)->cylinder = 9;
	EXPECT_EQ(4U, format.track_count());
	ASSERT_NE(nullptr, format.get_index(500));
	EXPECT_EQ(501U, format.track_count());
	EXPECT_EQ(9U, format.get_index(3)->cylinder);
	EXPECT_EQ(nullptr, format.get_index(1001));
}

TEST(IpfFormat, DataElementsAndGaps)
{
	ipf_format format;
	std::vector<u32> cells(1100, 0);
	// Carries the last data bit from one call to the next, because an MFM clock bit is set only
	// between two zero data bits.
	bool context = false;

	// The first byte holds the width of the size field in its top three bits and the element type
	// below: 0x22 is type 2 with a one-byte size. One coded byte makes 16 cells. With the context
	// false, the leading 0 of 0x4e gets a clock bit, so the cells start 1 0.
	const u8 coded[] = { 0x22, 0x01, 0x4e, 0x00 };
	ASSERT_TRUE(format.generate_block_data(coded, coded + sizeof(coded), cells, 0, 16, context));
	EXPECT_EQ((std::vector<u32>{ M1, M0, M0, M1, M0, M0, M1, M0, M0, M1, M0, M1, M0, M1, M0, M0 }), std::vector<u32>(cells.begin(), cells.begin() + 16));
	EXPECT_FALSE(context);
	EXPECT_FALSE(format.generate_block_data(coded, coded + sizeof(coded), cells, 0, 17, context));   // one cell short
	EXPECT_FALSE(format.generate_block_data(coded, coded + 3, cells, 0, 16, context));                // no end

	// Two weak bytes at 16 cells each fill the 32 cells from 100 to 132 exactly.
	const u8 weak[] = { 0x25, 0x02, 0x00 };
	ASSERT_TRUE(format.generate_block_data(weak, weak + sizeof(weak), cells, 100, 132, context));
	EXPECT_EQ(std::vector<u32>(32, MN), std::vector<u32>(cells.begin() + 100, cells.begin() + 132));

	// mode 0, 1,001 cells and no index position: 500 + one MG_0 + 500, the
	// last pattern ending on the last cell
	std::fill(cells.begin(), cells.end(), 0);
	u32 split = 0;
	context = false;
	ASSERT_TRUE(format.generate_block_gap(0, 1001, 0x4e, split, -1, nullptr, nullptr, cells, 0, context));
	EXPECT_EQ(500U, split);
	EXPECT_EQ(M0, cells[500]);
	std::string tail;
	// The last 16 cells are one whole pattern byte, with clock and data cells in turn, which shows
	// that the second half is aligned to the end of the gap and not to its middle.
	for (u32 i = 1001 - 16; i < 1001; ++i)
		tail += (cells[i] == M1) ? '1' : '0';
	EXPECT_EQ("1001001001010100", tail);   // 0x4E: data cells 0 1 0 0 1 1 1 0

	// mode 3: forward 20 cells, backward 30, gap of 100: split at 45
	const u8 mode3[] = { 0x21, 10, 0x22, 8, 0x4e, 0x00, 0x21, 15, 0x22, 8, 0x00, 0x00 };
	std::fill(cells.begin(), cells.end(), 0);
	// The two descriptions take 20 + 30 = 50 of the 100 cells. The 50 to spare are shared equally,
	// so the forward part ends at 20 + 25 = 45.
	ASSERT_TRUE(format.generate_block_gap(3, 100, 0, split, -1, mode3, mode3 + sizeof(mode3), cells, 0, context));
	EXPECT_EQ(45U, split);
	// The cells were zeroed before the call, so a zero left here would be a cell that neither part
	// filled.
	EXPECT_TRUE(std::none_of(cells.begin(), cells.begin() + 100, [] (u32 c) { return c == 0; }));

	// one length of 10 bits and a sample stretch to 50 cells either way
	const u8 stretch[] = { 0x21, 10, 0x22, 8, 0x4e, 0x00 };
	for (const bool forward : { true, false })
	{
		// The call moves this pointer, so each direction starts again from the first element.
		const u8 *p = stretch;
		std::fill(cells.begin(), cells.end(), 0);
		ASSERT_TRUE(format.generate_gap_from_description(p, stretch + sizeof(stretch), cells, 0, 50, forward, context)) << forward;
		// The pointer must end just past the closing zero byte, because in mode 3 the backward
		// description follows the forward one directly.
		EXPECT_EQ(stretch + sizeof(stretch), p);
		EXPECT_TRUE(std::none_of(cells.begin(), cells.begin() + 50, [] (u32 c) { return c == 0; })) << forward;
	}
	const u8 *p = stretch;
	EXPECT_FALSE(format.generate_gap_from_description(p, stretch + sizeof(stretch), cells, 0, 19, true, context));   // 20 > 19

	// A size field of width 0 means a sample of no bits, which cannot fill ten cells however often
	// it is repeated, so the gap is refused.
	const u8 empty_sample[] = { 0x02, 0x00 };
	p = empty_sample;
	EXPECT_FALSE(format.generate_gap_from_description(p, empty_sample + sizeof(empty_sample), cells, 0, 10, true, context));
}

TEST(IpfFormat, DensityFourEndsTheLastGapAt1990)
{
	ipf_format format;
	// one block of 16 data and 20 gap cells
	std::vector<u8> area(32, 0);
	// The descriptor's numbers are big-endian 32-bit words, so byte 3 is the low byte of the data
	// length and byte 7 that of the gap length. Their sum, 36, is the track size set below.
	area[3] = 16;
	area[7] = 20;
	ipf_format::track_info t{};
	t.type = 4;
	t.block_count = 1;
	t.size_cells = 36;
	t.data = area.data();
	t.data_size = u32(area.size());
	std::vector<u32> cells(36, M0);
	// The two lists give the cells where each block's data and gap start. Data cells get 1890 and
	// the gap gets 1990 up to the last cell, each value combined with the cell's existing mark.
	ASSERT_TRUE(format.generate_timings(&t, cells, { 0 }, { 16 }));
	EXPECT_EQ(M0 | 1890, cells[0]);
	EXPECT_EQ(M0 | 1990, cells[16]);
	EXPECT_EQ(M0 | 1990, cells[35]);
	// Type 1 has no timings here, in line with the density1 file that fails to load.
	t.type = 1;
	EXPECT_FALSE(format.generate_timings(&t, cells, { 0 }, { 16 }));
}

} // namespace ipf_test
