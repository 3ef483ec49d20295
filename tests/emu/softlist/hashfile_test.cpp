// Hash file look-ups over the .hsi fixtures, checked against xmllint's
// XPath reading of the same files.
#include "hashfile.h"

#include "drivenum.h"
#include "gamedrv.h"

#include "test_command.h"
#include "test_source.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Asks for a software entry's extra text by its CRC and SHA-1 in two ways: through a system, whose
// related systems may supply the file, and directly in one named file. The first test drives the
// system look-up from a table, with the small helpers turning each row's strings into hashes and a
// driver. The second reads the named file and holds the answer against an XPath query of the same
// entry. The result string is set before the checks for a miss, so a look-up that writes to it
// without finding anything shows.
util::hash_collection hashes_of(const char *crc_and_sha1)
{
	return util::hash_collection(crc_and_sha1);
}

// A negative index means the name is not in the driver list. Throwing names the mistyped system,
// where passing the index on would read outside the list.
const game_driver &system_named(const char *name)
{
	int const index = driver_list::find(name);
	if (index < 0)
		throw std::logic_error(std::string("no system ") + name);
	return driver_list::driver(index);
}

std::string hash_path()
{
	return vexo_test::source_file("softlist/fixtures");
}

} // anonymous namespace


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
		// Set afresh for each row, so text from one hit can't pass for the next row's. It also
		// tells a hit on an empty text, which gives "", from a miss, which leaves "unchanged".
		std::string result = "unchanged";
		EXPECT_EQ(c.found, hashfile_extrainfo(hash_path().c_str(), system_named(c.system), hashes_of(c.hashes), result)) << c.system << ' ' << c.hashes;
		EXPECT_EQ(c.result, result) << c.system << ' ' << c.hashes;
	}
}

TEST(HashFile, SelectsWhatXmllintSelects)
{
	std::string const file = vexo_test::quote(hash_path() + "/hsown.hsi");
	for (const char *crc : { "11111111", "22222222", "33333333", "44444444" })
	{
		// The parentheses make [1] pick the first text of the whole match. Without them it would
		// pick the first under each hash element.
		std::string const query = std::string("string((/hashfile/hash[@crc32='") + crc + "']/extrainfo)[1])";
		vexo_test::command_result const lint = vexo_test::run("xmllint --xpath " + vexo_test::quote(query) + ' ' + file);
		ASSERT_TRUE(lint.ok()) << query;
		std::string result;
		ASSERT_TRUE(read_hash_config(hash_path().c_str(), hashes_of((std::string("R") + crc + "S0000000000000000000000000000000000000000").c_str()), "hsown", result)) << crc;
		std::string expected = lint.output;
		// xmllint ends its output with a newline that the entry lacks. The empty test guards
		// back(), since an entry without text leaves nothing but newlines.
		while (!expected.empty() && (expected.back() == '\n'))
			expected.pop_back();
		EXPECT_EQ(expected, result) << crc;
	}
	std::string result = "unchanged";
	EXPECT_FALSE(read_hash_config(hash_path().c_str(), hashes_of("R11111111S1111111111111111111111111111111111111111"), "hsnothing", result));
	EXPECT_EQ("unchanged", result);
}
