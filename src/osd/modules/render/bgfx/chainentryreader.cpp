/*
 * Builds one pass of a chain from its JSON object. The object's own fields are validated first,
 * then its inputs, uniforms and suppressing conditions are read in turn, with textures loaded as
 * the inputs name them, and the clear state comes last. Everything is held as plain pointers until
 * the finished pass takes it over, so a failure on the way must release what was already made. A
 * null result means the pass was refused.
 */
#include "chainentryreader.h"

#include "bgfxutil.h"
#include "chainmanager.h"
#include "effectmanager.h"
#include "entryuniform.h"
#include "inputpair.h"
#include "optiontext.h"
#include "statereaders.h"
#include "suppressor.h"
#include "texturemanager.h"

#include "osdfile.h"

#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t POINT_SAMPLING = 0x540;   // min, mag and mip
constexpr std::uint32_t CLAMP_UVW = 0x2a;

// For the failure path: deletes what the reader has made so far. After the pass has been built
// these pointers are its own and must not come through here.
template <typename T>
void release(std::vector<T *> &items)
{
	for (T *item : items)
		delete item;
	items.clear();
}

// the input's own texture, then with a selection every ".png" file of its folder
bool load_input_textures(chain_manager &chains, const std::string &source, bool from_chain_file, const std::string &selection, std::uint32_t flags,
		std::uint32_t screen, std::vector<std::string> &available)
{
	const std::string art_path = option_text(chains.options(), "artpath");
	// A name written in a chain file has to stay below the art path. A name that comes from an
	// option is not held to that rule.
	if (from_chain_file && !bgfx_util::name_stays_inside(source))
	{
		std::printf("Unable to load PNG '%s' from path '%s'\n", source.c_str(), art_path.c_str());
		return false;
	}
	texture_manager &textures = chains.textures();
	if (!textures.create_png_texture(art_path, source, source, flags, screen))
		return false;
	if (selection.empty())
		return true;

	// The folder is taken from the source's own name: "lut/a.png" gives "lut", scanned below the
	// art path. A name without a slash scans the art path itself.
	const std::size_t slash = source.rfind('/');
	const std::string folder = slash == std::string::npos ? std::string() : source.substr(0, slash);
	const std::string scan = folder.empty() ? art_path : art_path + "/" + folder;
	const osd::directory::ptr directory = osd::directory::open(scan);
	// The source has already loaded, so a folder that cannot be opened just leaves the selection
	// empty.
	if (!directory)
		return true;
	for (const osd::directory::entry *entry = directory->read(); entry; entry = directory->read())
	{
		if (entry->type != osd::directory::entry::entry_type::FILE)
			continue;
		const std::string name = entry->name;
		const std::size_t dot = name.rfind('.');
		// The ending must match exactly, so "a.PNG" is passed over, and so is a name without a
		// dot.
		if (dot == std::string::npos || name.compare(dot, std::string::npos, ".png") != 0)
			continue;
		const std::string texture = folder.empty() ? name : folder + "/" + name;
		// One file that fails to load refuses the whole input. Textures go by their path below the
		// art path, the same form as source, and are listed in the order the directory returns
		// them.
		if (!textures.create_png_texture(art_path, texture, texture, flags, screen))
			return false;
		available.push_back(texture);
	}
	return true;
}

// Checks presence and type before anything is read, because RapidJSON's getters assert on a value
// of the wrong type. The first failed check ends it.
bool validate_input(const Value &input, const std::string &prefix)
{
	using r = state_reader;
	if (!r::READER_CHECK(r::has(input, "sampler"), prefix + ": Must have string value 'sampler' (what sampler are we binding to?)\n")) return false;
	if (!r::READER_CHECK(r::member(input, "sampler")->IsString(), prefix + ": Value 'sampler' must be a string\n")) return false;
	// One of the three is enough and several may be given; read_from_value() then prefers "option"
	// to "texture" and "texture" to "target".
	const bool has_source = r::has(input, "target") || r::has(input, "texture") || r::has(input, "option");
	if (!r::READER_CHECK(has_source, prefix + ": Must have string value 'target', 'texture' or 'option' (what source are we using?)\n")) return false;
	static const char *const STRINGS[3] = { "texture", "target", "option" };
	for (const char *key : STRINGS)
	{
		const Value *const entry = r::member(input, key);
		if (!r::READER_CHECK(!entry || entry->IsString(), prefix + ": Value '" + key + "' must be a string\n")) return false;
	}
	static const char *const BOOLS[2] = { "bilinear", "clamp" };
	for (const char *key : BOOLS)
	{
		const Value *const entry = r::member(input, key);
		if (!r::READER_CHECK(!entry || entry->IsBool(), prefix + ": Value '" + key + "' must be a boolean\n")) return false;
	}
	const Value *const selection = r::member(input, "selection");
	if (!r::READER_CHECK(!selection || selection->IsString(), prefix + ": Value 'selection' must be a string\n")) return false;
	return true;
}

} // anonymous namespace

// Each required key is tested for presence before its type, as the type test follows the pointer
// member() returns. The optional keys may be missing, but must have the right type when given.
bool chain_entry_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	if (!READER_CHECK(has(value, "effect"), prefix + "Must have string value 'effect' (what effect does this entry use?)\n")) return false;
	if (!READER_CHECK(member(value, "effect")->IsString(), prefix + "Value 'effect' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "name"), prefix + "Must have string value 'name'\n")) return false;
	if (!READER_CHECK(member(value, "name")->IsString(), prefix + "Value 'name' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "output"), prefix + "Must have string value 'output' (what target are we rendering to?)\n")) return false;
	if (!READER_CHECK(member(value, "output")->IsString(), prefix + "Value 'output' must be a string\n")) return false;
	static const char *const ARRAYS[3] = { "input", "uniforms", "disablewhen" };
	for (const char *key : ARRAYS)
	{
		const Value *const entry = member(value, key);
		if (!READER_CHECK(!entry || entry->IsArray(), prefix + "Value '" + key + "' must be an array\n")) return false;
	}
	const Value *const tint = member(value, "applytint");
	if (!READER_CHECK(!tint || tint->IsBool(), prefix + "Value 'applytint' must be a bool\n")) return false;
	return true;
}

// Returns a new pass that the caller owns, or null once everything made on the way has been
// released.
bgfx_chain_entry *chain_entry_reader::read_from_value(const Value &value, const std::string &prefix, chain_manager &chains,
		const std::map<std::string, bgfx_slider *> &sliders, const std::map<std::string, bgfx_parameter *> &params, std::uint32_t screen_index)
{
	if (!validate_parameters(value, prefix))
	{
		std::printf("Failed validation\n");
		return nullptr;
	}
	// The effect belongs to the manager and may serve several passes, so fail() does not release
	// it. Nothing has been made yet, and a plain null return is enough.
	bgfx_effect *const effect = chains.effects().effect(member(value, "effect")->GetString());
	if (!effect)
		return nullptr;
	const std::string name = member(value, "name")->GetString();

	std::vector<bgfx_input_pair *> inputs;
	std::vector<bgfx_entry_uniform *> uniforms;
	std::vector<bgfx_suppressor *> suppressors;
	// Every failure from here on has to leave through this, or the objects gathered in the three
	// lists would leak.
	const auto fail = [&] () -> bgfx_chain_entry * {
		release(inputs);
		release(uniforms);
		release(suppressors);
		return nullptr;
	};

	if (const Value *const input_list = member(value, "input"))
	{
		for (rapidjson::SizeType i = 0; i < input_list->Size(); ++i)
		{
			const Value &input = (*input_list)[i];
			const std::string input_prefix = prefix + "input[" + std::to_string(i);
			if (!validate_input(input, input_prefix))
				return fail();
			const bool bilinear = get_bool(input, "bilinear", true);
			const bool clamp = get_bool(input, "clamp", false);
			const std::string selection = get_string(input, "selection", "");

			std::string source;
			bool makes_texture = false;
			bool from_chain_file = false;
			if (const Value *const option = member(input, "option"))
			{
				const char *const option_value = chains.options().value(option->GetString());
				// The option may be unknown, and a null value must be caught before it is assigned
				// to the string.
				if (!READER_CHECK(option_value != nullptr, input_prefix + ": Option '" + option->GetString() + "' does not appear to exist\n"))
					return fail();
				source = option_value;
				makes_texture = true;
			}
			else if (const Value *const texture = member(input, "texture"))
			{
				source = texture->GetString();
				makes_texture = true;
				from_chain_file = true;
			}
			else
			{
				// validate_input() made sure one of the three keys is there, so with the other two
				// missing "target" cannot be null.
				source = member(input, "target")->GetString();
			}

			std::vector<std::string> available;
			// "screen" and "palette" name textures made while running, not files, and an empty
			// name loads nothing.
			if (makes_texture && !source.empty() && source != "screen" && source != "palette")
			{
				// Filtering and wrapping are the zero state, so the defaults give 0. With bilinear
				// off and clamp on, the flags are 0x540 | 0x2a = 0x56a.
				const std::uint32_t flags = (bilinear ? 0 : POINT_SAMPLING) | (clamp ? CLAMP_UVW : 0);
				if (!load_input_textures(chains, source, from_chain_file, selection, flags, screen_index, available))
					return fail();
			}
			// The position in the array becomes the input's index, so the order of the inputs in
			// the chain file matters.
			inputs.push_back(new bgfx_input_pair(int(i), member(input, "sampler")->GetString(), source, available, selection, chains, screen_index));
		}
	}

	const bool apply_tint = get_bool(value, "applytint", false);

	if (const Value *const uniform_list = member(value, "uniforms"))
	{
		for (rapidjson::SizeType k = 0; k < uniform_list->Size(); ++k)
		{
			// The uniform is looked up in this pass's effect, and the sliders and parameters made
			// earlier for the chain are offered to it as sources.
			bgfx_entry_uniform *const uniform = entry_uniform_reader::read_from_value((*uniform_list)[k], prefix + "uniforms[" + std::to_string(k) + "]: ",
					*effect, sliders, params);
			if (!uniform)
				return fail();
			uniforms.push_back(uniform);
		}
	}

	if (const Value *const condition_list = member(value, "disablewhen"))
	{
		for (rapidjson::SizeType k = 0; k < condition_list->Size(); ++k)
		{
			bgfx_suppressor *const suppressor = suppressor_reader::read_from_value((*condition_list)[k], prefix, sliders);
			if (!suppressor)
				return fail();
			suppressors.push_back(suppressor);
		}
	}

	// Read after all the lists, because fail() does not release the clear state. A new step that
	// can fail belongs above this one, or must delete it itself.
	clear_state *clear = nullptr;
	if (const Value *const block = member(value, "clear"))
	{
		clear = clear_reader::read_from_value(*block, prefix + "clear state: ");
		if (!clear)
			return fail();
	}
	else
	{
		// Without a "clear" block, colour is cleared to 0 and depth to 1, and the stencil is left
		// alone.
		clear = new clear_state(BGFX_CLEAR_COLOR | BGFX_CLEAR_DEPTH, 0, 1.0f, 0);
	}

	// The name is not checked against the existing targets: one that matches none sends the pass
	// to the window, as setup_view() decides when drawing.
	const std::string output = member(value, "output")->GetString();
	return new bgfx_chain_entry(name, effect, clear, suppressors, inputs, uniforms, chains.targets(), output, apply_tint);
}
