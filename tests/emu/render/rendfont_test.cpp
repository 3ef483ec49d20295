// The UI font: the built-in fonts, glyph look-up, a host font, BDF files made
// by the X font tools and read beside Python's reading of them, the BDF
// parser's messages, the BDC cache, fonts larger than any UI font needs, and
// the command-glyph escapes.
#include "video_rig.h"

#include "render/rendfont.h"

#include "machine/emuopts.h"
#include "machine/fileio.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

// Reads the private state of render_font for the tests, so that class has to grant this struct
// access. The look-up helpers hand out references, which lets a test tell one glyph from another
// by address and not just by equal metrics.
struct render_font_access
{
	using glyph = render_font::glyph;
	static int source(const render_font &font) { return int(font.m_source); }
	static int y_offset(const render_font &font) { return font.m_yoffs; }
	static int default_char(const render_font &font) { return font.m_defchar; }
	static int command_height(const render_font &font) { return font.m_height_cmd; }
	static int command_y_offset(const render_font &font) { return font.m_yoffs_cmd; }
	// The page index is the code divided by 256, so U+4E00 is on page 0x4e. The slot is read as it
	// stands with no range check; callers stay below 17 * 256.
	static bool has_page(const render_font &font, u32 page) { return bool(font.m_pages[page]); }
	static int page_count(const render_font &font)
	{
		int count = 0;
		for (const auto &page : font.m_pages)
			count += page ? 1 : 0;
		return count;
	}
	// This is the font's own look-up, so it can have side effects: a host font may be asked for
	// the glyph and a page may be allocated by it.
	static const glyph &get(render_font &font, char32_t code) { return font.get_char(code); }
	// Compares addresses, because a missing glyph stored in a page can have the same metrics as
	// the dummy.
	static bool is_dummy(const glyph &gl) { return &gl == &render_font::dummy_glyph(); }
	static bool load_cached(render_font &font, emu_file &file, u64 length, u32 hash) { return font.load_cached(file, length, hash); }
};

namespace {

using access = render_font_access;
using emu_test::machine_access;
using emu_test::mini_machine;
// source() casts m_source to int, so these numbers must follow the order of that enumeration.
constexpr int SOURCE_BDF = 1, SOURCE_BDC = 2, SOURCE_HOST = 3;
// Both are white and differ only in alpha, opaque against transparent. A test for the colour bits
// alone could not tell them apart.
constexpr u32 INK = 0xffffffff, PAPER = 0x00ffffff;
const std::string UIFONTS = VEXO_UIFONT_DIR;

// A file that cannot be opened reads as an empty string, so callers that need the content also
// check its size or that the file exists.
std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string &path) { return std::ifstream(path).good(); }

// "host" is 20 pixels high and "host N" N; draws the capital letters as ink
// boxes 2 to 27 pixels wide, U+2E3B 300 wide, and fails on the rest
class test_host_font : public osd_font
{
public:
	// The log and the counter belong to the OSD object and are held by reference, so they can
	// still be read after the font is freed.
	test_host_font(std::vector<char32_t> &asked, int &closed) : m_asked(asked), m_closed(closed) { }
	bool open(const std::string &font_path, const std::string &name, int &height) override
	{
		static_cast<void>(font_path);
		// The prefix "host " is five characters, so "host 257" gives a height of 257. Any other
		// name is refused, which sends render_font on to its other sources.
		if (name == "host")
			height = 20;
		else if (name.rfind("host ", 0) == 0)
			height = std::stoi(name.substr(5));
		else
			return false;
		return true;
	}
	void close() override { ++m_closed; }
	bool get_bitmap(char32_t chnum, bitmap_argb32 &bitmap, s32 &width, s32 &xoffs, s32 &yoffs) override
	{
		// Logged before the range check, so codes that end in a refusal are counted as well. The
		// tests for asking once depend on that.
		m_asked.push_back(chnum);
		if (((chnum < 'A') || (chnum > 'Z')) && (chnum != 0x2e3b))
			return false;
		// The width identifies the letter: 'A' is 2 wide, 'F' is 5 + 2 = 7 and 'Z' is 27. The
		// bitmap is 20 rows whatever height open() reported.
		bitmap.allocate((chnum == 0x2e3b) ? 300 : (s32(chnum - 'A') + 2), 20);
		bitmap.fill(INK, bitmap.cliprect());
		width = bitmap.width();
		xoffs = yoffs = 0;
		return true;
	}

private:
	std::vector<char32_t> &m_asked;
	int &m_closed;
};

// Hands out a fresh test_host_font per request, all of them sharing one log and one counter. The
// counts therefore cover every host font the test has opened so far.
class font_osd : public emu_test::window_osd
{
public:
	std::unique_ptr<osd_font> font_alloc() override { return std::make_unique<test_host_font>(asked, closed); }
	std::vector<char32_t> asked;
	int closed = 0;
};

// a machine whose fonts are searched for in a scratch folder
class RenderFont : public ::testing::Test
{
protected:
	using font_ptr = std::unique_ptr<render_font, std::function<void (render_font *)> >;

	// Members are built in the order they are declared, so dir, capture and osd exist before the
	// manager takes its reference to osd.
	RenderFont() : m_mini([] (machine_config &, device_t &) { }), m_manager(m_mini.options(), osd)
	{
		osd.with_window = false;
		// Set before the machine starts, so that font searches from then on go to the scratch
		// folder.
		m_mini.options().set_value(OPTION_FONTPATH, dir.path(), 150);
		machine_access::start(machine());
	}

	running_machine &machine() { return m_mini.machine(m_manager); }
	// The deleter gives the font back to the render manager it came from and holds that manager by
	// reference. A font_ptr must therefore go before the fixture does, which holds for locals of a
	// test body.
	font_ptr font(const char *name)
	{
		render_manager &render = machine().render();
		return font_ptr(render.font_alloc(name), [&render] (render_font *f) { render.font_free(f); });
	}
	// a font from the BDF text, loaded with the channels captured
	font_ptr bdf(const std::string &name, const std::string &text)
	{
		dir.write(name, text);
		// Cleared between writing the file and loading it, so errors() and warnings() report this
		// load and nothing earlier.
		capture.clear();
		return font(name.c_str());
	}
	std::string errors() const { return capture.text(OSD_OUTPUT_CHANNEL_ERROR); }
	std::string warnings() const { return capture.text(OSD_OUTPUT_CHANNEL_WARNING); }

	// Declared first and so destroyed last: the folder is still there while the machine and its
	// fonts shut down.
	vexo_test::temp_dir dir{ "font" };
	// The verbose channel is captured too, because some refusals of a cache are reported only
	// there, and capture.total() then also proves a load silent on all three.
	osd_output_capture capture{ osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR)
			| osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING) | osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE) };
	font_osd osd;

private:
	mini_machine m_mini;
	machine_manager m_manager;
};

// one glyph "A", 8 wide with two rows, in a line 10 high
const std::string BASE_BDF =
		"STARTFONT 2.1\n"
		"FONTBOUNDINGBOX 8 10 0 -2\n"
		"STARTPROPERTIES 2\n"
		"FONT_ASCENT 8\n"
		"DEFAULT_CHAR 65\n"
		"ENDPROPERTIES\n"
		"CHARS 1\n"
		"STARTCHAR A\n"
		"ENCODING 65\n"
		"DWIDTH 8 0\n"
		"BBX 8 2 0 0\n"
		"BITMAP\n"
		"FF\n"
		"81\n"
		"ENDCHAR\n"
		"ENDFONT\n";

// Calls are nested to make several edits, and the innermost is applied first, so an outer search
// sees the text already changed by the inner ones.
std::string edited(const std::string &from, const std::string &to, std::string text = BASE_BDF)
{
	// Only the first match is replaced: "FF\n" hits the first bitmap row. A pattern that is not
	// found fails the test and leaves the text as it was, so a stale edit cannot pass unnoticed.
	const std::string::size_type at = text.find(from);
	EXPECT_NE(std::string::npos, at) << from;
	return (at == std::string::npos) ? text : text.replace(at, from.size(), to);
}

// n glyphs of one row each from code first on, the header declaring declared
std::string many_glyphs(int n, int declared, char32_t first = 0x100, int advance = 4)
{
	// Passing a declared count that differs from n gives a file whose header disagrees with its
	// content. The header names no default character.
	std::ostringstream out;
	out << "STARTFONT 2.1\nFONTBOUNDINGBOX 8 10 0 -2\nCHARS " << declared << "\n";
	// Adding an int to the char32_t gives a plain unsigned number, so the default first code is
	// written as 256 and not as a character. The row A0 is the pattern "#.#.".
	for (int i = 0; i < n; ++i)
		out << "STARTCHAR g\nENCODING " << (first + i) << "\nDWIDTH " << advance << " 0\nBBX 4 1 0 0\nBITMAP\nA0\nENDCHAR\n";
	out << "ENDFONT\n";
	return out.str();
}

// a glyph's pixels, row by row, as '#' and '.'
std::string picture(const bitmap_argb32 &bitmap)
{
	// A '?' is a pixel that is neither ink nor paper, such as a line row outside the glyph's box.
	// Every row ends in a newline, so row n of a picture w wide starts at n * (w + 1).
	std::string result;
	for (s32 y = 0; y < bitmap.height(); ++y)
	{
		for (s32 x = 0; x < bitmap.width(); ++x)
			result += (bitmap.pix(y, x) == INK) ? '#' : (bitmap.pix(y, x) == PAPER) ? '.' : '?';
		result += '\n';
	}
	return result;
}


//**************************************************************************
//  BUILT-IN FONTS AND LOOK-UP
//**************************************************************************

TEST_F(RenderFont, BuiltInFontsAndTheirFallback)
{
	// The null name, the default name and an unknown name must all end at the same built-in font,
	// since the scratch folder holds no font yet.
	for (const char *name : { static_cast<const char *>(nullptr), "default", "no-such-font" })
	{
		capture.clear();
		font_ptr f = font(name);
		EXPECT_EQ(23, f->height_in_pixels()) << (name ? name : "null");
		EXPECT_EQ(-5, access::y_offset(*f));
		EXPECT_EQ(0xfffd, access::default_char(*f));
		EXPECT_EQ(SOURCE_BDC, access::source(*f));
		EXPECT_EQ(14, access::command_height(*f));
		EXPECT_EQ(-2, access::command_y_offset(*f));
		EXPECT_EQ(0, capture.total()) << "falling back is silent";
	}

	// the command font's glyphs fill their 13 x 14 cells; only the codes no escape names are plain boxes
	font_ptr f = font(nullptr);
	// Command glyphs are scaled from the 14-pixel command font to the 23-pixel line. The advance
	// is 13 * 23 / 14 + 0.5 = 21.86, cut to 21, and the height is 23.5, cut to 23.
	const access::glyph &cmd = access::get(*f, 0xe001);
	EXPECT_EQ(s32(13 * 23.0f / 14 + 0.5f), cmd.advance);
	EXPECT_EQ(s32(14 * 23.0f / 14 + 0.5f), cmd.bitmap_height);
	EXPECT_NE(nullptr, cmd.texture);
	EXPECT_EQ(cmd.bitmap_width, cmd.bitmap.width());
}

TEST_F(RenderFont, LookUpThroughTheDefaultCharacter)
{
	font_ptr f = font(nullptr);
	// The reference is kept over the look-ups below and compared by address. The two assertions
	// make sure it is a drawable glyph, not an empty one that would make the comparison
	// meaningless.
	const access::glyph &replacement = access::get(*f, 0xfffd);
	ASSERT_GT(replacement.advance, 0);
	ASSERT_NE(nullptr, replacement.texture);

	struct row { char32_t code; bool replaced; };
	const row rows[] =
	{
		{ 0x0001, false },      // page 0 exists: the empty glyph itself
		{ 0x0590, false },      // page 5 exists, glyph missing
		{ 0x3042, true },       // page 0x30 missing
		{ 0x110000, true },     // past the last code
		{ 0xffffffff, true },
	};
	// The replacement depends on the page, not on the glyph. U+0590 is on page 5, which exists, so
	// its empty glyph is returned; U+3042 is on page 0x30, which does not, so the default
	// character stands in.
	for (const row &r : rows)
	{
		const access::glyph &gl = access::get(*f, r.code);
		render_bounds bounds{ 0.0f, 0.0f, 0.0f, 0.0f };
		render_texture *const texture = f->get_char_texture_and_bounds(1.0f, 1.0f, r.code, bounds);
		if (r.replaced)
		{
			EXPECT_EQ(&replacement, &gl) << std::hex << u32(r.code);
			EXPECT_EQ(replacement.texture, texture);
		}
		else
		{
			// An empty glyph has a negative advance, so its width is below zero and a caller can
			// tell it from a glyph that is merely narrow.
			EXPECT_LT(f->char_width(1.0f, 1.0f, r.code), 0.0f) << std::hex << u32(r.code);
			EXPECT_EQ(nullptr, texture);
		}
	}
	EXPECT_FALSE(access::has_page(*f, 0x30)) << "looking up allocates no page";
}

// Taking DEFAULT_CHAR out leaves one property, so the declared count has to go from 2 to 1 as
// well, or the parser would refuse the file and the built-in font would be tested instead.
TEST_F(RenderFont, NoDefaultCharacterGivesTheDummyGlyph)
{
	// without a default character, and with one that names a code without glyph: no loop
	font_ptr none = bdf("nodefault.bdf", edited("STARTPROPERTIES 2", "STARTPROPERTIES 1", edited("DEFAULT_CHAR 65\n", "")));
	// Code 66 shares page 0 with the glyph for 65, so the look-up of the default character finds a
	// page but an empty entry in it.
	font_ptr missing = bdf("missing.bdf", edited("DEFAULT_CHAR 65", "DEFAULT_CHAR 66"));
	// Checked first, because a failed load would bring in the built-in font, whose default
	// character does exist.
	ASSERT_EQ(SOURCE_BDF, access::source(*none));
	ASSERT_EQ(SOURCE_BDF, access::source(*missing));
	for (char32_t code : { char32_t(0x4e00), char32_t(0x110000) })
	{
		// With no default the dummy itself comes back. With a default that has no glyph, what
		// matters is the advance of -1, so its address is not checked.
		EXPECT_TRUE(access::is_dummy(access::get(*none, code)));
		EXPECT_EQ(-1, access::get(*missing, code).advance);
		for (render_font *f : { none.get(), missing.get() })
		{
			EXPECT_LT(f->char_width(10.0f, 1.0f, code), 0.0f);
			render_bounds bounds{ 0.0f, 0.0f, 0.0f, 0.0f };
			EXPECT_EQ(nullptr, f->get_char_texture_and_bounds(10.0f, 1.0f, code, bounds));
		}
	}
}

TEST_F(RenderFont, MetricsAndStringWidths)
{
	font_ptr f = font(nullptr);
	// A width is advance * height / 23 * aspect. At a height of 23 the scale is 1, and the result
	// can be compared with whole pixels.
	const float a = f->char_width(23.0f, 1.0f, 'a');
	const float e_acute = f->char_width(23.0f, 1.0f, 0xe9);
	ASSERT_GT(a, 0.0f);
	EXPECT_EQ(float(access::get(*f, 'a').advance), a) << "at the font's own height, pixels";
	EXPECT_FLOAT_EQ(2.0f * a, f->char_width(23.0f, 2.0f, 'a')) << "aspect widens";

	EXPECT_EQ(0.0f, f->string_width(10.0f, 1.0f, ""));
	EXPECT_FLOAT_EQ(3 * a, f->string_width(23.0f, 1.0f, "aaa"));
	// The literal is split because 'a' is a hexadecimal digit and would otherwise be read as part
	// of the \xff escape. The three letters after the bad byte add nothing, which leaves 2 * a.
	EXPECT_FLOAT_EQ(2 * a, f->string_width(23.0f, 1.0f, "aa\xff" "aaa")) << "stops at invalid UTF-8";
	EXPECT_FLOAT_EQ(a, f->string_width(23.0f, 1.0f, "a\xc3")) << "and at a cut sequence";
	EXPECT_FLOAT_EQ(a + e_acute, f->utf8string_width(23.0f, 1.0f, "a\xc3\xa9")) << "one glyph per character";

	// x0 and y0 are inputs, the pen position; x1 and y1 are filled in. The left edge moves by the
	// glyph's own offset, scaled by 0.1 / 23, while the top stays put.
	render_bounds bounds{ 0.5f, 0.25f, 0.0f, 0.0f };
	const access::glyph &gl = access::get(*f, 'W');
	f->get_char_texture_and_bounds(0.1f, 1.0f, 'W', bounds);
	EXPECT_FLOAT_EQ(0.5f + gl.x_offset * 0.1f / 23, bounds.x0);
	EXPECT_FLOAT_EQ(bounds.x0 + gl.bitmap_width * 0.1f / 23, bounds.x1);
	EXPECT_FLOAT_EQ(0.25f + 0.1f, bounds.y1) << "the whole line";
}

TEST_F(RenderFont, ScaledBitmaps)
{
	font_ptr f = font(nullptr);
	rectangle bounds;

	bitmap_argb32 small(4, 4);
	small.fill(0x12345678, small.cliprect());
	// A height of 46 is twice the font's 23, so the glyph needs 46 rows and a 4 x 4 destination
	// cannot take it. The bounds are set all the same, with a last row of 45 because max_y is
	// inclusive.
	f->get_scaled_bitmap_and_bounds(small, 46.0f, 1.0f, 'W', bounds);
	EXPECT_EQ(0x12345678U, small.pix(0, 0)) << "too small: nothing drawn";
	EXPECT_EQ(45, bounds.max_y);

	bitmap_argb32 dest(64, 64);
	dest.fill(0x12345678, dest.cliprect());
	// The pixel checked is the far corner, well outside the space's own cell, so clearing just the
	// cell would not pass.
	f->get_scaled_bitmap_and_bounds(dest, 46.0f, 1.0f, ' ', bounds);
	EXPECT_EQ(0U, dest.pix(63, 63)) << "a space clears the whole destination";

	f->get_scaled_bitmap_and_bounds(dest, 46.0f, 1.0f, 'W', bounds);
	const access::glyph &gl = access::get(*f, 'W');
	// The scale is 46 / 23 = 2, applied to the offset and the width and cut to whole pixels. Both
	// ends of the rectangle are inclusive, hence the -1.
	EXPECT_EQ(s32(gl.x_offset * 2.0f), bounds.min_x);
	EXPECT_EQ(s32(gl.bitmap_width * 2.0f) - 1, bounds.max_x - bounds.min_x);
	// Scaling may leave partly transparent edges, so any alpha above 0 counts as ink and not just
	// the exact INK value. The space drawn before left the bitmap at 0, so nothing from the fill
	// is counted.
	int ink = 0;
	for (s32 y = 0; y <= bounds.max_y; ++y)
		for (s32 x = 0; x <= bounds.max_x - bounds.min_x; ++x)
			ink += (dest.pix(y, x) >> 24) ? 1 : 0;
	EXPECT_GT(ink, 20);
}

TEST_F(RenderFont, EnormousHeightsDrawNothing)
{
	// the work is the destination's whatever the height, and the bounds say the glyph did not fit
	font_ptr f = font(nullptr);
	// taller tells whether the height is beyond the destination. A negative height and NaN are
	// not, yet they must draw nothing either.
	struct row { float height; bool taller; };
	const row rows[] =
	{
		{ 1.0e9f, true }, { 1.0e30f, true }, { std::numeric_limits<float>::infinity(), true },
		{ -1.0e30f, false }, { std::numeric_limits<float>::quiet_NaN(), false },
	};
	bitmap_argb32 dest(64, 64);
	for (const row &r : rows)
	{
		for (char32_t code : { char32_t('W'), char32_t(0xe001) })
		{
			// Filled again for each glyph, so an untouched corner proves that this call neither
			// drew nor cleared.
			dest.fill(0x12345678, dest.cliprect());
			rectangle bounds;
			f->get_scaled_bitmap_and_bounds(dest, r.height, 1.0f, code, bounds);
			// Converting a float such as 1e30, infinity or NaN to an integer is undefined in C++,
			// so the bounds cannot come from a bare cast. All that is asked of them is to lie past
			// row 63 or not.
			EXPECT_EQ(r.taller, bounds.max_y >= dest.height()) << r.height;
			EXPECT_EQ(0x12345678U, dest.pix(0, 0)) << r.height;
			EXPECT_EQ(0x12345678U, dest.pix(63, 63)) << r.height;
		}
	}
}

TEST_F(RenderFont, HostFontPagesCommandGlyphsAndFailures)
{
	font_ptr f = font("host");
	ASSERT_EQ(SOURCE_HOST, access::source(*f));
	EXPECT_EQ(20, f->height_in_pixels());

	// 'F' is drawn 7 pixels wide, and at the font's own height of 20 the scale is 1.
	EXPECT_EQ(7.0f, f->char_width(20.0f, 1.0f, 'F'));
	// Asked for twice on purpose: the first refusal has to be remembered, so that the host's log
	// holds this code once.
	EXPECT_LT(f->char_width(20.0f, 1.0f, 0x4e00), 0.0f);
	EXPECT_LT(f->char_width(20.0f, 1.0f, 0x4e00), 0.0f);
	EXPECT_EQ(1, std::count(osd.asked.begin(), osd.asked.end(), char32_t(0x4e00))) << "asked once";
	EXPECT_TRUE(access::has_page(*f, 0x4e)) << "a page for every code asked";
	// U+10FFFD is on page 0x10ff, which is 4351, the last of the 17 * 256 pages.
	f->char_width(20.0f, 1.0f, 0x10fffd);
	EXPECT_TRUE(access::has_page(*f, 0x10ff));

	// command glyphs are the command font's, scaled to the line and by 0.9
	const size_t before = osd.asked.size();
	const access::glyph &cmd = access::get(*f, 0xe013);
	EXPECT_EQ(before, osd.asked.size()) << "the host is not asked";
	// The scale is 20 / 14 * 0.9 = 1.286, so the advance is 16.71 + 0.5, cut to 17, and the height
	// is 18 + 0.5, cut to 18. The glyph is thus lower than the 20-pixel line.
	EXPECT_EQ(s32(13 * (20.0f / 14 * 0.9f) + 0.5f), cmd.advance);
	EXPECT_EQ(s32(14 * (20.0f / 14 * 0.9f) + 0.5f), cmd.bitmap.height());
	EXPECT_NE(nullptr, cmd.texture);

	// Freed here and not at the end of the test, since the font's release is what closes the host
	// font and the count is read next.
	f.reset();
	EXPECT_EQ(1, osd.closed) << "the opened host font is closed with the font; the refused ones never were open";
}

//**************************************************************************
//  BDF FILES
//**************************************************************************

// The BDF loaded into the font matches what the reference script reads from
// it; a cache keeps only the glyphs that advance.
void expect_like_reference(render_font &f, const std::string &bdf_path, bool cached)
{
	// The script prints the line height and offset first, then one line per glyph: code, advance,
	// x, y, width, height and the bitmap rows in hexadecimal.
	const vexo_test::command_result reference = vexo_test::run("python3 " + vexo_test::quote(vexo_test::source_file("render/rendfont_reference.py"))
			+ " " + vexo_test::quote(bdf_path));
	ASSERT_TRUE(reference.ok()) << bdf_path;
	std::istringstream in(reference.output);
	int height, yoffs;
	in >> height >> yoffs;
	EXPECT_EQ(height, f.height_in_pixels());
	EXPECT_EQ(yoffs, access::y_offset(f));
	int glyphs = 0, mismatched = 0;
	std::string text;
	// The first line read here is the empty rest of the height line, which fails to parse and is
	// skipped.
	while (std::getline(in, text))
	{
		std::istringstream line(text);
		u32 code;
		s32 advance, x, y, w, h;
		// Codes U+E000 to U+E095 are left out because the font answers them with command glyphs,
		// whatever the BDF has there.
		if (!(line >> code >> advance >> x >> y >> w >> h) || ((code >= 0xe000) && (code <= 0xe095)) || (cached && (advance <= 0)))
			continue;
		++glyphs;
		const access::glyph &gl = access::get(f, code);
		if ((gl.advance != advance) || (gl.x_offset != x) || (gl.y_offset != y) || (gl.bitmap_width != w) || (gl.bitmap_height != h))
		{
			ADD_FAILURE() << "metrics of " << code;
			++mismatched;
			continue;
		}
		// An empty box has no bitmap rows to compare, but its metrics have been checked above.
		if (!w || !h)
			continue;
		for (s32 row = 0; row < h; ++row)
		{
			std::string hex;
			line >> hex;
			// Turns a row of the glyph's box into a row of the line. With a line of 10, an offset
			// of -2 and a box 2 high at y = 0, row 0 lands on 10 - 2 + 0 - 0 - 2 = 6. The hex word
			// is read before the range check, so a row outside the line is consumed and the next
			// one still matches.
			const s32 d = height + yoffs + row - y - h;
			if ((d < 0) || (d >= height))
				continue;
			for (s32 col = 0; col < w; ++col)
			{
				// One digit covers four pixels, leftmost in the highest bit. Column 5 is in digit
				// 1 and is tested with 8 >> 1 = 4.
				const int nibble = std::stoi(hex.substr(col / 4, 1), nullptr, 16);
				const u32 want = (nibble & (8 >> (col % 4))) ? INK : PAPER;
				if (gl.bitmap.pix(d, col) != want)
				{
					++mismatched;
					// Leaves this row only, so the count is of bad rows and not of bad pixels.
					break;
				}
			}
		}
	}
	// Guards against a pass on nothing: a script that printed no glyphs would otherwise give zero
	// mismatches.
	EXPECT_GT(glyphs, 90);
	EXPECT_EQ(0, mismatched) << bdf_path;
}

TEST_F(RenderFont, RealFontsReadAsPythonReadsThem)
{
	if (!vexo_test::have_command("pcf2bdf") || !vexo_test::have_command("otf2bdf"))
		GTEST_SKIP() << "pcf2bdf and otf2bdf are needed";
	ASSERT_TRUE(vexo_test::run("gzip -dc /usr/share/fonts/X11/misc/6x13.pcf.gz > " + vexo_test::quote(dir / "fixed.pcf")
			+ " && pcf2bdf -o " + vexo_test::quote(dir / "fixed.bdf") + " " + vexo_test::quote(dir / "fixed.pcf")).ok());
	// otf2bdf answers 1 even when it wrote the font
	vexo_test::run("otf2bdf -p 16 -r 72 -o " + vexo_test::quote(dir / "dejavu.bdf") + " /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
	ASSERT_TRUE(exists(dir / "dejavu.bdf"));

	for (const char *name : { "fixed.bdf", "dejavu.bdf" })
	{
		capture.clear();
		font_ptr f = font(name);
		ASSERT_EQ(SOURCE_BDF, access::source(*f)) << name << errors();
		EXPECT_EQ("", errors());
		expect_like_reference(*f, dir / name, false);

		// and the same through the cache it wrote
		font_ptr cached = font(name);
		ASSERT_EQ(SOURCE_BDC, access::source(*cached)) << name;
		expect_like_reference(*cached, dir / name, true);
	}
}

TEST_F(RenderFont, BdfErrorsHaveTheirMessages)
{
	struct row { const char *from, *to; unsigned line; const char *message; };
	const row rows[] =
	{
		{ "STARTFONT 2.1\n", "", 15, "expected STARTFONT\n" },
		{ "FONTBOUNDINGBOX 8 10 0 -2\n", "FONTBOUNDINGBOX 8 10 0 -2\nFONTBOUNDINGBOX 1 2 3 4 \n", 3, "found additional bounding box \"1 2 3 4\"\n" },
		{ "FONTBOUNDINGBOX 8 10 0 -2\n", "FONTBOUNDINGBOX 8 x\n", 2, "failed to parse bounding box \"8 x\"\n" },
		{ "FONTBOUNDINGBOX 8 10", "FONTBOUNDINGBOX 0 10", 2, "bounding box is invalid\n" },
		{ "FONTBOUNDINGBOX 8 10", "FONTBOUNDINGBOX 8 -1", 2, "bounding box is invalid\n" },
		{ "ENDPROPERTIES\n", "ENDPROPERTIES\nSTARTPROPERTIES 0\nENDPROPERTIES\n", 7, "found additional properties\n" },
		{ "STARTPROPERTIES 2", "STARTPROPERTIES two", 3, "failed to parse property count \"two\"\n" },
		{ "ENDPROPERTIES", "ENDPROPS", 16, "end of properties not found\n" },
		{ "DEFAULT_CHAR 65\n", "DEFAULT_CHAR 65\nDEFAULT_CHAR 66\n", 6, "found additional default character \"66\"\n" },
		{ "DEFAULT_CHAR 65", "DEFAULT_CHAR A", 5, "failed to parse default character \"A\"\n" },
		{ "STARTPROPERTIES 2", "STARTPROPERTIES 3", 6, "incorrect number of properties 2\n" },
		{ "STARTPROPERTIES 2", "STARTPROPERTIES 1", 6, "incorrect number of properties 2\n" },
		{ "FONTBOUNDINGBOX 8 10 0 -2\n", "", 6, "no bounding box found\n" },
		{ "CHARS 1", "CHARS many", 7, "failed to parse character count \"many\"\n" },
		{ "CHARS 1\n", "", 15, "no glyph section found\n" },
		{ "ENDFONT\n", "", 15, "end of font not found\n" },
		{ "CHARS 1", "CHARS 2", 16, "incorrect character count 1\n" },
		{ "BITMAP\nFF\n81\nENDCHAR\nENDFONT\n", "", 11, "end of glyph not found\n" },
		{ "BITMAP\nFF\n81\n", "", 12, "glyph has no bitmap\n" },
		{ "81\n", "", 14, "incorrect number of bitmap lines 1\n" },
		{ "ENCODING 65\n", "ENCODING 65\nENCODING 66\n", 10, "found additional glyph encoding \"66\"\n" },
		{ "ENCODING 65", "ENCODING -1", 9, "failed to parse glyph encoding \"-1\"\n" },
		{ "ENCODING 65", "ENCODING 65 3", 9, "failed to parse glyph encoding \"65 3\"\n" },
		{ "DWIDTH 8 0\n", "DWIDTH 8 0\nDWIDTH 9 0\n", 11, "found additional pixel width \"9 0\"\n" },
		{ "DWIDTH 8 0", "DWIDTH 8", 10, "failed to parse pixel width \"8\"\n" },
		{ "BBX 8 2 0 0", "BBX 8 2", 11, "failed to parse black pixel box \"8 2\"\n" },
		{ "BBX 8 2 0 0", "BBX 8 -2 0 0", 11, "black pixel box is invalid\n" },
		{ "BBX 8 2 0 0\n", "BBX 8 2 0 0\nBBX 1 1 0 0\n", 12, "found additional black pixel box \"1 1 0 0\"\n" },
		{ "DWIDTH 8 0\n", "", 11, "glyph has no pixel width\n" },
		{ "BBX 8 2 0 0\n", "", 11, "glyph has no black pixel box\n" },
		{ "FF\n", "FFF\n", 13, "incorrect length for bitmap line \"FFF\"\n" },
		{ "FF\n", "F-\n", 13, "found invalid character in bitmap line \"F-\"\n" },
	};
	int index = 0;
	for (const row &r : rows)
	{
		// Each row gets a file name of its own, so a file from one row cannot affect the next.
		const std::string name = "bad" + std::to_string(index++) + ".bdf";
		font_ptr f = bdf(name, edited(r.from, r.to));
		EXPECT_EQ((dir / name) + "(" + std::to_string(r.line) + "): render_font::load_bdf: " + r.message, errors()) << r.from << " -> " << r.to;
		EXPECT_EQ(23, f->height_in_pixels()) << "the built-in font took over";
		EXPECT_FALSE(exists(dir / (name.substr(0, name.size() - 4) + ".bdc"))) << "no cache of a bad font";
	}
}

TEST_F(RenderFont, BdfReadingDetails)
{
	// the progress report after every 256 glyphs
	font_ptr many = bdf("many.bdf", many_glyphs(600, 600));
	// 600 glyphs pass 256 and 512 but not 768, hence two reports, followed by the one for the
	// cache.
	EXPECT_EQ("Loading BDF font... (256 characters loaded)\nLoading BDF font... (512 characters loaded)\nGenerating cached BDF font...\n", warnings());

	// "-1 65" stores 65; blank lines anywhere; letters past F pass the line check and are skipped when drawn
	font_ptr f = bdf("details.bdf", edited("ENCODING 65\n", "\n\r\nENCODING -1 65\n", edited("81\n", "8GZ1\n", edited("BBX 8 2", "BBX 12 2", edited("FF\n", "FFFF\n")))));
	ASSERT_EQ(SOURCE_BDF, access::source(*f)) << errors();
	const access::glyph &a = access::get(*f, 'A');
	EXPECT_EQ(8, a.advance);
	// The second row is 8GZ1. The 8 gives "#...", G and Z are skipped, the 1 gives "...#", and the
	// four pixels left over become ink. The box is 2 high at y = 0, so it fills rows 6 and 7 of
	// the 10, and the '?' rows were not drawn.
	EXPECT_EQ("????????????\n????????????\n????????????\n????????????\n????????????\n????????????\n"
			"############\n"
			"#......#####\n"
			"????????????\n????????????\n", picture(a.bitmap)) << "a line that runs out is ink to its end";

	// a glyph without encoding, or with a negative advance, counts but is not stored
	font_ptr skipped = bdf("skipped.bdf", edited("DWIDTH 8 0", "DWIDTH -1 0", edited("CHARS 1", "CHARS 2",
			edited("ENDFONT\n", "STARTCHAR x\nDWIDTH 5 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\nENDFONT\n"))));
	// Both glyphs still count towards CHARS 2, so the file is accepted. Since neither is stored,
	// page 0 is never allocated.
	EXPECT_EQ(SOURCE_BDF, access::source(*skipped)) << errors();
	EXPECT_FALSE(access::has_page(*skipped, 0));
}

// the text in UTF-16 or UTF-32 of either order, each unit as wide as given
std::string encoded(const std::string &ascii, int width, bool big)
{
	std::string out;
	for (const char c : "\xff\xfe" + ascii)
	{
		// the mark's two bytes are U+FEFF whole
		if (c == '\xfe')
			continue;
		// The cast through u8 keeps a byte above 0x7f from being sign-extended. U+FEFF at width 2
		// comes out as FE FF in big order and FF FE in little; 'S' at width 4 in little order is
		// 53 00 00 00.
		const char32_t unit = (c == '\xff') ? char32_t(0xfeff) : char32_t(u8(c));
		for (int i = 0; i < width; ++i)
			out += char((unit >> (8 * (big ? (width - 1 - i) : i))) & 0xff);
	}
	return out;
}

TEST_F(RenderFont, BdfTakesEveryShapeOfTextAndSaysWhere)
{
	auto replaced = [] (std::string text, const std::string &from, const std::string &to)
	{
		// The search goes on behind the inserted text. Without that step, replacing "\n" by "\r\n"
		// would find its own newline again and never finish.
		for (std::string::size_type at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
			text.replace(at, from.size(), to);
		return text;
	};
	const struct { const char *shape; std::string text; } shapes[] =
	{
		{ "UTF-8 mark", "\xef\xbb\xbf" + BASE_BDF },
		{ "UTF-16LE", encoded(BASE_BDF, 2, false) },
		{ "UTF-16BE", encoded(BASE_BDF, 2, true) },
		{ "UTF-32LE", encoded(BASE_BDF, 4, false) },
		{ "UTF-32BE", encoded(BASE_BDF, 4, true) },
		{ "CR", replaced(BASE_BDF, "\n", "\r") },
		{ "CR LF", replaced(BASE_BDF, "\n", "\r\n") },
		{ "no final line end", BASE_BDF.substr(0, BASE_BDF.size() - 1) },
	};
	int index = 0;
	for (const auto &shape : shapes)
	{
		font_ptr f = bdf("shape" + std::to_string(index++) + ".bdf", shape.text);
		ASSERT_EQ(SOURCE_BDF, access::source(*f)) << shape.shape << ": " << errors();
		EXPECT_EQ(8, access::get(*f, 'A').advance) << shape.shape;
		EXPECT_EQ("#......#", picture(access::get(*f, 'A').bitmap).substr(63, 8)) << shape.shape;
	}

	// a line passed over is said and keeps its place: the error after it names its own line
	font_ptr nul = bdf("nul.bdf", edited("CHARS 1\n", std::string("BAD\0LINE\nCHARS 1\n", 17), edited("81\n", "8\n")));
	EXPECT_EQ((dir / "nul.bdf") + ": line 7 holds a NUL byte and is ignored\n", warnings());
	EXPECT_EQ((dir / "nul.bdf") + "(15): render_font::load_bdf: incorrect length for bitmap line \"8\"\n", errors());

	// a file past a font's size is refused unread
	dir.write("huge.bdf", BASE_BDF);
	// One byte past 128 MiB. The file still begins with a valid font, so it is the size alone that
	// can cause the refusal.
	std::filesystem::resize_file(dir / "huge.bdf", (std::uintmax_t(128) << 20) + 1);
	capture.clear();
	font_ptr huge = font("huge.bdf");
	EXPECT_EQ("Font " + (dir / "huge.bdf") + ": it is larger than 134217728 bytes and is not read; using the built-in font\n", errors());
	EXPECT_EQ(23, huge->height_in_pixels());
}

TEST_F(RenderFont, FailedLoadsLeaveNoGlyphBehind)
{
	// two glyphs stored, then an error: the built-in font must not see them
	const std::string text = edited("CHARS 1", "CHARS 3", edited("ENDFONT\n",
			"STARTCHAR cjk\nENCODING 19968\nDWIDTH 9 0\nBBX 8 1 0 0\nBITMAP\nFF\nENDCHAR\nSTARTCHAR bad\nENCODING 66\nBITMAP\nENDCHAR\nENDFONT\n"));
	font_ptr f = bdf("half.bdf", text);
	EXPECT_EQ((dir / "half.bdf") + "(25): render_font::load_bdf: glyph has no pixel width\n", errors());
	EXPECT_FALSE(access::has_page(*f, 0x4e));
	// A page left over from the BDF would return the glyph stored for U+4E00. The built-in font
	// has no such page and must give its replacement character.
	EXPECT_EQ(&access::get(*f, 0xfffd), &access::get(*f, 0x4e00));
}


//**************************************************************************
//  BDC CACHE
//**************************************************************************

// every code with an advance above 0 looks the same in both fonts
void expect_same_glyphs(render_font &a, render_font &b)
{
	// The pages of the first font drive the comparison, so glyphs that only the second one has go
	// unnoticed. Pass the font that was parsed from the BDF first.
	int compared = 0;
	for (u32 page = 0; page < 17 * 256; ++page)
	{
		if (!access::has_page(a, page))
			continue;
		for (u32 code = page << 8; code < ((page + 1) << 8); ++code)
		{
			const access::glyph &ga = access::get(a, code);
			if ((ga.advance <= 0) || ((code >= 0xe000) && (code <= 0xe095)))
				continue;
			const access::glyph &gb = access::get(b, code);
			++compared;
			ASSERT_EQ(ga.advance, gb.advance) << code;
			ASSERT_EQ(ga.x_offset, gb.x_offset) << code;
			ASSERT_EQ(ga.y_offset, gb.y_offset) << code;
			ASSERT_EQ(ga.bitmap_width, gb.bitmap_width) << code;
			ASSERT_EQ(ga.bitmap_height, gb.bitmap_height) << code;
			ASSERT_EQ(picture(ga.bitmap), picture(gb.bitmap)) << code;
		}
	}
	// Two fonts with nothing to compare must not count as equal.
	EXPECT_GT(compared, 0);
}

// the fields of BASE_BDF's cache: the header's line, then the one glyph's box
constexpr std::size_t BDC_HEIGHT = 24, BDC_Y_OFFSET = 26, BDC_GLYPH_X = 40, BDC_GLYPH_Y = 42, BDC_GLYPH_WIDTH = 44, BDC_GLYPH_HEIGHT = 46;

// the cache with a 16-bit big-endian field replaced
std::string patched(std::string bdc, std::size_t at, int value)
{
	// The high byte goes first: 257 is stored as 01 01 and -300 as FE D4. Negative values are kept
	// as 16-bit two's complement.
	bdc[at] = char(u8(value >> 8));
	bdc[at + 1] = char(u8(value));
	return bdc;
}

TEST_F(RenderFont, CacheIsWrittenThenRead)
{
	// a zero-advance glyph, and a box reaching above the 10-row line
	const std::string text = edited("CHARS 1", "CHARS 3", edited("ENDFONT\n",
			"STARTCHAR zero\nENCODING 66\nDWIDTH 0 0\nBBX 4 1 0 0\nBITMAP\nF0\nENDCHAR\n"
			"STARTCHAR tall\nENCODING 67\nDWIDTH 6 0\nBBX 4 12 0 -2\nBITMAP\nF0\nF0\n90\n90\n90\n90\n90\n90\n90\n90\n90\nF0\nENDCHAR\nENDFONT\n"));
	font_ptr parsed = bdf("round.bdf", text);
	ASSERT_EQ(SOURCE_BDF, access::source(*parsed)) << errors();
	EXPECT_EQ("Generating cached BDF font...\n", warnings());
	ASSERT_TRUE(exists(dir / "round.bdc"));
	// From the BDF the glyph is present with an advance of 0; from the cache further down it reads
	// as -1, the mark of a missing glyph.
	EXPECT_EQ(0, access::get(*parsed, 'B').advance);
	const std::string tall = picture(access::get(*parsed, 'C').bitmap);

	capture.clear();
	font_ptr cached = font("round.bdf");
	ASSERT_EQ(SOURCE_BDC, access::source(*cached));
	EXPECT_EQ(0, capture.total());
	EXPECT_EQ(10, cached->height_in_pixels());
	EXPECT_EQ(-2, access::y_offset(*cached));
	EXPECT_EQ(65, access::default_char(*cached));
	expect_same_glyphs(*parsed, *cached);
	EXPECT_EQ(-1, access::get(*cached, 'B').advance) << "the advance-0 glyph is gone";
	EXPECT_EQ(nullptr, access::get(*cached, 'B').texture);
	EXPECT_EQ(tall, picture(access::get(*cached, 'C').bitmap));
	// Skips the 32-byte header and two 16-byte table entries, one for A and one for C. What is
	// left is the packed bits of both.
	const std::string bits = read_file(dir / "round.bdc").substr(32 + 2 * 16);
	// Rows are packed without padding: A takes 8 * 2 bits = 2 bytes and C takes 4 * 12 bits = 6
	// bytes. C's box reaches 10 above the baseline and the line only 8, so its first two rows fall
	// outside and make up the blank byte; the next two rows of 9 give 0x99.
	ASSERT_EQ(2U + 6, bits.size()) << "A, then C; B is gone";
	EXPECT_EQ(0x00, u8(bits[2])) << "rows above the line are stored blank";
	EXPECT_EQ(0x99, u8(bits[3]));

	// the built-in font's BDF writes the built-in BDC but for the length and hash
	dir.write("uismall.bdf", read_file(UIFONTS + "/uismall.bdf"));
	font_ptr small = font("uismall.bdf");
	ASSERT_EQ(SOURCE_BDF, access::source(*small));
	std::string written = read_file(dir / "uismall.bdc");
	const std::string builtin = read_file(UIFONTS + "/uismall.bdc");
	ASSERT_EQ(builtin.size(), written.size());
	// The 12 bytes from offset 8 are the 8-byte length and the 4-byte hash of the BDF. They are
	// copied over so that the rest can be compared byte for byte.
	written.replace(8, 12, builtin.substr(8, 12));
	EXPECT_TRUE(written == builtin);
	// The temporary font lives until the end of the full expression, so the reference is valid for
	// the whole call.
	expect_same_glyphs(*small, *font(nullptr));
}

TEST_F(RenderFont, CacheStalenessAndNames)
{
	font_ptr first = bdf("stale.bdf", many_glyphs(300, 300));
	ASSERT_TRUE(exists(dir / "stale.bdc"));
	const std::string original = read_file(dir / "stale.bdf");
	ASSERT_GT(original.size(), 2000U);

	struct row { const char *what; std::string text; bool stale; };
	std::string early = original, late = original, longer = original + "\n";
	// The search starts at 400 to change a row inside the first 1024 bytes and at 1500 to change
	// one behind them. B0 is still valid hexadecimal, so the parser accepts either text.
	early[original.find("A0\n", 400)] = 'B';
	late[original.find("A0\n", 1500)] = 'B';
	const row rows[] =
	{
		{ "unchanged", original, false },
		{ "a byte past the first 1024, same size", late, false },
		{ "a byte of the first 1024", early, true },
		{ "another size", longer, true },
	};
	for (const row &r : rows)
	{
		// each starts from the cache of the original
		dir.write("stale.bdf", original);
		// The font is dropped at once; it is loaded for its side effect. An earlier row may have
		// rewritten the cache for its own text, and this brings back the one for the original
		// before bdf() puts the row's text in place.
		font("stale.bdf");
		font_ptr f = bdf("stale.bdf", r.text);
		// The length and a hash of the first 1024 bytes decide. A change further on that keeps the
		// size is therefore not seen, and the cached glyphs are used.
		EXPECT_EQ(r.stale ? SOURCE_BDF : SOURCE_BDC, access::source(*f)) << r.what;
		EXPECT_EQ(r.stale, warnings().find("Generating cached BDF font...\n") != std::string::npos) << r.what;
	}

	// an empty BDF takes any cache of its name
	dir.write("empty.bdc", read_file(UIFONTS + "/uicmd14.bdc"));
	font_ptr empty = bdf("empty.bdf", "");
	// The borrowed cache is that of the 14-pixel command font, so the height tells that it really
	// was this file that was loaded.
	EXPECT_EQ(SOURCE_BDC, access::source(*empty));
	EXPECT_EQ(14, empty->height_in_pixels());

	struct name_row { const char *bdf, *bdc; };
	// The extension is replaced whatever its case. A name that is nothing but ".bdf", or that has
	// no extension, gets ".bdc" added at its end.
	const name_row names[] = { { "ui.bdf", "ui.bdc" }, { "small.BDF", "small.bdc" }, { ".bdf", ".bdf.bdc" }, { "name", "name.bdc" }, { "x.Bdf", "x.bdc" } };
	for (const name_row &n : names)
	{
		font_ptr f = bdf(n.bdf, BASE_BDF);
		EXPECT_EQ(SOURCE_BDF, access::source(*f)) << n.bdf;
		EXPECT_TRUE(exists(dir / n.bdc)) << n.bdf;
	}
	// Depends on the loop above, which left ui.bdf and its cache in the folder. The height of 10
	// tells this font from the built-in one, which is 23 high and also comes from a BDC.
	font_ptr ui = font("default");
	EXPECT_EQ(SOURCE_BDC, access::source(*ui)) << "\"default\" is ui.bdf";
	EXPECT_EQ(10, ui->height_in_pixels());
}

TEST_F(RenderFont, BadCachesAreRefusedAndRewritten)
{
	font_ptr first = bdf("bad.bdf", BASE_BDF);
	const std::string good = read_file(dir / "bad.bdc");
	// One header of 32 bytes, one table entry of 16 and two bytes of bits for the 8 x 2 glyph. The
	// offsets patched below rely on this layout.
	ASSERT_EQ(32U + 16 + 2, good.size());

	struct row { const char *what; std::string cache; std::string message; int channel; };
	std::string version = good, count = good, code = good, negative = good;
	const std::string refused = "Font " + (dir / "bad.bdc") + ": ";
	version[6] = 2;
	// 0x10000000 entries of 16 bytes make exactly 2 to the 32nd power, which is 0 in 32 bits and
	// would let the table seem to fit.
	count.replace(20, 4, std::string("\x10\x00\x00\x00", 4));       // 16 x count wraps in 32 bits
	// 0x110000 is the first value past the last Unicode code. The length of 4 has to be given
	// because the bytes contain NULs.
	code.replace(32, 4, std::string("\x00\x11\x00\x00", 4));
	negative.replace(32, 4, std::string("\xff\xff\xff\xff", 4));
	const row rows[] =
	{
		{ "version 2.0", version, "", OSD_OUTPUT_CHANNEL_ERROR },
		{ "shorter than its header", good.substr(0, 31), "render_font::load_cached: error reading BDC header\n", OSD_OUTPUT_CHANNEL_WARNING },
		{ "table past the end", good.substr(0, 40), "", OSD_OUTPUT_CHANNEL_ERROR },
		{ "count wrapping", count, "", OSD_OUTPUT_CHANNEL_ERROR },
		{ "bits past the end", good.substr(0, good.size() - 1), "render_font::load_cached: BDC file too small to hold all glyphs\n", OSD_OUTPUT_CHANNEL_VERBOSE },
		{ "code past U+10FFFF", code, "render_font::load_cached: BDC file too small to hold all glyphs\n", OSD_OUTPUT_CHANNEL_VERBOSE },
		{ "negative code", negative, "render_font::load_cached: BDC file too small to hold all glyphs\n", OSD_OUTPUT_CHANNEL_VERBOSE },
		{ "a line of 257", patched(good, BDC_HEIGHT, 257), refused + "lines of 257 pixels are higher than 256; ignoring the cache\n", OSD_OUTPUT_CHANNEL_WARNING },
		{ "a glyph 257 wide", patched(good, BDC_GLYPH_WIDTH, 257), refused + "glyphs of 257x2 pixels are larger than 256; ignoring the cache\n", OSD_OUTPUT_CHANNEL_WARNING },
	};
	for (const row &r : rows)
	{
		// Only the cache is replaced and the BDF stays intact, so each row tests whether the
		// loader falls back to the BDF and not to the built-in font.
		dir.write("bad.bdc", r.cache);
		capture.clear();
		font_ptr f = font("bad.bdf");
		// the BDF is read whole again, its first bytes included
		EXPECT_EQ(SOURCE_BDF, access::source(*f)) << r.what;
		EXPECT_EQ(8, access::get(*f, 'A').advance) << r.what;
		EXPECT_EQ("", errors()) << r.what;
		std::string reported = capture.text(osd_output_channel(r.channel));
		// The warning channel also carries the line about writing the new cache, so the text is
		// cut there to leave just the refusal.
		if (r.channel == OSD_OUTPUT_CHANNEL_WARNING)
			reported = reported.substr(0, reported.find("Generating"));
		EXPECT_EQ(r.message, reported) << r.what;
		// The same BDF must give the same bytes again, so a full comparison shows both that the
		// file was replaced and that writing is repeatable.
		EXPECT_EQ(good, read_file(dir / "bad.bdc")) << r.what << ": rewritten";
	}
}

TEST_F(RenderFont, CachesOfUnusualGlyphsAgreeWithThemselves)
{
	// its own command-range glyph stays out of the cache, so the cache is read next time
	font_ptr own = bdf("own.bdf", edited("CHARS 1", "CHARS 2", edited("ENDFONT\n",
			"STARTCHAR cmd\nENCODING 57345\nDWIDTH 8 0\nBBX 8 1 0 0\nBITMAP\nFF\nENDCHAR\nENDFONT\n")));
	// The extra glyph has code 57345, which is U+E001 and inside the command range.
	ASSERT_EQ(SOURCE_BDF, access::source(*own));
	// Writes the identical text back, so length and hash still match. bdf() clears the capture
	// first, so an empty warning text shows that the cache was not generated a second time.
	font_ptr own_cached = bdf("own.bdf", read_file(dir / "own.bdf"));
	EXPECT_EQ(SOURCE_BDC, access::source(*own_cached));
	EXPECT_EQ("", warnings());
	// The 14-pixel command cell is scaled to the 10-pixel line. The BDF's own glyph for this code
	// is not the one returned.
	EXPECT_EQ(14 * 10 / 14, access::get(*own_cached, 0xe001).bitmap.height()) << "the command font's glyph";

	// the largest box, 256 x 256 pixels, packs into 8192 bytes
	std::ostringstream big;
	big << "STARTFONT 2.1\nFONTBOUNDINGBOX 256 256 0 0\nCHARS 1\nSTARTCHAR big\nENCODING 66\nDWIDTH 256 0\nBBX 256 256 0 0\nBITMAP\n";
	// A row of 256 pixels is 64 hexadecimal digits. Every third row is ink, so a shift by one row
	// would change the picture.
	for (int y = 0; y < 256; ++y)
		big << std::string(64, (y % 3) ? '0' : 'F') << "\n";
	big << "ENDCHAR\nENDFONT\n";
	font_ptr parsed = bdf("big.bdf", big.str());
	ASSERT_EQ(SOURCE_BDF, access::source(*parsed)) << errors();
	const std::string picture_parsed = picture(access::get(*parsed, 'B').bitmap);
	font_ptr cached = font("big.bdf");
	ASSERT_EQ(SOURCE_BDC, access::source(*cached));
	// 256 * 256 bits are 8192 bytes, after the 32-byte header and the single 16-byte entry.
	EXPECT_EQ(32U + 16 + 8192, read_file(dir / "big.bdc").size());
	EXPECT_TRUE(picture_parsed == picture(access::get(*cached, 'B').bitmap));
}

TEST_F(RenderFont, AFailedCacheWriteLeavesNoPartialFile)
{
	// glyph loading still works; neither the cache nor its temporary file is left
	const std::string text = many_glyphs(400, 400);
	dir.write("limited.bdf", text);
	struct rlimit old;
	ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
	// Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
	// signal ignored, the write fails with an error that the font code can handle.
	void (*const previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
	struct rlimit limited = old;
	// Only the soft limit is lowered, so the old value can be set again without privileges. The
	// table for 400 glyphs alone needs 6400 bytes, well over 1000. The BDF is bigger than that too
	// and was written before the limit applied.
	limited.rlim_cur = 1000;
	ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
	capture.clear();
	font_ptr f = font("limited.bdf");
	// The limit covers the whole process, so it is lifted before the checks, whose output may go
	// to a file as well.
	setrlimit(RLIMIT_FSIZE, &old);
	std::signal(SIGXFSZ, previous);

	EXPECT_EQ(SOURCE_BDF, access::source(*f));
	EXPECT_EQ(4, access::get(*f, 0x101).advance);
	EXPECT_FALSE(exists(dir / "limited.bdc"));
	EXPECT_FALSE(exists(dir / "limited.bdc.tmp"));
}

TEST_F(RenderFont, BuiltInBdfsPassTheXTools)
{
	if (!vexo_test::have_command("bdftopcf"))
		GTEST_SKIP() << "bdftopcf is needed";
	for (const char *name : { "uismall", "uicmd14" })
	{
		const std::string bdf_path = UIFONTS + "/" + name + ".bdf";
		// The PCF is not used afterwards; the tool's exit status is the test.
		EXPECT_TRUE(vexo_test::run("bdftopcf -o " + vexo_test::quote(dir / (std::string(name) + ".pcf")) + " " + vexo_test::quote(bdf_path)).ok()) << name;
		// Loaded from a copy in the scratch folder, because the cache is written beside the BDF
		// and must not land among the font sources.
		dir.write(std::string(name) + ".bdf", read_file(bdf_path));
		capture.clear();
		font_ptr f = font((std::string(name) + ".bdf").c_str());
		EXPECT_EQ(SOURCE_BDF, access::source(*f)) << name << errors();
		EXPECT_EQ("", errors());
	}
	EXPECT_TRUE(exists(UIFONTS + "/uifonts.png"));
}


//**************************************************************************
//  GLYPHS LARGER THAN ANY UI FONT NEEDS
//**************************************************************************

// a refused font gives way to the built-in one, which draws text and command glyphs
void expect_built_in(render_font &f, const std::string &what)
{
	EXPECT_EQ(SOURCE_BDC, access::source(f)) << what;
	EXPECT_EQ(23, f.height_in_pixels()) << what;
	EXPECT_GT(f.string_width(1.0f, 1.0f, "Ab"), 0.0f) << what;
	render_bounds bounds{ 0.0f, 0.0f, 0.0f, 0.0f };
	EXPECT_NE(nullptr, f.get_char_texture_and_bounds(1.0f, 1.0f, 'A', bounds)) << what;
	// A height of 23 shows that the command glyphs were scaled to the built-in line and not to
	// that of the refused font.
	EXPECT_EQ(23, access::get(f, 0xe001).bitmap.height()) << what;
}

TEST_F(RenderFont, LargeBdfGlyphsAreRefused)
{
	// the line's box or the glyph's, with the extent its offsets give it; each
	// refusal comes at the box, before any glyph is read or scaled
	struct row { const char *from, *to, *refused; };
	// The extent of an axis is the largest of the size, the distance of a negative offset and
	// offset + size: 250 + 8 = 258, and -300 gives 300. In the last two rows the numbers pass the
	// 32-bit range: 2147483647 + 2 = 2147483649, and 99999999999 is held at 2147483647 before 8 is
	// added. A null refused means that the font must load, with extents of exactly 256.
	const row rows[] =
	{
		{ "FONTBOUNDINGBOX 8 10 0 -2", "FONTBOUNDINGBOX 256 256 0 -56", nullptr },
		{ "FONTBOUNDINGBOX 8 10 0 -2", "FONTBOUNDINGBOX 8 257 0 -2", "8x257" },
		{ "FONTBOUNDINGBOX 8 10 0 -2", "FONTBOUNDINGBOX 257 10 0 -2", "257x10" },
		{ "FONTBOUNDINGBOX 8 10 0 -2", "FONTBOUNDINGBOX 8 65280 0 -2", "8x65280" },
		{ "FONTBOUNDINGBOX 8 10 0 -2", "FONTBOUNDINGBOX 8 10 0 -300", "8x300" },
		{ "FONTBOUNDINGBOX 8 10 0 -2", "FONTBOUNDINGBOX 8 10 250 -2", "258x10" },
		{ "BBX 8 2 0 0", "BBX 8 2 -256 254", nullptr },
		{ "BBX 8 2 0 0", "BBX 8 2 248 -256", nullptr },
		{ "BBX 8 2 0 0", "BBX 257 2 0 0", "257x2" },
		{ "BBX 8 2 0 0", "BBX 8 257 0 0", "8x257" },
		{ "BBX 8 2 0 0", "BBX 8 2 -257 0", "257x2" },
		{ "BBX 8 2 0 0", "BBX 8 2 249 0", "257x2" },
		{ "BBX 8 2 0 0", "BBX 8 2 0 255", "8x257" },
		{ "BBX 8 2 0 0", "BBX 8 2 0 -257", "8x257" },
		{ "BBX 8 2 0 0", "BBX 8 2 -2147483648 2147483647", "2147483648x2147483649" },
		{ "BBX 8 2 0 0", "BBX 8 2 99999999999 0", "2147483655x2" },
	};
	int index = 0;
	for (const row &r : rows)
	{
		const std::string name = "large" + std::to_string(index++) + ".bdf";
		font_ptr f = bdf(name, edited(r.from, r.to));
		// A refusal for size is a warning and not a parse error, so the error channel stays empty
		// in all rows.
		EXPECT_EQ("", errors()) << r.to;
		if (!r.refused)
		{
			EXPECT_EQ(SOURCE_BDF, access::source(*f)) << r.to;
			EXPECT_EQ(f->height_in_pixels(), access::get(*f, 0xe001).bitmap.height()) << r.to << ": command glyphs fill the line";
			continue;
		}
		// the bounding box is on line 2, the glyph's box on line 11
		const char *const line = (std::string(r.from).starts_with("BBX")) ? "(11)" : "(2)";
		EXPECT_EQ("Font " + (dir / name) + line + ": glyphs of " + r.refused + " pixels are larger than 256; using the built-in font\n", warnings()) << r.to;
		expect_built_in(*f, r.to);
		EXPECT_FALSE(exists(dir / (name.substr(0, name.size() - 4) + ".bdc"))) << r.to << ": no cache of a refused font";
	}
}

TEST_F(RenderFont, LargeBdcGlyphsAreRefused)
{
	// BASE_BDF's cache, crafted, beside an empty BDF that takes any cache of its name
	bdf("base.bdf", BASE_BDF);
	// The font made by the line above has been freed already; what is wanted from it is the cache
	// file it left behind.
	const std::string good = read_file(dir / "base.bdc");
	ASSERT_EQ(32U + 16 + 2, good.size());

	struct row { std::size_t field; int value; const char *refused; };
	// Sizes are read as unsigned and offsets as signed 16-bit numbers: 65535 stays a height, while
	// an x of -32768 gives an extent of 32768. A y of 254 with 2 rows reaches 256 and passes; 255
	// reaches 257. A width of 257 also needs more bits than the file has, yet the message shows
	// that the size is checked first.
	const row rows[] =
	{
		{ BDC_HEIGHT, 256, nullptr },
		{ BDC_HEIGHT, 257, "lines of 257 pixels are higher than 256" },
		{ BDC_HEIGHT, 65280, "lines of 65280 pixels are higher than 256" },
		{ BDC_Y_OFFSET, -300, "lines of 300 pixels are higher than 256" },
		{ BDC_GLYPH_X, -256, nullptr },
		{ BDC_GLYPH_X, -257, "glyphs of 257x2 pixels are larger than 256" },
		{ BDC_GLYPH_X, -32768, "glyphs of 32768x2 pixels are larger than 256" },
		{ BDC_GLYPH_Y, 254, nullptr },
		{ BDC_GLYPH_Y, 255, "glyphs of 8x257 pixels are larger than 256" },
		{ BDC_GLYPH_WIDTH, 257, "glyphs of 257x2 pixels are larger than 256" },
		{ BDC_GLYPH_HEIGHT, 65535, "glyphs of 8x65535 pixels are larger than 256" },
	};
	for (const row &r : rows)
	{
		const std::string what = std::to_string(r.field) + ": " + std::to_string(r.value);
		// The cache has to be in place before bdf() writes the empty BDF and loads it.
		dir.write("crafted.bdc", patched(good, r.field, r.value));
		font_ptr f = bdf("crafted.bdf", "");
		if (!r.refused)
		{
			EXPECT_EQ(SOURCE_BDC, access::source(*f)) << what;
			EXPECT_EQ(0, capture.total()) << what;
			EXPECT_EQ(f->height_in_pixels(), access::get(*f, 0xe001).bitmap.height()) << what;
			continue;
		}
		EXPECT_EQ("Font " + (dir / "crafted.bdc") + ": " + r.refused + "; ignoring the cache\n", warnings()) << what;
		// The fallback to the BDF still takes place, and an empty text fails on its first line.
		// Only after that does the built-in font take over.
		EXPECT_EQ((dir / "crafted.bdf") + "(1): render_font::load_bdf: expected STARTFONT\n", errors()) << what << ": the empty BDF is all that is left";
		expect_built_in(*f, what);
	}
}

TEST_F(RenderFont, LargeHostFontsAndGlyphsAreRefused)
{
	font_ptr tallest = font("host 256");
	ASSERT_EQ(SOURCE_HOST, access::source(*tallest));
	// 14 * (256 / 14 * 0.9) + 0.5 is 230.9, cut to 230. A line of 256 is the highest that is
	// accepted.
	EXPECT_EQ(s32(14 * (256.0f / 14 * 0.9f) + 0.5f), access::get(*tallest, 0xe013).bitmap.height());
	// Freed here so that its close is already counted: the total of 2 checked below is this one
	// and the refused font's.
	tallest.reset();

	capture.clear();
	font_ptr refused = font("host 257");
	EXPECT_EQ("Font host 257: lines of 257 pixels are higher than 256; looking for a BDF font of that name\n", warnings());
	expect_built_in(*refused, "host 257");
	EXPECT_EQ(2, osd.closed) << "the refused font was open too";

	// a glyph past the bound is one the host could not draw, and is not asked again
	font_ptr f = font("host");
	// The character is 300 pixels wide, past the bound of 256. The second pass has to be answered
	// from what the font remembered, which the single entry in the log confirms.
	for (int pass = 0; pass < 2; ++pass)
	{
		render_bounds bounds{ 0.0f, 0.0f, 0.0f, 0.0f };
		EXPECT_EQ(nullptr, f->get_char_texture_and_bounds(20.0f, 1.0f, 0x2e3b, bounds));
	}
	EXPECT_EQ(1, std::count(osd.asked.begin(), osd.asked.end(), char32_t(0x2e3b)));
}


//**************************************************************************
//  COMMAND GLYPH ESCAPES
//**************************************************************************

TEST(RenderFontEscapes, ConvertedAsPythonEncodesThem)
{
	// "{n}" stands for the character U+E000 + n, encoded by Python
	struct row { const char *in, *out; };
	// A doubled mark gives the mark itself, and an unknown or unfinished escape stays as written.
	// Names after '@' match as a prefix and by case: "@startled" becomes glyph 51 and "led", and
	// "@air" differs from "@AIR". Text ends at the first invalid sequence; ED A0 80 would be a
	// surrogate, so nothing is left of that row.
	const row rows[] =
	{
		{ "", "" }, { "^^", "^" }, { "__", "_" }, { "a^", "a^" }, { "a_", "a_" },
		{ "_A", "{1}" }, { "^s", "{19}" }, { "_+", "{39}" }, { "_Y", "_Y" }, { "x^sy_+", "x{19}y{39}" },
		{ "@A-button", "{1}" }, { "@startled", "{51}led" }, { "@@", "@@" }, { "@nothing", "@nothing" },
		{ "@air@AIR", "{127}{121}" }, { "@Z-button_|", "{26}{125}" }, { "^?_?", "{133}{122}" },
		{ "ab\xff" "cd", "ab" }, { "\xc3\xa9\xe2\x86\x92\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x86\x92\xf0\x9f\x98\x80" },
		{ "\xed\xa0\x80z", "" },
	};
	// Prints 150 words, one per code from U+E000 on; U+E001 is ee8081. Taking the bytes from
	// Python keeps the expectation independent of the encoder under test.
	const std::string encoded = vexo_test::run_command("python3 -c \"import sys; print(' '.join(chr(0xE000 + n).encode().hex() for n in range(150)))\"");
	std::istringstream in(encoded);
	std::vector<std::string> glyphs;
	for (std::string hex; in >> hex; )
	{
		std::string bytes;
		for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
			bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
		glyphs.push_back(bytes);
	}
	ASSERT_EQ(150U, glyphs.size());

	for (const row &r : rows)
	{
		std::string expected;
		// Expands the placeholders. strtoul stops at the closing brace, so end + 1 is the first
		// character behind it: "{51}led" becomes the three bytes of glyph 51 and then "led". A row
		// can therefore not expect a literal '{'.
		for (const char *p = r.out; *p; )
		{
			if (*p == '{')
			{
				char *end;
				expected += glyphs[std::strtoul(p + 1, &end, 10)];
				p = end + 1;
			}
			else
			{
				expected += *p++;
			}
		}
		std::string text = r.in;
		// Converts in place, so the text is a fresh copy for each row.
		convert_command_glyph(text);
		EXPECT_EQ(expected, text) << r.in;
	}
}

} // anonymous namespace
