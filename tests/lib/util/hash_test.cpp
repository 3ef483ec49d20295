/*
 * Checks a collection of CRC and SHA-1 hashes with dump flags: how it is read from text, written
 * as text, compared and computed from data. Most tests run a table of cases, feeding compact text
 * such as "R" plus 8 digits into a collection and reading it back through its type list and its
 * text forms. The computing tests instead go through begin, buffer and end, in that order, and the
 * results show up in the collection only after end. The hashes named at the top serve all the
 * tests, in lower case because that is how the collection writes them.
 */
#include "hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using util::hash_collection;

constexpr char CRC[] = "cbf43926";                                  // of "123456789"
constexpr char SHA1[] = "a9993e364706816aba3e25717850c26c9cd0d89d";  // of "abc"
// The SHA-1 of empty input, used here as a second valid digest that differs from the one above.
constexpr char SHA1_B[] = "da39a3ee5e6b4b0d3255bfef95601890afd80709";

// Changes just the letters a to z, so digits, flags and the upper-case type letters stay as they
// are.
std::string upper(std::string text)
{
	for (char &c : text)
		if (c >= 'a' && c <= 'z')
			c = char(c - 'a' + 'A');
	return text;
}

// A failed parse is reported but the collection is still returned, so the caller's own checks run
// as well.
hash_collection parsed(const std::string &text)
{
	hash_collection hashes;
	EXPECT_TRUE(hashes.from_internal_string(text.c_str())) << text;
	return hashes;
}


//-------------------------------------------------
//  internal text
//-------------------------------------------------

TEST(HashCollectionParse, InternalTextCases)
{
	std::string const r = std::string("R") + CRC;
	std::string const s = std::string("S") + SHA1;
	// A failed parse still keeps what it could read, so false does not mean empty. The two types
	// fill up differently: a CRC is a number, so the 7 digits cbf4392 become 0cbf4392, while a
	// SHA-1 is a row of bytes, so 39 digits gain a 0 at the end.
	struct { std::string text; bool ok; std::string types; std::string internal; } const cases[] = {
		{ "", true, "", "" },
		{ r, true, "R", r },
		{ s, true, "S", s },
		{ r + s, true, "RS", r + s },
		{ s + r, true, "RS", r + s },
		{ upper(r + s), true, "RS", r + s },                        // upper-case digits, written lower case
		{ "r" + std::string(CRC) + "s" + SHA1, true, "RS", r + s },  // lower-case type letters
		{ r + s + "!", true, "RS", r + s + "!" },
		{ r + "^", true, "R", r + "^" },
		{ "!" + r, true, "R", r + "!" },                             // flags are written last
		{ r + "#!", true, "R", r + "#!" },                           // other characters are kept
		{ r.substr(0, 8), false, "R", "R0cbf4392" },                 // only 7 digits
		{ r.substr(0, 8) + "!", false, "R", "R0cbf4392" },
		{ r + "0", false, "R", r },                                  // a ninth digit
		{ s.substr(0, 40), false, "S", s.substr(0, 40) + "0" },  // filled as far as valid
		{ "Q" + std::string(CRC), false, "", "" },
		{ "1" + r, false, "R", r },                                  // error before a valid hash
		{ "R1234G678", false, "R", "R00001234" },
		{ "R1234 678", false, "R", "R00001234" },
	};
	for (auto const &c : cases)
	{
		SCOPED_TRACE('"' + c.text + '"');
		hash_collection hashes;
		EXPECT_EQ(c.ok, hashes.from_internal_string(c.text.c_str()));
		EXPECT_EQ(c.types, hashes.hash_types());
		EXPECT_EQ(c.internal, hashes.internal_string());
	}
}

TEST(HashCollectionParse, FlagsAndReset)
{
	hash_collection hashes(("R" + std::string(CRC) + "!").c_str());
	EXPECT_TRUE(hashes.flag(hash_collection::FLAG_NO_DUMP));
	EXPECT_FALSE(hashes.flag(hash_collection::FLAG_BAD_DUMP));

	// parsing starts from an empty collection
	EXPECT_TRUE(hashes.from_internal_string(("S" + std::string(SHA1)).c_str()));
	EXPECT_EQ("S", hashes.hash_types());
	EXPECT_FALSE(hashes.flag(hash_collection::FLAG_NO_DUMP));

	// A null pointer counts as empty text: it succeeds and clears the collection.
	EXPECT_TRUE(hashes.from_internal_string(nullptr));
	EXPECT_EQ("", hashes.internal_string());

	// A flag is either set or not, so adding it twice writes one "^" and a single removal clears
	// it.
	hashes.add_flag(hash_collection::FLAG_BAD_DUMP);
	hashes.add_flag(hash_collection::FLAG_BAD_DUMP);
	EXPECT_EQ("^", hashes.internal_string());
	hashes.remove_flag(hash_collection::FLAG_BAD_DUMP);
	EXPECT_EQ("", hashes.internal_string());

	hashes.from_internal_string(("R" + std::string(CRC) + "S" + SHA1 + "!^").c_str());
	// Both hashes and both flags have to go.
	hashes.reset();
	EXPECT_EQ("", hashes.internal_string());
	EXPECT_EQ("", hashes.hash_types());
}

TEST(HashCollectionParse, AddFromStringAndRemove)
{
	hash_collection hashes;
	EXPECT_TRUE(hashes.add_from_string(hash_collection::HASH_CRC, CRC));
	// The optional length says how many characters may be read; a SHA-1 needs all 40.
	EXPECT_TRUE(hashes.add_from_string(hash_collection::HASH_SHA1, SHA1, 40));
	EXPECT_EQ("RS", hashes.hash_types());
	u32 crc = 0;
	EXPECT_TRUE(hashes.crc(crc));
	EXPECT_EQ(0xcbf43926u, crc);

	// Here the type has to be the exact upper-case letter, whereas the internal text also takes
	// "r" and "s".
	EXPECT_FALSE(hashes.add_from_string('X', CRC));
	EXPECT_FALSE(hashes.add_from_string('r', CRC));
	EXPECT_EQ("RS", hashes.hash_types());

	// a failed parse drops the hash
	EXPECT_FALSE(hashes.add_from_string(hash_collection::HASH_SHA1, SHA1, 39));
	EXPECT_EQ("R", hashes.hash_types());

	EXPECT_FALSE(hashes.remove('X'));
	EXPECT_TRUE(hashes.remove(hash_collection::HASH_CRC));
	EXPECT_FALSE(hashes.remove(hash_collection::HASH_CRC));
	EXPECT_FALSE(hashes.remove(hash_collection::HASH_SHA1));
	EXPECT_EQ("", hashes.hash_types());
}


//-------------------------------------------------
//  macro and attribute text
//-------------------------------------------------

TEST(HashCollectionText, MacroAndAttributeForms)
{
	std::string const crc(CRC), sha1(SHA1);
	// The output order is fixed, whatever the input order: CRC, SHA-1, NO_DUMP, BAD_DUMP. The last
	// row gives "^!" and still gets NO_DUMP first.
	struct { std::string internal; std::string macro; std::string attribute; } const cases[] = {
		{ "", "", "" },
		{ "R" + crc, "CRC(" + crc + ")", "crc=\"" + crc + "\"" },
		{ "S" + sha1, "SHA1(" + sha1 + ")", "sha1=\"" + sha1 + "\"" },
		{ "R" + crc + "S" + sha1 + "!",
			"CRC(" + crc + ") SHA1(" + sha1 + ") NO_DUMP",
			"crc=\"" + crc + "\" sha1=\"" + sha1 + "\" status=\"nodump\"" },
		{ "^", "BAD_DUMP", "status=\"baddump\"" },
		{ "!", "NO_DUMP", "status=\"nodump\"" },
		{ "R" + crc + "^!", "CRC(" + crc + ") NO_DUMP BAD_DUMP", "crc=\"" + crc + "\" status=\"nodump\"status=\"baddump\"" },
	};
	for (auto const &c : cases)
	{
		SCOPED_TRACE('"' + c.internal + '"');
		hash_collection const hashes = parsed(c.internal);
		EXPECT_EQ(c.macro, hashes.macro_string());
		EXPECT_EQ(c.attribute, hashes.attribute_string());
	}
}


//-------------------------------------------------
//  comparison
//-------------------------------------------------

TEST(HashCollectionCompare, SharedHashesDecide)
{
	std::string const r = std::string("R") + CRC, s = std::string("S") + SHA1, s_b = std::string("S") + SHA1_B;
	// Two collections are equal if they share at least one hash type and every shared type
	// matches. Equality is therefore not transitive: a CRC alone equals the same CRC with either
	// SHA-1, yet those two differ from each other.
	struct { std::string a; std::string b; bool equal; } const cases[] = {
		{ "", "", false },                      // nothing shared
		{ r, s, false },
		{ r, r, true },
		{ r, "R00000000", false },
		{ r + s, r, true },
		{ r + s, s, true },
		{ r + s, r + s_b, false },
		{ r + s, upper(r + s), true },
		{ r + "!", r + "^", true },             // flags are not compared
		{ r + s, "", false },
	};
	for (auto const &c : cases)
	{
		SCOPED_TRACE('"' + c.a + "\" vs \"" + c.b + '"');
		hash_collection const a = parsed(c.a), b = parsed(c.b);
		EXPECT_EQ(c.equal, a == b);
		// The order of the operands must not matter, even when one side holds more hashes than the
		// other.
		EXPECT_EQ(c.equal, b == a);
		EXPECT_EQ(!c.equal, a != b);
	}
}


//-------------------------------------------------
//  computation
//-------------------------------------------------

TEST(HashCollectionCompute, BeginBufferEnd)
{
	static const u8 abc[] = { 'a', 'b', 'c' };
	hash_collection hashes;
	// Without an argument both types are computed. Splitting "abc" into 1 and 2 bytes must give
	// the same hashes as one piece.
	hashes.begin();
	hashes.buffer(abc, 1);
	hashes.buffer(abc + 1, 2);
	hashes.end();
	EXPECT_EQ(std::string("R352441c2S") + SHA1, hashes.internal_string());

	// types anywhere in the string; the other hash is left as it was
	hashes.from_internal_string(("S" + std::string(SHA1_B) + "!").c_str());
	// The unknown letter x is ignored and R selects the CRC. On end only the CRC is written, so
	// the old SHA-1 and the flag remain.
	hashes.begin("xR");
	hashes.buffer(reinterpret_cast<const u8 *>("123456789"), 9);
	hashes.end();
	EXPECT_EQ(std::string("R") + CRC + "S" + SHA1_B + "!", hashes.internal_string());

	hashes.reset();
	// Adding 1 steps past the first type letter, so only the SHA-1 is computed.
	hashes.begin(hash_collection::HASH_TYPES_ALL + 1);
	hashes.buffer(abc, 3);
	hashes.end();
	EXPECT_EQ(std::string("S") + SHA1, hashes.internal_string());

	// a new begin discards the previous computation
	hashes.reset();
	hashes.begin(hash_collection::HASH_TYPES_CRC);
	hashes.buffer(abc, 3);
	// If the first computation carried on, the CRC would be that of "abc123456789" and not of the
	// digits alone.
	hashes.begin(hash_collection::HASH_TYPES_CRC);
	hashes.buffer(reinterpret_cast<const u8 *>("123456789"), 9);
	hashes.end();
	EXPECT_EQ(std::string("R") + CRC, hashes.internal_string());
}

TEST(HashCollectionCompute, CopiesCarryNoComputation)
{
	static const u8 abc[] = { 'a', 'b', 'c' };
	// The zero CRC is a marker: a copy that took the running computation along would overwrite it
	// with 352441c2 at its end call.
	hash_collection source("R00000000!");
	source.begin(hash_collection::HASH_TYPES_CRC_SHA1);
	source.buffer(abc, 3);

	hash_collection copy(source);
	hash_collection assigned;
	// This target has a computation of its own under way, which the assignment has to drop as
	// well.
	assigned.begin();
	assigned = source;
	hash_collection copied;
	copied.copyfrom(source);

	// Being copied must not disturb the source, which still finishes with the hashes of "abc".
	source.end();
	EXPECT_EQ(std::string("R352441c2S") + SHA1 + "!", source.internal_string());

	for (hash_collection *target : { &copy, &assigned, &copied })
	{
		// ending a computation that was never begun changes nothing
		target->buffer(abc, 3);
		target->end();
		EXPECT_EQ("R00000000!", target->internal_string());
	}

	// through an alias, as a self-assignment comes about in real code
	const hash_collection &same = assigned;
	assigned = same;
	EXPECT_EQ("R00000000!", assigned.internal_string());
	// Copying from itself must not clear the contents before they have been read.
	assigned.copyfrom(assigned);
	EXPECT_EQ("R00000000!", assigned.internal_string());
}

} // anonymous namespace
