// Hash file look-ups over the .hsi fixtures, checked against xmllint's
// XPath reading of the same files.
#include "media/hashfile.h"
#include "softlist_fixture.h"

#include "device/diimage.h"

#include "device/gamedrv.h"
#include "machine/drivenum.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The string holds the CRC as R with 8 hex digits, then the SHA-1 as S with 40. Either part may be
// left out, which the look-up cases use to ask with only one hash.
util::hash_collection hashes_of(const char *crc_and_sha1)
{
	return util::hash_collection(crc_and_sha1);
}

const game_driver &system_named(const char *name)
{
	int const index = driver_list::find(name);
	// A negative index means the name is not in the driver list. Throwing here ends the test with
	// the name in the message, before the index reaches driver_list::driver.
	if (index < 0)
		throw std::logic_error(std::string("no system ") + name);
	return driver_list::driver(index);
}

std::string hash_path()
{
	return vexo_test::source_file("media/softlist/fixtures");
}

} // anonymous namespace


// Each case gives a system, the hashes to ask with, whether the look-up succeeds and the text the
// caller's string holds afterwards. The hsclone rows pass only if the search goes on beyond the
// system's own name.
TEST(HashFile, LooksUpByBothHashesThenByCrc)
{
	struct lookup_case
	{
		const char *system;
		const char *hashes;
		bool found;
		const char *result;
	};
	lookup_case const cases[] = {
		{ "hsown", "R11111111S1111111111111111111111111111111111111111", true, "both hashes" },
		// another SHA-1: the CRC alone still finds it
		{ "hsown", "R22222222S2222222222222222222222222222222222222222", true, "crc only" },
		{ "hsown", "R33333333S3333333333333333333333333333333333333333", true, "first of two" },
		{ "hsown", "R44444444S4444444444444444444444444444444444444444", true, "" },
		{ "hsown", "RABCDEF01SABCDEF0123456789ABCDEF0123456789ABCDEF01", true, "lowercase digits" },
		{ "hsown", "R99999999S9999999999999999999999999999999999999999", false, "unchanged" },
		// without both hashes nothing can be asked
		{ "hsown", "R11111111", false, "unchanged" },
		{ "hsown", "S1111111111111111111111111111111111111111", false, "unchanged" },
		// no own file: the compatible system's, then the parent's
		{ "hsclone", "R66666666S6666666666666666666666666666666666666666", true, "from the compatible system" },
		{ "hsclone", "R55555555S5555555555555555555555555555555555555555", true, "from the parent" },
		{ "hsbroken", "R11111111S1111111111111111111111111111111111111111", false, "unchanged" },
		// each other's compatible system: the walk ends
		{ "hsloopa", "R11111111S1111111111111111111111111111111111111111", false, "unchanged" },
		{ "hsloopb", "R11111111S1111111111111111111111111111111111111111", false, "unchanged" },
	};
	for (const lookup_case &c : cases)
	{
		// Set afresh for each case, so a failed look-up must leave the string as it was. It also
		// separates a miss from an entry found with empty text, as with the CRC 44444444, where
		// the result becomes "".
		std::string result = "unchanged";
		EXPECT_EQ(c.found, hashfile_extrainfo(hash_path().c_str(), system_named(c.system), hashes_of(c.hashes), result)) << c.system << ' ' << c.hashes;
		EXPECT_EQ(c.result, result) << c.system << ' ' << c.hashes;
	}
}

// a hash file in UTF-32 with its mark reads as it does in UTF-8; one that
// does not parse is said at its place in the file
TEST(HashFile, EveryShapeReadsAndAFaultIsSaidWhere)
{
	vexo_test::temp_dir folder("hsshape");
	std::ifstream in(hash_path() + "/hsown.hsi", std::ios::binary);
	std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// The mark is the big-endian one, 00 00 FE FF. The length is passed because a plain C string
	// would end at the first zero byte.
	std::string wide = std::string("\0\0\xfe\xff", 4);
	// Three zero bytes go before each byte, so '<' (3C) becomes 00 00 00 3C. This is right only
	// while the fixture is plain ASCII: a UTF-8 sequence of several bytes would turn into several
	// wrong characters.
	for (const char c : text)
		wide += std::string("\0\0\0", 3) + c;
	folder.write("hsown.hsi", wide);
	std::string result;
	EXPECT_TRUE(hashfile_extrainfo(folder.path().c_str(), system_named("hsown"), hashes_of("R11111111S1111111111111111111111111111111111111111"), result));
	EXPECT_EQ("both hashes", result);

	// The capture starts after the wide file has been read, so the text compared below comes from
	// the hsbroken look-up alone.
	osd_output_capture capture;
	EXPECT_FALSE(hashfile_extrainfo(hash_path().c_str(), system_named("hsbroken"), hashes_of("R11111111S1111111111111111111111111111111111111111"), result));
	EXPECT_EQ("Hash file " + hash_path() + "/hsbroken.hsi: line 5, column 9: Start-end tags mismatch; not read\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
}

TEST(HashFile, SelectsWhatXmllintSelects)
{
	std::string const file = vexo_test::quote(hash_path() + "/hsown.hsi");
	for (const char *crc : { "11111111", "22222222", "33333333", "44444444" })
	{
		// The query filters on the CRC alone. The parentheses make [1] take the first match in the
		// whole document, which settles the case of two entries with one CRC, and string() turns
		// an empty element into empty text.
		std::string const query = std::string("string((/hashfile/hash[@crc32='") + crc + "']/extrainfo)[1])";
		vexo_test::command_result const lint = vexo_test::run("xmllint --xpath " + vexo_test::quote(query) + ' ' + file);
		ASSERT_TRUE(lint.ok()) << query;
		std::string result;
		// A SHA-1 goes along with the CRC because a CRC by itself finds nothing, as the R11111111
		// case in the first test shows.
		ASSERT_TRUE(read_hash_config(hash_path().c_str(), hashes_of((std::string("R") + crc + "S0000000000000000000000000000000000000000").c_str()), "hsown", result)) << crc;
		std::string expected = lint.output;
		// xmllint ends its output with a newline that is not part of the element's text, so
		// trailing newlines are dropped before comparing. A fixture text that itself ended in a
		// newline would no longer match.
		while (!expected.empty() && (expected.back() == '\n'))
			expected.pop_back();
		EXPECT_EQ(expected, result) << crc;
	}
	std::string result = "unchanged";
	EXPECT_FALSE(read_hash_config(hash_path().c_str(), hashes_of("R11111111S1111111111111111111111111111111111111111"), "hsnothing", result));
	EXPECT_EQ("unchanged", result);
}

// A mounted image asks with its own hashes, along its configuration's hash path.
TEST(HashFile, MountedImageAsksWithItsHashes)
{
	softlist_test::list_dir dir;
	std::string const image_path = dir.dir().write("image.bin", "hash file image");
	// The hashes are worked out by Python, independently of the emulator's own code. %08x keeps
	// leading zeros, so the CRC has eight digits as in the hash file's attribute.
	vexo_test::command_result const hashes = vexo_test::run("python3 -c 'import sys, zlib, hashlib; d = open(sys.argv[1], \"rb\").read(); print(\"%08x %s\" % (zlib.crc32(d), hashlib.sha1(d).hexdigest()))' "
			+ vexo_test::quote(image_path));
	std::istringstream line(hashes.output);
	std::string crc, sha1;
	line >> crc >> sha1;
	// If the command fails, both strings stay empty and the test stops here, before a hash file
	// with blank attributes is written.
	ASSERT_EQ(40U, sha1.size());
	// The stream is a temporary, so the file is flushed and closed at the end of this statement
	// and is complete before the first look-up.
	std::ofstream(dir.hash_path() + "/slsys.hsi") << "<hashfile><hash crc32=\"" << crc << "\" sha1=\"" << sha1 << "\"><extrainfo>the image</extrainfo></hash></hashfile>";

	softlist_test::fixture_config config(dir, "slsys");
	device_image_interface *cart = nullptr;
	ASSERT_TRUE(config.config().root_device().subdevice("cart1")->interface(cart));
	std::string result = "unchanged";
	// The hash file already has the matching entry, but no image is mounted yet, so there are no
	// hashes to ask with.
	EXPECT_FALSE(hashfile_extrainfo(*cart, result));
	// Both steps must pass before the look-up is tried again; with the same file and device, only
	// the mounted image differs from the failed call above.
	ASSERT_EQ(image_init_result::PASS, cart->load(image_path));
	ASSERT_EQ(image_init_result::PASS, cart->finish_load());
	EXPECT_TRUE(hashfile_extrainfo(*cart, result));
	EXPECT_EQ("the image", result);
}
