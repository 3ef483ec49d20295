// Screen burn-in and the effect overlay: the burn-in size from "snapsize",
// no picture for a screen that kept one colour, the grey picture of a run
// read back by pngfix, pngcheck, ffprobe and Python's zlib, and the overlay
// PNG found with or without its extension.
#include "video_rig.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using emu_test::add_screen;
using emu_test::video_rig;
using vexo_test::quote;

bool exists(const std::string &path)
{
	// The file is opened for reading, so one that is there but unreadable counts as absent.
	return std::ifstream(path).good();
}

// a 40 x 30 raster showing 32 x 24: a white left quarter, the rest black
void quarter_lit(machine_config &config, device_t &)
{
	add_screen(config, "screen", 40, 30, rectangle(0, 31, 0, 23), ATTOSECONDS_PER_SECOND / 60)
			.set_screen_update([] (screen_device &, bitmap_rgb32 &bitmap, const rectangle &clip)
			{
				// The clip's edges are inclusive, hence <= in both loops; x < 8 lights 8 of the 32
				// visible columns.
				for (int y = clip.min_y; y <= clip.max_y; ++y)
					for (int x = clip.min_x; x <= clip.max_x; ++x)
						bitmap.pix(y, x) = (x < 8) ? 0xffffffff : 0xff000000;
				return 0U;
			}, "update");
}

TEST(Burnin, SizeFromSnapsize)
{
	struct row { const char *snapsize; int width, height; };
	// Only a full width x height sets the size; "auto" and a width alone both end at 300 x 300.
	row const rows[] = { { "640x480", 640, 480 }, { "auto", 300, 300 }, { "640", 300, 300 } };
	for (const row &r : rows)
	{
		video_rig rig(quarter_lit);
		rig.set_option(OPTION_BURNIN, "1");
		rig.set_option(OPTION_SNAPSIZE, r.snapsize);
		rig.start();
		EXPECT_EQ(r.width, rig.screen().burnin_bitmap().width()) << r.snapsize;
		EXPECT_EQ(r.height, rig.screen().burnin_bitmap().height()) << r.snapsize;
	}
	video_rig off(quarter_lit);
	off.start();
	EXPECT_FALSE(off.screen().burnin_bitmap().valid());
	// sizes no picture has are refused when set
	for (const char *bad : { "0x480", "-1x20" })
	{
		video_rig rig(quarter_lit);
		// The throw is expected from set_option itself, so this rig is never started.
		EXPECT_THROW(rig.set_option(OPTION_SNAPSIZE, bad), options_exception) << bad;
	}
}

TEST(Burnin, OneColourWritesNothing)
{
	vexo_test::temp_dir dir("burnin_black");
	emu_test::empty_system system(dir.path());
	system.set_option(OPTION_BURNIN, "1");
	system.start();
	system.run_for(attotime::from_msec(200));
	system.stop();
	// Looked for only after stop, since a picture written at the end of the run would not be there
	// earlier.
	EXPECT_FALSE(exists(dir / "___empty/burnin-screen.png"));
}

TEST(Burnin, GreyPictureOfTheVisibleArea)
{
	vexo_test::temp_dir dir("burnin");
	{
		video_rig rig(quarter_lit);
		rig.set_option(OPTION_BURNIN, "1");
		rig.set_option(OPTION_SNAPSHOT_DIRECTORY, dir.path().c_str());
		// Unthrottled, the 200 ms of emulated time, about 12 frames at 60 Hz, need not pass in
		// real time.
		rig.set_option(OPTION_THROTTLE, "0");
		rig.start();
		rig.advance(attotime::from_msec(200));
		rig.stop();
	}
	std::string const file = dir / "testsys/burnin-screen.png";
	// Everything below reads this file, so its absence ends the test here.
	ASSERT_TRUE(exists(file));

	// the visible 0..31 x 0..23 of 40 x 30 in a 300 x 300 burn-in: 233 x 231
	if (vexo_test::have_command("ffprobe"))
	{
		// The size follows from the inclusive edges scaled with integer division: 31 * 300 / 40 =
		// 232 makes columns 0..232, 233 wide, and 23 * 300 / 30 = 230 makes rows 0..230, 231 high.
		EXPECT_EQ("233,231\n", vexo_test::run_command("ffprobe -v error -show_entries stream=width,height -of csv=p=0 " + quote(file)));
	}
	if (vexo_test::have_command("pngfix"))
	{
		vexo_test::command_result const fix = vexo_test::run("pngfix " + quote(file));
		EXPECT_TRUE(fix.ok()) << fix.output;
	}
	if (vexo_test::have_command("pngcheck"))
	{
		vexo_test::command_result const check = vexo_test::run("pngcheck -t " + quote(file));
		EXPECT_TRUE(check.ok()) << check.output;
		EXPECT_NE(std::string::npos, check.output.find("Software:")) << check.output;
		// pngcheck -t puts a text chunk's content on an indented line after its keyword, so the
		// match covers the keyword and the indent but not the content.
		EXPECT_NE(std::string::npos, check.output.find("System:\n    ")) << check.output;
	}

	// every pixel grey and opaque; the lit quarter black, the rest white
	std::string const script = std::string(emu_test::PNG_ROWS_PY) +
			"size = {2: 3, 6: 4}[colour]\n"
			"row = width * size\n"
			"assert depth == 8 and len(raw) == height * (row + 1) and all(raw[y * (row + 1)] == 0 for y in range(height))\n"
			"pixels = [raw[y * (row + 1) + 1 + x * size:y * (row + 1) + 1 + (x + 1) * size] for y in range(height) for x in range(width)]\n"
			"assert all(p[0] == p[1] == p[2] and (size == 3 or p[3] == 255) for p in pixels)\n"
			"levels = sorted(set(p[0] for p in pixels))\n"
			"print(levels[0], levels[-1], pixels[0][0], pixels[-1][0])\n";
	// The script works on the names PNG_ROWS_PY leaves behind. A row in raw is one filter byte and
	// then width * size bytes; the assert demands filter 0, because only then are those bytes the
	// pixel values themselves. A colour type other than 2 (RGB) or 6 (RGBA) fails at the size
	// lookup.
	std::string const path = dir.write("grey.py", script);
	// Printed are the darkest and lightest level, then the top left and bottom right pixel: 0 in
	// the lit quarter, 255 in the unlit part, so the levels span the full range.
	EXPECT_EQ("0 255 0 255\n", vexo_test::run_command("python3 " + quote(path) + " " + quote(file)));
}

TEST(Burnin, EffectOverlayWithOrWithoutExtension)
{
	vexo_test::temp_dir dir("effect");
	// a 1 x 2 RGBA picture written by Python's zlib
	char const *const script =
			"import struct, sys, zlib\n"
			"def chunk(kind, body): return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))\n"
			"raw = b'\\0\\xff\\xff\\xff\\xff\\0\\x40\\x40\\x40\\xff'\n"
			"png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 2, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')\n"
			"open(sys.argv[1], 'wb').write(png)\n";
	std::string const maker = dir.write("make.py", script);
	ASSERT_TRUE(vexo_test::run("python3 " + quote(maker) + " " + quote(dir / "scanlines.png")).ok());

	struct row { const char *effect; bool loaded; const char *warning; };
	// Only scanlines.png exists, so the "scanlines.jpg" row passes only if the given extension
	// gives way to .png. "none" loads nothing and must not warn, unlike a name whose file is
	// missing.
	row const rows[] = {
		{ "scanlines", true, "" },
		{ "scanlines.png", true, "" },
		{ "scanlines.jpg", true, "" },
		{ "none", false, "" },
		{ "missing", false, "Unable to load effect PNG file 'missing.png'\n" } };
	for (const row &r : rows)
	{
		video_rig rig(quarter_lit);
		rig.set_option(OPTION_ARTPATH, dir.path().c_str());
		rig.set_option(OPTION_EFFECT, r.effect);
		// The capture has to be in place before start, because the warning about a missing overlay
		// comes while the machine starts.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_WARNING));
		rig.start();
		const bitmap_argb32 &overlay = rig.screen().screen_overlay_bitmap();
		EXPECT_EQ(r.loaded, overlay.valid()) << r.effect;
		if (r.loaded)
		{
			EXPECT_EQ(1, overlay.width());
			EXPECT_EQ(2, overlay.height());
			// pix takes the row first, so this is the lower pixel: the script's RGBA bytes 40 40
			// 40 ff, read as ARGB. The upper one is white, so swapped rows would show.
			EXPECT_EQ(0xff404040U, overlay.pix(1, 0)) << r.effect;
		}
		EXPECT_EQ(r.warning, capture.text(OSD_OUTPUT_CHANNEL_WARNING)) << r.effect;
	}
}

} // anonymous namespace
