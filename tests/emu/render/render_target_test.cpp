// Render targets: the size of a view inside a surface, the view a target
// starts with and its saved settings, hit testing, and the primitive lists of
// a frame, drawn by the software renderer to prove the clear quads.
#include "video_rig.h"

#include "render/layout.h"
#include "render/render.h"
#include "render/rendersw.h"
#include "video/screen.h"

#include "machine/emuopts.h"
#include "xmlfile.h"

#include "corefile.h"
#include "png.h"

#include "fatal_error_capture.h"
#include "machine_access.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using emu_test::video_rig;
using xrgb = software_renderer<u32, 0, 0, 0, 16, 8, 0, false, false>;

void one_screen(machine_config &config, device_t &)
{
	emu_test::add_screen(config, "screen", 400, 300, rectangle(0, 319, 0, 239), ATTOSECONDS_PER_SECOND / 60);
}

void two_screens(machine_config &config, device_t &)
{
	emu_test::add_screen(config, "left", 400, 300, rectangle(0, 319, 0, 239), ATTOSECONDS_PER_SECOND / 60);
	emu_test::add_screen(config, "right", 400, 300, rectangle(0, 319, 0, 239), ATTOSECONDS_PER_SECOND / 60);
}

// one 4:3 view of screen 0, as a system's own artwork would place it
constexpr const char *GAME_VIEW = "<view name=\"Game\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></screen></view>";

// A started machine making targets over layout documents given as text,
// each alone in its target (no generated views).
class target_rig
{
public:
	explicit target_rig(emu_test::config_function configure) : m_rig(std::move(configure)) { m_rig.start(); }

	video_rig &rig() { return m_rig; }
	running_machine &machine() { return m_rig.machine(); }
	render_manager &render() { return machine().render(); }
	void set_option(const char *name, const char *value) { m_rig.set_option(name, value); }

	// the document holds an element "lamp", an opaque orange rectangle, before the views
	render_target &target(const std::string &views, u32 flags = 0)
	{
		std::string const text = "<vexolayout version=\"2\"><element name=\"lamp\"><rect><color red=\"1\" green=\"0.5\" blue=\"0\"/></rect></element>"
				+ views + "</vexolayout>";
		m_docs.push_back(util::xml::file::string_read(text.c_str(), nullptr));
		if (!m_docs.back())
			throw std::runtime_error("test layout is not well-formed XML: " + text);
		render_target &target = *render().target_alloc(m_docs.back().get(), flags | RENDER_CREATE_SINGLE_FILE);
		target.resolve_tags();
		return target;
	}

private:
	video_rig m_rig;
	std::vector<util::xml::file::ptr> m_docs;
};

std::vector<const render_primitive *> primitives(const render_primitive_list &list)
{
	std::vector<const render_primitive *> result;
	for (const render_primitive *prim = list.first(); prim; prim = prim->next())
		result.push_back(prim);
	return result;
}

std::string bounds_text(const render_bounds &b)
{
	return std::to_string(int(b.x0)) + "," + std::to_string(int(b.y0)) + "-" + std::to_string(int(b.x1)) + "," + std::to_string(int(b.y1));
}

bool is_black_clear(const render_primitive &prim)
{
	return (prim.type == render_primitive::QUAD) && !prim.texture.base && (prim.flags == PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA))
			&& (prim.color.a == 1.0f) && (prim.color.r == 0.0f) && (prim.color.g == 0.0f) && (prim.color.b == 0.0f);
}

// the frame drawn over whatever the surface holds, as a renderer that never clears it
void draw(render_target &target, bitmap_rgb32 &surface)
{
	target.set_bounds(surface.width(), surface.height(), 1.0f);
	render_primitive_list &list = target.get_primitives();
	list.acquire_lock();
	xrgb::draw_primitive_list(list, &surface.pix(0), u32(surface.width()), u32(surface.height()), u32(surface.rowpixels()));
	list.release_lock();
}

// random noise, or black
void fill(bitmap_rgb32 &bitmap, bool noise)
{
	std::mt19937 random(12345);
	for (s32 y = 0; y < bitmap.height(); ++y)
		for (s32 x = 0; x < bitmap.width(); ++x)
			bitmap.pix(y, x) = noise ? (u32(random()) | 0xff000000) : 0xff000000;
}

bool same_pixels(const bitmap_rgb32 &a, const bitmap_rgb32 &b)
{
	for (s32 y = 0; y < a.height(); ++y)
		for (s32 x = 0; x < a.width(); ++x)
			if ((a.pix(y, x) & 0xffffff) != (b.pix(y, x) & 0xffffff))
				return false;
	return true;
}

// the screen's container showing one opaque rgb32 picture over the whole screen
class screen_picture
{
public:
	screen_picture(render_manager &manager, screen_device &screen) : m_manager(manager), m_container(*screen.container()), m_bitmap(320, 240)
	{
		for (s32 y = 0; y < 240; ++y)
			for (s32 x = 0; x < 320; ++x)
				m_bitmap.pix(y, x) = u32((x * 0x10305) ^ (y * 0x50301)) & 0xffffff;
		m_texture = manager.texture_alloc();
		m_texture->set_bitmap(m_bitmap, m_bitmap.cliprect(), TEXFORMAT_RGB32);
		m_container.empty();
		m_container.add_quad(0.0f, 0.0f, 1.0f, 1.0f, rgb_t(0xffffffff), m_texture, PRIMFLAG_BLENDMODE(BLENDMODE_ALPHA) | PRIMFLAG_SCREENTEX(1));
	}
	~screen_picture()
	{
		m_container.empty();
		m_manager.texture_free(m_texture);
	}
	screen_picture(const screen_picture &) = delete;
	screen_picture &operator=(const screen_picture &) = delete;

	render_texture &texture() { return *m_texture; }

private:
	render_manager &m_manager;
	render_container &m_container;
	bitmap_rgb32 m_bitmap;
	render_texture *m_texture = nullptr;
};


//**************************************************************************
//  SIZING
//**************************************************************************

TEST(RenderTargetSizing, VisibleAreaOfA43ViewIn1920x1080)
{
	target_rig rig(one_screen);
	struct row
	{
		const char *name;
		std::vector<std::pair<const char *, const char *> > options;
		s32 width, height;
	};
	std::vector<row> const rows =
	{
		{ "fractional", { { OPTION_UNEVENSTRETCH, "1" } }, 1440, 1080 },
		{ "fractional without keeping the aspect", { { OPTION_KEEPASPECT, "0" } }, 1920, 1080 },
		{ "fractional ignores intscalex", { { OPTION_INTSCALEX, "2" } }, 1440, 1080 },
		{ "integer", { { OPTION_UNEVENSTRETCH, "0" } }, 1280, 960 },
		{ "integer with overscan", { { OPTION_UNEVENSTRETCH, "0" }, { OPTION_INTOVERSCAN, "1" } }, 1600, 1200 },
		{ "integer with intscalex 2", { { OPTION_UNEVENSTRETCH, "0" }, { OPTION_INTSCALEX, "2" } }, 640, 960 },
		{ "fractional x with intscalex 2", { { OPTION_UNEVENSTRETCH, "0" }, { OPTION_UNEVENSTRETCHX, "1" }, { OPTION_INTSCALEX, "2" } }, 640, 960 },
		{ "fractional x", { { OPTION_UNEVENSTRETCH, "0" }, { OPTION_UNEVENSTRETCHX, "1" } }, 1280, 960 },
		{ "fractional y", { { OPTION_UNEVENSTRETCH, "0" }, { OPTION_UNEVENSTRETCHY, "1" } }, 1280, 1080 },
	};
	for (const row &r : rows)
	{
		// the defaults again, then the row's own
		for (const auto &[name, value] : { std::pair(OPTION_UNEVENSTRETCH, "1"), std::pair(OPTION_KEEPASPECT, "1"), std::pair(OPTION_UNEVENSTRETCHX, "0"),
				std::pair(OPTION_UNEVENSTRETCHY, "0"), std::pair(OPTION_INTOVERSCAN, "0"), std::pair(OPTION_INTSCALEX, "0") })
			rig.set_option(name, value);
		for (const auto &[name, value] : r.options)
			rig.set_option(name, value);
		render_target &target = rig.target(GAME_VIEW);
		s32 width = 0, height = 0;
		target.compute_visible_area(1920, 1080, 1.0f, ROT0, width, height);
		EXPECT_EQ(r.width, width) << r.name;
		EXPECT_EQ(r.height, height) << r.name;
		rig.render().target_free(&target);
	}
}

TEST(RenderTargetSizing, MinimumSizes)
{
	target_rig rig(one_screen);
	s32 width = 0, height = 0;
	render_target &game = rig.target(GAME_VIEW);
	game.compute_minimum_size(width, height);
	EXPECT_EQ(320, width);
	EXPECT_EQ(240, height);

	// the screen in a quarter of the view needs twice the pixels each way
	render_target &quarter = rig.target("<view name=\"Quarter\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></screen>"
			"<element ref=\"lamp\"><bounds x=\"4\" y=\"3\" width=\"4\" height=\"3\"/></element></view>");
	quarter.compute_minimum_size(width, height);
	EXPECT_EQ(640, width);
	EXPECT_EQ(480, height);

	render_target &screenless = rig.target("<view name=\"Lamp\"><element ref=\"lamp\"><bounds x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></element></view>");
	screenless.compute_minimum_size(width, height);
	EXPECT_EQ(640, width);
	EXPECT_EQ(480, height);

	render_target &viewless = rig.target("");
	EXPECT_EQ(nullptr, viewless.current_view());
	EXPECT_EQ("Mandatory artwork is missing", vexo_test::fatal_text([&] { viewless.compute_minimum_size(width, height); }));

	// while the machine exits every target answers 640 x 480, even one without a view
	emu_test::machine_access::set_phase(rig.machine(), machine_phase::EXIT);
	for (render_target *target : { &game, &viewless })
	{
		target->compute_minimum_size(width, height);
		EXPECT_EQ(640, width);
		EXPECT_EQ(480, height);
	}
	emu_test::machine_access::set_phase(rig.machine(), machine_phase::RUNNING);
}

TEST(RenderTargetSizing, BoundsBeforeAndAfterSetBounds)
{
	target_rig rig(one_screen);
	render_target &target = rig.target(GAME_VIEW);
	EXPECT_EQ(640, target.width());
	EXPECT_EQ(480, target.height());
	EXPECT_EQ(0.0f, target.pixel_aspect());
	target.set_bounds(800, 600, 0.0f);
	EXPECT_EQ(1.0f, target.pixel_aspect());
	// a surface of no pixels shows nothing, and asks nothing of the view
	s32 width = 1, height = 1;
	target.compute_visible_area(0, 600, 1.0f, ROT0, width, height);
	EXPECT_EQ(0, width);
	EXPECT_EQ(0, height);
}


//**************************************************************************
//  VIEWS AND SETTINGS
//**************************************************************************

// four views over two screens; the marquee first when asked
std::string two_screen_views(bool marquee)
{
	std::string views = marquee ? "<view name=\"Marquee\"><element ref=\"lamp\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"1\"/></element></view>" : "";
	views += "<view name=\"Both\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></screen>"
			"<screen index=\"1\"><bounds x=\"4\" y=\"0\" width=\"4\" height=\"3\"/></screen></view>"
			"<view name=\"Right Alone\"><screen index=\"1\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></screen></view>"
			"<view name=\"Left Alone\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></screen></view>";
	return views;
}

TEST(RenderTargetViews, ConfiguredView)
{
	target_rig rig(two_screens);
	// the window and the snapshot target come first: this one is number 2, so screen 0 is its own
	render_target &target = rig.target(two_screen_views(false));
	ASSERT_EQ(2, target.index());
	struct row { const char *name; int targets; const char *view; };
	row const rows[] =
	{
		{ "auto", 2, "Left Alone" },     // a screen of its own
		{ "auto", 1, "Both" },           // fewer targets than screens: every screen
		{ "left", 2, "Left Alone" },     // a prefix, whatever the case
		{ "RIGHT AL", 1, "Right Alone" },
		{ "", 2, "Both" },               // the empty prefix names the first view
		{ "Nowhere", 2, "Left Alone" },  // no match: the automatic choice
		{ "Auto", 2, "Left Alone" },     // only "auto" itself is automatic; this one matches nothing either
	};
	for (const row &r : rows)
		EXPECT_STREQ(r.view, target.view_name(target.configured_view(r.name, 0, r.targets))) << r.name << " " << r.targets;

	// a view without screens ends the search for a screen of its own
	render_target &marquee = rig.target(two_screen_views(true));
	EXPECT_STREQ("Both", marquee.view_name(marquee.configured_view("auto", 0, 2)));
	EXPECT_STREQ("Marquee", marquee.view_name(0));
	EXPECT_EQ(nullptr, marquee.view_name(4));
	EXPECT_EQ(nullptr, marquee.view_name(-1));
}

TEST(RenderTargetViews, ViewsWithArtAreSkippedWithoutArt)
{
	target_rig rig(two_screens);
	render_target &target = rig.target(two_screen_views(true), RENDER_CREATE_NO_ART);
	EXPECT_STREQ("Both", target.view_name(0));
	EXPECT_STREQ("Both", target.current_view()->name().c_str());
	layout_view &left = *target.view_by_index(2);
	EXPECT_EQ(2, target.view_index(left));
	target.set_view(2);
	EXPECT_EQ(2, target.view());
	EXPECT_TRUE(target.shows(rig.rig().screen("left")));
	EXPECT_FALSE(target.shows(rig.rig().screen("right")));
	// an index past the views leaves the view alone
	target.set_view(3);
	EXPECT_EQ(2, target.view());
}

// the attributes of the saved "target" element, and whether it counts as changed
std::string saved(render_target &target)
{
	util::xml::file::ptr const doc = util::xml::file::create();
	util::xml::data_node &node = *doc->add_child("target", nullptr);
	bool const changed = target.config_save(node);
	std::string text = changed ? "changed" : "unchanged";
	for (const char *attr : { "index", "view", "zoom", "rotate" })
		if (node.has_attribute(attr))
			text += std::string(" ") + attr + "=" + node.get_attribute_string(attr, "");
	return text;
}

void load(render_target &target, const char *xml)
{
	util::xml::file::ptr const doc = util::xml::file::string_read(xml, nullptr);
	ASSERT_TRUE(doc);
	target.config_load(*doc->get_child("target"));
}

TEST(RenderTargetViews, SettingsRoundTrip)
{
	target_rig rig(two_screens);
	render_manager &manager = rig.render();
	render_target &target = rig.target(two_screen_views(false));
	EXPECT_EQ("unchanged index=1", saved(target));

	// a view that names nothing, a zoom that is neither 0 nor 1: ignored
	load(target, "<target view=\"Nothing\" zoom=\"2\"/>");
	EXPECT_EQ("unchanged index=1", saved(target));
	// names match exactly here
	load(target, "<target view=\"left alone\"/>");
	EXPECT_EQ("unchanged index=1", saved(target));

	manager.set_ui_target(target);
	int const ui_orientation = manager.ui_container().orientation();
	load(target, "<target view=\"Left Alone\" zoom=\"1\" rotate=\"90\"/>");
	EXPECT_STREQ("Left Alone", target.current_view()->name().c_str());
	EXPECT_TRUE(target.zoom_to_screen());
	EXPECT_EQ(ROT90, target.orientation());
	// the UI turns the other way, so its text stays upright on the turned target
	EXPECT_EQ(combine_orientation(ROT270, ui_orientation), manager.ui_container().orientation());
	EXPECT_EQ("changed index=1 view=Left Alone zoom=1 rotate=90", saved(target));

	load(target, "<target rotate=\"270\"/>");
	EXPECT_EQ(ROT0, target.orientation());
	target.set_zoom_to_screen(false);
	target.set_view(0);
	EXPECT_EQ("unchanged index=1", saved(target));
	manager.set_ui_target(*rig.rig().osd.window);

	// without settings loaded, the base view is the one shown at the first frame
	render_target &drawn = rig.target(two_screen_views(false));
	drawn.set_view(1);
	drawn.get_primitives();
	drawn.set_view(0);
	EXPECT_EQ("changed index=2 view=Both", saved(drawn));
}


//**************************************************************************
//  HIT TESTING
//**************************************************************************

TEST(RenderTargetHits, MapPointContainer)
{
	target_rig rig(one_screen);
	render_target &target = rig.target("<view name=\"Side\"><element ref=\"lamp\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></element>"
			"<screen index=\"0\"><bounds x=\"4\" y=\"0\" width=\"4\" height=\"3\"/></screen></view>");
	target.set_bounds(800, 300, 1.0f);
	render_container &screen = *rig.rig().screen().container();
	float x = 0, y = 0;
	EXPECT_TRUE(target.map_point_container(600, 75, screen, x, y));
	EXPECT_FLOAT_EQ(0.5f, x);
	EXPECT_FLOAT_EQ(0.25f, y);
	EXPECT_FALSE(target.map_point_container(100, 75, screen, x, y));
	EXPECT_EQ(-1.0f, x);
	EXPECT_EQ(-1.0f, y);

	// the UI container covers the whole visible area
	EXPECT_TRUE(target.map_point_container(200, 150, rig.render().ui_container(), x, y));
	EXPECT_FLOAT_EQ(0.25f, x);
	EXPECT_FLOAT_EQ(0.5f, y);

	// no item is bound to an input
	ioport_port *port = reinterpret_cast<ioport_port *>(1);
	u32 mask = 5;
	EXPECT_FALSE(target.map_point_input(100, 75, port, mask, x, y));
	EXPECT_EQ(nullptr, port);
	EXPECT_EQ(0U, mask);

	// the target's rotation takes no part: the areas stay where the view puts them
	target.set_orientation(ROT180);
	EXPECT_TRUE(target.map_point_container(600, 75, screen, x, y));
	EXPECT_FLOAT_EQ(0.5f, x);
}


//**************************************************************************
//  PRIMITIVE LISTS
//**************************************************************************

TEST(RenderTargetPrimitives, StartUpFrame)
{
	target_rig rig(one_screen);
	render_target &target = rig.target(GAME_VIEW);
	emu_test::machine_access::set_phase(rig.machine(), machine_phase::INIT);

	target.set_bounds(1, 1, 1.0f);
	std::vector<const render_primitive *> prims = primitives(target.get_primitives());
	ASSERT_EQ(1U, prims.size());
	EXPECT_EQ("0,0-1,1", bounds_text(prims[0]->bounds));
	EXPECT_EQ(0U, PRIMFLAG_GET_BLENDMODE(prims[0]->flags));
	EXPECT_FLOAT_EQ(0.1f, prims[0]->color.r);
	EXPECT_EQ(1.0f, prims[0]->color.a);

	// the black inside lies where the grey already covers: it keeps blending, and nothing is cleared
	target.set_bounds(3, 3, 1.0f);
	prims = primitives(target.get_primitives());
	ASSERT_EQ(2U, prims.size());
	EXPECT_EQ(0U, PRIMFLAG_GET_BLENDMODE(prims[0]->flags));
	EXPECT_EQ("1,1-2,2", bounds_text(prims[1]->bounds));
	EXPECT_EQ(u32(BLENDMODE_ALPHA), PRIMFLAG_GET_BLENDMODE(prims[1]->flags));
	EXPECT_EQ(0.0f, prims[1]->color.r);
	emu_test::machine_access::set_phase(rig.machine(), machine_phase::RUNNING);
}

TEST(RenderTargetPrimitives, ScreensAndClearQuads)
{
	target_rig rig(one_screen);
	render_target &target = rig.target(GAME_VIEW);
	screen_picture picture(rig.render(), rig.rig().screen());

	// filling the target: unblended, nothing to clear
	target.set_bounds(320, 240, 1.0f);
	std::vector<const render_primitive *> prims = primitives(target.get_primitives());
	ASSERT_EQ(1U, prims.size());
	EXPECT_EQ("0,0-320,240", bounds_text(prims[0]->bounds));
	EXPECT_EQ(u32(PRIMFLAG_TYPE_QUAD | PRIMFLAG_SCREENTEX(1) | PRIMFLAG_TEXFORMAT(TEXFORMAT_RGB32)), prims[0]->flags);
	EXPECT_EQ(rig.rig().screen().container(), prims[0]->container);

	// 4:3 in 16:9: black on both sides, in front
	target.set_bounds(1920, 1080, 1.0f);
	prims = primitives(target.get_primitives());
	ASSERT_EQ(3U, prims.size());
	EXPECT_TRUE(is_black_clear(*prims[0]));
	EXPECT_EQ("0,0-240,1080", bounds_text(prims[0]->bounds));
	EXPECT_TRUE(is_black_clear(*prims[1]));
	EXPECT_EQ("1680,0-1920,1080", bounds_text(prims[1]->bounds));
	EXPECT_EQ("240,0-1680,1080", bounds_text(prims[2]->bounds));

	// a screen keeps its quads' own blending; one over covered pixels is not touched
	rig.rig().screen().container()->add_quad(0.25f, 0.25f, 0.5f, 0.5f, rgb_t(0xffffffff), &picture.texture(), PRIMFLAG_BLENDMODE(BLENDMODE_ADD));
	target.set_bounds(320, 240, 1.0f);
	prims = primitives(target.get_primitives());
	ASSERT_EQ(2U, prims.size());
	EXPECT_EQ("80,60-160,120", bounds_text(prims[1]->bounds));
	EXPECT_EQ(u32(BLENDMODE_ADD), PRIMFLAG_GET_BLENDMODE(prims[1]->flags));
}

TEST(RenderTargetPrimitives, GlyphsKeepTheirSizeAndTheUiGoesToTheUiTarget)
{
	target_rig rig(one_screen);
	render_target &target = rig.target("");
	target.set_bounds(100, 100, 1.0f);
	render_container &debug = target.debug_alloc();
	debug.add_quad(0.104f, 0.30f, 0.178f, 0.40f, rgb_t(0xffffffff), nullptr, 0);
	debug.add_quad(0.104f, 0.10f, 0.178f, 0.20f, rgb_t(0xffffffff), nullptr, 0);
	// a glyph of exactly this extent, without a font to measure
	const_cast<render_container::item &>(debug.items()[1]).internal = 1;
	render_container &ui = rig.render().ui_container();
	ui.add_rect(0.0f, 0.0f, 0.5f, 0.5f, rgb_t(0x80ffffff), 0);

	std::vector<const render_primitive *> mine;
	for (const render_primitive *prim : primitives(target.get_primitives()))
	{
		EXPECT_NE(&ui, prim->container);
		if (prim->container == &debug)
			mine.push_back(prim);
	}
	ASSERT_EQ(2U, mine.size());
	EXPECT_EQ(10.0f, mine[0]->bounds.x0);
	EXPECT_EQ(18.0f, mine[0]->bounds.x1);
	EXPECT_EQ(10.0f, mine[1]->bounds.x0);
	EXPECT_EQ(17.0f, mine[1]->bounds.x1);
	// drawn at 90% opacity, which the leading quad folds into its colour
	EXPECT_FLOAT_EQ(0.9f, mine[0]->color.r);

	render_target &window = *rig.rig().osd.window;
	ASSERT_TRUE(window.is_ui_target());
	int from_ui = 0;
	for (const render_primitive *prim : primitives(window.get_primitives()))
		from_ui += (prim->container == &ui) ? 1 : 0;
	EXPECT_EQ(1, from_ui);
	ui.empty();

	// every list ends up holding only the debug container's quad over the whole target ...
	debug.empty();
	debug.add_rect(0.0f, 0.0f, 1.0f, 1.0f, rgb_t(0xffffffff), 0);
	for (int frame = 0; frame < 3; ++frame)
		ASSERT_EQ(1U, primitives(target.get_primitives()).size());
	target.debug_free(debug);
	// ... and the clear quads taken from the pools afterwards name no container
	for (int frame = 0; frame < 3; ++frame)
	{
		std::vector<const render_primitive *> const left = primitives(target.get_primitives());
		ASSERT_EQ(1U, left.size());
		EXPECT_EQ(nullptr, left[0]->container) << frame;
	}
}

TEST(RenderTargetPrimitives, ManyLeadingQuadsEndTheClearPassInsteadOfTheRun)
{
	target_rig rig(one_screen);
	render_target &target = rig.target("");
	render_container &debug = target.debug_alloc();
	// a grid of single pixels splits the extents far past the room they have
	for (int y = 0; y < 50; ++y)
		for (int x = 0; x < 50; ++x)
			debug.add_rect(x * 0.02f, y * 0.02f, x * 0.02f + 0.01f, y * 0.02f + 0.01f, rgb_t(0xff, u8(0x20 + x * 4), u8(0x20 + y * 4), 0x80), 0);

	target.set_bounds(100, 100, 1.0f);
	int converted = 0, blended = 0;
	for (const render_primitive *prim : primitives(target.get_primitives()))
	{
		if (prim->container != &debug)
			continue;
		(PRIMFLAG_GET_BLENDMODE(prim->flags) == BLENDMODE_NONE) ? ++converted : ++blended;
	}
	EXPECT_GT(converted, 0);
	EXPECT_GT(blended, 0);

	// what the clear quads leave undrawn matters not: noise and black give one picture
	bitmap_rgb32 over_noise(100, 100), over_black(100, 100);
	fill(over_noise, true);
	fill(over_black, false);
	draw(target, over_noise);
	draw(target, over_black);
	EXPECT_TRUE(same_pixels(over_noise, over_black));
	target.debug_free(debug);
}

TEST(RenderTargetPrimitives, NoiseAndBlackGiveIdenticalPngs)
{
	if (!vexo_test::have_command("pngfix") || !vexo_test::have_command("compare"))
		GTEST_SKIP() << "pngfix and compare (libpng-tools, imagemagick) are needed";
	target_rig rig(one_screen);
	render_target &target = rig.target("<view name=\"Lit\"><screen index=\"0\"><bounds x=\"0\" y=\"0\" width=\"4\" height=\"3\"/></screen>"
			"<element ref=\"lamp\"><bounds x=\"1\" y=\"1\" width=\"1\" height=\"1\"/><color alpha=\"0.5\"/></element></view>");
	screen_picture picture(rig.render(), rig.rig().screen());
	render_container &debug = target.debug_alloc();
	debug.add_line(0.0f, 0.0f, 1.0f, 1.0f, 0.01f, rgb_t(0xff00ff00), 0);

	vexo_test::temp_dir dir;
	std::vector<std::string> files;
	for (bool const noise : { true, false })
	{
		bitmap_rgb32 frame(320, 180);
		fill(frame, noise);
		draw(target, frame);
		files.push_back(dir.file(noise ? "noise.png" : "black.png"));
		util::core_file::ptr file;
		ASSERT_EQ(osd_file::error::NONE, util::core_file::open(files.back(), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file));
		ASSERT_EQ(png_error::NONE, png_write_bitmap(*file, nullptr, frame, 0, nullptr));
		file.reset();
		vexo_test::command_result const fix = vexo_test::run("pngfix " + vexo_test::quote(files.back()) + " 2>&1");
		EXPECT_TRUE(fix.ok()) << fix.output;
	}
	vexo_test::command_result const diff = vexo_test::run("compare -metric AE " + vexo_test::quote(files[0]) + " " + vexo_test::quote(files[1]) + " null: 2>&1");
	EXPECT_EQ('0', diff.output.empty() ? ' ' : diff.output[0]) << diff.output;
	EXPECT_TRUE(diff.ok()) << diff.output;
	target.debug_free(debug);
}

} // anonymous namespace
