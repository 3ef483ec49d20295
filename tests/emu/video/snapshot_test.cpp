// Snapshots: the empty system's PNG files checked by pngcheck, pngfix,
// ffprobe and Python's zlib, the numbering of the file names, fixed sizes,
// one file per screen in native mode, and the pixel export.
#include "video_rig.h"

#include "emuinfo.h"
#include "machine/fileio.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using emu_test::add_screen;
using emu_test::video_rig;
using vexo_test::quote;

// pictures in the test's own directory
class empty_system : public emu_test::empty_system
{
public:
	// Each test declares its temp_dir before the system or rig. Locals are destroyed in reverse
	// order, so the machine is gone before its directory object is.
	explicit empty_system(const vexo_test::temp_dir &dir) : emu_test::empty_system(dir.path()) { }
};

// Opens the file for reading and lets the temporary stream close it again, so a file that is there
// but can't be read counts as missing.
bool exists(const std::string &path)
{
	return std::ifstream(path).good();
}

// width and height from the IHDR chunk
std::pair<u32, u32> png_size(const std::string &path)
{
	// A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
	// so the width is at offset 16 and the height at 20. The buffer starts zeroed: a missing file
	// reads as 0 × 0 and fails the caller's comparison instead of yielding stray values. The
	// signature itself is not checked.
	std::ifstream file(path, std::ios::binary);
	unsigned char header[24] = { };
	file.read(reinterpret_cast<char *>(header), sizeof(header));
	// Each byte is widened to u32 before the shift, since an unsigned char would promote to int
	// and a top byte of 0x80 or more would reach the sign bit. Bytes 00 00 02 80 give 640.
	auto const be32 = [&header] (int at) { return (u32(header[at]) << 24) | (u32(header[at + 1]) << 16) | (u32(header[at + 2]) << 8) | u32(header[at + 3]); };
	return { be32(16), be32(20) };
}

TEST(Snapshot, NumberedFilesTakeTheFirstFreeNumber)
{
	vexo_test::temp_dir dir("snapshot");
	empty_system system(dir);
	running_machine &machine = system.start();
	machine.video().save_active_screen_snapshots();
	machine.video().save_active_screen_snapshots();
	machine.video().save_active_screen_snapshots();
	EXPECT_TRUE(exists(dir / "___empty/0000.png"));
	EXPECT_TRUE(exists(dir / "___empty/0001.png"));
	EXPECT_TRUE(exists(dir / "___empty/0002.png"));

	// Deleting the middle file leaves 0000 and 0002, so the next save has to fill the gap. A
	// counter that merely went on from the last number would write 0003 and fail both checks
	// below.
	std::remove((dir / "___empty/0001.png").c_str());
	machine.video().save_active_screen_snapshots();
	EXPECT_TRUE(exists(dir / "___empty/0001.png"));
	EXPECT_FALSE(exists(dir / "___empty/0003.png"));
}

TEST(Snapshot, ToolsReadTheEmptySystemsPicture)
{
	vexo_test::temp_dir dir("snapshot_tools");
	empty_system system(dir);
	system.start().video().save_active_screen_snapshots();
	std::string const file = dir / "___empty/0000.png";
	// Fatal, because the tools below would only report confusing errors about a file that isn't
	// there.
	ASSERT_TRUE(exists(file));
	EXPECT_EQ(std::make_pair(640U, 480U), png_size(file));

	// The three command-line tools are optional: where one isn't installed its block is skipped
	// and the test can still pass. The python3 step further down has no such guard.
	if (vexo_test::have_command("pngcheck"))
	{
		// With -t pngcheck prints the text chunks, the keyword and a colon on one line and the
		// text indented by four spaces on the next, which is the layout the two searches spell
		// out.
		vexo_test::command_result const check = vexo_test::run("pngcheck -t " + quote(file));
		EXPECT_TRUE(check.ok()) << check.output;
		std::string const software = std::string("Software:\n    VEXO ") + emulator_info::get_build_version() + "\n";
		EXPECT_NE(std::string::npos, check.output.find(software)) << check.output;
		EXPECT_NE(std::string::npos, check.output.find("System:\n    Vexo No Driver Loaded\n")) << check.output;
	}
	if (vexo_test::have_command("pngfix"))
	{
		vexo_test::command_result const fix = vexo_test::run("pngfix " + quote(file));
		EXPECT_TRUE(fix.ok()) << fix.output;
		// Position 0 means the output has to begin with this text; finding it later, or not at
		// all, fails.
		EXPECT_EQ(0U, fix.output.find("IDAT OK")) << fix.output;
	}
	if (vexo_test::have_command("ffprobe"))
	{
		// The csv=p=0 format leaves out the section name, so just the two numbers and a newline
		// remain.
		EXPECT_EQ("640,480\n", vexo_test::run_command("ffprobe -v error -show_entries stream=width,height -of csv=p=0 " + quote(file)));
	}

	// every pixel black, decoded by Python's zlib
	std::string const script = std::string(emu_test::PNG_ROWS_PY) +
			"row = width * {2: 3, 6: 4}[colour]\n"
			"assert depth == 8 and len(raw) == height * (row + 1)\n"
			"pixels = b''.join(raw[y * (row + 1) + 1:(y + 1) * (row + 1)] for y in range(height))\n"
			"print('black' if pixels.count(0) == len(pixels) else 'not black')\n";
	// The script continues PNG_ROWS_PY and uses the width, height, colour, depth and raw it sets.
	// Colour type 2 has 3 bytes a pixel and type 6 has 4, so an RGB row of 640 pixels is 1920
	// bytes plus the leading filter byte, which the slice skips. The rows needn't be unfiltered,
	// as all-zero bytes decode to zero under every PNG filter.
	std::string const path = dir.write("black.py", script);
	EXPECT_EQ("black\n", vexo_test::run_command("python3 " + quote(path) + " " + quote(file)));
}

TEST(Snapshot, FixedSizeAndFinalSnapshot)
{
	vexo_test::temp_dir dir("snapshot_size");
	struct row { const char *snapsize; std::pair<u32, u32> size; };
	// "320" lacks a height and is expected to give the same 640 × 480 as "auto", while "2x" in the
	// list below has to be refused.
	row const rows[] = { { "320x240", { 320, 240 } }, { "auto", { 640, 480 } }, { "320", { 640, 480 } } };
	for (const row &r : rows)
	{
		// A new directory for each row keeps the expected name at 0000.png and stops an earlier
		// row's picture from passing for this one.
		vexo_test::temp_dir sub("snapshot_size");
		empty_system system(sub);
		system.set_option(OPTION_SNAPSIZE, r.snapsize);
		system.start().video().save_active_screen_snapshots();
		EXPECT_EQ(r.size, png_size(sub / "___empty/0000.png")) << r.snapsize;
	}

	// a size no snapshot can take is refused, not read as "auto"
	for (const char *bad : { "100000x100000", "0x0", "-5x-5", "abc", "2x" })
	{
		vexo_test::temp_dir sub("snapshot_size");
		empty_system system(sub);
		// The exception has to come from set_option itself; the system is never started here.
		EXPECT_THROW(system.set_option(OPTION_SNAPSIZE, bad), options_exception) << bad;
	}
}

TEST(Snapshot, NamesFromTheTemplate)
{
	struct row { const char *snapname; std::vector<const char *> files; };
	// The files listed are those expected after two saves, so a single name means the second save
	// wrote over the first. Only their presence is checked.
	row const rows[] = {
		{ "%g/shot", { "testsys/shot.png" } },             // no number: the same file again
		{ "%g/shot.jpg", { "testsys/shot.png" } },         // the caller's extension wins
		{ "%d_cart/%i", { "testsys/0000.png", "testsys/0001.png" } },  // no such image: the default
		{ "%d_a/%d_b", { "testsys/0000.png", "testsys/0001.png" } },
		{ "", { "testsys/0000.png", "testsys/0001.png" } },
		{ "%i-%g", { "0000-testsys.png", "0001-testsys.png" } },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.snapname);
		vexo_test::temp_dir dir("snapshot_name");
		video_rig rig([] (machine_config &config, device_t &)
		{
			// Rectangle bounds are inclusive, so the visible area is 32 × 16 within a 40 × 20
			// screen, and the picture takes the visible size. The update callback draws nothing,
			// as only names and size matter here.
			add_screen(config, "screen", 40, 20, rectangle(0, 31, 0, 15), ATTOSECONDS_PER_SECOND / 60)
					.set_screen_update([] (screen_device &, bitmap_rgb32 &, const rectangle &) { return 0U; }, "update");
		});
		rig.set_option(OPTION_SNAPSHOT_DIRECTORY, dir.path().c_str());
		rig.set_option(OPTION_SNAPNAME, r.snapname);
		rig.start();
		rig.video().save_active_screen_snapshots();
		rig.video().save_active_screen_snapshots();
		for (const char *file : r.files)
			EXPECT_TRUE(exists(dir / file)) << file;
		EXPECT_EQ(std::make_pair(32U, 16U), png_size(dir / r.files[0]));
	}
}

TEST(Snapshot, OpenNextReportsAnUnusableDirectory)
{
	vexo_test::temp_dir dir("snapshot_bad");
	// A plain file stands where the snapshot directory should be, so no path can be created
	// beneath it, even with OPEN_FLAG_CREATE_PATHS.
	std::string const blocker = dir.write("file", "not a directory");
	video_rig rig([] (machine_config &config, device_t &) { add_screen(config, "screen", 40, 20, rectangle(0, 31, 0, 15), ATTOSECONDS_PER_SECOND / 60); });
	rig.set_option(OPTION_SNAPSHOT_DIRECTORY, blocker.c_str());
	rig.start();
	emu_file file(blocker, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS);
	EXPECT_NE(osd_file::error::NONE, rig.video().open_next(file, "png"));
	// A failed open_next has to leave the caller's open flags as they were.
	EXPECT_EQ(u32(OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS), file.openflags());
	rig.video().save_active_screen_snapshots();  // no file, no report
}

TEST(Snapshot, NativeModeWritesOneFilePerScreen)
{
	// An empty view name set explicitly is expected to act as "native", whereas the rig at the
	// end, which leaves the option alone, is not native.
	for (const char *view : { "native", "" })
	{
		vexo_test::temp_dir dir("snapshot_native");
		video_rig rig([] (machine_config &config, device_t &)
		{
			auto const update = [] (screen_device &, bitmap_rgb32 &bitmap, const rectangle &clip) { bitmap.fill(0xff204080, clip); return 0U; };
			add_screen(config, "left", 40, 20, rectangle(0, 31, 0, 15), ATTOSECONDS_PER_SECOND / 60).set_screen_update(update, "left");
			add_screen(config, "right", 80, 50, rectangle(0, 63, 0, 47), ATTOSECONDS_PER_SECOND / 60).set_screen_update(update, "right");
		});
		rig.set_option(OPTION_SNAPSHOT_DIRECTORY, dir.path().c_str());
		rig.set_option(OPTION_SNAPVIEW, view);
		rig.set_option(OPTION_THROTTLE, "0");
		rig.start();
		// At 60 Hz a frame lasts about 16.7 ms, so 20 ms takes both screens past their first one.
		rig.advance(attotime::from_msec(20));
		EXPECT_TRUE(rig.video().snapshot_native());
		rig.video().save_active_screen_snapshots();
		// The numbers follow the order in which the screens were added: left is 0000, right is
		// 0001.
		EXPECT_EQ(std::make_pair(32U, 16U), png_size(dir / "testsys/0000.png")) << view;
		EXPECT_EQ(std::make_pair(64U, 48U), png_size(dir / "testsys/0001.png")) << view;
		EXPECT_FALSE(exists(dir / "testsys/0002.png"));
	}

	// the system's own view: one file showing both
	vexo_test::temp_dir dir("snapshot_internal");
	video_rig rig([] (machine_config &config, device_t &)
	{
		add_screen(config, "left", 40, 20, rectangle(0, 31, 0, 15), ATTOSECONDS_PER_SECOND / 60);
		add_screen(config, "right", 80, 50, rectangle(0, 63, 0, 47), ATTOSECONDS_PER_SECOND / 60);
	});
	rig.set_option(OPTION_SNAPSHOT_DIRECTORY, dir.path().c_str());
	rig.start();
	EXPECT_FALSE(rig.video().snapshot_native());
	rig.video().save_active_screen_snapshots();
	// 128 × 48 fits two 64 × 48 cells side by side, so the smaller left screen is scaled up to
	// match the right one.
	EXPECT_EQ(std::make_pair(128U, 48U), png_size(dir / "testsys/0000.png"));
	EXPECT_FALSE(exists(dir / "testsys/0001.png"));
}

TEST(Snapshot, PixelsOfTheWholeTargetIntoABufferBigEnough)
{
	vexo_test::temp_dir dir("snapshot_pixels");
	video_rig rig([] (machine_config &config, device_t &)
	{
		add_screen(config, "screen", 40, 20, rectangle(0, 31, 0, 15), ATTOSECONDS_PER_SECOND / 60)
				.set_screen_update([] (screen_device &, bitmap_rgb32 &bitmap, const rectangle &clip) { bitmap.fill(0xff123456, clip); return 0U; }, "update");
	});
	rig.set_option(OPTION_THROTTLE, "0");
	rig.start();
	rig.advance(attotime::from_msec(20));

	s32 width, height;
	rig.video().compute_snapshot_size(width, height);
	// Fatal, since the buffer below is sized from these numbers.
	ASSERT_EQ(32, width);
	ASSERT_EQ(16, height);
	std::vector<u32> buffer(32 * 16, 0xdeadbeef);
	// The size counts pixels, not bytes. At 511 for a picture of 512 the call has to write nothing
	// at all, not a shortened picture, so the whole buffer is compared with its filler.
	rig.video().pixels(buffer.data(), buffer.size() - 1);
	EXPECT_EQ(std::vector<u32>(32 * 16, 0xdeadbeef), buffer);
	rig.video().pixels(buffer.data(), buffer.size());
	EXPECT_EQ(std::vector<u32>(32 * 16, 0xff123456), buffer);  // a plain quad copies whole texels

	// the bitmap stays from one call to the next
	const void *const storage = rig.video().snapshot_bitmap().storage();
	rig.video().pixels(buffer.data(), buffer.size());
	EXPECT_EQ(storage, rig.video().snapshot_bitmap().storage());
}

} // anonymous namespace
