/*
 * Translates the state blocks of an effect into bgfx state bits, and a clear block into a
 * heap-allocated clear_state. The name tables map accepted spellings to bgfx constants, and the
 * readers search them through the inherited lookups. Blend, depth, cull and write bits occupy
 * separate fields of the 64-bit state word, so the results can be ORed together. clear_reader
 * validates first and then sets a flag for each buffer the block names, which bind() later passes
 * to bgfx.
 */
#include "statereaders.h"

#include <bgfx/bgfx.h>

#include <algorithm>

// Matching is exact, including case. The length is repeated in the header and as the count in
// read_from_value(), so a new entry means changing all three.
const state_reader::string_to_enum blend_reader::EQUATION_NAMES[7] = {
	{ "add", BGFX_STATE_BLEND_EQUATION_ADD },
	{ "sub", BGFX_STATE_BLEND_EQUATION_SUB },
	{ "subtract", BGFX_STATE_BLEND_EQUATION_SUB },
	{ "revsub", BGFX_STATE_BLEND_EQUATION_REVSUB },
	{ "revsubtract", BGFX_STATE_BLEND_EQUATION_REVSUB },
	{ "min", BGFX_STATE_BLEND_EQUATION_MIN },
	{ "max", BGFX_STATE_BLEND_EQUATION_MAX } };

// "0" and "1" are strings here; a JSON number is not looked up and yields no factor bits at all.
const state_reader::string_to_enum blend_reader::FUNCTION_NAMES[16] = {
	{ "0", BGFX_STATE_BLEND_ZERO },
	{ "zero", BGFX_STATE_BLEND_ZERO },
	{ "1", BGFX_STATE_BLEND_ONE },
	{ "one", BGFX_STATE_BLEND_ONE },
	{ "srccolor", BGFX_STATE_BLEND_SRC_COLOR },
	{ "1-srccolor", BGFX_STATE_BLEND_INV_SRC_COLOR },
	{ "invsrccolor", BGFX_STATE_BLEND_INV_SRC_COLOR },
	{ "dstcolor", BGFX_STATE_BLEND_DST_COLOR },
	{ "1-dstcolor", BGFX_STATE_BLEND_INV_DST_COLOR },
	{ "invdstcolor", BGFX_STATE_BLEND_INV_DST_COLOR },
	{ "srcalpha", BGFX_STATE_BLEND_SRC_ALPHA },
	{ "1-srcalpha", BGFX_STATE_BLEND_INV_SRC_ALPHA },
	{ "invsrcalpha", BGFX_STATE_BLEND_INV_SRC_ALPHA },
	{ "dstalpha", BGFX_STATE_BLEND_DST_ALPHA },
	{ "1-dstalpha", BGFX_STATE_BLEND_INV_DST_ALPHA },
	{ "invdstalpha", BGFX_STATE_BLEND_INV_DST_ALPHA } };

const state_reader::string_to_enum depth_reader::FUNCTION_NAMES[8] = {
	{ "never", BGFX_STATE_DEPTH_TEST_NEVER },
	{ "less", BGFX_STATE_DEPTH_TEST_LESS },
	{ "equal", BGFX_STATE_DEPTH_TEST_EQUAL },
	{ "lequal", BGFX_STATE_DEPTH_TEST_LEQUAL },
	{ "greater", BGFX_STATE_DEPTH_TEST_GREATER },
	{ "notequal", BGFX_STATE_DEPTH_TEST_NOTEQUAL },
	{ "gequal", BGFX_STATE_DEPTH_TEST_GEQUAL },
	{ "always", BGFX_STATE_DEPTH_TEST_ALWAYS } };

// "none" is 0, the same as an unrecognised mode; leaving the key out gives counterclockwise
// culling instead.
const state_reader::string_to_enum cull_reader::MODE_NAMES[5] = {
	{ "none", 0 },
	{ "cw", BGFX_STATE_CULL_CW },
	{ "clockwise", BGFX_STATE_CULL_CW },
	{ "ccw", BGFX_STATE_CULL_CCW },
	{ "counterclockwise", BGFX_STATE_CULL_CCW } };

void clear_state::bind(int view) const
{
	// bgfx takes 16 bits of clear flags; the colour, depth and stencil bits set by clear_reader
	// all fit.
	bgfx::setViewClear(bgfx::ViewId(view), std::uint16_t(m_flags), m_color, m_depth, m_stencil);
}

std::uint64_t blend_reader::read_from_value(const Value &value)
{
	// The defaults, add with one and zero, let the source replace the destination.
	const std::uint64_t equation = get_enum_from_value(value, "equation", BGFX_STATE_BLEND_EQUATION_ADD, EQUATION_NAMES, 7);
	const std::uint64_t src_color = get_enum_from_value(value, "srcColor", BGFX_STATE_BLEND_ONE, FUNCTION_NAMES, 16);
	const std::uint64_t dst_color = get_enum_from_value(value, "dstColor", BGFX_STATE_BLEND_ZERO, FUNCTION_NAMES, 16);
	const std::uint64_t src_alpha = get_enum_from_value(value, "srcAlpha", BGFX_STATE_BLEND_ONE, FUNCTION_NAMES, 16);
	const std::uint64_t dst_alpha = get_enum_from_value(value, "dstAlpha", BGFX_STATE_BLEND_ZERO, FUNCTION_NAMES, 16);
	// Factor constants already sit in the source colour slot, so four bits up is destination
	// colour, eight source alpha and twelve destination alpha; the three-bit equation is copied up
	// by three for alpha. With all defaults, ONE (0x2000) and ZERO (0x1000) combine to 0x1212000.
	return equation | (equation << 3) | src_color | (dst_color << 4) | ((src_alpha | (dst_alpha << 4)) << 8);
}

std::uint64_t depth_reader::read_from_value(const Value &value, const std::string &prefix)
{
	std::uint64_t write = 0;
	if (const Value *const enable = member(value, "writeenable"))
	{
		// A non-boolean gives up the whole block: the result 0 carries neither the write bit nor a
		// depth function.
		if (!READER_CHECK(enable->IsBool(), prefix + "Value 'writeenable' must be a boolean\n"))
			return 0;
		write = enable->GetBool() ? BGFX_STATE_WRITE_Z : 0;
	}
	return write | get_enum_from_value(value, "function", BGFX_STATE_DEPTH_TEST_ALWAYS, FUNCTION_NAMES, 8);
}

std::uint64_t cull_reader::read_from_value(const Value &value)
{
	return get_enum_from_value(value, "mode", BGFX_STATE_CULL_CCW, MODE_NAMES, 5);
}

std::uint64_t write_reader::read_from_value(const Value &value)
{
	// Writing is off unless asked for: a block with just "rgb" true leaves alpha unwritten.
	const std::uint64_t rgb = get_bool(value, "rgb", false) ? BGFX_STATE_WRITE_RGB : 0;
	const std::uint64_t alpha = get_bool(value, "alpha", false) ? BGFX_STATE_WRITE_A : 0;
	return rgb | alpha;
}

// All three members are optional. For the colour just the array and its length are checked here;
// its entries are checked while being read.
bool clear_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	const Value *const color = member(value, "clearcolor");
	if (!READER_CHECK(!color || (color->IsArray() && color->Size() == 4), prefix + "'clearcolor' must be an array of four numeric RGBA values representing the color to which to clear the color buffer\n")) return false;
	const Value *const depth = member(value, "cleardepth");
	if (!READER_CHECK(!depth || depth->IsNumber(), prefix + "'cleardepth' must be a numeric value representing the depth to which to clear the depth buffer\n")) return false;
	const Value *const stencil = member(value, "clearstencil");
	if (!READER_CHECK(!stencil || stencil->IsNumber(), prefix + "'clearstencil' must be a numeric value representing the stencil value to which to clear the stencil buffer\n")) return false;
	return true;
}

// The caller owns the result. Null means a check failed and was reported; an empty block still
// gives an object, with no flags set.
clear_state *clear_reader::read_from_value(const Value &value, const std::string &prefix)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	std::uint64_t flags = 0;
	std::uint32_t color = 0;
	float depth = 1.0f;
	std::uint8_t stencil = 0;
	if (const Value *const colors = member(value, "clearcolor"))
	{
		for (int i = 0; i < 4; ++i)
		{
			const Value &entry = (*colors)[rapidjson::SizeType(i)];
			if (!READER_CHECK(entry.IsNumber(), prefix + "clearcolor[" + std::to_string(i) + "] must be a numeric value\n"))
				return nullptr;
			// beyond 0...1 every value saturates; held first so that the float stays finite
			const float scaled = float(std::clamp(entry.GetDouble(), -2.0, 2.0)) * 255.0f;
			// The fraction is dropped, not rounded: 0.5 becomes 127.5 and then 127, while 1.5
			// becomes 382 and is held to 255.
			const int channel = std::clamp(clamped_int(scaled), 0, 255);
			// Red goes into the top byte and alpha into the lowest, so [1, 0, 0, 1] packs to
			// 0xff0000ff.
			color |= std::uint32_t(channel) << (24 - 8 * i);
		}
		flags |= BGFX_CLEAR_COLOR;
	}
	if (has(value, "cleardepth"))
	{
		depth = get_float(value, "cleardepth", 1.0f);
		flags |= BGFX_CLEAR_DEPTH;
	}
	if (has(value, "clearstencil"))
	{
		// The rounded number wraps to eight bits rather than saturating: 256 gives 0 and -1 gives
		// 255.
		stencil = std::uint8_t(get_int(value, "clearstencil", 0) & 0xff);
		flags |= BGFX_CLEAR_STENCIL;
	}
	return new clear_state(flags, color, depth, stencil);
}
