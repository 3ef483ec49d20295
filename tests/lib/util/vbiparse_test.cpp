/*
 * Checks the VBI line decoder, the white-flag test, the frame parser and the metadata packing
 * against known answers. The fixture tests share lines drawn by an embedded Python script: suite
 * setup runs it once and stores its text output in a map by label, so these tests need a working
 * python3. The remaining tests build their samples or metadata in place. The script prints the
 * code beside the samples it drew, so expected values come from the generator and not from the
 * parser. Assembled frames put the white flag in row 11 and codes in rows 16 to 18.
 */
#include "vbiparse.h"

#include "test_command.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>


namespace {

using vexo_test::run_command;

// Python draws the test lines: Manchester-coded 24-bit words at several
// clocks, levels, slopes, noise and luminance shifts (with garbage in the
// bits outside the luminance), pairs of lines 17 and 18 with per-half
// signal strengths, and white-flag lines.
const char s_generator[] = R"PY(
import random

def manchester(code, width, start, clock, low, high, slope, noise, shift, seed, strength=None):
    r = random.Random(seed)
    bits = [(code >> (23 - i)) & 1 for i in range(24)]
    def amp(i):
        s = 'strong' if strength is None else strength
        weak = {'strong': False, 'weak': True, 'first': i >= 12, 'second': i < 12}[s]
        if not weak:
            return low, high
        m = (low + high) / 2
        return m - (m - low) * 0.56, m + (high - m) * 0.56
    def ideal(t):
        i = int((t - start) // clock) if t >= start else -1
        if i < 0:
            lo, hi = amp(0)
            return lo if bits[0] else hi
        if i >= 24:
            return amp(23)[0]
        lo, hi = amp(i)
        first = (t - start - i * clock) < clock / 2
        rising = bits[i] == 1
        return (lo if rising else hi) if first else (hi if rising else lo)
    raw = [ideal(x + 0.5) for x in range(width)]
    if slope > 1:
        half = slope // 2
        raw = [sum(raw[max(0, x - half):min(width, x - half + slope)]) / len(raw[max(0, x - half):min(width, x - half + slope)]) for x in range(width)]
    out = []
    for v in raw:
        l = min(255, max(0, int(round(v + (r.gauss(0, noise) if noise else 0)))))
        garbage = r.getrandbits(16)
        keep = 0xff << shift
        out.append(((l << shift) & keep & 0xffff) | (garbage & ~keep & 0xffff))
    return out

def emit(label, code, width, shift, samples):
    print(label, code, width, shift, ''.join('%04x' % s for s in samples))

decode = [
    ('d0', 0xF12345, 910, 40, 7.16, 0x10, 0xF0, 1, 0, 0),
    ('d1', 0x88FFFF, 720, 25, 20.0, 0x20, 0xC0, 4, 3, 8),
    ('d2', 0x80EEEE, 1024, 60, 39.5, 0x30, 0xE0, 8, 5, 2),
    ('d3', 0xA5A5A5, 500, 10, 12.3, 0x00, 0x90, 2, 2, 4),
    ('d4', 0xFFFFFF, 800, 100, 15.0, 0x70, 0xFF, 3, 1, 0),
    ('d5', 0x800001, 640, -3, 10.0, 0x10, 0xF0, 1, 0, 0),
    ('d6', 0xC0FFEE, 1024, 30, 41.0, 0x18, 0xE8, 6, 6, 6),
    ('d7', 0x9ABCDE, 300, 10, 6.0, 0x10, 0xF0, 1, 0, 0),
]
for i, (label, code, width, start, clock, low, high, slope, noise, shift) in enumerate(decode):
    emit(label, code, width, shift, manchester(code, width, start, clock, low, high, slope, noise, shift, i))

def flat(width, level, shift, seed, noise=0):
    r = random.Random(seed)
    return [(min(255, max(0, int(round(level + (r.gauss(0, noise) if noise else 0))))) << shift) for _ in range(width)]

frames = [
    ('a', None, 'strong', 0xF01234, 'strong'),
    ('b', 0x88FFFF, 'strong', None, 'strong'),
    ('c', 0x80EEEE, 'strong', 0x80EEEE, 'weak'),
    ('d', 0xF1234A, 'strong', 0xF12345, 'weak'),
    ('e', 0xF12345, 'weak', 0xF1234B, 'strong'),
    ('f', 0xF12345, 'first', 0xF67890, 'second'),
    ('g', 0x8A5F0F, 'second', 0x8C3E1D, 'first'),
    ('h', 0xF12345, 'strong', 0xF67890, 'weak'),
]
for i, (label, c17, s17, c18, s18) in enumerate(frames):
    for line, code, strength in ((17, c17, s17), (18, c18, s18)):
        seed = 100 + 2 * i + line
        if code is None:
            samples = flat(910, 0x10, 0, seed, 2)
        else:
            samples = manchester(code, 910, 30 + i, 18.0 + i * 0.5, 0x00, 0xFF, 2, 2, 0, seed, strength)
        emit('f%d%s' % (line, label), code or 0, 910, 0, samples)

r = random.Random(7)
white = [0x10] * 40 + [0xE0] * 870
emit('wflag', 1, 910, 0, [min(255, max(0, int(round(v + r.gauss(0, 2))))) for v in white])
emit('wblack', 0, 910, 0, flat(910, 0x10, 0, 8, 1))
grey = [0x10] * 40 + [0x80] * 800 + [0xF0] * 70
emit('wgrey', 0, 910, 0, [min(255, max(0, int(round(v + r.gauss(0, 2))))) for v in grey])
)PY";

// One printed record without its label, which becomes the map key. The defaults describe an empty
// line with no samples, which is what a failed lookup hands back.
struct generated_line
{
	u32 code = 0;
	int width = 0;
	int shift = 0;
	std::vector<u16> samples;
};

class VbiGenerated : public ::testing::Test
{
protected:
	// Runs before the first test of the suite. If the script yields no output the loop reads
	// nothing and the map stays empty; the failure then shows up as a failed lookup in each test
	// that asks for a label.
	static void SetUpTestSuite()
	{
		vexo_test::temp_dir dir("vbiparse");
		ASSERT_TRUE(dir.valid());
		const std::string script = dir.file("gen.py");
		// The stream is a temporary, destroyed at the end of this statement, so the script is
		// flushed and closed before python3 opens it.
		std::ofstream(script) << s_generator;
		std::istringstream lines(run_command("python3 " + script));
		std::string label, hex;
		generated_line line;
		// Fields are read in the order emit() prints them. The code is printed in decimal, which
		// is what the stream expects by default; the samples form one unbroken hex string.
		while (lines >> label >> line.code >> line.width >> line.shift >> hex)
		{
			line.samples.clear();
			// Four hex digits make one 16-bit sample, so "00f01234" gives 0x00f0 and 0x1234. The
			// bound drops an incomplete group at the end.
			for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
				line.samples.push_back(u16(std::stoul(hex.substr(i, 4), nullptr, 16)));
			s_lines[label] = line;
		}
	}

	static void TearDownTestSuite() { s_lines.clear(); }

	static const generated_line &line(const std::string &label)
	{
		// A reference has to be returned even for an unknown label. The expectation has already
		// recorded the failure, and this static object outlives the call.
		static const generated_line s_missing;
		const auto found = s_lines.find(label);
		EXPECT_NE(s_lines.end(), found) << label;
		return (found != s_lines.end()) ? found->second : s_missing;
	}

	// A frame of 20 black rows, a little wider than the lines, with the
	// given lines placed in it.
	static std::vector<u16> frame(int width, int row_samples, const std::map<int, const generated_line *> &rows)
	{
		// Row n starts at n * row_samples. Samples between the line width and row_samples keep the
		// black level 0x10.
		std::vector<u16> result(std::size_t(row_samples) * 20, 0x10);
		for (const auto &[number, l] : rows)
		{
			// The copy below takes the whole line, so one longer than the stated width could spill
			// into the next row.
			EXPECT_EQ(std::size_t(width), l->samples.size());
			std::copy(l->samples.begin(), l->samples.end(), result.begin() + std::ptrdiff_t(number) * row_samples);
		}
		return result;
	}

	// Static because suite setup runs without a fixture object and each test gets a fresh one.
	static std::map<std::string, generated_line> s_lines;
};

std::map<std::string, generated_line> VbiGenerated::s_lines;


// Returns the 24-bit code, or 0 when the parser does not find 24 bits. Zero is free to mean
// failure because no line passed here carries code 0. On failure the caller's words are left
// untouched.
u32 decode(const generated_line &l, std::vector<u32> *words = nullptr)
{
	std::vector<u32> result(24, 0xdeadbeef);
	if (vbi_parse_manchester_code(l.samples.data(), l.width, l.shift, 24, result.data()) != 24)
		return 0;
	// The first word is the most significant bit. Only the lowest bit of a word is data; the bits
	// above it hold the signal strength, so they are masked off.
	u32 code = 0;
	for (const u32 w : result)
		code = (code << 1) | (w & 1);
	if (words)
		*words = result;
	return code;
}


TEST_F(VbiGenerated, ManchesterLinesDecodeToTheirBits)
{
	for (const char *label : { "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7" })
	{
		const generated_line &l = line(label);
		std::vector<u32> words;
		EXPECT_EQ(l.code, decode(l, &words)) << label << " width " << l.width << " shift " << l.shift;
		// A word above 1 has a nonzero strength over its data bit, which a clearly drawn bit must
		// have.
		for (const u32 w : words)
			EXPECT_GT(w, 1u) << label;
	}
}

TEST_F(VbiGenerated, WidthLimit)
{
	// This line is exactly 1024 samples wide, the widest that still decodes. One more sample must
	// be refused.
	const generated_line &l = line("d2");
	ASSERT_EQ(1024, l.width);
	EXPECT_EQ(l.code, decode(l));

	std::vector<u16> wider = l.samples;
	// Repeating the last sample makes the buffer really 1025 long, so the width passed below
	// matches the storage.
	wider.push_back(wider.back());
	u32 result[24];
	EXPECT_EQ(0, vbi_parse_manchester_code(wider.data(), 1025, l.shift, 24, result));
	EXPECT_EQ(0, vbi_parse_manchester_code(wider.data(), 0, l.shift, 24, result));

	// a wide frame still gets its white flag, and no codes
	std::vector<u16> frame_samples(1025 * 20, 0x10 << l.shift);
	const generated_line &flag = line("wflag");
	// The flag line has 910 samples, so the last 115 of row 11 keep the background level. The 870
	// white samples still dominate the row.
	std::copy(flag.samples.begin(), flag.samples.end(), frame_samples.begin() + 11 * 1025);
	for (int row = 16; row <= 18; row++)
		std::copy(wider.begin(), wider.end(), frame_samples.begin() + row * 1025);
	vbi_metadata vbi;
	vbi_parse_all(frame_samples.data(), 1025, 1025, 0, &vbi);
	EXPECT_EQ(1, vbi.white_flag);
	EXPECT_EQ(0u, vbi.line16_code);
	EXPECT_EQ(0u, vbi.line17_code);
	EXPECT_EQ(0u, vbi.line18_code);
	EXPECT_EQ(0u, vbi.line17_18_code);
}

TEST_F(VbiGenerated, WhiteFlagLines)
{
	struct case_t { const char *label; bool flag; };
	// Coded lines rest at their low level outside the word, so their most common level is dark and
	// they are no flag. In "wgrey" the common level 0x80 lies only halfway between 0x10 and 0xf0.
	const case_t cases[] = { { "wflag", true }, { "wblack", false }, { "wgrey", false }, { "d0", false }, { "d4", false }, { "f17c", false } };
	for (const auto &c : cases)
	{
		const generated_line &l = line(c.label);
		EXPECT_EQ(c.flag, vbi_parse_white_flag(l.samples.data(), l.width, l.shift)) << c.label;
	}
}

TEST_F(VbiGenerated, Line17And18Choice)
{
	struct case_t { const char *name; u32 expected; const char *rule; };
	const case_t cases[] = {
		{ "a", 0xf01234, "line 17 missing" },
		{ "b", 0x88ffff, "line 18 missing" },
		{ "c", 0x80eeee, "equal" },
		{ "d", 0xf12345, "line 17 picture number not decimal" },
		{ "e", 0xf12345, "line 18 picture number not decimal" },
		{ "f", 0xf12890, "picture numbers merged by strength" },
		{ "g", 0x8c3f0f, "other codes merged by strength" },
		{ "h", 0xf12345, "line 17 stronger throughout" },
	};
	for (const auto &c : cases)
	{
		const generated_line &l17 = line(std::string("f17") + c.name);
		const generated_line &l18 = line(std::string("f18") + c.name);
		// Seven samples more than the line width, so mixing up row stride and width would miss the
		// rows: row 11 starts at 10087, not at 10010.
		const int row_samples = 917;
		const std::vector<u16> samples = frame(910, row_samples, { { 11, &line("wflag") }, { 16, &line("d0") }, { 17, &l17 }, { 18, &l18 } });

		vbi_metadata vbi;
		vbi_parse_all(samples.data(), row_samples, 910, 0, &vbi);
		EXPECT_EQ(1, vbi.white_flag) << c.rule;
		EXPECT_EQ(line("d0").code, vbi.line16_code) << c.rule;
		// Where a line is missing the script draws a flat one and prints code 0, so the parser
		// must report 0 for it.
		EXPECT_EQ(l17.code, vbi.line17_code) << c.rule;
		EXPECT_EQ(l18.code, vbi.line18_code) << c.rule;
		EXPECT_EQ(c.expected, vbi.line17_18_code) << c.rule << std::hex << " got " << vbi.line17_18_code;
	}
}

TEST_F(VbiGenerated, TruncatedLinesStayInside)
{
	// the word runs off the end of the line, or the line starts in its middle;
	// buffers are exactly the line so a stray read is caught. The word fills
	// samples 40 to 212 of the 910: only the 900-sample head and tail hold it
	// whole. A cut word leaves gaps of a whole bit between edges, which no
	// clock that fits 24 bits in the rest can bridge, and the tails shorter
	// than 900 are flat.
	const generated_line &l = line("d0");
	for (const int keep : { 900, 200, 100, 60, 45, 12, 3 })
	{
		const int whole = (keep == 900) ? 24 : 0;
		std::vector<u16> head(l.samples.begin(), l.samples.begin() + keep);
		u32 result[24];
		EXPECT_EQ(whole, vbi_parse_manchester_code(head.data(), keep, l.shift, 24, result)) << keep;

		// The 900-sample tail begins at sample 10, which moves the word to about samples 30 to
		// 202, still whole.
		std::vector<u16> tail(l.samples.end() - keep, l.samples.end());
		EXPECT_EQ(whole, vbi_parse_manchester_code(tail.data(), keep, l.shift, 24, result)) << keep;
	}
}


TEST(VbiManchester, LinesWithoutSignalFail)
{
	struct case_t { const char *what; std::vector<u16> samples; int shift; };
	std::vector<u16> step(200, 0x10);
	// The single edge sits three samples before the end, leaving no room for a 24-bit word after
	// it.
	std::fill(step.begin() + 197, step.end(), 0xf0);
	const case_t cases[] = {
		{ "all white", std::vector<u16>(400, 0x81), 0 },
		{ "all black", std::vector<u16>(400, 0x7f), 0 },
		{ "white after the shift", std::vector<u16>(400, 0x81 << 8), 8 },
		{ "flat mid grey", std::vector<u16>(400, 0x80), 0 },
		{ "edge near the end", step, 0 },
		{ "one sample", std::vector<u16>(1, 0x80), 0 },
	};
	for (const auto &c : cases)
	{
		u32 result[24];
		EXPECT_EQ(0, vbi_parse_manchester_code(c.samples.data(), int(c.samples.size()), c.shift, 24, result)) << c.what;
	}
	u32 result[1];
	// Asking for zero bits is refused as well, even though the line does contain an edge.
	EXPECT_EQ(0, vbi_parse_manchester_code(step.data(), 200, 0, 0, result));
	// 24 bits in 47 samples is below two samples a bit
	EXPECT_EQ(0, vbi_parse_manchester_code(step.data(), 47, 0, 24, result));
}

TEST(VbiManchester, SingleBitTakesTheSmallestClock)
{
	// with nothing to test every clock is taken, ending at 2.0: the halves are
	// then two samples wide around the rise at 49/50
	std::vector<u16> samples(100, 0x10);
	std::fill(samples.begin() + 50, samples.end(), 0xf0);
	u32 result[1] = { };
	ASSERT_EQ(1, vbi_parse_manchester_code(samples.data(), 100, 0, 1, result));
	// Both levels lie 0x70 from their midpoint 0x80. Two samples of that give a strength of 224,
	// stored above the data bit: 2 * 224 + 1 = 449. The data bit is 1 because the level rises in
	// mid-bit.
	EXPECT_EQ(2u * (2 * 0x70) + 1, result[0]);
}

TEST(VbiWhiteFlag, HistogramRules)
{
	struct run { int count; u16 value; };
	struct case_t { const char *what; std::vector<run> runs; bool flag; };
	// Each case sits on one side of a limit. With levels 0 and 250 as the extremes, a peak at 0xe1
	// (225) is exactly nine tenths of the way up and does not count as white. A lone dark sample
	// in 100 is ignored, which leaves no spread. The 1500-sample case shows that the 1024 limit on
	// coded lines does not apply here.
	const case_t cases[] = {
		{ "mostly white", { { 10, 0x10 }, { 90, 0xe0 } }, true },
		{ "one dark sample is within the margin", { { 1, 0x10 }, { 99, 0xe0 } }, false },
		{ "spread of exactly 10", { { 40, 0x50 }, { 60, 0x5a } }, true },
		{ "spread of 9", { { 40, 0x50 }, { 60, 0x59 } }, false },
		{ "equal peaks take the lower", { { 50, 0x10 }, { 50, 0xf0 } }, false },
		{ "peak at 90 percent is not above it", { { 10, 0x00 }, { 90, 0xe1 }, { 2, 0xfa } }, false },
		{ "all zero", { { 100, 0x00 } }, false },
		{ "wider than a coded line", { { 100, 0x10 }, { 1400, 0xd0 } }, true },
	};
	for (const auto &c : cases)
	{
		std::vector<u16> samples;
		for (const auto &r : c.runs)
			samples.insert(samples.end(), std::size_t(r.count), r.value);
		EXPECT_EQ(c.flag, vbi_parse_white_flag(samples.data(), int(samples.size()), 0)) << c.what;
	}
	// The pointer is valid but the width is zero, so the result must be false without relying on
	// the white sample.
	const u16 one = 0xff;
	EXPECT_FALSE(vbi_parse_white_flag(&one, 0, 0));
}

TEST(VbiMetadata, PackAndUnpack)
{
	vbi_metadata vbi;
	vbi.white_flag = 1;
	// The top bytes 0xab here, 0xff below and 0xcd in the frame number do not fit the 24-bit
	// fields; packing must drop them.
	vbi.line16_code = 0xab123456;
	vbi.line17_code = 0x00f12345;
	vbi.line18_code = 0x0088ffff;
	vbi.line17_18_code = 0xff80eeee;
	u8 packed[VBI_PACKED_BYTES + 1];
	// A guard byte behind the packed area. It is part of the comparison, so a write one byte too
	// far shows up.
	packed[VBI_PACKED_BYTES] = 0x5a;
	vbi_metadata_pack(packed, 0xcd654321, &vbi);

	// Big-endian layout: three bytes of frame number, one of white flag, then three for each of
	// the four codes, 16 in all, followed by the guard.
	const u8 expected[VBI_PACKED_BYTES + 1] = {
		0x65, 0x43, 0x21, 0x01, 0x12, 0x34, 0x56, 0xf1, 0x23, 0x45, 0x88, 0xff, 0xff, 0x80, 0xee, 0xee, 0x5a };
	EXPECT_EQ(0, std::memcmp(expected, packed, sizeof(expected)));

	vbi_metadata back;
	u32 frame = 0;
	vbi_metadata_unpack(&back, &frame, packed);
	EXPECT_EQ(0x654321u, frame);
	EXPECT_EQ(1, back.white_flag);
	EXPECT_EQ(0x123456u, back.line16_code);
	EXPECT_EQ(0xf12345u, back.line17_code);
	EXPECT_EQ(0x88ffffu, back.line18_code);
	EXPECT_EQ(0x80eeeeu, back.line17_18_code);

	// the frame number is optional; packing again gives the same bytes
	vbi_metadata_unpack(&back, nullptr, packed);
	u8 again[VBI_PACKED_BYTES];
	// The frame number is already cut to 0x654321 by the first unpack, yet the bytes match because
	// the dropped top byte was never stored.
	vbi_metadata_pack(again, frame, &back);
	EXPECT_EQ(0, std::memcmp(packed, again, sizeof(again)));
}

} // anonymous namespace
