/*
 * Prints text into the debugger's line ring and checks which lines, sequence numbers and widths
 * can be read back. Text goes in through the plain or the wrapping print, and held_lines_of reads
 * the ring from oldest to newest for comparison. The last entry read is the line still open, which
 * is empty after a line feed, so expected lists may end in an empty string. Small stores and few
 * slots force old lines out, which is where a wrong offset would show.
 */
#include "debug/textbuf.h"

#include "strformat.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct text_ring_deleter
{
	void operator()(text_buffer *text) const { text_buffer_free(text); }
};
using text_ring_ptr = std::unique_ptr<text_buffer, text_ring_deleter>;

// A refused allocation becomes an exception here, so callers can use the pointer without testing
// it for null.
text_ring_ptr make_text_ring(u32 bytes, u32 lines)
{
	text_ring_ptr text(text_buffer_alloc(bytes, lines));
	if (!text)
		throw std::bad_alloc();
	return text;
}

// every line held, oldest first
std::vector<std::string> held_lines_of(text_buffer *text)
{
	std::vector<std::string> result;
	for (u32 index = 0; index < text_buffer_num_lines(text); ++index)
	{
		const char *const line = text_buffer_get_seqnum_line(text, text_buffer_line_index_to_seqnum(text, index));
		// A null line is recorded as a visible marker, since a std::string can't be built from
		// null and the mismatch then shows in the comparison.
		result.emplace_back(line ? line : "<null>");
	}
	return result;
}

} // anonymous namespace


TEST(TextBuffer, LinesSequenceNumbersAndWidths)
{
	struct row
	{
		const char *what;
		u32 lines;
		std::string text;
		int wrap; // 0 prints unwrapped
		std::vector<std::string> held;
		u32 oldest;
		u32 width;
	};
	const row rows[] = {
		{ "fresh", 16, "", 0, { "" }, 0, 0 },
		{ "one open line", 16, "abc", 0, { "abc" }, 0, 0 },
		{ "line feed", 16, "abc\n", 0, { "abc", "" }, 0, 3 },
		{ "longest line", 16, std::string(300, 'x'), 0, { std::string(250, 'x'), std::string(50, 'x') }, 0, 250 },
		{ "carriage return", 16, "abc\rxy\n", 0, { "xy", "" }, 0, 2 },
		{ "wrapped at spaces", 16, "hello world again", 10, { "hello", "world", "again" }, 0, 5 },
		{ "word cut", 16, "abcdefghijkl", 10, { "abcdefghij", "kl" }, 0, 10 },
		{ "space at the column", 16, "abcdefghi jk", 10, { "abcdefghi", "jk" }, 0, 9 },
		{ "slots reused", 4, std::string(10, '\n'), 0, { "", "", "", "" }, 7, 0 },
		{ "widest kept", 2, "a line of twenty-one\nb\nc\n", 0, { "c", "" }, 2, 20 },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.what);
		text_ring_ptr text = make_text_ring(0x10000, r.lines);
		if (r.wrap)
			text_buffer_print_wrap(text.get(), r.text.c_str(), r.wrap);
		else
			text_buffer_print(text.get(), r.text.c_str());
		EXPECT_EQ(r.held, held_lines_of(text.get()));
		EXPECT_EQ(r.oldest, text_buffer_line_index_to_seqnum(text.get(), 0));
		EXPECT_EQ(r.width, text_buffer_max_width(text.get()));
		const u32 count = text_buffer_num_lines(text.get());
		// Held numbers run from oldest to oldest + count - 1; the numbers just outside that range
		// must give null.
		EXPECT_EQ(nullptr, text_buffer_get_seqnum_line(text.get(), r.oldest + count));
		if (r.oldest)
		{
			EXPECT_EQ(nullptr, text_buffer_get_seqnum_line(text.get(), r.oldest - 1));
		}

		// Clearing starts the numbering again at 0 and forgets the width, even after lines were
		// dropped.
		text_buffer_clear(text.get());
		EXPECT_EQ(std::vector<std::string>{ "" }, held_lines_of(text.get()));
		EXPECT_EQ(0U, text_buffer_max_width(text.get()));
		EXPECT_EQ(0U, text_buffer_line_index_to_seqnum(text.get(), 0));
	}
}

TEST(TextBuffer, RefusesStoresTooSmallToHoldALine)
{
	EXPECT_EQ(nullptr, text_buffer_alloc(0, 10));
	EXPECT_EQ(nullptr, text_buffer_alloc(100, 0));
	text_buffer_free(nullptr);
}

// One call longer than the whole store: the lines still counted are the
// newest ones, each read back whole.
TEST(TextBuffer, ACallLongerThanTheStoreKeepsWholeLines)
{
	for (const u32 bytes : { 300U, 1000U, 4096U })
	{
		SCOPED_TRACE(bytes);
		text_ring_ptr text = make_text_ring(bytes, 64);
		std::vector<std::string> lines;
		std::string call;
		for (int i = 0; i < 200; ++i)
		{
			// Lines are 9 to 105 characters long, so none reaches the 250-character cut. The call
			// totals 11327 characters with its line feeds, more than the largest store here.
			lines.push_back(util::string_format("line %03d ", i) + std::string(i % 97, char('a' + i % 26)));
			call += lines.back() + "\n";
		}
		text_buffer_print(text.get(), "an older line\n");
		text_buffer_print(text.get(), call.c_str());

		const std::vector<std::string> kept = held_lines_of(text.get());
		// At least one finished line beside the open one, or the loop below would compare nothing.
		ASSERT_GE(kept.size(), 2U);
		EXPECT_EQ("", kept.back());
		// the held lines are the newest ones, in order
		const std::size_t first = lines.size() - (kept.size() - 1);
		for (std::size_t i = 0; i + 1 < kept.size(); ++i)
			EXPECT_EQ(lines[first + i], kept[i]);
	}
}

// Wrapped words, over stores whose end comes at every position of the
// lines: whatever falls out, the lines held join back into the end of what
// was printed, so no line was overwritten and none begins before the store.
TEST(TextBuffer, WrappedWordsSurviveTheReturnToTheStoreStart)
{
	// A fixed seed gives the same words on every run, so a failure at some store size can be
	// repeated.
	std::mt19937 random(121);
	for (u32 bytes = 256; bytes < 420; ++bytes)
	{
		SCOPED_TRACE(bytes);
		text_ring_ptr text = make_text_ring(bytes, 40);
		std::string stream;
		for (int call = 0; call < 40; ++call)
		{
			std::string words;
			const int count = 1 + int(random() % 6);
			for (int w = 0; w < count; ++w)
			{
				// Only the very first word goes without a space; a later call starts with one, so
				// its first word doesn't join the last word of the call before.
				if (!stream.empty() || !words.empty())
					words += ' ';
				words += std::string(1 + random() % 8, char('a' + (call + w) % 26));
			}
			stream += words;
			text_buffer_print_wrap(text.get(), words.c_str(), 10);
		}

		std::string joined;
		for (const std::string &line : held_lines_of(text.get()))
		{
			EXPECT_LE(line.size(), 10U);
			// Wrapping drops the space at each break, so one is put back between lines.
			joined += (joined.empty() ? "" : " ") + line;
		}
		ASSERT_LE(joined.size(), stream.size());
		EXPECT_EQ(joined, stream.substr(stream.size() - joined.size()));
		if (joined.size() < stream.size())
		{
			// Once text has been dropped, the character before the held part must be a space: the
			// oldest line begins with a whole word.
			EXPECT_EQ(' ', stream[stream.size() - joined.size() - 1]);
		}
	}
}
