// A hunk read without a destination, over every way an image stores a hunk:
// each codec, raw, mini and zero hunks, copies within the image and from a
// parent, in versions 3 to 5. Only the A/V codec, which decodes into targets
// configured beforehand, takes it; every other way refuses it as an invalid
// parameter and leaves the image reading as before.
#include "avhuff.h"
#include "chd.h"
#include "chdcodec.h"

#include "chd_test_support.h"
#include "memory_source.h"

#include <cstring>
#include <memory>
#include <random>

namespace {

using namespace vexo_chd_test;

// bytes that every codec makes smaller: slow ramps, as 16-bit samples too
std::vector<u8> smooth(std::size_t length, u32 seed)
{
	std::vector<u8> data(length);
	for (std::size_t i = 0; i < length; i++)
		data[i] = u8(((i / 2) / 64 + seed) * ((i & 1) ? 1 : 3));
	return data;
}

class ChdNullBufferTest : public ::testing::Test
{
protected:
	std::string path(const std::string &name) const { return m_dir / name; }
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }

	// an image of the bytes compressed with one codec; the source's second hunk repeats the first
	chd_file &compressed(const std::string &name, chd_codec_type codec, u32 hunkbytes, u32 unitbytes, std::vector<u8> data, chd_file *parent = nullptr)
	{
		{
			memory_source source(data);
			chd_error const made = parent
					? source.create(path(name).c_str(), data.size(), hunkbytes, { codec, 0, 0, 0 }, *parent)
					: source.create(path(name).c_str(), data.size(), hunkbytes, unitbytes, { codec, 0, 0, 0 });
			EXPECT_EQ(CHDERR_NONE, made) << name;
			EXPECT_EQ(CHDERR_NONE, source.compress_all()) << name;
		}
		return opened(name, parent);
	}

	chd_file &opened(const std::string &name, chd_file *parent = nullptr)
	{
		m_images.push_back(std::make_unique<chd_file>());
		EXPECT_EQ(CHDERR_NONE, m_images.back()->open(path(name).c_str(), false, parent)) << name;
		return *m_images.back();
	}

	vexo_test::temp_dir m_dir{ "chdnull" };
	std::vector<std::unique_ptr<chd_file>> m_images;
};

TEST_F(ChdNullBufferTest, EveryWayOfStoringAHunkButTheAVCodecRefusesNoBuffer)
{
	constexpr u32 HUNK = 4096;
	constexpr u32 CDHUNK = 8 * 2448;
	auto const twice = [] (std::vector<u8> hunk) { std::vector<u8> both(hunk); both.insert(both.end(), hunk.begin(), hunk.end()); return both; };
	std::vector<u8> random(2 * HUNK);
	std::mt19937 generator(120);
	for (u8 &byte : random)
		byte = u8(generator());

	chd_file &zlib = compressed("zlib.chd", CHD_CODEC_ZLIB, HUNK, 512, twice(smooth(HUNK, 1)));
	chd_file &lzma = compressed("lzma.chd", CHD_CODEC_LZMA, HUNK, 512, twice(smooth(HUNK, 2)));
	chd_file &huff = compressed("huff.chd", CHD_CODEC_HUFFMAN, HUNK, 512, twice(smooth(HUNK, 3)));
	chd_file &flac = compressed("flac.chd", CHD_CODEC_FLAC, HUNK, 512, twice(smooth(HUNK, 4)));
	chd_file &cdzl = compressed("cdzl.chd", CHD_CODEC_CD_ZLIB, CDHUNK, 2448, smooth(CDHUNK, 5));
	chd_file &cdlz = compressed("cdlz.chd", CHD_CODEC_CD_LZMA, CDHUNK, 2448, smooth(CDHUNK, 6));
	chd_file &cdfl = compressed("cdfl.chd", CHD_CODEC_CD_FLAC, CDHUNK, 2448, smooth(CDHUNK, 7));
	chd_file &raw = compressed("raw.chd", CHD_CODEC_ZLIB, HUNK, 512, random);

	// a compressed child of the zlib image: its first hunk a copy from the parent
	std::vector<u8> childdata = twice(smooth(HUNK, 1));
	std::copy(random.begin(), random.begin() + HUNK, childdata.begin() + HUNK);
	chd_file &child = compressed("child.chd", CHD_CODEC_ZLIB, HUNK, 512, childdata, &zlib);

	// uncompressed: a stored hunk and a zero one; over a parent of the same and of another hunk size
	std::vector<u8> const stored = smooth(HUNK, 8);
	{
		chd_file plain;
		ASSERT_EQ(CHDERR_NONE, plain.create(path("plain.chd").c_str(), 2 * HUNK, HUNK, 512, {}));
		ASSERT_EQ(CHDERR_NONE, plain.write_hunk(0, stored.data()));
		chd_file same, other;
		ASSERT_EQ(CHDERR_NONE, same.create(path("diff.chd").c_str(), 2 * HUNK, HUNK, {}, zlib));
		ASSERT_EQ(CHDERR_NONE, other.create(path("diff2k.chd").c_str(), 2 * HUNK, HUNK / 2, {}, zlib));
	}
	chd_file &plain = opened("plain.chd");
	chd_file &diff = opened("diff.chd", &zlib);
	chd_file &diff2k = opened("diff2k.chd", &zlib);

	// versions 3 and 4: hunk 0 raw, 1 deflated, 2 mini, 3 a copy of hunk 1
	sh(writer() + " sample sample.raw 1024 1");
	sh(writer() + " v3 v3.chd sample.raw 1024");
	sh(writer() + " v4 v4.chd sample.raw 1024");
	chd_file &v3 = opened("v3.chd");
	chd_file &v4 = opened("v4.chd");

	struct null_case { const char *what; chd_file &image; u32 hunk; u32 stored_as; };
	null_case const cases[] =
	{
		{ "zlib", zlib, 0, CHD_CODEC_ZLIB },
		{ "lzma", lzma, 0, CHD_CODEC_LZMA },
		{ "huff", huff, 0, CHD_CODEC_HUFFMAN },
		{ "flac", flac, 0, CHD_CODEC_FLAC },
		{ "cdzl", cdzl, 0, CHD_CODEC_CD_ZLIB },
		{ "cdlz", cdlz, 0, CHD_CODEC_CD_LZMA },
		{ "cdfl", cdfl, 0, CHD_CODEC_CD_FLAC },
		{ "a copy of a deflated hunk", zlib, 1, CHD_CODEC_SELF },
		{ "a copy of an LZMA hunk", lzma, 1, CHD_CODEC_SELF },
		{ "stored raw in a compressed image", raw, 0, CHD_CODEC_UNCOMPRESSED },
		{ "a copy from the parent", child, 0, CHD_CODEC_PARENT },
		{ "uncompressed, stored", plain, 0, CHD_CODEC_UNCOMPRESSED },
		{ "uncompressed, never written", plain, 1, CHD_CODEC_PARENT },
		{ "uncompressed over a parent", diff, 0, CHD_CODEC_PARENT },
		{ "uncompressed over a parent of another hunk size", diff2k, 1, CHD_CODEC_PARENT },
		{ "version 3 raw", v3, 0, CHD_CODEC_UNCOMPRESSED },
		{ "version 3 deflated", v3, 1, CHD_CODEC_ZLIB },
		{ "version 3 mini", v3, 2, CHD_CODEC_MINI },
		{ "version 3 copy", v3, 3, CHD_CODEC_SELF },
		{ "version 4 raw", v4, 0, CHD_CODEC_UNCOMPRESSED },
		{ "version 4 deflated", v4, 1, CHD_CODEC_ZLIB },
		{ "version 4 mini", v4, 2, CHD_CODEC_MINI },
		{ "version 4 copy", v4, 3, CHD_CODEC_SELF },
	};
	for (const null_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(c.image.is_open());
		u32 codec = ~0U, length = 0;
		ASSERT_EQ(CHDERR_NONE, c.image.hunk_info(c.hunk, codec, length));
		EXPECT_EQ(c.stored_as, codec);
		std::vector<u8> before(c.image.hunk_size()), after(c.image.hunk_size());
		ASSERT_EQ(CHDERR_NONE, c.image.read_hunk(c.hunk, before.data()));
		EXPECT_EQ(CHDERR_INVALID_PARAMETER, c.image.read_hunk(c.hunk, nullptr));
		ASSERT_EQ(CHDERR_NONE, c.image.read_hunk(c.hunk, after.data()));
		EXPECT_EQ(before, after);
	}
	EXPECT_EQ(stored, [&] { std::vector<u8> back(HUNK); EXPECT_EQ(CHDERR_NONE, plain.read_hunk(0, back.data())); return back; }());

	// the A/V codec decodes into its configured bitmap
	bitmap_yuy16 picture{ 16, 4 };
	for (s32 y = 0; y < 4; y++)
		for (s32 x = 0; x < 16; x++)
			picture.pix(y, x) = u16(0x1000 * y + x * 7);
	std::vector<u8> frame;
	ASSERT_EQ(AVHUFF_OK, avhuff_encoder::assemble_data(frame, picture, 0, 0, nullptr));
	frame.resize(1024, 0);
	{
		memory_source source(frame);
		ASSERT_EQ(CHDERR_NONE, source.create(path("av.chd").c_str(), frame.size(), 1024, 1024, { CHD_CODEC_AVHUFF, 0, 0, 0 }));
		ASSERT_EQ(CHDERR_NONE, source.write_metadata(AV_METADATA_TAG, 0, std::string("FPS:60.000000 WIDTH:16 HEIGHT:4 INTERLACED:0 CHANNELS:0 SAMPLERATE:48000")));
		ASSERT_EQ(CHDERR_NONE, source.compress_all());
	}
	chd_file &av = opened("av.chd");
	bitmap_yuy16 target{ 16, 4 };
	avhuff_decompress_config config;
	config.video.wrap(&target.pix(0), 16, 4, target.rowpixels());
	ASSERT_EQ(CHDERR_NONE, av.codec_configure(CHD_CODEC_AVHUFF, AVHU_CONFIGURE_DECODER, &config));
	EXPECT_EQ(CHDERR_NONE, av.read_hunk(0, nullptr));
	for (s32 y = 0; y < 4; y++)
		for (s32 x = 0; x < 16; x++)
			ASSERT_EQ(picture.pix(y, x), target.pix(y, x)) << x << "," << y;
}

} // anonymous namespace
