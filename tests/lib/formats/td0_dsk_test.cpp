// TD0 images written here, read by libdsk to raw sectors and by both of
// our readers; the rate, drive type and variant rules.
#include "td0_dsk.h"

#include "floppy_test_support.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using floppy_test::memory_io;
using floppy_test::memory_file;
using floppy_test::memory_procs;

// the checks the format's other readers make: polynomial 0xA097 from 0
u16 td0_crc(const u8 *data, std::size_t size)
{
	// The value runs most significant bit first: a byte is folded into the top eight bits and then
	// shifted out through eight steps. Zero bytes of input give 0.
	u16 crc = 0;
	for (std::size_t i = 0; i < size; ++i)
	{
		crc ^= u16(data[i] << 8);
		for (int b = 0; b < 8; ++b)
			crc = u16((crc & 0x8000) ? ((crc << 1) ^ 0xa097) : (crc << 1));
	}
	return crc;
}

// Fields are filled in declaration order by the braced lists below, so reordering them changes the
// images without a compile error. The payload is what follows the method byte, still in its
// encoded form.
struct td0_sector
{
	u8 r, code, method;
	std::vector<u8> payload;
	u8 flags = 0;
};

struct td0_track
{
	// The head byte goes into the track header whole, while the sector ids take just its low bit.
	u8 cylinder, head;
	std::vector<td0_sector> sectors;
};

// Writes a complete image: ten header bytes and their checksum, the tracks in the order given,
// then an end marker. The checksum is stored low byte first, which brings the header to 12 bytes.
std::vector<u8> td0_image(const std::vector<td0_track> &tracks, u8 rate, u8 drive, u8 sides)
{
	std::vector<u8> file = { 'T', 'D', 0, 0, 0x15, rate, drive, 0, 0, sides };
	const u16 crc = td0_crc(file.data(), file.size());
	file.push_back(u8(crc));
	file.push_back(u8(crc >> 8));
	for (const td0_track &t : tracks)
	{
		// The count comes from the list itself, so header and sectors cannot disagree. Of the
		// track checksum, one byte is stored, the low one.
		const u8 header[3] = { u8(t.sectors.size()), t.cylinder, t.head };
		file.insert(file.end(), header, header + 3);
		file.push_back(u8(td0_crc(header, 3)));
		for (const td0_sector &s : t.sectors)
		{
			// The sixth byte stays 0; checksums are computed for the image header and the track
			// headers alone.
			const u8 id[6] = { t.cylinder, u8(t.head & 1), s.r, s.code, s.flags, 0 };
			file.insert(file.end(), id, id + 6);
			// With either of these flag bits set, a sector is just its id. Writing a length here
			// would make a reader take it for the next sector's id.
			if (s.flags & 0x30)
				continue;
			// The length includes the method byte: 512 plain bytes give 513, written as 1 and then
			// 2.
			const std::size_t length = s.payload.size() + 1;
			file.push_back(u8(length));
			file.push_back(u8(length >> 8));
			file.push_back(s.method);
			file.insert(file.end(), s.payload.begin(), s.payload.end());
		}
	}
	// A sector count of 255 ends the track list, so a real track must have fewer. The three zeros
	// fill up the four bytes of a track header.
	const u8 end[4] = { 255, 0, 0, 0 };
	file.insert(file.end(), end, end + 4);
	return file;
}

// Neighbouring sectors start one value apart, so a sector read from the wrong place shows up:
// track 1, sector index 0 starts at 8. The byte wraps, so the same pattern returns after 32
// tracks.
std::vector<u8> sector_bytes(int track, int sector)
{
	std::vector<u8> b(512);
	for (int i = 0; i < 512; ++i)
		b[i] = u8(track * 8 + sector + i);
	return b;
}

// 40 tracks of 8 sectors; track 0 begins with a method 1 and a method 2 sector
std::vector<u8> td0_disk(u8 rate, u8 drive)
{
	std::vector<td0_track> tracks;
	for (int c = 0; c < 40; ++c)
	{
		td0_track t{ u8(c), 0, {} };
		// Sector ids start at 1 while the pattern index starts at 0. Size code 2 means 128 << 2,
		// or 512 bytes, which the plain payload has to match.
		for (int s = 0; s < 8; ++s)
			t.sectors.push_back(td0_sector{ u8(s + 1), 2, 0, sector_bytes(c, s) });
		tracks.push_back(t);
	}
	// The count is little endian: 100 repeats of a two-byte pattern give 200 bytes, less than the
	// 512 of the sector.
	tracks[0].sectors[0] = td0_sector{ 1, 2, 1, { 100, 0, 0xe5, 0xf6 } };
	// The first block repeats a pattern of 2^2 bytes three times, 12 bytes in all; a block that
	// starts with 0 carries its bytes literally.
	std::vector<u8> runs = { 2, 3, 'A', 'B', 'C', 'D', 0, 255 };
	for (int i = 0; i < 255; ++i)
		runs.push_back(u8(i));
	// 237 makes the sum come out: 12 + 255 + 237 leaves 8 bytes, filled by one 2^3-byte pattern,
	// for 512 in total.
	runs.insert(runs.end(), { 0, 237 });
	for (int i = 0; i < 237; ++i)
		runs.push_back(u8(i));
	runs.insert(runs.end(), { 3, 1, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' });
	tracks[0].sectors[1] = td0_sector{ 2, 2, 2, runs };
	return td0_image(tracks, rate, drive, 1);
}

const FloppyFormat td0_rows[] = {
	{ "td0", "td0", "Teledisk floppy disk image", td0_dsk_identify, td0_dsk_construct, td0_dsk_destruct, nullptr },
	{ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }
};

} // anonymous namespace

TEST(Td0Format, SectorsEqualLibdsksThroughBothReaders)
{
	const std::vector<u8> file = td0_disk(0, 1);
	std::vector<u8> raw;
	// The raw sectors from libdsk are the reference for both readers, so without the tool the
	// whole test is skipped.
	if (vexo_test::have_command("dsktrans"))
	{
		vexo_test::temp_dir dir;
		// The stream is a temporary, closed at the end of this statement, so the file is complete
		// before the tool opens it.
		std::ofstream(dir / "disk.td0", std::ios::binary).write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
		ASSERT_TRUE(vexo_test::run("dsktrans -itype tele -otype raw -format ibm160 " + vexo_test::quote(dir / "disk.td0") + " " + vexo_test::quote(dir / "disk.raw") + " >/dev/null 2>&1").ok());
		std::ifstream in(dir / "disk.raw", std::ios::binary);
		raw.assign(std::istreambuf_iterator<char>(in), {});
	}
	else
		GTEST_SKIP() << "libdsk-utils is not installed";
	// This has to be fatal, because the checks below index into the buffer up to its last sector.
	ASSERT_EQ(40U * 8 * 512, raw.size());
	// method 1: 200 pattern bytes, then zeros; method 2: 2^k-byte patterns
	EXPECT_EQ(0xe5, raw[198]);
	EXPECT_EQ(0xf6, raw[199]);
	EXPECT_EQ(0, raw[200]);
	EXPECT_EQ(0, raw[511]);
	EXPECT_EQ(std::string("abcdefgh"), std::string(raw.begin() + 1024 - 8, raw.begin() + 1024));

	td0_format format;
	floppy_image image(42, 1, floppy_image::FORM_525);
	memory_file legacy_file;
	floppy_image_legacy *legacy = nullptr;
	// A fatal failure inside a helper returns from the helper alone; the wrapper stops this test
	// before it uses a null legacy image.
	ASSERT_NO_FATAL_FAILURE(floppy_test::load_both_ways(format, file, floppy_image::SSDD, image, "td0", td0_rows, legacy_file, legacy));
	EXPECT_EQ(40, floppy_get_tracks_per_disk(legacy));

	std::vector<u8> area(65'536), stream(100'000), track(8 * 512);
	// The result is indexed by the sector number from the id, a byte, hence 256 entries and the s
	// + 1 below.
	floppy_image_format_t::desc_xs sectors[256];
	for (int c = 0; c < 40; ++c)
	{
		SCOPED_TRACE(c);
		int track_size = 0;
		floppy_image_format_t::generate_bitstream_from_track(c, 0, 2'000, stream.data(), stream.size(), track_size, &image);
		floppy_image_format_t::extract_sectors_from_bitstream_mfm_pc(stream.data(), track_size, sectors, area.data(), int(area.size()));
		for (int s = 0; s < 8; ++s)
		{
			ASSERT_NE(nullptr, sectors[s + 1].data);
			EXPECT_EQ(0, std::memcmp(sectors[s + 1].data, &raw[(c * 8 + s) * 512], 512)) << s;
		}
		// One call starting at sector 1 reads eight sectors, so this also covers reading on across
		// sector boundaries.
		ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(legacy, 0, c, 1, 0, track.data(), track.size()));
		EXPECT_EQ(0, std::memcmp(track.data(), &raw[c * 8 * 512], track.size()));
	}
	floppy_close(legacy);
}

TEST(Td0Format, RatesDriveTypesAndVariants)
{
	td0_format format;
	// The form matters as well as the image's bytes: rate 0x02 expects 166,666 cells a revolution
	// in a 5.25-inch image but 200,000 in a 3.5-inch one. In rows that must not load, the last
	// three values go unused.
	struct { u8 rate, drive, sides; u32 form; int last; bool loads; u32 variant; int cells, per_shortest; } const cases[] = {
		{ 0x02, 1, 1, floppy_image::FORM_525, 0, true, floppy_image::SSDD, 166'666, 2 },
		{ 0x02, 1, 1, floppy_image::FORM_35, 0, true, floppy_image::SSDD, 200'000, 2 },
		{ 0x80, 1, 1, floppy_image::FORM_35, 0, true, floppy_image::SSDD, 50'000, 1 },
		{ 0x00, 3, 1, floppy_image::FORM_35, 0, false, 0, 0, 0 },
		{ 0x00, 1, 2, floppy_image::FORM_525, 79, true, floppy_image::DSQD, 100'000, 2 },
		{ 0x00, 5, 1, floppy_image::FORM_525, 0, false, 0, 0, 0 },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << int(c.rate) << "/" << int(c.drive));
		// The second sector has flag 0x10 and no data block, so loading must get past an id with
		// nothing behind it.
		std::vector<td0_track> tracks = { { 0, 0, { { 1, 2, 0, sector_bytes(0, 0) }, { 2, 2, 0, {}, 0x10 } } } };
		// A nonzero last cylinder adds a track on head 1 with nothing between: 79 makes the disk
		// 80 cylinders and two sides, hence DSQD.
		if (c.last)
			tracks.push_back({ u8(c.last), 1, { { 1, 2, 0, sector_bytes(1, 0) } } });
		memory_io io(td0_image(tracks, c.rate, c.drive, c.sides));
		floppy_image image(84, 2, c.form);
		ASSERT_EQ(c.loads, format.load(&io.io, c.form, &image));
		if (!c.loads)
			continue;
		EXPECT_EQ(c.variant, image.get_variant());
		// The tolerance is half a percent, for instance 500 cells in 100,000.
		EXPECT_NEAR(c.cells, floppy_test::revolution_cells(image, 0, 0, c.per_shortest), c.cells / 200.0);
	}

	// The zeros after the letters bring the data to the 12 bytes of a full header, so it is not
	// refused for being short.
	const u8 mixed[][12] = { { 'T', 'd' }, { 't', 'D' } };
	for (const auto &m : mixed)
	{
		memory_io io(std::vector<u8>(m, m + 12));
		EXPECT_EQ(0, format.identify(&io.io, floppy_image::FORM_525));
	}
	// The header is well formed and the end marker follows at once; an image without tracks must
	// still fail to load.
	memory_io empty(td0_image({}, 0, 1, 1));
	floppy_image image(84, 2, floppy_image::FORM_525);
	EXPECT_FALSE(format.load(&empty.io, floppy_image::FORM_525, &image));
}

TEST(Td0Format, CompressedImageGivesThePlainOnesSectors)
{
	if (!vexo_test::have_command("python3"))
		GTEST_SKIP() << "python3 is not installed";
	const std::vector<u8> plain = td0_disk(0, 1);
	vexo_test::temp_dir dir;
	std::ofstream(dir / "plain.td0", std::ios::binary).write(reinterpret_cast<const char *>(plain.data()), std::streamsize(plain.size()));
	ASSERT_TRUE(vexo_test::run("python3 " + vexo_test::quote(std::string(VEXO_FORMATS_TEST_DIR) + "/td0_pack.py") + " " + vexo_test::quote(dir / "plain.td0") + " " + vexo_test::quote(dir / "packed.td0")).ok());
	std::ifstream in(dir / "packed.td0", std::ios::binary);
	const std::vector<u8> packed{ std::istreambuf_iterator<char>(in), {} };
	ASSERT_GT(packed.size(), 12U);
	// Without this a packer that merely copied its input would leave the test comparing two plain
	// images.
	EXPECT_EQ('t', packed[0]);

	// Here libdsk is an extra check; our own readers are compared below even when it is absent.
	if (vexo_test::have_command("dsktrans"))
	{
		ASSERT_TRUE(vexo_test::run("dsktrans -itype tele -otype raw -format ibm160 " + vexo_test::quote(dir / "plain.td0") + " " + vexo_test::quote(dir / "plain.raw") + " >/dev/null 2>&1").ok());
		ASSERT_TRUE(vexo_test::run("dsktrans -itype tele -otype raw -format ibm160 " + vexo_test::quote(dir / "packed.td0") + " " + vexo_test::quote(dir / "packed.raw") + " >/dev/null 2>&1").ok());
		std::ifstream a(dir / "plain.raw", std::ios::binary), b(dir / "packed.raw", std::ios::binary);
		std::vector<u8> from_plain{ std::istreambuf_iterator<char>(a), {} }, from_packed{ std::istreambuf_iterator<char>(b), {} };
		ASSERT_EQ(40U * 8 * 512, from_packed.size());
		// libdsk leaves the tail of a packed image's pattern sector as it was
		std::fill(from_plain.begin() + 200, from_plain.begin() + 512, 0);
		// Both sides are cleared alike, so the first 200 bytes and everything from the second
		// sector on are still compared.
		std::fill(from_packed.begin() + 200, from_packed.begin() + 512, 0);
		EXPECT_EQ(from_plain, from_packed);
	}

	td0_format format;
	memory_io plain_io(plain), packed_io(packed);
	floppy_image a(42, 1, floppy_image::FORM_525), b(42, 1, floppy_image::FORM_525);
	ASSERT_TRUE(format.load(&plain_io.io, floppy_image::FORM_525, &a));
	ASSERT_TRUE(format.load(&packed_io.io, floppy_image::FORM_525, &b));
	// Comparing the cells covers gaps and ids too, not just sector contents.
	for (int c = 0; c < 40; ++c)
		EXPECT_EQ(a.get_track_cells(c, 0), b.get_track_cells(c, 0)) << c;

	memory_file plain_file, packed_file;
	plain_file.bytes = plain;
	packed_file.bytes = packed;
	floppy_image_legacy *pl = nullptr, *pk = nullptr;
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&plain_file, &memory_procs, "td0", td0_rows, 0, &pl));
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&packed_file, &memory_procs, "td0", td0_rows, 0, &pk));
	std::vector<u8> x(8 * 512), y(8 * 512);
	// The step of 13 visits tracks 0, 13, 26 and 39, which takes in both ends of the disk.
	for (int c = 0; c < 40; c += 13)
	{
		ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(pl, 0, c, 1, 0, x.data(), x.size()));
		ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(pk, 0, c, 1, 0, y.data(), y.size()));
		EXPECT_EQ(x, y);
	}
	floppy_close(pl);
	floppy_close(pk);
}
