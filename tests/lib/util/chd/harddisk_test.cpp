// The hard disk view over images with a geometry entry and over raw files,
// whose geometry is guessed from their size.
#include "harddisk.h"

#include "chd_test_support.h"

#include "osdcore.h"
#include "strformat.h"

#include <sstream>

namespace {

using namespace vexo_chd_test;

// the verbose channel's text while it lives
class verbose_capture : public osd_output
{
public:
	// The capture is active from here until the destructor pops it, so it must exist before the
	// call whose text is wanted.
	verbose_capture() { osd_output::push(this); }
	~verbose_capture() override { osd_output::pop(this); }

	// Text on the other channels passes to the output beneath, so a capture holds back nothing but
	// verbose messages.
	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override
	{
		if (channel == OSD_OUTPUT_CHANNEL_VERBOSE)
			util::detail::stream_format(static_cast<std::ostream &>(m_text), args);
		else
			pass_down(channel, args);
	}

	std::string text() const { return m_text.str(); }

private:
	std::ostringstream m_text;
};

class HarddiskTest : public ::testing::Test
{
protected:
	std::string path(const std::string &name) const { return m_dir / name; }
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }

	vexo_test::temp_dir m_dir{ "harddisk" };
};

TEST_F(HarddiskTest, RawImagesGuessTheirGeometry)
{
	struct guess { u64 sectors; u32 offset; hard_disk_geometry geometry; };
	// 1024 * 16 * 63 is exactly 1032192, while small sizes round up: 1 sector gives 1 * 2 * 2 = 4
	// and 7 give 1 * 2 * 4 = 8. The last file has 8 sectors, but the 512-byte offset takes one, so
	// its guess is again the one for 7.
	guess const cases[] =
	{
		{ 1032192, 0, { 1024, 16, 63, 512 } },
		{ 1, 0, { 1, 2, 2, 512 } },
		{ 7, 0, { 1, 2, 4, 512 } },
		{ 7 + 1, 512, { 1, 2, 4, 512 } },
	};
	for (const guess &c : cases)
	{
		SCOPED_TRACE(c.sectors);
		// truncate gives a file of the wanted size that reads as zeros, so nothing but the size
		// can lead to the geometry, and the 528482304 bytes of the first case need not be written
		// out.
		sh("rm -f raw.img && truncate -s " + std::to_string(c.sectors * 512) + " raw.img");
		util::core_file::ptr file;
		ASSERT_EQ(osd_file::error::NONE, util::core_file::open(path("raw.img"), OPEN_FLAG_READ | OPEN_FLAG_WRITE, file));
		verbose_capture capture;
		hard_disk_file *const disk = hard_disk_open(*file, c.offset);
		ASSERT_NE(nullptr, disk);
		hard_disk_geometry const &info = *hard_disk_get_info(disk);
		EXPECT_EQ(c.geometry.cylinders, info.cylinders);
		EXPECT_EQ(c.geometry.heads, info.heads);
		EXPECT_EQ(c.geometry.sectors, info.sectors);
		EXPECT_EQ(512U, info.sectorbytes);
		// Comparing the whole text also shows that opening says nothing else on the verbose
		// channel.
		EXPECT_EQ(util::string_format("Guessed CHS of %d/%d/%d\n", info.cylinders, info.heads, info.sectors), capture.text());
		EXPECT_EQ(nullptr, hard_disk_get_chd(disk));
		hard_disk_close(disk);
	}

	// seven sectors after a 512-byte offset: the last one past the file does not read
	sh("head -c 4096 /dev/urandom > raw.img");
	util::core_file::ptr file;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(path("raw.img"), OPEN_FLAG_READ | OPEN_FLAG_WRITE, file));
	hard_disk_file *const disk = hard_disk_open(*file, 512);
	std::vector<u8> const data = read_file(path("raw.img"));
	u8 sector[512];
	// Sector 6 covers bytes 3584 to 4095, the last of the file. Sector 7 is inside the guessed 1 *
	// 2 * 4 geometry but would start at byte 4096, where the file ends.
	ASSERT_TRUE(hard_disk_read(disk, 6, sector));
	EXPECT_EQ(0, std::memcmp(sector, &data[512 + 6 * 512], 512));
	EXPECT_FALSE(hard_disk_read(disk, 7, sector));
	std::fill(std::begin(sector), std::end(sector), 0x42);
	ASSERT_TRUE(hard_disk_write(disk, 2, sector));
	hard_disk_close(disk);
	// The core_file is still open here, so the written sector has to be visible through the path
	// without closing it. Byte 1636 is inside sector 2, which starts at 1536.
	EXPECT_EQ(0x42, read_file(path("raw.img"))[512 + 2 * 512 + 100]);
}

TEST_F(HarddiskTest, ImagesServeTheirUnits)
{
	sh("head -c 65536 /dev/urandom > disk.raw");
	std::vector<u8> const data = read_file(path("disk.raw"));
	chd_file chd;
	// 65536 bytes in 512-byte units are 128 units, the same count as the 2 * 4 * 16 sectors of the
	// geometry written further down.
	ASSERT_EQ(CHDERR_NONE, chd.create(path("disk.chd").c_str(), data.size(), 4096, 512, {}));
	ASSERT_EQ(CHDERR_NONE, chd.write_bytes(0, data.data(), u32(data.size())));

	// no geometry: three fields, or a sector that is not the image's unit
	// (a sector moves as one unit, into a buffer of the sector's size)
	std::string const refused[] = {
		"CYLS:2,HEADS:4,SECS:16",
		util::string_format(HARD_DISK_METADATA_FORMAT, 2, 4, 16, 1024),
		util::string_format(HARD_DISK_METADATA_FORMAT, 2, 4, 16, 256),
		util::string_format(HARD_DISK_METADATA_FORMAT, 2, 4, 16, 0),
		util::string_format(HARD_DISK_METADATA_FORMAT, 2, 4, 16, -512),
	};
	for (std::string const &text : refused)
	{
		SCOPED_TRACE(text);
		// Index 0 is written again for each text, so the valid geometry after the loop can take
		// the place of the refused ones.
		ASSERT_EQ(CHDERR_NONE, chd.write_metadata(HARD_DISK_METADATA_TAG, 0, text));
		EXPECT_EQ(nullptr, hard_disk_open(&chd));
	}
	EXPECT_EQ(nullptr, hard_disk_open(nullptr));

	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(HARD_DISK_METADATA_TAG, 0, util::string_format(HARD_DISK_METADATA_FORMAT, 2, 4, 16, 512)));
	hard_disk_file *const disk = hard_disk_open(&chd);
	ASSERT_NE(nullptr, disk);
	EXPECT_EQ(&chd, hard_disk_get_chd(disk));
	EXPECT_EQ(512U, hard_disk_get_info(disk)->sectorbytes);
	// The fill makes a read that reports success without copying anything fail the comparison.
	std::vector<u8> sector(512, 0xee);
	for (u32 lba = 0; lba < 128; lba++)
	{
		ASSERT_TRUE(hard_disk_read(disk, lba, sector.data())) << lba;
		ASSERT_EQ(0, std::memcmp(sector.data(), &data[lba * 512], 512)) << lba;
	}
	EXPECT_FALSE(hard_disk_read(disk, 128, sector.data()));

	std::fill(sector.begin(), sector.end(), 0x24);
	ASSERT_TRUE(hard_disk_write(disk, 9, sector.data()));
	u8 back[512];
	// Reading through the image instead of the disk view shows that the sector reached unit 9.
	// Unit 10 must still hold its random bytes, so the write moved one unit and no more.
	ASSERT_EQ(CHDERR_NONE, chd.read_units(9, back));
	EXPECT_EQ(0x24, back[511]);
	ASSERT_EQ(CHDERR_NONE, chd.read_units(10, back));
	EXPECT_EQ(0, std::memcmp(back, &data[10 * 512], 512));
	hard_disk_close(disk);
}

TEST_F(HarddiskTest, UnitsLargerThanTheirSectorAreRefused)
{
	// 4096-byte units under a geometry of 512-byte sectors, as a drive reads them
	chd_file chd;
	ASSERT_EQ(CHDERR_NONE, chd.create(path("wide.chd").c_str(), 65536, 4096, 4096, {}));
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(HARD_DISK_METADATA_TAG, 0, util::string_format(HARD_DISK_METADATA_FORMAT, 2, 4, 16, 512)));
	// Both views describe 65536 bytes, so the total size is no reason to refuse; the unit size is.
	// One unit would put 4096 bytes into a caller's 512-byte sector buffer.
	hard_disk_file *const disk = hard_disk_open(&chd);
	EXPECT_EQ(nullptr, disk);
	// After the expected refusal this closes a null pointer, which has to be accepted.
	hard_disk_close(disk);

	// 2 * 4 * 2 sectors of 4096 bytes are again 65536 bytes, now with sector and unit equal.
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(HARD_DISK_METADATA_TAG, 0, util::string_format(HARD_DISK_METADATA_FORMAT, 2, 4, 2, 4096)));
	hard_disk_file *const matching = hard_disk_open(&chd);
	ASSERT_NE(nullptr, matching);
	EXPECT_EQ(4096U, hard_disk_get_info(matching)->sectorbytes);
	hard_disk_close(matching);
}

} // anonymous namespace
