// Host fonts through fontconfig and SDL_ttf, against what fc-list says is
// installed.
#include "font_sdl.h"

#include "osdoptions.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Starts the font module before each test and shuts it down after it, so fonts opened in a test
// must be gone when its body ends.
class SdlFontTest : public testing::Test
{
protected:
	SdlFontTest() : m_module(FONT_SDL())
	{
		// Default options. The result is checked with EXPECT because an ASSERT cannot return from
		// a constructor.
		osd_options options;
		EXPECT_EQ(m_module->init(options), 0);
	}
	~SdlFontTest() override { m_module->exit(); }

	// The module is held as an osd_module; the cast reaches its font interface. The reference is
	// good only while the fixture lives.
	font_module &fonts() { return *dynamic_cast<font_module *>(m_module.get()); }

	// opens the name with verbose text captured; the font, or null when it did not open
	std::unique_ptr<osd_font_sdl> open(const std::string &name, std::string &said, const std::string &font_path = "")
	{
		auto font = std::make_unique<osd_font_sdl>();
		// said is filled whether or not the font opens, so callers can check the messages of a
		// failure too.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		int height = 0;
		const bool opened = font->open(font_path, name, height);
		said = capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
		if (!opened)
			return nullptr;
		// Checked only for a font that opened; height starts at 0, so open() must have set it.
		EXPECT_GT(height, 100) << name;
		return font;
	}

	std::unique_ptr<osd_module> m_module;
};

TEST_F(SdlFontTest, FamiliesAreFcListsTrueTypeFontsSortedWithoutCase)
{
	if (!vexo_test::have_command("fc-list"))
		GTEST_SKIP() << "fc-list is not installed";
	// The script builds the expected list from the first family and style name of each font. The
	// set removes duplicates, a font without a style is listed by family alone, and the sort is by
	// lower-case display name, then by lower-case config name.
	const std::string expected = vexo_test::run_command(
			"fc-list --format '%{family[0]}|%{style[0]}\\n' :fontformat=TrueType | python3 -c '"
			"import sys\n"
			"names = set()\n"
			"for line in sys.stdin.read().splitlines():\n"
			"    family, _, style = line.partition(\"|\")\n"
			"    names.add((family + \"|\" + style, family + \" \" + style) if style else (family, family))\n"
			"for config, display in sorted(names, key=lambda n: (n[1].lower(), n[0].lower())):\n"
			"    print(config + \"=\" + display)\n'");
	// The vector starts with a made-up entry: the call must replace the contents, not add to them,
	// or the texts differ.
	std::vector<std::pair<std::string, std::string> > families = { { "stale", "entry" } };
	ASSERT_TRUE(fonts().get_font_families("", families));
	std::string listed;
	for (const auto &family : families)
		listed += family.first + "=" + family.second + "\n";
	EXPECT_EQ(listed, expected);
	// Names one font outright, so that two empty lists cannot pass as equal.
	EXPECT_NE(listed.find("DejaVu Sans|Bold=DejaVu Sans Bold\n"), std::string::npos);
}

TEST_F(SdlFontTest, NamesStylesAndQualifiers)
{
	// style is what SDL_ttf is asked to add, not what the font looks like: a real bold face stays
	// at NORMAL. The [U] and [S] marks work in either case, before the family or around the style
	// name, and are not part of the name looked up. matched only has to occur somewhere in the
	// verbose text.
	const struct { const char *name; int style; const char *matched; } cases[] =
	{
		{ "default", TTF_STYLE_NORMAL, "Matching font: /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf\n" },
		// fontconfig matched the style itself: nothing is added to it
		{ "DejaVu Sans|Bold", TTF_STYLE_NORMAL, "Matching font: " },
		{ "DejaVu Sans|Bold Oblique", TTF_STYLE_NORMAL, "Matching font: " },
		{ "[U]DejaVu Sans|Book[s]", TTF_STYLE_UNDERLINE | TTF_STYLE_STRIKETHROUGH, "Matching font: " },
		{ "DejaVu Sans|[u]Book[S]", TTF_STYLE_UNDERLINE | TTF_STYLE_STRIKETHROUGH, "Matching font: " },
		// only the family matched: SDL_ttf makes the style up
		{ "DejaVu Sans|Black Italic", TTF_STYLE_BOLD | TTF_STYLE_ITALIC, "Matching unstyled font: " },
		{ "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf|Bold", TTF_STYLE_BOLD, "" },
	};
	for (const auto &test : cases)
	{
		std::string said;
		const auto font = open(test.name, said);
		ASSERT_TRUE(font) << test.name << ": " << said;
		EXPECT_EQ(font->style(), test.style) << test.name;
		EXPECT_NE(said.find(test.matched), std::string::npos) << test.name << ": " << said;
	}
}

TEST_F(SdlFontTest, TheFontPathAndNamesThatOpenNothing)
{
	vexo_test::temp_dir dir("fonts");
	std::string said;
	// found on the search path by its file name
	vexo_test::run_command("cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf " + vexo_test::quote(dir / "plain.ttf"));
	// The bare file name is resolved against the directory given as the font path, and the message
	// must name the full path.
	EXPECT_TRUE(open("plain.ttf", said, dir.path()));
	EXPECT_NE(said.find("Found font " + (dir / "plain.ttf")), std::string::npos) << said;

	// the last bar splits: this family keeps the first
	EXPECT_FALSE(open("No|Such Font|Bold", said));
	EXPECT_NE(said.find("Searching font No|Such Font in -"), std::string::npos) << said;
	EXPECT_NE(said.find("font No|Such Font|Bold is not TrueType or BDF, using VEXO default\n"), std::string::npos) << said;

	// a BDF font is the render font's to load, without a word from here
	const std::string bdf = dir.write("tiny.bdf", "STARTFONT 2.1\nFONT tiny\nSIZE 8 75 75\nFONTBOUNDINGBOX 1 1 0 0\nCHARS 0\nENDFONT\n");
	EXPECT_FALSE(open(bdf, said));
	EXPECT_EQ(said.find("is not TrueType"), std::string::npos) << said;

	// too short, or the wrong signature: never handed to SDL_ttf
	for (const std::string &contents : { std::string("\x00\x01", 2), std::string("ttcf\x00\x03\x00\x00 and more", 17) })
		EXPECT_FALSE(osd_font_sdl::TTF_OpenFont_Magic(dir.write("bad.ttf", contents), osd_font_sdl::POINT_SIZE, 0));
}

TEST_F(SdlFontTest, GlyphsAreOpaqueOrTransparentWhite)
{
	std::string said;
	const auto font = open("DejaVu Sans|Book", said);
	ASSERT_TRUE(font);
	bitmap_argb32 bitmap;
	// Values that a successful call has to overwrite, so the checks below cannot pass on untouched
	// variables.
	s32 width = -1, xoffs = -1, yoffs = -1;
	ASSERT_TRUE(font->get_bitmap(U'A', bitmap, width, xoffs, yoffs));
	EXPECT_EQ(width, bitmap.width());
	EXPECT_EQ(xoffs, 0);
	EXPECT_EQ(yoffs, 0);
	int opaque = 0, clear = 0;
	for (int y = 0; y < bitmap.height(); ++y)
		for (int x = 0; x < bitmap.width(); ++x)
		{
			// White in both cases, with alpha either 255 or 0: glyphs have no half-transparent
			// edges.
			const u32 pixel = bitmap.pix(y, x);
			ASSERT_TRUE(pixel == 0xffffffffU || pixel == 0x00ffffffU) << std::hex << pixel;
			(pixel == 0xffffffffU ? opaque : clear)++;
		}
	// A bitmap of a single value would pass the loop, so the letter must show both ink and
	// background.
	EXPECT_GT(opaque, 100);
	EXPECT_GT(clear, 100);

	// no UTF-8 form: nothing rendered and nothing touched
	width = -1;
	// 0x110000 is one past the last Unicode code point, 0x10FFFF.
	EXPECT_FALSE(font->get_bitmap(char32_t(0x110000), bitmap, width, xoffs, yoffs));
	EXPECT_EQ(width, -1);
	// The object outlives its font: after close() a glyph that worked before is refused.
	font->close();
	EXPECT_FALSE(font->get_bitmap(U'A', bitmap, width, xoffs, yoffs));
}

} // anonymous namespace
