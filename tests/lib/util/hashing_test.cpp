/*
 * Checks the CRC-16, CRC-32 and SHA-1 creators and the text forms of the digests, including MD5,
 * which is tested only as text. Small helpers feed a byte vector to a creator, whole or in pieces,
 * and return what finish gives. The results are held against published values first, then against
 * Python and sha1sum on files written to a temporary directory. The last tests turn digests into
 * hex text and back, with attention to what is left in a digest after a failed parse.
 */
#include "hashing.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>


namespace {

using util::crc16_creator;
using util::crc16_t;
using util::crc32_creator;
using util::crc32_t;
using util::md5_t;
using util::sha1_creator;
using util::sha1_t;

std::vector<u8> bytes_of(std::string_view text)
{
	return std::vector<u8>(text.begin(), text.end());
}

// xorshift, so multi-megabyte inputs are cheap and reproducible
std::vector<u8> pseudo_random(std::size_t length, u64 seed)
{
	std::vector<u8> result(length);
	// Xorshift never leaves zero, so the + 1 matters: a seed of 0 starts from 1.
	u64 x = seed * 0x9e3779b97f4a7c15ULL + 1;
	for (auto &b : result)
	{
		x ^= x << 13;
		x ^= x >> 7;
		x ^= x << 17;
		b = u8(x >> 32);
	}
	return result;
}

// A chunk of 0 means one append with everything. Otherwise the data goes in pieces and the last
// one is shortened: 1000 bytes in chunks of 64 make 15 full appends and one of 40.
sha1_t sha1_of(const std::vector<u8> &data, std::size_t chunk = 0)
{
	sha1_creator creator;
	if (chunk == 0)
		creator.append(data.data(), data.size());
	else
		for (std::size_t pos = 0; pos < data.size(); pos += chunk)
			creator.append(data.data() + pos, std::min(chunk, data.size() - pos));
	return creator.finish();
}

// Chunks work as in sha1_of. Empty data with a nonzero chunk makes no append at all, so the result
// is the creator's start value.
crc32_t crc32_of(const std::vector<u8> &data, std::size_t chunk = 0)
{
	crc32_creator creator;
	if (chunk == 0)
		creator.append(data.data(), data.size());
	else
		for (std::size_t pos = 0; pos < data.size(); pos += chunk)
			creator.append(data.data() + pos, std::min(chunk, data.size() - pos));
	return creator.finish();
}

crc16_t crc16_of(const std::vector<u8> &data, std::size_t chunk = 0)
{
	crc16_creator creator;
	if (chunk == 0)
		creator.append(data.data(), data.size());
	else
		for (std::size_t pos = 0; pos < data.size(); pos += chunk)
			creator.append(data.data() + pos, std::min(chunk, data.size() - pos));
	return creator.finish();
}


//-------------------------------------------------
//  published check values
//-------------------------------------------------

TEST(HashingCreators, PublishedCheckValues)
{
	auto const digits = bytes_of("123456789");
	// This value belongs to the CRC-16 that starts from 0xffff; the same polynomial started from 0
	// would give 0x31c3.
	EXPECT_EQ(0x29b1u, u16(crc16_of(digits)));
	EXPECT_EQ(0xcbf43926u, u32(crc32_of(digits)));

	// The third text is 56 bytes long. With the 0x80 byte and the 8-byte length it needs 65 bytes,
	// one more than a block, so the padding runs into a second block.
	struct { std::string_view input; const char *sha1; } const cases[] = {
		{ "", "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
		{ "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
		{ "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
	};
	for (auto const &c : cases)
		EXPECT_EQ(c.sha1, sha1_of(bytes_of(c.input)).as_string()) << '"' << c.input << '"';

	// FIPS 180 long message: a million 'a'
	EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", sha1_of(std::vector<u8>(1000000, 'a'), 4097).as_string());
}

// CRC-16 shows its start value unchanged, while CRC-32 starts from 0 as zlib does.
TEST(HashingCreators, EmptyInputGivesStartValues)
{
	EXPECT_EQ(0xffffu, u16(crc16_creator().finish()));
	EXPECT_EQ(0u, u32(crc32_creator().finish()));
}

TEST(HashingCreators, EmptyAppendDoesNotRestartCrc32)
{
	// zlib answers a null buffer with the initial value; that must not leak out
	crc32_creator creator;
	creator.append("123456789", 9);
	creator.append(nullptr, 0);
	EXPECT_EQ(0xcbf43926u, u32(creator.finish()));

	// Empty appends before and after the data must both leave the SHA-1 state alone.
	sha1_creator sha;
	sha.append(nullptr, 0);
	sha.append("abc", 3);
	sha.append(nullptr, 0);
	EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", sha.finish().as_string());
}

TEST(HashingCreators, FinishLeavesStateAndResetRestarts)
{
	sha1_creator sha;
	sha.append("ab", 2);
	// Taking a digest midway must not pad or close the running state: adding "c" afterwards still
	// has to give the SHA-1 of "abc".
	sha1_t const partial = sha.finish();
	sha.append("c", 1);
	EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", sha.finish().as_string());
	EXPECT_EQ(sha1_of(bytes_of("ab")), partial);

	// After a reset the result is the SHA-1 of empty input, with nothing left of "abc".
	sha.reset();
	EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", sha.finish().as_string());

	crc16_creator crc16;
	crc16.append("xyz", 3);
	crc16.reset();
	crc16.append("123456789", 9);
	EXPECT_EQ(0x29b1u, u16(crc16.finish()));
}


//-------------------------------------------------
//  agreement with Python and sha1sum
//-------------------------------------------------

class HashingReference : public ::testing::Test
{
protected:
	// Built from an iterator range, the string keeps zero bytes and its full length. Returns the
	// path for the command line.
	std::string write_file(const std::string &name, const std::vector<u8> &data)
	{
		return m_dir.write(name, std::string(data.begin(), data.end()));
	}

	vexo_test::temp_dir m_dir{ "hashing" };
};

TEST_F(HashingReference, MatchesPythonAndSha1sum)
{
	// A block has room for 55 bytes of data beside the padding byte and the 8-byte length (55 + 1
	// + 8 = 64). So 55 and 119 are the longest inputs that fit in one and two blocks, and 56 and
	// 120 need another.
	struct input { std::string name; std::vector<u8> data; };
	std::vector<input> inputs;
	inputs.push_back({ "empty", {} });
	inputs.push_back({ "one", { 0x00 } });
	inputs.push_back({ "text", bytes_of("The quick brown fox jumps over the lazy dog") });
	inputs.push_back({ "high", { 0x80, 0xff, 0xfe, 0x7f, 0x01 } });
	// lengths around the padding boundaries of the 64-byte block
	for (std::size_t length : { 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 1000 })
		inputs.push_back({ "len" + std::to_string(length), pseudo_random(length, length) });
	inputs.push_back({ "zeros3m", std::vector<u8>(3 * 1024 * 1024, 0) });
	inputs.push_back({ "random5m", pseudo_random(5 * 1024 * 1024 + 7, 42) });

	// Both tools get the paths in the order of the inputs, one output line per file, and the loop
	// below pairs them up by that order alone.
	std::string files;
	for (auto const &in : inputs)
		files += " " + vexo_test::quote(write_file(in.name, in.data));

	// Each line holds CRC-32, SHA-1 and CRC-16. The widths of 8 and 4 keep leading zeros, as
	// as_string does, and crc_hqx is given 0xffff to match the creator's start value.
	std::string const script_path = m_dir.write("reference.py",
			"import binascii, hashlib, sys, zlib\n"
			"for path in sys.argv[1:]:\n"
			"    data = open(path, 'rb').read()\n"
			"    print('%08x %s %04x' % (zlib.crc32(data) & 0xffffffff, hashlib.sha1(data).hexdigest(), binascii.crc_hqx(data, 0xffff)))\n");
	std::istringstream python(vexo_test::run_command("python3 " + vexo_test::quote(script_path) + files));
	std::istringstream sha1sum(vexo_test::run_command("sha1sum" + files));

	for (auto const &in : inputs)
	{
		SCOPED_TRACE(in.name);
		std::string py_crc32, py_sha1, py_crc16, sum_sha1, sum_path;
		ASSERT_TRUE(python >> py_crc32 >> py_sha1 >> py_crc16) << "python3 gave no result";
		// The path is read only to bring the stream to the next file's digest.
		ASSERT_TRUE(sha1sum >> sum_sha1 >> sum_path) << "sha1sum gave no result";
		// The two references are compared with each other first, so a mismatch here points to the
		// tools or files and not to the creators.
		EXPECT_EQ(py_sha1, sum_sha1);

		EXPECT_EQ(py_crc32, crc32_of(in.data).as_string());
		EXPECT_EQ(py_sha1, sha1_of(in.data).as_string());
		EXPECT_EQ(py_crc16, crc16_of(in.data).as_string());

		// any split of the input gives the same sums
		for (std::size_t chunk : { 1, 3, 63, 64, 65, 4097 })
		{
			// Single bytes would mean over three million appends for each of the large inputs. The
			// other sizes fall on, just below and just above the 64-byte block; 4097 also moves
			// the block boundary by one byte with each append.
			if (chunk == 1 && in.data.size() > 100000)
				continue;
			SCOPED_TRACE(chunk);
			EXPECT_EQ(py_crc32, crc32_of(in.data, chunk).as_string());
			EXPECT_EQ(py_sha1, sha1_of(in.data, chunk).as_string());
			EXPECT_EQ(py_crc16, crc16_of(in.data, chunk).as_string());
		}
	}
}


//-------------------------------------------------
//  digest text forms
//-------------------------------------------------

TEST(HashingDigests, NullValuesAreZero)
{
	EXPECT_EQ(0u, u16(crc16_t::null));
	EXPECT_EQ(0u, u32(crc32_t::null));
	for (u8 b : sha1_t::null.m_raw)
		EXPECT_EQ(0, b);
	for (u8 b : md5_t::null.m_raw)
		EXPECT_EQ(0, b);
	// Two digits per byte: 20 bytes for SHA-1, 16 for MD5.
	EXPECT_EQ(std::string(40, '0'), sha1_t::null.as_string());
	EXPECT_EQ(std::string(32, '0'), md5_t::null.as_string());
}

TEST(HashingDigests, CrcTextForms)
{
	EXPECT_EQ("0000001a", crc32_t(0x1a).as_string());
	EXPECT_EQ("deadbeef", crc32_t(0xdeadbeef).as_string());
	EXPECT_EQ("00ab", crc16_t(0xab).as_string());
	EXPECT_EQ("ffff", crc16_t(0xffff).as_string());

	// The length is the number of characters that may be read, with -1 for no limit; 0 is a real
	// limit and fails. A CRC-32 needs 8 digits. When reading stops early, the digits so far remain
	// as a number: "dead!eef" leaves 0xdead.
	struct { const char *text; int length; bool ok; u32 value; } const crc32_cases[] = {
		{ "deadbeef", -1, true, 0xdeadbeef },
		{ "DeadBEEF", -1, true, 0xdeadbeef },
		{ "0000001a", -1, true, 0x1a },
		{ "deadbeefXYZ", -1, true, 0xdeadbeef },    // what follows is not looked at
		{ "deadbeef", 8, true, 0xdeadbeef },
		{ "deadbeef123", 9, true, 0xdeadbeef },
		{ "deadbeef", 4, false, 0xdead },           // too short for the length given
		{ "deadbee", -1, false, 0xdeadbee },
		{ "dead!eef", -1, false, 0xdead },
		{ "g0000000", -1, false, 0 },
		{ "", -1, false, 0 },
		{ "12345678", 0, false, 0 },
	};
	for (auto const &c : crc32_cases)
	{
		SCOPED_TRACE(std::string(c.text) + " length " + std::to_string(c.length));
		// Starts with all bits set, so a failed parse that left the old value in place would be
		// noticed.
		crc32_t crc(0xffffffff);
		EXPECT_EQ(c.ok, crc.from_string(c.text, c.length));
		EXPECT_EQ(c.value, u32(crc));
	}

	// CRC-16 follows the same rules with 4 digits, so a text or a length of 3 fails.
	crc16_t crc16(0x5555);
	EXPECT_TRUE(crc16.from_string("29B1"));
	EXPECT_EQ(0x29b1u, u16(crc16));
	EXPECT_FALSE(crc16.from_string("29b"));
	EXPECT_FALSE(crc16.from_string("29b1", 3));

	crc32_t crc32(1);
	// Null text fails, but still clears the 1 set above.
	EXPECT_FALSE(crc32.from_string(nullptr));
	EXPECT_EQ(0u, u32(crc32));
}

TEST(HashingDigests, ByteDigestTextForms)
{
	char const text[] = "A9993E364706816ABA3E25717850C26C9CD0D89D";
	sha1_t sha1;
	ASSERT_TRUE(sha1.from_string(text));
	EXPECT_EQ(0xa9, sha1.m_raw[0]);
	EXPECT_EQ(0x9d, sha1.m_raw[19]);
	EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", sha1.as_string());
	EXPECT_EQ(sha1_of(bytes_of("abc")), sha1);
	EXPECT_NE(sha1_t::null, sha1);

	// a failed parse clears the value and keeps what was valid
	EXPECT_FALSE(sha1.from_string("a9z"));
	sha1_t expected = sha1_t::null;
	expected.m_raw[0] = 0xa9;
	EXPECT_EQ(expected, sha1);
	EXPECT_FALSE(sha1.from_string("a99"));
	// Digits fill from the left, two to a byte. The odd third digit of "a99" becomes the high half
	// of the second byte, giving 0x90.
	expected.m_raw[1] = 0x90;
	EXPECT_EQ(expected, sha1);
	EXPECT_FALSE(sha1.from_string(text, 39));
	// The attempt with 39 digits leaves a nonzero value behind, so the comparison with null shows
	// that null text clears it.
	EXPECT_FALSE(sha1.from_string(nullptr));
	EXPECT_EQ(sha1_t::null, sha1);

	md5_t md5;
	// Reading stops after 32 digits, although the "e" that follows would itself be a valid hex
	// digit.
	ASSERT_TRUE(md5.from_string("D41D8CD98F00B204E9800998ECF8427Eextra"));
	EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", md5.as_string());
	// With 31 digits the last byte ends up as 0x70 where the full text gives 0x7e, which is why
	// the two digests below differ until md5 is parsed again.
	EXPECT_FALSE(md5.from_string("d41d8cd98f00b204e9800998ecf8427"));
	md5_t other;
	EXPECT_TRUE(other.from_string("d41d8cd98f00b204e9800998ecf8427e", 32));
	EXPECT_FALSE(md5 == other);
	EXPECT_TRUE(md5.from_string("d41d8cd98f00b204e9800998ecf8427e"));
	EXPECT_TRUE(md5 == other);
}

} // anonymous namespace
