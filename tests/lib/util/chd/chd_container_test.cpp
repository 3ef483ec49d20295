// The container over images that Python writes (every entry type of versions
// 3 and 4, a compressed version 5 image with its coded map) and over images it
// creates itself: reads, writes, the cache, parents and damaged files.
#include "chd.h"
#include "chdcodec.h"
#include "huffman.h"

#include "chd_test_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using namespace vexo_chd_test;

constexpr u32 HUNK = 1024;

class ChdContainerTest : public ::testing::Test
{
protected:
	std::string path(const std::string &name) const { return m_dir / name; }
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }

	// the sample data of the writer, and an image of it; returns the SHA-1 it printed
	std::string python_image(const std::string &name, const std::string &form, const std::string &options = "", const std::string &data = "sample.raw")
	{
		if (data == "sample.raw")
			sh(writer() + " sample sample.raw " + std::to_string(HUNK) + " 1");
		return trimmed(sh(writer() + " " + form + " " + name + " " + data + " " + std::to_string(HUNK) + (form == "v5" ? " 512 " : " ") + options));
	}

	static void patch(const std::string &file, std::size_t offset, const std::vector<u8> &bytes)
	{
		std::vector<u8> data = read_file(file);
		std::copy(bytes.begin(), bytes.end(), data.begin() + offset);
		write_file(file, data);
	}

	vexo_test::temp_dir m_dir{ "chdcontainer" };
};

TEST_F(ChdContainerTest, PythonImagesReadAsWritten)
{
	struct form_case { const char *form; std::vector<u32> codecs; };
	u32 const z = CHD_CODEC_ZLIB, raw = CHD_CODEC_UNCOMPRESSED, self = CHD_CODEC_SELF, mini = CHD_CODEC_MINI;
	form_case const cases[] =
	{
		{ "v3", { raw, z, mini, self, z, raw, self, z } },
		{ "v4", { raw, z, mini, self, z, raw, self, z } },
		{ "v5", { raw, z, z, self, z, raw, self, z } },
	};
	for (const form_case &c : cases)
	{
		SCOPED_TRACE(c.form);
		std::string const sha1 = python_image("image.chd", c.form);
		std::vector<u8> const data = read_file(path("sample.raw"));
		chd_file chd;
		ASSERT_EQ(CHDERR_NONE, chd.open(path("image.chd").c_str()));
		EXPECT_EQ(sha1, chd.sha1().as_string());
		ASSERT_EQ(8U, chd.hunk_total());
		std::vector<u8> hunk(HUNK);
		for (u32 hunknum = 0; hunknum < 8; hunknum++)
		{
			ASSERT_EQ(CHDERR_NONE, chd.read_hunk(hunknum, hunk.data())) << hunknum;
			EXPECT_EQ(0, std::memcmp(hunk.data(), &data[hunknum * HUNK], HUNK)) << hunknum;
			u32 codec = ~0U, length = ~0U;
			ASSERT_EQ(CHDERR_NONE, chd.hunk_info(hunknum, codec, length));
			EXPECT_EQ(c.codecs[hunknum], codec) << hunknum;
		}
		EXPECT_EQ(CHDERR_HUNK_OUT_OF_RANGE, chd.read_hunk(8, hunk.data()));
		if (std::string(c.form) != "v3")
			EXPECT_EQ(trimmed(sh("sha1sum sample.raw | cut -c1-40")), chd.raw_sha1().as_string());
		else
			EXPECT_EQ(HUNK, chd.unit_size());
	}

}

TEST_F(ChdContainerTest, CrcChecksAndTheFlagThatSkipsThem)
{
	// hunk 1's CRC is wrong under the no-CRC flag: accepted
	python_image("nocrc.chd", "v3", "nocrc=1");
	chd_file chd;
	ASSERT_EQ(CHDERR_NONE, chd.open(path("nocrc.chd").c_str()));
	std::vector<u8> hunk(HUNK);
	EXPECT_EQ(CHDERR_NONE, chd.read_hunk(1, hunk.data()));
	chd.close();

	// the same wrong CRC without the flag
	patch(path("nocrc.chd"), 120 + 16 + 15, { 0x01 });
	ASSERT_EQ(CHDERR_NONE, chd.open(path("nocrc.chd").c_str()));
	EXPECT_EQ(CHDERR_DECOMPRESSION_ERROR, chd.read_hunk(1, hunk.data()));
	EXPECT_EQ(CHDERR_NONE, chd.read_hunk(0, hunk.data()));
	chd.close();

	// one bit of one CRC-16 in the coded map
	python_image("flipped.chd", "v5", "flipcrc=5");
	EXPECT_EQ(CHDERR_DECOMPRESSION_ERROR, chd.open(path("flipped.chd").c_str()));
}

TEST_F(ChdContainerTest, ParentHunksAndAMissingParent)
{
	sh(writer() + " sample parent.raw " + std::to_string(HUNK) + " 2");
	std::string const parentsha1 = python_image("parent.chd", "v4", "", "parent.raw");
	// the child differs from the parent in its last hunk only
	sh("cp parent.raw child.raw && head -c " + std::to_string(HUNK) + " /dev/urandom | dd of=child.raw bs=" + std::to_string(HUNK) + " seek=7 conv=notrunc status=none");
	python_image("child.chd", "v3", "parent=parent.raw parentsha1=" + parentsha1, "child.raw");
	std::vector<u8> const data = read_file(path("child.raw"));

	chd_file parent;
	ASSERT_EQ(CHDERR_NONE, parent.open(path("parent.chd").c_str()));
	chd_file child;
	ASSERT_EQ(CHDERR_NONE, child.open(path("child.chd").c_str()));
	EXPECT_TRUE(child.is_parent_missing());
	std::vector<u8> hunk(HUNK);
	// stored in the child, in the parent, and a copy of a hunk in the parent
	EXPECT_EQ(CHDERR_NONE, child.read_hunk(7, hunk.data()));
	EXPECT_EQ(CHDERR_REQUIRES_PARENT, child.read_hunk(0, hunk.data()));
	EXPECT_EQ(CHDERR_REQUIRES_PARENT, child.read_hunk(3, hunk.data()));
	child.close();

	ASSERT_EQ(CHDERR_NONE, child.open(path("child.chd").c_str(), false, &parent));
	u32 codec, length;
	ASSERT_EQ(CHDERR_NONE, child.hunk_info(0, codec, length));
	EXPECT_EQ(CHD_CODEC_PARENT, codec);
	std::vector<u8> all(8 * HUNK);
	ASSERT_EQ(CHDERR_NONE, child.read_bytes(0, all.data(), u32(all.size())));
	EXPECT_EQ(data, all);
}

TEST_F(ChdContainerTest, DamagedFilesAreRefused)
{
	python_image("v4.chd", "v4");
	python_image("v5.chd", "v5");
	u64 const v5size = read_file(path("v5.chd")).size();
	struct damage { const char *what; const char *image; std::size_t offset; std::vector<u8> bytes; chd_error error; };
	// v4 entries start at 108; hunk 1 is deflated, hunk 3 a copy of hunk 1
	damage const cases[] =
	{
		{ "stored length above the hunk", "v4.chd", 108 + 16 + 12, { 0xff, 0xff, 0x00 }, CHDERR_INVALID_FILE },
		{ "copy of the same hunk", "v4.chd", 108 + 48, { 0, 0, 0, 0, 0, 0, 0, 3 }, CHDERR_INVALID_FILE },
		{ "copy of a later hunk", "v4.chd", 108 + 48, { 0, 0, 0, 0, 0, 0, 0, 6 }, CHDERR_INVALID_FILE },
		{ "more hunks than the map in the file", "v4.chd", 24, { 0x00, 0x01, 0x00, 0x00 }, CHDERR_INVALID_FILE },
		{ "more hunks than the coded map holds", "v5.chd", 32, { 0, 0, 0, 0x10, 0, 0, 0, 0 }, CHDERR_INVALID_FILE },
		{ "coded map longer than the file", "v5.chd", std::size_t(v5size - 16 - 0), {}, CHDERR_READ_ERROR },
		// nothing can be counted in hunks or units of no bytes
		{ "zero hunk size, version 4", "v4.chd", 44, { 0, 0, 0, 0 }, CHDERR_INVALID_FILE },
		{ "zero hunk size, version 5", "v5.chd", 56, { 0, 0, 0, 0 }, CHDERR_INVALID_FILE },
		{ "zero unit size", "v5.chd", 60, { 0, 0, 0, 0 }, CHDERR_INVALID_FILE },
	};
	for (const damage &c : cases)
	{
		SCOPED_TRACE(c.what);
		sh(std::string("cp ") + c.image + " damaged.chd");
		if (c.bytes.empty())
		{
			// the coded map's length field is the first of its header; find it from the header's map offset
			std::vector<u8> data = read_file(path("damaged.chd"));
			u64 mapoffset = 0;
			for (int i = 0; i < 8; i++)
				mapoffset = (mapoffset << 8) | data[40 + i];
			data[mapoffset] = 0x7f;
			write_file(path("damaged.chd"), data);
		}
		else
		{
			patch(path("damaged.chd"), c.offset, c.bytes);
		}
		chd_file chd;
		EXPECT_EQ(c.error, chd.open(path("damaged.chd").c_str()));
		EXPECT_FALSE(chd.is_open());
	}
}

// Hunk k a copy of hunk k-1 all the way down: each hunk is read through one
// reference, so reading them all takes as long as their number, and never the
// stack a reference per link would.
TEST_F(ChdContainerTest, ChainsOfSelfCopiesReadInLinearTime)
{
	constexpr u32 BYTES = 64;
	std::vector<u8> hunk(BYTES);
	for (u32 i = 0; i < BYTES; i++)
		hunk[i] = u8(i * 7 + 1);
	auto const put = [] (std::vector<u8> &out, u64 value, int bytes)
	{
		for (int i = bytes - 1; i >= 0; i--)
			out.push_back(u8(value >> (8 * i)));
	};
	// version 4: the stored hunk 0 after the map, every other entry a copy of the one before
	auto const write_v4 = [&] (const std::string &file, u32 count)
	{
		std::vector<u8> data = { 'V', 'C', 'o', 'm', 'p', 'r', 'H', 'D' };
		put(data, 108, 4);
		put(data, 4, 4);
		put(data, 0, 4);                            // flags
		put(data, 0, 4);                            // no codec
		put(data, count, 4);
		put(data, u64(count) * BYTES, 8);
		put(data, 0, 8);                            // no metadata
		put(data, BYTES, 4);
		data.resize(108);
		util::crc32_creator crc32;
		crc32.append(hunk.data(), BYTES);
		u32 const crc = crc32.finish();
		for (u32 k = 0; k < count; k++)
		{
			put(data, k ? (k - 1) : (108 + u64(count) * 16), 8);
			put(data, crc, 4);
			put(data, k ? 0 : BYTES, 2);
			data.push_back(0);
			data.push_back(k ? 4 : 2);
		}
		data.insert(data.end(), hunk.begin(), hunk.end());
		write_file(file, data);
	};
	// version 5, compressed, made by the container itself
	auto const write_v5 = [&] (const std::string &file, u32 count)
	{
		open_chd image;
		ASSERT_EQ(CHDERR_NONE, image.create(file.c_str(), u64(count) * BYTES, BYTES, BYTES, { CHD_CODEC_ZLIB, 0, 0, 0 }));
		util::crc16_creator crc;
		crc.append(hunk.data(), BYTES);
		image.hunk_write_compressed(0, -1, hunk.data(), BYTES, crc.finish());
		for (u32 k = 1; k < count; k++)
			image.hunk_copy_from_self(k, k - 1);
		ASSERT_EQ(CHDERR_NONE, image.compress_v5_map());
	};
	auto const seconds_to_read = [&] (const std::string &file, u32 count)
	{
		chd_file chd;
		EXPECT_EQ(CHDERR_NONE, chd.open(file.c_str()));
		std::vector<u8> back(BYTES);
		auto const start = std::chrono::steady_clock::now();
		u32 good = 0;
		for (u32 k = 0; k < count; k++)
			good += ((chd.read_hunk(k, back.data()) == CHDERR_NONE) && (back == hunk)) ? 1 : 0;
		EXPECT_EQ(count, good);
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	};
	for (int version : { 4, 5 })
	{
		SCOPED_TRACE(version);
		double seconds[2];
		u32 const counts[2] = { 16'384, 65'536 };
		for (int i = 0; i < 2; i++)
		{
			std::string const file = path("chain" + std::to_string(i) + ".chd");
			if (version == 4)
				write_v4(file, counts[i]);
			else
				write_v5(file, counts[i]);
			seconds[i] = seconds_to_read(file, counts[i]);
		}
		// four times the hunks: about four times the time, where each link read cost sixteen
		EXPECT_LT(seconds[1], 8 * seconds[0] + 0.2) << seconds[0] << " s, then " << seconds[1] << " s";
	}
}

// Images whose metadata chain loops back on itself, walked entry by entry as
// a listing, a copy into a difference image and the digest of a parent
// without one do, and a compressed image without a map: each is refused with
// what is wrong, and a copy stops before it has grown.
TEST_F(ChdContainerTest, ImagesNoWalkCanFinishAreRefused)
{
	python_image("loop.chd", "v4", "metaloop=1");
	python_image("loop-nosha1.chd", "v4", "metaloop=1 nosha1=1");
	python_image("nomap.chd", "v5", "nomap=1");

	chd_file nomap;
	EXPECT_EQ(CHDERR_INVALID_FILE, nomap.open(path("nomap.chd").c_str()));
	EXPECT_FALSE(nomap.is_open());

	struct row { const char *image; chd_error diff, clone; };
	row const rows[] =
	{
		{ "loop.chd", CHDERR_NONE, CHDERR_INVALID_METADATA },
		{ "loop-nosha1.chd", CHDERR_INVALID_METADATA, CHDERR_INVALID_METADATA },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.image);
		chd_file parent;
		ASSERT_EQ(CHDERR_NONE, parent.open(path(r.image).c_str()));
		std::vector<chd_file::metadata_item> items;
		EXPECT_EQ(CHDERR_INVALID_METADATA, parent.read_all_metadata(items));
		std::string text;
		EXPECT_EQ(CHDERR_INVALID_METADATA, parent.read_metadata(CHD_MAKE_TAG('N', 'O', 'N', 'E'), 0, text));

		chd_file diff;
		std::remove(path("diff.chd").c_str());
		EXPECT_EQ(r.diff, diff.create(path("diff.chd").c_str(), parent.logical_size(), parent.hunk_size(), chd_file::codec_list{}, parent));
		chd_file copy;
		ASSERT_EQ(CHDERR_NONE, copy.create(path("copy.chd").c_str(), parent.logical_size(), parent.hunk_size(), 512, chd_file::codec_list{}));
		EXPECT_EQ(r.clone, copy.clone_all_metadata(parent));
		copy.close();
		EXPECT_LT(read_file(path("copy.chd")).size(), 2 * read_file(path(r.image)).size() + 4096);
	}
}

TEST_F(ChdContainerTest, CreatedImagesTakeWritesThroughTheCache)
{
	chd_file::codec_list const none{};
	chd_file chd;
	ASSERT_EQ(CHDERR_NONE, chd.create(path("new.chd").c_str(), 3 * 4096, 4096, 512, none));
	chd.close();
	EXPECT_EQ(136U, read_file(path("new.chd")).size());

	ASSERT_EQ(CHDERR_NONE, chd.open(path("new.chd").c_str(), true));
	EXPECT_EQ(24U, chd.unit_total());
	std::vector<u8> zeros(4096, 0), hunk(4096);
	ASSERT_EQ(CHDERR_NONE, chd.write_hunk(1, zeros.data()));
	EXPECT_EQ(136U, read_file(path("new.chd")).size());
	ASSERT_EQ(CHDERR_NONE, chd.read_hunk(1, hunk.data()));
	EXPECT_EQ(zeros, hunk);
	EXPECT_EQ(CHDERR_HUNK_OUT_OF_RANGE, chd.read_hunk(3, hunk.data()));
	EXPECT_EQ(CHDERR_HUNK_OUT_OF_RANGE, chd.write_hunk(3, hunk.data()));

	// ten bytes across hunks 0 and 1 leave hunk 1 in the cache; a hunk write updates it
	u8 straddle[10];
	ASSERT_EQ(CHDERR_NONE, chd.read_bytes(4091, straddle, sizeof(straddle)));
	std::vector<u8> ones(4096, 0x11);
	ASSERT_EQ(CHDERR_NONE, chd.write_hunk(1, ones.data()));
	ASSERT_EQ(CHDERR_NONE, chd.read_bytes(4091, straddle, sizeof(straddle)));
	EXPECT_EQ(0x00, straddle[4]);
	EXPECT_EQ(0x11, straddle[5]);

	// bytes written across a hunk edge, then units
	u8 const text[] = "written across";
	ASSERT_EQ(CHDERR_NONE, chd.write_bytes(8190, text, sizeof(text)));
	std::vector<u8> units(1024);
	ASSERT_EQ(CHDERR_NONE, chd.read_units(15, units.data(), 2));
	EXPECT_EQ(0, std::memcmp(&units[510], text, sizeof(text)));
	EXPECT_EQ(CHDERR_HUNK_OUT_OF_RANGE, chd.read_units(23, units.data(), 2));
	chd.close();

	ASSERT_EQ(CHDERR_NONE, chd.open(path("new.chd").c_str()));
	ASSERT_EQ(CHDERR_NONE, chd.read_bytes(8190, units.data(), sizeof(text)));
	EXPECT_EQ(0, std::memcmp(units.data(), text, sizeof(text)));

	// opened read-only, a write into the cached hunk fails and leaves the bytes as they were
	u8 const other[] = "overwritten";
	EXPECT_NE(CHDERR_NONE, chd.write_bytes(8190, other, sizeof(other)));
	ASSERT_EQ(CHDERR_NONE, chd.read_bytes(8190, units.data(), sizeof(text)));
	EXPECT_EQ(0, std::memcmp(units.data(), text, sizeof(text)));
}

TEST_F(ChdContainerTest, CreationRefusesBeforeTouchingTheFile)
{
	chd_file::codec_list const none{};
	struct refusal { const char *what; u32 hunk; u32 unit; chd_file::codec_list codecs; chd_error error; };
	refusal const cases[] =
	{
		{ "unit size 500", 4096, 500, none, CHDERR_INVALID_PARAMETER },
		{ "unit size 0", 4096, 0, none, CHDERR_INVALID_PARAMETER },
		{ "a codec after an empty slot", 4096, 512, { CHD_CODEC_ZLIB, 0, CHD_CODEC_LZMA, 0 }, CHDERR_INVALID_PARAMETER },
		{ "an unknown codec", 4096, 512, { chd_make_codec('n', 'o', 'n', 'e'), 0, 0, 0 }, CHDERR_UNKNOWN_COMPRESSION },
	};
	for (const refusal &c : cases)
	{
		SCOPED_TRACE(c.what);
		chd_file chd;
		EXPECT_EQ(c.error, chd.create(path("absent.chd").c_str(), 4096 * 4, c.hunk, c.unit, c.codecs));
		EXPECT_FALSE(chd.is_open());
		EXPECT_FALSE(vexo_test::run("test -e " + vexo_test::quote(path("absent.chd"))).ok());

		sh("printf 'keep me' > existing.bin");
		EXPECT_EQ(c.error, chd.create(path("existing.bin").c_str(), 4096 * 4, c.hunk, c.unit, c.codecs));
		EXPECT_EQ("keep me", trimmed(sh("cat existing.bin")));
	}
}

TEST_F(ChdContainerTest, CompressedEntriesFillInOrderOnce)
{
	open_chd chd;
	ASSERT_EQ(CHDERR_NONE, chd.create(path("c.chd").c_str(), 8 * 4096, 4096, 512, { CHD_CODEC_ZLIB, 0, 0, 0 }));
	std::vector<u8> hunk(4096, 0x5a);
	auto const code = [] (auto &&step) { try { step(); return CHDERR_NONE; } catch (chd_error err) { return err; } };
	EXPECT_EQ(CHDERR_COMPRESSION_ERROR, code([&] { chd.hunk_write_compressed(1, -1, hunk.data(), 4096, 0); }));
	for (u32 hunknum = 0; hunknum < 5; hunknum++)
		EXPECT_EQ(CHDERR_NONE, code([&] { chd.hunk_write_compressed(hunknum, -1, hunk.data(), 4096, 0); }));
	EXPECT_EQ(CHDERR_COMPRESSION_ERROR, code([&] { chd.hunk_write_compressed(0, -1, hunk.data(), 4096, 0); }));
	EXPECT_EQ(CHDERR_INVALID_PARAMETER, code([&] { chd.hunk_copy_from_self(5, 5); }));
	EXPECT_EQ(CHDERR_FILE_NOT_WRITEABLE, chd.write_hunk(5, hunk.data()));

	// appending aligns with zeros: 3,192 of them after a 5,000-byte file
	sh("head -c 5000 /dev/zero > append.bin");
	util::core_file::ptr file;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(path("append.bin"), OPEN_FLAG_READ | OPEN_FLAG_WRITE, file));
	open_chd over;
	ASSERT_EQ(CHDERR_NONE, over.create(*file, 4096, 4096, 512, {}));
	u64 const before = file->size();
	EXPECT_EQ(((before + 4095) / 4096) * 4096, over.file_append("0123456789", 10, 4096));
	EXPECT_EQ(((before + 4095) / 4096) * 4096 + 10, file->size());
}

TEST_F(ChdContainerTest, DiffImagesReadThroughToTheirParent)
{
	chd_file parent;
	ASSERT_EQ(CHDERR_NONE, parent.create(path("parent.chd").c_str(), 4 * 4096, 4096, 512, {}));
	std::vector<u8> data(4 * 4096);
	for (std::size_t i = 0; i < data.size(); i++)
		data[i] = u8(i * 7 + (i >> 12));
	ASSERT_EQ(CHDERR_NONE, parent.write_bytes(0, data.data(), u32(data.size())));
	// a parent is known by its SHA-1, which an image written in place has not computed
	parent.close();
	patch(path("parent.chd"), 84, std::vector<u8>(20, 0xa5));
	ASSERT_EQ(CHDERR_NONE, parent.open(path("parent.chd").c_str()));

	chd_file diff;
	ASSERT_EQ(CHDERR_NONE, diff.create(path("diff.chd").c_str(), 4 * 4096, 4096, {}, parent));
	std::vector<u8> zeros(4096, 0), back(data.size());
	// a zero hunk over a parent is stored, so the parent does not show through
	ASSERT_EQ(CHDERR_NONE, diff.write_hunk(2, zeros.data()));
	diff.close();

	ASSERT_EQ(CHDERR_NONE, diff.open(path("diff.chd").c_str(), true, &parent));
	ASSERT_EQ(CHDERR_NONE, diff.read_bytes(0, back.data(), u32(back.size())));
	std::fill(data.begin() + 2 * 4096, data.begin() + 3 * 4096, 0);
	EXPECT_EQ(data, back);
	diff.close();
	EXPECT_EQ(CHDERR_NONE, diff.open(path("diff.chd").c_str()));
	EXPECT_EQ(CHDERR_REQUIRES_PARENT, diff.read_hunk(0, back.data()));
	EXPECT_EQ(CHDERR_NONE, diff.read_hunk(2, back.data()));
}

TEST_F(ChdContainerTest, DiffImagesOverAParentWithoutADigest)
{
	// made and written in place, as the hard disk device makes a disk: no digest in its header
	std::vector<u8> data(4 * 4096);
	for (std::size_t i = 0; i < data.size(); i++)
		data[i] = u8(i * 5 + (i >> 12));
	chd_file parent;
	ASSERT_EQ(CHDERR_NONE, parent.create(path("parent.chd").c_str(), data.size(), 4096, 512, {}));
	ASSERT_EQ(CHDERR_NONE, parent.write_metadata(HARD_DISK_METADATA_TAG, 0, std::string("CYLS:4,HEADS:1,SECS:8,BPS:512")));
	ASSERT_EQ(CHDERR_NONE, parent.write_bytes(0, data.data(), u32(data.size())));
	parent.close();
	ASSERT_EQ(CHDERR_NONE, parent.open(path("parent.chd").c_str()));
	EXPECT_EQ(util::sha1_t::null, parent.sha1());
	// the digest a compressor would record: the data's, with the checksummed metadata
	util::sha1_creator rawsha1;
	rawsha1.append(data.data(), data.size());
	util::sha1_t const identity = parent.compute_overall_sha1(rawsha1.finish());
	EXPECT_EQ(identity, parent.identity_sha1());

	chd_file diff;
	ASSERT_EQ(CHDERR_NONE, diff.create(path("diff.chd").c_str(), data.size(), 4096, {}, parent));
	std::vector<u8> const ones(4096, 0x11);
	ASSERT_EQ(CHDERR_NONE, diff.write_hunk(1, ones.data()));
	diff.close();
	std::copy(ones.begin(), ones.end(), data.begin() + 4096);

	// named by that digest, the diff opens over the same parent again, and only over it
	ASSERT_EQ(CHDERR_NONE, diff.open(path("diff.chd").c_str(), true, &parent));
	EXPECT_EQ(identity, diff.parent_sha1());
	std::vector<u8> back(data.size());
	ASSERT_EQ(CHDERR_NONE, diff.read_bytes(0, back.data(), u32(back.size())));
	EXPECT_EQ(data, back);
	diff.close();
	EXPECT_EQ(CHDERR_NONE, diff.open(path("diff.chd").c_str()));
	EXPECT_TRUE(diff.is_parent_missing());
	diff.close();

	// a parent written since is another parent
	parent.close();
	ASSERT_EQ(CHDERR_NONE, parent.open(path("parent.chd").c_str(), true));
	ASSERT_EQ(CHDERR_NONE, parent.write_hunk(3, ones.data()));
	parent.close();
	ASSERT_EQ(CHDERR_NONE, parent.open(path("parent.chd").c_str()));
	EXPECT_EQ(CHDERR_INVALID_PARENT, diff.open(path("diff.chd").c_str(), true, &parent));
}

TEST_F(ChdContainerTest, DiffImagesOfAnotherHunkSizeReadTheirParentsBytes)
{
	// a parent hunk does not fit a smaller hunk of the diff, nor fill a larger one
	std::vector<u8> data(8 * 4096);
	for (std::size_t i = 0; i < data.size(); i++)
		data[i] = u8(i * 13 + (i >> 9));
	for (u32 const diffhunk : { 2048U, 8192U })
	{
		SCOPED_TRACE(diffhunk);
		chd_file parent;
		ASSERT_EQ(CHDERR_NONE, parent.create(path("parent.chd").c_str(), data.size(), 4096, 512, {}));
		ASSERT_EQ(CHDERR_NONE, parent.write_bytes(0, data.data(), u32(data.size())));
		chd_file diff;
		ASSERT_EQ(CHDERR_NONE, diff.create(path("diff.chd").c_str(), data.size(), diffhunk, {}, parent));
		std::vector<u8> hunk(diffhunk);
		for (u32 hunknum = 0; hunknum < diff.hunk_total(); hunknum++)
		{
			ASSERT_EQ(CHDERR_NONE, diff.read_hunk(hunknum, hunk.data())) << hunknum;
			EXPECT_TRUE(std::equal(hunk.begin(), hunk.end(), data.begin() + std::size_t(hunknum) * diffhunk)) << hunknum;
		}
		diff.close();
		parent.close();
	}
}

TEST_F(ChdContainerTest, TheCodedMapAsThePartsOfItsStream)
{
	// symbols of the coded types, read back from the file with the map's own tree
	auto const coded_symbols = [&] (const std::string &file, std::size_t count, u8 *selfbits)
	{
		std::vector<u8> const data = read_file(file);
		u64 mapoffset = 0;
		for (int i = 0; i < 8; i++)
			mapoffset = (mapoffset << 8) | data[40 + i];
		*selfbits = data[mapoffset + 13];
		bitstream_in in(&data[mapoffset + 16], u32(data.size() - mapoffset - 16));
		huffman_decode_context<16, 8> tree;
		EXPECT_EQ(HUFF_OK, tree.import_tree_rle(in));
		std::vector<u32> symbols;
		for (std::size_t i = 0; i < count; i++)
			symbols.push_back(tree.read_symbol(in));
		return symbols;
	};

	std::vector<u8> hunk(512);
	for (std::size_t i = 0; i < hunk.size(); i++)
		hunk[i] = u8(i % 13);
	util::crc16_creator crc;
	crc.append(hunk.data(), u32(hunk.size()));

	open_chd many;
	ASSERT_EQ(CHDERR_NONE, many.create(path("many.chd").c_str(), 1000 * 512, 512, 512, { CHD_CODEC_ZLIB, 0, 0, 0 }));
	std::unique_ptr<chd_compressor> const zlib(chd_codec_list::new_compressor(CHD_CODEC_ZLIB, many));
	std::vector<u8> packed(512);
	u32 const packedbytes = zlib->compress(hunk.data(), 512, packed.data());
	for (u32 hunknum = 0; hunknum < 1000; hunknum++)
		many.hunk_write_compressed(hunknum, 0, packed.data(), packedbytes, crc.finish());
	ASSERT_EQ(CHDERR_NONE, many.compress_v5_map());
	many.close();
	u8 selfbits;
	EXPECT_EQ((std::vector<u32>{ 8, 15, 15, 8, 15, 15, 8, 15, 15, 8, 9, 15 }), coded_symbols(path("many.chd"), 12, &selfbits));
	chd_file reopened;
	ASSERT_EQ(CHDERR_NONE, reopened.open(path("many.chd").c_str()));
	std::vector<u8> back(512);
	ASSERT_EQ(CHDERR_NONE, reopened.read_hunk(999, back.data()));
	EXPECT_EQ(hunk, back);

	// self copies of 3, 3, 4, 10 after eleven stored hunks
	open_chd copies;
	ASSERT_EQ(CHDERR_NONE, copies.create(path("copies.chd").c_str(), 15 * 512, 512, 512, { CHD_CODEC_ZLIB, 0, 0, 0 }));
	for (u32 hunknum = 0; hunknum < 11; hunknum++)
		copies.hunk_write_compressed(hunknum, 0, packed.data(), packedbytes, crc.finish());
	u32 const sources[] = { 3, 3, 4, 10 };
	for (u32 i = 0; i < 4; i++)
		copies.hunk_copy_from_self(11 + i, sources[i]);
	ASSERT_EQ(CHDERR_NONE, copies.compress_v5_map());
	copies.close();
	EXPECT_EQ((std::vector<u32>{ 7, 8, 5, 9, 10, 5 }), coded_symbols(path("copies.chd"), 6, &selfbits));
	EXPECT_EQ(4, selfbits);
	reopened.close();
	ASSERT_EQ(CHDERR_NONE, reopened.open(path("copies.chd").c_str()));
	u32 codec, length;
	ASSERT_EQ(CHDERR_NONE, reopened.hunk_info(14, codec, length));
	EXPECT_EQ(CHD_CODEC_SELF, codec);
	ASSERT_EQ(CHDERR_NONE, reopened.read_hunk(14, back.data()));
	EXPECT_EQ(hunk, back);
}

TEST(ChdFileErrors, TheirTexts)
{
	const char *const texts[] =
	{
		"no error", "no drive interface", "out of memory", "file not open", "file already open", "invalid file",
		"invalid parameter", "invalid data", "file not found", "requires parent", "file not writeable", "read error",
		"write error", "codec error", "invalid parent", "hunk out of range", "decompression error", "compression error",
		"can't create file", "can't verify file", "operation not supported", "can't find metadata", "invalid metadata size",
		"mismatched DIFF and CHD or unsupported CHD version", "incomplete verify", "invalid metadata", "invalid state",
		"operation pending", "unsupported format", "unknown compression type", "currently examining parent", "currently compressing",
	};
	for (int code = 0; code < 32; code++)
		EXPECT_STREQ(texts[code], chd_file::error_string(chd_error(code))) << code;
	EXPECT_STREQ("undocumented error", chd_file::error_string(chd_error(32)));
}

} // anonymous namespace
