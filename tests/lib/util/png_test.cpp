/*
 * Reads PNG streams from disk and from memory and checks the pixels, header fields, text and error
 * codes that come back. The corpus tests have python3 and pnmtopng make an image and compare it
 * with pixels the generator script worked out itself; other tests assemble streams chunk by chunk
 * to reach malformed or rare input. A png_info is taken through read_file, expand_buffer_8bit and
 * copy_to_bitmap in that order, and png_read_bitmap must give the same pixels in one call. After a
 * failed read the record must be empty, which expect_fresh checks. Without the two external tools
 * the corpus tests fail; they are not skipped.
 */
#include "png.h"

#include "corefile.h"

#include "png_test_support.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using util::core_file;
using namespace png_test;

// Fixes the base class argument, so that tests can declare a directory without one.
class temp_dir : public vexo_test::temp_dir
{
public:
	temp_dir() : vexo_test::temp_dir("png") { }
};

// Writes a netpbm source image with known pixels and the ARGB pixels a
// reader must get from it (16-bit samples by their high byte).
//   gen.py DIR MODE WIDTH HEIGHT SEED ALPHA KEY
// MODE grey:BITS, rgb:BITS or colors:N; ALPHA none, random or binary (the
// first colour clear); KEY none, first (the first pixel's value) or max.
// Files: src.pnm, alpha.pgm, key.txt (a colour for -transparent),
// expected.bin (big-endian ARGB per pixel).
const char *const generator_script = R"PY(
import struct, sys
out, mode, w, h, seed, alpha, key = sys.argv[1:8]
w, h, state = int(w), int(h), int(seed)
def rnd():
    global state
    state = (state * 1103515245 + 12345) & 0x7fffffff
    return state >> 8
kind, arg = mode.split(':')
n = w * h
if kind == 'grey' or kind == 'rgb':
    maxval = (1 << int(arg)) - 1
    chans = 1 if kind == 'grey' else 3
    pix = [tuple(rnd() % (maxval + 1) for _ in range(chans)) for _ in range(n)]
else:
    maxval, chans = 255, 3
    count = int(arg)
    colours = [((i * 53 + 7) % 256, (i * 97 + 3) % 256, (i * 151 + 11) % 256) for i in range(count)]
    pix = [colours[i] if i < count else colours[rnd() % count] for i in range(n)]
def put(f, v):
    f.write(struct.pack('>H', v) if maxval > 255 else bytes([v]))
with open(out + '/src.pnm', 'wb') as f:
    f.write(b'P%d\n%d %d\n%d\n' % (5 if chans == 1 else 6, w, h, maxval))
    for p in pix:
        for v in p:
            put(f, v)
if alpha == 'random':
    alphas = [rnd() % 256 for _ in range(n)]
elif alpha == 'binary':
    alphas = [0 if p == pix[0] else 255 for p in pix]
else:
    alphas = [255] * n
if alpha != 'none':
    with open(out + '/alpha.pgm', 'wb') as f:
        f.write(b'P5\n%d %d\n255\n' % (w, h))
        f.write(bytes(alphas))
if key != 'none':
    k = pix[0] if key == 'first' else tuple([maxval] * chans)
    k3 = k * 3 if chans == 1 else k
    with open(out + '/key.txt', 'w') as f:
        f.write('rgb:%04x/%04x/%04x' % tuple(v * 65535 // maxval for v in k3))
    alphas = [0 if p == k else a for p, a in zip(pix, alphas)]
def scale(v):
    return v >> 8 if maxval > 255 else v * 255 // maxval
with open(out + '/expected.bin', 'wb') as f:
    for p, a in zip(pix, alphas):
        r, g, b = (p * 3) if chans == 1 else p
        f.write(struct.pack('>I', (a << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b)))
)PY";

// Re-splits the IDAT data of a PNG file into chunks of the given sizes (the
// rest in a last chunk), keeping every other chunk in place.
const char *const resplit_script = R"PY(
import struct, sys, zlib
src, dst = sys.argv[1], sys.argv[2]
sizes = [int(s) for s in sys.argv[3:]]
data = open(src, 'rb').read()
pos, chunks = 8, []
while pos < len(data):
    length, = struct.unpack('>I', data[pos:pos + 4])
    chunks.append((data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]))
    pos += 12 + length
idat = b''.join(d for t, d in chunks if t == b'IDAT')
pieces = []
for s in sizes:
    pieces.append(idat[:s])
    idat = idat[s:]
pieces.append(idat)
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
out = data[:8]
done = False
for t, d in chunks:
    if t == b'IDAT':
        if not done:
            out += b''.join(chunk(b'IDAT', p) for p in pieces)
            done = True
    else:
        out += chunk(t, d)
open(dst, 'wb').write(out)
)PY";

std::unique_ptr<core_file> open_memory(const std::vector<u8> &data)
{
	core_file::ptr file;
	// EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
	// callers therefore test the pointer before using it.
	EXPECT_EQ(core_file::open_ram(data.data(), data.size(), OPEN_FLAG_READ, file), osd_file::error::NONE);
	return file;
}

// Does the first step only: the image stays at the depth of the file. FILE_ERROR stands for a
// failed open; no test expects it, so it shows up as a mismatch.
png_error read_info(const std::vector<u8> &data, png_info &info)
{
	const auto file = open_memory(data);
	return file ? info.read_file(*file) : png_error::FILE_ERROR;
}

png_error read_bitmap(const std::vector<u8> &data, bitmap_argb32 &bitmap)
{
	const auto file = open_memory(data);
	return file ? png_read_bitmap(*file, bitmap) : png_error::FILE_ERROR;
}

// Row by row from the top, the order in which the generator writes expected.bin, so the two
// vectors compare directly. pix takes the row first.
std::vector<u32> bitmap_pixels(const bitmap_argb32 &bitmap)
{
	std::vector<u32> pixels;
	for (s32 y = 0; y < bitmap.height(); y++)
		for (s32 x = 0; x < bitmap.width(); x++)
			pixels.push_back(bitmap.pix(y, x));
	return pixels;
}

// The state a failed read must leave: no buffers, no counts, no text and a zeroed header, even if
// the failure came after some chunks had been stored.
void expect_fresh(const png_info &info)
{
	EXPECT_FALSE(info.image);
	EXPECT_FALSE(info.palette);
	EXPECT_FALSE(info.trans);
	EXPECT_EQ(info.num_palette, 0U);
	EXPECT_EQ(info.num_trans, 0U);
	EXPECT_TRUE(info.textlist.empty());
	EXPECT_EQ(info.width, 0U);
	EXPECT_EQ(info.height, 0U);
	EXPECT_EQ(info.bit_depth, 0);
	EXPECT_EQ(info.color_type, 0);
}

// Makes the generator's source and expected pixels in dir and converts them
// with pnmtopng; returns the PNG path, or "" on failure.
std::string make_corpus_png(const temp_dir &dir, const std::string &mode, int width, int height, const std::string &alpha, const std::string &key, const std::string &options, bool interlace)
{
	// File names inside dir are fixed, so a second call with the same directory overwrites the
	// first image and its expected pixels.
	const std::string script = dir.file("gen.py");
	write_text(script, generator_script);
	// The seed is a constant, so a case has the same pixels on every run.
	const std::string command = "python3 " + quote(script) + " " + quote(dir.path()) + " " + mode + " " + std::to_string(width) + " " + std::to_string(height) + " 4711 " + alpha + " " + key;
	if (run(command).first != 0)
		return "";

	std::string convert = "pnmtopng " + options;
	if (interlace)
		convert += " -interlace";
	if (alpha != "none")
		convert += " -alpha=" + quote(dir.file("alpha.pgm"));
	if (key != "none")
	{
		// The script writes each component scaled to 16 bits: an 8-bit 0x12 becomes 18 * 65535 /
		// 255 = 4626, or 1212 in hex.
		const std::vector<u8> colour = read_bytes(dir.file("key.txt"));
		convert += " -transparent=" + quote(std::string(colour.begin(), colour.end()));
	}
	const std::string png = dir.file("image.png");
	// The converter writes the PNG to standard output, hence the redirection.
	convert += " " + quote(dir.file("src.pnm")) + " > " + quote(png) + " 2>/dev/null";
	return (run(convert).first == 0) ? png : "";
}

// Reads what the latest make_corpus_png call in dir left behind. Bytes that do not fill a whole
// pixel at the end are ignored, so a test that indexes the result should check its size first.
std::vector<u32> expected_pixels(const temp_dir &dir)
{
	const std::vector<u8> bytes = read_bytes(dir.file("expected.bin"));
	std::vector<u32> pixels;
	for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
		pixels.push_back(be32(&bytes[i]));
	return pixels;
}

// Filtered rows with the given filter type and bytes.
std::vector<u8> rows_of(u32 height, const std::vector<u8> &row, u8 filter = 0)
{
	// Each row is the filter byte followed by the same bytes: height 2 and a 6-byte row give 14
	// bytes.
	std::vector<u8> raw;
	for (u32 y = 0; y < height; y++)
	{
		raw.push_back(filter);
		raw.insert(raw.end(), row.begin(), row.end());
	}
	return raw;
}

chunk make_chunk(const char *type, std::vector<u8> data)
{
	return chunk{ type, std::move(data) };
}

// A small valid RGB image, 2 x 2, for the crafted cases.
std::vector<chunk> crafted_rgb()
{
	// Two RGB pixels make a 6-byte row. Tests rely on the order: IHDR is at index 0 and IDAT at
	// index 1.
	return { make_ihdr(2, 2, 8, 2), make_idat(rows_of(2, { 1, 2, 3, 4, 5, 6 })), make_chunk("IEND", { }) };
}

// ------------------------------------------------------------------------
// corpus made by pnmtopng
// ------------------------------------------------------------------------

struct corpus_case
{
	const char *name;
	// Mode, alpha and key are handed to the generator script, options to pnmtopng.
	const char *mode;
	const char *alpha;
	const char *key;
	const char *options;
	// The colour type, depth and tRNS chunk pnmtopng is expected to choose for this input. They
	// are checked in the file before any pixel is compared, so a tool that chooses otherwise fails
	// the case instead of quietly testing something else.
	int color_type;
	int bit_depth;
	bool has_trns;
};

// A colors:N image shows each of its N colours once in the first N pixels, so the count is exact.
// Two colours fit 1 bit, five need 4 bits because PNG has no 3-bit depth, and 200 need 8. The
// filter options each force one row filter, so that every filter type is met whatever the encoder
// would pick.
const corpus_case corpus_cases[] = {
	{ "grey1", "grey:1", "none", "none", "", 0, 1, false },
	{ "grey2", "grey:2", "none", "none", "", 0, 2, false },
	{ "grey4", "grey:4", "none", "none", "", 0, 4, false },
	{ "grey8", "grey:8", "none", "none", "", 0, 8, false },
	{ "grey16", "grey:16", "none", "none", "", 0, 16, false },
	{ "rgb8", "rgb:8", "none", "none", "", 2, 8, false },
	{ "rgb16", "rgb:16", "none", "none", "", 2, 16, false },
	{ "grey_alpha", "grey:8", "random", "none", "", 4, 8, false },
	{ "rgba", "rgb:8", "random", "none", "", 6, 8, false },
	{ "palette1", "colors:2", "none", "none", "", 3, 1, false },
	{ "palette4", "colors:5", "none", "none", "", 3, 4, false },
	{ "palette8", "colors:200", "none", "none", "", 3, 8, false },
	{ "palette_trns", "colors:5", "binary", "none", "", 3, 4, true },
	{ "grey1_key", "grey:1", "none", "max", "", 0, 1, true },
	{ "grey8_key", "grey:8", "none", "first", "", 0, 8, true },
	{ "grey16_key", "grey:16", "none", "first", "", 0, 16, true },
	{ "rgb8_key", "rgb:8", "none", "first", "", 2, 8, true },
	{ "rgb8_nofilter", "rgb:8", "none", "none", "-nofilter", 2, 8, false },
	{ "rgb8_sub", "rgb:8", "none", "none", "-sub", 2, 8, false },
	{ "rgb8_up", "rgb:8", "none", "none", "-up", 2, 8, false },
	{ "rgb8_avg", "rgb:8", "none", "none", "-avg", 2, 8, false },
	{ "rgb8_paeth", "rgb:8", "none", "none", "-paeth", 2, 8, false },
	{ "rgb16_paeth", "rgb:16", "none", "none", "-paeth", 2, 16, false },
};

// The parameter is a corpus case and whether the image is interlaced.
class PngReadCorpus : public ::testing::TestWithParam<std::tuple<corpus_case, bool> >
{
};

TEST_P(PngReadCorpus, GivesTheSourcePixels)
{
	const corpus_case &c = std::get<0>(GetParam());
	const bool interlace = std::get<1>(GetParam());
	temp_dir dir;
	ASSERT_TRUE(dir.valid());
	// Neither side is a multiple of 8, so Adam7 passes have uneven sizes and packed rows end
	// inside a byte: 37 pixels of 1 bit take 5 bytes with 3 bits unused.
	const std::string path = make_corpus_png(dir, c.mode, 37, 23, c.alpha, c.key, c.options, interlace);
	ASSERT_FALSE(path.empty()) << "could not make the image";

	// the tool must really have made the kind of image this case is about
	const std::vector<u8> bytes = read_bytes(path);
	// The 8-byte signature and the 25-byte IHDR chunk make 33 bytes. IHDR data starts at offset
	// 16, after the chunk's length and type; width and height take 8 bytes, which puts the depth
	// at 24, the colour type at 25 and the interlace method at 28.
	ASSERT_GT(bytes.size(), 33U);
	ASSERT_EQ(bytes[24], c.bit_depth);
	ASSERT_EQ(bytes[25], c.color_type);
	ASSERT_EQ(bytes[28], interlace ? 1 : 0);
	const auto chunks = parse_chunks(bytes);
	ASSERT_EQ(std::any_of(chunks.begin(), chunks.end(), [] (const chunk &k) { return k.type == "tRNS"; }), c.has_trns);

	const std::vector<u32> expected = expected_pixels(dir);
	// Must hold before the loop below indexes both vectors by the same counter.
	ASSERT_EQ(expected.size(), 37U * 23U);

	core_file::ptr file;
	ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ, file), osd_file::error::NONE);
	bitmap_argb32 bitmap;
	ASSERT_EQ(png_read_bitmap(*file, bitmap), png_error::NONE);
	ASSERT_EQ(bitmap.width(), 37);
	ASSERT_EQ(bitmap.height(), 23);
	const std::vector<u32> actual = bitmap_pixels(bitmap);
	// ASSERT stops at the first wrong pixel, so one decoding error does not print hundreds of
	// lines. Index 40 is reported as 3,1.
	for (std::size_t i = 0; i < expected.size(); i++)
		ASSERT_EQ(actual[i], expected[i]) << "pixel " << (i % 37) << "," << (i / 37);

	// the same through the three steps, with the alpha summary
	png_info info;
	ASSERT_EQ(read_info(bytes, info), png_error::NONE);
	ASSERT_EQ(info.expand_buffer_8bit(), png_error::NONE);
	bool hasalpha = false;
	bitmap_argb32 again;
	ASSERT_EQ(info.copy_to_bitmap(again, hasalpha), png_error::NONE);
	// The summary must follow the pixels, not the format: it is true only if some pixel has an
	// alpha below 255, whether that came from an alpha channel, a palette entry or a key colour.
	const bool any_clear = std::any_of(expected.begin(), expected.end(), [] (u32 p) { return (p >> 24) != 0xff; });
	EXPECT_EQ(hasalpha, any_clear);
	EXPECT_EQ(bitmap_pixels(again), expected);
}

// Runs each case plain and interlaced. The generator's names, such as grey1_adam7, must be unique
// and hold only letters, digits and underscores, which gtest demands, so the names in corpus_cases
// must as well.
INSTANTIATE_TEST_SUITE_P(Tools, PngReadCorpus,
		::testing::Combine(::testing::ValuesIn(corpus_cases), ::testing::Bool()),
		[] (const ::testing::TestParamInfo<PngReadCorpus::ParamType> &info)
		{
			return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_adam7" : "_plain");
		});

// ------------------------------------------------------------------------
// malformed and unusual streams
// ------------------------------------------------------------------------

// An RGB image from pnmtopng with text, gamma and resolution chunks, and a
// palette image, shared by the cases below.
class PngReadEdge : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		s_dir = std::make_unique<temp_dir>();
		ASSERT_TRUE(s_dir->valid());
		write_text(s_dir->file("text.txt"), "Title A test\nComment Caf\xe9 au lait\n");
		// The gamma option gives a gAMA chunk and the size option a pHYs chunk with x resolution,
		// y resolution and unit; AncillaryChunksAreRead expects these very numbers.
		const std::string rgb = make_corpus_png(*s_dir, "rgb:8", 16, 9, "none", "none",
				"-gamma=0.45 -size='2835 5670 1' -text=" + quote(s_dir->file("text.txt")), false);
		ASSERT_FALSE(rgb.empty());
		s_rgb = read_bytes(rgb);
		// Has to be read before the palette image is made, because that call overwrites
		// expected.bin in the same directory.
		s_rgb_pixels = expected_pixels(*s_dir);
		const std::string pal = make_corpus_png(*s_dir, "colors:5", 8, 4, "none", "none", "", false);
		ASSERT_FALSE(pal.empty());
		s_palette = read_bytes(pal);
	}

	static void TearDownTestSuite()
	{
		// Ends the directory object with the suite; as a static it would otherwise live until the
		// program exits.
		s_dir.reset();
	}

	static std::unique_ptr<temp_dir> s_dir;
	// Whole file contents. The cases share them, so a test changes a copy and never these.
	static std::vector<u8> s_rgb;
	static std::vector<u32> s_rgb_pixels;
	static std::vector<u8> s_palette;
};

std::unique_ptr<temp_dir> PngReadEdge::s_dir;
std::vector<u8> PngReadEdge::s_rgb;
std::vector<u32> PngReadEdge::s_rgb_pixels;
std::vector<u8> PngReadEdge::s_palette;

// The chunks with one replaced or inserted before the chunk of type `before`.
std::vector<chunk> with_chunk(std::vector<chunk> chunks, const chunk &extra, const std::string &before)
{
	// Only inserts: a chunk of the same type already in the list stays, so adding a gAMA to the
	// RGB image gives two. If no chunk has the type `before`, the extra one goes to the end. The
	// list is taken by value, so the caller's stays as it was.
	const auto it = std::find_if(chunks.begin(), chunks.end(), [&before] (const chunk &c) { return c.type == before; });
	chunks.insert(it, extra);
	return chunks;
}

std::vector<chunk> without_chunk(std::vector<chunk> chunks, const std::string &type)
{
	// Removes every chunk of the type, which matters for IDAT or tEXt, as these may occur more
	// than once.
	chunks.erase(std::remove_if(chunks.begin(), chunks.end(), [&type] (const chunk &c) { return c.type == type; }), chunks.end());
	return chunks;
}

TEST_F(PngReadEdge, MalformedStreams)
{
	const std::vector<chunk> rgb = parse_chunks(s_rgb);
	const std::vector<chunk> pal = parse_chunks(s_palette);
	// Rows below cut or overwrite the last four bytes of the file and count on them being the CRC
	// of IEND.
	ASSERT_EQ(rgb.back().type, "IEND");

	// a chunk header whose length field is given, followed by the rest of
	// the stream from IDAT on
	auto with_raw_header = [&rgb] (u32 length)
	{
		// After IHDR come the given length, a type and four data bytes, and there the stream ends.
		// A length of 5 therefore asks for one byte too many, while 0x80000000 is refused for its
		// value alone.
		std::vector<u8> out = build_png({ rgb[0] });
		put_be32(out, length);
		out.insert(out.end(), { 'v', 'x', 'O', 'e' });
		out.insert(out.end(), { 1, 2, 3, 4 });
		return out;
	};
	auto patched_ihdr = [] (std::size_t offset, u8 value)
	{
		// Offsets count from the start of the IHDR data: 8 is the depth, 9 the colour type, 10
		// compression, 11 filter and 12 interlace. The byte is changed before the file is built,
		// so the CRC fits and the value itself is what gets refused.
		std::vector<chunk> chunks = crafted_rgb();
		chunks[0].data[offset] = value;
		return build_png(chunks);
	};
	auto sized = [] (u32 width, u32 height)
	{
		// The data suits a 1 x 1 image. The row for the pixel cap asks for 2^15 * (2^13 + 1) =
		// 268468224 pixels and is refused by size, while 16384 x 16384 = 268435456 further down
		// gets past that check and fails only because nine bytes cannot fill it.
		return build_png({ make_ihdr(width, height, 8, 0), make_idat({ 0, 0 }), make_chunk("IEND", { }) });
	};

	// The stream is made by a function, so it is built only when its row runs and inside that
	// row's trace.
	struct row
	{
		const char *name;
		std::function<std::vector<u8>()> make;
		png_error expected;
	};
	// A lower-case first letter marks a chunk as ancillary, so an unknown vxOe is skipped, while
	// an unknown VxOe is critical and stops the read. In the last row both headers ask for the
	// same amount of data: 2 x 2 RGB is 2 * (1 + 6) = 14 bytes and 13 x 1 grey is 1 + 13 = 14, so
	// the data length cannot give the second IHDR away.
	const row rows[] = {
		{ "empty file", [] { return std::vector<u8>(); }, png_error::FILE_TRUNCATED },
		{ "seven bytes", [] { return std::vector<u8>(s_rgb.begin(), s_rgb.begin() + 7); }, png_error::FILE_TRUNCATED },
		{ "signature only", [] { return png_signature; }, png_error::FILE_TRUNCATED },
		{ "wrong signature", [] { auto b = s_rgb; b[1] ^= 0x20; return b; }, png_error::BAD_SIGNATURE },
		{ "garbage for the IEND CRC", [] { auto b = s_rgb; std::memcpy(&b[b.size() - 4], "junk", 4); return b; }, png_error::NONE },
		{ "no IEND CRC at all", [] { return std::vector<u8>(s_rgb.begin(), s_rgb.end() - 4); }, png_error::NONE },
		{ "no IEND", [&rgb] { return build_png(without_chunk(rgb, "IEND")); }, png_error::FILE_TRUNCATED },
		{ "cut inside a chunk", [] { return std::vector<u8>(s_rgb.begin(), s_rgb.begin() + s_rgb.size() / 2); }, png_error::FILE_TRUNCATED },
		{ "cut before a CRC", [&rgb] { auto b = build_png({ rgb[0] }); b.resize(b.size() - 2); return b; }, png_error::FILE_TRUNCATED },
		{ "lower-case unknown chunk", [&rgb] { return build_png(with_chunk(rgb, make_chunk("vxOe", { 9, 9 }), "IDAT")); }, png_error::NONE },
		{ "upper-case unknown chunk", [&rgb] { return build_png(with_chunk(rgb, make_chunk("VxOe", { 9, 9 }), "IDAT")); }, png_error::UNKNOWN_CHUNK },
		{ "length above 2^31-1", [&] { return with_raw_header(0x80000000); }, png_error::FILE_CORRUPT },
		{ "length 2^32-1", [&] { return with_raw_header(0xffffffff); }, png_error::FILE_CORRUPT },
		{ "length 2^31-1 past the end", [&] { return with_raw_header(0x7fffffff); }, png_error::FILE_TRUNCATED },
		{ "length one past the end", [&] { return with_raw_header(5); }, png_error::FILE_TRUNCATED },
		{ "IHDR of 12 bytes", [] { auto c = crafted_rgb(); c[0].data.pop_back(); return build_png(c); }, png_error::FILE_CORRUPT },
		{ "width 0", [&] { return sized(0, 1); }, png_error::UNSUPPORTED_FORMAT },
		{ "height 0", [&] { return sized(1, 0); }, png_error::UNSUPPORTED_FORMAT },
		{ "width 2^31", [&] { return sized(0x80000000, 1); }, png_error::UNSUPPORTED_FORMAT },
		{ "height 2^32-1", [&] { return sized(1, 0xffffffff); }, png_error::UNSUPPORTED_FORMAT },
		{ "over the pixel cap", [&] { return sized(1 << 15, (1 << 13) + 1); }, png_error::UNSUPPORTED_FORMAT },
		{ "bit depth 0", [&] { return patched_ihdr(8, 0); }, png_error::UNSUPPORTED_FORMAT },
		{ "colour type 1", [&] { return patched_ihdr(9, 1); }, png_error::UNSUPPORTED_FORMAT },
		{ "colour type 5", [&] { return patched_ihdr(9, 5); }, png_error::UNSUPPORTED_FORMAT },
		{ "colour type 7", [&] { return patched_ihdr(9, 7); }, png_error::UNSUPPORTED_FORMAT },
		{ "interlace method 2", [&] { return patched_ihdr(12, 2); }, png_error::UNSUPPORTED_FORMAT },
		{ "compression method 1", [&] { return patched_ihdr(10, 1); }, png_error::DECOMPRESS_ERROR },
		{ "filter method 1", [&] { return patched_ihdr(11, 1); }, png_error::UNKNOWN_FILTER },
		{ "filter type 5", [] { return build_png({ make_ihdr(2, 2, 8, 2), make_idat(rows_of(2, { 1, 2, 3, 4, 5, 6 }, 5)), make_chunk("IEND", { }) }); }, png_error::UNKNOWN_FILTER },
		{ "palette image without PLTE", [&pal] { return build_png(without_chunk(pal, "PLTE")); }, png_error::FILE_CORRUPT },
		{ "2-bit palette of five entries", [] { return build_png({ make_ihdr(4, 1, 2, 3), make_chunk("PLTE", std::vector<u8>(15, 7)), make_idat({ 0, 0x1b }), make_chunk("IEND", { }) }); }, png_error::FILE_CORRUPT },
		{ "2-bit palette of four entries", [] { return build_png({ make_ihdr(4, 1, 2, 3), make_chunk("PLTE", std::vector<u8>(12, 7)), make_idat({ 0, 0x1b }), make_chunk("IEND", { }) }); }, png_error::NONE },
		{ "PLTE not a multiple of 3", [] { return build_png({ make_ihdr(1, 1, 8, 3), make_chunk("PLTE", { 1, 2, 3, 4 }), make_idat({ 0, 0 }), make_chunk("IEND", { }) }); }, png_error::FILE_CORRUPT },
		{ "empty PLTE", [] { return build_png({ make_ihdr(1, 1, 8, 3), make_chunk("PLTE", { }), make_idat({ 0, 0 }), make_chunk("IEND", { }) }); }, png_error::FILE_CORRUPT },
		{ "grey tRNS of 1 byte", [] { return build_png({ make_ihdr(1, 1, 8, 0), make_chunk("tRNS", { 0 }), make_idat({ 0, 0 }), make_chunk("IEND", { }) }); }, png_error::FILE_CORRUPT },
		{ "RGB tRNS of 5 bytes", [] { auto c = crafted_rgb(); c.insert(c.begin() + 1, make_chunk("tRNS", { 0, 0, 0, 0, 0 })); return build_png(c); }, png_error::FILE_CORRUPT },
		{ "gAMA of 3 bytes", [&rgb] { return build_png(with_chunk(rgb, make_chunk("gAMA", { 0, 0, 1 }), "IDAT")); }, png_error::FILE_CORRUPT },
		{ "pHYs of 8 bytes", [&rgb] { return build_png(with_chunk(rgb, make_chunk("pHYs", std::vector<u8>(8, 1)), "IDAT")); }, png_error::FILE_CORRUPT },
		{ "no IDAT", [] { return build_png({ make_ihdr(2, 2, 8, 2), make_chunk("IEND", { }) }); }, png_error::DECOMPRESS_ERROR },
		{ "IDAT not zlib data", [] { return build_png({ make_ihdr(2, 2, 8, 2), make_chunk("IDAT", { 1, 2, 3, 4, 5, 6, 7, 8 }), make_chunk("IEND", { }) }); }, png_error::DECOMPRESS_ERROR },
		{ "more data than the image holds", [] { return build_png({ make_ihdr(2, 2, 8, 2), make_idat(rows_of(5, { 1, 2, 3, 4, 5, 6 })), make_chunk("IEND", { }) }); }, png_error::DECOMPRESS_ERROR },
		{ "a stream that ends a row early", [] { return build_png({ make_ihdr(2, 2, 8, 2), make_idat(rows_of(1, { 1, 2, 3, 4, 5, 6 })), make_chunk("IEND", { }) }); }, png_error::DECOMPRESS_ERROR },
		{ "16384 x 16384 RGBA-16 from nine bytes", [] { return build_png({ make_ihdr(16384, 16384, 16, 6), make_idat(std::vector<u8>(9)), make_chunk("IEND", { }) }); }, png_error::DECOMPRESS_ERROR },
		// the second header would fit the data exactly
		{ "second IHDR", [] { return build_png(with_chunk(crafted_rgb(), make_ihdr(13, 1, 8, 0), "IDAT")); }, png_error::FILE_CORRUPT },
	};

	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		png_info info;
		// With text already in the record, expect_fresh shows that a failed read clears old
		// content and does not merely add nothing.
		ASSERT_EQ(info.add_text("Leftover", "from an earlier use"), png_error::NONE);
		EXPECT_EQ(read_info(r.make(), info), r.expected);
		if (r.expected != png_error::NONE)
			expect_fresh(info);
	}
}

TEST_F(PngReadEdge, FlippedBitInAnyChunkIsCorrupt)
{
	const std::vector<chunk> chunks = parse_chunks(s_rgb);
	// Makes sure the optional chunks are there as well, so the loop covers more than IHDR and
	// IDAT.
	ASSERT_GE(chunks.size(), 6U);
	// Offset of the current chunk's length field, starting after the signature. Data begins 8
	// bytes further on, the CRC follows the data, and the next chunk starts 12 bytes plus the data
	// size later.
	std::size_t pos = 8;
	for (const chunk &c : chunks)
	{
		// Leaves out IEND, which has no data to change and whose CRC the reader does not insist
		// on, as the table above shows.
		if (!c.data.empty())
		{
			SCOPED_TRACE(c.type);
			std::vector<u8> bytes = s_rgb;
			// In the 13 bytes of IHDR this hits byte 6, part of the height, and turns 9 into 1033.
			// That is still a valid header, so only the CRC can reveal the change, and it must do
			// so before the value is acted on.
			bytes[pos + 8 + c.data.size() / 2] ^= 0x04;
			png_info info;
			EXPECT_EQ(read_info(bytes, info), png_error::FILE_CORRUPT);
			expect_fresh(info);

			// a bad CRC as well
			bytes = s_rgb;
			// Here the data is intact and only the first byte of the stored CRC is wrong.
			bytes[pos + 8 + c.data.size()] ^= 0x80;
			EXPECT_EQ(read_info(bytes, info), png_error::FILE_CORRUPT);
		}
		pos += 12 + c.data.size();
	}
}

TEST_F(PngReadEdge, AncillaryChunksAreRead)
{
	png_info info;
	ASSERT_EQ(read_info(s_rgb, info), png_error::NONE);
	EXPECT_EQ(info.width, 16U);
	EXPECT_EQ(info.height, 9U);
	EXPECT_EQ(info.xres, 2835U);
	EXPECT_EQ(info.yres, 5670U);
	EXPECT_EQ(info.resolution_unit, 1U);

	// the gAMA value as stored in the file
	const auto chunks = parse_chunks(s_rgb);
	const auto gama = std::find_if(chunks.begin(), chunks.end(), [] (const chunk &c) { return c.type == "gAMA"; });
	ASSERT_NE(gama, chunks.end());
	// The chunk stores gamma times 100000 as an integer. Taking it from the file keeps the test
	// independent of how pnmtopng rounds 0.45.
	EXPECT_DOUBLE_EQ(info.source_gamma, be32(gama->data.data()) / 100000.0);

	// Latin-1 in the file, UTF-8 in the list, in file order
	ASSERT_EQ(info.textlist.size(), 2U);
	EXPECT_EQ(info.textlist.front().first, "Title");
	EXPECT_EQ(info.textlist.front().second, "A test");
	EXPECT_EQ(info.textlist.back().first, "Comment");
	EXPECT_EQ(info.textlist.back().second, "Caf\xc3\xa9 au lait");

	// a tEXt chunk without a NUL is all keyword
	png_info bare;
	// Inserted before the first IDAT and so after the two text chunks already there, which makes
	// it the last entry of the list.
	ASSERT_EQ(read_info(build_png(with_chunk(chunks, make_chunk("tEXt", { 'A', 0xe9 }), "IDAT")), bare), png_error::NONE);
	EXPECT_EQ(bare.textlist.back().first, "A\xc3\xa9");
	EXPECT_EQ(bare.textlist.back().second, "");
}

TEST_F(PngReadEdge, IdatSplitInsideADeflateBlock)
{
	const std::string script = s_dir->file("resplit.py");
	write_text(script, resplit_script);
	const std::string source = s_dir->file("source.png");
	// Written out again because image.png in the shared directory now holds the palette image.
	write_bytes(source, s_rgb);

	const auto chunks = parse_chunks(s_rgb);
	const auto idat = std::find_if(chunks.begin(), chunks.end(), [] (const chunk &c) { return c.type == "IDAT"; });
	ASSERT_NE(idat, chunks.end());
	const std::size_t length = idat->data.size();
	// The fixed sizes take up to 12 bytes, so this leaves data for the last chunk, and a third of
	// the length is never zero.
	ASSERT_GT(length, 40U);

	// zlib header split off, one-byte pieces, an empty chunk, and cuts well
	// inside the compressed data
	const std::string splits[] = { "1", "3 1 1 0 7", "0 " + std::to_string(length / 3) + " " + std::to_string(length / 3) };
	for (const std::string &sizes : splits)
	{
		SCOPED_TRACE(sizes);
		const std::string split = s_dir->file("split.png");
		// The sizes are left unquoted so that the shell passes them as separate arguments.
		ASSERT_EQ(run("python3 " + quote(script) + " " + quote(source) + " " + quote(split) + " " + sizes).first, 0);
		const std::vector<u8> bytes = read_bytes(split);
		const auto split_chunks = parse_chunks(bytes);
		// Proves that the script did split the data; otherwise the test would only read the
		// original layout again.
		ASSERT_GT(std::count_if(split_chunks.begin(), split_chunks.end(), [] (const chunk &c) { return c.type == "IDAT"; }), 1);
		bitmap_argb32 bitmap;
		ASSERT_EQ(read_bitmap(bytes, bitmap), png_error::NONE);
		EXPECT_EQ(bitmap_pixels(bitmap), s_rgb_pixels);
	}
}

TEST(PngRead, EarlyEndedStreamIsAnError)
{
	// incompressible rows, so half the stream gives about half the rows
	std::vector<u8> raw;
	u32 state = 1;
	for (int y = 0; y < 32; y++)
	{
		raw.push_back(0);
		for (int x = 0; x < 32 * 3; x++)
		{
			// Unsigned arithmetic wraps, so the sequence is the same on every platform.
			state = state * 1103515245 + 12345;
			raw.push_back(u8(state >> 16));
		}
	}
	std::vector<u8> z = zlib_compress(raw);
	// The chunk built from this is complete and has a good CRC, so the error has to come from
	// inflating.
	z.resize(z.size() / 2);
	png_info info;
	EXPECT_EQ(read_info(build_png({ make_ihdr(32, 32, 8, 2), make_chunk("IDAT", z), make_chunk("IEND", { }) }), info), png_error::DECOMPRESS_ERROR);
	expect_fresh(info);
}

TEST(PngRead, BitDepthsFollowTheColourType)
{
	struct allowed
	{
		u8 color_type;
		// Samples per pixel, needed to work out how much data a row takes.
		u32 samples;
		std::vector<int> depths;
	};
	const allowed types[] = {
		{ 0, 1, { 1, 2, 4, 8, 16 } }, { 2, 3, { 8, 16 } }, { 3, 1, { 1, 2, 4, 8 } }, { 4, 2, { 8, 16 } }, { 6, 4, { 8, 16 } },
	};
	for (const allowed &t : types)
	{
		// Runs through every value the header byte can hold.
		for (int depth = 0; depth < 256; depth++)
		{
			SCOPED_TRACE(testing::Message() << "colour type " << int(t.color_type) << ", depth " << depth);
			const bool valid = std::find(t.depths.begin(), t.depths.end(), depth) != t.depths.end();
			// One filter byte plus the pixel rounded up to whole bytes: RGB at 16 bits takes 1 +
			// (48 + 7) / 8 = 7. The data always suits the header, so a refusal is due to the depth
			// and not to a wrong length.
			std::vector<chunk> chunks = { make_ihdr(1, 1, u8(depth), t.color_type), make_idat(std::vector<u8>(1 + (depth * t.samples + 7) / 8)), make_chunk("IEND", { }) };
			if (t.color_type == 3)
				chunks.insert(chunks.begin() + 1, make_chunk("PLTE", { 1, 2, 3 }));
			png_info info;
			EXPECT_EQ(read_info(build_png(chunks), info), valid ? png_error::NONE : png_error::UNSUPPORTED_FORMAT);
		}
	}
}

// far larger than the buffer the reader starts with, so it grows while inflating
TEST(PngRead, LargeImagesGrowTheBuffer)
{
	for (const bool interlace : { false, true })
	{
		SCOPED_TRACE(interlace ? "Adam7" : "plain");
		temp_dir dir;
		ASSERT_TRUE(dir.valid());
		// Without interlacing this inflates to 203 * (1 + 301 * 6) = 366821 bytes.
		const std::string path = make_corpus_png(dir, "rgb:16", 301, 203, "none", "none", "", interlace);
		ASSERT_FALSE(path.empty()) << "could not make the image";
		core_file::ptr file;
		ASSERT_EQ(core_file::open(path, OPEN_FLAG_READ, file), osd_file::error::NONE);
		bitmap_argb32 bitmap;
		ASSERT_EQ(png_read_bitmap(*file, bitmap), png_error::NONE);
		EXPECT_EQ(bitmap_pixels(bitmap), expected_pixels(dir));
	}

	// short of the image by one row, after the buffer has grown
	std::vector<u8> row(300 * 3);
	for (std::size_t i = 0; i < row.size(); i++)
		row[i] = u8(i * 7);
	png_info info;
	// The stream ends properly but holds 299 * 901 = 269399 of the 270300 bytes needed. The same
	// rows with one more must be accepted.
	EXPECT_EQ(read_info(build_png({ make_ihdr(300, 300, 8, 2), make_idat(rows_of(299, row)), make_chunk("IEND", { }) }), info), png_error::DECOMPRESS_ERROR);
	ASSERT_EQ(read_info(build_png({ make_ihdr(300, 300, 8, 2), make_idat(rows_of(300, row)), make_chunk("IEND", { }) }), info), png_error::NONE);
	// The stored image has no filter bytes, so the last row starts at 299 * 900. It is the part
	// written last, after the buffer has grown.
	EXPECT_EQ(std::memcmp(&info.image[299 * row.size()], row.data(), row.size()), 0);
}

TEST(PngRead, FourBitGreyOfWidthThree)
{
	// rows 1 2 3 / 4 5 6: the third pixel is the high nibble of the second
	// byte; the second row is Up-filtered
	const std::vector<u8> raw = { 0, 0x12, 0x30, 2, 0x33, 0x30 };
	png_info info;
	ASSERT_EQ(read_info(build_png({ make_ihdr(3, 2, 4, 0), make_idat(raw), make_chunk("IEND", { }) }), info), png_error::NONE);
	// un-filtered and packed without filter bytes
	EXPECT_EQ(std::vector<u8>(&info.image[0], &info.image[4]), (std::vector<u8>{ 0x12, 0x30, 0x45, 0x60 }));

	// copying needs widening first, and leaves the bitmap alone
	bitmap_argb32 bitmap(5, 5);
	bool hasalpha = true;
	// The depth is still 4 here. The 5 x 5 bitmap differs in size from the image, so its width
	// shows whether it was touched.
	EXPECT_EQ(info.copy_to_bitmap(bitmap, hasalpha), png_error::UNSUPPORTED_FORMAT);
	EXPECT_EQ(bitmap.width(), 5);

	ASSERT_EQ(info.expand_buffer_8bit(), png_error::NONE);
	EXPECT_EQ(info.bit_depth, 8);
	// Widening multiplies a 4-bit sample by 17, so that 15 becomes 255. It also drops the padding:
	// each row now has three bytes, not two.
	EXPECT_EQ(std::vector<u8>(&info.image[0], &info.image[6]), (std::vector<u8>{ 17, 34, 51, 68, 85, 102 }));
	ASSERT_EQ(info.copy_to_bitmap(bitmap, hasalpha), png_error::NONE);
	EXPECT_FALSE(hasalpha);
	EXPECT_EQ(bitmap.pix(0, 2), 0xff333333U);
	EXPECT_EQ(bitmap.pix(1, 2), 0xff666666U);
}

TEST(PngRead, InterlacedOneByOne)
{
	// only pass 0 has a pixel; the other six are empty and have no filter byte
	png_info info;
	ASSERT_EQ(read_info(build_png({ make_ihdr(1, 1, 8, 2, 1), make_idat({ 0, 10, 20, 30 }), make_chunk("IEND", { }) }), info), png_error::NONE);
	ASSERT_EQ(info.expand_buffer_8bit(), png_error::NONE);
	bitmap_argb32 bitmap;
	// Starts out as the opposite of the expected value, so the call must really write it.
	bool hasalpha = true;
	ASSERT_EQ(info.copy_to_bitmap(bitmap, hasalpha), png_error::NONE);
	EXPECT_EQ(bitmap.pix(0, 0), 0xff0a141eU);
	EXPECT_FALSE(hasalpha);
}

TEST(PngRead, AlphaSummary)
{
	struct row
	{
		const char *name;
		std::vector<chunk> chunks;
		std::vector<u32> pixels;
		bool hasalpha;
	};
	// In the 1-bit rows 0x40 holds the pixels 0 and 1, and the two tRNS bytes form one 16-bit key
	// of value 1. A keyed pixel keeps its colour and loses only its alpha. For a palette tRNS
	// holds one alpha per entry: 128 goes to index 0, and index 1, which has none, stays opaque.
	const row rows[] = {
		{ "1-bit grey", { make_ihdr(2, 1, 1, 0), make_idat({ 0, 0x40 }), make_chunk("IEND", { }) },
				{ 0xff000000, 0xffffffff }, false },
		{ "1-bit grey keyed at 1", { make_ihdr(2, 1, 1, 0), make_chunk("tRNS", { 0, 1 }), make_idat({ 0, 0x40 }), make_chunk("IEND", { }) },
				{ 0xff000000, 0x00ffffff }, true },
		{ "RGBA all opaque", { make_ihdr(2, 1, 8, 6), make_idat({ 0, 1, 2, 3, 255, 4, 5, 6, 255 }), make_chunk("IEND", { }) },
				{ 0xff010203, 0xff040506 }, false },
		{ "RGBA one clear pixel", { make_ihdr(2, 1, 8, 6), make_idat({ 0, 1, 2, 3, 255, 4, 5, 6, 254 }), make_chunk("IEND", { }) },
				{ 0xff010203, 0xfe040506 }, true },
		// 16-bit samples by their own high bytes; the key compares all 16 bits
		{ "16-bit RGB keyed", { make_ihdr(2, 1, 16, 2), make_chunk("tRNS", { 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc }),
				make_idat({ 0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0x12, 0x35, 0x56, 0x78, 0x9a, 0xbc }), make_chunk("IEND", { }) },
				{ 0x0012569a, 0xff12569a }, true },
		// a tRNS chunk placed before IHDR was checked as a grey key; too short
		// for an RGB key, it is no key
		{ "short RGB key ahead of IHDR", { make_chunk("tRNS", { 0, 1 }), make_ihdr(1, 1, 8, 2), make_idat({ 0, 0, 1, 0 }), make_chunk("IEND", { }) },
				{ 0xff000100 }, false },
		// the palette covers indexes 0 and 1 only; the rest read as opaque black
		{ "palette index past the palette", { make_ihdr(4, 1, 8, 3), make_chunk("PLTE", { 1, 2, 3, 4, 5, 6 }), make_chunk("tRNS", { 128 }),
				make_idat({ 0, 0, 1, 2, 255 }), make_chunk("IEND", { }) },
				{ 0x80010203, 0xff040506, 0xff000000, 0xff000000 }, true },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		png_info info;
		ASSERT_EQ(read_info(build_png(r.chunks), info), png_error::NONE);
		ASSERT_EQ(info.expand_buffer_8bit(), png_error::NONE);
		bitmap_argb32 bitmap;
		// Preset to the wrong answer, so a call that leaves it alone fails.
		bool hasalpha = !r.hasalpha;
		ASSERT_EQ(info.copy_to_bitmap(bitmap, hasalpha), png_error::NONE);
		EXPECT_EQ(bitmap_pixels(bitmap), r.pixels);
		EXPECT_EQ(hasalpha, r.hasalpha);
	}
}

TEST(PngRead, ConversionRefusals)
{
	// fields a caller set up by hand that the conversion cannot handle
	struct row
	{
		const char *name;
		u8 bit_depth;
		u8 color_type;
		u8 interlace;
	};
	const row rows[] = {
		{ "4-bit", 4, 0, 0 },
		{ "12-bit", 12, 0, 0 },
		{ "24-bit", 24, 2, 0 },
		{ "16-bit palette", 16, 3, 0 },
		{ "colour type 5", 8, 5, 0 },
		{ "colour type 9", 8, 9, 0 },
		{ "interlace 2", 8, 2, 2 },
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		png_info info;
		// A good image is read first, so the refusal is caused by the fields changed afterwards
		// and not by an empty record.
		ASSERT_EQ(read_info(build_png(crafted_rgb()), info), png_error::NONE);
		info.bit_depth = r.bit_depth;
		info.color_type = r.color_type;
		info.interlace_method = r.interlace;
		bitmap_argb32 bitmap(3, 3);
		bool hasalpha = false;
		EXPECT_EQ(info.copy_to_bitmap(bitmap, hasalpha), png_error::UNSUPPORTED_FORMAT);
		// The image is 2 wide and the bitmap 3, so an unchanged width means the refusal came
		// before the bitmap was resized.
		EXPECT_EQ(bitmap.width(), 3);
	}

	// widening refuses depths it cannot split a byte into, and other types
	png_info info;
	ASSERT_EQ(read_info(build_png(crafted_rgb()), info), png_error::NONE);
	// Three bits do not divide a byte evenly. The second attempt has a depth that does, but on
	// grey with alpha, which PNG allows only at 8 and 16 bits.
	info.bit_depth = 3;
	info.color_type = 0;
	EXPECT_EQ(info.expand_buffer_8bit(), png_error::UNSUPPORTED_FORMAT);
	info.bit_depth = 4;
	info.color_type = 4;
	EXPECT_EQ(info.expand_buffer_8bit(), png_error::UNSUPPORTED_FORMAT);

	// an empty record has nothing to convert
	png_info fresh;
	bitmap_argb32 bitmap;
	bool hasalpha = false;
	EXPECT_EQ(fresh.copy_to_bitmap(bitmap, hasalpha), png_error::UNSUPPORTED_FORMAT);
	EXPECT_EQ(fresh.expand_buffer_8bit(), png_error::UNSUPPORTED_FORMAT);
}

TEST(PngRead, VerifyHeader)
{
	struct row
	{
		std::vector<u8> bytes;
		png_error expected;
	};
	std::vector<u8> longer = png_signature;
	// Bytes after the signature must not matter to the header check.
	longer.push_back(0);
	std::vector<u8> wrong = png_signature;
	// Differs in the last byte only, so a check that stops short of all eight bytes would miss it.
	wrong[7] = 0;
	const row rows[] = {
		{ { }, png_error::FILE_TRUNCATED },
		{ std::vector<u8>(png_signature.begin(), png_signature.end() - 1), png_error::FILE_TRUNCATED },
		{ png_signature, png_error::NONE },
		{ longer, png_error::NONE },
		{ wrong, png_error::BAD_SIGNATURE },
		{ { 0x8a, 0x4d, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a }, png_error::BAD_SIGNATURE },
	};
	for (const row &r : rows)
	{
		const auto file = open_memory(r.bytes);
		// The file is dereferenced next, so a failed open has to end the test here, even for the
		// row with no bytes.
		ASSERT_TRUE(file);
		EXPECT_EQ(png_info::verify_header(*file), r.expected) << r.bytes.size() << " bytes";
	}
}

TEST(PngRead, ReadReplacesEarlierContent)
{
	png_info info;
	// Leaves a palette and a text entry behind, neither of which the RGB image read next into the
	// same record has.
	ASSERT_EQ(read_info(build_png({ make_ihdr(4, 1, 8, 3), make_chunk("PLTE", { 1, 2, 3 }), make_chunk("tEXt", { 'a', 0, 'b' }), make_idat({ 0, 0, 0, 0, 0 }), make_chunk("IEND", { }) }), info), png_error::NONE);
	ASSERT_EQ(info.num_palette, 1U);
	ASSERT_EQ(info.textlist.size(), 1U);

	ASSERT_EQ(read_info(build_png(crafted_rgb()), info), png_error::NONE);
	EXPECT_FALSE(info.palette);
	EXPECT_EQ(info.num_palette, 0U);
	EXPECT_TRUE(info.textlist.empty());
	EXPECT_EQ(info.color_type, 2);

	// Gives up the image but keeps the header fields, unlike a failed read, which sets the width
	// back to 0.
	info.free_data();
	EXPECT_FALSE(info.image);
	EXPECT_EQ(info.width, 2U);
}

} // anonymous namespace
