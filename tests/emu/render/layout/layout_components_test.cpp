// Dot-matrix, reel and LED components: lit dots, reel positions with
// pictures made by ImageMagick, the segment primitives' pixels, every LED
// kind's segments, and a gallery of every component kind checked by pngfix.
#include "layout_rig.h"

#include "machine/emuopts.h"
#include "png.h"

#include "corefile.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using layout_test::layout_environment;
using layout_test::layout_rig;
using layout_test::layout_syntax_error;

u32 alpha(u32 pixel) { return pixel >> 24; }
u32 red(u32 pixel) { return (pixel >> 16) & 0xff; }

// A component's greatest state follows from its dots, one bit each: five dots give 31, eight give
// 255 and one gives 1. The element takes the greatest of its components' states.
TEST(LayoutDotMatrix, StateBitsLightDotsOverTheWholeTexture)
{
	layout_rig rig;
	// the rectangle widens the element, but the dots still cover all of it
	auto const dots = rig.element("<element name=\"d\"><dotmatrix5dot/><rect state=\"99\"><bounds x=\"0\" y=\"0\" width=\"2\" height=\"1\"/></rect></element>");
	// The five dots alone would end at 31, so 99 must come from the rectangle. It is drawn in
	// state 99 only and therefore does not cover the dots in state 5 below.
	EXPECT_EQ(99, dots->maxstate());
	// State 5 is binary 00101, so bits 0 and 2 are lit. At 125 by 30 each of the five dots has a
	// cell 25 pixels wide.
	bitmap_argb32 const drawn = layout_rig::draw(*dots, 5, 125, 30);
	for (int i = 0; i < 5; ++i)
	{
		// Row 15 is the middle of the 30 rows, and the centres fall at columns 12, 37, 62, 87 and
		// 112. Bit 0 is the leftmost dot.
		u32 const centre = drawn.pix(15, 12 + 25 * i);
		if ((i == 0) || (i == 2))
			EXPECT_GT(red(centre), 0xf0U) << i;
		else
			EXPECT_NEAR(0x20, int(red(centre)), 4) << i;
		// An unlit dot is dim but still opaque, so brightness alone tells lit from unlit.
		EXPECT_EQ(0xffU, alpha(centre));
	}
	// The corner lies outside the round dot and is opaque black, not transparent.
	EXPECT_EQ(0xff000000U, drawn.pix(0, 0));

	EXPECT_EQ(255, rig.element("<element name=\"d\"><dotmatrix/></element>")->maxstate());
	EXPECT_EQ(1, rig.element("<element name=\"d\"><dotmatrixdot/></element>")->maxstate());
}

// Sixteen pictures of one colour each: symbol i has red 16 * i.
class LayoutReel : public ::testing::Test
{
protected:
	// A skip or a failed assertion in here also keeps the test body from running, so no test meets
	// a half-made set of pictures.
	void SetUp() override
	{
		if (!vexo_test::have_command("convert-im6.q16"))
			GTEST_SKIP() << "ImageMagick is not installed";
		std::string command = "cd " + vexo_test::quote(m_dir.path());
		// Dividing a sampled red by 16 gives the symbol back. The division truncates: symbol 2 has
		// red 32, and a sample of 31 would already read as 1. That is why the tests sample well
		// inside a symbol.
		for (int i = 0; i < 16; ++i)
		{
			// The quotes keep the shell from reading the brackets of rgb(). Joining with && lets
			// one failed picture fail the whole command, which is run once at the end.
			command += " && convert-im6.q16 -size 16x16 xc:'rgb(" + std::to_string(16 * i) + ",0,255)' s" + std::to_string(i) + ".png";
			// Builds "0:s0.png,1:s1.png" and so on, with a comma before each entry but the first.
			m_symbols += (i ? "," : "") + std::to_string(i) + ":s" + std::to_string(i) + ".png";
		}
		// Green has no red at all, so this picture can be matched as the exact pixel 0xff00ff00.
		command += " && convert-im6.q16 -size 16x16 xc:'rgb(0,255,0)' seven.png";
		ASSERT_TRUE(vexo_test::run(command + " 2>&1").ok());
		// The symbol lists give bare file names, so the art path has to point at the directory
		// before an element is drawn.
		rig.set_option(OPTION_ARTPATH, m_dir.path().c_str());
	}

	// Uses the list that SetUp fills, so it has to be called from a test body and not while the
	// fixture is being constructed.
	std::unique_ptr<layout_element> reel(const std::string &attributes)
	{
		return rig.element("<element name=\"r\"><reel symbollist=\"" + m_symbols + "\" " + attributes + "/></element>");
	}

	// the symbol shown at each of the rows or columns, by its red
	static std::vector<int> symbols_at(const bitmap_argb32 &b, std::initializer_list<int> where, bool columns)
	{
		// An upright reel is read down its middle column and a belt along its middle row. The row
		// comes first in pix(), which is why the arguments swap places.
		std::vector<int> result;
		for (int w : where)
			result.push_back(int(red(columns ? b.pix(b.height() / 2, w) : b.pix(w, b.width() / 2))) / 16);
		return result;
	}

	// Members are destroyed in reverse order, so the directory object outlives the rig that was
	// given its path.
	vexo_test::temp_dir m_dir{ "layoutreel" };
	std::string m_symbols;
	layout_rig rig;
};

// A full turn is 65536 states whatever the number of symbols. With 16 symbols one step is 65536 /
// 16 = 4096, and three symbols show in 300 pixels, so each is 100 pixels long.
TEST_F(LayoutReel, PositionsStepsAndWraps)
{
	using v = std::vector<int>;
	auto const plain = reel("");
	EXPECT_EQ(65535, plain->maxstate());
	// sampled away from the symbols' edges, which the resampler softens
	EXPECT_EQ((v{ 0, 0, 1, 2 }), symbols_at(layout_rig::draw(*plain, 0, 20, 300), { 10, 90, 150, 290 }, false));
	// H 100, step 4096, wrap 1600: one step moves every symbol up one place
	EXPECT_EQ((v{ 1, 2, 3 }), symbols_at(layout_rig::draw(*plain, 4096, 20, 300), { 50, 150, 250 }, false));
	// Reversed, the same step moves the symbols down, so the last one, 15, comes in at the top.
	EXPECT_EQ((v{ 15, 0, 1 }), symbols_at(layout_rig::draw(*reel("reelreversed=\"1\""), 4096, 20, 300), { 50, 150, 250 }, false));
	// An offset of 2048 is half a step, or 50 pixels. Symbol 0 keeps rows 0 to 49, symbol 1 has 50
	// to 149 and symbol 2 starts at 150, so rows 80 and 140 both show symbol 1.
	EXPECT_EQ((v{ 0, 1, 1, 2 }), symbols_at(layout_rig::draw(*reel("stateoffset=\"2048\""), 0, 20, 300), { 20, 80, 140, 180 }, false));
	// 65536 - 4096 is 15 steps, which puts symbol 15 first and symbol 0 after it.
	EXPECT_EQ((v{ 15, 0 }), symbols_at(layout_rig::draw(*plain, 65536 - 4096, 20, 300), { 50, 150 }, false)) << "the last step wraps round";
	// A belt runs sideways: width and height change places and the samples are columns.
	EXPECT_EQ((v{ 1, 2, 3 }), symbols_at(layout_rig::draw(*reel("beltreel=\"1\""), 4096, 300, 20), { 50, 150, 250 }, true));
	EXPECT_EQ((v{ 15, 0 }), symbols_at(layout_rig::draw(*reel("beltreel=\"1\" reelreversed=\"1\""), 4096, 300, 20), { 50, 150 }, true));
}

TEST_F(LayoutReel, PictureAndTextSymbolsAndBadLists)
{
	// One symbol has a picture and one is text alone. Two visible symbols in 200 rows take 100
	// each, so rows 50 and 150 are their middles.
	auto const mixed = rig.element("<element name=\"r\"><reel symbollist=\"7:seven.png,BAR\" numsymbolsvisible=\"2\"/></element>");
	bitmap_argb32 const top = layout_rig::draw(*mixed, 0, 60, 200);
	EXPECT_EQ(0xff00ff00U, top.pix(50, 30)) << "the picture of symbol 0";
	// 32768 is half of 65536 and so exactly one of two symbols: BAR moves to the top half.
	bitmap_argb32 const half = layout_rig::draw(*mixed, 32768, 60, 200);
	EXPECT_EQ(0xff00ff00U, half.pix(150, 30)) << "two symbols: half a turn moves the picture down";
	EXPECT_NE(0xff00ff00U, half.pix(50, 30));

	// a picture that fails shows its text from then on
	auto const missing = rig.element("<element name=\"r\"><reel symbollist=\"7:nothere.png,BAR\" numsymbolsvisible=\"2\"/></element>");
	bitmap_argb32 const text = layout_rig::draw(*missing, 0, 60, 200);
	EXPECT_NE(0xff00ff00U, text.pix(50, 30));

	// more symbols than the old 32, the most allowed, and too many
	std::string forty, most;
	for (int i = 0; i < 40; ++i)
		forty += (i ? "," : "") + std::to_string(i);
	// 65536 does not divide evenly by 40, a step being 1638.4 states, so this also draws a reel
	// whose steps are not whole numbers. The check is that drawing returns.
	static_cast<void>(layout_rig::draw(*rig.element("<element name=\"r\"><reel symbollist=\"" + forty + "\"/></element>"), 30000, 30, 90));
	// Commas separate, so 65535 of them make 65536 empty symbols, exactly the limit. The last row
	// of the table adds one comma for 65537.
	most.assign(65535, ',');
	EXPECT_NO_THROW(static_cast<void>(rig.element("<element name=\"r\"><reel symbollist=\"" + most + "\"/></element>")));
	struct row { std::string attributes, message; };
	row const bad[] =
	{
		{ "numsymbolsvisible=\"0\"", "reel numsymbolsvisible must be a positive integer" },
		{ "numsymbolsvisible=\"-3\"", "reel numsymbolsvisible must be a positive integer" },
		{ "symbollist=\"" + most + ",\"", "reel symbollist has more than 65536 symbols" },
	};
	for (const row &r : bad)
	{
		try
		{
			// The error has to come while the element is built; nothing is drawn here. Reaching
			// the next line means the attribute was accepted.
			rig.element("<element name=\"r\"><reel " + r.attributes + "/></element>");
			ADD_FAILURE() << r.message;
		}
		catch (const layout_syntax_error &err)
		{
			EXPECT_EQ(r.message, err.what());
		}
	}

	// windows too small for a symbol draw nothing and end
	for (const char *belt : { "0", "1" })
	{
		// Five symbols in one pixel leave each less than a pixel, and in five pixels exactly one.
		// Both directions are tried because a belt divides the width and a reel the height.
		auto const tiny = rig.element(std::string("<element name=\"r\"><reel beltreel=\"") + belt + "\" numsymbolsvisible=\"5\"/></element>");
		static_cast<void>(layout_rig::draw(*tiny, 100, 1, 1));
		static_cast<void>(layout_rig::draw(*tiny, 100, 5, 5));
	}
}


//**************************************************************************
//  LED DIGITS
//**************************************************************************

// the component's segment primitives, reached from a test
class segment_probe : public layout_element::component
{
public:
	using component::component;
	// No probe object is ever made: the tests call the primitives through the class name, and the
	// using declarations only make them public.
	void draw(running_machine &, bitmap_argb32 &, const rectangle &, int) override { }

	using component::apply_skew;
	using component::draw_segment_decimal;
	using component::draw_segment_diagonal_1;
	using component::draw_segment_horizontal;
};

// Gives the lit part of a row as first and one past the last, or -1 and -1 for an empty row. A gap
// inside the span goes unseen, and a pixel counts as lit when any of its bits is set.
std::pair<int, int> row_span(const bitmap_argb32 &b, int y)
{
	int first = -1, last = -1;
	for (int x = 0; x < b.width(); ++x)
		if (b.pix(y, x))
		{
			if (first < 0)
				first = x;
			last = x + 1;
		}
	return { first, last };
}

// The same measure down a column, stopping at the bitmap's height.
std::pair<int, int> column_span(const bitmap_argb32 &b, int x)
{
	int first = -1, last = -1;
	for (int y = 0; y < b.height(); ++y)
		if (b.pix(y, x))
		{
			if (first < 0)
				first = y;
			last = y + 1;
		}
	return { first, last };
}

TEST(LayoutLed, SegmentPrimitivePixels)
{
	using span = std::pair<int, int>;
	bitmap_argb32 b(290, 440);
	b.fill(0, b.cliprect());
	// A bar of width 40 centred on row 20 covers rows 1 to 39, so rows 0 and 40 stay empty. Its
	// ends taper: 160 pixels are lit at the outer rows and 188 in the middle.
	segment_probe::draw_segment_horizontal(b, 26, 224, 20, 40, rgb_t(0xffffffff));
	EXPECT_EQ(span(-1, -1), row_span(b, 0));
	EXPECT_EQ(span(45, 205), row_span(b, 1));
	EXPECT_EQ(span(31, 219), row_span(b, 20));
	EXPECT_EQ(span(45, 205), row_span(b, 39));
	EXPECT_EQ(span(-1, -1), row_span(b, 40));

	// The bar ends at row 39, so the dot can share the bitmap. Width 40 is its diameter: 20 pixels
	// to each side of column 270, on rows 361 to 399.
	segment_probe::draw_segment_decimal(b, 270, 380, 40, rgb_t(0xffffffff));
	EXPECT_EQ(span(-1, -1), row_span(b, 360));
	EXPECT_NE(-1, row_span(b, 361).first);
	EXPECT_EQ(span(250, 290), row_span(b, 380));
	EXPECT_NE(-1, row_span(b, 399).first);
	EXPECT_EQ(span(-1, -1), row_span(b, 400));

	// Cleared because the dot's right edge reaches column 289, where the diagonal is measured
	// next.
	b.fill(0, b.cliprect());
	// The stroke rises to the right and is 30 rows thick in both columns measured: 362 to 391 at
	// the right end, 430 to 459 at the left.
	segment_probe::draw_segment_diagonal_1(b, 230, 290, 360, 460, 20, rgb_t(0xffffffff));
	EXPECT_EQ(span(430, 440), column_span(b, 230)) << "rows 430 to 459, cut at the bitmap's end";
	EXPECT_EQ(span(362, 392), column_span(b, 289));

	bitmap_argb32 s(290, 400);
	s.fill(0xffffffff, s.cliprect());
	// The shift falls from 40 pixels at the top row to none at the bottom. What it uncovers on the
	// left is cleared, and what passes the right edge is lost.
	segment_probe::apply_skew(s, 40);
	EXPECT_EQ(span(40, 290), row_span(s, 0));
	EXPECT_EQ(span(0, 290), row_span(s, 399));
}

struct led_point
{
	const char *kind;
	int bit;
	int y, x;     // in the private bitmap, before the slant
	bool upright; // drawn after the slant
};

TEST(LayoutLed, EveryKindLightsItsSegments)
{
	layout_rig rig;
	led_point const points[] =
	{
		{ "led7seg", 0, 20, 125, false }, { "led7seg", 1, 100, 230, false }, { "led7seg", 6, 200, 125, false }, { "led7seg", 7, 380, 270, true },
		{ "led8seg_gts1", 6, 200, 80, false }, { "led8seg_gts1", 7, 100, 142, false }, { "led8seg_gts1", 0, 20, 100, false },
		{ "led14seg", 8, 110, 125, false }, { "led14seg", 11, 100, 72, false }, { "led14seg", 13, 290, 177, false },
		{ "led16seg", 0, 20, 70, false }, { "led16seg", 1, 20, 180, false }, { "led16seg", 15, 290, 177, false },
		{ "led14segsc", 0, 20, 125, false }, { "led14segsc", 14, 380, 270, true }, { "led14segsc", 15, 435, 230, true },
		{ "led16segsc", 0, 20, 70, false }, { "led16segsc", 16, 380, 270, false }, { "led16segsc", 17, 435, 230, false },
	};
	for (const led_point &p : points)
	{
		// The kinds with a comma tail need a taller private bitmap, 440 rows for 400, and "sc" in
		// the name picks them out.
		bool const comma = std::strstr(p.kind, "sc") != nullptr;
		int const height = comma ? 440 : 400;
		// Follows the slant: row 20 of 400 moves by 40 * 380 / 400 = 38, so column 125 is read at
		// 163. Points from column 250 on are read where they stand.
		int const x = (p.upright || (p.x >= 250)) ? p.x : (p.x + 40 * (height - p.y) / height);
		auto const digit = rig.element(std::string("<element name=\"d\"><") + p.kind + "/></element>");
		// Drawn at the private bitmap's own size, so the table's coordinates need no scaling.
		EXPECT_EQ(0xffU, alpha(layout_rig::draw(*digit, 1 << p.bit, 290, height).pix(p.y, x))) << p.kind << " bit " << p.bit;
		// Unlit segments stay faintly visible at alpha 0x20, which also proves that the point lies
		// on a segment and not beside it.
		EXPECT_EQ(0x20U, alpha(layout_rig::draw(*digit, 0, 290, height).pix(p.y, x))) << p.kind << " bit " << p.bit << " unlit";
	}

	// the eight-segment kind's gaps cut through the top bar around the centre strokes
	auto const gts1 = rig.element("<element name=\"d\"><led8seg_gts1/></element>");
	// Row 20 is slanted by 38 pixels, hence the added 38. The gap stays fully transparent even
	// with all eight segments lit.
	EXPECT_EQ(0U, alpha(layout_rig::draw(*gts1, 0xff, 290, 400).pix(20, 152 + 38)));
	EXPECT_EQ(0xffU, alpha(layout_rig::draw(*gts1, 0xff, 290, 400).pix(20, 100 + 38)));

	// bits above the highest segment change nothing
	auto const seven = rig.element("<element name=\"d\"><led7seg/><rect state=\"1000\"/></element>");
	bitmap_argb32 const none = layout_rig::draw(*seven, 0, 58, 80);
	// 0x100 is bit 8, one above the decimal point. The rectangle raises the greatest state to 1000
	// so that 256 is in range, and is itself drawn in neither state.
	bitmap_argb32 const high = layout_rig::draw(*seven, 0x100, 58, 80);
	for (int y = 0; y < 80; ++y)
		for (int x = 0; x < 58; ++x)
			ASSERT_EQ(none.pix(y, x), high.pix(y, x));
	// One bit per segment, so 18 bits here and 14 below.
	EXPECT_EQ(0x3ffff, rig.element("<element name=\"d\"><led16segsc/></element>")->maxstate());
	EXPECT_EQ(0x3fff, rig.element("<element name=\"d\"><led14seg/></element>")->maxstate());
}


//**************************************************************************
//  GALLERY
//**************************************************************************

TEST(LayoutGallery, EveryKindInAFewStates)
{
	if (!vexo_test::have_command("pngfix"))
		GTEST_SKIP() << "pngfix is not installed";
	layout_rig rig;
	struct kind { const char *xml; int states[3]; };
	kind const kinds[] =
	{
		{ "<rect><color red=\"0.2\" green=\"0.6\" blue=\"1\"/></rect>", { 0, 0, 0 } },
		{ "<disk><color red=\"1\" green=\"0.8\" blue=\"0\"/></disk>", { 0, 0, 0 } },
		{ "<text string=\"Vexo\"/>", { 0, 0, 0 } },
		{ "<simplecounter digits=\"3\"/>", { 7, 42, 999 } },
		{ "<image file=\"nothere.png\"/>", { 0, 0, 0 } },
		{ "<dotmatrix><color red=\"1\" green=\"0.3\" blue=\"0\"/></dotmatrix>", { 0, 0xa5, 0xff } },
		{ "<dotmatrix5dot/>", { 0, 5, 31 } },
		{ "<dotmatrixdot/>", { 0, 1, 1 } },
		{ "<reel symbollist=\"7,BAR,CHERRY,BELL\"/>", { 0, 8192, 40000 } },
		{ "<reel beltreel=\"1\" symbollist=\"A,B,C,D,E\"/>", { 0, 6000, 30000 } },
		{ "<led7seg><color red=\"1\" green=\"0.1\" blue=\"0.1\"/></led7seg>", { 0, 0x3f, 0xff } },
		{ "<led8seg_gts1/>", { 0, 0x5b, 0xff } },
		{ "<led14seg><color red=\"0.2\" green=\"1\" blue=\"0.3\"/></led14seg>", { 0, 0x2277, 0x3fff } },
		{ "<led14segsc/>", { 0, 0xc0f7, 0xffff } },
		{ "<led16seg/>", { 0, 0x1ff, 0xffff } },
		{ "<led16segsc><color red=\"0.3\" green=\"0.6\" blue=\"1\"/></led16segsc>", { 0, 0x300ff, 0x3ffff } },
	};
	constexpr int CELL_W = 96, CELL_H = 128;
	// One row of cells for each kind and one column for each of its three states.
	bitmap_rgb32 gallery(CELL_W * 3, CELL_H * int(std::size(kinds)));
	gallery.fill(0xff181818, gallery.cliprect());
	// Has to exist before the drawing starts, since the missing picture in the table gives a
	// warning.
	osd_output_capture quiet(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
	for (std::size_t k = 0; k < std::size(kinds); ++k)
	{
		auto const element = rig.element(std::string("<element name=\"g\">") + kinds[k].xml + "</element>");
		for (int s = 0; s < 3; ++s)
		{
			// Keeps a state added to the table within the element's range; a state above it has no
			// texture.
			int const state = std::min(kinds[k].states[s], element->maxstate());
			// Eight pixels less than the cell each way, which leaves the margin of four that the
			// copy below adds to its position.
			bitmap_argb32 const cell = layout_rig::draw(*element, state, CELL_W - 8, CELL_H - 8);
			for (int y = 0; y < cell.height(); ++y)
				for (int x = 0; x < cell.width(); ++x)
				{
					u32 const p = cell.pix(y, x);
					u32 const a = alpha(p);
					u32 &d = gallery.pix(int(k) * CELL_H + 4 + y, s * CELL_W + 4 + x);
					// Ordinary blending over the background, rounded down. Source 255 at alpha 32
					// over 24 gives (8160 + 5352) / 255 = 52.
					auto const mix = [a] (u32 src, u32 dst) { return (src * a + dst * (255 - a)) / 255; };
					// No blended channel can exceed 255, so the shifted parts never run into each
					// other. The gallery itself stays opaque.
					d = 0xff000000 | (mix((p >> 16) & 0xff, (d >> 16) & 0xff) << 16) | (mix((p >> 8) & 0xff, (d >> 8) & 0xff) << 8) | mix(p & 0xff, d & 0xff);
				}
		}
	}
	const char *const tmp = std::getenv("VEXO_TEST_TMPDIR");
	// The name is fixed, and the test leaves the picture in place to be looked at; the next run
	// writes to the same path.
	std::string const path = std::string(tmp ? tmp : "/tmp") + "/layout_gallery.png";
	util::core_file::ptr file;
	ASSERT_EQ(osd_file::error::NONE, util::core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS, file));
	ASSERT_EQ(png_error::NONE, png_write_bitmap(*file, nullptr, gallery, 0, nullptr));
	// The file has to be closed before pngfix, a separate process, reads it.
	file.reset();
	vexo_test::command_result const fix = vexo_test::run("pngfix " + vexo_test::quote(path) + " 2>&1");
	EXPECT_TRUE(fix.ok()) << fix.output;
}

} // anonymous namespace
