// The compressor end to end: file systems, random data and repeated blocks
// compressed with each codec on one worker and on fifteen, checked against
// sha1sum and dd, and a difference image compressed over its parent.
#include "chd.h"
#include "chdcodec.h"
#include "harddisk.h"

#include "chd_test_support.h"

#include "osdsync.h"

#include <cstring>

namespace {

using namespace vexo_chd_test;

// the source is a file
class file_compressor : public chd_file_compressor
{
public:
	// explicit keeps a plain string from turning into a compressor; the file stays open as long as
	// the object lives
	explicit file_compressor(const std::string &path)
	{
		// EXPECT and not ASSERT, because a fatal assertion returns from its function and a
		// constructor cannot do that
		EXPECT_EQ(osd_file::error::NONE, util::core_file::open(path, OPEN_FLAG_READ, m_source));
	}

	u64 source_size() const { return m_source->size(); }

protected:
	// Hands back the count actually read, so a request running past the end of the file yields
	// fewer bytes than asked for; the short source test depends on that.
	u32 read_source_data(void *dest, u64 offset, u32 length) override
	{
		// a failed seek looks to the caller like a read of no bytes
		if (m_source->seek(s64(offset), SEEK_SET) != 0)
			return 0;
		return m_source->read(dest, length);
	}

private:
	util::core_file::ptr m_source;
};

// runs the compressor to its end
chd_error run(chd_file_compressor &compressor)
{
	// has to come before the first compress_continue
	compressor.compress_begin();
	double progress = 0, ratio = 0;
	chd_error err;
	// Two codes mean there is more to do; every other one ends the loop, CHDERR_NONE as well as an
	// error, so the caller has to check the result.
	do
		err = compressor.compress_continue(progress, ratio);
	while ((err == CHDERR_WALKING_PARENT) || (err == CHDERR_COMPRESSING));
	return err;
}

class ChdCompressorTest : public ::testing::Test
{
protected:
	std::string path(const std::string &name) const { return m_dir / name; }
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }

	// osd_num_processors is global: without saving it here and restoring it in TearDown, which
	// also runs after a failed ASSERT, later tests would inherit a changed count.
	void SetUp() override { m_processors = osd_num_processors; }
	void TearDown() override { osd_num_processors = m_processors; }

	vexo_test::temp_dir m_dir{ "chdcomp" };
	int m_processors = 0;
};

TEST_F(ChdCompressorTest, ImagesRoundTripWithEveryCodecAndWorkerCount)
{
	// a file system, random bytes, and one 4 KiB block over and over
	sh("truncate -s 1M ext2.img && mkfs.ext2 -q -F -b 1024 ext2.img >/dev/null"
			" && head -c 524288 /dev/urandom > random.img"
			" && head -c 4096 /dev/urandom > block.bin && for i in $(seq 64); do cat block.bin; done > repeated.img");
	// a sector of the file system as dd cuts it out, for the images' own reads
	sh("dd if=ext2.img of=sector.bin bs=512 skip=2 count=1 status=none");
	// Sector 2 starts at byte 1024, where ext2 keeps its superblock, so the comparison is with
	// real contents and not a run of zeros.
	std::vector<u8> const dd_sector2 = read_file(path("sector.bin"));
	ASSERT_EQ(512U, dd_sector2.size());
	struct codec_case { const char *name; chd_codec_type codec; };
	codec_case const codecs[] = { { "zlib", CHD_CODEC_ZLIB }, { "lzma", CHD_CODEC_LZMA }, { "huff", CHD_CODEC_HUFFMAN }, { "flac", CHD_CODEC_FLAC } };
	for (int workers : { 1, 15 })
	{
		// one more processor than workers: 2 for the single worker, 16 for fifteen
		osd_num_processors = workers + 1;
		for (const char *image : { "ext2.img", "random.img", "repeated.img" })
		{
			// cut keeps the 40 hex digits and drops the file name that sha1sum prints after them
			std::string const expected = trimmed(sh(std::string("sha1sum ") + image + " | cut -c1-40"));
			std::vector<u8> const data = read_file(path(image));
			for (const codec_case &codec : codecs)
			{
				SCOPED_TRACE(std::string(image) + " " + codec.name + " workers " + std::to_string(workers));
				file_compressor compressor(path(image));
				ASSERT_EQ(CHDERR_NONE, compressor.create(path("out.chd").c_str(), compressor.source_size(), 4096, 512, { codec.codec, 0, 0, 0 }));
				// hard_disk_open below needs a geometry. This one describes a single sector, yet
				// the loop reads all 2,048 of ext2.img by LBA, so reads must not be bounded by it.
				ASSERT_EQ(CHDERR_NONE, compressor.write_metadata(HARD_DISK_METADATA_TAG, 0, util::string_format(HARD_DISK_METADATA_FORMAT, 1, 1, 1, 512)));
				ASSERT_EQ(CHDERR_NONE, run(compressor));
				compressor.close();

				chd_file chd;
				ASSERT_EQ(CHDERR_NONE, chd.open(path("out.chd").c_str()));
				// the raw digest covers the data alone, so the metadata written above does not
				// disturb the comparison with sha1sum
				EXPECT_EQ(expected, chd.raw_sha1().as_string());
				hard_disk_file *const disk = hard_disk_open(&chd);
				ASSERT_NE(nullptr, disk);
				u8 sector[512];
				for (u32 lba = 0; lba < data.size() / 512; lba++)
				{
					ASSERT_TRUE(hard_disk_read(disk, lba, sector)) << lba;
					ASSERT_EQ(0, std::memcmp(sector, &data[lba * 512], 512)) << lba;
				}
				if (std::string(image) == "ext2.img")
				{
					ASSERT_TRUE(hard_disk_read(disk, 2, sector));
					EXPECT_EQ(dd_sector2, std::vector<u8>(sector, sector + 512));
				}
				// the disk was opened on chd, so it goes first, while chd is still alive
				hard_disk_close(disk);

				// the repeated block is stored once
				u32 copies = 0, stored = 0;
				for (u32 hunk = 0; hunk < chd.hunk_total(); hunk++)
				{
					u32 kind = 0, length = 0;
					ASSERT_EQ(CHDERR_NONE, chd.hunk_info(hunk, kind, length));
					copies += (kind == CHD_CODEC_SELF) ? 1 : 0;
					stored += (kind != CHD_CODEC_SELF) ? 1 : 0;
				}
				if (std::string(image) == "repeated.img")
				{
					// The repeated block is exactly one hunk long, so of 64 hunks the first is
					// stored and the other 63 are copies.
					EXPECT_EQ(1U, stored);
					EXPECT_EQ(chd.hunk_total() - 1, copies);
				}
			}
		}
	}
}

TEST_F(ChdCompressorTest, ADiffImageHoldsCopiesOfItsParent)
{
	osd_num_processors = 4;
	// two new hunks; hunk 20 as the parent from its unit 29 (inside its hunk
	// 3), hunk 21 from unit 503 (reaching into the parent's last hunk)
	sh("head -c 262144 /dev/urandom > parent.img && cp parent.img child.img"
			" && head -c 8192 /dev/urandom | dd of=child.img bs=4096 seek=10 conv=notrunc status=none"
			" && dd if=parent.img of=child.img bs=512 skip=29 seek=160 count=8 conv=notrunc status=none"
			" && dd if=parent.img of=child.img bs=512 skip=503 seek=168 count=8 conv=notrunc status=none");
	file_compressor parentmaker(path("parent.img"));
	ASSERT_EQ(CHDERR_NONE, parentmaker.create(path("parent.chd").c_str(), parentmaker.source_size(), 4096, 512, { CHD_CODEC_ZLIB, 0, 0, 0 }));
	ASSERT_EQ(CHDERR_NONE, run(parentmaker));
	parentmaker.close();
	// declared before child and chd, which are both given this object, so it is destroyed after
	// them
	chd_file parent;
	ASSERT_EQ(CHDERR_NONE, parent.open(path("parent.chd").c_str()));

	file_compressor child(path("child.img"));
	ASSERT_EQ(CHDERR_NONE, child.create(path("child.chd").c_str(), child.source_size(), 4096, { CHD_CODEC_ZLIB, 0, 0, 0 }, parent));
	ASSERT_EQ(CHDERR_NONE, run(child));
	child.close();

	chd_file chd;
	ASSERT_EQ(CHDERR_NONE, chd.open(path("child.chd").c_str(), false, &parent));
	u32 parentcopies = 0;
	for (u32 hunk = 0; hunk < chd.hunk_total(); hunk++)
	{
		u32 kind = 0, length = 0;
		ASSERT_EQ(CHDERR_NONE, chd.hunk_info(hunk, kind, length));
		parentcopies += (kind == CHD_CODEC_PARENT) ? 1 : 0;
	}
	// All 64 hunks but 10 and 11, the new ones. Hunks 20 and 21 count only if matches are found at
	// unit steps: units 29 to 36 span parent hunks 3 and 4, units 503 to 510 hunks 62 and 63.
	EXPECT_EQ(chd.hunk_total() - 2, parentcopies);
	std::vector<u8> back(262144);
	ASSERT_EQ(CHDERR_NONE, chd.read_bytes(0, back.data(), u32(back.size())));
	EXPECT_EQ(read_file(path("child.img")), back);
	// the digest is of the child's full contents, including what only the parent stores
	EXPECT_EQ(trimmed(sh("sha1sum child.img | cut -c1-40")), chd.raw_sha1().as_string());
}

TEST_F(ChdCompressorTest, AShortSourceIsAReadError)
{
	osd_num_processors = 2;
	sh("head -c 10000 /dev/urandom > short.img");
	// The source ends 1,808 bytes into hunk 2 (10,000 - 8,192), while 20,000 bytes call for five
	// hunks.
	file_compressor compressor(path("short.img"));
	// the image claims more than the source holds
	ASSERT_EQ(CHDERR_NONE, compressor.create(path("short.chd").c_str(), 20000, 4096, 512, { CHD_CODEC_ZLIB, 0, 0, 0 }));
	testing::internal::CaptureStderr();
	// EXPECT lets the test go on after a mismatch, so the capture begun above is still ended by
	// the next line
	EXPECT_EQ(CHDERR_READ_ERROR, run(compressor));
	EXPECT_EQ("CHD error occurred: read error\n", testing::internal::GetCapturedStderr());
}

} // anonymous namespace
