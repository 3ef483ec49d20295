// Metadata entries: their chain through the file, rewrites in place and by
// replacement, deletion, loops in a damaged chain, and the image digest that
// covers the checksummed entries, checked against hashlib.
#include "chd.h"
#include "chdcodec.h"

#include "chd_test_support.h"

#include <cstring>

namespace {

using namespace vexo_chd_test;

constexpr u32 TAG_A = CHD_MAKE_TAG('A', 'A', 'A', 'A');
constexpr u32 TAG_B = CHD_MAKE_TAG('B', 'B', 'B', 'B');

// the header's metadata offset lies at 48, an entry's next offset 8 bytes in
u64 be64(const std::vector<u8> &data, u64 at)
{
	u64 value = 0;
	for (int i = 0; i < 8; i++)
		value = (value << 8) | data[at + i];
	return value;
}

class ChdMetadataTest : public ::testing::Test
{
protected:
	std::string path(const std::string &name) const { return m_dir / name; }
	std::string sh(const std::string &command) const { return sh_in(m_dir.path(), command); }

	// the tags of the chain in order, through the wildcard
	std::vector<std::string> chain(chd_file &chd)
	{
		std::vector<std::string> result;
		std::vector<u8> data;
		u32 tag;
		u8 flags;
		for (u32 index = 0; chd.read_metadata(CHDMETATAG_WILDCARD, index, data, tag, flags) == CHDERR_NONE; index++)
			result.push_back(std::string(1, char(tag >> 24)) + std::string(data.begin(), data.end()));
		return result;
	}

	vexo_test::temp_dir m_dir{ "chdmeta" };
};

TEST_F(ChdMetadataTest, EntriesKeepTheirPlaceInTheChain)
{
	chd_file chd;
	ASSERT_EQ(CHDERR_NONE, chd.create(path("m.chd").c_str(), 4096, 4096, 512, {}));

	// a text is stored with its terminating zero and the checksum flag
	std::string const text = "CYLS:100,HEADS:4,SECS:32,BPS";
	ASSERT_EQ(28U, text.size());
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_A, 0, text));
	std::vector<u8> data;
	u32 tag;
	u8 flags;
	ASSERT_EQ(CHDERR_NONE, chd.read_metadata(TAG_A, 0, data, tag, flags));
	EXPECT_EQ(29U, data.size());
	EXPECT_EQ(0, data.back());
	EXPECT_EQ(CHD_MDFLAGS_CHECKSUM, flags);

	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_B, 0, "b0", 2, 0));
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_A, 1, "a1", 2, 0));
	EXPECT_EQ((std::vector<std::string>{ "A" + text + std::string(1, '\0'), "Bb0", "Aa1" }), chain(chd));

	// shorter data stays in place with its new length and the flags asked for
	u64 const size = read_file(path("m.chd")).size();
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_A, 0, "short", 5, 0));
	EXPECT_EQ(size, read_file(path("m.chd")).size());
	ASSERT_EQ(CHDERR_NONE, chd.read_metadata(TAG_A, 0, data, tag, flags));
	EXPECT_EQ(0, flags);
	// longer data is appended and takes the old entry's place
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_B, 0, "b0 grown longer", 15, 0));
	EXPECT_EQ((std::vector<std::string>{ "Ashort", "Bb0 grown longer", "Aa1" }), chain(chd));

	// index 3 of a tag with 2 entries appends the third
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_A, 3, "a2", 2, 0));
	std::string found;
	ASSERT_EQ(CHDERR_NONE, chd.read_metadata(TAG_A, 2, found));
	EXPECT_EQ("a2", found);
	EXPECT_EQ(CHDERR_METADATA_NOT_FOUND, chd.read_metadata(TAG_A, 3, found));

	u8 small[3];
	u32 length = 0;
	ASSERT_EQ(CHDERR_NONE, chd.read_metadata(TAG_B, 0, small, sizeof(small), length));
	EXPECT_EQ(15U, length);
	EXPECT_EQ(0, std::memcmp(small, "b0 ", 3));

	std::vector<u8> huge(0x1000000);
	EXPECT_EQ(CHDERR_INVALID_PARAMETER, chd.write_metadata(TAG_A, 0, huge.data(), u32(huge.size()), 0));
	EXPECT_EQ(CHDERR_INVALID_PARAMETER, chd.write_metadata(TAG_A, 0, huge.data(), 0, 0));

	// the first entry deleted: the header names the former second
	ASSERT_EQ(CHDERR_NONE, chd.delete_metadata(TAG_A, 0));
	EXPECT_EQ((std::vector<std::string>{ "Bb0 grown longer", "Aa1", "Aa2" }), chain(chd));
	EXPECT_EQ(CHDERR_METADATA_NOT_FOUND, chd.delete_metadata(TAG_B, 1));
	chd.close();
	ASSERT_EQ(CHDERR_NONE, chd.open(path("m.chd").c_str()));
	EXPECT_EQ((std::vector<std::string>{ "Bb0 grown longer", "Aa1", "Aa2" }), chain(chd));

	// a copy keeps the order, tags, data and flags
	chd_file copy;
	ASSERT_EQ(CHDERR_NONE, copy.create(path("copy.chd").c_str(), 4096, 4096, 512, {}));
	ASSERT_EQ(CHDERR_NONE, copy.clone_all_metadata(chd));
	EXPECT_EQ(chain(chd), chain(copy));
}

TEST_F(ChdMetadataTest, ALoopingChainIsInvalidMetadata)
{
	chd_file chd;
	ASSERT_EQ(CHDERR_NONE, chd.create(path("loop.chd").c_str(), 4096, 4096, 512, {}));
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_A, 0, "one", 3, 0));
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_A, 1, "two", 3, 0));
	chd.close();

	// the second entry's next field points back at the first
	std::vector<u8> data = read_file(path("loop.chd"));
	u64 const first = be64(data, 48);
	u64 const second = be64(data, first + 8);
	for (int i = 0; i < 8; i++)
		data[second + 8 + i] = u8(first >> (56 - 8 * i));
	write_file(path("loop.chd"), data);

	ASSERT_EQ(CHDERR_NONE, chd.open(path("loop.chd").c_str()));
	std::string text;
	EXPECT_EQ(CHDERR_INVALID_METADATA, chd.read_metadata(TAG_B, 0, text));
	EXPECT_EQ(CHDERR_NONE, chd.read_metadata(TAG_A, 1, text));
}

// An entry of no bytes, as a user's image may carry for the IDE disk's
// identify block: a caller's buffer receives nothing and keeps its bytes.
TEST_F(ChdMetadataTest, AnEmptyEntryCopiesNothingIntoACallersBuffer)
{
	chd_file chd;
	ASSERT_EQ(CHDERR_NONE, chd.create(path("empty.chd").c_str(), 4096, 4096, 512, {}));
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(HARD_DISK_IDENT_METADATA_TAG, 0, "x", 1, 0));
	chd.close();

	// the entry's 3-byte length field made 0
	std::vector<u8> data = read_file(path("empty.chd"));
	u64 const first = be64(data, 48);
	data[first + 5] = data[first + 6] = data[first + 7] = 0;
	write_file(path("empty.chd"), data);

	ASSERT_EQ(CHDERR_NONE, chd.open(path("empty.chd").c_str()));
	u8 buffer[512];
	std::memset(buffer, 0xa5, sizeof(buffer));
	u32 length = 99;
	ASSERT_EQ(CHDERR_NONE, chd.read_metadata(HARD_DISK_IDENT_METADATA_TAG, 0, buffer, sizeof(buffer), length));
	EXPECT_EQ(0U, length);
	EXPECT_EQ(0xa5, buffer[0]);
	std::vector<u8> bytes{ 1 };
	ASSERT_EQ(CHDERR_NONE, chd.read_metadata(HARD_DISK_IDENT_METADATA_TAG, 0, bytes));
	EXPECT_TRUE(bytes.empty());
}

TEST_F(ChdMetadataTest, TheImageDigestCoversTheChecksummedEntries)
{
	open_chd chd;
	ASSERT_EQ(CHDERR_NONE, chd.create(path("d.chd").c_str(), 2 * 4096, 4096, 512, { CHD_CODEC_ZLIB, 0, 0, 0 }));
	// two identical entries give two records; an entry without the flag none
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_B, CHDMETAINDEX_APPEND, "same", 4, CHD_MDFLAGS_CHECKSUM));
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_A, CHDMETAINDEX_APPEND, "first", 5, CHD_MDFLAGS_CHECKSUM));
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_B, CHDMETAINDEX_APPEND, "same", 4, CHD_MDFLAGS_CHECKSUM));
	ASSERT_EQ(CHDERR_NONE, chd.write_metadata(TAG_A, CHDMETAINDEX_APPEND, "unchecked", 9, 0));
	std::vector<u8> hunk(4096, 0x33);
	util::crc16_creator crc;
	crc.append(hunk.data(), u32(hunk.size()));
	chd.hunk_write_compressed(0, -1, hunk.data(), 4096, crc.finish());
	chd.hunk_copy_from_self(1, 0);
	ASSERT_EQ(CHDERR_NONE, chd.compress_v5_map());
	util::sha1_t raw;
	ASSERT_TRUE(raw.from_string("00112233445566778899aabbccddeeff00112233"));
	chd.set_raw_sha1(raw);

	std::string const expected = trimmed(sh("python3 -c \"import hashlib; h = lambda d: hashlib.sha1(d).digest(); "
			"records = sorted([b'BBBB' + h(b'same'), b'AAAA' + h(b'first'), b'BBBB' + h(b'same')]); "
			"print(hashlib.sha1(bytes.fromhex('00112233445566778899aabbccddeeff00112233') + b''.join(records)).hexdigest())\""));
	EXPECT_EQ(expected, chd.sha1().as_string());
	EXPECT_EQ(raw, chd.raw_sha1());
	chd.close();

	chd_file reopened;
	ASSERT_EQ(CHDERR_NONE, reopened.open(path("d.chd").c_str()));
	EXPECT_EQ(expected, reopened.sha1().as_string());
	EXPECT_EQ(expected, reopened.compute_overall_sha1(raw).as_string());
	std::vector<u8> back(4096);
	ASSERT_EQ(CHDERR_NONE, reopened.read_hunk(1, back.data()));
	EXPECT_EQ(hunk, back);

	// on a version 3 image the digest is the raw digest
	sh(writer() + " sample s.raw 1024 1 && " + writer() + " v3 v3.chd s.raw 1024");
	chd_file v3;
	ASSERT_EQ(CHDERR_NONE, v3.open(path("v3.chd").c_str()));
	EXPECT_EQ(raw, v3.compute_overall_sha1(raw));
}

} // anonymous namespace
