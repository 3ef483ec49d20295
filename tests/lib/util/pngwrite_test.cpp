/*
 * Writes bitmaps through png_write_bitmap and the mng_capture calls into a temporary directory,
 * then checks the files from several independent sides. pngfix judges the structure, pngtopam the
 * pixels, parse_chunks the chunk order and raw fields, and the library's own reader the round
 * trip. A table of cases drives one parameterised test over the bitmap formats, and the single
 * tests cover palettes, text, refusals and reused records. Pixel noise starts from a fixed seed,
 * so a failure repeats exactly. The MNG tests call start, frame and stop in that order, then cut
 * the frames out again and check each as a PNG.
 */
#include "png.h"

#include "corefile.h"

#include "png_test_support.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {
namespace pngwrite_checks {

using util::core_file;
using namespace png_test;

class temp_dir : public vexo_test::temp_dir
{
public:
	temp_dir() : vexo_test::temp_dir("pngwrite") { }
};

// Prints the inflated image data of a PNG file as hex, using Python's zlib.
const char *const inflate_script = R"PY(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat = 8, b''
while pos + 8 <= len(data):
    length, = struct.unpack('>I', data[pos:pos + 4])
    if data[pos + 4:pos + 8] == b'IDAT':
        idat += data[pos + 8:pos + 8 + length]
    pos += 12 + length
print(zlib.decompress(idat).hex())
)PY";

// A linear congruential generator that wraps at 32 bits. The lowest bits of such a state repeat
// after very few steps, so they are shifted out. The result therefore has 24 bits and its top byte
// is zero.
u32 next_random(u32 &state)
{
	state = state * 1103515245 + 12345;
	return state >> 8;
}

// A write-only file on disk, written then closed.
template <typename Write>
png_error write_file(const std::string &path, Write &&write)
{
	core_file::ptr file;
	EXPECT_EQ(core_file::open(path, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE, file), osd_file::error::NONE);
	// The failed open is already recorded as a test failure; returning here keeps the null pointer
	// from being dereferenced below.
	if (!file)
		return png_error::FILE_ERROR;
	const png_error result = write(*file);
	// the writer leaves the position at the end of what it wrote
	EXPECT_EQ(file->tell(), file->size());
	return result;
}

// Returns the filter byte and the pixel bytes of every row as one hex string, without the newline
// that print adds. The script joins all IDAT chunks first, so the result does not depend on how
// the data was split.
std::string inflate_image(const temp_dir &dir, const std::string &png)
{
	const std::string script = dir.file("inflate.py");
	write_text(script, inflate_script);
	const auto [status, output] = run("python3 " + quote(script) + " " + quote(png));
	EXPECT_EQ(status, 0);
	return output.substr(0, output.find('\n'));
}

// Gives the first match, or null. The pointer leads into the caller's vector, so that vector must
// be a named variable that outlives it, not the temporary result of parse_chunks.
const chunk *find_chunk(const std::vector<chunk> &chunks, const std::string &type)
{
	const auto it = std::find_if(chunks.begin(), chunks.end(), [&type] (const chunk &c) { return c.type == type; });
	return (it != chunks.end()) ? &*it : nullptr;
}

struct write_case
{
	const char *name;
	// A recipe rather than a finished bitmap: the case stays copyable, which a unique_ptr member
	// would prevent and ValuesIn needs, and the bitmap is built only when its test runs.
	std::function<std::unique_ptr<bitmap_t>()> make;
	std::vector<rgb_t> palette;
	// As stored in the header: 2 is RGB, 3 palette, 6 RGB with alpha.
	int color_type;
	// what a decoder must see at (x, y)
	std::function<u32(const bitmap_t &, s32, s32, const std::vector<rgb_t> &)> expect;
};

template <typename Bitmap, typename Fill>
std::unique_ptr<bitmap_t> filled(s32 width, s32 height, Fill &&fill)
{
	auto bitmap = std::make_unique<Bitmap>(width, height);
	// The same seed each time makes equal calls give equal bitmaps. One number is drawn per pixel
	// in row order, whether or not the fill uses it.
	u32 state = 99;
	for (s32 y = 0; y < height; y++)
		for (s32 x = 0; x < width; x++)
			bitmap->pix(y, x) = fill(x, y, next_random(state));
	return bitmap;
}

std::vector<rgb_t> make_palette(int count)
{
	std::vector<rgb_t> palette;
	// The casts wrap, so entry 7 is (4, 82, 204), from 260, 82 and 716. Odd multipliers keep the
	// first 256 entries distinct; from entry 256 on the colours repeat.
	for (int i = 0; i < count; i++)
		palette.push_back(rgb_t(u8(i * 37 + 1), u8(i * 11 + 5), u8(i * 101 + 9)));
	return palette;
}

// The colour a decoder must show for an index: always opaque, whatever alpha the entry has, and
// black past the end of the palette.
u32 palette_colour(const std::vector<rgb_t> &palette, u32 index)
{
	return 0xff000000 | ((index < palette.size()) ? (u32(palette[index]) & 0xffffff) : 0);
}

std::vector<write_case> write_cases()
{
	// The ind16 cases cover both ways to write indexed pixels. Up to 256 colours stay a palette
	// image with one byte per index; 300 colours do not fit a byte, so RGB is expected and the
	// whole 16-bit index counts. Both the two-colour and the 300-colour fill also produce indexes
	// past their palette: r % 3 reaches 2, and r % 320 reaches 319.
	return {
		{ "argb32", [] { return filled<bitmap_argb32>(37, 23, [] (s32, s32, u32 r) { return r; }); }, { }, 6,
				[] (const bitmap_t &b, s32 x, s32 y, const std::vector<rgb_t> &) { return b.pixt<u32>(y, x); } },
		{ "rgb32", [] { return filled<bitmap_rgb32>(37, 23, [] (s32, s32, u32 r) { return r; }); }, { }, 2,
				[] (const bitmap_t &b, s32 x, s32 y, const std::vector<rgb_t> &) { return b.pixt<u32>(y, x) | 0xff000000; } },
		// values with high bits set use their low 8 bits; entries past the
		// palette are black
		{ "ind16_two_colours", [] { return filled<bitmap_ind16>(19, 7, [] (s32 x, s32, u32 r) { return u16((x == 0) ? 0x0102 : (r % 3) | ((r & 0x300) << 4)); }); }, make_palette(2), 3,
				[] (const bitmap_t &b, s32 x, s32 y, const std::vector<rgb_t> &p) { return palette_colour(p, b.pixt<u16>(y, x) & 0xff); } },
		{ "ind16_256_colours", [] { return filled<bitmap_ind16>(40, 30, [] (s32, s32, u32 r) { return u16(r & 0xff); }); }, make_palette(256), 3,
				[] (const bitmap_t &b, s32 x, s32 y, const std::vector<rgb_t> &p) { return palette_colour(p, b.pixt<u16>(y, x)); } },
		{ "ind16_300_colours", [] { return filled<bitmap_ind16>(40, 30, [] (s32, s32, u32 r) { return u16(r % 320); }); }, make_palette(300), 2,
				[] (const bitmap_t &b, s32 x, s32 y, const std::vector<rgb_t> &p) { return palette_colour(p, b.pixt<u16>(y, x)); } },
		{ "one_pixel", [] { return filled<bitmap_argb32>(1, 1, [] (s32, s32, u32) { return 0x80123456; }); }, { }, 6,
				[] (const bitmap_t &b, s32 x, s32 y, const std::vector<rgb_t> &) { return b.pixt<u32>(y, x); } },
	};
}

class PngWriteTools : public ::testing::TestWithParam<write_case>
{
};

TEST_P(PngWriteTools, PassesPngfixAndDecodes)
{
	const write_case &c = GetParam();
	temp_dir dir;
	ASSERT_TRUE(dir.valid());
	const auto bitmap = c.make();
	const std::string path = dir.file("out.png");
	// The info pointer is null here, so this test also covers writing without a record. The ARGB
	// and RGB cases pass a palette count of 0.
	ASSERT_EQ(write_file(path, [&] (core_file &f) { return png_write_bitmap(f, nullptr, *bitmap, int(c.palette.size()), c.palette.data()); }), png_error::NONE);

	const auto [fix_status, fix_output] = run("pngfix " + quote(path) + " 2>&1");
	EXPECT_EQ(fix_status, 0) << fix_output;

	const std::vector<u8> bytes = read_bytes(path);
	// The signature takes 8 bytes and the IHDR chunk 25, which makes 33. IHDR data starts at byte
	// 16 with width and height, so bit depth is byte 24 and colour type byte 25.
	ASSERT_GT(bytes.size(), 33U);
	EXPECT_EQ(bytes[24], 8);
	EXPECT_EQ(bytes[25], c.color_type);

	const netpbm_image decoded = pngtopam(path);
	ASSERT_TRUE(decoded.valid);
	ASSERT_EQ(decoded.width, bitmap->width());
	ASSERT_EQ(decoded.height, bitmap->height());
	// An ASSERT stops at the first wrong pixel and prints its position, instead of listing
	// hundreds. The size checks above keep the index within the decoded pixels.
	for (s32 y = 0; y < bitmap->height(); y++)
		for (s32 x = 0; x < bitmap->width(); x++)
			ASSERT_EQ(decoded.pixels[std::size_t(y) * decoded.width + x], c.expect(*bitmap, x, y, c.palette)) << x << "," << y;
}

// The case name becomes part of the test name, so names in the table must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, PngWriteTools, ::testing::ValuesIn(write_cases()),
		[] (const ::testing::TestParamInfo<write_case> &info) { return std::string(info.param.name); });

TEST(PngWrite, PaletteLayoutAndIndexes)
{
	temp_dir dir;
	ASSERT_TRUE(dir.valid());
	bitmap_ind16 bitmap(3, 2);
	// Filled row by row, three to a row. The high bytes are there to be dropped: 0x0102 must be
	// written as 02, 0xff01 as 01 and 0x0100 as 00.
	const u16 values[] = { 0x0102, 0x0001, 0x0000, 0xff01, 0x00ff, 0x0100 };
	for (int i = 0; i < 6; i++)
		bitmap.pix(i / 3, i % 3) = values[i];
	const std::vector<rgb_t> palette = { rgb_t(0x11, 0x22, 0x33), rgb_t(0x44, 0x55, 0x66) };
	const std::string path = dir.file("pal.png");
	png_info info;
	ASSERT_EQ(write_file(path, [&] (core_file &f) { return png_write_bitmap(f, &info, bitmap, 2, palette.data()); }), png_error::NONE);

	const auto chunks = parse_chunks(read_bytes(path));
	const chunk *const plte = find_chunk(chunks, "PLTE");
	ASSERT_TRUE(plte);
	// Two colours go in, yet the chunk holds 256 entries of 3 bytes. The zero padding is what
	// makes an index past the palette, such as ff here, a valid black pixel.
	ASSERT_EQ(plte->data.size(), 768U);
	EXPECT_EQ(std::vector<u8>(plte->data.begin(), plte->data.begin() + 6), (std::vector<u8>{ 0x11, 0x22, 0x33, 0x44, 0x55, 0x66 }));
	EXPECT_TRUE(std::all_of(plte->data.begin() + 6, plte->data.end(), [] (u8 b) { return b == 0; }));
	// Each row is a filter byte of 00 followed by its three indexes.
	EXPECT_EQ(inflate_image(dir, path), "00020100" "0001ff00");

	// the record holds what was written
	EXPECT_EQ(info.num_palette, 256U);
	EXPECT_EQ(info.color_type, 3);
	EXPECT_EQ(info.width, 3U);

	// chunk order, and the IDAT length is its compressed length: the next
	// chunk starts right after it
	std::vector<std::string> types;
	for (const chunk &c : chunks)
		types.push_back(c.type);
	EXPECT_EQ(types, (std::vector<std::string>{ "IHDR", "PLTE", "IDAT", "IEND" }));
	const chunk *const idat = find_chunk(chunks, "IDAT");
	const std::vector<u8> bytes = read_bytes(path);
	// The 12 bytes are the IEND chunk, which has no data. If the IDAT length were wrong,
	// parse_chunks would look for the next chunk in the wrong place.
	EXPECT_EQ(idat->offset + idat->size() + 12, bytes.size());
	EXPECT_EQ(be32(&bytes[idat->offset]), idat->data.size());
}

TEST(PngWrite, LargeImageUsesSeveralDeflateBuffers)
{
	// noise that does not compress, so the IDAT data spans many 8 KiB pieces
	temp_dir dir;
	ASSERT_TRUE(dir.valid());
	// next_random leaves the top byte zero; the multiplication, modulo 2^32, spreads the noise
	// into it. The raw image is 300 * 200 * 4 = 240000 bytes.
	const auto bitmap = filled<bitmap_argb32>(300, 200, [] (s32, s32, u32 r) { return r * 2654435761U; });
	const std::string path = dir.file("big.png");
	png_info info;
	ASSERT_EQ(info.add_text("Comment", "after the image"), png_error::NONE);
	ASSERT_EQ(write_file(path, [&] (core_file &f) { return png_write_bitmap(f, &info, *bitmap, 0, nullptr); }), png_error::NONE);
	const auto chunks = parse_chunks(read_bytes(path));
	const chunk *const idat = find_chunk(chunks, "IDAT");
	ASSERT_TRUE(idat);
	// More than 32768 compressed bytes, and the count of four chunks below shows that they all
	// went into one IDAT, next to IHDR, tEXt and IEND.
	EXPECT_GT(idat->data.size(), 4U * 8192U);
	ASSERT_EQ(chunks.size(), 4U);
	EXPECT_EQ(chunks[3].type, "IEND");
	EXPECT_EQ(run("pngfix " + quote(path) + " >/dev/null 2>&1").first, 0);

	// and our own reader agrees
	core_file::ptr in;
	ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ, in), osd_file::error::NONE);
	bitmap_argb32 back;
	ASSERT_EQ(png_read_bitmap(*in, back), png_error::NONE);
	// Compares all 32 bits, so alpha has to survive the round trip as well.
	for (s32 y = 0; y < 200; y++)
		for (s32 x = 0; x < 300; x++)
			ASSERT_EQ(back.pix(y, x), bitmap->pixt<u32>(y, x));
}

TEST(PngWrite, TextPairsComeBack)
{
	temp_dir dir;
	ASSERT_TRUE(dir.valid());
	png_info info;
	ASSERT_EQ(info.add_text("Software", "Vexo 0.1"), png_error::NONE);
	// Text is handed over as UTF-8 and stored as Latin-1: c3 a9 becomes the single byte e9, and c2
	// bf becomes bf.
	ASSERT_EQ(info.add_text("System", "Caf\xc3\xa9 \xc2\xbf"), png_error::NONE);
	const auto bitmap = filled<bitmap_rgb32>(4, 4, [] (s32, s32, u32 r) { return r; });
	const std::string path = dir.file("text.png");
	ASSERT_EQ(write_file(path, [&] (core_file &f) { return png_write_bitmap(f, &info, *bitmap, 0, nullptr); }), png_error::NONE);

	// tEXt chunks after the image data, Latin-1, keyword and text split by a
	// NUL; pngfix checks their CRCs. (pngtopam -text lists only text that
	// precedes the image data, so it cannot be used here.)
	EXPECT_EQ(run("pngfix " + quote(path) + " >/dev/null 2>&1").first, 0);
	const auto chunks = parse_chunks(read_bytes(path));
	std::vector<std::string> types;
	std::vector<std::string> texts;
	for (const chunk &c : chunks)
	{
		types.push_back(c.type);
		if (c.type == "tEXt")
			texts.emplace_back(c.data.begin(), c.data.end());
	}
	EXPECT_EQ(types, (std::vector<std::string>{ "IHDR", "IDAT", "tEXt", "tEXt", "IEND" }));
	// The lengths are spelled out because a plain literal would end at the NUL: 8 + 1 + 8 = 17 and
	// 6 + 1 + 6 = 13.
	EXPECT_EQ(texts, (std::vector<std::string>{ std::string("Software\0Vexo 0.1", 17), std::string("System\0Caf\xe9 \xbf", 13) }));

	// and back through our reader, as UTF-8, in order
	png_info back;
	core_file::ptr in;
	ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ, in), osd_file::error::NONE);
	ASSERT_EQ(back.read_file(*in), png_error::NONE);
	// Comparing whole lists checks the number and order of the pairs as well as their content.
	EXPECT_EQ(back.textlist, info.textlist);
}

TEST(PngWrite, KeywordAndTextRules)
{
	struct row
	{
		std::string keyword;
		std::string text;
		png_error expected;
	};
	// Keywords follow stricter rules than text. A keyword has 1 to 79 characters, no space at
	// either end, no two spaces in a row, and no control characters or U+00A0. Text may be empty
	// and may hold tabs, newlines and U+00A0. Both must be valid UTF-8 that fits Latin-1.
	const row rows[] = {
		{ "System", "any Latin-1: \xc2\xa0\xc3\xbf", png_error::NONE },
		{ std::string(79, 'k'), "", png_error::NONE },
		{ std::string(80, 'k'), "", png_error::UNSUPPORTED_FORMAT },
		{ "", "text", png_error::UNSUPPORTED_FORMAT },
		{ " System", "", png_error::UNSUPPORTED_FORMAT },
		{ "System ", "", png_error::UNSUPPORTED_FORMAT },
		{ "Sys  tem", "", png_error::UNSUPPORTED_FORMAT },
		{ "Sys tem", "", png_error::NONE },
		{ "Sys\ttem", "", png_error::UNSUPPORTED_FORMAT },
		{ "Sys~", "", png_error::NONE },
		{ "Sys\x7f", "", png_error::UNSUPPORTED_FORMAT },
		{ "Sys\xc2\xa0", "", png_error::UNSUPPORTED_FORMAT },   // U+00A0
		{ "Sys\xc2\xa1", "", png_error::NONE },                 // U+00A1
		{ "Sys\xc3\xbf", "", png_error::NONE },                 // U+00FF
		{ "Sys\xc4\x80", "", png_error::UNSUPPORTED_FORMAT },   // U+0100
		{ "Sys\xe9", "", png_error::UNSUPPORTED_FORMAT },       // not UTF-8
		{ "System", "\xc4\x80", png_error::UNSUPPORTED_FORMAT },
		{ "System", "ok\xff", png_error::UNSUPPORTED_FORMAT },
		{ "System", "tab\tand\nnewline", png_error::NONE },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.keyword);
		png_info info;
		EXPECT_EQ(info.add_text(r.keyword.c_str(), r.text.c_str()), r.expected);
		// A refused pair must leave the list untouched, not half added.
		EXPECT_EQ(info.textlist.size(), (r.expected == png_error::NONE) ? 1U : 0U);
	}

	// a keyword of 79 two-byte characters is 79 characters
	std::string wide;
	for (int i = 0; i < 79; i++)
		wide += "\xc3\xa9";
	png_info info;
	EXPECT_EQ(info.add_text(wide.c_str(), ""), png_error::NONE);
	EXPECT_EQ(info.add_text((wide + "\xc3\xa9").c_str(), ""), png_error::UNSUPPORTED_FORMAT);
	EXPECT_EQ(info.add_text(nullptr, "x"), png_error::UNSUPPORTED_FORMAT);
}

TEST(PngWrite, Refusals)
{
	temp_dir dir;
	ASSERT_TRUE(dir.valid());
	const std::string path = dir.file("refused.png");
	bitmap_yuy16 yuy(4, 4);
	bitmap_ind8 ind8(4, 4);
	bitmap_ind64 ind64(4, 4);
	// Has a format that can be written but no pixels, so it is refused for its size alone; the
	// empty YUY16 bitmap below has both grounds for refusal.
	bitmap_argb32 empty;
	bitmap_yuy16 empty_yuy;
	const bitmap_t *const bitmaps[] = { &yuy, &ind8, &ind64, &empty, &empty_yuy };
	for (const bitmap_t *bitmap : bitmaps)
	{
		SCOPED_TRACE(int(bitmap->format()));
		// write_file also checks that the position equals the file size, so that must hold after a
		// refusal too.
		EXPECT_EQ(write_file(path, [&] (core_file &f) { return png_write_bitmap(f, nullptr, *bitmap, 0, nullptr); }), png_error::UNSUPPORTED_FORMAT);
	}

	// a file that takes no bytes
	const u8 block[16] = { };
	// A read-only file in memory makes every write fail without depending on disk permissions.
	// Each of the four entry points must report that itself.
	core_file::ptr readonly;
	ASSERT_EQ(core_file::open_ram(block, sizeof(block), OPEN_FLAG_READ, readonly), osd_file::error::NONE);
	bitmap_argb32 bitmap(2, 2);
	EXPECT_EQ(png_write_bitmap(*readonly, nullptr, bitmap, 0, nullptr), png_error::FILE_ERROR);
	EXPECT_EQ(mng_capture_start(*readonly, bitmap, 60.0), png_error::FILE_ERROR);
	png_info info;
	EXPECT_EQ(mng_capture_frame(*readonly, info, bitmap, 0, nullptr), png_error::FILE_ERROR);
	EXPECT_EQ(mng_capture_stop(*readonly), png_error::FILE_ERROR);
}

TEST(PngWrite, ReusedRecordWritesWhatItConverted)
{
	// a record read from an interlaced palette image, then used to write RGB
	temp_dir dir;
	ASSERT_TRUE(dir.valid());
	// A single pixel needs just a filter byte and an index, the two zeros. Interlacing does not
	// change that data, since only the first pass of a 1x1 image holds a pixel.
	const std::vector<u8> source = build_png({ make_ihdr(1, 1, 8, 3, 1), chunk{ "PLTE", { 1, 2, 3 } }, make_idat({ 0, 0 }), chunk{ "IEND", { } } });
	png_info info;
	core_file::ptr in;
	ASSERT_EQ(core_file::open_ram(source.data(), source.size(), OPEN_FLAG_READ, in), osd_file::error::NONE);
	ASSERT_EQ(info.read_file(*in), png_error::NONE);
	// Guards the setup: unless the record really carries the interlace flag, the checks on the
	// written file would prove nothing.
	ASSERT_EQ(info.interlace_method, 1);

	const auto bitmap = filled<bitmap_rgb32>(9, 9, [] (s32, s32, u32 r) { return r; });
	const std::string path = dir.file("reused.png");
	ASSERT_EQ(write_file(path, [&] (core_file &f) { return png_write_bitmap(f, &info, *bitmap, 0, nullptr); }), png_error::NONE);
	const auto chunks = parse_chunks(read_bytes(path));
	ASSERT_TRUE(find_chunk(chunks, "IHDR"));
	// Byte 12 of the header data is the interlace method. The old flag and the old palette must
	// both be gone, since the new rows are plain RGB.
	EXPECT_EQ(find_chunk(chunks, "IHDR")->data[12], 0);
	EXPECT_FALSE(find_chunk(chunks, "PLTE"));
	const netpbm_image decoded = pngtopam(path);
	ASSERT_TRUE(decoded.valid);
	// Index 80 is 8 * 9 + 8, the last pixel of the 9x9 image, so a row layout that went wrong
	// earlier would show here.
	EXPECT_EQ(decoded.pixels[80], bitmap->pixt<u32>(8, 8) | 0xff000000);
}

// ------------------------------------------------------------------------
// MNG
// ------------------------------------------------------------------------

u32 mng_ticks(double rate)
{
	temp_dir dir;
	const std::string path = dir.file("ticks.mng");
	bitmap_rgb32 bitmap(320, 240);
	EXPECT_EQ(write_file(path, [&] (core_file &f) { return mng_capture_start(f, bitmap, rate); }), png_error::NONE);
	const auto chunks = parse_chunks(read_bytes(path));
	if (chunks.size() != 1 || chunks[0].type != "MHDR" || chunks[0].data.size() != 28)
		return 0xdeadbeef;
	// The third 4-byte field, after width and height.
	return be32(&chunks[0].data[8]);
}

TEST(MngCapture, TicksPerSecondTruncate)
{
	// 59.94 must give 59, where rounding would give 60. Converting a negative, NaN or too large
	// double to u32 is undefined in C++, so the cases below pin fixed results: 0 for the first
	// two, and the largest u32 for 1e12.
	EXPECT_EQ(mng_ticks(59.94), 59U);
	EXPECT_EQ(mng_ticks(60.0), 60U);
	EXPECT_EQ(mng_ticks(0.5), 0U);
	// out of the field's range, or not a rate at all
	EXPECT_EQ(mng_ticks(-5.0), 0U);
	EXPECT_EQ(mng_ticks(std::nan("")), 0U);
	EXPECT_EQ(mng_ticks(1e12), 0xffffffffU);
}

TEST(MngCapture, TwoFrameMovie)
{
	temp_dir dir;
	ASSERT_TRUE(dir.valid());
	const auto first = filled<bitmap_rgb32>(21, 13, [] (s32, s32, u32 r) { return r; });
	// A gradient, unlike the noise of the first frame, so swapped or repeated frames cannot pass.
	// The products reach 200 and 120 and stay within their colour bytes.
	const auto second = filled<bitmap_rgb32>(21, 13, [] (s32 x, s32 y, u32) { return (u32(x * 10) << 16) | u32(y * 10); });
	const std::string path = dir.file("movie.mng");
	png_info info;
	ASSERT_EQ(write_file(path, [&] (core_file &f)
	{
		// Each step runs only if the one before succeeded, so the first error is the one returned.
		png_error result = mng_capture_start(f, *first, 59.94);
		if (result == png_error::NONE)
			result = mng_capture_frame(f, info, *first, 0, nullptr);
		if (result == png_error::NONE)
		{
			// One record serves both frames, so its data is released before the second is written.
			// The call after this block also runs when a step has failed.
			info.free_data();
			result = mng_capture_frame(f, info, *second, 0, nullptr);
		}
		info.free_data();
		if (result == png_error::NONE)
			result = mng_capture_stop(f);
		return result;
	}), png_error::NONE);

	const std::vector<u8> bytes = read_bytes(path);
	ASSERT_GE(bytes.size(), 8U);
	// Differs from the PNG signature only in its first two bytes. parse_chunks skips the signature
	// unseen, so it is checked here.
	EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 8), (std::vector<u8>{ 0x8a, 0x4d, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a }));
	const auto chunks = parse_chunks(bytes);
	std::vector<std::string> types;
	for (const chunk &c : chunks)
		types.push_back(c.type);
	EXPECT_EQ(types, (std::vector<std::string>{ "MHDR", "IHDR", "IDAT", "IEND", "IHDR", "IDAT", "IEND", "MEND" }));
	// MEND must end exactly at the end of the file. parse_chunks stops silently at a tail it
	// cannot parse, so the list of types alone would not reveal extra bytes.
	ASSERT_EQ(chunks.back().offset + chunks.back().size(), bytes.size());

	const chunk &mhdr = chunks[0];
	ASSERT_EQ(mhdr.data.size(), 28U);
	// The movie takes its size from the bitmap given to start, and 59 is the rate of 59.94 cut to
	// a whole number.
	const u32 fields[] = { 21, 13, 59, 0, 0, 0, 0x41 };
	for (int i = 0; i < 7; i++)
		EXPECT_EQ(be32(&mhdr.data[4 * i]), fields[i]) << "MHDR field " << i;

	// each frame, its bytes as written behind a PNG signature, is a PNG file
	const bitmap_rgb32 *const frames[] = { static_cast<bitmap_rgb32 *>(first.get()), static_cast<bitmap_rgb32 *>(second.get()) };
	for (int frame = 0; frame < 2; frame++)
	{
		SCOPED_TRACE(frame);
		// MHDR is chunk 0 and each frame takes three chunks, so the headers are chunks 1 and 4 and
		// the ends chunks 3 and 6.
		const chunk &ihdr = chunks[1 + 3 * frame];
		const chunk &iend = chunks[3 + 3 * frame];
		std::vector<u8> png = png_signature;
		// Copies the bytes straight from the movie rather than rebuilding the chunks with
		// append_chunk, so pngfix sees the CRCs that the capture code wrote.
		png.insert(png.end(), bytes.begin() + ihdr.offset, bytes.begin() + iend.offset + iend.size());
		const std::string frame_path = dir.file("frame" + std::to_string(frame) + ".png");
		write_bytes(frame_path, png);
		EXPECT_EQ(run("pngfix " + quote(frame_path) + " >/dev/null 2>&1").first, 0);
		const netpbm_image decoded = pngtopam(frame_path);
		ASSERT_TRUE(decoded.valid);
		for (s32 y = 0; y < 13; y++)
			for (s32 x = 0; x < 21; x++)
				ASSERT_EQ(decoded.pixels[std::size_t(y) * 21 + x], frames[frame]->pix(y, x) | 0xff000000) << x << "," << y;
	}
}

} // namespace pngwrite_checks
} // anonymous namespace
