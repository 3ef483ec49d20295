// Raw single-track CD images: sectors of a track sox made, and the reads
// that must fail without touching the buffer.
#include "cdrom.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A null file, a wrong type and an lba past the end must each return false and leave the caller's
// buffer as it was.
TEST(CdromFile, AudioSectorsComeStraightFromTheImage)
{
	if (!vexo_test::have_command("sox"))
		GTEST_SKIP() << "needs sox";
	vexo_test::temp_dir dir("cdrom");
	std::string const raw = dir / "track.raw";
	// 0.1 s: seven whole sectors and part of an eighth
	ASSERT_TRUE(vexo_test::run("sox -n -r 44100 -c 2 -b 16 -e signed -B -t raw " + vexo_test::quote(raw) + " synth 0.1 sine 1000").ok());
	std::ifstream in(raw, std::ios::binary);
	std::vector<char> const bytes{ std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
	// 0.1 s at 44100 Hz is 4410 stereo frames of 4 bytes, 17640 bytes, or 7.5 sectors of 2352
	// bytes. The half sector at the end is not counted.
	ASSERT_EQ(4410U * 4, bytes.size());

	util::core_file::ptr file;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(raw, OPEN_FLAG_READ, file));
	cdrom_file cd(std::move(file));
	EXPECT_EQ(7U, cd.sectors());

	std::array<char, CD_MAX_SECTOR_DATA> sector;
	for (u32 lba : { 0U, 3U, 6U })
	{
		for (bool phys : { false, true })
		{
			// The buffer is refilled before each read, so bytes left by the previous read cannot
			// satisfy the comparison.
			sector.fill(0x55);
			ASSERT_TRUE(cdrom_read_data(&cd, lba, sector.data(), CD_TRACK_AUDIO, phys)) << lba;
			EXPECT_TRUE(std::equal(sector.begin(), sector.end(), bytes.begin() + lba * CD_MAX_SECTOR_DATA)) << lba;
		}
	}

	struct refused { cdrom_file *file; u32 lba; u32 type; };
	// Sector 0 reads well as audio above, so types 0 and 1 are refused for the type alone. Lba 7
	// is where the partial sector starts, and 0xffffffff is the largest lba a u32 holds.
	for (const refused &c : { refused{ nullptr, 0, CD_TRACK_AUDIO }, refused{ &cd, 0, 0 }, refused{ &cd, 0, 1 }, refused{ &cd, 7, CD_TRACK_AUDIO }, refused{ &cd, 0xffffffff, CD_TRACK_AUDIO } })
	{
		sector.fill(0x55);
		EXPECT_FALSE(cdrom_read_data(c.file, c.lba, sector.data(), c.type)) << c.lba << ' ' << c.type;
		EXPECT_TRUE(std::all_of(sector.begin(), sector.end(), [] (char c) { return c == 0x55; }));
	}
}

TEST(CdromFile, NoFileAndShortImagesHaveNoSectors)
{
	cdrom_file none(util::core_file::ptr{});
	EXPECT_EQ(0U, none.sectors());
	// One byte less than a sector is the longest image that still rounds down to none.
	std::vector<u8> const part(CD_MAX_SECTOR_DATA - 1, 1);
	util::core_file::ptr file;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open_ram_copy(part.data(), part.size(), OPEN_FLAG_READ, file));
	cdrom_file short_image(std::move(file));
	EXPECT_EQ(0U, short_image.sectors());
	std::vector<u8> sector(CD_MAX_SECTOR_DATA, 9);
	EXPECT_FALSE(cdrom_read_data(&short_image, 0, sector.data(), CD_TRACK_AUDIO));
	EXPECT_EQ(std::vector<u8>(CD_MAX_SECTOR_DATA, 9), sector);
}

} // anonymous namespace
