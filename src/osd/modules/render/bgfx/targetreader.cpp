/*
 * Turns one JSON entry into a render target. The entry's shape is checked first, then its values
 * are read with defaults for the optional ones, and the size is taken either from the target
 * manager or from the entry itself. The target manager makes and keeps the target; a failed check
 * gives null and creates nothing.
 */
#include "targetreader.h"

#include "chainmanager.h"
#include "target.h"

#include <bgfx/bgfx.h>

#include <algorithm>

// The length is passed as a literal 3 where the table is searched, so a new mode has to change
// both.
const state_reader::string_to_enum target_reader::STYLE_NAMES[3] = {
	{ "guest", target_manager::STYLE_GUEST },
	{ "native", target_manager::STYLE_NATIVE },
	{ "custom", target_manager::STYLE_CUSTOM }
};

namespace {

// sizes and scales are 16-bit: what lies outside is held to the nearest end
std::uint16_t to_u16(int value)
{
	// For example 70000 becomes 65535 and -5 becomes 0. A plain cast would wrap 70000 round to
	// 4464.
	return std::uint16_t(std::clamp(value, 0, 0xffff));
}

} // anonymous namespace

bool target_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	// Presence is tested before type, because the type test dereferences the pointer that member()
	// returns.
	if (!READER_CHECK(has(value, "name"), prefix + "Must have string value 'name'\n")) return false;
	if (!READER_CHECK(member(value, "name")->IsString(), prefix + "Value 'name' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "mode"), prefix + "Must have string enum 'mode'\n")) return false;
	if (!READER_CHECK(member(value, "mode")->IsString(), prefix + "Value 'mode' must be a string (what screens does this apply to?)\n")) return false;
	// Optional members may be absent: a null pointer passes, and a member that is there must have
	// the right type.
	const Value *const bilinear = member(value, "bilinear");
	if (!READER_CHECK(!bilinear || bilinear->IsBool(), prefix + "Value 'bilinear' must be a boolean\n")) return false;
	const Value *const double_buffer = member(value, "doublebuffer");
	if (!READER_CHECK(!double_buffer || double_buffer->IsBool(), prefix + "Value 'doublebuffer' must be a boolean\n")) return false;
	const Value *const scale = member(value, "scale");
	if (!READER_CHECK(!scale || scale->IsNumber(), prefix + "Value 'scale' must be a numeric value\n")) return false;
	return true;
}

bgfx_target *target_reader::read_from_value(const Value &value, const std::string &prefix, chain_manager &chains, std::uint32_t screen)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	const std::string name = get_string(value, "name", "");
	const std::uint32_t mode = std::uint32_t(get_enum_from_value(value, "mode", target_manager::STYLE_NATIVE, STYLE_NAMES, 3));
	const bool bilinear = get_bool(value, "bilinear", true);
	const bool double_buffer = get_bool(value, "doublebuffer", true);
	// a target without a pixel is drawn into in vain: the chain would stay black
	const int file_scale = get_int(value, "scale", 1);
	// Tested as an int, before the narrowing, so zero and negative scales are refused here and
	// to_u16() only has to hold the upper end.
	if (!READER_CHECK(file_scale >= 1, prefix + "Target '" + name + "': Value 'scale' must be at least 1\n")) return nullptr;
	const std::uint16_t scale = to_u16(file_scale);

	target_manager &targets = chains.targets();
	std::uint16_t width = 0;
	std::uint16_t height = 0;
	switch (mode)
	{
	case target_manager::STYLE_GUEST:
	case target_manager::STYLE_NATIVE:
		// These two styles ignore a "width" or "height" in the entry: the size known for this
		// screen decides.
		width = targets.width(mode, screen);
		height = targets.height(mode, screen);
		break;
	default:
	{
		// The quote before the name is left open on purpose; each message below closes it with its
		// first character.
		const std::string target_prefix = prefix + "Target '" + name;
		if (!READER_CHECK(has(value, "width"), target_prefix + "': Must have numeric value 'width'\n")) return nullptr;
		if (!READER_CHECK(member(value, "width")->IsNumber(), target_prefix + "': Value 'width' must be a number\n")) return nullptr;
		if (!READER_CHECK(has(value, "height"), target_prefix + "': Must have numeric value 'height'\n")) return nullptr;
		if (!READER_CHECK(member(value, "height")->IsNumber(), target_prefix + "': Value 'height' must be a number\n")) return nullptr;
		// The JSON number may be fractional or huge, so it is brought to int first, refused if
		// below 1, and then held to 16 bits: a width of 100000 gives 65535.
		const int file_width = clamped_int(member(value, "width")->GetDouble());
		const int file_height = clamped_int(member(value, "height")->GetDouble());
		if (!READER_CHECK(file_width >= 1, target_prefix + "': Value 'width' must be at least 1\n")) return nullptr;
		if (!READER_CHECK(file_height >= 1, target_prefix + "': Value 'height' must be at least 1\n")) return nullptr;
		width = to_u16(file_width);
		height = to_u16(file_height);
		break;
	}
	}
	// The pointer passed back stays the property of the target manager.
	return targets.create_target(name, bgfx::TextureFormat::RGBA8, width, height, mode, double_buffer, bilinear, scale, screen);
}
