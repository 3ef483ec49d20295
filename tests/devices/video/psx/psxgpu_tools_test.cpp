// The GPU against files nobody here wrote: images and textures made by
// ffmpeg go up through image loads and come back through stores equal to the
// file (cmp); a 24-bit frame shows ffmpeg's bytes; a 15-bit frame written as
// a snapshot passes pngfix and, decoded by pngtopam, equals VRAM widened by
// a Python reader.
#include "psxgpu_test_support.h"

#include "machine/fileio.h"
#include "video_rig.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using psxgpu_test::gpu_rig;
using vexo_test::quote;

// Packs a coordinate pair, or a width and height, into one GP0 parameter word: vertex(37, 23) is
// 0x00170025.
constexpr u32 vertex(u32 x, u32 y) { return (x & 0xffff) | (y << 16); }

std::vector<u8> read_file(const std::string &path)
{
	// A file that cannot be opened reads as an empty vector, so the size assertion in each test
	// also catches a missing picture.
	std::ifstream file(path, std::ios::binary);
	return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::vector<u8> &bytes)
{
	// The stream closes on return, which flushes the bytes before a command such as cmp opens the
	// file.
	std::ofstream file(path, std::ios::binary);
	file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// ffmpeg's test picture of the size as raw frames of the pixel format,
// every channel kept at 8 or more so that no 15-bit pixel is 0x0000
std::string ffmpeg_picture(const vexo_test::temp_dir &dir, const char *name, u32 width, u32 height, const char *format)
{
	std::string const path = dir / name;
	// The lower clip of 8 leaves each 5-bit channel at 8 >> 3 = 1 or more. A failed run is only
	// recorded here, because a fatal assertion needs a void function; the callers' size checks
	// then end the test.
	vexo_test::command_result const made = vexo_test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" + std::to_string(height)
			+ " -frames:v 1 -vf \"lutrgb=r='clip(val,8,255)':g='clip(val,8,255)':b='clip(val,8,255)'\" -f rawvideo -pix_fmt " + format + " " + quote(path));
	EXPECT_TRUE(made.ok()) << made.output;
	return path;
}

// the bytes as little-endian words, padded with zero
std::vector<u32> as_words(const std::vector<u8> &bytes)
{
	// The division rounds up: the 1702 bytes of a 37x23 image at two bytes a pixel need 426 words,
	// the last one half filled.
	std::vector<u32> words((bytes.size() + 3) / 4, 0);
	for (std::size_t i = 0; i < bytes.size(); ++i)
		words[i / 4] |= u32(bytes[i]) << (8 * (i % 4));
	return words;
}

// GP0 0xC0 of the rectangle through the data port, as little-endian bytes
std::vector<u8> store(gpu_rig &rig, u32 x, u32 y, u32 width, u32 height)
{
	rig.gp0({ 0xc0000000, vertex(x, y), vertex(width, height) });
	// Each word carries two pixels, so an odd pixel count takes one more half word; the resize
	// below cuts that padding off again.
	std::vector<u32> words((width * height + 1) / 2);
	rig.gpu().gpu_read(words.data(), int(words.size()));
	std::vector<u8> bytes;
	for (u32 word : words)
		for (int b = 0; b < 4; ++b)
			bytes.push_back(u8(word >> (8 * b)));
	bytes.resize(std::size_t(width) * height * 2);
	return bytes;
}

bool files_equal(const std::string &a, const std::string &b)
{
	// cmp succeeds only on identical files, and its output, which names the first difference,
	// becomes the failure message.
	vexo_test::command_result const compared = vexo_test::run("cmp " + quote(a) + " " + quote(b));
	EXPECT_TRUE(compared.ok()) << compared.output;
	return compared.ok();
}

TEST(PsxGpuTools, AnImageGoesUpAndComesBackAcrossBothWraps)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is missing";
	vexo_test::temp_dir dir("psxgpu_image");
	// Both sides are odd, so the 851 pixels end in the middle of a word and the padding is
	// exercised in both directions.
	u32 const width = 37, height = 23;
	std::string const source = ffmpeg_picture(dir, "image.raw", width, height, "bgr555le");
	std::vector<u8> const bytes = read_file(source);
	ASSERT_EQ(std::size_t(width) * height * 2, bytes.size());

	gpu_rig rig;
	// from column 1010 and row 1010 the image runs over both edges; the
	// header and the first half go as CPU words through the bus window
	std::vector<u32> const words = as_words(bytes);
	// The split falls inside the image data, 213 words each way, so the GPU must carry one load on
	// from CPU writes to DMA.
	std::size_t const half = words.size() / 2;
	std::vector<u32> packet = { 0xa0000000, vertex(1010, 1010), vertex(width, height) };
	packet.insert(packet.end(), words.begin(), words.begin() + std::ptrdiff_t(half));
	for (u32 word : packet)
		rig.cpu().gpu_w(rig.space(), 0, word, ~0U);

	// the rest as one DMA block from the end of RAM, running on at its start
	psxdma_ram const &ram = rig.dma().ram();
	u32 const rest = u32(words.size() - half);
	// With 213 words left, 106 lie before the end of RAM and 107 follow from address 0.
	u32 const at = ram.bytes() - 4 * (rest / 2);
	for (u32 i = 0; i < rest; ++i)
		ram.write_word(at + 4 * i, words[half + i]);
	// Runs one transfer of count blocks of one word each. The control word goes last because it
	// starts the channel, and the millisecond lets the transfer finish before anything is checked.
	// In the two calls it differs only in bit 0: set sends RAM to the GPU, clear fills RAM.
	auto const block = [&] (u32 address, u32 count, u32 control)
	{
		rig.dma().write(rig.space(), 28, 0x00000800, ~0U);
		rig.dma().write(rig.space(), 8, address, ~0U);
		rig.dma().write(rig.space(), 9, (count << 16) | 1, ~0U);
		rig.dma().write(rig.space(), 10, control, ~0U);
		rig.mini().advance(attotime::from_msec(1));
	};
	block(at, rest, 0x01000201);
	EXPECT_EQ(bytes[0] | (bytes[1] << 8), rig.vram(1010, 1010));
	EXPECT_EQ(bytes[2 * 14] | (bytes[2 * 14 + 1] << 8), rig.vram(0, 1010));
	EXPECT_EQ(bytes[2 * width * 14] | (bytes[2 * width * 14 + 1] << 8), rig.vram(1010, 0));

	// back through GP0 0xC0 and a DMA block into RAM
	rig.gp0({ 0xc0000000, vertex(1010, 1010), vertex(width, height) });
	u32 const count = u32(words.size());
	// A third of the 426 words, 142, goes before the end of RAM. The upload began 106 words before
	// it, so its leftovers do not line up with the block expected here.
	u32 const back_at = ram.bytes() - 4 * (count / 3);
	block(back_at, count, 0x01000200);
	// Status bit 27 is set while stored pixels wait to be read; clear, it shows that the DMA
	// drained the whole rectangle.
	EXPECT_EQ(0U, rig.status() & (1U << 27));
	std::vector<u8> back;
	for (u32 i = 0; i < count; ++i)
		for (int b = 0; b < 4; ++b)
			back.push_back(u8(ram.read_word(back_at + 4 * i) >> (8 * b)));
	back.resize(bytes.size());
	std::string const path = dir / "back.raw";
	write_file(path, back);
	EXPECT_TRUE(files_equal(source, path));
}

TEST(PsxGpuTools, ARawTexturedRectangleReproducesItsTexture)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is missing";
	vexo_test::temp_dir dir("psxgpu_texture");
	u32 const width = 64, height = 32;
	std::string const source = ffmpeg_picture(dir, "texture.raw", width, height, "bgr555le");
	std::vector<u8> const bytes = read_file(source);
	ASSERT_EQ(std::size_t(width) * height * 2, bytes.size());

	gpu_rig rig;
	std::vector<u32> packet = { 0xa0000000, vertex(512, 0), vertex(width, height) };
	std::vector<u32> const words = as_words(bytes);
	packet.insert(packet.end(), words.begin(), words.end());
	rig.gp0(packet);
	// The texture page counts in steps of 64 columns, so page 8 starts at column 512, where the
	// image was loaded, and 2 << 7 selects 15-bit texels. The raw rectangle copies texels
	// unshaded, but one of 0x0000 would be left undrawn, which is why the picture must have none.
	rig.gp0({ 0xe1000000 | 8 | (2 << 7), 0x65000000, vertex(100, 300), 0x0000, vertex(width, height) });

	std::string const back = dir / "drawn.raw";
	write_file(back, store(rig, 100, 300, width, height));
	EXPECT_TRUE(files_equal(source, back));
}

TEST(PsxGpuTools, A24BitFrameShowsTheBytesOfItsImage)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is missing";
	vexo_test::temp_dir dir("psxgpu_rgb24");
	u32 const width = 320, height = 240;
	std::vector<u8> const bytes = read_file(ffmpeg_picture(dir, "frame.rgb", width, height, "rgb24"));
	ASSERT_EQ(std::size_t(width) * height * 3, bytes.size());

	gpu_rig rig;
	// VRAM is addressed in 16-bit pixels, so a line of 320 three-byte pixels, 960 bytes, is loaded
	// as 480 columns.
	std::vector<u32> packet = { 0xa0000000, vertex(0, 0), vertex(width * 3 / 2, height) };
	std::vector<u32> const words = as_words(bytes);
	packet.insert(packet.end(), words.begin(), words.end());
	rig.gp0(packet);
	rig.gp1(0x03000000);
	// Selects the 320-wide mode with 24-bit colour; the display was switched on just before. The
	// width check stops the test early if the mode did not take.
	rig.gp1(0x08000011);
	ASSERT_EQ(int(width), rig.screen().width());

	bitmap_rgb32 bitmap{ int(width), int(height) };
	rig.gpu().update_screen(rig.screen(), bitmap, bitmap.cliprect());
	for (u32 y = 0; y < height; ++y)
	{
		for (u32 x = 0; x < width; ++x)
		{
			const u8 *const p = &bytes[(y * width + x) * 3];
			// The file holds red first, while the bitmap has red in bits 16-23; the mask ignores
			// the top byte. A fatal assertion stops at the first wrong pixel instead of reporting
			// up to 76800.
			ASSERT_EQ((u32(p[0]) << 16) | (u32(p[1]) << 8) | p[2], bitmap.pix(int(y), int(x)) & 0xffffff) << x << "," << y;
		}
	}
}

TEST(PsxGpuTools, A15BitSnapshotDecodesToTheWidenedVram)
{
	for (const char *tool : { "ffmpeg", "pngfix", "pngtopam" })
		if (!vexo_test::have_command(tool))
			GTEST_SKIP() << tool << " is missing";
	vexo_test::temp_dir dir("psxgpu_snapshot");
	u32 const width = 256, height = 240;
	std::vector<u8> const bytes = read_file(ffmpeg_picture(dir, "frame.raw", width, height, "bgr555le"));
	ASSERT_EQ(std::size_t(width) * height * 2, bytes.size());

	emu_test::video_rig rig([] (machine_config &config, device_t &)
	{
		config.device_add<cxd8561q_device>("gpu", CXD8561Q, psxgpu_test::GPU_CLOCK, 0x100000U, static_cast<psxcpu_device *>(nullptr)).set_screen("screen");
		config.device_add("screen", SCREEN, 0);
	});
	rig.set_option(OPTION_SNAPSHOT_DIRECTORY, dir.path().c_str());
	rig.start();
	psxgpu_device &gpu = rig.device<psxgpu_device>("gpu");
	address_space &space = rig.machine().dummy_space();
	std::vector<u32> packet = { 0xa0000000, vertex(0, 0), vertex(width, height) };
	std::vector<u32> const words = as_words(bytes);
	packet.insert(packet.end(), words.begin(), words.end());
	gpu.gpu_write(packet.data(), int(packet.size()));
	// Offset 1 is the GP1 port, and this command turns the display on. The 40 ms that follow cover
	// a full frame at either 50 or 60 Hz.
	gpu.write(space, 1, 0x03000000);
	// a frame drawn with the display on
	rig.advance(attotime::from_msec(40));
	rig.video().save_active_screen_snapshots();
	std::string const png = dir / "testsys/0000.png";

	vexo_test::command_result const fix = vexo_test::run("pngfix " + quote(png));
	EXPECT_TRUE(fix.ok()) << fix.output;
	std::string const pam = dir / "frame.pam";
	ASSERT_TRUE(vexo_test::run("pngtopam " + quote(png) + " > " + quote(pam)).ok());

	// the VRAM crop as the Python reader sees it
	std::vector<u8> crop;
	for (u32 y = 0; y < height; ++y)
		for (u32 x = 0; x < width; ++x)
		{
			// Splitting the pixel by shifts writes the low byte first on any host, as the script's
			// '<H' expects.
			u16 const pixel = gpu.vram_row(y)[x];
			crop.push_back(u8(pixel));
			crop.push_back(u8(pixel >> 8));
		}
	write_file(dir / "vram.raw", crop);
	// Widening repeats the top bits of a channel below it: 31 gives 248 | 7 = 255 and 16 gives 128
	// | 4 = 132. The header pattern takes a single whitespace byte after the maximum, since the
	// first pixel byte may itself look like whitespace.
	char const *const script =
			"import re, struct, sys\n"
			"pam = open(sys.argv[1], 'rb').read()\n"
			"header = re.match(rb'P6\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s', pam)\n"
			"width, height, top = (int(v) for v in header.groups())\n"
			"pixels = pam[header.end():]\n"
			"vram = open(sys.argv[2], 'rb').read()\n"
			"assert (width, height, top) == (256, 240, 255), (width, height, top)\n"
			"wide = lambda c: (c << 3) | (c >> 2)\n"
			"bad = 0\n"
			"for i in range(width * height):\n"
			"    (c,) = struct.unpack_from('<H', vram, 2 * i)\n"
			"    want = bytes((wide(c & 31), wide((c >> 5) & 31), wide((c >> 10) & 31)))\n"
			"    bad += pixels[3 * i:3 * i + 3] != want\n"
			"print('equal' if bad == 0 else 'differ in %d pixels' % bad)\n";
	std::string const reader = dir.write("compare.py", script);
	// Only the exact line passes, so a failed assert in the script fails the test just as
	// differing pixels do.
	EXPECT_EQ("equal\n", vexo_test::run_command("python3 " + quote(reader) + " " + quote(pam) + " " + quote(dir / "vram.raw")));
}

} // anonymous namespace
