// CopyQM images written here: libdsk reads them to the same sectors as both
// of our readers; the density table, short streams and the numbering base.
#include "cqm_dsk.h"

#include "floppy_test_support.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using floppy_test::memory_io;
using floppy_test::memory_file;
using floppy_test::memory_procs;

// The tests fill this by position, so a new member belongs at the end.
struct cqm_shape
{
	int tracks, heads, sectors;
	u16 sector_size = 512;
	u8 density = 0;
	u8 base = 0;
};

// the disk as runs: each sector's first half copied, its second half one
// repeated byte; cut keeps that many bytes of the stream
std::vector<u8> cqm_image(const cqm_shape &d, std::vector<u8> *disk, std::size_t cut = ~std::size_t(0))
{
	// The header is 133 bytes, the last of them, 0x84, being the checksum. Numbers of two bytes
	// have the lower one first: a sector size of 512 is 00 02.
	std::vector<u8> file(133, 0);
	file[0] = 'C'; file[1] = 'Q'; file[2] = 0x14;
	file[3] = u8(d.sector_size); file[4] = u8(d.sector_size >> 8);
	const u32 total = u32(d.tracks * d.heads * d.sectors);
	file[0x0b] = u8(total); file[0x0c] = u8(total >> 8);
	file[0x10] = u8(d.sectors);
	file[0x12] = u8(d.heads);
	file[0x59] = d.density;
	file[0x5a] = u8(d.tracks);
	file[0x5b] = u8(d.tracks);
	file[0x71] = d.base;
	// Bytes 0 to 0x83 are added up and the negative of the sum is stored, so the whole header adds
	// up to 0 modulo 256. The fields must be set before this.
	u8 sum = 0;
	for (int i = 0; i < 0x84; ++i)
		sum = u8(sum + file[i]);
	file[0x84] = u8(-sum);

	std::vector<u8> stream;
	// Callers pass the same vector again for another image.
	disk->clear();
	const int half = d.sector_size / 2;
	for (u32 s = 0; s < total; ++s)
	{
		// A run begins with a signed 16-bit length. A positive one is followed by that many bytes
		// to copy, a negative one by a single byte to repeat. For 512-byte sectors these are 256,
		// stored as 00 01, and -256, stored as 00 ff, so a sector takes 2 + 256 + 2 + 1 = 261
		// bytes.
		stream.push_back(u8(half));
		stream.push_back(u8(half >> 8));
		for (int i = 0; i < half; ++i)
		{
			stream.push_back(u8(s * 3 + i));
			disk->push_back(u8(s * 3 + i));
		}
		const u16 repeat = u16(-half);
		stream.push_back(u8(repeat));
		stream.push_back(u8(repeat >> 8));
		stream.push_back(u8(s));
		disk->insert(disk->end(), std::size_t(half), u8(s));
	}
	// Shortened after the disk is complete: disk still holds the full contents, and the header
	// still gives the full number of sectors.
	if (cut < stream.size())
		stream.resize(cut);
	file.insert(file.end(), stream.begin(), stream.end());
	return file;
}

// The row of null pointers ends the list.
const FloppyFormat cqm_rows[] = {
	{ "cqm", "cqm,dsk", "CopyQM floppy disk image", cqm_dsk_identify, cqm_dsk_construct, nullptr, nullptr },
	{ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }
};

} // anonymous namespace

TEST(CqmFormat, SectorsEqualLibdsksThroughBothReaders)
{
	if (!vexo_test::have_command("dsktrans"))
		GTEST_SKIP() << "libdsk-utils is not installed";
	const cqm_shape shape{ 40, 2, 9 };
	std::vector<u8> disk;
	const std::vector<u8> file = cqm_image(shape, &disk);
	vexo_test::temp_dir dir;
	std::ofstream(dir / "disk.cqm", std::ios::binary).write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
	ASSERT_TRUE(vexo_test::run("dsktrans -itype copyqm -otype raw -format ibm360 " + vexo_test::quote(dir / "disk.cqm") + " " + vexo_test::quote(dir / "disk.raw") + " >/dev/null 2>&1").ok());
	std::ifstream in(dir / "disk.raw", std::ios::binary);
	const std::vector<u8> raw{ std::istreambuf_iterator<char>(in), {} };
	// The decoding by libdsk has to give the sectors that were generated before it can serve as
	// the measure for the two readers.
	ASSERT_EQ(disk, raw);

	cqm_format format;
	floppy_image image(42, 2, floppy_image::FORM_525);
	memory_file legacy_file;
	floppy_image_legacy *legacy = nullptr;
	// A fatal failure inside the helper returns from the helper alone; without this check the test
	// would go on with an image that was not loaded.
	ASSERT_NO_FATAL_FAILURE(floppy_test::load_both_ways(format, file, floppy_image::DSDD, image, "cqm", cqm_rows, legacy_file, legacy));
	std::vector<u8> rebuilt(raw.size()), legacy_bytes(raw.size());
	for (int t = 0; t < 40; ++t)
		for (int h = 0; h < 2; ++h)
		{
			// Tracks are stored with both heads together: track 1, head 1 is the fourth, at 3 * 9
			// * 512 = 13824.
			const std::size_t at = std::size_t(t * 2 + h) * 9 * 512;
			floppy_image_format_t::get_track_data_mfm_pc(t, h, &image, 2'000, 512, 9, &rebuilt[at]);
			// One read from the first sector takes in the nine sectors of the track.
			ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(legacy, h, t, 0, 0, &legacy_bytes[at], 9 * 512));
		}
	EXPECT_EQ(raw, rebuilt);
	EXPECT_EQ(raw, legacy_bytes);
	EXPECT_EQ(FLOPERR_UNSUPPORTED, floppy_write_sector(legacy, 0, 0, 0, 0, raw.data(), 512, 0));
	// Sectors are asked for from 0 here, so 9 is one past the last.
	EXPECT_EQ(FLOPERR_SEEK, floppy_read_sector(legacy, 0, 0, 9, 0, legacy_bytes.data(), 512));
	floppy_close(legacy);
}

// FAT disks of each density, made by mkfs.fat and written by libdsk as
// CopyQM: every sector reads back at the disk's own data rate.
TEST(CqmFormat, DisksLibdskWritesLoadWithTheirSectors)
{
	for (const char *tool : { "dsktrans", "mkfs.fat" })
		if (!vexo_test::have_command(tool))
			GTEST_SKIP() << tool << " is not installed";
	// The sizes match 80 tracks of 2 heads: 160 * 18 * 512 bytes are 1440 KiB. The last column is
	// the length of a bit cell with which the track is decoded.
	struct { const char *format; int kib, sectors; u32 form, variant; int cell_size; } const cases[] = {
		{ "ibm720", 720, 9, floppy_image::FORM_35, floppy_image::DSDD, 2'000 },
		{ "ibm1440", 1440, 18, floppy_image::FORM_35, floppy_image::DSHD, 1'000 },
		{ "ibm1200", 1200, 15, floppy_image::FORM_525, floppy_image::DSHD, 1'200 },
	};
	vexo_test::temp_dir dir;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.format);
		const std::string raw_path = dir / (std::string(c.format) + ".raw"), cqm_path = dir / (std::string(c.format) + ".cqm");
		ASSERT_TRUE(vexo_test::run("mkfs.fat -C -n VEXO " + vexo_test::quote(raw_path) + " " + std::to_string(c.kib) + " >/dev/null 2>&1").ok());
		ASSERT_TRUE(vexo_test::run("dsktrans -itype raw -otype copyqm -format " + std::string(c.format) + " " + vexo_test::quote(raw_path) + " " + vexo_test::quote(cqm_path) + " >/dev/null 2>&1").ok());
		std::ifstream in(raw_path, std::ios::binary);
		const std::vector<u8> raw{ std::istreambuf_iterator<char>(in), {} };
		// The comparison of tracks below reads from raw without checking its end, so its size has
		// to be right.
		ASSERT_EQ(std::size_t(c.kib) * 1024, raw.size());

		std::ifstream packed(cqm_path, std::ios::binary);
		memory_io io(std::vector<u8>{ std::istreambuf_iterator<char>(packed), {} });
		cqm_format format;
		ASSERT_EQ(100, format.identify(&io.io, c.form));
		floppy_image image(84, 2, c.form);
		ASSERT_TRUE(format.load(&io.io, c.form, &image));
		EXPECT_EQ(c.variant, image.get_variant());
		std::vector<u8> track(std::size_t(c.sectors) * 512);
		for (int t = 0; t < 80; ++t)
			for (int h = 0; h < 2; ++h)
			{
				floppy_image_format_t::get_track_data_mfm_pc(t, h, &image, c.cell_size, 512, c.sectors, track.data());
				const std::size_t at = std::size_t((t * 2) + h) * track.size();
				// std::equal inside ASSERT_TRUE names the track and head on failure instead of
				// printing the contents.
				ASSERT_TRUE(std::equal(track.begin(), track.end(), raw.begin() + at)) << "track " << t << " head " << h;
			}
	}
}

TEST(CqmFormat, DensityTableShortStreamsAndBase)
{
	cqm_format format;
	// cells is the number of bit cells in one turn. It goes with the cell length: 200'000 cells of
	// 1'000 and 166'666 of 1'200 both come to about 200'000'000. With density 0, the number of
	// tracks decides between DD and QD. The last two rows must be refused, so their variant and
	// cells are not looked at.
	struct { u8 density; int tracks, heads; u32 form; bool loads; u32 variant; int cells; } const cases[] = {
		{ 0, 80, 2, floppy_image::FORM_525, true, floppy_image::DSQD, 100'000 },
		{ 0, 40, 1, floppy_image::FORM_525, true, floppy_image::SSDD, 100'000 },
		{ 0, 40, 2, floppy_image::FORM_8, true, floppy_image::DSDD, 83'332 },
		{ 1, 2, 2, floppy_image::FORM_35, true, floppy_image::DSHD, 200'000 },
		{ 1, 2, 2, floppy_image::FORM_525, true, floppy_image::DSHD, 166'666 },
		{ 2, 2, 2, floppy_image::FORM_35, true, floppy_image::DSED, 400'000 },
		{ 1, 2, 1, floppy_image::FORM_35, false, 0, 0 },
		{ 3, 2, 2, floppy_image::FORM_35, false, 0, 0 },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << int(c.density) << " " << c.tracks << "x" << c.heads);
		std::vector<u8> disk;
		memory_io io(cqm_image(cqm_shape{ c.tracks, c.heads, 2, 512, c.density }, &disk));
		floppy_image image(84, 2, c.form);
		ASSERT_EQ(c.loads, format.load(&io.io, c.form, &image));
		if (!c.loads)
			continue;
		EXPECT_EQ(c.variant, image.get_variant());
		// The tolerance is half a percent, 500 cells in 100'000.
		EXPECT_NEAR(c.cells, floppy_test::revolution_cells(image, 0, 0, 2), c.cells / 200.0);
	}

	// a stream cut inside track 1 leaves the rest zero; base 255 wraps the IDs
	std::vector<u8> disk;
	// A sector takes 261 bytes of the stream, so the cut keeps sectors 0 to 4 whole, and of sector
	// 5 its length and 8 bytes. With three sectors a track, sector 5 is the last of track 1, and
	// track 2 gets no data.
	const std::vector<u8> cut = cqm_image(cqm_shape{ 3, 1, 3, 512, 0, 255 }, &disk, 5 * (2 + 256 + 3) + 10);
	memory_io io(cut);
	floppy_image image(42, 1, floppy_image::FORM_525);
	ASSERT_TRUE(format.load(&io.io, floppy_image::FORM_525, &image));
	std::vector<u8> area(65'536), stream(100'000);
	// Indexed by the sector ID. IDs start at base + 1, and 255 + 1 in a byte is 0, so the track
	// has IDs 0, 1 and 2.
	floppy_image_format_t::desc_xs sectors[256];
	int track_size = 0;
	floppy_image_format_t::generate_bitstream_from_track(1, 0, 2'000, stream.data(), stream.size(), track_size, &image);
	floppy_image_format_t::extract_sectors_from_bitstream_mfm_pc(stream.data(), track_size, sectors, area.data(), int(area.size()));
	for (int id = 0; id < 3; ++id)
		ASSERT_NE(nullptr, sectors[id].data) << id;
	// ID 1 is the second sector of track 1, sector 4 of the disk, the last one before the cut.
	EXPECT_EQ(0, std::memcmp(sectors[1].data, &disk[4 * 512], 512));
	EXPECT_EQ(std::vector<u8>(502, 0), std::vector<u8>(sectors[2].data + 10, sectors[2].data + 512));

	memory_file legacy_file;
	legacy_file.bytes = cut;
	floppy_image_legacy *legacy = nullptr;
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&legacy_file, &memory_procs, "dsk", cqm_rows, 0, &legacy));
	for (int position = 0; position < 3; ++position)
	{
		int sector = 0;
		ASSERT_EQ(FLOPERR_SUCCESS, floppy_get_indexed_sector_info(legacy, 0, 1, position, nullptr, nullptr, &sector, nullptr, nullptr));
		// The legacy reader gives the number as an int without wrapping: 255 + 1 + position.
		EXPECT_EQ(256 + position, sector);
	}
	std::vector<u8> bytes(512);
	// Track 2 lies wholly behind the cut and must read as zeros, not fail.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(legacy, 0, 2, 0, 0, bytes.data(), bytes.size()));
	EXPECT_EQ(std::vector<u8>(512, 0), bytes);
	floppy_close(legacy);

	std::vector<u8> no_mark = cqm_image(cqm_shape{ 1, 1, 1 }, &disk);
	// The third byte of the signature is 0x14 in a valid image; with 0x13 the file is not
	// recognised.
	no_mark[2] = 0x13;
	memory_io other(no_mark);
	EXPECT_EQ(0, format.identify(&other.io, floppy_image::FORM_35));
}
