// The track description language and its ready-made Amiga and Atari ST
// layouts, read back through the flux cells, the PLL, the IBM extractors and
// python3 decoders of their own.
#include "flopimg.h"

#include "floppy_test_support.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace desc_test {

using fmt = floppy_image_format_t;

using floppy_test::track_bits;

// the data bits (every second cell from the second) of n bits from cell at
u32 data_bits(const std::string &bits, std::size_t at, int n)
{
	// An MFM data bit follows its clock cell, so n bits span 2n cells and a byte takes 16. The
	// first bit read ends up highest. The index is not bounds-checked, so at + 2n must stay within
	// the string.
	u32 value = 0;
	for (int i = 0; i < n; ++i)
		value = (value << 1) | u32(bits[at + (2 * i) + 1] == '1');
	return value;
}

// Reads n cells as they lie, clocks included, with the first cell highest; n is at most 32, the
// width of the result.
u32 raw_bits(const std::string &bits, std::size_t at, int n)
{
	u32 value = 0;
	for (int i = 0; i < n; ++i)
		value = (value << 1) | u32(bits[at + i] == '1');
	return value;
}

void write_text(const std::string &path, const std::string &text)
{
	// The temporary stream is flushed and closed when this statement ends, so a command started
	// next reads the whole file.
	std::ofstream(path, std::ios::binary) << text;
}

// Returns what the script prints. Its error stream is joined in, so a Python traceback shows up in
// the failed comparison. Each call overwrites check.py in the test's directory.
std::string python(vexo_test::temp_dir &dir, const std::string &script, const std::string &argument)
{
	write_text(dir.path() + "/check.py", script);
	return vexo_test::run_command("python3 " + vexo_test::quote(dir.path() + "/check.py") + " " + vexo_test::quote(argument) + " 2>&1");
}

// runs a description with a padding MFM byte first, so that a first cell
// the level conversion may invert lies outside what the checks read
std::string run(std::vector<fmt::desc_e> desc, const std::vector<fmt::desc_s> &sectors, int track = 0, int head = 0)
{
	// This byte makes 16 cells, which the substr at the end takes off again, so callers count
	// cells from the start of their own entries. They also leave out DESC_END, added below.
	desc.insert(desc.begin(), { fmt::MFM_BYTE, 0x00, 1 });
	desc.push_back({ fmt::DESC_END, 0, 0 });
	// the size is whatever the description writes: a first run finds it
	floppy_test::plain_format format;
	floppy_image image(84, 2, floppy_image::FORM_35);
	// Sizes are in cells. The padding alone writes 16, so an expected size of 0 cannot match, and
	// the first run throws with the real count in its text.
	int size = 0;
	try
	{
		format.generate_track(desc.data(), track, head, sectors.data(), int(sectors.size()), 0, &image);
	}
	catch (const floppy_format_error &error)
	{
		EXPECT_EQ(1, std::sscanf(error.what(), "Wrong track size in generate_track, expected 0, got %d\n", &size)) << error.what();
	}
	// With the count now known, the same description is accepted and reaches the image. If the
	// message could not be parsed, size is still 0 and the error leaves run, failing the test.
	format.generate_track(desc.data(), track, head, sectors.data(), int(sectors.size()), size, &image);
	return track_bits(image, track, head, size).substr(16);
}

TEST(FloppyTrackDescription, SectorOrderWalksInterleaveAndSkew)
{
	// Each order lists the sector index found at positions 0, 1, 2 and on. Interleave 1 puts
	// consecutive sectors two places apart: with 11 sectors, sector 6 would land on place 12,
	// which wraps to 1. Skew 1 at th 2 turns the track by two places, so place 0 holds 0 - 2,
	// wrapped to 7 of 9.
	struct { int interleave, skew, total, th; std::vector<int> order; } cases[] = {
		{ 1, 0, 11, 0, { 0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5 } },
		{ 0, 0, 9, 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
		{ 0, 1, 9, 2, { 7, 8, 0, 1, 2, 3, 4, 5, 6 } },
	};
	for (const auto &c : cases)
	{
		std::vector<int> order;
		for (int num = 0; num < c.total; ++num)
			order.push_back(fmt::calc_sector_index(num, c.interleave, c.skew, c.total, c.th));
		EXPECT_EQ(c.order, order) << c.interleave << " " << c.skew;
	}
	// A step of two places shares a factor with 10: it would come back to place 0 after five
	// sectors and leave the odd places unfilled, so an error is due.
	try
	{
		fmt::calc_sector_index(1, 1, 0, 10, 0);
		ADD_FAILURE() << "no error";
	}
	catch (const floppy_format_error &error)
	{
		EXPECT_STREQ("Format error: interleave 1 not appropriate for 10 sectors per track\n", error.what());
	}
}

TEST(FloppyTrackDescription, LoopsOverTheTableAndWritesEachSectorsNumber)
{
	// The loops write sector numbers alone, so size 0 and null data are enough. Numbers from 0x10
	// up keep the number written apart from the table index.
	std::vector<fmt::desc_s> sectors;
	for (int i = 0; i < 9; ++i)
		sectors.push_back({ 0, nullptr, u8(0x10 + i), 0 });
	// A loop end of -1 runs to the last sector of the table, here index 8, as the nine bytes
	// asserted below show.
	const std::string plain = run({ { fmt::SECTOR_LOOP_BEGIN, 0, -1 }, { fmt::SECTOR_NUM_MFM, 0, 0 }, { fmt::SECTOR_LOOP_NEXT, 0, 0 } }, sectors);
	// Interleave 0 and skew 1, on track 1 head 0, give the order that the th 2 case above expects.
	const std::string skewed = run({ { fmt::SECTOR_ORDER, 0, 1 }, { fmt::SECTOR_LOOP_BEGIN, 0, 8 }, { fmt::SECTOR_NUM_MFM, 0, 0 }, { fmt::SECTOR_LOOP_NEXT, 0, 0 } }, sectors, 1, 0);
	ASSERT_EQ(9U * 16, plain.size());
	ASSERT_EQ(9U * 16, skewed.size());
	const int skewed_order[] = { 7, 8, 0, 1, 2, 3, 4, 5, 6 };
	for (int i = 0; i < 9; ++i)
	{
		EXPECT_EQ(u32(0x10 + i), data_bits(plain, std::size_t(16 * i), 8));
		EXPECT_EQ(u32(0x10 + skewed_order[i]), data_bits(skewed, std::size_t(16 * i), 8));
	}
}

TEST(FloppyTrackDescription, ChecksumsSizeCodesAndPayloadSums)
{
	const u8 sum_a[] = { 0xff, 0x02 };
	const u8 sum_b[] = { 0xff, 0x02, 0x03 };
	const std::vector<u8> big(300, 0);
	const std::vector<fmt::desc_s> sectors = {
		{ 2, sum_a, 1, 0 }, { 3, sum_b, 2, 0 }, { 300, big.data(), 3, 0 }, { 0, nullptr, 4, 0 }
	};

	// the CCITT CRC of an empty range, as MFM and as FM cells
	EXPECT_EQ(0xffffU, data_bits(run({ { fmt::CRC_BEGIN_CCITT, 0, 0 }, { fmt::CRC_FINISH, 0, 0 }, { fmt::CRC_PLACE, 0, 0 } }, sectors), 0, 16));
	// With nothing between begin and finish, the CRC keeps its starting value of 0xffff.
	const std::string fm = run({ { fmt::CRC_BEGIN_CCITT_FM, 3, 0 }, { fmt::CRC_FINISH, 3, 0 }, { fmt::CRC_PLACE, 3, 0 } }, sectors);
	EXPECT_EQ(0xffffU, data_bits(fm, 0, 16));
	EXPECT_EQ(0xffffU, raw_bits(fm, 0, 32) >> 16);   // FM clocks all ones

	// a slot no CRC_BEGIN names reserves no cells
	EXPECT_EQ(16U, run({ { fmt::CRC_PLACE, 7, 0 }, { fmt::MFM_BYTE, 0x55, 1 } }, sectors).size());

	// The IBM size code n stands for 128 << n bytes. Sector 2 has 300 bytes, more than the 256 of
	// code 1, so the code is rounded up to 2.
	EXPECT_EQ(2U, data_bits(run({ { fmt::SECTOR_LOOP_BEGIN, 2, 2 }, { fmt::SIZE_CODE_MFM, 0, 0 }, { fmt::SECTOR_LOOP_NEXT, 0, 0 } }, sectors), 0, 8));

	const std::string a = run({ { fmt::PAYLOAD_MFM_SUM8, 0, 0 } }, sectors);
	const std::string b = run({ { fmt::PAYLOAD_MFM_SUM8, 1, 0 } }, sectors);
	ASSERT_EQ(48U, a.size());
	ASSERT_EQ(64U, b.size());
	// The sum follows the data, at cell 32 after two bytes and 48 after three. A carry joins the
	// next addition, and one from the last byte is dropped: ff + 02 leaves 01 with a carry, which
	// is the result for a; in b, 01 + 03 + 1 gives 05.
	EXPECT_EQ(0x01U, data_bits(a, 32, 8));
	EXPECT_EQ(0x05U, data_bits(b, 48, 8));

	// Entry 3 of the table is empty, so these 32 cells are what the payload writes even without
	// data.
	EXPECT_EQ(0x96969696U, raw_bits(run({ { fmt::PAYLOAD_GCR6_MAC, 3, 0 } }, sectors), 0, 32));
}

TEST(FloppyTrackDescription, ClockFixFollowsTheNextDataEntry)
{
	// An MFM clock cell is set only between two 0 data bits, so the first clock after a CRC
	// depends on the CRC's last bit, known only once it is computed. Encoded data that follows
	// therefore needs the fix; raw cells bring their own clocks, and at the end nothing follows.
	// These tables go straight to collect_crcs, so each has its own DESC_END.
	struct { const char *what; std::vector<fmt::desc_e> desc; bool fix; } cases[] = {
		{ "a CCITT place next", { { fmt::CRC_BEGIN_CCITT, 0, 0 }, { fmt::CRC_BEGIN_CCITT, 1, 0 }, { fmt::CRC_PLACE, 0, 0 }, { fmt::CRC_PLACE, 1, 0 }, { fmt::DESC_END, 0, 0 } }, true },
		{ "the end next", { { fmt::CRC_BEGIN_CCITT, 0, 0 }, { fmt::CRC_PLACE, 0, 0 }, { fmt::DESC_END, 0, 0 } }, false },
		{ "a loop step, then MFM", { { fmt::CRC_BEGIN_CCITT, 0, 0 }, { fmt::CRC_PLACE, 0, 0 }, { fmt::SECTOR_LOOP_NEXT, 0, 0 }, { fmt::MFM_BYTE, 0, 1 }, { fmt::DESC_END, 0, 0 } }, true },
		{ "raw bits next", { { fmt::CRC_BEGIN_CCITT, 0, 0 }, { fmt::CRC_PLACE, 0, 0 }, { fmt::RAW_WORD, 0x4489, 1 }, { fmt::DESC_END, 0, 0 } }, false },
	};
	floppy_test::plain_format format;
	for (const auto &c : cases)
	{
		fmt::gen_crc_info crcs[fmt::CRC_SLOT_COUNT];
		format.collect_crcs(c.desc.data(), crcs);
		EXPECT_EQ(c.fix, crcs[0].clock_fix) << c.what;
		// Collecting only scans the description; no place in the track has been reached yet.
		EXPECT_EQ(-1, crcs[0].write_pos) << c.what;
	}
}

TEST(FloppyTrackDescription, WrongSizesAndUnknownCodes)
{
	floppy_test::plain_format format;
	floppy_image image(84, 2, floppy_image::FORM_35);
	// Ten MFM bytes make 160 cells. The unknown code 99 adds none and does not stop the run, so
	// the size error still comes after it.
	const fmt::desc_e desc[] = { { fmt::MFM_BYTE, 0x4e, 10 }, { 99, 1, 2 }, { fmt::DESC_END, 0, 0 } };
	testing::internal::CaptureStdout();
	try
	{
		format.generate_track(desc, 0, 0, nullptr, 0, 100, &image);
		ADD_FAILURE() << "no error";
	}
	catch (const floppy_format_error &error)
	{
		EXPECT_STREQ("Wrong track size in generate_track, expected 100, got 160\n", error.what());
	}
	// The line gives the entry's code, its two parameters and, in brackets, its index in the
	// table.
	EXPECT_EQ("99.1.2 (1) unhandled\n", testing::internal::GetCapturedStdout());
	// The size is checked before the image is touched, so a refused track leaves no cells.
	EXPECT_TRUE(image.get_track_cells(0, 0).empty());
}

TEST(FloppyTrackDescription, AmigaTracksCarryTheirChecksums)
{
	vexo_test::temp_dir dir;
	std::vector<u8> data(22 * 512);
	// i * 7 alone repeats every 256 bytes and would make all sectors equal. The sector number, i
	// >> 9, is mixed in to tell them apart: the first byte of sector 3 is 3.
	for (std::size_t i = 0; i < data.size(); ++i)
		data[i] = u8((i * 7) ^ (i >> 9));
	std::vector<fmt::desc_s> sectors;
	for (int i = 0; i < 22; ++i)
		sectors.push_back({ 512, data.data() + (512 * i), u8(i), 0 });

	// Each Amiga longword is stored as its odd bits, then its even bits, 32 cells each; the mask
	// drops the clocks. After the two sync words come ten raw longwords under the header checksum,
	// that checksum, the data checksum, and 256 raw longwords for 512 bytes. A mismatch adds "
	// bad" to the sector's fields.
	const std::string script =
		"import sys\n"
		"b = open(sys.argv[1]).read().strip()\n"
		"M = 0x55555555\n"
		"def raw(p): return int(b[p:p + 32], 2)\n"
		"def dec(p, q): return ((raw(p) & M) << 1) | (raw(q) & M)\n"
		"def xor(p, n):\n"
		"    x = 0\n"
		"    for i in range(n): x ^= raw(p + 32 * i)\n"
		"    return x & M\n"
		"sync = '0100010010001001' * 2\n"
		"p = b.find(sync)\n"
		"out = []\n"
		"while p >= 0:\n"
		"    s = p + 32\n"
		"    info = dec(s, s + 32)\n"
		"    hok = dec(s + 320, s + 352) == xor(s, 10)\n"
		"    dok = dec(s + 384, s + 416) == xor(s + 448, 256)\n"
		"    out.append('%d.%d.%d.%d%s' % (info >> 24, (info >> 16) & 255, (info >> 8) & 255, info & 255, '' if hok and dok else ' bad'))\n"
		"    p = b.find(sync, p + 64)\n"
		"print(len(b), ' '.join(out))\n";

	floppy_test::plain_format format;
	floppy_image image(84, 2, floppy_image::FORM_35);
	format.generate_track(fmt::amiga_11, 3, 1, sectors.data(), 11, 100'000, &image);
	write_text(dir.path() + "/t11", track_bits(image, 3, 1, 100'000));
	// The fields are the format byte 255, the track as 3 * 2 + 1 = 7, the sector number and the
	// sectors left before the gap, from 11 down to 1.
	std::string expected = "100000";
	for (int i = 0; i < 11; ++i)
		expected += " 255.7." + std::to_string(i) + "." + std::to_string(11 - i);
	EXPECT_EQ(expected + "\n", python(dir, script, dir.path() + "/t11"));

	format.generate_track(fmt::amiga_22, 0, 0, sectors.data(), 22, 200'000, &image);
	write_text(dir.path() + "/t22", track_bits(image, 0, 0, 200'000));
	const std::string out = python(dir, script, dir.path() + "/t22");
	// rfind from position 0 can match only at the start, so this compares the cell count and the
	// first sector's fields; the next check covers the checksums of all sectors found.
	EXPECT_EQ(0U, out.rfind("200000 255.0.0.11 ", 0)) << out;
	EXPECT_EQ(std::string::npos, out.find("bad")) << out;
}

TEST(FloppyTrackDescription, AtariStLayoutsAreChosenByPosition)
{
	// For ten sectors the layout follows track * heads + head, modulo 10: track 3 head 1 gives 7,
	// while track 5 head 0 gives 10 and so 0 again. Sector counts of 8 and 12 have no layout and
	// return null.
	EXPECT_EQ(fmt::atari_st_fcp_10_7, fmt::atari_st_fcp_get_desc(3, 1, 2, 10));
	EXPECT_EQ(fmt::atari_st_fcp_10_0, fmt::atari_st_fcp_get_desc(0, 0, 2, 10));
	EXPECT_EQ(fmt::atari_st_fcp_10_0, fmt::atari_st_fcp_get_desc(5, 0, 2, 10));
	EXPECT_EQ(fmt::atari_st_fcp_9, fmt::atari_st_fcp_get_desc(40, 1, 2, 9));
	EXPECT_EQ(fmt::atari_st_fcp_11, fmt::atari_st_fcp_get_desc(7, 0, 1, 11));
	EXPECT_EQ(nullptr, fmt::atari_st_fcp_get_desc(0, 0, 2, 8));
	EXPECT_EQ(nullptr, fmt::atari_st_fcp_get_desc(0, 0, 2, 12));
}

TEST(FloppyTrackDescription, AtariStTracksReadBackWithTheirCrcs)
{
	vexo_test::temp_dir dir;
	// The script finds each run of three A1 sync marks and checks the CRC over the marks, the kind
	// byte and the body. It prints the sector ids in track order, the number of data fields and
	// the number of bad CRCs.
	const std::string script =
		"import sys, binascii\n"
		"b = open(sys.argv[1], 'rb').read()\n"
		"bits = ''.join(format(x, '08b') for x in b)\n"
		"mark = '0100010010001001' * 3\n"
		"def byte(p): return int(bits[p + 1:p + 16:2], 2)\n"
		"ids = []; data = 0; bad = 0; p = bits.find(mark)\n"
		"while p >= 0:\n"
		"    q = p + 48; kind = byte(q)\n"
		"    n = 4 if kind == 0xfe else 512\n"
		"    body = bytes(byte(q + 16 * i) for i in range(1 + n))\n"
		"    crc = byte(q + 16 * (1 + n)) << 8 | byte(q + 16 * (2 + n))\n"
		"    if binascii.crc_hqx(b'\\xa1\\xa1\\xa1' + body, 0xffff) != crc: bad += 1\n"
		"    if kind == 0xfe: ids.append(body[3])\n"
		"    else: data += 1\n"
		"    p = bits.find(mark, p + 48)\n"
		"print(' '.join('%x' % i for i in ids), data, bad)\n";

	std::vector<u8> bytes(11 * 512);
	// Mixing in i >> 8 makes each 256-byte block differ, so a sector read back in another's place
	// fails the memcmp.
	for (std::size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = u8(i ^ (i >> 8) ^ 0x5a);
	// The id 42 is a header with no data field of its own: the first row has eleven ids but nine
	// data fields.
	struct { int count, track, head; const char *ids; } cases[] = {
		{ 9, 2, 1, "42 1 2 3 4 5 6 7 8 9 42 9 0\n" },
		{ 10, 3, 1, "4 5 6 7 8 9 a 42 1 2 3 10 0\n" },   // position 7: counts 3 to 9 first
		{ 10, 5, 0, "42 1 2 3 4 5 6 7 8 9 a 10 0\n" },
		{ 11, 0, 0, "1 7 2 8 3 9 4 a 5 b 6 11 0\n" },
	};
	floppy_test::plain_format format;
	for (const auto &c : cases)
	{
		std::vector<fmt::desc_s> sectors;
		for (int i = 0; i < c.count; ++i)
			sectors.push_back({ 512, bytes.data() + (512 * i), u8(i + 1), 0 });
		floppy_image image(84, 2, floppy_image::FORM_35);
		format.generate_track(fmt::atari_st_fcp_get_desc(c.track, c.head, 2, c.count), c.track, c.head, sectors.data(), c.count, 100'000, &image);

		std::vector<u8> stream(20'000);
		int size = 0;
		// 100,000 cells of 2000 ns make 200 ms, one turn at 300 rpm. The size comes back in bits,
		// about 12,500 bytes, well within the buffer.
		fmt::generate_bitstream_from_track(c.track, c.head, 2000, stream.data(), stream.size(), size, &image);
		fmt::desc_xs found[256];
		std::vector<u8> area(12 * 512);
		fmt::extract_sectors_from_bitstream_mfm_pc(stream.data(), size, found, area.data(), int(area.size()));
		for (int i = 0; i < c.count; ++i)
		{
			// Found sectors are indexed by id, which starts at 1, while the table starts at 0. The
			// assert stops the test before memcmp would read through a null pointer.
			ASSERT_NE(nullptr, found[i + 1].data) << c.count << " sector " << (i + 1);
			EXPECT_EQ(c.track, found[i + 1].track);
			EXPECT_EQ(c.head, found[i + 1].head);
			EXPECT_EQ(0, std::memcmp(found[i + 1].data, sectors[i].data, 512)) << c.count << " sector " << (i + 1);
		}
		// The unused tail of the buffer is cut off, so the script sees only whole bytes of the
		// track.
		stream.resize(std::size_t(size / 8));
		std::ofstream(dir.path() + "/stream", std::ios::binary).write(reinterpret_cast<const char *>(stream.data()), std::streamsize(stream.size()));
		EXPECT_EQ(c.ids, python(dir, script, dir.path() + "/stream")) << c.count << " " << c.track;
	}
}

} // namespace desc_test
