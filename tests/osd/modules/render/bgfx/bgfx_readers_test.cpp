// The readers of effect descriptions: name tables, getters, the first
// failing check's message, the state blocks, clear blocks and uniforms.
#include "effectmanager.h"
#include "statereader.h"
#include "statereaders.h"
#include "uniform.h"

#include "osd_output_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A void-returning function is needed for ASSERT, so a parse error is noted with EXPECT and the
// document is still returned. The flag admits comments in the JSON text.
rapidjson::Document parse(const char *text)
{
	rapidjson::Document document;
	document.Parse<rapidjson::kParseCommentsFlag>(text);
	EXPECT_FALSE(document.HasParseError()) << text;
	return document;
}

const state_reader::string_to_enum TABLE[3] = { { "zero", 0 }, { "one", 1 }, { "two", 2 } };

TEST(BgfxStateReader, EnumLookupsAndGetters)
{
	const rapidjson::Document doc = parse(R"({ "a": "two", "b": "Two", "c": "two ", "d": 5, "e": true, "f": "", "t": true, "n1": 1, "s": "true",
		"i1": 0.49, "i2": 0.5, "i3": -0.5, "i4": 7, "i5": 2.5, "i6": -2.5, "i7": -2.6, "arr": [1.5, 2.5], "one": 4.25, "str": "x\u0000y",
		"big": 1e12, "low": -1e12, "huge": 1e300 })");
	// The default, 9, is for a missing key. A key that is present but matches no name gives 0
	// instead: other case, a trailing space, a number, a boolean or an empty string.
	EXPECT_EQ(2U, state_reader::get_enum_from_value(doc, "a", 9, TABLE, 3));
	for (const char *key : { "b", "c", "d", "e", "f" })
		EXPECT_EQ(0U, state_reader::get_enum_from_value(doc, key, 9, TABLE, 3)) << key;
	EXPECT_EQ(9U, state_reader::get_enum_from_value(doc, "missing", 9, TABLE, 3));
	// With a count of 0 the table is not consulted, so this 0 does not come from an entry.
	EXPECT_EQ(0U, state_reader::get_enum_from_value(doc, "a", 9, TABLE, 0));

	EXPECT_TRUE(state_reader::get_bool(doc, "t", false));
	// A present value that is not a JSON boolean reads as false even though the default is true;
	// neither 1 nor the string "true" is converted.
	EXPECT_FALSE(state_reader::get_bool(doc, "n1", true));
	EXPECT_FALSE(state_reader::get_bool(doc, "s", true));
	EXPECT_TRUE(state_reader::get_bool(doc, "missing", true));

	// Halves round upwards, as floor(x + 0.5) does: 2.5 gives 3, -2.5 gives -2 and -2.6 gives -3.
	// Numbers outside the range of int are held to its ends rather than wrapped.
	const std::pair<const char *, int> ints[] = { { "i1", 0 }, { "i2", 1 }, { "i3", 0 }, { "i4", 7 }, { "i5", 3 }, { "i6", -2 }, { "i7", -3 }, { "missing", 42 },
		{ "big", 2147483647 }, { "low", -2147483647 - 1 }, { "huge", 2147483647 } };
	for (const auto &[key, expected] : ints)
		EXPECT_EQ(expected, state_reader::get_int(doc, key, 42)) << key;

	// The -1 marks show which elements were written. An array shorter than the count fills its own
	// two and leaves the others alone; the defaults come in when the key is missing.
	float out[4] = { -1, -1, -1, -1 };
	const float defaults[4] = { 10, 20, 30, 40 };
	state_reader::get_float(doc, "arr", out, defaults, 4);
	EXPECT_EQ(1.5f, out[0]); EXPECT_EQ(2.5f, out[1]); EXPECT_EQ(-1.0f, out[2]); EXPECT_EQ(-1.0f, out[3]);
	state_reader::get_float(doc, "missing", out, defaults, 4);
	EXPECT_EQ(40.0f, out[3]);
	// A plain number is accepted in place of an array when one value is asked for.
	state_reader::get_float(doc, "one", out, defaults, 1);
	EXPECT_EQ(4.25f, out[0]);
	// The string ends at the embedded zero character, so the y after it is lost.
	EXPECT_EQ("x", state_reader::get_string(doc, "str", "d"));
}

TEST(BgfxStateReader, CheckPrintsOnlyFailuresAndPercentLiterally)
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	// READER_CHECK hands its condition back, so a reader can return straight from a failed check.
	EXPECT_TRUE(state_reader::READER_CHECK(true, "never printed\n"));
	EXPECT_FALSE(state_reader::READER_CHECK(false, "chain%s.json: Must have\n"));
	// A message is cut to 2047 characters, so this one loses 953 of its 3000.
	EXPECT_FALSE(state_reader::READER_CHECK(false, std::string(3000, 'x')));
	const std::string text = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
	// Finding the second message at position 0 proves that the passing check printed nothing. The
	// %s arrives unchanged, and a newline is added to the message's own.
	EXPECT_EQ(0U, text.find("Error: chain%s.json: Must have\n\n"));
	EXPECT_EQ("Error: " + std::string(2047, 'x') + "\n", text.substr(text.find("Error: x")));
}

TEST(BgfxStateBlocks, StateWords)
{
	// A function pointer in the row lets the blend, cull and write readers share one table; the
	// depth reader also takes a message prefix and is checked separately.
	struct row { const char *json; std::uint64_t (*read)(const Value &); std::uint64_t expected; };
	// With no keys the blend word is 0x12000 for colour and the same shifted by 8 for alpha,
	// 0x1212000 together. In the second row "ONE" matches no name because of its case, so the
	// colour source becomes 0 while the alpha source keeps its default of 0x2000.
	const row rows[] = {
		{ "{}", blend_reader::read_from_value, 0x2000 | (0x1000 << 4) | ((0x2000 | (0x1000 << 4)) << 8) },
		{ R"({ "srcColor": "ONE" })", blend_reader::read_from_value, (0x1000 << 4) | ((0x2000 | (0x1000 << 4)) << 8) },
		{ R"({ "equation": "sub", "srcColor": "srcalpha", "dstColor": "1-srcalpha", "srcAlpha": "srcalpha", "dstAlpha": "1-srcalpha" })", blend_reader::read_from_value, 0x90000000ULL | 0x06565000ULL },
		{ "{}", cull_reader::read_from_value, 0x0000002000000000ULL },
		{ R"({ "mode": "none" })", cull_reader::read_from_value, 0 },
		{ R"({ "mode": "clockwise" })", cull_reader::read_from_value, 0x0000001000000000ULL },
		{ "{}", write_reader::read_from_value, 0 },
		{ R"({ "rgb": true, "alpha": true })", write_reader::read_from_value, 0xf },
		{ R"({ "alpha": true })", write_reader::read_from_value, 0x8 } };
	for (const row &r : rows)
		EXPECT_EQ(r.expected, r.read(parse(r.json))) << r.json;

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(0x80U, depth_reader::read_from_value(parse("{}"), "p: "));
	EXPECT_EQ(0x0000004000000010ULL, depth_reader::read_from_value(parse(R"({ "writeenable": true, "function": "less" })"), "p: "));
	// This has to be counted before the failing block below, to show that valid blocks print
	// nothing.
	EXPECT_EQ(0U, capture.count(OSD_OUTPUT_CHANNEL_ERROR));
	// A number for 'writeenable' voids the whole block: the result is 0 although 'function' is
	// valid, and the caller's prefix opens the message.
	EXPECT_EQ(0U, depth_reader::read_from_value(parse(R"({ "writeenable": 1, "function": "less" })"), "Effect 'x': depth: "));
	EXPECT_EQ("Error: Effect 'x': depth: Value 'writeenable' must be a boolean\n\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(BgfxStateBlocks, ClearBlocks)
{
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	// The reader returns a pointer that the caller owns, hence the unique_ptr; a refused block
	// gives null.
	std::unique_ptr<clear_state> clear(clear_reader::read_from_value(parse(R"({ "clearcolor": [1.0, 0.5, 2.0, -1.0], "clearstencil": 300 })"), "c: "));
	ASSERT_TRUE(clear);
	// Channels are packed red first. 0.5 * 255 is 127.5 and is cut to 0x7f, while 2.0 and -1.0 are
	// held to 0xff and 0x00.
	EXPECT_EQ(0xff7fff00U, clear->color());
	// The stencil keeps the low byte: 300 - 256 = 44.
	EXPECT_EQ(44, clear->stencil());
	EXPECT_EQ(std::uint64_t(BGFX_CLEAR_COLOR | BGFX_CLEAR_STENCIL), clear->flags());
	// The block has no 'cleardepth', so the depth bit is missing from the flags, but the depth
	// value still has its default of 1.
	EXPECT_EQ(1.0f, clear->depth());
	// numbers beyond any channel's range saturate, as 2 and -1 do
	clear.reset(clear_reader::read_from_value(parse(R"({ "clearcolor": [1e300, -1e300, 1e12, 0.2], "clearstencil": 1e300 })"), "c: "));
	ASSERT_TRUE(clear);
	EXPECT_EQ(0xff00ff33U, clear->color());
	EXPECT_EQ(0xff, clear->stencil());
	clear.reset(clear_reader::read_from_value(parse("{}"), "c: "));
	ASSERT_TRUE(clear);
	// An empty block is valid: it gives an object that clears nothing, not null.
	EXPECT_EQ(0U, clear->flags());
	EXPECT_EQ(0, capture.count(OSD_OUTPUT_CHANNEL_ERROR));

	EXPECT_FALSE(clear_reader::read_from_value(parse(R"({ "clearcolor": [1, 2, 3] })"), "c: "));
	EXPECT_FALSE(clear_reader::read_from_value(parse(R"({ "clearcolor": [1, "x", 3, 4] })"), "c: "));
	// Depth and stencil are both wrong here, yet just the depth message appears, because reading
	// stops at the first failure.
	EXPECT_FALSE(clear_reader::read_from_value(parse(R"({ "cleardepth": "x", "clearstencil": "y" })"), "c: "));
	EXPECT_EQ("Error: c: 'clearcolor' must be an array of four numeric RGBA values representing the color to which to clear the color buffer\n\n"
		"Error: c: clearcolor[1] must be a numeric value\n\n"
		"Error: c: 'cleardepth' must be a numeric value representing the depth to which to clear the depth buffer\n\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(BgfxUniforms, ReadAndSet)
{
	struct row { const char *json; bgfx::UniformType::Enum type; std::size_t size; float first[4]; };
	// The type fixes the size, whatever the number of values: missing ones are zero and surplus
	// ones are dropped. A type that is not a string reads as a 4-byte sampler, as "int" and
	// "float" do.
	const row rows[] = {
		{ R"({ "name": "u_a", "type": "vec4", "values": [1, 2] })", bgfx::UniformType::Vec4, 16, { 1, 2, 0, 0 } },
		{ R"({ "name": "u_b", "type": "int", "values": [3] })", bgfx::UniformType::Sampler, 4, { 3 } },
		{ R"({ "name": "u_c", "type": "float", "values": [3] })", bgfx::UniformType::Sampler, 4, { 3 } },
		{ R"({ "name": "u_d", "type": 7, "values": [] })", bgfx::UniformType::Sampler, 4, { 0 } },
		{ R"({ "name": "u_e", "type": "mat3", "values": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20] })", bgfx::UniformType::Mat3, 36, { 1, 2, 3, 4 } } };
	for (const row &r : rows)
	{
		std::unique_ptr<bgfx_uniform> uniform(uniform_reader::read_from_value(parse(r.json), "u: "));
		ASSERT_TRUE(uniform) << r.json;
		EXPECT_EQ(r.type, uniform->type()) << r.json;
		// This must hold before the copy below, which reads r.size bytes out of the uniform.
		ASSERT_EQ(r.size, uniform->size()) << r.json;
		float values[16];
		std::memcpy(values, uniform->data(), r.size);
		// A 4-byte uniform has one component to compare, and a row lists no more than four.
		for (std::size_t i = 0; i < std::min<std::size_t>(4, r.size / 4); ++i)
			EXPECT_EQ(r.first[i], values[i]) << r.json << " component " << i;
		if (r.type == bgfx::UniformType::Mat3)
		{
			// Nine floats fill the 36 bytes, so this is the last one kept of the twenty given.
			EXPECT_EQ(9.0f, values[8]);
		}
	}

	bgfx_uniform vec("u_vec", bgfx::UniformType::Vec4);
	const float four[4] = { 1, 2, 3, 4 }, two[2] = { 7, 8 };
	vec.set(four);
	// The size is in bytes: 8 replaces the first two floats, and the 3 and 4 set before stay.
	vec.set(two, 8);
	float got[4];
	std::memcpy(got, vec.data(), 16);
	EXPECT_EQ(7.0f, got[0]); EXPECT_EQ(8.0f, got[1]); EXPECT_EQ(3.0f, got[2]); EXPECT_EQ(4.0f, got[3]);
	float matrix[16];
	for (int i = 0; i < 16; ++i)
		matrix[i] = float(100 + i);
	// The uniform holds 16 bytes, so it takes the first four of the sixteen floats, 100 to 103.
	vec.set_mat4(matrix);
	std::memcpy(got, vec.data(), 16);
	EXPECT_EQ(103.0f, got[3]);

	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	// The name is missing and 'values' is no array, but the name is checked first and is the one
	// message printed.
	EXPECT_FALSE(uniform_reader::read_from_value(parse(R"({ "type": 1, "values": 2 })"), "u: "));
	EXPECT_FALSE(uniform_reader::read_from_value(parse(R"({ "name": "n", "type": "vec4", "values": 2 })"), "u: "));
	EXPECT_EQ("Error: u: Must have string value 'name' (what is this uniform called in the shader code?)\n\n"
		"Error: u: Value 'values' must be an array\n\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

TEST(BgfxEffectReader, FirstFailingCheck)
{
	struct row { const char *json; const char *message; };
	// Each of the first rows mends what the one before it lacked, which pins the order of the
	// checks. A 'pixel' of the wrong type is refused even beside a valid 'fragment', and a root
	// that is an array is treated like an object without members.
	const row rows[] = {
		{ R"({ "cull": {}, "write": {} })", "Must have object value 'depth' (what are our Z-buffer settings?)\n" },
		{ R"({ "depth": {}, "write": {} })", "Must have object value 'cull' (do we cull triangles based on winding?)\n" },
		{ R"({ "depth": {}, "cull": {} })", "Must have object value 'write' (what are our color buffer write settings?)\n" },
		{ R"({ "depth": {}, "cull": {}, "write": {} })", "Must have string value 'vertex' (what is our vertex shader?)\n" },
		{ R"({ "depth": {}, "cull": {}, "write": {}, "vertex": 1 })", "Value 'vertex' must be a string\n" },
		{ R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "v" })", "Must have string value named 'fragment' or 'pixel' (what is our fragment/pixel shader?)\n" },
		{ R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "v", "fragment": 2 })", "Value 'fragment' must be a string\n" },
		{ R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "v", "fragment": "f", "pixel": 3 })", "Value 'pixel' must be a string\n" },
		{ R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "v", "pixel": "f" })", "Must have array value 'uniforms' (what are our shader's parameters?)\n" },
		{ R"({ "depth": {}, "cull": {}, "write": {}, "vertex": "v", "pixel": "f", "uniforms": {} })", "Value 'uniforms' must be an array\n" },
		{ R"([ 1, 2 ])", "Must have object value 'depth' (what are our Z-buffer settings?)\n" } };
	for (const row &r : rows)
	{
		// A fresh capture for each row, so the comparison of the whole text also proves that a
		// single message was printed.
		osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
		EXPECT_FALSE(effect_reader::validate_parameters(parse(r.json), "Effect 'e': "));
		EXPECT_EQ(std::string("Error: Effect 'e': ") + r.message + "\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR)) << r.json;
	}
}

} // anonymous namespace
