// Text layout in the UI font: line breaks, tabs, truncation, word wrapping
// with its break points, hit tests against what emit draws, recolouring and
// the per-line source ranges.
#include "ui/text.h"

#include "emucore.h"

#include "font_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::text_layout;
using justify = text_layout::text_justify;
using wrapping = text_layout::word_wrapping;

// font(), container() and chars() are not declared in this class, so they come from the font rig
// base. A test builds a layout, has emit draw it into container(), and reads the glyphs back
// through chars(). The tests empty the container before an emit, because glyphs left from an
// earlier layout would otherwise come first in chars().
class TextLayout : public ::testing::Test, protected ui_test::font_rig
{
protected:
	text_layout layout(float width, justify j = justify::LEFT, wrapping w = wrapping::WORD)
	{
		return text_layout(font(), XSCALE, YSCALE, width, j, w);
	}
	// Measures one unwrapped line: with wrapping NEVER the width of 100 breaks nothing. The tests
	// derive their limits from such measurements, so they need no metrics of the font written into
	// them.
	float width_of(const char *text)
	{
		text_layout l = layout(100.0f, justify::LEFT, wrapping::NEVER);
		l.add_text(text);
		return l.actual_width();
	}
	// each line's characters, read back through the source ranges
	static std::vector<std::string> lines_of(const text_layout &l, const std::string &text)
	{
		// get_wrap_info appends to what it is given, so both vectors must start empty for index i
		// to mean line i.
		std::vector<int> starts, ends;
		l.get_wrap_info(starts, ends);
		std::vector<std::string> result;
		// Offsets count bytes of the string passed to add_text, and the end is exclusive. "A\n\nB"
		// gives 0 to 1, 2 to 2 and 3 to 4, so a newline belongs to no line.
		for (std::size_t i = 0; i < starts.size(); ++i)
			result.push_back(text.substr(starts[i], ends[i] - starts[i]));
		return result;
	}
	// YSCALE is the height of one line: three lines, the empty one included, come to 0.15.
	static constexpr float XSCALE = 0.04f, YSCALE = 0.05f;
};

TEST_F(TextLayout, NewlinesAndTabsStartLines)
{
	text_layout l = layout(1.0f);
	l.add_text("A\n\nB");
	ASSERT_EQ(3u, l.lines());
	EXPECT_EQ((std::vector<std::string>{ "A", "", "B" }), lines_of(l, "A\n\nB"));
	EXPECT_FLOAT_EQ(3 * YSCALE, l.actual_height());

	// a leading tab centres the line; a tab further on is an ordinary character
	text_layout centred = layout(1.0f, justify::LEFT);
	centred.add_text("\tab");
	const float w = width_of("ab");
	container().empty();
	centred.emit(container(), 0.0f, 0.0f);
	ASSERT_FALSE(chars().empty());
	// Copied as a float before the container is emptied, since chars() returns pointers to its
	// items. Index 0 is taken to be the "a", so the leading tab must draw no glyph.
	const float centred_x = chars()[0]->bounds.x0;
	text_layout plain = layout(1.0f, justify::LEFT);
	plain.add_text("ab");
	container().empty();
	// Drawn where centring should have put the line: half of what the text leaves free of the
	// width of 1.0.
	plain.emit(container(), (1.0f - w) / 2, 0.0f);
	EXPECT_FLOAT_EQ(chars()[0]->bounds.x0, centred_x);
	EXPECT_FLOAT_EQ((1.0f - w) / 2, centred.actual_left());

	text_layout inner = layout(1.0f, justify::LEFT, wrapping::NEVER);
	inner.add_text("a\tb");
	EXPECT_EQ(0.0f, inner.actual_left());
	EXPECT_EQ((std::vector<std::string>{ "a\tb" }), lines_of(inner, "a\tb"));
	container().empty();
}

TEST_F(TextLayout, TruncationEndsInAnEllipsisUntilTheNextLine)
{
	// No letter fits in 0.0001, yet the ellipsis is still drawn, so one glyph remains and the
	// layout's width is that glyph's own.
	text_layout narrow = layout(0.0001f, justify::LEFT, wrapping::TRUNCATE);
	narrow.add_text("abc");
	container().empty();
	narrow.emit(container(), 0.0f, 0.0f);
	EXPECT_EQ(1u, narrow.lines());
	EXPECT_EQ(1u, chars().size());
	EXPECT_FLOAT_EQ(narrow.get_char_width(0x2026, 1.0f), narrow.actual_width());

	// Room for three letters and the ellipsis, whose UTF-8 bytes encode the U+2026 measured above.
	// The eight letters of the first line overflow it.
	const float w = width_of("abc") + width_of("\xe2\x80\xa6");
	text_layout l = layout(w, justify::LEFT, wrapping::TRUNCATE);
	const std::string text = "abcdefgh\nxy";
	l.add_text(text.c_str());
	ASSERT_EQ(2u, l.lines());
	std::vector<int> starts, ends;
	l.get_wrap_info(starts, ends);
	// the ellipsis takes an empty source just past the last kept character
	EXPECT_EQ(0, starts[0]);
	EXPECT_LE(l.actual_width(), w);
	// The newline ends the truncation, so the second line keeps both its letters.
	EXPECT_EQ("xy", lines_of(l, text)[1]);
	container().empty();
}

TEST_F(TextLayout, WordWrapBreaksAtSpacesHyphensAndIdeographs)
{
	// room for "hello wor" but not "hello worl"
	const float w = (width_of("hello wor") + width_of("hello worl")) / 2;
	text_layout words = layout(w);
	words.add_text("hello world");
	// The overflow at "l" goes back to the space, which falls between the lines: the ranges are 0
	// to 5 and 6 to 11.
	EXPECT_EQ((std::vector<std::string>{ "hello", "world" }), lines_of(words, "hello world"));

	// Room for "abc-de" but not "abc-def". Unlike a space, the hyphen stays at the end of its
	// line, and no byte is dropped between 4 and 4.
	const float hw = (width_of("abc-de") + width_of("abc-def")) / 2;
	text_layout hyphen = layout(hw);
	hyphen.add_text("abc-defg");
	EXPECT_EQ((std::vector<std::string>{ "abc-", "defg" }), lines_of(hyphen, "abc-defg"));

	// Four ideographs of three bytes each. The width holds two but not three, so the break comes
	// at byte 6 with no space needed.
	const std::string cjk = "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b";
	const float cw = (width_of("\xe4\xb8\x80\xe4\xba\x8c") + width_of("\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89")) / 2;
	text_layout ideographs = layout(cw);
	ideographs.add_text(cjk.c_str());
	EXPECT_EQ((std::vector<std::string>{ cjk.substr(0, 6), cjk.substr(6) }), lines_of(ideographs, cjk));
}

TEST_F(TextLayout, AWordWiderThanTheWidthFillsEachLine)
{
	const std::string word(60, 'x');
	// The half character of slack keeps rounding from deciding the break: 20 fit, 21 do not, and
	// 60 make three full lines.
	const float w = width_of("x") * 20.5f;
	text_layout l = layout(w);
	l.add_text(word.c_str());
	const std::vector<std::string> lines = lines_of(l, word);
	EXPECT_EQ((std::vector<std::string>{ std::string(20, 'x'), std::string(20, 'x'), std::string(20, 'x') }), lines);
	EXPECT_LE(l.actual_width(), w);

	// one character wider than the width stays on its line
	text_layout tiny = layout(0.0001f);
	tiny.add_text("ab");
	EXPECT_EQ((std::vector<std::string>{ "a", "b" }), lines_of(tiny, "ab"));
}

TEST_F(TextLayout, HitTestFindsWhatEmitDraws)
{
	// The third character takes two bytes, so "z" starts at byte 4 and the expected spans are 1,
	// 1, 2, 1.
	const std::string text = "ab\xc3\xa9z";
	text_layout l = layout(1.0f, justify::CENTER);
	l.add_text(text.c_str());
	const float x = 0.1f, y = 0.2f;
	container().empty();
	l.emit(container(), x, y);
	// These pointers lead into the container, which must stay filled until the loop below is done.
	const std::vector<const render_container::item *> drawn = chars();
	ASSERT_EQ(4u, drawn.size());
	const std::size_t starts[] = { 0, 1, 2, 4 }, spans[] = { 1, 1, 2, 1 };
	for (std::size_t i = 0; i < drawn.size(); ++i)
	{
		std::size_t start = 99, span = 99;
		// emit adds x and y to what it draws, while hit_test takes positions relative to the
		// layout, so x comes off again. The small step to the right lands just inside the glyph.
		const float left = drawn[i]->bounds.x0 - x;
		ASSERT_TRUE(l.hit_test(left + 0.0001f, YSCALE / 2, start, span)) << i;
		EXPECT_EQ(starts[i], start) << i;
		EXPECT_EQ(spans[i], span) << i;
	}
	std::size_t start = 99, span = 99;
	// Centring leaves this point to the left of the text. A miss returns false and also overwrites
	// start and span with 0.
	EXPECT_FALSE(l.hit_test(0.01f, YSCALE / 2, start, span));
	EXPECT_EQ(0u, start);
	EXPECT_EQ(0u, span);
	// One and a half line heights down is below the only line.
	EXPECT_FALSE(l.hit_test(0.5f, YSCALE * 1.5f, start, span));
	container().empty();
}

TEST_F(TextLayout, RestyleAndBackgrounds)
{
	text_layout l = layout(1.0f);
	text_layout::char_style style;
	style.bgcolor = rgb_t(0x80102030);
	l.add_text("hello world", style);
	const rgb_t red(0xffff0000);
	// Recolours the five letters of "hello". The null background leaves the old one in place, so
	// the count of boxes stays at 11, one for each character with the space included.
	l.restyle(0, 5, &red, nullptr);
	container().empty();
	l.emit(container(), 0.0f, 0.0f);
	int backgrounds = 0, reds = 0;
	for (const render_container::item &i : container().items())
	{
		if (!i.is_char())
		{
			++backgrounds;
			EXPECT_EQ(0x100u, i.flags);
			EXPECT_FLOAT_EQ(YSCALE, i.bounds.y1 - i.bounds.y0);
		}
		else if (i.color.g == 0.0f)
		{
			// A green of zero marks the recoloured glyphs; the others must keep some green or the
			// count would pass 5.
			++reds;
		}
	}
	EXPECT_EQ(11, backgrounds);
	EXPECT_EQ(5, reds);
	container().empty();
}

TEST_F(TextLayout, WrapInfoWidthCacheAndBadInput)
{
	text_layout l = layout(1.0f);
	l.add_text("ab\ncd");
	// The 7 already present must survive, which shows that the lines are appended. The return
	// value counts just this layout's two lines.
	std::vector<int> starts{ 7 }, ends{ 7 };
	EXPECT_EQ(2, l.get_wrap_info(starts, ends));
	EXPECT_EQ((std::vector<int>{ 7, 0, 3 }), starts);
	EXPECT_EQ((std::vector<int>{ 7, 2, 5 }), ends);

	const float before = l.actual_width();
	EXPECT_FLOAT_EQ(width_of("ab"), before);
	// Continues the last line, making it "cdcdef". The width was read just before, so a value kept
	// from that call would fail the next check.
	l.add_text("cdef");
	EXPECT_FLOAT_EQ(width_of("cdcdef"), l.actual_width());

	// decoding stops at the first invalid sequence; what came before stays
	text_layout bad = layout(1.0f);
	// The literal is split because "c" and "d" are hex digits and would otherwise be read as part
	// of the \xff escape.
	bad.add_text("ab\xff" "cd");
	EXPECT_EQ((std::vector<std::string>{ "ab" }), lines_of(bad, "ab"));
	bad.add_text("ef");
	EXPECT_EQ(1u, bad.lines());

	// a wrapping value out of range is caught when a line first overflows
	text_layout odd(font(), XSCALE, YSCALE, 0.1f, justify::LEFT, wrapping(7));
	EXPECT_NO_THROW(odd.add_text("a"));
	EXPECT_THROW(odd.add_text("bcdefghijk"), emu_fatalerror);

	text_layout moved(std::move(l));
	EXPECT_EQ(2u, moved.lines());
	EXPECT_FLOAT_EQ(width_of("cdcdef"), moved.actual_width());
}


// a layout emptied for new text lays it out as a new layout would: no
// truncation, break point, source offset or width carried over
TEST_F(TextLayout, AClearedLayoutLaysOutNewTextAsANewOne)
{
	struct case_t { wrapping wrap; justify just; const char *before, *after; };
	const case_t cases[] = {
		{ wrapping::TRUNCATE, justify::LEFT, "a long line cut short", "ab" },
		{ wrapping::WORD, justify::RIGHT, "words wrap onto\nmore lines", "one line" },
		{ wrapping::NEVER, justify::CENTER, "x", "longer\nand two" },
	};
	// Copies positions and colours out as plain numbers, so two layouts drawn one after the other
	// can be compared once the container is empty. Textures are not compared.
	const auto drawn = [this] (text_layout &l) {
		container().empty();
		l.emit(container(), 0.0f, 0.0f);
		std::vector<std::vector<float>> items;
		for (const render_container::item &i : container().items())
			items.push_back({ i.bounds.x0, i.bounds.y0, i.bounds.x1, i.bounds.y1, i.color.r, i.color.a });
		container().empty();
		return items;
	};
	for (const case_t &c : cases)
	{
		SCOPED_TRACE(c.before);
		text_layout reused = layout(0.3f, c.just, c.wrap);
		text_layout::char_style style;
		// A background gives the drawn items boxes as well as glyphs, so the comparison covers
		// both.
		style.bgcolor = rgb_t(0xff000000);
		reused.add_text(c.before, style);
		reused.clear();
		EXPECT_EQ(0u, reused.lines());
		reused.add_text(c.after, style);
		text_layout fresh = layout(0.3f, c.just, c.wrap);
		fresh.add_text(c.after, style);
		EXPECT_EQ(lines_of(fresh, c.after), lines_of(reused, c.after));
		EXPECT_FLOAT_EQ(fresh.actual_width(), reused.actual_width());
		EXPECT_FLOAT_EQ(fresh.actual_height(), reused.actual_height());
		EXPECT_EQ(drawn(fresh), drawn(reused));
	}
}

} // anonymous namespace
