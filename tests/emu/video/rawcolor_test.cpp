// Raw colour formats: every stock layout against an independent decoding of
// its bit ranges, the expansion corner cases, and ffmpeg's reading of the
// 15- and 16-bit layouts.
#include "video/rawcolor.h"

#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The table pairs each stock converter with a text description of its bit ranges, and the tests
// hold the converters against decoders that share no code with them. A Python script decodes the
// descriptions for the whole table, fixed corner values pin the expansion and intensity results,
// and ffmpeg reads all 65536 raw values for three of the layouts. The script's output is consumed
// line by line in table order, so the table drives both the command and the comparison.
struct layout
{
	const char *name;
	raw_to_rgb_converter converter;
	// bytes, then red, green and blue bit ranges, then intensity or "inv"
	const char *bits;
};

// Joins the tag and the ranges by literal concatenation, so bits must be a string literal and the
// finished text starts with the name: "rgb_332_t:1:7-5:4-2:1-0". The script gets the name from
// there and gives it back.
#define LAYOUT(tag, bits) layout{ #tag, tag::converter(), #tag ":" bits }

// A comma joins separate pieces of one channel, highest bits first. In irgb_1555_t red is
// "14-10,15", so bit 15 is the lowest of six bits; the bit0 and bit4 layouts differ only in
// whether the lone bit goes below or above its four-bit field.
const layout s_layouts[] = {
	LAYOUT(rgb_332_t, "1:7-5:4-2:1-0"),
	LAYOUT(bgr_233_t, "1:2-0:5-3:7-6"),
	LAYOUT(rgb_332_inv_t, "1:7-5:4-2:1-0:inv"),
	LAYOUT(bgr_233_inv_t, "1:2-0:5-3:7-6:inv"),
	LAYOUT(xrgb_333_t, "2:8-6:5-3:2-0"),
	LAYOUT(xrbg_333_t, "2:8-6:2-0:5-3"),
	LAYOUT(xbgr_333_t, "2:2-0:5-3:8-6"),
	LAYOUT(xrgb_444_t, "2:11-8:7-4:3-0"),
	LAYOUT(xrbg_444_t, "2:11-8:3-0:7-4"),
	LAYOUT(xbrg_444_t, "2:7-4:3-0:11-8"),
	LAYOUT(xbgr_444_t, "2:3-0:7-4:11-8"),
	LAYOUT(rgbx_444_t, "2:15-12:11-8:7-4"),
	LAYOUT(gbrx_444_t, "2:7-4:15-12:11-8"),
	LAYOUT(irgb_4444_t, "2:11-8:7-4:3-0:15-12"),
	LAYOUT(rgbi_4444_t, "2:15-12:11-8:7-4:3-0"),
	LAYOUT(ibgr_4444_t, "2:3-0:7-4:11-8:15-12"),
	LAYOUT(xrgb_555_t, "2:14-10:9-5:4-0"),
	LAYOUT(xgrb_555_t, "2:9-5:14-10:4-0"),
	LAYOUT(xgbr_555_t, "2:4-0:14-10:9-5"),
	LAYOUT(xbrg_555_t, "2:9-5:4-0:14-10"),
	LAYOUT(xbgr_555_t, "2:4-0:9-5:14-10"),
	LAYOUT(rgbx_555_t, "2:15-11:10-6:5-1"),
	LAYOUT(grbx_555_t, "2:10-6:15-11:5-1"),
	LAYOUT(brgx_555_t, "2:10-6:5-1:15-11"),
	LAYOUT(xrbg_inv_t, "2:14-10:4-0:9-5:inv"),
	LAYOUT(irgb_1555_t, "2:14-10,15:9-5,15:4-0,15"),
	LAYOUT(rgb_565_t, "2:15-11:10-5:4-0"),
	LAYOUT(bgr_565_t, "2:4-0:10-5:15-11"),
	LAYOUT(xrgb_888_t, "4:23-16:15-8:7-0"),
	LAYOUT(xgrb_888_t, "4:15-8:23-16:7-0"),
	LAYOUT(xbrg_888_t, "4:15-8:7-0:23-16"),
	LAYOUT(xbgr_888_t, "4:7-0:15-8:23-16"),
	LAYOUT(rgbx_888_t, "4:31-24:23-16:15-8"),
	LAYOUT(grbx_888_t, "4:23-16:31-24:15-8"),
	LAYOUT(bgrx_888_t, "4:15-8:23-16:31-24"),
	LAYOUT(rrrrggggbbbbrgbx_t, "2:15-12,3:11-8,2:7-4,1"),
	LAYOUT(xrgbrrrrggggbbbb_bit0_t, "2:11-8,14:7-4,13:3-0,12"),
	LAYOUT(xrgbrrrrggggbbbb_bit4_t, "2:14,11-8:13,7-4:12,3-0"),
	LAYOUT(xbgrbbbbggggrrrr_bit0_t, "2:3-0,12:7-4,13:11-8,14"),
};

#undef LAYOUT

// Six hex digits and the terminator fit the eight bytes. Alpha is left out, so callers have to
// check it separately.
std::string rgb_text(rgb_t color)
{
	char text[8];
	std::snprintf(text, sizeof(text), "%02x%02x%02x", color.r(), color.g(), color.b());
	return text;
}

TEST(RawColor, EveryLayoutDecodesItsBitRanges)
{
	// All layouts go to a single run of the script, which answers with one line each: the name,
	// then pairs of raw value and expected colour such as "raw=rrggbb" in hex.
	std::string command = "python3 " + vexo_test::quote(vexo_test::source_file("video/rawcolor_reference.py"));
	for (layout const &l : s_layouts)
		command += " " + vexo_test::quote(l.bits);
	std::istringstream lines(vexo_test::run_command(command));

	for (layout const &l : s_layouts)
	{
		SCOPED_TRACE(l.name);
		std::string line;
		ASSERT_TRUE(std::getline(lines, line));
		std::istringstream words(line);
		std::string name;
		words >> name;
		// Stops at the first line that is out of step, since every later layout would otherwise be
		// compared with another one's colours.
		ASSERT_EQ(name, l.name);
		// The character after the first colon is the byte count, read as a single digit.
		EXPECT_EQ(l.converter.bytes_per_entry(), l.bits[std::string(l.bits).find(':') + 1] - '0');
		int probes = 0;
		for (std::string pair; words >> pair; ++probes)
		{
			// strtoul stops at the '=', so only the raw half of the pair is converted.
			u32 const raw = u32(std::strtoul(pair.c_str(), nullptr, 16));
			rgb_t const color = l.converter(raw);
			EXPECT_EQ(color.a(), 0xff);
			EXPECT_EQ(rgb_text(color), pair.substr(pair.find('=') + 1)) << "raw " << std::hex << raw;
		}
		// A line with a name but no pairs would otherwise pass without testing anything.
		EXPECT_GT(probes, 0);
	}
}

// Expansion repeats the bits from the top until eight are filled: 100 becomes 10010010 = 146, and
// 01 becomes 01010101 = 85. For irgb_1555_t, 0x7fff gives each channel 111110 = 62, which is (62
// << 2) | (62 >> 4) = 251, and 0x8000 gives 000001, which is 4. Full intensity in irgb_4444_t
// reaches 254, not 255, and zero intensity is black whatever the channels hold.
TEST(RawColor, ExpansionAndIntensityCorners)
{
	EXPECT_EQ(palexpand<3>(4), 146);
	EXPECT_EQ(palexpand<2>(1), 85);
	EXPECT_EQ(palexpand<5>(31), 255);
	EXPECT_EQ(palexpand<6>(0), 0);

	struct corner { raw_to_rgb_converter converter; u32 raw; rgb_t expected; };
	corner const corners[] = {
		{ rgb_332_t::converter(), 0xff, rgb_t(255, 255, 255) },
		{ rgb_332_inv_t::converter(), 0xff, rgb_t(0, 0, 0) },
		{ rgb_332_inv_t::converter(), 0x00, rgb_t(255, 255, 255) },
		{ irgb_4444_t::converter(), 0xffff, rgb_t(254, 254, 254) },
		{ irgb_4444_t::converter(), 0x0fff, rgb_t(0, 0, 0) },
		{ irgb_1555_t::converter(), 0xffff, rgb_t(255, 255, 255) },
		{ irgb_1555_t::converter(), 0x7fff, rgb_t(251, 251, 251) },
		{ irgb_1555_t::converter(), 0x8000, rgb_t(4, 4, 4) },
		{ xrgb_555_t::converter(), 0xffff, rgb_t(255, 255, 255) },
		{ xrgb_555_t::converter(), 0x7fff, rgb_t(255, 255, 255) },
		{ xrgbrrrrggggbbbb_bit4_t::converter(), 0x4000, rgb_t(132, 0, 0) },
	};
	for (corner const &c : corners)
		EXPECT_EQ(u32(c.converter(c.raw)), u32(c.expected)) << std::hex << "raw " << c.raw;
}

// every 16-bit value as one 256 x 256 picture, read back by ffmpeg as rgb24
TEST(RawColor, SixteenBitLayoutsAgreeWithFfmpeg)
{
	if (!vexo_test::have_command("ffmpeg"))
		GTEST_SKIP() << "ffmpeg is not installed";
	vexo_test::temp_dir dir("rawcolor");
	std::string every_value;
	for (u32 raw = 0; raw < 0x10000; ++raw)
	{
		// Low byte first, to match the "le" pixel formats below. Value 0x1234 is stored as 0x34,
		// 0x12 and becomes pixel 0x1234 of the picture.
		every_value += char(raw & 0xff);
		every_value += char(raw >> 8);
	}
	std::string const input = dir.write("every_value.raw", every_value);

	struct case_t { const char *pix_fmt; raw_to_rgb_converter converter; };
	case_t const cases[] = {
		{ "rgb565le", rgb_565_t::converter() },
		{ "bgr565le", bgr_565_t::converter() },
		{ "rgb555le", xrgb_555_t::converter() },
	};
	for (case_t const &c : cases)
	{
		SCOPED_TRACE(c.pix_fmt);
		std::string const output = dir.file(std::string(c.pix_fmt) + ".rgb24");
		vexo_test::command_result const result = vexo_test::run("ffmpeg -v error -y -f rawvideo -pix_fmt " + std::string(c.pix_fmt)
				+ " -s 256x256 -i " + vexo_test::quote(input) + " -f rawvideo -pix_fmt rgb24 " + vexo_test::quote(output));
		ASSERT_TRUE(result.ok());
		std::ifstream file(output, std::ios::binary);
		// The extra parentheses around the first iterator keep this from being parsed as a
		// function declaration.
		std::vector<u8> const pixels((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		// Three bytes for each value; the loop below indexes up to the last of them, so a short
		// file must end the test here.
		ASSERT_EQ(pixels.size(), 3u * 0x10000);
		int mismatches = 0;
		for (u32 raw = 0; raw < 0x10000; ++raw)
		{
			rgb_t const color = c.converter(raw);
			u8 const channels[3] = { color.r(), color.g(), color.b() };
			// A difference of one is allowed for rounding. The counter only goes up on a real
			// mismatch, because && tests the difference first, and it goes on counting after the
			// first five have been printed.
			for (int ch = 0; ch < 3; ++ch)
				if (std::abs(int(channels[ch]) - int(pixels[3 * raw + ch])) > 1 && mismatches++ < 5)
					ADD_FAILURE() << std::hex << "raw " << raw << " channel " << ch << ": " << int(channels[ch]) << " against " << int(pixels[3 * raw + ch]);
		}
		EXPECT_EQ(mismatches, 0);
	}
}

} // anonymous namespace
