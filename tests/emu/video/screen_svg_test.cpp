// SVG screens: keys from shape ids, the picture composed from the cache
// against rsvg-convert's picture of each state, outputs switching keys, the
// scale on resize, and the screen's start with and without its region.
#include "video_rig.h"

#include "video/screen_svg.h"

#include "fatal_error_capture.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include "corefile.h"
#include "png.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using vexo_test::fatal_text;

namespace {

// Three keys of opaque, crisp-edged overlapping shapes over a backdrop; "a"
// has two shapes and "b" is a group. {a}, {b}, {c} mark where a key's
// shapes are hidden.
constexpr const char FIXTURE[] =
	"<?xml version=\"1.0\"?>\n"
	"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" shape-rendering=\"crispEdges\">\n"
	"  <rect width=\"100\" height=\"50\" fill=\"#102030\"/>\n"
	"  <rect id=\"a\" x=\"10\" y=\"10\" width=\"40\" height=\"20\" fill=\"#ff0000\"{a}/>\n"
	"  <g id=\"b\">\n"
	"    <rect x=\"30\" y=\"5\" width=\"30\" height=\"30\" fill=\"#00ff00\"{b}/>\n"
	"    <rect x=\"80\" y=\"40\" width=\"10\" height=\"5\" fill=\"#00ff80\"{b}/>\n"
	"  </g>\n"
	"  <rect id=\"c\" x=\"40\" y=\"15\" width=\"30\" height=\"25\" fill=\"#0000ff\"{c}/>\n"
	"  <rect id=\"a\" x=\"85\" y=\"2\" width=\"10\" height=\"6\" fill=\"#ffff00\"{a}/>\n"
	"</svg>\n";

// the fixture with the keys whose bit is clear hidden
std::string fixture(unsigned lit)
{
	std::string text(FIXTURE);
	static const char *const keys[] = { "{a}", "{b}", "{c}" };
	for (int key = 0; key < 3; key++)
	{
		std::string const marker(keys[key]);
		// A lit key loses its marker and stays visible. Bit 0 is "a", bit 1 "b" and bit 2 "c", so
		// fixture(5) hides just "b".
		std::string const value = (lit & (1U << key)) ? "" : " display=\"none\"";
		// Markers for "a" and "b" occur twice, so the search repeats until none is left. It ends
		// because neither replacement text contains a marker.
		for (std::size_t at; (at = text.find(marker)) != std::string::npos; )
			text.replace(at, marker.size(), value);
	}
	return text;
}

// a machine with a screen, whose region "art" holds the document
struct svg_machine
{
	explicit svg_machine(const std::string &text)
		: rig([] (machine_config &config, device_t &)
		{
			// The callback draws nothing: the renderer tests build their own svg_renderer and pass
			// this screen to render.
			emu_test::add_screen(config, "screen", 200, 100, rectangle(0, 199, 0, 99), ATTOSECONDS_PER_SECOND / 60)
					.set_screen_update([] (screen_device &, bitmap_rgb32 &, const rectangle &) { return u32(0); }, "none");
		})
	{
		rig.osd.with_window = false;
		rig.start();
		// The region gets the text's bytes without a terminating zero, so the document's length
		// has to come from the region's size.
		region = rig.machine().memory().region_alloc(":art", u32(text.size()), 1, ENDIANNESS_LITTLE);
		std::copy(text.begin(), text.end(), region->base());
	}

	screen_device &screen() { return rig.screen(); }

	emu_test::video_rig rig;
	// Comes from the memory manager of the machine in rig and is not freed here. Use it only while
	// rig lives.
	memory_region *region;
};


TEST(SvgDocument, ShapesWithOneIdOrGroupFormOneKey)
{
	std::string const text = fixture(7);
	std::string error;
	auto doc = svg_document::parse(text.data(), text.size(), error);
	ASSERT_TRUE(doc) << error;
	EXPECT_EQ(100.0, doc->width());
	EXPECT_EQ(50.0, doc->height());
	ASSERT_EQ(3, doc->key_count());
	// Keys are numbered in the order their ids first appear. The second "a" comes last in the text
	// but joins key 0, and an unknown id gives -1.
	EXPECT_EQ(0, doc->find_key("a"));
	EXPECT_EQ(1, doc->find_key("b"));
	EXPECT_EQ(2, doc->find_key("c"));
	EXPECT_EQ(-1, doc->find_key("d"));
	EXPECT_EQ(2, doc->shape_count(0));
	EXPECT_EQ(2, doc->shape_count(1));
	EXPECT_EQ(1, doc->shape_count(2));

	double l, t, r, b;
	// The bounds enclose both shapes of "a": x 10 to 50 and y 10 to 30, joined with x 85 to 95 and
	// y 2 to 8, give 10, 2, 95, 30.
	ASSERT_TRUE(doc->key_bounds(0, l, t, r, b));
	EXPECT_EQ(10.0, l);
	EXPECT_EQ(2.0, t);
	EXPECT_EQ(95.0, r);
	EXPECT_EQ(30.0, b);
}

TEST(SvgDocument, TextThatIsNoDocumentIsRefused)
{
	// In turn: no text, a tag that never closes, a root other than svg, and a rect still open when
	// svg closes.
	static const char *const bad[] = { "", "<svg", "<html></html>", "<svg width=\"10\" height=\"10\"><rect></svg>" };
	for (const char *text : bad)
	{
		std::string error;
		EXPECT_FALSE(svg_document::parse(text, std::strlen(text), error)) << text;
		EXPECT_FALSE(error.empty()) << text;
	}
}

TEST(SvgRenderer, EveryStateMatchesRsvgConvert)
{
	if (!vexo_test::have_command("rsvg-convert"))
		GTEST_SKIP() << "rsvg-convert is not installed";
	vexo_test::temp_dir dir("svgscreen");
	svg_machine machine(fixture(7));
	// The capture has to exist before the renderer, whose constructor prints the line looked for
	// below.
	osd_output_capture capture;
	screen_device::svg_renderer renderer(*machine.region);
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE).find("Parsed SVG ':art', aspect ratio 2.000000\n"));
	EXPECT_EQ(100, renderer.width());
	EXPECT_EQ(50, renderer.height());

	bitmap_rgb32 picture(200, 100);
	// Eight values of lit cover each on and off combination of three keys. One renderer serves
	// them all, so a key must also go dark again after having been lit.
	for (unsigned lit = 0; lit < 8; lit++)
	{
		// 0 is off, anything else on
		renderer.output_change("a", (lit & 1) ? -1 : 0);
		renderer.output_change("b", (lit & 2) ? 5 : 0);
		renderer.output_change("c", (lit & 4) ? 1 : 0);
		// A name without a key must not disturb the picture, which is still compared with
		// fixture(lit).
		renderer.output_change("nothing", 1);
		renderer.render(machine.screen(), picture, picture.cliprect());

		std::string const svg = dir.write(util::string_format("state%u.svg", lit), fixture(lit));
		std::string const png = dir.file(util::string_format("state%u.png", lit));
		ASSERT_TRUE(vexo_test::run("rsvg-convert -w 200 -h 100 -o " + vexo_test::quote(png) + " " + vexo_test::quote(svg)).ok());
		util::core_file::ptr file;
		ASSERT_EQ(osd_file::error::NONE, util::core_file::open(png, OPEN_FLAG_READ, file));
		bitmap_argb32 expected;
		ASSERT_EQ(png_error::NONE, png_read_bitmap(*file, expected));
		ASSERT_EQ(200, expected.width());
		int mismatches = 0;
		for (int y = 0; y < 100; y++)
			for (int x = 0; x < 200; x++)
			{
				u32 const want = expected.pix(y, x);
				// A fully transparent pixel is expected as opaque black. Any other keeps its
				// colour and has its alpha forced to 0xff.
				u32 const premultiplied = (want >> 24) ? (0xff000000U | want) : 0xff000000U;
				// Every mismatch is counted, but only the first three of a state are printed.
				if (picture.pix(y, x) != premultiplied && mismatches++ < 3)
					ADD_FAILURE() << "state " << lit << " at " << x << "," << y << ": " << std::hex << picture.pix(y, x) << " instead of " << premultiplied;
			}
		EXPECT_EQ(0, mismatches) << "state " << lit;
	}

	// the overlaps of three keys need combination entries beyond the keys
	EXPECT_GT(int(renderer.cache().size()), renderer.key_count());
}

TEST(SvgRenderer, ResizeRebuildsAtTheSmallerScale)
{
	svg_machine machine(fixture(7));
	screen_device::svg_renderer renderer(*machine.region);
	struct size_case { int width; int height; double scale; };
	// The scale is the smaller of width / 100 and height / 50: 300 x 100 gives min(3, 2) = 2, and
	// 50 x 75 gives min(0.5, 1.5) = 0.5.
	static const size_case cases[] = { { 200, 100, 2.0 }, { 300, 100, 2.0 }, { 100, 100, 1.0 }, { 50, 75, 0.5 } };
	for (size_case const &c : cases)
	{
		bitmap_rgb32 picture(c.width, c.height);
		// The same renderer is used for each size, so render itself has to notice that the
		// bitmap's size has changed.
		renderer.render(machine.screen(), picture, picture.cliprect());
		EXPECT_EQ(c.scale, renderer.scale()) << c.width << "x" << c.height;
		EXPECT_EQ(0xff102030U, picture.pix(0, 0));
	}
}

TEST(SvgScreen, StartNeedsItsRegion)
{
	// No region is allocated here, so starting the machine fails with a message that begins with
	// the screen's tag.
	EXPECT_EQ(":screen: SVG region \"art\" does not exist\n", fatal_text([]
	{
		emu_test::video_rig rig([] (machine_config &config, device_t &)
		{
			screen_device &screen = config.device_add<screen_device>("screen", SCREEN, 0);
			screen.set_screen_type(SCREEN_TYPE_SVG);
			screen.set_refresh_rate(60);
			screen.set_svg_region_tag("art");
		});
		rig.osd.with_window = false;
		rig.start();
	}));
}

} // anonymous namespace
