// Layout elements: component bounds and states, the rectangle and disc
// rules, text fitting, counters, and pictures made by ImageMagick and cjpeg.
#include "layout_rig.h"

#include "machine/emuopts.h"
#include "render/rendfont.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {
namespace layout_element_checks {

using layout_test::layout_environment;
using layout_test::layout_rig;
using layout_test::layout_syntax_error;

u32 alpha(u32 pixel) { return pixel >> 24; }

// the lit columns of a row, as first and one past the last
std::pair<int, int> span(const bitmap_argb32 &bitmap, int y)
{
	// Here only alpha decides, so opaque black counts as lit. The result is -1 and -1 for a row
	// without any.
	int first = -1, last = -1;
	for (int x = 0; x < bitmap.width(); ++x)
		if (alpha(bitmap.pix(y, x)))
		{
			if (first < 0)
				first = x;
			last = x + 1;
		}
	return { first, last };
}

// Walks the size of the first bitmap, so the second must be at least as large. The callers draw
// both at the same size.
bool same_pixels(const bitmap_argb32 &a, const bitmap_argb32 &b)
{
	for (int y = 0; y < a.height(); ++y)
		for (int x = 0; x < a.width(); ++x)
			if (a.pix(y, x) != b.pix(y, x))
				return false;
	return true;
}

TEST(LayoutElement, ComponentBoundsStatesAndTextures)
{
	layout_rig rig;
	// Component bounds are scaled to the element's overall box. Two unit squares side by side make
	// a box two wide, so they meet at 0.5.
	auto const pair = rig.element("<element name=\"p\">"
			"<rect><bounds x=\"0\" y=\"0\" width=\"1\" height=\"1\"/><color red=\"1\" green=\"0\" blue=\"0\"/></rect>"
			"<rect><bounds x=\"1\" y=\"0\" width=\"1\" height=\"1\"/><color red=\"0\" green=\"0\" blue=\"1\"/></rect></element>");
	EXPECT_FLOAT_EQ(0.5f, pair->components()[0]->bounds().x1);
	EXPECT_FLOAT_EQ(0.5f, pair->components()[1]->bounds().x0);
	bitmap_argb32 const drawn = layout_rig::draw(*pair, 0, 100, 4);
	EXPECT_EQ(0xffff0000U, drawn.pix(2, 0));
	EXPECT_EQ(0xffff0000U, drawn.pix(2, 49));
	EXPECT_EQ(0xff0000ffU, drawn.pix(2, 50)) << "column 50 is drawn by both, the later on top";
	EXPECT_EQ(0xff0000ffU, drawn.pix(2, 99));

	// Alone in its element, a rectangle of any size fills it: 2 wide scales to 1.0.
	auto const wide = rig.element("<element name=\"w\"><rect><bounds x=\"0\" y=\"0\" width=\"2\" height=\"1\"/></rect></element>");
	EXPECT_FLOAT_EQ(1.0f, wide->components()[0]->bounds().x1);
	EXPECT_EQ(0, wide->maxstate());

	// Each component shows in its own state only, and the greatest of them, 3, is the element's
	// maxstate.
	auto const lamp = rig.element("<element name=\"l\"><rect state=\"3\"/><disk state=\"1\"/></element>");
	EXPECT_EQ(3, lamp->maxstate());
	// State 2 is in range but belongs to neither component, so the texture is transparent even at
	// the centre.
	EXPECT_EQ(0U, alpha(layout_rig::draw(*lamp, 2, 8, 8).pix(4, 4)));
	EXPECT_EQ(0xffU, alpha(layout_rig::draw(*lamp, 3, 8, 8).pix(0, 0)));
	// Outside 0 to maxstate there is no texture on either side.
	EXPECT_EQ(nullptr, lamp->state_texture(4));
	EXPECT_EQ(nullptr, lamp->state_texture(-1));

	// records are made on demand, so a huge maxstate costs nothing
	auto const huge = rig.element("<element name=\"h\"><rect state=\"2147483647\"/><rect><bounds x=\"0\" y=\"0\" width=\"0\" height=\"0\"/></rect></element>");
	EXPECT_EQ(INT_MAX, huge->maxstate());
	EXPECT_EQ(0U, huge->texture_count());
	// Asking for a state is what makes its record: the count goes from 0 to 1, although the state
	// is the largest an int can hold.
	EXPECT_NE(nullptr, huge->state_texture(INT_MAX));
	EXPECT_EQ(1U, huge->texture_count());
	static_cast<void>(layout_rig::draw(*huge, INT_MAX, 4, 4));

	try
	{
		rig.element("<element name=\"r\"><rectangle/></element>");
		ADD_FAILURE() << "a rectangle child was accepted";
	}
	catch (const layout_syntax_error &err)
	{
		EXPECT_STREQ("unknown element component rectangle", err.what());
	}
}

TEST(LayoutElement, RectangleAndDiscRules)
{
	layout_rig rig;
	// Alpha darkens the colour over an empty background while the pixel comes out opaque: 255 *
	// 0.5 is 0x7f for red and 255 * 0.5 * 0.5 is 0x3f for green, both rounded down.
	auto const half = rig.element("<element name=\"h\"><rect><color red=\"1\" green=\"0.5\" blue=\"0\" alpha=\"0.5\"/></rect></element>");
	EXPECT_EQ(0xff7f3f00U, layout_rig::draw(*half, 0, 2, 2).pix(1, 1)) << "opaque, half intensity";

	auto const over = rig.element("<element name=\"o\"><rect/><rect><color red=\"0\" green=\"1\" blue=\"0\"/></rect>"
			"<rect><color red=\"0\" green=\"0\" blue=\"1\" alpha=\"0.5\"/></rect></element>");
	// Blue at half alpha gives 0x7f. The green beneath loses a little more to rounding and ends at
	// 0x7e, one below.
	EXPECT_EQ(0xff007e7fU, layout_rig::draw(*over, 0, 2, 2).pix(0, 0)) << "green replaced white, half blue over it";

	auto const disk = rig.element("<element name=\"d\"><disk/></element>");
	bitmap_argb32 const drawn = layout_rig::draw(*disk, 0, 10, 10);
	// First lit column and one past the last for each of the ten rows. The disc is symmetric, so
	// every pair adds up to 10: row 0 lights columns 3 to 6 and row 3 the whole width.
	int const starts[] = { 3, 1, 1, 0, 0, 0, 0, 1, 1, 3 };
	int const ends[] = { 7, 9, 9, 10, 10, 10, 10, 9, 9, 7 };
	for (int y = 0; y < 10; ++y)
		EXPECT_EQ(std::make_pair(starts[y], ends[y]), span(drawn, y)) << "row " << y;
}

TEST(LayoutElement, TextFitsAndCountersPad)
{
	layout_rig rig;
	render_font &font = rig.machine().render().layout_font();
	EXPECT_EQ(&font, &rig.machine().render().layout_font()) << "one font for every layout";

	// narrowed by tenths until strictly narrower than the bounds
	const char *const text = "WIDE WIDE WIDE";
	// Works out the expected width with the layout font itself, at the drawn height of 20, so the
	// test does not depend on which font is in use.
	float aspect = 1.0f;
	while (int(font.string_width(20.0f, aspect, text)) >= 60)
		aspect *= 0.9f;
	int const width = int(font.string_width(20.0f, aspect, text));
	for (int align : { 0, 1, 2 })
	{
		auto const element = rig.element("<element name=\"t\"><text string=\"WIDE WIDE WIDE\" align=\"" + std::to_string(align) + "\"/></element>");
		bitmap_argb32 const drawn = layout_rig::draw(*element, 0, 60, 20);
		// Start values outside the bitmap, so the first row with lit pixels replaces both. The
		// rows are then merged into one extent for the whole text.
		int first = 60, last = -1;
		for (int y = 0; y < 20; ++y)
		{
			auto const s = span(drawn, y);
			if (s.first >= 0)
			{
				first = std::min(first, s.first);
				last = std::max(last, s.second);
			}
		}
		// A font that gives the text no width leaves nothing to place.
		if (!width)
			continue;
		ASSERT_GE(last, 0) << "the font draws nothing";
		// Alignment 1 is left, 2 is right and 0 is centred. A text 50 wide would start at 0, at 59
		// - 50 = 9 and at 10 / 2 = 5.
		int const start = (align == 1) ? 0 : (align == 2) ? (59 - width) : ((60 - width) >> 1);
		// One pixel of slack on each side, as a glyph's edge need not fall on a whole pixel.
		EXPECT_GE(first, start - 1) << align;
		EXPECT_LE(last, start + width + 1) << align;
	}

	auto const counter = rig.element("<element name=\"c\"><simplecounter/></element>");
	EXPECT_EQ(999, counter->maxstate());
	// By default a counter pads to two digits, so state 7 has to look exactly like the text "07"
	// drawn at the same size.
	auto const seven = rig.element("<element name=\"s\"><text string=\"07\"/></element>");
	EXPECT_TRUE(same_pixels(layout_rig::draw(*seven, 0, 40, 20), layout_rig::draw(*counter, 7, 40, 20)));
	// The digit count is a minimum: 1234 is shown in full with digits set to 2.
	auto const wider = rig.element("<element name=\"c\"><simplecounter maxstate=\"9999\" digits=\"2\"/></element>");
	auto const digits = rig.element("<element name=\"s\"><text string=\"1234\"/></element>");
	EXPECT_TRUE(same_pixels(layout_rig::draw(*digits, 0, 40, 20), layout_rig::draw(*wider, 1234, 40, 20)));
	EXPECT_EQ(2U, wider->texture_count() + 1) << "only the state shown has a record";

	// squeezed to one pixel, or to nothing: the fitting ends
	auto const tiny = rig.element("<element name=\"t\"><text string=\"squeezed\"><bounds x=\"0\" y=\"0\" width=\"0.001\" height=\"1\"/></text>"
			"<rect state=\"5\"/></element>");
	static_cast<void>(layout_rig::draw(*tiny, 0, 1, 1));
	static_cast<void>(layout_rig::draw(*tiny, 0, 500, 3));
}

class LayoutPicture : public ::testing::Test
{
protected:
	// Both tools are checked before any picture is made, so a machine that lacks one skips the
	// tests instead of failing them.
	void SetUp() override
	{
		for (const char *tool : { "convert-im6.q16", "cjpeg" })
			if (!vexo_test::have_command(tool))
				GTEST_SKIP() << tool << " is not installed";
		make("convert-im6.q16 -size 4x4 xc:'rgb(255,255,255)' white.png");
		// Stored as grey because it serves as an alpha picture: its level 128 becomes the alpha of
		// the masked image.
		make("convert-im6.q16 -size 4x4 xc:'rgb(128,128,128)' -colorspace Gray grey.png");
		// cjpeg reads the PPM picture from the pipe. The pipe's exit status is that of cjpeg, its
		// last command.
		make("convert-im6.q16 -size 16x16 xc:'rgb(0,0,255)' ppm:- | cjpeg -quality 95 > blue.jpg");
		rig.set_option(OPTION_ARTPATH, m_dir.path().c_str());
	}

	// A failed assertion leaves only this function, so SetUp goes on to the next picture, but the
	// failure still keeps the test body from running.
	void make(const std::string &command)
	{
		ASSERT_TRUE(vexo_test::run("cd " + vexo_test::quote(m_dir.path()) + " && " + command + " 2>/dev/null").ok()) << command;
	}

	// Declared before the rig and so destroyed after it, as the rig's art path names this
	// directory.
	vexo_test::temp_dir m_dir{ "layoutpic" };
	layout_rig rig;
};

TEST_F(LayoutPicture, PicturesDrawResampledAndTinted)
{
	auto const tinted = rig.element("<element name=\"i\"><image file=\"white.png\"><color red=\"1\" green=\"0.5\" blue=\"0\"/></image></element>");
	// A size that is no multiple of the 4 by 4 source forces real resampling; row 3, column 4 is
	// the centre.
	bitmap_argb32 const png = layout_rig::draw(*tinted, 0, 9, 7);
	EXPECT_EQ(0xff, alpha(png.pix(3, 4)));
	// The tint multiplies white: full red, half green (0x80 within 2) and no blue. Zero times
	// anything is exact, so blue needs no tolerance.
	EXPECT_NEAR(0xff, int((png.pix(3, 4) >> 16) & 0xff), 2);
	EXPECT_NEAR(0x80, int((png.pix(3, 4) >> 8) & 0xff), 2);
	EXPECT_EQ(0U, png.pix(3, 4) & 0xff);

	auto const masked = rig.element("<element name=\"m\"><image file=\"white.png\" alphafile=\"grey.png\"/></element>");
	EXPECT_NEAR(0x80, int(alpha(layout_rig::draw(*masked, 0, 4, 4).pix(1, 1))), 2);

	auto const jpeg = rig.element("<element name=\"j\"><image file=\"blue.jpg\"/></element>");
	u32 const blue = layout_rig::draw(*jpeg, 0, 8, 8).pix(4, 4);
	// JPEG is lossy, so the colour is only held to a range.
	EXPECT_GT(blue & 0xff, 0xf0U);
	EXPECT_LT((blue >> 16) & 0xff, 0x10U);

	// only the element's part of the texture is drawn
	auto const placed = rig.element("<element name=\"p\"><image file=\"white.png\"><bounds x=\"1\" y=\"0\" width=\"1\" height=\"1\"/></image>"
			"<rect state=\"1\"><bounds x=\"0\" y=\"0\" width=\"2\" height=\"1\"/></rect></element>");
	// The box is two units wide because of the rectangle, which is not drawn in state 0. The
	// picture gets the right half, columns 5 to 9 of 10.
	bitmap_argb32 const half = layout_rig::draw(*placed, 0, 10, 2);
	EXPECT_EQ(0U, half.pix(0, 4));
	EXPECT_EQ(0xffffffffU, half.pix(0, 6));
}

TEST_F(LayoutPicture, MissingPictureWarnsOnceAndShowsStripes)
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	auto const missing = rig.element("<element name=\"i\"><image file=\"nothere.png\"/></element>");
	bitmap_argb32 const drawn = layout_rig::draw(*missing, 0, 100, 100);
	// A second size needs a second drawing, yet the whole captured text compared below holds one
	// warning only.
	static_cast<void>(layout_rig::draw(*missing, 0, 50, 50));
	EXPECT_EQ("Unable to load component bitmap 'nothere.png'\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));
	// The stripes repeat every 25 rows here: in column 10 they are at rows 10, 35, 60 and 85. Row
	// 12 falls between two of them and is transparent.
	for (int offset : { 0, 25, 50, 75 })
		EXPECT_EQ(0xffU, alpha(drawn.pix((10 + offset) % 100, 10))) << offset;
	EXPECT_EQ(0U, alpha(drawn.pix(12, 10)));

	capture.clear();
	// The alpha picture exists, but one missing file fails the pair, and the message names both
	// with a slash between them.
	auto const both = rig.element("<element name=\"i\"><image file=\"nothere.png\" alphafile=\"grey.png\"/></element>");
	static_cast<void>(layout_rig::draw(*both, 0, 10, 10));
	EXPECT_EQ("Unable to load component bitmap 'nothere.png'/'grey.png'\n", capture.text(OSD_OUTPUT_CHANNEL_WARNING));

	// names from downloaded artwork stay inside the search path
	capture.clear();
	auto const escaping = rig.element("<element name=\"i\"><image file=\"../white.png\"/></element>");
	static_cast<void>(layout_rig::draw(*escaping, 0, 10, 10));
	// Searched for within the text, so other warnings beside it would not matter.
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_WARNING).find("Unable to load component bitmap '../white.png'"));
}

} // namespace layout_element_checks
} // anonymous namespace
