/*
 * Puts the vector-backed streams through writing, seeking, putback and swapping, and compares what
 * vec() hands back with literal text. Content goes in through chars() or the stream operators and
 * comes out through text_of(), so a failed check prints readable strings. No stream is shared
 * between tests, but within a test the steps build on each other, as read and write positions
 * carry over from one check to the next. Seek results are mostly taken from the buffer under the
 * stream, where a refused seek shows as -1 and leaves the stream's state flags alone.
 */
#include "vecstream.h"

#include <gtest/gtest.h>

#include <ios>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


namespace {

// Takes exactly the characters of the view, with no terminator, so chars("abc") holds three
// elements.
std::vector<char> chars(std::string_view text)
{
	return std::vector<char>(text.begin(), text.end());
}

std::string text_of(std::vector<char> const &content)
{
	return std::string(content.begin(), content.end());
}

TEST(VectorStreamTest, VecReturnsExactlyTheContent)
{
	util::ovectorstream out;
	out << "hello";
	std::vector<char> const &content = out.vec();
	EXPECT_EQ("hello", text_of(content));
	EXPECT_LT(5U, content.capacity()); // the storage grew past the content while writing

	// writing goes on after vec()
	out << ", world";
	EXPECT_EQ("hello, world", text_of(out.vec()));
	// The position counts on across vec(): 5 for "hello" and 7 for ", world".
	EXPECT_EQ(12, out.tellp());
}

TEST(VectorStreamTest, OverwritingKeepsContentUpToTheHighWaterMark)
{
	util::ovectorstream out;
	out << "abcde";
	// Moving the write position back does not cut the content: vec() still gives all five
	// characters, and the next write replaces only the 'a'.
	out.seekp(0);
	EXPECT_EQ("abcde", text_of(out.vec()));
	out << 'X';
	EXPECT_EQ("Xbcde", text_of(out.vec()));

	out.seekp(2);
	out << "YZ";
	EXPECT_EQ("XbYZe", text_of(out.vec()));
	// After "YZ" the write position is 4, but the end is the high-water mark 5, so "!" lands
	// behind the 'e' instead of on it.
	out.seekp(0, std::ios_base::end);
	out << "!";
	EXPECT_EQ("XbYZe!", text_of(out.vec()));
}

TEST(VectorStreamTest, ExistingContentIsOverwrittenFromTheStart)
{
	util::ovectorstream out(chars("0123456789"));
	out << "abc";
	EXPECT_EQ("abc3456789", text_of(out.vec()));

	// In append mode writing starts behind the four existing characters. Going back to 0 is
	// refused, while a seek to the end, now 6, is accepted.
	util::ovectorstream appending(chars("0123"), std::ios_base::out | std::ios_base::app);
	appending << "ab";
	EXPECT_EQ("0123ab", text_of(appending.vec()));
	EXPECT_EQ(-1, appending.rdbuf()->pubseekpos(0, std::ios_base::out));
	EXPECT_EQ(6, appending.rdbuf()->pubseekoff(0, std::ios_base::end, std::ios_base::out));

	// Unlike append mode, ate only sets the starting position. After "ab" the seek to 1 is allowed
	// and 'x' replaces the '1'.
	util::ovectorstream at_end(chars("0123"), std::ios_base::out | std::ios_base::ate);
	at_end << "ab";
	at_end.seekp(1);
	at_end << 'x';
	EXPECT_EQ("0x23ab", text_of(at_end.vec()));
}

TEST(VectorStreamTest, InputOutputStreamReadsBackWithoutSeeking)
{
	util::vectorstream both;
	// The trailing space ends the 34 before the content runs out and keeps it apart from the 56
	// written later.
	both << "12 34 ";
	int first = 0;
	int second = 0;
	both >> first >> second;
	EXPECT_EQ(12, first);
	EXPECT_EQ(34, second);
	both.clear();
	both << "56";
	int third = 0;
	both >> third;
	EXPECT_EQ(56, third);
	EXPECT_EQ("12 34 56", text_of(both.vec()));
}

TEST(VectorStreamTest, SeekFailures)
{
	util::vectorstream both;
	both << "abc";
	auto &buffer = *both.rdbuf();
	auto const in_out = std::ios_base::in | std::ios_base::out;
	// Reading stands at 0 and writing at 3, so a joint move relative to the current position has
	// no single base and is refused. From the beginning, the same joint move works.
	EXPECT_EQ(-1, buffer.pubseekoff(0, std::ios_base::cur, in_out));
	EXPECT_EQ(1, buffer.pubseekoff(1, std::ios_base::beg, in_out));
	EXPECT_EQ(-1, buffer.pubseekoff(-1, std::ios_base::beg, std::ios_base::out));
	EXPECT_EQ(-1, buffer.pubseekpos(100, std::ios_base::out));
	// With three characters, position 3 is the end and still valid; 4 is the first one refused.
	EXPECT_EQ(-1, buffer.pubseekpos(4, std::ios_base::in));
	EXPECT_EQ(3, buffer.pubseekpos(3, std::ios_base::in));
	EXPECT_EQ(-1, buffer.pubseekoff(0, std::ios_base::beg, std::ios_base::openmode()));

	util::ovectorstream out;
	out << "x";
	EXPECT_EQ(-1, out.rdbuf()->pubseekpos(0, std::ios_base::in));
	util::ivectorstream in(chars("xyz"));
	EXPECT_EQ(-1, in.rdbuf()->pubseekpos(0, std::ios_base::out));
	EXPECT_EQ(-1, in.rdbuf()->pubseekpos(4, std::ios_base::in));
	// Two back from the end of three characters is position 1, hence the 'y' that follows.
	EXPECT_EQ(1, in.rdbuf()->pubseekoff(-2, std::ios_base::end, std::ios_base::in));
	EXPECT_EQ('y', in.get());
}

TEST(VectorStreamTest, PutbackOnlyOverwritesWhenOpenForOutput)
{
	util::ivectorstream in(chars("abc"));
	EXPECT_EQ('a', in.get());
	// Putting back a different character means writing to the content, which an input stream must
	// not do. The failure sets the stream's error state, so clear() has to come before the next
	// try; the read position has not moved, so putting back the matching 'a' works.
	EXPECT_FALSE(in.putback('x'));
	EXPECT_EQ("abc", text_of(in.vec()));
	in.clear();
	EXPECT_TRUE(in.putback('a'));
	EXPECT_EQ('a', in.get());

	util::vectorstream both(chars("abc"));
	EXPECT_EQ('a', both.get());
	EXPECT_TRUE(both.putback('x'));
	EXPECT_EQ('x', both.get());
	EXPECT_EQ("xbc", text_of(both.vec()));

	util::ivectorstream start(chars("abc"));
	// Nothing has been read yet, so there is no character to step back over.
	EXPECT_FALSE(start.unget());
}

TEST(VectorStreamTest, ReserveKeepsContentAndPositions)
{
	util::vectorstream both;
	both << "abcdef";
	EXPECT_EQ('a', both.get());
	// Reading stands at 1 and writing at 3 when the storage is enlarged. Both must survive the
	// move: 'X' replaces the 'd' and the next character read is 'b'.
	both.seekp(3);
	both.reserve(1000);
	EXPECT_LE(1000U, both.vec().capacity());
	both << 'X';
	EXPECT_EQ('b', both.get());
	EXPECT_EQ("abcXef", text_of(both.vec()));

	util::ivectorstream in(chars("abc"));
	std::vector<char> const *const before = &in.vec();
	std::size_t const capacity = in.vec().capacity();
	// On an input-only buffer reserve() has no effect: neither the capacity nor the vector's
	// address changes.
	in.rdbuf()->reserve(1000);
	EXPECT_EQ(capacity, in.vec().capacity());
	EXPECT_EQ(before, &in.vec());
	EXPECT_EQ("abc", text_of(in.vec()));

	util::ovectorstream empty;
	empty.reserve(16);
	EXPECT_TRUE(empty.vec().empty());
	empty << "z";
	EXPECT_EQ("z", text_of(empty.vec()));
}

TEST(VectorStreamTest, ReplacingAndSwappingContent)
{
	util::ovectorstream out;
	out << "old text";
	// New content also resets the write position to the start, so "N" replaces the 'n' instead of
	// following the old text.
	out.vec(chars("new"));
	EXPECT_EQ("new", text_of(out.vec()));
	out << "N";
	EXPECT_EQ("New", text_of(out.vec()));

	std::vector<char> moved = chars("moved");
	util::ivectorstream in;
	EXPECT_EQ(std::char_traits<char>::eof(), in.get());
	in.clear();
	in.vec(std::move(moved));
	std::string word;
	in >> word;
	EXPECT_EQ("moved", word);

	util::vectorstream first(chars("one"));
	util::vectorstream second(chars("two"));
	first.get();
	// The flag marks one stream so that the swap of state can be seen along with content and
	// positions. 'o' was read before the swap, so the stream that now holds "one" goes on with
	// 'n'.
	second.setstate(std::ios_base::eofbit);
	first.swap(second);
	EXPECT_EQ("two", text_of(first.vec()));
	EXPECT_EQ("one", text_of(second.vec()));
	EXPECT_TRUE(first.eof());
	EXPECT_FALSE(second.eof());
	EXPECT_EQ('n', second.get());
	// Asked of the buffer, since the end-of-file flag now on the stream would make get() fail.
	EXPECT_EQ('t', first.rdbuf()->sgetc());
}

TEST(VectorStreamTest, LargeWritesGrowTheStorage)
{
	util::vectorstream both;
	std::string expected;
	// Adds up to 88890 digits and 20000 commas, 108890 characters in all, written in small pieces
	// so that the storage has to grow many times.
	for (int i = 0; 20000 > i; ++i)
	{
		both << i << ',';
		expected += std::to_string(i) + ',';
	}
	EXPECT_EQ(expected, text_of(both.vec()));
	std::string first;
	std::getline(both, first, ',');
	EXPECT_EQ("0", first);
	EXPECT_EQ(std::streamoff(expected.size()), both.rdbuf()->pubseekoff(0, std::ios_base::end, std::ios_base::in));
}

TEST(VectorStreamTest, WideStreams)
{
	util::wovectorstream out;
	out << L"wide " << 42;
	EXPECT_EQ(std::wstring(L"wide 42"), std::wstring(out.vec().begin(), out.vec().end()));
	util::wvectorstream both;
	both << L"ab";
	EXPECT_EQ(L'a', both.get());
}

} // anonymous namespace
