// The sector image formats: images made by libdsk, cpmtools and dosfstools
// (or written here where no tool writes them) load as flux tracks whose
// sectors equal the tools' raw sectors, and read the same through the
// sector-level descriptions; then the edge cases of each format.
#include "d88_dsk.h"
#include "dsk_dsk.h"
#include "fdi_dsk.h"
#include "flopimg_legacy.h"
#include "imd_dsk.h"

#include "floppy_test_support.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using floppy_test::memory_io;
using floppy_test::memory_file;
using floppy_test::memory_procs;

// A missing file reads as empty, which the size checks of the callers then report.
std::vector<u8> load_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so a tool started next sees the whole
// file.
void save_bytes(const std::string &path, const std::vector<u8> &bytes)
{
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The low byte of i * 13 repeats every 256 bytes, so the sector index is mixed in to tell
// neighbouring sectors apart: with seed 0, byte 0 is 0 and byte 512 is 1. Two different seeds
// below 256 give buffers that differ in every byte.
std::vector<u8> patterned(std::size_t size, unsigned seed)
{
	std::vector<u8> bytes(size);
	for (std::size_t i = 0; i < size; ++i)
		bytes[i] = u8(((i * 13) ^ (i >> 9) ^ seed) & 0xff);
	return bytes;
}

// The choices handed to the legacy opener, which selects by the extensions in the second column.
// The row of null pointers ends the table and has to stay last.
const FloppyFormat sector_rows[] = {
	{ "imd", "imd", "IMD floppy disk image", imd_dsk_identify, imd_dsk_construct, nullptr, nullptr },
	{ "dsk", "dsk", "DSK floppy disk image", dsk_dsk_identify, dsk_dsk_construct, nullptr, nullptr },
	{ "d88", "d77,d88,1dd", "D88 Floppy Disk image", d88_dsk_identify, d88_dsk_construct, nullptr, nullptr },
	{ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }
};

// the sectors of one flux track, by their ID's sector number
struct flux_sectors
{
	std::vector<u8> stream = std::vector<u8>(100'000);
	std::vector<u8> area = std::vector<u8>(65'536);
	// Indexed by the 8-bit number in the sector ID, so any ID fits, even 0xc1. Where the track
	// holds no such sector, or one without data, the tests expect a null data pointer.
	floppy_image_format_t::desc_xs sectors[256];

	// Works in two steps: the flux becomes a bit stream at a fixed cell size, then the sectors are
	// picked out of that stream. The cell size must suit the density of the track. Both buffers
	// are reused, so finish with one track's sectors before reading the next.
	void read(floppy_image &image, int track, int head, int cell_size)
	{
		int track_size = 0;
		floppy_image_format_t::generate_bitstream_from_track(track, head, cell_size, stream.data(), stream.size(), track_size, &image);
		floppy_image_format_t::extract_sectors_from_bitstream_mfm_pc(stream.data(), track_size, sectors, area.data(), int(area.size()));
	}
};

struct disk_shape
{
	// first_id is the ID of the first sector on a track, since formats differ: 1 on the PC layouts
	// here, 0xc1 on the CP/M disk.
	int tracks, heads, sectors, first_id;
	int size = 512;
};

// every sector of raw, in the tools' order (track, head, sector), against
// the flux tracks and against the legacy reads by position
void expect_same_sectors(const std::vector<u8> &file, floppy_image_format_t &format, const disk_shape &g, const std::vector<u8> &raw, int cell_size)
{
	// The pointers into raw below are computed from the shape alone, so the size must match first.
	// A failed ASSERT leaves this helper only, not the test that called it.
	ASSERT_EQ(std::size_t(g.tracks) * g.heads * g.sectors * g.size, raw.size());
	memory_io io(file);
	EXPECT_EQ(100, format.identify(&io.io, floppy_image::FORM_35));
	floppy_image image(84, 2, floppy_image::FORM_35);
	ASSERT_TRUE(format.load(&io.io, floppy_image::FORM_35, &image));

	// The legacy image works on this object through the callbacks, so it has to outlive the
	// floppy_close at the end.
	memory_file legacy_file;
	legacy_file.bytes = file;
	floppy_image_legacy *legacy = nullptr;
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&legacy_file, &memory_procs, format.extensions(), sector_rows, FLOPPY_OPEN_READ_ONLY, &legacy));
	EXPECT_EQ(g.heads, floppy_get_heads_per_disk(legacy));

	flux_sectors found;
	std::vector<u8> track_bytes(std::size_t(g.sectors) * g.size);
	for (int track = 0; track < g.tracks; ++track)
		for (int head = 0; head < g.heads; ++head)
		{
			SCOPED_TRACE(testing::Message() << "track " << track << " head " << head);
			// Start of this track in the raw file. For track 3, head 1 of a disk with 2 heads and
			// 9 sectors of 512 bytes it is (3 * 2 + 1) * 9 * 512 = 32,256.
			const u8 *const expected = &raw[((std::size_t(track) * g.heads + head) * g.sectors) * g.size];
			found.read(image, track, head, cell_size);
			for (int s = 0; s < g.sectors; ++s)
			{
				// Looked up by ID, so the order in which the sectors lie on the track does not
				// matter here. The legacy read further down does depend on order.
				const auto &x = found.sectors[g.first_id + s];
				// Has to stop here when the sector was not found, because the pointer is used
				// below.
				ASSERT_NE(nullptr, x.data) << "sector " << s;
				EXPECT_EQ(track, x.track);
				EXPECT_EQ(head, x.head);
				ASSERT_EQ(g.size, x.size);
				EXPECT_EQ(0, std::memcmp(x.data, expected + s * g.size, g.size)) << "sector " << s;
			}
			int count = 0;
			EXPECT_EQ(FLOPERR_SUCCESS, floppy_get_sector_count(legacy, head, track, &count));
			EXPECT_EQ(g.sectors, count);
			// Asks for the whole track starting at index 0, so the one read has to run on across
			// every sector boundary.
			ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_indexed_sector(legacy, head, track, 0, 0, track_bytes.data(), track_bytes.size()));
			EXPECT_EQ(0, std::memcmp(track_bytes.data(), expected, track_bytes.size()));
		}
	floppy_close(legacy);
}

// Cell length in units of which a revolution has 200,000,000, so 2,000 gives 100,000 cells.
constexpr int CELLS_100K = 2'000;

} // anonymous namespace

TEST(SectorFormats, LibdskImagesLoadWithTheToolsSectors)
{
	if (!vexo_test::have_command("dsktrans"))
		GTEST_SKIP() << "libdsk-utils is not installed";
	vexo_test::temp_dir dir;
	const std::string raw = dir / "disk.raw";
	save_bytes(raw, patterned(40 * 2 * 9 * 512, 0));
	// The explicit return type gives all three lambdas the same signature, so they convert to one
	// function pointer type. The cell size 200,000,000 / 105,000 is cut to 1,904, as the DSK
	// tracks are read at 105,000 cells per revolution.
	struct { const char *type, *name; floppy_image_format_t *(*make)(); int cell_size; } const cases[] = {
		{ "dsk", "disk.dsk", [] () -> floppy_image_format_t * { return new dsk_format; }, 200'000'000 / 105'000 },
		{ "edsk", "disk.dsk", [] () -> floppy_image_format_t * { return new dsk_format; }, 200'000'000 / 105'000 },
		{ "imd", "disk.imd", [] () -> floppy_image_format_t * { return new imd_format; }, CELLS_100K },
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.type);
		const std::string image = dir / c.name;
		const std::string back = dir / "back.raw";
		ASSERT_TRUE(vexo_test::run("dsktrans -itype raw -otype " + std::string(c.type) + " -format ibm360 " + vexo_test::quote(raw) + " " + vexo_test::quote(image) + " >/dev/null 2>&1").ok());
		// Converts back with the same tool, so the loader is measured against the tool's own
		// reading of the image and not against the raw input.
		ASSERT_TRUE(vexo_test::run("dsktrans -itype " + std::string(c.type) + " -otype raw -format ibm360 " + vexo_test::quote(image) + " " + vexo_test::quote(back) + " >/dev/null 2>&1").ok());
		std::unique_ptr<floppy_image_format_t> format(c.make());
		expect_same_sectors(load_bytes(image), *format, disk_shape{ 40, 2, 9, 1 }, load_bytes(back), c.cell_size);
	}
}

TEST(SectorFormats, CpmDiskFromCpmtoolsLoadsAsExtendedDsk)
{
	if (!vexo_test::have_command("dsktrans") || !vexo_test::have_command("mkfs.cpm") || !vexo_test::have_command("cpmcp"))
		GTEST_SKIP() << "libdsk-utils or cpmtools is not installed";
	vexo_test::temp_dir dir;
	const std::string raw = dir / "cpm.raw";
	// CP/M marks an unused directory entry with 0xe5, so a disk full of it is a blank one. The
	// size is 40 tracks of one head and 9 sectors, 184,320 bytes.
	save_bytes(raw, std::vector<u8>(40 * 9 * 512, 0xe5));
	save_bytes(dir / "hello.txt", patterned(3000, 5));
	ASSERT_TRUE(vexo_test::run("mkfs.cpm -f cpcdata " + vexo_test::quote(raw) + " && cpmcp -f cpcdata " + vexo_test::quote(raw) + " " + vexo_test::quote(dir / "hello.txt") + " 0:hello.txt").ok());
	ASSERT_TRUE(vexo_test::run("dsktrans -itype raw -otype edsk -format cpcdata " + vexo_test::quote(raw) + " " + vexo_test::quote(dir / "cpm.dsk") + " >/dev/null 2>&1").ok());
	ASSERT_TRUE(vexo_test::run("dsktrans -itype edsk -otype raw -format cpcdata " + vexo_test::quote(dir / "cpm.dsk") + " " + vexo_test::quote(dir / "back.raw") + " >/dev/null 2>&1").ok());
	dsk_format format;
	// Single-sided, with sector IDs 0xc1 to 0xc9 in place of 1 to 9.
	expect_same_sectors(load_bytes(dir / "cpm.dsk"), format, disk_shape{ 40, 1, 9, 0xc1 }, load_bytes(dir / "back.raw"), 200'000'000 / 105'000);
}

namespace {

// Low byte first. The vector must already reach at + 2, as nothing is grown here.
void store16(std::vector<u8> &b, std::size_t at, u32 v) { b[at] = u8(v); b[at + 1] = u8(v >> 8); }
void store32(std::vector<u8> &b, std::size_t at, u32 v) { store16(b, at, v & 0xffff); store16(b, at + 2, v >> 16); }

struct d88_sector
{
	// The four ID bytes: cylinder, head, sector number and size code. The real data length is
	// stored apart from the code, so a test can let the two disagree.
	u8 c, h, r, n;
	std::vector<u8> data;
	u8 deleted = 0, status = 0;
	u16 count = 0;   // 0: the track's record count
};

// a D88 file of the given type; tracks[track * heads + head], empty: absent
std::vector<u8> d88_file(u8 type, const std::vector<std::vector<d88_sector> > &tracks)
{
	// The header is 0x2b0 bytes, and the track offsets from 0x20 on leave room for (0x2b0 - 0x20)
	// / 4 = 164 tracks.
	std::vector<u8> file(0x2b0, 0);
	file[0x1b] = type;
	for (std::size_t t = 0; t < tracks.size(); ++t)
	{
		// An absent track keeps the offset 0 it got when the header was cleared.
		if (tracks[t].empty())
			continue;
		// The offset is the file size before any sector of the track is added, so it has to be
		// taken ahead of the loop.
		store32(file, 0x20 + 4 * t, u32(file.size()));
		for (const d88_sector &s : tracks[t])
		{
			const std::size_t at = file.size();
			// Each sector is a 16-byte header with its data right behind. The resize may move the
			// buffer, so the lines below go by index and keep no pointer.
			file.resize(at + 16 + s.data.size(), 0);
			file[at] = s.c; file[at + 1] = s.h; file[at + 2] = s.r; file[at + 3] = s.n;
			store16(file, at + 4, s.count ? s.count : u16(tracks[t].size()));
			file[at + 7] = s.deleted;
			file[at + 8] = s.status;
			store16(file, at + 14, u32(s.data.size()));
			std::copy(s.data.begin(), s.data.end(), file.begin() + at + 16);
		}
	}
	// The total size goes in last, once every track has been added. The format checks it, so a
	// test that changes the length afterwards has to store it again.
	store32(file, 0x1c, u32(file.size()));
	return file;
}

void expect_cells_near(int expected, int estimate)
{
	// Allows half a percent, as the count is an estimate made from the flux: 100,000 may be off by
	// 500, 41,666 by 208.
	EXPECT_NEAR(expected, estimate, expected / 200) << "expected " << expected;
}

} // anonymous namespace

TEST(SectorFormats, D88OfAFatDiskRebuildsIt)
{
	if (!vexo_test::have_command("mkfs.fat") || !vexo_test::have_command("fsck.fat"))
		GTEST_SKIP() << "dosfstools is not installed";
	vexo_test::temp_dir dir;
	ASSERT_TRUE(vexo_test::run("mkfs.fat -C " + vexo_test::quote(dir / "fat.img") + " 360 >/dev/null 2>&1").ok());
	ASSERT_TRUE(vexo_test::run("printf 'sector formats\\n' > " + vexo_test::quote(dir / "A.TXT") + " && mcopy -i " + vexo_test::quote(dir / "fat.img") + " " + vexo_test::quote(dir / "A.TXT") + " ::A.TXT 2>&1").ok());
	const std::vector<u8> fat = load_bytes(dir / "fat.img");
	// 40 * 2 * 9 * 512 bytes. The loop below points straight into this buffer.
	ASSERT_EQ(368'640U, fat.size());

	std::vector<std::vector<d88_sector> > tracks(80);
	for (int t = 0; t < 40; ++t)
		for (int h = 0; h < 2; ++h)
			for (int s = 0; s < 9; ++s)
			{
				const u8 *const at = &fat[((t * 2 + h) * 9 + s) * 512];
				// The list index follows the file layout, track * 2 + head, while the IDs count
				// sectors from 1.
				tracks[t * 2 + h].push_back(d88_sector{ u8(t), u8(h), u8(s + 1), 2, std::vector<u8>(at, at + 512) });
			}
	const std::vector<u8> file = d88_file(0x00, tracks);
	memory_io io(file);
	d88_format format;
	EXPECT_EQ(100, format.identify(&io.io, floppy_image::FORM_525));
	floppy_image image(42, 2, floppy_image::FORM_525);
	ASSERT_TRUE(format.load(&io.io, floppy_image::FORM_525, &image));
	// The variant comes from the type byte in the file, 0x00 here.
	EXPECT_EQ(floppy_image::DSDD, image.get_variant());
	expect_cells_near(100'000, floppy_test::revolution_cells(image, 3, 1, 2));

	std::vector<u8> rebuilt(fat.size());
	for (int t = 0; t < 40; ++t)
		for (int h = 0; h < 2; ++h)
			floppy_image_format_t::get_track_data_mfm_pc(t, h, &image, CELLS_100K, 512, 9, &rebuilt[(t * 2 + h) * 9 * 512]);
	save_bytes(dir / "rebuilt.img", rebuilt);
	EXPECT_TRUE(vexo_test::run("cmp " + vexo_test::quote(dir / "fat.img") + " " + vexo_test::quote(dir / "rebuilt.img")).ok());
	EXPECT_TRUE(vexo_test::run("fsck.fat -n " + vexo_test::quote(dir / "rebuilt.img") + " >/dev/null 2>&1").ok());

	// the legacy reads by number give the same, over 82 tracks
	memory_file legacy_file;
	legacy_file.bytes = file;
	floppy_image_legacy *legacy = nullptr;
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&legacy_file, &memory_procs, "d88", sector_rows, 0, &legacy));
	// The count does not depend on the 40 tracks that hold data.
	EXPECT_EQ(82, floppy_get_tracks_per_disk(legacy));
	std::vector<u8> sector(1024);
	// Begins 100 bytes into sector 3 and runs over its end: 412 bytes of sector 3, all 512 of
	// sector 4 and 100 of sector 5 make the 1,024.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(legacy, 1, 7, 3, 100, sector.data(), sector.size()));
	EXPECT_EQ(0, std::memcmp(sector.data(), &fat[((7 * 2 + 1) * 9 + 2) * 512 + 100], sector.size()));
	// Track 50 exists on the disk but holds no sectors, and sector 10 is past the 9 of track 0.
	// Both give a seek error.
	EXPECT_EQ(FLOPERR_SEEK, floppy_read_sector(legacy, 0, 50, 1, 0, sector.data(), 512));
	EXPECT_EQ(FLOPERR_SEEK, floppy_read_sector(legacy, 0, 0, 10, 0, sector.data(), 512));
	floppy_close(legacy);
}

TEST(SectorFormats, D88EdgeCases)
{
	d88_format format;
	const std::vector<u8> data(256, 0x3c);
	// Two entries make one cylinder: head 0 gets a sector, head 1 stays absent.
	std::vector<std::vector<d88_sector> > one(2);
	one[0].push_back(d88_sector{ 0, 0, 1, 1, data });

	// a wrong size field scores 0 in both identifies
	std::vector<u8> wrong = d88_file(0x20, one);
	// One byte more than the file holds, with everything else left valid.
	store32(wrong, 0x1c, u32(wrong.size() + 1));
	memory_io wrong_io(wrong);
	EXPECT_EQ(0, format.identify(&wrong_io.io, floppy_image::FORM_35));
	int vote = -1;
	memory_file wrong_file;
	wrong_file.bytes = wrong;
	EXPECT_EQ(FLOPERR_INVALID_IMAGE, floppy_identify(&wrong_file, &memory_procs, "d88", sector_rows, &vote));

	// One file, two densities: the cell count follows the drive. A 3.5-inch drive turns at 300 rpm
	// and takes 200,000 cells. A 5.25-inch high-density drive turns at 360, so the same data rate
	// leaves 200,000 * 300 / 360 = 166,666.
	struct { u32 form; int cells; } const hd[] = { { floppy_image::FORM_35, 200'000 }, { floppy_image::FORM_525, 166'666 } };
	for (const auto &c : hd)
	{
		memory_io io(d88_file(0x20, one));
		floppy_image image(84, 2, c.form);
		ASSERT_TRUE(format.load(&io.io, c.form, &image));
		EXPECT_EQ(floppy_image::DSHD, image.get_variant());
		expect_cells_near(c.cells, floppy_test::revolution_cells(image, 0, 0, 2));
	}

	// a count of 0x1000 reads 16 sectors
	std::vector<std::vector<d88_sector> > sixteen(2);
	// Stored low byte first, 0x1000 is the bytes 0x00 and 0x10, so the 16 stands in the high byte
	// of the field.
	for (int s = 0; s < 16; ++s)
		sixteen[0].push_back(d88_sector{ 0, 0, u8(s + 1), 1, data, 0, 0, 0x1000 });
	{
		memory_io io(d88_file(0x00, sixteen));
		floppy_image image(42, 2, floppy_image::FORM_525);
		ASSERT_TRUE(format.load(&io.io, floppy_image::FORM_525, &image));
		flux_sectors found;
		found.read(image, 0, 0, CELLS_100K);
		for (int s = 1; s <= 16; ++s)
			EXPECT_NE(nullptr, found.sectors[s].data) << s;
	}

	// a cut file keeps the tracks before the cut
	std::vector<std::vector<d88_sector> > three(6);
	// t * 2 is head 0 of cylinder t. The head 1 entries stay absent.
	for (int t = 0; t < 3; ++t)
		three[t * 2].push_back(d88_sector{ u8(t), 0, 1, 1, data });
	std::vector<u8> cut = d88_file(0x00, three);
	// Ten bytes less cuts into the data of the only sector on cylinder 2, as it is last in the
	// file.
	cut.resize(cut.size() - 10);
	// Without this the size check would reject the file before the loader ever met the missing
	// data.
	store32(cut, 0x1c, u32(cut.size()));
	memory_io cut_io(cut);
	floppy_image image(42, 2, floppy_image::FORM_525);
	ASSERT_TRUE(format.load(&cut_io.io, floppy_image::FORM_525, &image));
	EXPECT_FALSE(image.get_track_cells(1, 0).empty());
	EXPECT_TRUE(image.get_track_cells(2, 0).empty());

	// an unknown disk type
	memory_io odd(d88_file(0x50, one));
	EXPECT_EQ(0, format.identify(&odd.io, floppy_image::FORM_35));
	EXPECT_FALSE(format.load(&odd.io, floppy_image::FORM_35, &image));
}

namespace {

struct imd_sector
{
	// 0 means no data follows, an odd type is followed by the full sector, and any other even type
	// by a single fill byte.
	u8 type;
	std::vector<u8> data;   // the fill byte alone for compressed types
	u8 number;
};

std::vector<u8> imd_track(u8 mode, u8 cylinder, u8 head, u8 code, const std::vector<imd_sector> &sectors)
{
	// Five header bytes, then the numbers of all sectors, then the records in the same order. The
	// count comes from the list, and the size code applies to the whole track.
	std::vector<u8> r = { mode, cylinder, head, u8(sectors.size()), code };
	for (const imd_sector &s : sectors)
		r.push_back(s.number);
	for (const imd_sector &s : sectors)
	{
		r.push_back(s.type);
		r.insert(r.end(), s.data.begin(), s.data.end());
	}
	return r;
}

std::vector<u8> imd_file(const std::vector<std::vector<u8> > &tracks)
{
	// The 0x1a ends the comment text, and the first track starts right behind it.
	const std::string comment = "IMD 1.18: test\r\n\x1a";
	std::vector<u8> file(comment.begin(), comment.end());
	for (const auto &t : tracks)
		file.insert(file.end(), t.begin(), t.end());
	return file;
}

} // anonymous namespace

TEST(SectorFormats, ImdModesSizesAndRefusals)
{
	imd_format format;
	const std::vector<u8> data = patterned(512, 1);
	// MFM always leaves a 0 between two 1 cells, so its closest transitions are two cells apart.
	// In mode 2 they can be one cell apart, hence the 1.
	struct { u8 mode; u32 form; int cells; int per_shortest; } const modes[] = {
		{ 5, floppy_image::FORM_35, 100'000, 2 },
		{ 2, floppy_image::FORM_8, 41'666, 1 },
		{ 3, floppy_image::FORM_525, 166'666, 2 },
	};
	for (const auto &m : modes)
	{
		SCOPED_TRACE(int(m.mode));
		memory_io io(imd_file({ imd_track(m.mode, 0, 0, 2, { { 1, data, 1 }, { 2, { 0x6b }, 2 } }) }));
		floppy_image image(84, 2, m.form);
		ASSERT_TRUE(format.load(&io.io, m.form, &image));
		expect_cells_near(m.cells, floppy_test::revolution_cells(image, 0, 0, m.per_shortest));
	}

	// a fill record and the size code beyond 6
	{
		// The second track claims size code 7, which would be 128 << 7 = 16,384 bytes, but carries
		// only 8,192, the size for code 6. The loader has to take 8,192 bytes from the file and
		// still put the 7 in the ID.
		memory_io io(imd_file({ imd_track(5, 1, 0, 2, { { 1, data, 3 }, { 2, { 0x6b }, 4 } }), imd_track(3, 2, 1, 7, { { 1, patterned(8192, 2), 1 } }) }));
		floppy_image image(84, 2, floppy_image::FORM_35);
		ASSERT_TRUE(format.load(&io.io, floppy_image::FORM_35, &image));
		flux_sectors found;
		found.read(image, 1, 0, CELLS_100K);
		ASSERT_NE(nullptr, found.sectors[4].data);
		EXPECT_EQ(std::vector<u8>(512, 0x6b), std::vector<u8>(found.sectors[4].data, found.sectors[4].data + 512));
		// This track was recorded at twice the density of the one before, so its cells are half as
		// long.
		found.read(image, 2, 1, 1'000);
		ASSERT_NE(nullptr, found.sectors[1].data);
		EXPECT_EQ(16'384, found.sectors[1].size);   // the ID field says code 7
		const std::vector<u8> big = patterned(8192, 2);
		// Only the 8,192 bytes that came from the file are compared. The reader went on to 16,384
		// because it believes the ID.
		EXPECT_EQ(0, std::memcmp(found.sectors[1].data, big.data(), big.size()));
	}

	// The image has tracks 0 to 39 and heads 0 and 1, so 40 and 2 are the first values outside it.
	struct { std::vector<u8> track; const char *message; } const refused[] = {
		{ imd_track(5, 40, 0, 2, { { 1, data, 1 } }), "imd_format: Track 40 exceeds maximum of 40\n" },
		{ imd_track(5, 0, 2, 2, { { 1, data, 1 } }), "imd_format: Head 2 exceeds maximum of 2\n" },
		{ imd_track(5, 3, 1, 0xff, {}), "imd_format: Unsupported variable sector size on track 3 head 1\n" },
	};
	for (const auto &r : refused)
	{
		// Must exist before the load, since it collects what is printed while it is alive. The
		// message text is compared exactly.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		memory_io io(imd_file({ r.track }));
		floppy_image image(40, 2, floppy_image::FORM_525);
		EXPECT_FALSE(format.load(&io.io, floppy_image::FORM_525, &image));
		EXPECT_EQ(r.message, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}

	// The three letters alone are not enough to be recognised.
	memory_io other(std::vector<u8>{ 'I', 'M', 'D', 'x', 0x1a });
	EXPECT_EQ(0, format.identify(&other.io, floppy_image::FORM_35));
	// The header announces three sectors, but the file ends after two of the numbers.
	memory_io cut(imd_file({ { 5, 0, 0, 3, 2, 1, 2 } }));
	floppy_image image(84, 2, floppy_image::FORM_35);
	EXPECT_FALSE(format.load(&cut.io, floppy_image::FORM_35, &image));
}

TEST(SectorFormats, ImdLegacyWriteExpandsACompressedRecord)
{
	vexo_test::temp_dir dir;
	const std::vector<u8> data = patterned(512, 3);
	memory_file file;
	// Holds each kind of record the test needs: full data, plain fill bytes, fill bytes with flags
	// (4 and 6) and one with no data (0). The track that follows the written one shows whether
	// later data was moved correctly.
	file.bytes = imd_file({
		imd_track(5, 0, 0, 2, { { 1, data, 1 }, { 2, { 0x11 }, 2 } }),
		imd_track(5, 0, 1, 2, { { 4, { 0x22 }, 1 }, { 0, {}, 2 } }),
		imd_track(5, 1, 0, 2, { { 1, data, 1 }, { 6, { 0x33 }, 2 } }),
		imd_track(5, 1, 1, 2, { { 1, data, 1 }, { 1, data, 2 } }) });
	const std::size_t before = file.bytes.size();
	floppy_image_legacy *legacy = nullptr;
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&file, &memory_procs, "imd", sector_rows, 0, &legacy));
	EXPECT_EQ(2, floppy_get_heads_per_disk(legacy));
	EXPECT_EQ(2, floppy_get_tracks_per_disk(legacy));

	unsigned long flags = 0;
	int sector = 0;
	// The head comes before the track in these calls, so this is cylinder 0, head 1. Its first
	// record is type 4, reported as deleted.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_get_indexed_sector_info(legacy, 1, 0, 0, nullptr, nullptr, &sector, nullptr, &flags));
	EXPECT_EQ(1, sector);
	EXPECT_EQ(SECTOR_FLAG_DELETED, flags);
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_get_indexed_sector_info(legacy, 1, 0, 1, nullptr, nullptr, nullptr, nullptr, &flags));
	// Record 1 is of type 0 and has no data, yet its information can be asked for and comes with
	// both flags set.
	EXPECT_EQ(SECTOR_FLAG_DELETED | SECTOR_FLAG_DATA_CRC, flags);
	EXPECT_EQ(FLOPERR_SEEK, floppy_get_indexed_sector_info(legacy, 0, 0, 2, nullptr, nullptr, nullptr, nullptr, nullptr));

	std::vector<u8> read(512);
	// This format counts sectors by position from 0: sector 1 is the record with ID 2, whose fill
	// byte is 0x33. The read spreads that byte over all 512.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(legacy, 0, 1, 1, 0, read.data(), read.size()));
	EXPECT_EQ(std::vector<u8>(512, 0x33), read);

	const std::vector<u8> fresh = patterned(512, 9);
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_write_indexed_sector(legacy, 1, 0, 0, 0, fresh.data(), fresh.size(), 0));
	// The record was a type byte and a fill byte, and is now a type byte and 512 of data: 513 - 2
	// = 511 more.
	EXPECT_EQ(before + 511, file.bytes.size());
	// A record without data has nowhere to put the bytes, so the write is refused.
	EXPECT_EQ(FLOPERR_SEEK, floppy_write_indexed_sector(legacy, 1, 0, 1, 0, fresh.data(), fresh.size(), 0));
	// the later records moved with the file
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(legacy, 1, 1, 1, 0, read.data(), read.size()));
	EXPECT_EQ(data, read);
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_indexed_sector(legacy, 1, 0, 0, 0, read.data(), read.size()));
	EXPECT_EQ(fresh, read);
	floppy_close(legacy);

	// an outside walker of the file sees every record in place
	save_bytes(dir / "w.imd", file.bytes);
	// Steps from record to record by type alone: 1 byte for type 0, 1 + (128 << code) for odd
	// types, 2 for the others. One wrong length derails every later step, so "end" is printed only
	// if the walk stops exactly at the end of the file.
	const std::string walker =
		"import sys\n"
		"d = open(sys.argv[1], 'rb').read()\n"
		"p = d.index(26) + 1\n"
		"out = []\n"
		"while p < len(d):\n"
		"    m, c, h, n, z = d[p:p + 5]\n"
		"    p += 5 + n * (1 + (h >> 7 & 1) + (h >> 6 & 1))\n"
		"    types = []\n"
		"    for i in range(n):\n"
		"        t = d[p]; types.append(str(t))\n"
		"        p += 1 if t == 0 else (1 + (128 << z) if t & 1 else 2)\n"
		"    out.append('%d/%d:%s' % (c, h, ','.join(types)))\n"
		"print(' '.join(out), 'end' if p == len(d) else 'bad')\n";
	save_bytes(dir / "walk.py", std::vector<u8>(walker.begin(), walker.end()));
	// Compared with the file as built, only the first record of 0/1 has changed, from type 4 to
	// type 1.
	EXPECT_EQ("0/0:1,2 0/1:1,0 1/0:1,6 1/1:1,1 end\n", vexo_test::run_command("python3 " + vexo_test::quote(dir / "walk.py") + " " + vexo_test::quote(dir / "w.imd")));
}

namespace {

struct dsk_record
{
	u8 c, h, r, n, st1, st2;
	// Bytes held in the file, which may differ from the 128 << n that the size code promises.
	u16 length;
};

// an extended DSK of single-sided tracks; a track of no records is absent
std::vector<u8> edsk_file(const std::vector<std::vector<dsk_record> > &tracks, int track_count = -1)
{
	std::vector<u8> file(256, 0);
	std::memcpy(file.data(), "EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34);
	// A negative track_count means the number of lists given.
	file[0x30] = u8((track_count < 0) ? int(tracks.size()) : track_count);
	file[0x31] = 1;
	for (std::size_t t = 0; t < tracks.size(); ++t)
	{
		if (tracks[t].empty())
			continue;
		u32 bytes = 256;
		for (const dsk_record &r : tracks[t])
			bytes += r.length;
		// The header keeps only the high byte of a block's size, so blocks are rounded up to 256.
		// Sectors of 300 and 700 bytes need 256 + 1,000 = 1,256, which becomes 1,280 and is stored
		// as 5.
		bytes = (bytes + 255) & ~255U;
		file[0x34 + t] = u8(bytes >> 8);
		const std::size_t at = file.size();
		file.resize(at + bytes, 0);
		std::memcpy(&file[at], "Track-Info\r\n", 12);
		file[at + 0x14] = 2;
		file[at + 0x15] = u8(tracks[t].size());
		file[at + 0x16] = 0x52;
		std::size_t data = at + 256;
		for (std::size_t i = 0; i < tracks[t].size(); ++i)
		{
			const dsk_record &r = tracks[t][i];
			// Records of 8 bytes start at 0x18 in the 256-byte track header, which leaves room for
			// (256 - 24) / 8 = 29 of them.
			u8 *const p = &file[at + 0x18 + 8 * i];
			p[0] = r.c; p[1] = r.h; p[2] = r.r; p[3] = r.n; p[4] = r.st1; p[5] = r.st2;
			store16(file, at + 0x18 + 8 * i + 6, r.length);
			// The first byte equals the sector number and each following one is 1 higher, so
			// reading from a wrong start shows in the very first byte.
			for (u32 b = 0; b < r.length; ++b)
				file[data + b] = u8(r.r + b);
			// Moves on by the length in the file and not by the size code, so the data of a track
			// lies without gaps.
			data += r.length;
		}
	}
	return file;
}

std::vector<dsk_record> plain_track(u8 c, int sectors = 2)
{
	std::vector<dsk_record> t;
	for (int s = 0; s < sectors; ++s)
		t.push_back(dsk_record{ c, 0, u8(s + 1), 2, 0, 0, 512 });
	return t;
}

} // anonymous namespace

TEST(SectorFormats, DskTrackCountsAndOverrides)
{
	dsk_format format;
	// The drive has 40 tracks. Up to two more are dropped with a warning, while three more are an
	// error and nothing loads.
	struct { int tracks; bool loads; const char *error; const char *warning; } const counts[] = {
		{ 40, true, "", "" },
		{ 42, true, "", "dsk: Floppy disk has a slight excess of tracks for this drive that will be discarded (floppy tracks=42, drive tracks=40).\n" },
		{ 43, false, "dsk: Floppy disk has too many tracks for this drive (floppy tracks=43, drive tracks=40).\n", "" },
	};
	for (const auto &c : counts)
	{
		SCOPED_TRACE(c.tracks);
		std::vector<std::vector<dsk_record> > tracks;
		for (int t = 0; t < c.tracks; ++t)
			tracks.push_back(plain_track(u8(t)));
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		memory_io io(edsk_file(tracks));
		floppy_image image(40, 1, floppy_image::FORM_3);
		EXPECT_EQ(c.loads, format.load(&io.io, floppy_image::FORM_3, &image));
		EXPECT_EQ(c.error, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_EQ(c.warning, capture.text(OSD_OUTPUT_CHANNEL_WARNING));
		if (c.loads)
		{
			// Track 39 is the last that fits, so the surplus was cut from the end.
			EXPECT_FALSE(image.get_track_cells(39, 0).empty());
		}
	}

	// an absent track between two, the two size overrides, a sector without data
	const std::vector<std::vector<dsk_record> > tracks = {
		plain_track(0),
		{},
		{ { 2, 0, 1, 6, 0, 0, 300 }, { 2, 0, 2, 2, 0, 0, 700 } },
		{ { 3, 0, 1, 0, 0, 0, 128 }, { 3, 0, 2, 5, 0, 0, 128 }, { 3, 0, 3, 2, 0, 0, 600 } },
		{ { 4, 0, 1, 2, 0x04, 0, 512 }, { 4, 0, 2, 2, 0, 0x40, 512 } },
	};
	// In the last track, bit 0x04 of the first status byte says that the sector has no data, and
	// bit 0x40 of the second marks its data as deleted.
	const std::vector<u8> file = edsk_file(tracks);
	memory_io io(file);
	floppy_image image(40, 1, floppy_image::FORM_3);
	ASSERT_TRUE(format.load(&io.io, floppy_image::FORM_3, &image));
	EXPECT_TRUE(image.get_track_cells(1, 0).empty());
	flux_sectors found;
	const int cell = 200'000'000 / 105'000;
	found.read(image, 2, 0, cell);
	ASSERT_NE(nullptr, found.sectors[2].data);
	// built with 512 bytes, its file data still 700 bytes on from the first
	EXPECT_EQ(u8(2), found.sectors[2].data[0]);
	EXPECT_EQ(u8(1), found.sectors[1].data[0]);
	found.read(image, 3, 0, cell);
	ASSERT_NE(nullptr, found.sectors[3].data);
	// 256 bytes of sector data come before this one. A start that was off by k bytes would give 3
	// + k instead.
	EXPECT_EQ(u8(3), found.sectors[3].data[0]);
	found.read(image, 4, 0, cell);
	// The sector whose status says "no data" must not deliver any, although the file holds 512
	// bytes for it.
	EXPECT_EQ(nullptr, found.sectors[1].data);
	ASSERT_NE(nullptr, found.sectors[2].data);
	EXPECT_EQ(u8(2), found.sectors[2].data[0]);

	// the legacy side: flags and positions
	memory_file legacy_file;
	legacy_file.bytes = file;
	floppy_image_legacy *legacy = nullptr;
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&legacy_file, &memory_procs, "dsk", sector_rows, 0, &legacy));
	unsigned long flags = 0;
	u32 length = 0;
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_get_indexed_sector_info(legacy, 0, 4, 1, nullptr, nullptr, nullptr, &length, &flags));
	// Index 1 is the second sector of track 4, the one marked as deleted.
	EXPECT_EQ(SECTOR_FLAG_DELETED, flags);
	EXPECT_EQ(512U, length);
	std::vector<u8> bytes(4);
	// Sectors count by position from 0 here too, so sector 1 is the one with ID 2.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(legacy, 0, 2, 1, 0, bytes.data(), bytes.size()));
	EXPECT_EQ(u8(2), bytes[0]);
	// Position 2 is past the two sectors of the track, and the line below asks for a second head
	// on a single-sided disk.
	EXPECT_EQ(FLOPERR_SEEK, floppy_read_sector(legacy, 0, 2, 2, 0, bytes.data(), bytes.size()));
	EXPECT_EQ(FLOPERR_SEEK, floppy_read_sector(legacy, 1, 0, 0, 0, bytes.data(), bytes.size()));
	floppy_close(legacy);
}

TEST(SectorFormats, DskRefusesSectorsPastTheirBlock)
{
	dsk_format format;
	// a standard track whose size code asks for more than its block
	std::vector<u8> file = edsk_file({ plain_track(0) });
	// Turns the extended file into a standard one. Standard files have one track size for the
	// whole disk, the 16-bit value at 0x32, instead of a table.
	std::memcpy(file.data(), "MV - CPCEMU Disk-File\r\n", 23);
	store16(file, 0x32, 256 + 1024);
	// 128 << 31 is 2^38 and does not fit 32 bits, so the loader has to notice the code before it
	// trusts a size worked out from it.
	file[256 + 0x14] = 31;
	memory_io io(file);
	floppy_image image(40, 1, floppy_image::FORM_3);
	// Identifying succeeds in spite of the bad size code. Only the load turns the file down.
	EXPECT_EQ(100, format.identify(&io.io, floppy_image::FORM_3));
	EXPECT_FALSE(format.load(&io.io, floppy_image::FORM_3, &image));

	// more than 29 records run past the track header
	std::vector<u8> many = edsk_file({ plain_track(0, 30) });
	memory_file legacy_file;
	legacy_file.bytes = many;
	floppy_image_legacy *legacy = nullptr;
	// Opening still succeeds, as the sectors fit their block. The record count is turned down when
	// the track is asked for.
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&legacy_file, &memory_procs, "dsk", sector_rows, 0, &legacy));
	int count = -1;
	EXPECT_EQ(FLOPERR_INVALID_IMAGE, floppy_get_sector_count(legacy, 0, 0, &count));
	floppy_close(legacy);
}

// Through the legacy interface each sector lies in its own track: written
// with a pattern of its own and read back, it changes no other byte of the
// file. Images whose sectors reach past their track are refused at open, by
// the legacy interface as by the flux loader.
TEST(SectorFormats, DskLegacySectorsStayInTheirTrack)
{
	constexpr int TRACKS = 4, SECTORS = 9;
	const auto tracks = [] ()
	{
		std::vector<std::vector<dsk_record> > t;
		for (int i = 0; i < TRACKS; ++i)
			t.push_back(plain_track(u8(i), SECTORS));
		return t;
	};
	// every block 256 + 9 x 512 bytes: the standard form's one track size
	std::vector<u8> standard = edsk_file(tracks());
	std::memcpy(standard.data(), "MV - CPCEMU Disk-File\r\n", 23);
	// 4,864 bytes, the same for every track. The extended form gets equal blocks, so one offset
	// formula serves both.
	store16(standard, 0x32, 256 + SECTORS * 512);
	const std::vector<u8> extended = edsk_file(tracks());
	const u64 track_bytes = 256 + SECTORS * 512;

	const std::vector<u8> *const forms[] = { &standard, &extended };
	for (const std::vector<u8> *image : forms)
	{
		SCOPED_TRACE((image == &standard) ? "standard" : "extended");
		memory_file legacy_file;
		// Works on a copy, because the writes change the file and the built image is needed again
		// for expected and for the refused variants.
		legacy_file.bytes = *image;
		floppy_image_legacy *legacy = nullptr;
		ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&legacy_file, &memory_procs, "dsk", sector_rows, 0, &legacy));
		std::vector<u8> expected = *image;
		for (int t = 0; t < TRACKS; ++t)
			for (int s = 0; s < SECTORS; ++s)
			{
				// Seeds run from 1 to 36, one for each sector, so any two patterns differ in every
				// byte.
				const std::vector<u8> pattern = patterned(512, unsigned(t * SECTORS + s + 1));
				ASSERT_EQ(FLOPERR_SUCCESS, floppy_write_sector(legacy, 0, t, s, 0, pattern.data(), pattern.size(), 0));
				// Disk header, whole tracks before this one, track header, sectors before this
				// one. Track 1, sector 2 lies at 256 + 4,864 + 256 + 1,024 = 6,400.
				std::copy(pattern.begin(), pattern.end(), expected.begin() + std::ptrdiff_t(256 + t * track_bytes + 256 + s * 512));
				// Compares the whole file after each write, so a stray byte is pinned to the write
				// that caused it.
				ASSERT_EQ(expected, legacy_file.bytes) << "track " << t << " sector " << s;
			}
		for (int t = 0; t < TRACKS; ++t)
			for (int s = 0; s < SECTORS; ++s)
			{
				std::vector<u8> back(512);
				// A second pass, after all the writes, so that no later write can have touched an
				// earlier sector unseen.
				ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_sector(legacy, 0, t, s, 0, back.data(), back.size()));
				EXPECT_EQ(patterned(512, unsigned(t * SECTORS + s + 1)), back) << "track " << t << " sector " << s;
			}
		floppy_close(legacy);
	}

	// 16 KiB sectors in the standard track of 4,864 bytes; records of 8,192 bytes in an extended one
	std::vector<u8> huge_code = standard;
	// Code 7 means 128 << 7 = 16,384 bytes a sector, more than the whole block.
	huge_code[256 + 0x14] = 7;
	std::vector<u8> long_records = extended;
	for (int s = 0; s < SECTORS; ++s)
		store16(long_records, 256 + 0x18 + 8 * s + 6, 8192);
	dsk_format format;
	const std::vector<u8> *const refused[] = { &huge_code, &long_records };
	for (const std::vector<u8> *image : refused)
	{
		SCOPED_TRACE((image == &huge_code) ? "size code 7" : "8,192-byte records");
		memory_file legacy_file;
		legacy_file.bytes = *image;
		floppy_image_legacy *legacy = nullptr;
		EXPECT_EQ(FLOPERR_INVALID_IMAGE, floppy_open_choices(&legacy_file, &memory_procs, "dsk", sector_rows, 0, &legacy));
		memory_io io(*image);
		floppy_image flux(40, 1, floppy_image::FORM_3);
		EXPECT_FALSE(format.load(&io.io, floppy_image::FORM_3, &flux));
	}
}

TEST(SectorFormats, DefaultDescriptionsAndFdi)
{
	// The order of the rows is part of the check, because floppy_identify answers with a row
	// index.
	const char *const rows[][3] = {
		{ "fdi", "fdi", "Formatted Disk Image" }, { "td0", "td0", "Teledisk floppy disk image" },
		{ "imd", "imd", "IMD floppy disk image" }, { "cqm", "cqm,dsk", "CopyQM floppy disk image" },
		{ "dsk", "dsk", "DSK floppy disk image" }, { "d88", "d77,d88,1dd", "D88 Floppy Disk image" }
	};
	for (int i = 0; i < 6; ++i)
	{
		EXPECT_STREQ(rows[i][0], floppyoptions_default[i].name);
		EXPECT_STREQ(rows[i][1], floppyoptions_default[i].extensions);
		EXPECT_STREQ(rows[i][2], floppyoptions_default[i].description);
		EXPECT_EQ(nullptr, floppyoptions_default[i].option_spec);
		EXPECT_NE(nullptr, floppyoptions_default[i].identify);
	}
	// The entry behind the six formats has no constructor, which marks the end of the table.
	EXPECT_EQ(nullptr, floppyoptions_default[6].construct);

	// "dsk" is claimed by two rows: the signature decides
	memory_file cpc;
	cpc.bytes = edsk_file({ plain_track(0) });
	int row = -1;
	EXPECT_EQ(FLOPERR_SUCCESS, floppy_identify(&cpc, &memory_procs, "dsk", floppyoptions_default, &row));
	// Row 3 lists "dsk" as well and comes first, so choosing by extension alone would give 3.
	EXPECT_EQ(4, row);

	std::vector<u8> fdi(512 + 80 * 2 * 256, 0);
	std::memcpy(fdi.data(), "Formatted Disk Image file", 25);
	// The number of the last track, high byte first: 0x004f is 79, so there are 80 tracks. In the
	// same way the 1 at 0x90 is the last head and means two.
	fdi[0x8e] = 0x00;
	fdi[0x8f] = 0x4f;
	fdi[0x90] = 1;
	memory_file fdi_file;
	fdi_file.bytes = fdi;
	floppy_image_legacy *legacy = nullptr;
	ASSERT_EQ(FLOPERR_SUCCESS, floppy_open_choices(&fdi_file, &memory_procs, "fdi", floppyoptions_default, 0, &legacy));
	EXPECT_STREQ("Formatted Disk Image", floppy_format_description(legacy));
	EXPECT_EQ(80, floppy_get_tracks_per_disk(legacy));
	EXPECT_EQ(2, floppy_get_heads_per_disk(legacy));
	int count = -1;
	// This format offers its geometry but no sector access. The count is still set, to 0, and does
	// not keep the -1 it started with.
	EXPECT_EQ(FLOPERR_UNSUPPORTED, floppy_get_sector_count(legacy, 0, 0, &count));
	EXPECT_EQ(0, count);
	u8 bytes[16];
	EXPECT_EQ(FLOPERR_UNSUPPORTED, floppy_read_sector(legacy, 0, 0, 1, 0, bytes, sizeof(bytes)));
	EXPECT_EQ(FLOPERR_UNSUPPORTED, floppy_read_track(legacy, 0, 0, bytes, sizeof(bytes)));
	floppy_close(legacy);

	// The last track becomes 0x014f = 335, more than the format accepts, so the file is now
	// refused at open.
	fdi_file.bytes[0x8e] = 0x01;
	EXPECT_EQ(FLOPERR_INVALID_IMAGE, floppy_open_choices(&fdi_file, &memory_procs, "fdi", floppyoptions_default, 0, &legacy));
}
