// Opening compressed hunk images written by the fixture script: what each
// header version says of an image and why a file is refused.
#include "chd.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vexo_test::quote;

// Checks what chd_file::open reports about disk images made on the spot by the fixture script.
// ChdHeaderTest::make writes an image from a text of arguments, and the tests then open it and
// compare the header fields or the error code. The cases cover header versions 3 to 5, damaged or
// unsupported headers, opening for writing, and the match between an image and its parent.
constexpr const char *SHA1_A = "00112233445566778899aabbccddeeff00112233";
constexpr const char *SHA1_B = "8899aabbccddeeff001122334455667788990011";

class ChdHeaderTest : public ::testing::Test
{
protected:
	// Each call overwrites the same image.chd, so an image is good only until the next call. The
	// arguments go to the shell unquoted so that they split into words.
	std::string make(const std::string &arguments) const
	{
		std::string const file = m_dir / "image.chd";
		vexo_test::command_result const result = vexo_test::run("python3 " + quote(vexo_test::source_file("media/romload/romload_fixtures.py")) + " chd " + quote(file) + " " + arguments + " 2>&1");
		EXPECT_TRUE(result.ok()) << result.output;
		return file;
	}

	vexo_test::temp_dir m_dir{ "chdheader" };
};

TEST_F(ChdHeaderTest, ReadsWhatEachVersionRecords)
{
	struct header_case { const char *arguments; u32 version; u64 logical; u32 hunk; chd_codec_type codec; };
	// Without a codec argument version 5 is uncompressed, while versions 4 and 3 record small
	// numbers: 3 reads as AVHUFF, 2 as ZLIB. The logical size 0x123456789 needs more than 32 bits,
	// so a cut value would show.
	header_case const cases[] =
	{
		{ "5 00112233445566778899aabbccddeeff00112233 logical=0x123456789 hunkbytes=0x2000", 5, 0x123456789ULL, 0x2000, CHD_CODEC_NONE },
		{ "4 00112233445566778899aabbccddeeff00112233 codec=3", 4, 0x100000, 4096, CHD_CODEC_AVHUFF },
		{ "3 00112233445566778899aabbccddeeff00112233 codec=2 hunkbytes=0x800", 3, 0x100000, 0x800, CHD_CODEC_ZLIB },
	};
	for (const header_case &c : cases)
	{
		SCOPED_TRACE(c.arguments);
		chd_file chd;
		ASSERT_EQ(CHDERR_NONE, chd.open(make(c.arguments).c_str()));
		EXPECT_TRUE(chd.is_open());
		EXPECT_EQ(c.version, chd.header_version());
		EXPECT_EQ(c.logical, chd.logical_size());
		EXPECT_EQ(c.hunk, chd.hunk_size());
		EXPECT_EQ(c.codec, chd.codec_at(0));
		EXPECT_EQ(c.codec != CHD_CODEC_NONE, chd.is_compressed());
		EXPECT_EQ(SHA1_A, chd.sha1().as_string());
		chd.close();
		EXPECT_FALSE(chd.is_open());
		EXPECT_EQ(util::sha1_t::null, chd.sha1());
	}
}

TEST_F(ChdHeaderTest, RefusesWhatItCannotUse)
{
	std::string const a = SHA1_A;
	struct refusal { std::string arguments; bool writeable; chd_error error; };
	// Cutting the file to 123 bytes fails the read, one byte short of the 124 a header read asks
	// for. Hunks of 1 byte over 0x200000000 bytes would need 2^33 of them, more than 32 bits can
	// number.
	refusal const cases[] =
	{
		{ "5 " + a + " truncate=123", false, CHDERR_READ_ERROR },
		{ "5 " + a + " magic=VComprHX", false, CHDERR_INVALID_FILE },
		{ "2 " + a, false, CHDERR_UNSUPPORTED_VERSION },
		{ "6 " + a, false, CHDERR_UNSUPPORTED_VERSION },
		{ "5 " + a + " length=123", false, CHDERR_INVALID_FILE },
		{ "4 " + a + " length=124", false, CHDERR_INVALID_FILE },
		{ "5 " + a + " hunkbytes=0", false, CHDERR_INVALID_FILE },
		{ "5 " + a + " unitbytes=0", false, CHDERR_INVALID_FILE },
		{ "5 " + a + " hunkbytes=1 logical=0x200000000", false, CHDERR_INVALID_FILE },
		{ "3 " + a + " hunkbytes=0", false, CHDERR_INVALID_FILE },
		{ "4 " + a + " codec=4", false, CHDERR_UNKNOWN_COMPRESSION },
		{ "3 " + a, true, CHDERR_FILE_NOT_WRITEABLE },
		{ "4 " + a, true, CHDERR_FILE_NOT_WRITEABLE },
		{ "5 " + a + " codec=0x7a6c6962", true, CHDERR_FILE_NOT_WRITEABLE },
		// compressed, with no map to find a hunk by
		{ "5 " + a + " codec=0x7a6c6962", false, CHDERR_INVALID_FILE },
	};
	for (const refusal &c : cases)
	{
		SCOPED_TRACE(c.arguments);
		chd_file chd;
		EXPECT_EQ(c.error, chd.open(make(c.arguments).c_str(), c.writeable));
		EXPECT_FALSE(chd.is_open());
	}

	chd_file chd;
	EXPECT_EQ(CHDERR_FILE_NOT_FOUND, chd.open((m_dir / "absent.chd").c_str()));
	EXPECT_EQ(CHDERR_NONE, chd.open(make("5 " + a).c_str(), true));
	EXPECT_EQ(CHDERR_ALREADY_OPEN, chd.open(make("5 " + a).c_str()));
}

TEST_F(ChdHeaderTest, ChecksTheParentTheHeaderNames)
{
	// make() would overwrite the parent's image with the child's, so the parent lives in a folder
	// of its own.
	vexo_test::temp_dir parent_dir("chdparent");
	std::string const parent_file = parent_dir / "parent.chd";
	ASSERT_TRUE(vexo_test::run("python3 " + quote(vexo_test::source_file("media/romload/romload_fixtures.py")) + " chd " + quote(parent_file) + " 5 " + SHA1_B).ok());
	chd_file parent;
	ASSERT_EQ(CHDERR_NONE, parent.open(parent_file.c_str()));

	chd_file child;
	std::string const with_parent = make(std::string("5 ") + SHA1_A + " parent=" + SHA1_B);
	ASSERT_EQ(CHDERR_NONE, child.open(with_parent.c_str()));
	// A missing parent does not stop the open; it is only flagged, and the caller has to ask.
	EXPECT_TRUE(child.is_parent_missing());
	child.close();
	ASSERT_EQ(CHDERR_NONE, child.open(with_parent.c_str(), false, &parent));
	EXPECT_FALSE(child.is_parent_missing());
	// The child keeps the address of parent, which must therefore outlive it; declared earlier, it
	// is destroyed later.
	EXPECT_EQ(&parent, child.parent_file());
	child.close();

	std::string const other_parent = make(std::string("4 ") + SHA1_A + " parent=" + SHA1_A);
	EXPECT_EQ(CHDERR_INVALID_PARENT, child.open(other_parent.c_str(), false, &parent));
	// Handing a parent to an image that names none is refused too. The failed open above left
	// child closed, or this one would report it as already open.
	std::string const no_parent = make(std::string("5 ") + SHA1_A);
	EXPECT_EQ(CHDERR_INVALID_PARAMETER, child.open(no_parent.c_str(), false, &parent));
}

TEST(ChdFile, ErrorStrings)
{
	EXPECT_STREQ("no error", chd_file::error_string(CHDERR_NONE));
	EXPECT_STREQ("file not found", chd_file::error_string(CHDERR_FILE_NOT_FOUND));
	EXPECT_STREQ("currently compressing", chd_file::error_string(CHDERR_COMPRESSING));
	// Values outside the known codes, above and below, share one fallback text.
	EXPECT_STREQ("undocumented error", chd_file::error_string(chd_error(32)));
	EXPECT_STREQ("undocumented error", chd_file::error_string(chd_error(-1)));
}

} // anonymous namespace
