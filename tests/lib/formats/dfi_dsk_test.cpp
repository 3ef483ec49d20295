// DiscFerret flux dumps written by python3 from the format's layout: the
// clock guess, the interval window, missed transitions and refusals.
#include "dfi_dsk.h"

#include "floppy_test_support.h"
#include "osd_output_capture.h"
#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dfi_test {

// python3 dfi.py out 'track head [tick values]' ...: each value a transition
// after that many ticks, long ones as runs of 0x7F; 'i' before a value marks
// an index pulse of those ticks; 'ff' a raw 0xFF byte; 'cut' drops the last byte
const char *const WRITER =
	"import struct, sys\n"
	"out = b'DFE2'\n"
	"for block in sys.argv[2:]:\n"
	"    words = block.split(); track, head = int(words[0]), int(words[1]); data = b''\n"
	"    for w in words[2:]:\n"
	"        if w == 'ff': data += b'\\xff'; continue\n"
	"        if w == 'cut': continue\n"
	"        index = w.startswith('i'); n = int(w.lstrip('i'))\n"
	"        while n > 126: data += b'\\x7f'; n -= 127\n"
	"        data += bytes([n | (0x80 if index else 0)])\n"
	"    length = len(data) + (1 if 'cut' in words else 0)\n"
	"    out += struct.pack('>HHHI', track, head, 0, length) + data\n"
	"open(sys.argv[1], 'wb').write(out)\n";

struct loaded
{
	bool ok;
	std::string errors;
};

loaded load_blocks(vexo_test::temp_dir &dir, const std::vector<std::string> &blocks, floppy_image &image)
{
	std::string arguments;
	for (const std::string &block : blocks)
		arguments += " " + vexo_test::quote(block);
	floppy_test::memory_io io(floppy_test::written(dir.path(), WRITER, arguments));
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	dfi_format format;
	const bool ok = format.load(&io.io, floppy_image::FORM_525, &image);
	return { ok, capture.text(OSD_OUTPUT_CHANNEL_ERROR) };
}

std::string repeat(const std::string &word, int count)
{
	std::string text;
	for (int i = 0; i < count; ++i)
		text += " " + word;
	return text;
}

std::vector<u32> positions(floppy_image &image, int track, int head)
{
	std::vector<u32> result;
	for (u32 cell : image.get_track_cells(track, head))
		result.push_back(cell & floppy_image::TIME_MASK);
	return result;
}

TEST(DfiFormat, TheFirstRevolutionGuessesTheClock)
{
	vexo_test::temp_dir dir;
	struct { const char *what; std::string block; const char *guess; std::vector<u32> cells; } cases[] = {
		// 4,166,666 ticks: 25 MHz, intervals 60 to 270; 61 kept, 60 dropped
		// (the next measured from before it), 269 kept, 271 split
		{ "360 rpm at 25 MHz", "0 0 100 61 60 209 271 i" + std::to_string(4'166'666 - 701),
			"Guess: speed: 360rpm, clock 25MHz\n", { 0, 4800, 7728, 20640, 27168, 33648 } },
		// 1,000,000 ticks: no guess; 100 MHz, intervals 240 to 1,080; a first
		// transition past the longest interval is one cell; 2,000 apart gives
		// a cell 1,000 earlier
		{ "no guess", "0 0 1500 2000 100 300 i996100",
			"WARNING: Cannot Guess Speed! Assuming 360rpm, 100Mhz clock!\n", { 0, 300000, 500000, 700000, 780000 } },
	};
	for (const auto &c : cases)
	{
		floppy_image image(84, 2, floppy_image::FORM_525);
		const loaded result = load_blocks(dir, { c.block }, image);
		ASSERT_TRUE(result.ok) << c.what;
		EXPECT_NE(std::string::npos, result.errors.find(c.guess)) << result.errors;
		EXPECT_EQ(c.cells, positions(image, 0, 0)) << c.what;
		const std::vector<u32> &cells = image.get_track_cells(0, 0);
		for (std::size_t i = 0; i < cells.size(); ++i)
			EXPECT_EQ((i & 1) ? floppy_image::MG_B : floppy_image::MG_A, cells[i] & floppy_image::MG_MASK) << c.what << " " << i;
	}

	floppy_image image(84, 2, floppy_image::FORM_525);
	const loaded result = load_blocks(dir, { "0 0 1000 i4165666" }, image);
	EXPECT_EQ("00:0 tt=   4166666 it=   4166666\nindex_count: 1, onerev_time: 4166666\nGuess: speed: 360rpm, clock 25MHz\n"
		"Actual rpm based on index: 360.000058\n", result.errors);
}

TEST(DfiFormat, BlocksWithoutIndexAndRefusals)
{
	vexo_test::temp_dir dir;
	floppy_image image(84, 2, floppy_image::FORM_525);
	// no index: the block's whole length is one revolution; track 90 lies
	// beyond the drive and is skipped
	loaded result = load_blocks(dir, { "0 0 i16666666", "3 1 500 500 500 500", "90 0 500 500" }, image);
	ASSERT_TRUE(result.ok) << result.errors;
	EXPECT_EQ((std::vector<u32>{ 0, 50'000'000, 100'000'000, 150'000'000 }), positions(image, 3, 1));

	struct { const char *what; std::vector<std::string> blocks; const char *error; } refused[] = {
		{ "a 0xFF byte", { "0 0 i1000", "2 0 100 ff 100" }, "DFI stream contained a 0xFF at t2, position1, THIS SHOULD NEVER HAPPEN! Bailing out!\n" },
		{ "a block past the end", { "0 0 i1000", "1 0 300 cut" }, nullptr },
		{ "no ticks at all", { "0 0 0 0" }, nullptr },
	};
	for (const auto &c : refused)
	{
		floppy_image other(84, 2, floppy_image::FORM_525);
		result = load_blocks(dir, c.blocks, other);
		EXPECT_FALSE(result.ok) << c.what;
		if (c.error)
		{
			EXPECT_NE(std::string::npos, result.errors.find(c.error)) << result.errors;
		}
	}

	dfi_format format;
	struct { std::vector<u8> head; int score; const char *error; } ids[] = {
		{ { 'D', 'F', 'E', '2' }, 100, "" },
		{ { 'D', 'F', 'E', 'R' }, 0, "Old type Discferret image detected; the zarn Discferret decoder will not handle this properly, bailing out!\n" },
		{ { 'D', 'F', 'E' }, 0, "" },
	};
	for (const auto &c : ids)
	{
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		floppy_test::memory_io io(c.head);
		EXPECT_EQ(c.score, format.identify(&io.io, 0));
		EXPECT_EQ(c.error, capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	}
	floppy_test::memory_io bare(std::vector<u8>{ 'D', 'F', 'E', '2' });
	EXPECT_TRUE(format.load(&bare.io, 0, &image));
}

} // namespace dfi_test
