// Layout files, groups, views and items: the document syntax with every
// message, group bounds and transforms, layer order, geometry under each
// layer configuration, and item state from outputs and input ports.
#include "layout_rig.h"

#include "ioport_test_support.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layout_test::layout_environment;
using layout_test::layout_rig;
using layout_test::layout_text;

const char *const RECT_ELEMENT = "<element name=\"e\"><rect/></element>";

std::vector<const layout_view::item *> items_of(const layout_view &view)
{
	// The pointers refer to items the view owns, so the layout_file has to outlive the returned
	// vector. Items come in the view's own drawing order, which can differ from the order in the
	// document when layers such as screens and backdrops are mixed.
	std::vector<const layout_view::item *> result;
	for (const layout_view::item &it : view.items())
		result.push_back(&it);
	return result;
}

// Checks the four edges with non-fatal expectations, so one wrong rectangle reports each edge that
// differs. The text in what identifies the rectangle, which matters when the call sits in a loop.
void expect_bounds(const render_bounds &expected, const render_bounds &got, const std::string &what)
{
	EXPECT_FLOAT_EQ(expected.x0, got.x0) << what;
	EXPECT_FLOAT_EQ(expected.y0, got.y0) << what;
	EXPECT_FLOAT_EQ(expected.x1, got.x1) << what;
	EXPECT_FLOAT_EQ(expected.y1, got.y1) << what;
}


//**************************************************************************
//  GROUPS
//**************************************************************************

TEST(LayoutGroup, RepeatedItemsFillThePlacement)
{
	layout_rig rig;
	// The repeat gives x the values 0, 1, 2 and 3, so the group's own extent is the union of four
	// unit squares, 4 wide and 1 high. The view places that group in a space 2 wide, which halves
	// the horizontal scale and leaves the vertical one alone.
	auto const file = rig.load(layout_text(std::string(RECT_ELEMENT) +
			"<group name=\"g\"><repeat count=\"4\"><param name=\"x\" start=\"0\" increment=\"1\"/>"
			"<element ref=\"e\"><bounds x=\"~x~\" y=\"0\" width=\"1\" height=\"1\"/></element></repeat></group>"
			"<view name=\"v\"><group ref=\"g\"><bounds x=\"10\" y=\"0\" width=\"2\" height=\"1\"/></group></view>"));
	ASSERT_EQ(1U, file->views().size());
	auto const items = items_of(file->views().front());
	// Fatal on purpose: the loop below indexes four items.
	ASSERT_EQ(4U, items.size());
	// Item i starts at 10 + i * 2 / 4. Item 3, for example, runs from 11.5 to 12, so the last item
	// ends exactly at the right edge of the placement.
	for (int i = 0; i < 4; ++i)
		expect_bounds({ 10.0f + 0.5f * i, 0.0f, 10.5f + 0.5f * i, 1.0f }, items[i]->rawbounds(), "item " + std::to_string(i));
}

TEST(LayoutGroup, BoundsExplicitEmptyTurnedAndFlipped)
{
	layout_rig rig;
	// Groups are resolved here without building a file. No element e is defined, because group
	// bounds come from the bounds nodes of the items and not from the elements they name. In the
	// first group the item lies at 5 to 6, outside the explicit 0 to 2, so a union would show up
	// at once.
	auto const &doc = rig.document(layout_text(
			"<group name=\"explicit\"><bounds x=\"0\" y=\"0\" width=\"2\" height=\"2\"/><element ref=\"e\"><bounds x=\"5\" y=\"0\" width=\"1\" height=\"1\"/></element></group>"
			"<group name=\"empty\"/>"
			"<group name=\"wide\"><element ref=\"e\"><bounds x=\"3\" y=\"1\" width=\"2\" height=\"1\"/></element></group>"
			"<group name=\"outer\"><group ref=\"wide\"><orientation rotate=\"90\"/></group></group>"));
	layout_group_map groups;
	// The map is filled completely before anything is resolved, since outer finds wide in it by
	// name.
	for (const util::xml::data_node *g = doc.get_first_child()->get_child("group"); g; g = g->get_next_sibling("group"))
		groups.emplace(g->get_attribute_string("name", ""), layout_group(*g));
	layout_environment env(rig.root());
	for (auto &g : groups)
		g.second.resolve_bounds(env, groups);

	expect_bounds({ 0, 0, 2, 2 }, groups.at("explicit").bounds(), "explicit bounds win");
	// A group with no items and no bounds takes the unit square, which leaves later scaling
	// something to divide by.
	expect_bounds({ 0, 0, 1, 1 }, groups.at("empty").bounds(), "empty");
	// The group wide covers x 3 to 5 and y 1 to 2, so it is 2 by 1. Turned by a quarter it is 1 by
	// 2 from the same top left, giving x 3 to 4 and y 1 to 3.
	expect_bounds({ 3, 1, 4, 3 }, groups.at("outer").bounds(), "a turned reference swaps the size");

	// turned in place: the top left stays, width and height swap
	layout_group::transform const turned = groups.at("wide").make_transform(ROT90, identity_transform);
	// Two opposite corners, (3,1) and (5,2), go through the first two rows of the matrix by hand:
	// x' = m00 * x + m01 * y + m02, and likewise for y'. A turn can exchange which corner is left
	// or top, hence the min and max before comparing.
	float const x0 = turned[0][0] * 3 + turned[0][1] * 1 + turned[0][2], x1 = turned[0][0] * 5 + turned[0][1] * 2 + turned[0][2];
	float const y0 = turned[1][0] * 3 + turned[1][1] * 1 + turned[1][2], y1 = turned[1][0] * 5 + turned[1][1] * 2 + turned[1][2];
	expect_bounds({ 3, 1, 4, 3 }, { std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1) }, "turned placement");

	layout_group::transform const flipped = groups.at("empty").make_transform(ORIENTATION_FLIP_X, render_bounds{ 0, 0, 4, 1 });
	// The unit square flipped into a width of 4 maps x to 4 - 4x: the left edge lands on 4 and the
	// right edge on 0. That gives a negative scale and an offset of 4.
	EXPECT_LT(flipped[0][0], 0.0f);
	EXPECT_FLOAT_EQ(4.0f, flipped[0][2]);

	// a zero-width group scales as if it were one unit wide
	layout_group::transform const flat = groups.at("empty").make_transform(ROT0, render_bounds{ 0, 0, 0, 0 });
	// An infinity or NaN in a single coefficient would spread to the bounds of whatever is
	// multiplied through the matrix, so the whole matrix is checked.
	for (const auto &row : flat)
		for (float m : row)
			EXPECT_TRUE(std::isfinite(m));
}

TEST(LayoutGroup, RecursionDepthAndExpansionAreRefused)
{
	layout_rig rig;
	struct row { std::string body, message; };
	// Nests the inner text in the given number of repeats, so it expands count to the power of
	// levels times. Six levels of 100 make 10^12 copies, which could not finish without a limit
	// that stops the expansion early. Thirty-three levels of 1 make a single copy, so that row
	// trips the depth limit alone.
	auto const repeats = [] (int levels, int count, const std::string &inner)
	{
		std::string text;
		for (int i = 0; i < levels; ++i)
			text += "<repeat count=\"" + std::to_string(count) + "\">";
		text += inner;
		for (int i = 0; i < levels; ++i)
			text += "</repeat>";
		return text;
	};
	// each parameter twice as long as the one before
	std::string doubling = "<param name=\"p\" value=\"ab\"/>";
	// The value starts at 2 characters and doubles 20 times, which would end at 2^21. The
	// fifteenth doubling reaches exactly 65536 characters, still allowed, and the sixteenth is the
	// first to go past the limit.
	for (int i = 0; i < 20; ++i)
		doubling += "<param name=\"p\" value=\"~p~~p~\"/>";
	// Recursion messages list the chain of group names from the outermost to the one met again.
	// The expansion limit also applies to repeats that hold parameters or nothing at all, since
	// going round them costs time even when no item results.
	row const rows[] =
	{
		{ "<group name=\"g\"><group ref=\"g\"/></group><view name=\"v\"><group ref=\"g\"/></view>", "recursively nested groups  g g" },
		{ "<group name=\"a\"><group ref=\"b\"/></group><group name=\"b\"><group ref=\"a\"/></group><view name=\"v\"><group ref=\"a\"/></view>",
				"recursively nested groups  a b a" },
		// with bounds the bounds never recurse, but placing the items would
		{ std::string(RECT_ELEMENT) + "<group name=\"g\"><element ref=\"e\"/><group ref=\"g\"><bounds x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></group></group>"
				"<view name=\"v\"><group ref=\"g\"/></view>", "recursively nested groups  g g" },
		{ std::string(RECT_ELEMENT) + "<view name=\"v\">" + repeats(33, 1, "<element ref=\"e\"/>") + "</view>",
				"groups and repeats nested more than 32 deep" },
		{ std::string(RECT_ELEMENT) + "<view name=\"v\">" + repeats(6, 100, "<element ref=\"e\"/>") + "</view>",
				"layout expands to more than 500000 items" },
		{ std::string(RECT_ELEMENT) + "<group name=\"g\">" + repeats(6, 100, "<element ref=\"e\"/>") + "</group><view name=\"v\"><group ref=\"g\"/></view>",
				"layout expands to more than 500000 items" },
		{ repeats(6, 100, "<param name=\"p\" value=\"1\"/>"), "layout expands to more than 500000 items" },
		{ "<repeat count=\"2000000000\"/>", "layout expands to more than 500000 items" },
		{ doubling, "attribute text expands to more than 65536 characters" },
	};
	// A document that loads gives an empty error text, so a refusal that stops working shows up as
	// a failed comparison. The body is cut to 200 characters in the failure message because some
	// rows are long.
	for (const row &r : rows)
		// the body is the file's third line, where the last node read lies
		EXPECT_EQ("Error parsing XML layout at line 3: " + r.message, rig.load_error(layout_text(r.body))) << r.body.substr(0, 200);
}


//**************************************************************************
//  FILES AND VIEWS
//**************************************************************************

struct fixture
{
	// Printed with a failed expectation, to tell which row of the table it came from.
	const char *name;
	std::string text;
	std::string message;    // the fatal error's text, or empty
	// Each row fills either message or warning and leaves the other empty. A syntax or reference
	// error refuses the whole file, whereas a screen that cannot be found drops just its view and
	// the load goes on.
	std::string warning;    // what the warning channel got
};

// The order of the rows matters: the test below picks the "screen tag" row by its index, 19, so a
// row inserted ahead of it shifts that index.
std::vector<fixture> syntax_fixtures()
{
	std::string const e = RECT_ELEMENT;
	// Puts the items in a view after the definition of e, so a message about the items is not
	// masked by a missing element.
	auto const view = [&e] (const std::string &items) { return layout_text(e + "<view name=\"v\">" + items + "</view>"); };
	// with the line of the node read last when there is one: the body is line 3
	std::string const unplaced = "Error parsing XML layout: ";
	std::string const error = "Error parsing XML layout at line 3: ";
	return {
		{ "no root", "<?xml version=\"1.0\"?>\n<other version=\"2\"/>\n", unplaced + "missing vexolayout node", "" },
		{ "version 1", "<?xml version=\"1.0\"?>\n<vexolayout version=\"1\"/>\n", unplaced + "unsupported version 1", "" },
		{ "no version", "<?xml version=\"1.0\"?>\n<vexolayout/>\n", unplaced + "unsupported version 0", "" },
		{ "element name", layout_text("<element><rect/></element>"), error + "element lacks name attribute", "" },
		{ "element twice", layout_text(e + e), error + "duplicate element name e", "" },
		{ "group name", layout_text("<group/>"), error + "group lacks name attribute", "" },
		{ "group twice", layout_text("<group name=\"g\"/><group name=\"g\"/>"), error + "duplicate group name g", "" },
		{ "repeat count", layout_text("<repeat count=\"0\"/>"), error + "repeat must have positive integer count attribute", "" },
		{ "layout item", layout_text("<sprite/>"), error + "unknown layout item sprite", "" },
		{ "view in repeat", layout_text("<repeat count=\"1\"><view name=\"v\"/></repeat>"), error + "unknown layout item view", "" },
		{ "view name", layout_text("<view/>"), error + "view must have name attribute", "" },
		{ "view item", view("<sprite/>"), error + "unknown view item sprite", "" },
		{ "group ref", view("<group/>"), error + "nested group must have ref attribute", "" },
		{ "group missing", view("<group ref=\"nothere\"/>"), error + "unable to find group nothere", "" },
		{ "element missing", view("<element ref=\"nothere\"/>"), error + "unable to find element nothere", "" },
		{ "blend", view("<element ref=\"e\" blend=\"mix\"/>"), error + "unknown blend mode mix", "" },
		{ "no element", view("<bezel/>"), error + "item of type bezel require an element tag", "" },
		{ "component", layout_text("<element name=\"r\"><rectangle/></element>"), error + "unknown element component rectangle", "" },
		{ "group element", layout_text("<group name=\"g\"><sprite/></group><view name=\"v\"><group ref=\"g\"/></view>"), error + "unknown group element sprite", "" },
		{ "screen tag", layout_text("<view name=\"bad\"><screen tag=\"nothere\"/></view><view name=\"good\"><screen index=\"1\"/></view>"), "",
				"Error instantiating layout view bad: invalid screen tag 'nothere'\n" },
		{ "screen index", layout_text("<view name=\"bad\"><screen index=\"2\"/></view>"), "", "Error instantiating layout view bad: invalid screen index 2\n" },
		{ "root as screen", layout_text("<view name=\"bad\"><screen tag=\"\"/></view>"), "", "Error instantiating layout view bad: invalid screen tag ''\n" },
	};
}

TEST(LayoutFile, EverySyntaxAndReferenceMessage)
{
	layout_rig rig;
	vexo_test::temp_dir dir("layout");
	// The xmllint pass is optional here. It confirms that a fixture is well-formed XML, so that
	// the refusal comes from the layout rules. A malformed one would make the rig throw a
	// runtime_error, which load_error does not catch.
	bool const lint = vexo_test::have_command("xmllint");
	for (const fixture &f : syntax_fixtures())
	{
		if (lint)
		{
			std::string const path = dir.write("fixture.xml", f.text);
			EXPECT_TRUE(vexo_test::run("xmllint --noout " + vexo_test::quote(path) + " 2>&1").ok()) << f.name;
		}
		// A fresh capture for each fixture keeps the warnings of one row out of the next. The load
		// has to run before the captured text is read.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		EXPECT_EQ(f.message, rig.load_error(f.text)) << f.name;
		EXPECT_EQ(f.warning, capture.text(OSD_OUTPUT_CHANNEL_WARNING)) << f.name;
	}

	// the views after a dropped one are still built
	auto const file = rig.load(syntax_fixtures()[19].text);
	// Row 19 holds the views bad and good. Just the second survives, and its screen index 1 counts
	// from zero, so it shows the screen second.
	ASSERT_EQ(1U, file->views().size());
	EXPECT_EQ("good", file->views().front().name());
	EXPECT_EQ(&rig.device("second"), file->views().front().items().front().screen());
}

TEST(LayoutFile, LayersBlendsArtAndInputShift)
{
	layout_rig rig;
	std::string const e = RECT_ELEMENT;
	auto const two_backdrops = rig.load(layout_text(e + "<view name=\"v\"><screen index=\"0\"/><screen index=\"1\" blend=\"alpha\"/>"
			"<backdrop element=\"e\"/><backdrop element=\"e\" blend=\"none\"/><bezel element=\"e\"/></view>"));
	std::vector<int> blends;
	for (const layout_view::item &it : two_backdrops->views().front().items())
		blends.push_back(it.blend_mode());
	// Without an overlay the backdrops come first although the document has the screens ahead of
	// them. The screen with no blend attribute gets add, while the explicit alpha on the other
	// screen and the explicit none on the second backdrop are kept.
	EXPECT_EQ((std::vector<int>{ BLENDMODE_ALPHA, BLENDMODE_NONE, BLENDMODE_ADD, BLENDMODE_ALPHA, BLENDMODE_ALPHA }), blends);

	auto const with_overlay = rig.load(layout_text(e + "<view name=\"v\"><backdrop element=\"e\" blend=\"none\"/><overlay element=\"e\"/>"
			"<marquee element=\"e\"/><screen index=\"0\"/><cpanel element=\"e\"/></view>"));
	blends.clear();
	for (const layout_view::item &it : with_overlay->views().front().items())
		blends.push_back(it.blend_mode());
	// An overlay changes the order: the screen now comes first with its blend mode left at -1, and
	// the overlay multiplies it. The backdrop asks for none, yet that mode does not appear in the
	// result.
	EXPECT_EQ((std::vector<int>{ -1, BLENDMODE_RGB_MULTIPLY, BLENDMODE_ADD, BLENDMODE_ALPHA, BLENDMODE_ALPHA }), blends);
	EXPECT_EQ(&rig.device("screen"), with_overlay->views().front().items().front().screen());

	auto const shifts = rig.load(layout_text(e + "<view name=\"screens\"><screen index=\"0\"/></view><view name=\"v\">"
			"<element ref=\"e\" inputtag=\"IN\" inputmask=\"48\"/><element ref=\"e\" inputmask=\"0\"/><element ref=\"e\" inputmask=\"1\"/>"
			"<element ref=\"e\" name=\"\"/></view>"));
	EXPECT_FALSE(shifts->views().front().has_art());
	auto const items = items_of(shifts->views().back());
	EXPECT_TRUE(shifts->views().back().has_art());
	// The shift is the position of the lowest set bit of the mask: 48 is 0x30, so 4. A mask of 0
	// has no set bit and gives 0, the same as a mask of 1.
	EXPECT_EQ(4, items[0]->input_shift());
	EXPECT_EQ(":IN", items[0]->input_tag());
	EXPECT_EQ(0, items[1]->input_shift());
	EXPECT_EQ(0, items[2]->input_shift());
	// An empty name attribute counts as no name, so the item is not tied to an output.
	EXPECT_FALSE(items[3]->has_output());

	// a device's own layout names its views after the device
	layout_file const own(rig.device("second"), rig.document(layout_text("<view name=\"v\"><screen tag=\"\"/></view>")), nullptr);
	// The empty screen tag is relative to the device that owns the layout, here the screen second
	// itself, so the view is kept. The same tag in a layout owned by the root is refused, as the
	// "root as screen" fixture shows.
	EXPECT_EQ("second v", own.views().front().name());
}


//**************************************************************************
//  RUN TIME
//**************************************************************************

TEST(LayoutView, GeometryAspectAndZoom)
{
	layout_rig rig;
	std::string const e = RECT_ELEMENT;
	auto const file = rig.load(layout_text(e +
			"<view name=\"plain\"><element ref=\"e\"><bounds x=\"0\" y=\"0\" width=\"2\" height=\"3\"/></element>"
			"<element ref=\"e\"><bounds x=\"2\" y=\"0\" width=\"2\" height=\"3\"/></element></view>"
			"<view name=\"explicit\"><bounds left=\"0\" top=\"0\" right=\"8\" bottom=\"3\"/><element ref=\"e\"><bounds x=\"2\" y=\"0\" width=\"2\" height=\"3\"/></element></view>"
			"<view name=\"zoom\"><element ref=\"e\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"2\"/></element>"
			"<screen index=\"0\"><bounds x=\"1\" y=\"0\" width=\"2\" height=\"2\"/></screen><screen index=\"0\"><bounds x=\"1\" y=\"0\" width=\"2\" height=\"2\"/></screen></view>"
			"<view name=\"empty\"/>"));
	// Views are taken in document order, and the references stay good as long as file lives.
	auto view = file->views().begin();
	layout_view &plain = *view++;
	layout_view &expl = *view++;
	layout_view &zoom = *view++;
	layout_view &empty = *view++;

	// Read before any recompute call, so construction has already laid the view out. The two items
	// together cover 4 by 3.
	EXPECT_FLOAT_EQ(4.0f / 3.0f, plain.effective_aspect());
	expect_bounds({ 0.5f, 0.0f, 1.0f, 1.0f }, items_of(plain)[1]->bounds(), "plain");
	plain.recompute(LAYER_CONFIG_ZOOM_TO_SCREEN);
	EXPECT_FLOAT_EQ(4.0f / 3.0f, plain.effective_aspect()) << "no screens: no zoom";
	expect_bounds({ 0.5f, 0.0f, 1.0f, 1.0f }, items_of(plain)[1]->bounds(), "plain zoomed");

	// The explicit bounds of 8 by 3 replace the item's own extent, so an item at x 2 to 4 lies at
	// 0.25 to 0.5 of the view.
	EXPECT_FLOAT_EQ(8.0f / 3.0f, expl.effective_aspect());
	expect_bounds({ 0.25f, 0.0f, 0.5f, 1.0f }, items_of(expl)[0]->bounds(), "explicit");

	// The count is of screen items and not of distinct devices: the same screen is placed twice.
	EXPECT_EQ(2U, zoom.screen_count());
	EXPECT_TRUE(zoom.has_screen(rig.device("screen")));
	EXPECT_FALSE(zoom.has_screen(rig.device("second")));
	zoom.recompute(LAYER_CONFIG_ZOOM_TO_SCREEN);
	EXPECT_FLOAT_EQ(1.0f, zoom.screen_aspect());
	// Zooming makes the screen, x 1 to 3, the unit square. The element behind it, x 0 to 4, maps
	// to (0 - 1) / 2 = -0.5 and (4 - 1) / 2 = 1.5, so it reaches past both sides.
	expect_bounds({ -0.5f, 0.0f, 1.5f, 1.0f }, items_of(zoom)[0]->bounds(), "the view around its zoomed screen");
	expect_bounds({ 0.0f, 0.0f, 1.0f, 1.0f }, items_of(zoom)[1]->bounds(), "the zoomed screen");
	// Recomputing must not add the screens to the count a second time.
	EXPECT_EQ(2U, zoom.screen_count());

	// nothing at all: the zero extent divides as one
	EXPECT_TRUE(std::isfinite(empty.effective_aspect()));
}

TEST(LayoutView, ItemStateFromOutputsAndPorts)
{
	layout_rig rig([] (machine_config &config, device_t &root)
	{
		layout_test::two_screens(config, root);
		static_cast<emu_test::port_device &>(config.device_add("ports", emu_test::TEST_PORT_DEVICE, 0)).set_ports([] (ioport_configurer &ports)
		{
			// The two masks do not overlap, and with nothing pressed the port reads 0x25 | 0x10 =
			// 0x35. The button's default is its set bit, so raw and non-raw items see different
			// states.
			ports.port_alloc("IN").field_alloc(IPT_DIPSWITCH, 0x25, 0x2f).field_alloc(IPT_BUTTON1, 0x10, 0x10);
		});
	});
	emu_test::open_ports(rig.machine());
	std::string const e = "<element name=\"e\" defstate=\"1\"><rect/></element><element name=\"plain\"><rect/></element>";
	auto const file = rig.load(layout_text(e + "<view name=\"v\">"
			"<element ref=\"plain\" inputtag=\"ports:IN\" inputmask=\"16\" inputraw=\"1\"/>"
			"<element ref=\"plain\" inputtag=\"ports:IN\" inputmask=\"16\"/>"
			"<element ref=\"plain\" inputtag=\"ports:IN\" inputmask=\"0x20\"/>"
			"<element ref=\"e\" name=\"lamp\" inputtag=\"ports:IN\" inputmask=\"16\" inputraw=\"1\"/>"
			"<element ref=\"plain\" inputtag=\"nothere\" inputmask=\"16\"/></view>"));
	layout_view &view = file->views().front();
	auto const items = items_of(view);
	EXPECT_EQ(0, items[3]->state()) << "an output not bound yet";

	int notified = 0;
	// Registered ahead of resolve_tags, so that the change to the default state is counted.
	rig.machine().output().set_notifier("lamp", [] (const char *, s32, void *param) { ++*static_cast<int *>(param); }, &notified);
	view.resolve_tags();
	EXPECT_EQ(1, items[0]->state()) << "(0x35 & 16) >> 4";
	// Without inputraw the state says whether the masked bits differ from the field's default, so
	// a set bit can still give 0.
	EXPECT_EQ(0, items[1]->state()) << "bit 4 at its default";
	EXPECT_EQ(0, items[2]->state()) << "bit 5 is the switch field's, at its default";
	EXPECT_EQ(1, items[3]->state()) << "the element's default state, from the output";
	EXPECT_EQ(1, notified);
	EXPECT_EQ(0, items[4]->state());
	// A tag that matches no port leaves the item without one and its state at 0, with no error.
	EXPECT_EQ(nullptr, items[4]->input_port());

	rig.machine().output().set_value("lamp", 7);
	EXPECT_EQ(7, items[3]->state()) << "the output beats the port";
	// Resolving again puts the output back to the element's default state, which counts as one
	// more change.
	view.resolve_tags();
	EXPECT_EQ(3, notified) << "the change to 7, then back to 1";
	EXPECT_EQ(nullptr, items[0]->screen_container(rig.machine()));
}

} // anonymous namespace
