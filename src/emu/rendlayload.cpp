// Layout loading of the render targets: the views generated for the
// machine's screens.
#include "rendlayload.h"

#include "emucore.h"
#include "render.h"
#include "screen.h"

#include "strformat.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

namespace emu::render::detail {

// Builds an XML layout in memory from the aspect ratios of the machine's screens. The constructor
// here reduces each screen to a physical and a pixel ratio, both as seen after rotation.
// make_screen_views() creates the document and passes its layout node, with the screen list, to a
// view_builder that appends the views. Single views measure in whole aspect units, tiled views in
// scales whose longer side is 1. The builder keeps references to the node and the list, so both
// must outlive it.
screen_aspect_info::screen_aspect_info(screen_device &screen)
	: device(screen)
	, rotated((screen.orientation() & ORIENTATION_SWAP_XY) != 0)
{
	std::tie(physical_x, physical_y) = screen.physical_aspect();
	native_x = unsigned(screen.visible_area().width());
	native_y = unsigned(screen.visible_area().height());
	// The divisor is 0 only when both sides are 0, and then the division is skipped. A visible
	// area of 320 by 240 has divisor 80 and becomes 4:3.
	if (unsigned const divisor = std::gcd(native_x, native_y))
	{
		native_x /= divisor;
		native_y /= divisor;
	}
	// Both pairs are swapped, so that a 4:3 screen turned on its side is laid out as 3:4.
	if (rotated)
	{
		std::swap(physical_x, physical_y);
		std::swap(native_x, native_y);
	}
}

namespace {

// the "×" of the grid titles
#define LAYOUT_TIMES "\xc3\x97"

util::xml::data_node &add_node(util::xml::data_node &parent, const char *name)
{
	util::xml::data_node *const node = parent.add_child(name, nullptr);
	if (!node)
		throw emu_fatalerror("Couldn't create XML node??");
	return *node;
}

// The overloads pick the attribute's type from the argument. A double or an unsigned would be
// ambiguous between them, so callers cast to int or float first.
void set_coordinate(util::xml::data_node &node, const char *name, int value) { node.set_attribute_int(name, value); }
void set_coordinate(util::xml::data_node &node, const char *name, float value) { node.set_attribute_float(name, value); }

// integer coordinates are written as integers, fractional ones in six decimals
template <typename X, typename Y, typename W, typename H>
util::xml::data_node &add_screen(util::xml::data_node &view, unsigned index, X x, Y y, W width, H height)
{
	util::xml::data_node &screen = add_node(view, "screen");
	screen.set_attribute_int("index", int(index));
	util::xml::data_node &bounds = add_node(screen, "bounds");
	set_coordinate(bounds, "x", x);
	set_coordinate(bounds, "y", y);
	set_coordinate(bounds, "width", width);
	set_coordinate(bounds, "height", height);
	// Returned so that the caller can still add children, as turn_upside_down() does.
	return screen;
}

void turn_upside_down(util::xml::data_node &screen)
{
	add_node(screen, "orientation").set_attribute_int("rotate", 180);
}

class view_builder
{
public:
	view_builder(util::xml::data_node &layout, const std::vector<screen_aspect_info> &screens) : m_layout(layout), m_screens(screens) { }

	util::xml::data_node &add_view(const std::string &title)
	{
		util::xml::data_node &view = add_node(m_layout, "view");
		view.set_attribute("name", util::xml::normalize_string(title.c_str()));
		return view;
	}

	void add_single_views();
	void add_tiled_views();

private:
	struct scale
	{
		float x, y;
	};

	// the screen index that a cell shows, n or above for none
	template <typename Arrangement>
	void add_arranged_view(const std::string &title, unsigned columns, bool gapless, Arrangement &&arrange);
	template <typename Arrangement>
	void add_arranged_pair(const std::string &title, unsigned columns, Arrangement &&arrange)
	{
		// The arrangement is passed as an lvalue both times, because the second view needs it
		// again.
		add_arranged_view(title, columns, false, arrange);
		add_arranged_view(title + " (Gapless)", columns, true, arrange);
	}

	util::xml::data_node &m_layout;
	const std::vector<screen_aspect_info> &m_screens;
	// Indexed like m_screens; add_tiled_views() must fill it before add_arranged_view() reads it.
	std::vector<scale> m_scales;
};

void view_builder::add_single_views()
{
	for (unsigned i = 0; i < m_screens.size(); ++i)
	{
		const screen_aspect_info &info = m_screens[i];
		util::xml::data_node &view = add_view(util::string_format("Screen %1$u Standard (%2$u:%3$u)", i, info.physical_x, info.physical_y));
		add_screen(view, i, 0, 0, int(info.physical_x), int(info.physical_y));
	}
	for (unsigned i = 0; i < m_screens.size(); ++i)
	{
		const screen_aspect_info &info = m_screens[i];
		if (info.square_pixels())
			continue;
		util::xml::data_node &view = add_view(util::string_format("Screen %1$u Pixel Aspect (%2$u:%3$u)", i, info.native_x, info.native_y));
		add_screen(view, i, 0, 0, int(info.native_x), int(info.native_y));
	}
	if (m_screens.size() != 1)
		return;

	// the mirrored copy sits above, 1% of the smaller side away
	const screen_aspect_info &info = m_screens[0];
	int const width = int(info.physical_x);
	int const height = int(info.physical_y);
	util::xml::data_node &view = add_view("Cocktail");
	// For a 4:3 screen y is -0.03 - 3 = -3.03, so the copy spans -3.03 to -0.03 and the upright
	// screen starts at 0.
	float const y = float(-0.01 * double(std::min(info.physical_x, info.physical_y)) - double(info.physical_y));
	turn_upside_down(add_screen(view, 0, 0, y, width, height));
	add_screen(view, 0, 0, 0, width, height);
}

void view_builder::add_tiled_views()
{
	unsigned const count = unsigned(m_screens.size());
	m_scales.clear();
	// The longer side becomes 1, which gives screens of different shapes a common size: 4:3 turns
	// into 1 by 0.75, and 3:4 into 0.75 by 1.
	for (const screen_aspect_info &info : m_screens)
	{
		if (info.physical_x == info.physical_y)
			m_scales.push_back(scale{ 1.0f, 1.0f });
		else if (info.physical_x > info.physical_y)
			m_scales.push_back(scale{ 1.0f, float(info.physical_y) / float(info.physical_x) });
		else
			m_scales.push_back(scale{ float(info.physical_x) / float(info.physical_y), 1.0f });
	}

	add_arranged_pair("Left-to-Right", count, [] (unsigned column, unsigned) { return column; });
	add_arranged_pair("Top-to-Bottom", 1, [] (unsigned, unsigned row) { return row; });

	if (count == 2)
	{
		// Here both screens get width 1, unlike in m_scales, so a height is simply y over x and
		// exceeds 1 for an upright screen.
		float const h0 = float(m_screens[0].physical_y) / float(m_screens[0].physical_x);
		float const h1 = float(m_screens[1].physical_y) / float(m_screens[1].physical_x);
		// min(h, 1) is a screen's shorter side at width 1, and the larger of the two sets the gap.
		// Heights of 0.75 and 1.333 give 1, so screen 1 starts at about -1.343.
		float const gap = std::max(std::min(h0, 1.0f), std::min(h1, 1.0f));
		util::xml::data_node &view = add_view("Cocktail");
		turn_upside_down(add_screen(view, 1, 0, float(double(gap) * -0.01 - double(h1)), 1, h1));
		add_screen(view, 0, 0, 0, 1, h0);
	}

	// Tries grids with a growing short side; majdim is the count divided by it, rounded up. The
	// loop ends once the long side would be the shorter one, so two screens get no grid: majdim is
	// 1 at the first step.
	for (unsigned mindim = 2; ; ++mindim)
	{
		unsigned const majdim = (count + mindim - 1) / mindim;
		if (majdim < mindim)
			break;
		unsigned const remainder = count % majdim;
		// Skips grids whose last line would be less than about half full. Seven screens pass as 4
		// by 2, with 3 left over, but not as 3 by 3, where 1 is left over and 2 are needed.
		if (remainder && (remainder < ((majdim + 1) / 2)))
			continue;
		add_arranged_pair(util::string_format("%1$u" LAYOUT_TIMES "%2$u Left-to-Right, Top-to-Bottom", majdim, mindim), majdim,
				[majdim] (unsigned column, unsigned row) { return column + (row * majdim); });
		// Here the columns are filled first. Five screens in 2 columns of 3 rows put 0, 1, 2 in
		// the first column and 3, 4 in the second; the last cell yields 5 and stays empty.
		add_arranged_pair(util::string_format("%1$u" LAYOUT_TIMES "%2$u Top-to-Bottom, Left-to-Right", mindim, majdim), mindim,
				[majdim] (unsigned column, unsigned row) { return (column * majdim) + row; });
	}
}

template <typename Arrangement>
void view_builder::add_arranged_view(const std::string &title, unsigned columns, bool gapless, Arrangement &&arrange)
{
	unsigned const count = unsigned(m_screens.size());
	unsigned const rows = (count + columns - 1) / columns;

	// The first pass finds the widest screen of each column and the tallest of each row; positions
	// depend on these, so nothing can be placed before it is done.
	std::vector<float> widths(columns, 0.0f);
	std::vector<float> heights(rows, 0.0f);
	for (unsigned row = 0; row < rows; ++row)
	{
		for (unsigned column = 0; column < columns; ++column)
		{
			unsigned const index = arrange(column, row);
			if (index < count)
			{
				widths[column] = std::max(widths[column], m_scales[index].x);
				heights[row] = std::max(heights[row], m_scales[index].y);
			}
		}
	}
	// Dereferencing the maximum needs at least one column and one row, hence at least one screen.
	float const widest = *std::max_element(widths.begin(), widths.end());
	float const tallest = *std::max_element(heights.begin(), heights.end());
	float const gap = gapless ? 0.0f : (0.01f * std::min(widest, tallest));

	// each screen centred in its cell; an empty cell still takes its room
	util::xml::data_node &view = add_view(title);
	float ypos = 0.0f;
	for (unsigned row = 0; row < rows; ++row)
	{
		float xpos = 0.0f;
		for (unsigned column = 0; column < columns; ++column)
		{
			unsigned const index = arrange(column, row);
			if (index < count)
			{
				const scale &s = m_scales[index];
				// Half of the spare room goes before the screen: one 0.75 wide in a column 1 wide
				// is shifted by 0.125.
				add_screen(view, index, xpos + ((widths[column] - s.x) * 0.5f), ypos + ((heights[row] - s.y) * 0.5f), s.x, s.y);
			}
			xpos += widths[column] + gap;
		}
		ypos += heights[row] + gap;
	}
}

} // anonymous namespace

util::xml::file::ptr make_screen_views(const std::vector<screen_aspect_info> &screens, bool all_shown)
{
	util::xml::file::ptr root = util::xml::file::create();
	if (!root)
		throw emu_fatalerror("Couldn't create XML document??");
	// The nodes belong to the tree under root, so this reference is good only while root lives.
	util::xml::data_node &layout = add_node(*root, "vexolayout");
	layout.set_attribute_int("version", 2);

	view_builder builder(layout, screens);
	builder.add_single_views();
	// Two screens get tiled views only when all_shown is false; three or more get them regardless,
	// and one screen never does.
	if ((screens.size() >= 3) || ((screens.size() == 2) && !all_shown))
		builder.add_tiled_views();
	return root;
}

} // namespace emu::render::detail
