// The icon loader over files made by icotool from ImageMagick's PNGs, checked
// against what icotool extracts from them, and over the hand-built files of
// ico_cases.py for the directory, ranking and DIB corner cases.
#include "ui/icorender.h"

#include "corefile.h"
#include "png.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vexo_test::quote;

util::core_file::ptr open_file(const std::string &path)
{
	util::core_file::ptr file;
	EXPECT_EQ(osd_file::error::NONE, util::core_file::open(path, OPEN_FLAG_READ, file)) << path;
	return file;
}

bitmap_argb32 read_png(const std::string &path)
{
	bitmap_argb32 bitmap;
	util::core_file::ptr file = open_file(path);
	if (file)
	{
		EXPECT_EQ(png_error::NONE, png_read_bitmap(*file, bitmap)) << path;
	}
	return bitmap;
}

// Runs a command that must work, with its output in the failure message.
void must_run(const std::string &command)
{
	vexo_test::command_result const result = vexo_test::run(command + " 2>&1");
	ASSERT_TRUE(result.ok()) << command << "\n" << result.output;
}

// The one PNG icotool extracts from entry INDEX (1-based) of a file.
std::string extract(const vexo_test::temp_dir &dir, const std::string &ico, unsigned index)
{
	std::string const out = dir / ("x" + std::to_string(index) + std::filesystem::path(ico).stem().string());
	std::filesystem::create_directory(out);
	must_run("icotool -x -i " + std::to_string(index) + " -o " + quote(out) + " " + quote(ico));
	for (auto const &entry : std::filesystem::directory_iterator(out))
		return entry.path().string();
	ADD_FAILURE() << "icotool extracted nothing from " << ico;
	return std::string();
}

// Alpha everywhere, colour where the pixel is seen. A plain 32-bit DIB keeps
// its fourth bytes out of the image: only the AND mask, which icotool sets
// from its own threshold, makes it transparent, so there an opaque pixel must
// stay opaque, a clear one clear, and one between may be either.
void expect_same(const bitmap_argb32 &expected, const bitmap_argb32 &actual, bool plain32, const std::string &what)
{
	ASSERT_TRUE(actual.valid()) << what;
	ASSERT_EQ(expected.width(), actual.width()) << what;
	ASSERT_EQ(expected.height(), actual.height()) << what;
	int bad = 0;
	for (s32 y = 0; y < expected.height(); ++y)
	{
		for (s32 x = 0; x < expected.width(); ++x)
		{
			u32 const want = expected.pix(y, x), got = actual.pix(y, x);
			bool const seen = (want >> 24) != 0;
			bool const alpha_ok = (plain32 && (want >> 24) != 0 && (want >> 24) != 0xff) ? ((got >> 24) == 0 || (got >> 24) == 0xff)
					: ((got >> 24) == (want >> 24));
			if ((!alpha_ok || (seen && ((got ^ want) & 0xffffff))) && bad++ < 5)
				ADD_FAILURE() << what << " at (" << x << ", " << y << "): want " << std::hex << want << " got " << got;
		}
	}
	EXPECT_EQ(0, bad) << what;
}

class IcoTool : public testing::Test
{
protected:
	void SetUp() override
	{
		for (const char *tool : { "icotool", "convert" })
			if (!vexo_test::have_command(tool))
				GTEST_SKIP() << tool << " is missing (scripts/install-deps.sh installs it)";
		// opaque colours and full transparency for the palette depths; partial
		// alpha and many colours for the others
		must_run("convert -size 32x32 xc:none -fill '#ff0000' -draw 'rectangle 0,0 15,31' -fill '#0000ff' -draw 'rectangle 16,0 31,15'"
				" -fill '#20c040' -draw 'rectangle 16,16 23,23' PNG32:" + quote(dir / "few.png"));
		must_run("convert -size 32x32 xc:none -fill white -draw 'rectangle 0,0 15,31' -fill black -draw 'rectangle 20,20 31,25' PNG32:" + quote(dir / "two.png"));
		must_run("convert -size 48x40 gradient:'#ff8000-#0040ff' -alpha set -channel A -fx 'i/w' PNG32:" + quote(dir / "wide.png"));
		must_run("convert -size 16x16 gradient:'#00ff00-#ff00ff' -alpha set -channel A -fx 'j/h' PNG32:" + quote(dir / "small.png"));
	}

	vexo_test::temp_dir dir{ "vexo-ico" };
};

TEST_F(IcoTool, EachDepthAndPngEntryLoadsAsIcotoolExtractsIt)
{
	struct kind { const char *options; const char *png; bool plain32; };
	for (kind const &k : std::initializer_list<kind>{
			{ "-b 1", "two.png", false }, { "-b 4", "few.png", false }, { "-b 8", "few.png", false }, { "-b 24", "wide.png", false },
			{ "-b 32", "wide.png", true }, { "-r", "wide.png", false }, { "--cursor -X 3 -Y 4 -b 32", "wide.png", true },
			{ "--cursor -X 1 -Y 1 -b 8", "few.png", false } })
	{
		std::string const what = std::string(k.options) + " " + k.png;
		std::string const ico = dir / "one.ico";
		must_run("icotool -c -o " + quote(ico) + " " + k.options + " " + quote(dir / k.png));
		bitmap_argb32 const expected = read_png(extract(dir, ico, 1));
		util::core_file::ptr file = open_file(ico);
		ASSERT_TRUE(file);
		EXPECT_EQ(1, ui::images_in_ico(*file)) << what;
		bitmap_argb32 indexed, first, highest;
		ui::render_load_ico(*file, 0, indexed);
		ui::render_load_ico_first(*file, first);
		ui::render_load_ico_highest_detail(*file, highest);
		expect_same(expected, indexed, k.plain32, what + " by index");
		expect_same(expected, first, k.plain32, what + " first");
		expect_same(expected, highest, k.plain32, what + " highest");
		std::filesystem::remove_all(dir / "x1one");
	}
}

TEST_F(IcoTool, SeveralSizesLoadByIndexAndTheLargestIsTheMostDetailed)
{
	std::string const ico = dir / "many.ico";
	// (icotool writes a wrong size for a DIB that follows a PNG entry)
	must_run("icotool -c -o " + quote(ico) + " -b 8 " + quote(dir / "few.png") + " -b 4 " + quote(dir / "few.png") + " -b 32 "
			+ quote(dir / "small.png") + " -r " + quote(dir / "wide.png"));
	util::core_file::ptr file = open_file(ico);
	ASSERT_TRUE(file);
	ASSERT_EQ(4, ui::images_in_ico(*file));
	std::vector<bitmap_argb32> expected;
	for (unsigned i = 0; i < 4; ++i)
	{
		expected.push_back(read_png(extract(dir, ico, i + 1)));
		bitmap_argb32 image;
		ui::render_load_ico(*file, i, image);
		expect_same(expected.back(), image, i == 2, "entry " + std::to_string(i));
	}
	bitmap_argb32 image;
	ui::render_load_ico_highest_detail(*file, image);
	expect_same(expected[3], image, false, "highest detail");
	ui::render_load_ico_first(*file, image);
	expect_same(expected[0], image, false, "first");
}

// ico_cases.py writes NAME.ico, NAME.expect (loader, then "invalid" or the
// size and rows of ARGB words) and NAME.msg (the verbose text, exactly).
TEST(IcoCases, HandBuiltFilesLoadAsTheirModelSays)
{
	vexo_test::temp_dir dir("vexo-ico-cases");
	must_run("python3 " + quote(VEXO_UI_TEST_DIR "/ico_cases.py") + " " + quote(dir.path()));
	int cases = 0;
	for (auto const &entry : std::filesystem::directory_iterator(dir.path()))
	{
		if (entry.path().extension() != ".ico")
			continue;
		++cases;
		std::string const base = (entry.path().parent_path() / entry.path().stem()).string();
		std::string const name = entry.path().stem().string();
		std::ifstream expect(base + ".expect");
		std::string loader, line;
		std::getline(expect, loader);
		std::getline(expect, line);
		std::ifstream msg_file(base + ".msg");
		std::string const message((std::istreambuf_iterator<char>(msg_file)), std::istreambuf_iterator<char>());

		util::core_file::ptr file = open_file(entry.path().string());
		ASSERT_TRUE(file) << name;
		bitmap_argb32 image(3, 3);
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE));
		if (loader == "first")
			ui::render_load_ico_first(*file, image);
		else if (loader == "highest")
			ui::render_load_ico_highest_detail(*file, image);
		else
			ui::render_load_ico(*file, std::stoul(loader.substr(6)), image);
		EXPECT_EQ(message, capture.text(OSD_OUTPUT_CHANNEL_VERBOSE)) << name;

		if (line == "invalid")
		{
			EXPECT_FALSE(image.valid()) << name;
			EXPECT_EQ(0, image.width()) << name;
			continue;
		}
		std::istringstream size(line);
		s32 width = 0, height = 0;
		size >> width >> height;
		ASSERT_TRUE(image.valid()) << name;
		ASSERT_EQ(width, image.width()) << name;
		ASSERT_EQ(height, image.height()) << name;
		for (s32 y = 0; y < height; ++y)
		{
			std::getline(expect, line);
			std::istringstream row(line);
			for (s32 x = 0; x < width; ++x)
			{
				u32 want = 0;
				row >> std::hex >> want;
				if (image.pix(y, x) != want)
				{
					ADD_FAILURE() << name << " at (" << x << ", " << y << "): want " << std::hex << want << " got " << image.pix(y, x);
					break;
				}
			}
		}
	}
	EXPECT_GT(cases, 40);
}

// The directory count, and the headers that are no icon or cursor.
TEST(IcoCases, ImagesInIcoCountsOrRejects)
{
	struct row { std::string bytes; int count; };
	for (row const &r : std::initializer_list<row>{
			{ std::string("\0\0\1\0\0\0", 6), 0 }, { std::string("\0\0\2\0\x07\x01", 6), 263 },
			{ std::string("\0\0\1\0\xff\xff", 6), 65535 }, { std::string("\0\0\3\0\1\0", 6), -1 },
			{ std::string("\0\1\1\0\1\0", 6), -1 }, { std::string("\0\0\1\0\1", 5), -1 }, { std::string(), -1 } })
	{
		util::core_file::ptr file;
		ASSERT_EQ(osd_file::error::NONE, util::core_file::open_ram(r.bytes.data(), r.bytes.size(), OPEN_FLAG_READ, file));
		EXPECT_EQ(r.count, ui::images_in_ico(*file)) << r.bytes.size();
	}
}

} // anonymous namespace
