// LED digit components: segments drawn into a private bitmap of fixed
// geometry, slanted, then resampled over the element's texture.
#include "layout_components.h"

#include "rendutil.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Segments are drawn in white, and only their alpha tells them apart: an unlit one keeps 0x20 of
// 0xff, about an eighth, so it stays faintly visible. A gap is fully transparent and erases what
// was drawn beneath it.
constexpr u32 SEGMENT_LIT = 0xffffffff;
constexpr u32 SEGMENT_UNLIT = 0x20ffffff;
constexpr u32 SEGMENT_GAP = 0x00000000;
// The right-hand bars reach column 249 and the skew moves a pixel by at most 40, which ends at
// column 289, the last of the 290. Changing one of these numbers means checking the others.
constexpr int DIGIT_SKEW = 40;
constexpr int DIGIT_BITMAP_WIDTH = 290;
constexpr int DIGIT_BITMAP_HEIGHT = 400;
constexpr int DIGIT_BITMAP_HEIGHT_COMMA = 440;  // room for the comma's tail

// Bit flags: CAPS_BOTH is CAPS_START and CAPS_END together, and the drawing code tests each bit by
// itself.
enum caps_t { CAPS_NONE = 0, CAPS_START = 1, CAPS_END = 2, CAPS_BOTH = 3 };

enum class shape_kind { HORIZONTAL, VERTICAL, DIAGONAL_1, DIAGONAL_2, DECIMAL };

// The meaning of the coordinates depends on kind. A decimal point uses a0 and b0 as its centre and
// width as its diameter, and leaves a1 and b1 unused.
struct shape
{
	shape_kind kind;
	int a0, a1;      // x range of horizontals and diagonals, y range of verticals
	int b0, b1;      // centre line of bars (b0), y range of diagonals
	int width;
	int caps;
};

// These values index s_shapes, so both lists must keep the same order. SLANT is an operation
// without geometry and stays last, past the end of the table.
enum shape_id
{
	TOP, TOP_LEFT, TOP_RIGHT, UPPER_RIGHT, LOWER_RIGHT, BOTTOM, BOTTOM_LEFT, BOTTOM_RIGHT,
	LOWER_LEFT, UPPER_LEFT, MIDDLE, MIDDLE_LEFT, MIDDLE_RIGHT, UPPER_CENTRE, LOWER_CENTRE,
	UPPER_LEFT_DIAG, LOWER_LEFT_DIAG, UPPER_RIGHT_DIAG, LOWER_RIGHT_DIAG, DECIMAL_POINT, COMMA,
	GTS1_MIDDLE_LEFT, GTS1_MIDDLE_RIGHT, GTS1_UPPER_GAP, GTS1_UPPER_STROKE, GTS1_LOWER_GAP, GTS1_LOWER_STROKE,
	SLANT
};

// in private-bitmap pixels
constexpr shape s_shapes[] =
{
	{ shape_kind::HORIZONTAL, 26, 224, 20, 0, 40, CAPS_BOTH },     // TOP
	{ shape_kind::HORIZONTAL, 26, 121, 20, 0, 40, CAPS_START },    // TOP_LEFT
	{ shape_kind::HORIZONTAL, 129, 224, 20, 0, 40, CAPS_END },     // TOP_RIGHT
	{ shape_kind::VERTICAL, 26, 187, 230, 0, 40, CAPS_BOTH },      // UPPER_RIGHT
	{ shape_kind::VERTICAL, 213, 374, 230, 0, 40, CAPS_BOTH },     // LOWER_RIGHT
	{ shape_kind::HORIZONTAL, 26, 224, 380, 0, 40, CAPS_BOTH },    // BOTTOM
	{ shape_kind::HORIZONTAL, 26, 121, 380, 0, 40, CAPS_START },   // BOTTOM_LEFT
	{ shape_kind::HORIZONTAL, 129, 224, 380, 0, 40, CAPS_END },    // BOTTOM_RIGHT
	{ shape_kind::VERTICAL, 213, 374, 20, 0, 40, CAPS_BOTH },      // LOWER_LEFT
	{ shape_kind::VERTICAL, 26, 187, 20, 0, 40, CAPS_BOTH },       // UPPER_LEFT
	{ shape_kind::HORIZONTAL, 26, 224, 200, 0, 40, CAPS_BOTH },    // MIDDLE
	{ shape_kind::HORIZONTAL, 26, 121, 200, 0, 40, CAPS_START },   // MIDDLE_LEFT
	{ shape_kind::HORIZONTAL, 129, 224, 200, 0, 40, CAPS_END },    // MIDDLE_RIGHT
	{ shape_kind::VERTICAL, 53, 167, 125, 0, 40, CAPS_NONE },      // UPPER_CENTRE
	{ shape_kind::VERTICAL, 233, 347, 125, 0, 40, CAPS_NONE },     // LOWER_CENTRE
	{ shape_kind::DIAGONAL_2, 48, 97, 53, 167, 40, 0 },            // UPPER_LEFT_DIAG
	{ shape_kind::DIAGONAL_1, 48, 97, 233, 347, 40, 0 },           // LOWER_LEFT_DIAG
	{ shape_kind::DIAGONAL_1, 153, 202, 53, 167, 40, 0 },          // UPPER_RIGHT_DIAG
	{ shape_kind::DIAGONAL_2, 153, 202, 233, 347, 40, 0 },         // LOWER_RIGHT_DIAG
	{ shape_kind::DECIMAL, 270, 0, 380, 0, 40, 0 },                // DECIMAL_POINT
	{ shape_kind::DIAGONAL_1, 230, 290, 360, 460, 20, 0 },         // COMMA
	{ shape_kind::HORIZONTAL, 26, 140, 200, 0, 40, CAPS_BOTH },    // GTS1_MIDDLE_LEFT
	{ shape_kind::HORIZONTAL, 151, 224, 200, 0, 40, CAPS_BOTH },   // GTS1_MIDDLE_RIGHT
	{ shape_kind::VERTICAL, 5, 189, 142, 0, 48, CAPS_BOTH },       // GTS1_UPPER_GAP
	{ shape_kind::VERTICAL, 13, 187, 142, 0, 40, CAPS_BOTH },      // GTS1_UPPER_STROKE
	{ shape_kind::VERTICAL, 211, 395, 142, 0, 48, CAPS_BOTH },     // GTS1_LOWER_GAP
	{ shape_kind::VERTICAL, 213, 387, 142, 0, 40, CAPS_BOTH },     // GTS1_LOWER_STROKE
};

// Takes the place of a bit number for shapes that erase. The GTS1 gaps are 48 wide and the strokes
// drawn over them 40, which leaves a clear margin of 4 columns on each side.
constexpr s8 GAP = -1;

} // anonymous namespace


//**************************************************************************
//  SEGMENT PRIMITIVES
//**************************************************************************

void layout_element::component::draw_segment_horizontal_caps(bitmap_argb32 &dest, int minx, int maxx, int midy, int width, int caps, rgb_t color)
{
	// Works outwards from the centre line, drawing a row above and one below. Width 40 covers 39
	// rows, since the first step draws the centre twice. Nothing is clipped, so the bar must lie
	// inside the bitmap.
	for (int i = 0; i < width / 2; ++i)
	{
		// Capped ends taper by one pixel a row once past a blunt tip. For width 40 the inset is 5
		// up to the fifth row and 19 at the outermost, so TOP runs from 31 to 219 in the middle
		// and from 45 to 205 at its edge.
		int const inset = std::max(width >> 3, i);
		int const start = minx + ((caps & CAPS_START) ? inset : 0);
		int const end = maxx - ((caps & CAPS_END) ? inset : 0);
		// On a short bar the two insets can meet, and std::fill must not be given a range that
		// runs backwards.
		if (end <= start)
			continue;
		std::fill(&dest.pix(midy - i, start), &dest.pix(midy - i, end), u32(color));
		std::fill(&dest.pix(midy + i, start), &dest.pix(midy + i, end), u32(color));
	}
}

void layout_element::component::draw_segment_horizontal(bitmap_argb32 &dest, int minx, int maxx, int midy, int width, rgb_t color)
{
	draw_segment_horizontal_caps(dest, minx, maxx, midy, width, CAPS_BOTH, color);
}

void layout_element::component::draw_segment_vertical_caps(bitmap_argb32 &dest, int miny, int maxy, int midx, int width, int caps, rgb_t color)
{
	// The same tapering as for horizontal bars, turned by a quarter. The loop over y is simply
	// empty where the insets meet.
	for (int i = 0; i < width / 2; ++i)
	{
		int const inset = std::max(width >> 3, i);
		int const start = miny + ((caps & CAPS_START) ? inset : 0);
		int const end = maxy - ((caps & CAPS_END) ? inset : 0);
		for (int y = start; y < end; ++y)
		{
			dest.pix(y, midx - i) = color;
			dest.pix(y, midx + i) = color;
		}
	}
}

void layout_element::component::draw_segment_vertical(bitmap_argb32 &dest, int miny, int maxy, int midx, int width, rgb_t color)
{
	draw_segment_vertical_caps(dest, miny, maxy, midx, width, CAPS_BOTH, color);
}

namespace {

// the columns of a diagonal stroke; rows off the bitmap are skipped
template <typename Rows>
void draw_diagonal(bitmap_argb32 &dest, int minx, int maxx, int miny, int maxy, int width, rgb_t color, Rows rows)
{
	// The stroke is measured down a column, one and a half times the width: 60 rows for 40. The
	// slope uses the height that remains, so UPPER_LEFT_DIAG climbs or falls over 114 - 60 = 54
	// rows across 49 columns. maxx must be greater than minx.
	int const stroke = int(double(width) * 1.5);
	float const ratio = float(maxy - miny - stroke) / float(maxx - minx);
	for (int x = std::max(minx, 0); (x < maxx) && (x < dest.width()); ++x)
	{
		// Measured from minx even when the loop starts later at column 0, so clipping does not
		// move the stroke.
		int const step = int(float(x - minx) * ratio);
		auto const [top, bottom] = rows(stroke, step);
		// The clipping matters for COMMA: its first column spans rows 430 to 459, and a bitmap 440
		// high keeps only those up to 439.
		for (int y = std::max(top, 0); (y < bottom) && (y < dest.height()); ++y)
			dest.pix(y, x) = color;
	}
}

} // anonymous namespace

void layout_element::component::draw_segment_diagonal_1(bitmap_argb32 &dest, int minx, int maxx, int miny, int maxy, int width, rgb_t color)
{
	// The row range moves up as step grows, so the stroke rises from the lower left to the upper
	// right.
	draw_diagonal(dest, minx, maxx, miny, maxy, width, color,
			[maxy] (int stroke, int step) { return std::pair<int, int>(maxy - stroke - step, maxy - step); });
}

void layout_element::component::draw_segment_diagonal_2(bitmap_argb32 &dest, int minx, int maxx, int miny, int maxy, int width, rgb_t color)
{
	// The mirror case: the stroke starts at miny and falls towards the lower right.
	draw_diagonal(dest, minx, maxx, miny, maxy, width, color,
			[miny] (int stroke, int step) { return std::pair<int, int>(miny + step, miny + step + stroke); });
}

void layout_element::component::draw_segment_decimal(bitmap_argb32 &dest, int midx, int midy, int width, rgb_t color)
{
	int const radius = width / 2;
	float const ooradius2 = 1.0f / float(radius * radius);
	for (int i = 0; i <= radius; ++i)
	{
		// Half the chord at distance i from the centre follows from the circle's equation. With
		// radius 20 and i at 12, v is 0.64, its root 0.8 and the half width 16. The max keeps
		// rounding from handing sqrt a negative number.
		float const v = std::max(1.0f - float(i * i) * ooradius2, 0.0f);
		int const half = int(float(std::sqrt(double(v)) * double(radius)) + 0.5f);
		// Also keeps the drawing inside the bitmap: DECIMAL_POINT has its centre at row 380, and i
		// at 20 would touch row 400 of a bitmap 400 high, but the half width there is 0.
		if (half <= 0)
			continue;
		std::fill(&dest.pix(midy - i, midx - half), &dest.pix(midy - i, midx + half), u32(color));
		std::fill(&dest.pix(midy + i, midx - half), &dest.pix(midy + i, midx + half), u32(color));
	}
}

void layout_element::component::apply_skew(bitmap_argb32 &dest, int skewwidth)
{
	int const height = dest.height();
	int const width = dest.width();
	for (int y = 0; y < height; ++y)
	{
		u32 *const row = &dest.pix(y);
		// The shift shrinks from top to bottom. With a skew of 40 and height 400, row 0 moves by
		// 40, row 200 by 20 and row 399 by 0, so the digit leans to the right.
		int const shift = skewwidth * (height - y) / height;
		// Runs from right to left because source and target overlap in the same row; the other way
		// would read pixels already overwritten. Columns within skewwidth of the right edge are
		// not carried along.
		for (int x = width - skewwidth - 1; x >= 0; --x)
			row[x + shift] = row[x];
		std::fill_n(row, shift, 0x00000000);
	}
}


//**************************************************************************
//  DIGITS
//**************************************************************************

void layout_element::component::draw_led_digit(bitmap_argb32 &dest, const render_color &color, int height, int state, const led_step *steps, std::size_t count)
{
	bitmap_argb32 digit(DIGIT_BITMAP_WIDTH, height);
	digit.fill(0x00000000, digit.cliprect());
	for (std::size_t i = 0; i < count; ++i)
	{
		led_step const &s = steps[i];
		// Must come before the table lookup, as s_shapes has no entry for SLANT. Shapes drawn
		// after this step stay upright.
		if (s.shape == SLANT)
		{
			apply_skew(digit, DIGIT_SKEW);
			continue;
		}
		// GAP is tested first because shifting by a negative count is undefined. In the
		// seven-segment digit, state 0x06 sets bits 1 and 2 and lights the two right-hand bars, a
		// "1".
		rgb_t const colour = (s.bit == GAP) ? SEGMENT_GAP : (((state >> s.bit) & 1) ? SEGMENT_LIT : SEGMENT_UNLIT);
		shape const &sh = s_shapes[s.shape];
		switch (sh.kind)
		{
		case shape_kind::HORIZONTAL: draw_segment_horizontal_caps(digit, sh.a0, sh.a1, sh.b0, sh.width, sh.caps, colour); break;
		case shape_kind::VERTICAL: draw_segment_vertical_caps(digit, sh.a0, sh.a1, sh.b0, sh.width, sh.caps, colour); break;
		case shape_kind::DIAGONAL_1: draw_segment_diagonal_1(digit, sh.a0, sh.a1, sh.b0, sh.b1, sh.width, colour); break;
		case shape_kind::DIAGONAL_2: draw_segment_diagonal_2(digit, sh.a0, sh.a1, sh.b0, sh.b1, sh.width, colour); break;
		case shape_kind::DECIMAL: draw_segment_decimal(digit, sh.a0, sh.b0, sh.width, colour); break;
		}
	}
	// The element's colour comes in only here, over the white segments, and the fixed-size digit
	// is fitted to whatever size dest has.
	render_resample_argb_bitmap_hq(dest, digit, color, false);
}

// Defines one component's draw(). The steps run in the order listed and later shapes overwrite
// earlier ones, so that order is part of the picture. The list is variadic because the commas
// inside the braces would otherwise split it into separate macro arguments.
#define VEXO_LED_DRAW(cls, height, ...) \
	void layout_element::cls::draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) \
	{ \
		static_cast<void>(machine); \
		static_cast<void>(bounds); \
		static constexpr led_step steps[] = { __VA_ARGS__ }; \
		draw_led_digit(dest, color(), height, state, steps, std::size(steps)); \
	}

// Each pair names a shape and the state bit that lights it; the 0 beside SLANT is not used. Here
// the point follows the slant because it lies in columns 250 to 289, which the skew does not carry
// along.
VEXO_LED_DRAW(led7seg_component, DIGIT_BITMAP_HEIGHT,
		{ TOP, 0 }, { UPPER_RIGHT, 1 }, { LOWER_RIGHT, 2 }, { BOTTOM, 3 }, { LOWER_LEFT, 4 }, { UPPER_LEFT, 5 }, { MIDDLE, 6 },
		{ SLANT, 0 }, { DECIMAL_POINT, 7 })

VEXO_LED_DRAW(led8seg_gts1_component, DIGIT_BITMAP_HEIGHT,
		{ TOP, 0 }, { UPPER_RIGHT, 1 }, { LOWER_RIGHT, 2 }, { BOTTOM, 3 }, { LOWER_LEFT, 4 }, { UPPER_LEFT, 5 },
		{ GTS1_MIDDLE_LEFT, 6 }, { GTS1_MIDDLE_RIGHT, 6 }, { GTS1_UPPER_GAP, GAP }, { GTS1_UPPER_STROKE, 7 },
		{ GTS1_LOWER_GAP, GAP }, { GTS1_LOWER_STROKE, 7 }, { SLANT, 0 })

VEXO_LED_DRAW(led14seg_component, DIGIT_BITMAP_HEIGHT,
		{ TOP, 0 }, { UPPER_RIGHT, 1 }, { LOWER_RIGHT, 2 }, { BOTTOM, 3 }, { LOWER_LEFT, 4 }, { UPPER_LEFT, 5 },
		{ MIDDLE_LEFT, 6 }, { MIDDLE_RIGHT, 7 }, { UPPER_CENTRE, 8 }, { LOWER_CENTRE, 9 },
		{ LOWER_LEFT_DIAG, 10 }, { UPPER_LEFT_DIAG, 11 }, { UPPER_RIGHT_DIAG, 12 }, { LOWER_RIGHT_DIAG, 13 }, { SLANT, 0 })

VEXO_LED_DRAW(led16seg_component, DIGIT_BITMAP_HEIGHT,
		{ TOP_LEFT, 0 }, { TOP_RIGHT, 1 }, { UPPER_RIGHT, 2 }, { LOWER_RIGHT, 3 }, { BOTTOM_RIGHT, 4 }, { BOTTOM_LEFT, 5 },
		{ LOWER_LEFT, 6 }, { UPPER_LEFT, 7 }, { MIDDLE_LEFT, 8 }, { MIDDLE_RIGHT, 9 }, { UPPER_CENTRE, 10 }, { LOWER_CENTRE, 11 },
		{ LOWER_LEFT_DIAG, 12 }, { UPPER_LEFT_DIAG, 13 }, { UPPER_RIGHT_DIAG, 14 }, { LOWER_RIGHT_DIAG, 15 }, { SLANT, 0 })

VEXO_LED_DRAW(led14segsc_component, DIGIT_BITMAP_HEIGHT_COMMA,
		{ TOP, 0 }, { UPPER_RIGHT, 1 }, { LOWER_RIGHT, 2 }, { BOTTOM, 3 }, { LOWER_LEFT, 4 }, { UPPER_LEFT, 5 },
		{ MIDDLE_LEFT, 6 }, { MIDDLE_RIGHT, 7 }, { UPPER_CENTRE, 8 }, { LOWER_CENTRE, 9 },
		{ LOWER_LEFT_DIAG, 10 }, { UPPER_LEFT_DIAG, 11 }, { UPPER_RIGHT_DIAG, 12 }, { LOWER_RIGHT_DIAG, 13 }, { SLANT, 0 },
		{ COMMA, 15 }, { DECIMAL_POINT, 14 })

VEXO_LED_DRAW(led16segsc_component, DIGIT_BITMAP_HEIGHT_COMMA,
		{ TOP_LEFT, 0 }, { TOP_RIGHT, 1 }, { UPPER_RIGHT, 2 }, { LOWER_RIGHT, 3 }, { BOTTOM_RIGHT, 4 }, { BOTTOM_LEFT, 5 },
		{ LOWER_LEFT, 6 }, { UPPER_LEFT, 7 }, { MIDDLE_LEFT, 8 }, { MIDDLE_RIGHT, 9 }, { UPPER_CENTRE, 10 }, { LOWER_CENTRE, 11 },
		{ LOWER_LEFT_DIAG, 12 }, { UPPER_LEFT_DIAG, 13 }, { UPPER_RIGHT_DIAG, 14 }, { LOWER_RIGHT_DIAG, 15 },
		{ COMMA, 17 }, { DECIMAL_POINT, 16 }, { SLANT, 0 })

#undef VEXO_LED_DRAW
