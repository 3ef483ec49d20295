/*
 * Turns an effect's JSON file into a ready effect and keeps it for later requests. A request looks
 * in the map first; on a miss the file is read, parsed and handed to the reader, which checks the
 * members, gathers the state bits, builds the uniforms, fetches both shaders and links them. Any
 * failing step gives null and stores nothing, so asking again tries the file again. The manager
 * owns the stored effects, and the pointers it hands out last until it is destroyed.
 */
#include "effectmanager.h"

#include "bgfxutil.h"
#include "effect.h"
#include "shadermanager.h"
#include "statereaders.h"
#include "uniform.h"

#include "osdfile.h"
#include "optiontext.h"
#include "strformat.h"

#include <bx/bx.h>


#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

effect_manager::~effect_manager()
{
	for (auto &entry : m_effects)
		delete entry.second;
	m_effects.clear();
}

bgfx_effect *effect_manager::effect(const std::string &name)
{
	auto found = m_effects.find(name);
	if (found != m_effects.end())
		return found->second;
	return load_effect(name);
}

// Reads the file without looking in the map; effect() calls it only for a name not stored yet.
bgfx_effect *effect_manager::load_effect(const std::string &name)
{
	// The extension is optional and five characters long: "crt" and "crt.json" both read
	// "crt.json".
	const bool has_extension = name.size() >= 5 && name.compare(name.size() - 5, 5, ".json") == 0;
	const std::string file_name = has_extension ? name : name + ".json";
	std::string path;
	osd_subst_env(path, util::string_format("%s/effects/", option_text(m_options, "bgfx_path")));
	path += file_name;

	std::string text;
	// The name is tested first, so one that is refused never reaches the disk.
	if (!bgfx_util::name_stays_inside(file_name) || !osd_file::read_whole(path, text, 0, bgfx_util::JSON_BYTES_MAX))
	{
		if (errno == EFBIG)
			std::printf("Unable to open effect file %s: it is larger than %u bytes\n", path.c_str(), unsigned(bgfx_util::JSON_BYTES_MAX));
		else
			std::printf("Unable to open effect file %s\n", path.c_str());
		return nullptr;
	}

	rapidjson::Document document;
	const std::string error = bgfx_util::parse_json(document, text.c_str(), text.size());
	text = std::string();
	if (!error.empty())
	{
		std::printf("Unable to parse effect %s. Errors returned:\n", path.c_str());
		std::printf("%s\n", error.c_str());
		return nullptr;
	}

	// Messages name the effect without its extension, whichever way it was asked for.
	const std::string short_name = has_extension ? name.substr(0, name.size() - 5) : name;
	bgfx_effect *const effect = effect_reader::read_from_value(document, "Effect '" + short_name + "': ", m_shaders);
	if (!effect)
	{
		std::printf("Unable to load effect %s\n", path.c_str());
		return nullptr;
	}
	// The key is the name as asked, so "crt" and "crt.json" become two entries with an effect
	// each.
	m_effects[name] = effect;
	return effect;
}

// The order matters: each presence check returns before the type check after it dereferences the
// member. 'blend' is not required here.
bool effect_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	if (!READER_CHECK(has(value, "depth"), prefix + "Must have object value 'depth' (what are our Z-buffer settings?)\n")) return false;
	if (!READER_CHECK(has(value, "cull"), prefix + "Must have object value 'cull' (do we cull triangles based on winding?)\n")) return false;
	if (!READER_CHECK(has(value, "write"), prefix + "Must have object value 'write' (what are our color buffer write settings?)\n")) return false;
	if (!READER_CHECK(has(value, "vertex"), prefix + "Must have string value 'vertex' (what is our vertex shader?)\n")) return false;
	if (!READER_CHECK(member(value, "vertex")->IsString(), prefix + "Value 'vertex' must be a string\n")) return false;
	const Value *const fragment = member(value, "fragment");
	const Value *const pixel = member(value, "pixel");
	if (!READER_CHECK(fragment || pixel, prefix + "Must have string value named 'fragment' or 'pixel' (what is our fragment/pixel shader?)\n")) return false;
	// Both spellings are checked when present, so a 'pixel' that is no string refuses the effect
	// even if a good 'fragment' stands beside it.
	if (!READER_CHECK(!fragment || fragment->IsString(), prefix + "Value 'fragment' must be a string\n")) return false;
	if (!READER_CHECK(!pixel || pixel->IsString(), prefix + "Value 'pixel' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "uniforms"), prefix + "Must have array value 'uniforms' (what are our shader's parameters?)\n")) return false;
	if (!READER_CHECK(member(value, "uniforms")->IsArray(), prefix + "Value 'uniforms' must be an array\n")) return false;
	return true;
}

// Until the effect is built the uniforms belong to this method, so each early return after the
// first one is read has to free them.
bgfx_effect *effect_reader::read_from_value(const Value &value, const std::string &prefix, shader_manager &shaders)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	const Value *const blend_value = member(value, "blend");
	// A missing 'blend' adds no bits to the state.
	const std::uint64_t blend = blend_value ? blend_reader::read_from_value(*blend_value) : 0;
	const std::uint64_t depth = depth_reader::read_from_value(*member(value, "depth"), prefix + "depth: ");
	const std::uint64_t cull = cull_reader::read_from_value(*member(value, "cull"));
	const std::uint64_t write = write_reader::read_from_value(*member(value, "write"));

	std::vector<bgfx_uniform *> uniforms;
	const auto destroy_uniforms = [&uniforms] () { for (bgfx_uniform *uniform : uniforms) delete uniform; };
	const Value &list = *member(value, "uniforms");
	for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
	{
		// The index goes into the prefix, so a message about the third entry of "crt" starts with
		// "Effect 'crt': uniforms[2]: ".
		bgfx_uniform *const uniform = uniform_reader::read_from_value(list[i], prefix + "uniforms[" + std::to_string(i) + "]: ");
		if (!uniform)
		{
			destroy_uniforms();
			return nullptr;
		}
		uniforms.push_back(uniform);
	}

	const bgfx::ShaderHandle vertex = shaders.shader(member(value, "vertex")->GetString());
	if (!bgfx::isValid(vertex))
	{
		destroy_uniforms();
		return nullptr;
	}
	// 'fragment' wins when both are given; validation made sure that one of them exists.
	const Value *const fragment_value = has(value, "fragment") ? member(value, "fragment") : member(value, "pixel");
	const bgfx::ShaderHandle fragment = shaders.shader(fragment_value->GetString());
	if (!bgfx::isValid(fragment))
	{
		destroy_uniforms();
		return nullptr;
	}
	// The four masks are joined into one state word. From here the effect owns the uniforms, so
	// destroy_uniforms must not run again; on a failed link the unique_ptr frees everything.
	auto effect = std::make_unique<bgfx_effect>(blend | depth | cull | write, vertex, fragment, uniforms);
	// shaders that load but do not link draw nothing: the graphics layer has
	// printed why, and the effect is refused like any other
	if (!READER_CHECK(bgfx::isValid(effect->program()), prefix + "Shaders '" + member(value, "vertex")->GetString() + "' and '" + fragment_value->GetString()
			+ "' do not make a program\n"))
		return nullptr;
	return effect.release();
}
