// The sector image formats: images made by libdsk, cpmtools and dosfstools
// (or written here where no tool writes them) load as flux tracks whose
// sectors equal the tools' raw sectors, and read the same through the
// sector-level descriptions; then the edge cases of each format.
#include "d88_dsk.h"
#include "dsk_dsk.h"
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

std::vector<u8> load_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

void save_bytes(const std::string &path, const std::vector<u8> &bytes)
{
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<u8> patterned(std::size_t size, unsigned seed)
{
	std::vector<u8> bytes(size);
	for (std::size_t i = 0; i < size; ++i)
		bytes[i] = u8(((i * 13) ^ (i >> 9) ^ seed) & 0xff);
	return bytes;
}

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
	floppy_image_format_t::desc_xs sectors[256];

	void read(floppy_image &image, int track, int head, int cell_size)
	{
		int track_size = 0;
		floppy_image_format_t::generate_bitstream_from_track(track, head, cell_size, stream.data(), stream.size(), track_size, &image);
		floppy_image_format_t::extract_sectors_from_bitstream_mfm_pc(stream.data(), track_size, sectors, area.data(), int(area.size()));
	}
};

struct disk_shape
{
	int tracks, heads, sectors, first_id;
	int size = 512;
};

// every sector of raw, in the tools' order (track, head, sector), against
// the flux tracks and against the legacy reads by position
void expect_same_sectors(const std::vector<u8> &file, floppy_image_format_t &format, const disk_shape &g, const std::vector<u8> &raw, int cell_size)
{
	ASSERT_EQ(std::size_t(g.tracks) * g.heads * g.sectors * g.size, raw.size());
	memory_io io(file);
	EXPECT_EQ(100, format.identify(&io.io, floppy_image::FORM_35));
	floppy_image image(84, 2, floppy_image::FORM_35);
	ASSERT_TRUE(format.load(&io.io, floppy_image::FORM_35, &image));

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
			const u8 *const expected = &raw[((std::size_t(track) * g.heads + head) * g.sectors) * g.size];
			found.read(image, track, head, cell_size);
			for (int s = 0; s < g.sectors; ++s)
			{
				const auto &x = found.sectors[g.first_id + s];
				ASSERT_NE(nullptr, x.data) << "sector " << s;
				EXPECT_EQ(track, x.track);
				EXPECT_EQ(head, x.head);
				ASSERT_EQ(g.size, x.size);
				EXPECT_EQ(0, std::memcmp(x.data, expected + s * g.size, g.size)) << "sector " << s;
			}
			int count = 0;
			EXPECT_EQ(FLOPERR_SUCCESS, floppy_get_sector_count(legacy, head, track, &count));
			EXPECT_EQ(g.sectors, count);
			ASSERT_EQ(FLOPERR_SUCCESS, floppy_read_indexed_sector(legacy, head, track, 0, 0, track_bytes.data(), track_bytes.size()));
			EXPECT_EQ(0, std::memcmp(track_bytes.data(), expected, track_bytes.size()));
		}
	floppy_close(legacy);
}

constexpr int CELLS_100K = 2'000;

} // anonymous namespace

TEST(SectorFormats, LibdskImagesLoadWithTheToolsSectors)
{
	if (!vexo_test::have_command("dsktrans"))
		GTEST_SKIP() << "libdsk-utils is not installed";
	vexo_test::temp_dir dir;
	const std::string raw = dir / "disk.raw";
	save_bytes(raw, patterned(40 * 2 * 9 * 512, 0));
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
	save_bytes(raw, std::vector<u8>(40 * 9 * 512, 0xe5));
	save_bytes(dir / "hello.txt", patterned(3000, 5));
	ASSERT_TRUE(vexo_test::run("mkfs.cpm -f cpcdata " + vexo_test::quote(raw) + " && cpmcp -f cpcdata " + vexo_test::quote(raw) + " " + vexo_test::quote(dir / "hello.txt") + " 0:hello.txt").ok());
	ASSERT_TRUE(vexo_test::run("dsktrans -itype raw -otype edsk -format cpcdata " + vexo_test::quote(raw) + " " + vexo_test::quote(dir / "cpm.dsk") + " >/dev/null 2>&1").ok());
	ASSERT_TRUE(vexo_test::run("dsktrans -itype edsk -otype raw -format cpcdata " + vexo_test::quote(dir / "cpm.dsk") + " " + vexo_test::quote(dir / "back.raw") + " >/dev/null 2>&1").ok());
	dsk_format format;
	expect_same_sectors(load_bytes(dir / "cpm.dsk"), format, disk_shape{ 40, 1, 9, 0xc1 }, load_bytes(dir / "back.raw"), 200'000'000 / 105'000);
}
