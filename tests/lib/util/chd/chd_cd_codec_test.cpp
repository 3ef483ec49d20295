// The CD hunk codecs: data sectors lose their sync and parity only when both
// are intact, the parts inflate with Python's zlib and lzma, CD FLAC decodes
// with flac behind a stream header, and a hunk that does not fit is refused.
#include "cdrom.h"
#include "chd.h"
#include "chdcodec.h"

#include "chd_test_support.h"

#include <random>

namespace {
namespace chd_cd_codec_checks {

using namespace vexo_chd_test;

constexpr u32 FRAME = 2448;
constexpr u32 SECTOR = 2352;
constexpr u32 SUBCODE = 96;
constexpr u8 SYNC[12] = { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00 };

// Each frame is 2,352 sector bytes followed by its 96 bytes of subcode, so frame 1 starts at 2,448
// and its subcode at 4,800. The codecs code the two kinds apart, so sectors() and subcodes()
// gather them the same way for comparison with what Python and flac decode.
struct cd_hunk
{
	explicit cd_hunk(u32 frames) : frames(frames), bytes(frames * FRAME) { }

	// Neither accessor checks its index: f must be below frames, and the pointer holds only while
	// bytes keeps its size.
	u8 *sector(u32 f) { return &bytes[f * FRAME]; }
	u8 *subcode(u32 f) { return &bytes[f * FRAME + SECTOR]; }

	// the sectors back to back, then the subcodes
	std::vector<u8> sectors() const
	{
		std::vector<u8> result;
		for (u32 f = 0; f < frames; f++)
			result.insert(result.end(), bytes.begin() + f * FRAME, bytes.begin() + f * FRAME + SECTOR);
		return result;
	}
	std::vector<u8> subcodes() const
	{
		std::vector<u8> result;
		for (u32 f = 0; f < frames; f++)
			result.insert(result.end(), bytes.begin() + f * FRAME + SECTOR, bytes.begin() + (f + 1) * FRAME);
		return result;
	}

	u32 frames;
	std::vector<u8> bytes;
};

// One draw per byte, of which the low eight bits are kept. With the fixed seeds in the tests the
// data is the same on each run.
void fill_random(u8 *start, u32 length, std::mt19937 &rng)
{
	for (u32 i = 0; i < length; i++)
		start[i] = u8(rng());
}

// a mode 1 sector of random data with its sync, header and parity
void make_mode1(u8 *sector, u32 lba, std::mt19937 &rng)
{
	std::memcpy(sector, SYNC, 12);
	// The address is written as plain binary minutes, seconds and frames: lba 150 gives 0, 2, 0.
	sector[12] = u8(lba / 4500);
	sector[13] = u8((lba / 75) % 60);
	sector[14] = u8(lba % 75);
	sector[15] = 1;
	fill_random(sector + 16, 2048, rng);
	// Parity is computed over the bytes already in place, so this comes last. A test that changes
	// the data afterwards has to call it again, or the sector no longer counts as intact.
	ecc_generate(sector);
}

class ChdCdCodecTest : public ::testing::Test
{
protected:
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }

	// Recreates the one image at the same path, with a single hunk and no codecs of its own; the
	// codecs take their hunk size from it. compress() and decompress() both call this, so a
	// reference returned earlier then stands for the new image.
	chd_file &image(u32 hunkbytes)
	{
		m_chd.close();
		EXPECT_EQ(CHDERR_NONE, m_chd.create((m_dir / "cd.chd").c_str(), hunkbytes, hunkbytes, FRAME, {}));
		return m_chd;
	}

	// compressed into a buffer of exactly one hunk, as a compressor group gives
	std::vector<u8> compress(chd_codec_type type, const std::vector<u8> &hunk)
	{
		std::unique_ptr<chd_compressor> const compressor(chd_codec_list::new_compressor(type, image(u32(hunk.size()))));
		std::vector<u8> out(hunk.size());
		// The returned length trims the buffer. A codec that cannot fit the hunk throws instead,
		// and the exception passes through to compress_error().
		out.resize(compressor->compress(hunk.data(), u32(hunk.size()), out.data()));
		return out;
	}

	chd_error compress_error(chd_codec_type type, const std::vector<u8> &hunk)
	{
		try
		{
			compress(type, hunk);
			return CHDERR_NONE;
		}
		catch (chd_error err)
		{
			return err;
		}
	}

	std::vector<u8> decompress(chd_codec_type type, const std::vector<u8> &compressed, u32 hunkbytes)
	{
		std::unique_ptr<chd_decompressor> const decompressor(chd_codec_list::new_decompressor(type, image(hunkbytes)));
		// The filler is not zero, so a byte the decoder forgets to write cannot pass for a cleared
		// one.
		std::vector<u8> out(hunkbytes, 0xcc);
		decompressor->decompress(compressed.data(), u32(compressed.size()), out.data(), hunkbytes);
		return out;
	}

	// the two parts of a cdzl or cdlz hunk, through Python
	void check_parts_with_python(chd_codec_type type, const std::vector<u8> &packed, u32 frames, const std::vector<u8> &sectors, const std::vector<u8> &subcodes)
	{
		// The layout is one flag bit per frame rounded up to bytes, the sector length with its
		// high byte first, the sector stream, then the subcode stream up to the end. For 8 frames
		// the header is 1 + 2 = 3 bytes, for 27 it is 4 + 3 = 7.
		u32 const lengthbytes = (frames * FRAME < 65536) ? 2 : 3;
		u32 const header = (frames + 7) / 8 + lengthbytes;
		u32 length = 0;
		for (u32 i = 0; i < lengthbytes; i++)
			length = (length << 8) | packed[(frames + 7) / 8 + i];
		// A wrong length must stop the helper here, since the writes below would otherwise read
		// past packed and the subcode size would wrap around.
		ASSERT_LE(header + length, packed.size());
		write_file(m_dir / "sectors.part", packed.data() + header, length);
		write_file(m_dir / "subcode.part", packed.data() + header + length, packed.size() - header - length);
		// Window bits of -15 make zlib expect raw deflate, without its header and checksum.
		if (type == CHD_CODEC_CD_ZLIB)
			sh("python3 -c \"import zlib; open('sectors.out', 'wb').write(zlib.decompress(open('sectors.part', 'rb').read(), -15))\"");
		else
		{
			// the dictionary follows from the sector area, not the hunk
			u32 dictionary = 0;
			// Picks the smallest 2 or 3 times a power of two that covers the sectors. For 27
			// frames they are 63,504 bytes and take 65,536, whereas the hunk of 66,096 would take
			// 98,304. For 8 frames the sectors are 18,816 bytes and take 24,576.
			for (int i = 11; i <= 30 && !dictionary; i++)
			{
				if (frames * SECTOR <= (u32(2) << i)) dictionary = u32(2) << i;
				else if (frames * SECTOR <= (u32(3) << i)) dictionary = u32(3) << i;
			}
			// A raw LZMA stream states neither its settings nor its size, so the filter supplies
			// the first and the output limit the second.
			sh("python3 -c \"import lzma; d = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[{'id': lzma.FILTER_LZMA1, 'lc': 3, 'lp': 0, 'pb': 2, 'dict_size': "
					+ std::to_string(dictionary) + "}]); open('sectors.out', 'wb').write(d.decompress(open('sectors.part', 'rb').read(), " + std::to_string(frames * SECTOR) + "))\"");
		}
		// The subcode is raw deflate for both codecs, even where the sectors are LZMA.
		sh("python3 -c \"import zlib; open('subcode.out', 'wb').write(zlib.decompress(open('subcode.part', 'rb').read(), -15))\"");
		EXPECT_EQ(sectors, read_file(m_dir / "sectors.out"));
		EXPECT_EQ(subcodes, read_file(m_dir / "subcode.out"));
	}

	// Declared before the image, so the directory is made first and removed only after the image
	// object is gone.
	vexo_test::temp_dir m_dir{ "cdcodec" };
	chd_file m_chd;
};

TEST_F(ChdCdCodecTest, IntactDataSectorsLoseSyncAndParityAndGetThemBack)
{
	std::mt19937 rng(3);
	for (chd_codec_type type : { CHD_CODEC_CD_ZLIB, CHD_CODEC_CD_LZMA })
	{
		SCOPED_TRACE(chd_codec_list::codec_name(type));
		cd_hunk hunk(8);
		for (u32 f = 0; f < 8; f++)
		{
			make_mode1(hunk.sector(f), 150 + f, rng);
			std::fill_n(hunk.subcode(f), SUBCODE, u8(f));
		}
		std::vector<u8> const packed = compress(type, hunk.bytes);
		// The first byte holds the flags of frames 0 to 7, and all eight sectors were stripped.
		EXPECT_EQ(0xff, packed[0]);
		EXPECT_EQ(hunk.bytes, decompress(type, packed, hunk.bytes.size()));

		// what was coded: the sectors without sync and parity
		std::vector<u8> stripped = hunk.sectors();
		// The stripped bytes are coded as zeros rather than left out, so the sector area keeps its
		// size: 12 bytes of sync at the start and 276 of parity from 2,076. The header between
		// them stays.
		for (u32 f = 0; f < 8; f++)
		{
			std::fill_n(&stripped[f * SECTOR], 12, 0);
			std::fill_n(&stripped[f * SECTOR + 2076], SECTOR - 2076, 0);
		}
		check_parts_with_python(type, packed, 8, stripped, hunk.subcodes());
	}
}

TEST_F(ChdCdCodecTest, OnlySectorsWithIntactSyncAndParityAreStripped)
{
	std::mt19937 rng(5);
	cd_hunk hunk(8);
	for (u32 f = 0; f < 8; f++)
		make_mode1(hunk.sector(f), f, rng);
	// frame 0: intact sync, broken parity; frame 1: audio whose first bytes
	// are a sync pattern and whose tail happens to be valid parity; frame 2:
	// broken sync; frame 3: plain audio
	hunk.sector(0)[2100] ^= 1;
	fill_random(hunk.sector(1) + 12, SECTOR - 12, rng);
	// No real mode has this number. The sector is still stripped, so the decision rests on sync
	// and parity and not on the mode byte.
	hunk.sector(1)[15] = 0x37;
	ecc_generate(hunk.sector(1));
	hunk.sector(2)[5] = 0xfe;
	fill_random(hunk.sector(3), SECTOR, rng);
	for (chd_codec_type type : { CHD_CODEC_CD_ZLIB, CHD_CODEC_CD_LZMA })
	{
		SCOPED_TRACE(chd_codec_list::codec_name(type));
		std::vector<u8> const packed = compress(type, hunk.bytes);
		// Frame f has bit f, so 0xf2 marks frames 1 and 4 to 7 as stripped. Frames 0, 2 and 3 must
		// come back from their own bytes, as nothing could rebuild the damage.
		EXPECT_EQ(0xf2, packed[0]);
		EXPECT_EQ(hunk.bytes, decompress(type, packed, hunk.bytes.size()));
	}
}

TEST_F(ChdCdCodecTest, TheLengthFieldHasThreeBytesFrom65536Bytes)
{
	std::mt19937 rng(9);
	// 26 frames are 63,648 bytes, 27 are 66,096
	for (u32 frames : { 26U, 27U })
	{
		SCOPED_TRACE(frames);
		cd_hunk hunk(frames);
		for (u32 f = 0; f < frames; f++)
		{
			make_mode1(hunk.sector(f), f, rng);
			// Half of the data is cleared so that the hunk compresses; the parity then has to be
			// made anew.
			std::fill_n(hunk.sector(f) + 16, 1024, 0);
			ecc_generate(hunk.sector(f));
		}
		// Breaking the sync of the last frame puts a clear bit in the last flag byte: frame 25 is
		// bit 1 of byte 3, frame 26 is bit 2. A flag area of the wrong size or order would show
		// here.
		hunk.sector(frames - 1)[0] = 1;
		for (chd_codec_type type : { CHD_CODEC_CD_ZLIB, CHD_CODEC_CD_LZMA })
		{
			std::vector<u8> const packed = compress(type, hunk.bytes);
			EXPECT_EQ(hunk.bytes, decompress(type, packed, hunk.bytes.size()));
			// the last frame keeps its bytes
			EXPECT_EQ(0, packed[(frames - 1) / 8] & (1 << ((frames - 1) % 8)));
			std::vector<u8> stripped = hunk.sectors();
			for (u32 f = 0; f + 1 < frames; f++)
			{
				std::fill_n(&stripped[f * SECTOR], 12, 0);
				std::fill_n(&stripped[f * SECTOR + 2076], SECTOR - 2076, 0);
			}
			check_parts_with_python(type, packed, frames, stripped, hunk.subcodes());
		}
	}
}

TEST_F(ChdCdCodecTest, CdFlacDecodesWithFlacBehindAStreamHeader)
{
	if (!vexo_test::have_command("flac"))
		GTEST_SKIP() << "needs flac";
	cd_hunk hunk(8);
	for (u32 f = 0; f < 8; f++)
	{
		for (u32 i = 0; i < SECTOR / 4; i++)
		{
			// Counts sample pairs across the whole hunk, 588 to a sector, so both waves run on
			// smoothly over the sector borders and FLAC can predict them.
			u32 const t = f * 588 + i;
			s16 const left = s16(8000 * std::sin(t * 0.031));
			s16 const right = s16(5000 * std::sin(t * 0.017 + 1));
			u8 *const pair = hunk.sector(f) + 4 * i;
			// CD audio is stored here with the high byte first, which is also the order flac is
			// told to write below.
			pair[0] = u8(u16(left) >> 8);
			pair[1] = u8(left);
			pair[2] = u8(u16(right) >> 8);
			pair[3] = u8(right);
		}
		for (u32 i = 0; i < SUBCODE; i++)
			hunk.subcode(f)[i] = u8(i * f);
	}
	std::vector<u8> const packed = compress(CHD_CODEC_CD_FLAC, hunk.bytes);
	EXPECT_EQ(hunk.bytes, decompress(CHD_CODEC_CD_FLAC, packed, hunk.bytes.size()));

	// the subcode is the deflate stream zlib makes at level 9 and memory level 8
	write_file(m_dir / "packed.bin", packed);
	write_file(m_dir / "subcode.raw", hunk.subcodes());
	write_file(m_dir / "expected.raw", hunk.sectors());
	// The packed hunk has no flags and no length: FLAC frames come first and the deflated subcode
	// ends it, so Python makes the same subcode stream and cuts it off. The frames lack a stream
	// header, so a 34-byte one is built for 44,100 Hz, two channels and 16 bits. Its sample count
	// and checksum stay zero, which FLAC reads as unknown.
	sh("python3 -c \"import zlib, struct; c = zlib.compressobj(9, zlib.DEFLATED, -15, 8); s = c.compress(open('subcode.raw', 'rb').read()) + c.flush(); "
			"p = open('packed.bin', 'rb').read(); assert p.endswith(s), 'subcode'; f = p[:len(p) - len(s)]; "
			// two frames of 2,352 pairs: block size code 7 with 2,351 in 16 bits after the frame number
			"assert f[0:2] == b'\\xff\\xf8' and f[2] >> 4 == 7 and f[5:7] == bytes([0x09, 0x2f]), 'block size'; "
			"h = b'fLaC' + bytes([0x80, 0, 0, 34]) + struct.pack('>HH', 2352, 2352) + bytes(6) + "
			"bytes([44100 >> 12, (44100 >> 4) & 255, ((44100 << 4) & 255) | (1 << 1), 0xf0]) + bytes(20); "
			"open('hunk.flac', 'wb').write(h + f)\" && "
			"flac -s -f -d --force-raw-format --endian=big --sign=signed -o hunk.raw hunk.flac && cmp hunk.raw expected.raw");
}

TEST_F(ChdCdCodecTest, AHunkThatDoesNotFitIsRefusedAndTheGroupStoresItAnotherWay)
{
	std::mt19937 rng(13);
	cd_hunk noise(8);
	fill_random(noise.bytes.data(), u32(noise.bytes.size()), rng);
	EXPECT_EQ(CHDERR_COMPRESSION_ERROR, compress_error(CHD_CODEC_CD_FLAC, noise.bytes));
	EXPECT_EQ(CHDERR_COMPRESSION_ERROR, compress_error(CHD_CODEC_CD_ZLIB, noise.bytes));

	chd_file &chd = image(8 * FRAME);
	std::vector<u8> stored(8 * FRAME);
	u32 complen = 0;
	chd_compressor_group raw_only(chd, { CHD_CODEC_CD_FLAC, CHD_CODEC_CD_ZLIB, CHD_CODEC_NONE, CHD_CODEC_NONE });
	// With each codec refusing, the group returns -1 and copies the hunk unchanged into the
	// output, which therefore needs room for a full hunk.
	EXPECT_EQ(-1, raw_only.find_best_compressor(noise.bytes.data(), stored.data(), complen));
	EXPECT_EQ(noise.bytes, stored);

	// data sectors whose parity cdzl drops, random subcode that FLAC leaves no room for
	cd_hunk data(8);
	for (u32 f = 0; f < 8; f++)
	{
		make_mode1(data.sector(f), f, rng);
		fill_random(data.sector(f) + 16, 2048, rng);
		std::fill_n(data.sector(f) + 16, 1900, 0);
		ecc_generate(data.sector(f));
		fill_random(data.subcode(f), SUBCODE, rng);
		// Only four random bits per byte remain, so deflate can bring the subcode down to about
		// half but not much further.
		for (u32 i = 0; i < SUBCODE; i++)
			data.subcode(f)[i] &= 0x0f;
	}
	chd_compressor_group group(chd, { CHD_CODEC_CD_FLAC, CHD_CODEC_CD_ZLIB, CHD_CODEC_NONE, CHD_CODEC_NONE });
	int const slot = group.find_best_compressor(data.bytes.data(), stored.data(), complen);
	// The result is an index into the codec list, so 1 is cdzl. The length comes back through
	// complen, and stored is cut to it before decoding.
	EXPECT_EQ(1, slot);
	stored.resize(complen);
	EXPECT_EQ(data.bytes, decompress(CHD_CODEC_CD_ZLIB, stored, data.bytes.size()));
}

TEST_F(ChdCdCodecTest, SubcodeBehindNearlyFullSectorDataStaysInsideTheHunk)
{
	// sector data that LZMA codes into nearly the whole hunk leaves the
	// subcode less than its own size; scanning the share of zeros finds it
	std::mt19937 rng(17);
	cd_hunk hunk(8);
	std::vector<u8> noise(8 * SECTOR);
	fill_random(noise.data(), u32(noise.size()), rng);
	bool found = false;
	for (u32 zeros = 0; (zeros < 400) && !found; zeros += 2)
	{
		for (u32 f = 0; f < 8; f++)
		{
			std::copy_n(&noise[f * SECTOR], SECTOR, hunk.sector(f));
			std::fill_n(hunk.subcode(f), SUBCODE, 0);
		}
		// The noise is the same in each round, so only this run of zeros changes how far LZMA can
		// shrink the sectors.
		std::fill_n(hunk.sector(0), zeros, 0);
		// With too few zeros the hunk does not fit at all, so the scan goes on to a longer run.
		if (compress_error(CHD_CODEC_CD_LZMA, hunk.bytes) != CHDERR_NONE)
			continue;
		std::vector<u8> const packed = compress(CHD_CODEC_CD_LZMA, hunk.bytes);
		u32 const length = (u32(packed[1]) << 8) | packed[2];
		// Looks for a case where the subcode's full 768 bytes would not fit behind the sector
		// stream. Out of 19,584 bytes that takes a length above 18,813. It was accepted only
		// because zeroed subcode deflates to very little.
		if (3 + length + 8 * SUBCODE <= hunk.bytes.size())
			continue;
		found = true;
		EXPECT_EQ(hunk.bytes, decompress(CHD_CODEC_CD_LZMA, packed, hunk.bytes.size()));
		// subcode that does not shrink would have run past the hunk-sized buffer
		for (u32 f = 0; f < 8; f++)
			fill_random(hunk.subcode(f), SUBCODE, rng);
		EXPECT_EQ(CHDERR_COMPRESSION_ERROR, compress_error(CHD_CODEC_CD_LZMA, hunk.bytes));
	}
	// Without this the test would pass even if no round had reached the tight case.
	EXPECT_TRUE(found);
}

TEST_F(ChdCdCodecTest, DamagedHunksAndHunkSizesAreRefused)
{
	std::mt19937 rng(19);
	cd_hunk hunk(4);
	for (u32 f = 0; f < 4; f++)
		make_mode1(hunk.sector(f), f, rng);
	for (chd_codec_type type : { CHD_CODEC_CD_ZLIB, CHD_CODEC_CD_LZMA, CHD_CODEC_CD_FLAC })
	{
		SCOPED_TRACE(chd_codec_list::codec_name(type));
		// The cdfl decoder is given cdzl output, so its input is no FLAC stream even before the
		// damage.
		std::vector<u8> const packed = compress(type == CHD_CODEC_CD_FLAC ? CHD_CODEC_CD_ZLIB : type, hunk.bytes);
		struct damage { u32 keep; u8 length_high; };
		// The four cases keep only the flags, keep flags and length without any data, claim a
		// sector length of at least 65,280 bytes, far beyond the input, and cut the streams in
		// half. A length_high of 0 leaves the field alone.
		for (const damage &d : { damage{ 1, 0 }, damage{ 3, 0 }, damage{ u32(packed.size()), 0xff }, damage{ u32(packed.size() / 2), 0 } })
		{
			std::vector<u8> bad(packed.begin(), packed.begin() + d.keep);
			if (d.length_high && (bad.size() > 1))
				bad[1] = d.length_high;
			EXPECT_THROW(decompress(type, bad, hunk.bytes.size()), chd_error) << d.keep;
		}
		chd_file odd;
		// A hunk of 4,900 bytes is no whole number of frames. The unit of 4 bytes divides it, so
		// the image itself can be created and the refusal has to come from the codec's
		// constructor, before any data is seen.
		ASSERT_EQ(CHDERR_NONE, odd.create((m_dir / "odd.chd").c_str(), 2 * FRAME + 4, 2 * FRAME + 4, 4, {}));
		chd_error err = CHDERR_NONE;
		try
		{
			std::unique_ptr<chd_decompressor> const never(chd_codec_list::new_decompressor(type, odd));
		}
		catch (chd_error e)
		{
			err = e;
		}
		EXPECT_EQ(CHDERR_CODEC_ERROR, err);
	}
}

} // namespace chd_cd_codec_checks
} // anonymous namespace
