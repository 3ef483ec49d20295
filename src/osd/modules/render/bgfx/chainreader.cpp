#include "chainreader.h"

#include "chainentryreader.h"
#include "chainmanager.h"
#include "chainslider.h"
#include "parameter.h"
#include "target.h"
#include "targetreader.h"

#include <map>
#include <vector>

bool chain_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	if (!READER_CHECK(has(value, "name"), prefix + "Must have string value 'name'\n")) return false;
	if (!READER_CHECK(member(value, "name")->IsString(), prefix + "Value 'name' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "author"), prefix + "Must have string value 'author'\n")) return false;
	if (!READER_CHECK(member(value, "author")->IsString(), prefix + "Value 'author' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "passes"), prefix + "Must have array value 'passes'\n")) return false;
	if (!READER_CHECK(member(value, "passes")->IsArray(), prefix + "Value 'passes' must be an array\n")) return false;
	static const char *const OPTIONAL_ARRAYS[3] = { "sliders", "parameters", "targets" };
	for (const char *key : OPTIONAL_ARRAYS)
	{
		const Value *const entry = member(value, key);
		if (!READER_CHECK(!entry || entry->IsArray(), prefix + "Value '" + key + "' must be an array\n")) return false;
	}
	return true;
}

bgfx_chain *chain_reader::read_from_value(const Value &value, const std::string &prefix, chain_manager &chains, std::uint32_t screen_index)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	const std::string name = member(value, "name")->GetString();
	const std::string author = member(value, "author")->GetString();

	std::vector<bgfx_slider *> sliders;
	std::vector<bgfx_parameter *> params;
	std::vector<bgfx_target *> targets;
	std::vector<bgfx_chain_entry *> entries;
	std::vector<std::string> target_names;   // a later target of a name replaces the earlier one
	// a chain that fails leaves nothing behind
	const auto fail = [&] () -> bgfx_chain * {
		for (bgfx_chain_entry *entry : entries)
			delete entry;
		for (const std::string &target_name : target_names)
			chains.targets().destroy_target(target_name, screen_index);
		for (bgfx_parameter *param : params)
			delete param;
		for (bgfx_slider *slider : sliders)
			delete slider;
		return nullptr;
	};

	if (const Value *const list = member(value, "sliders"))
	{
		for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
		{
			const std::vector<bgfx_slider *> made = slider_reader::read_from_value((*list)[i], prefix + "sliders[" + std::to_string(i) + "]: ", chains, screen_index);
			if (made.empty())
				return fail();
			sliders.insert(sliders.end(), made.begin(), made.end());
		}
	}

	const Value *const transform_value = member(value, "transform");
	const bool transform = transform_value && transform_value->IsTrue();

	std::map<std::string, bgfx_slider *> slider_map;
	for (bgfx_slider *slider : sliders)
		slider_map[slider->name()] = slider;

	if (const Value *const list = member(value, "parameters"))
	{
		for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
		{
			bgfx_parameter *const param = parameter_reader::read_from_value((*list)[i], prefix + "parameters[" + std::to_string(i) + "]; ", chains);
			if (!param)
				return fail();
			params.push_back(param);
		}
	}
	std::map<std::string, bgfx_parameter *> param_map;
	for (bgfx_parameter *param : params)
		param_map[param->name()] = param;

	if (const Value *const list = member(value, "targets"))
	{
		for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
		{
			bgfx_target *const target = target_reader::read_from_value((*list)[i], prefix + "targets[" + std::to_string(i) + "]: ", chains, screen_index);
			if (!target)
				return fail();
			targets.push_back(target);
			target_names.push_back(target->name());
		}
	}

	const Value &passes = *member(value, "passes");
	for (rapidjson::SizeType i = 0; i < passes.Size(); ++i)
	{
		bgfx_chain_entry *const entry = chain_entry_reader::read_from_value(passes[i], prefix + "passes[" + std::to_string(i) + "]: ", chains,
				slider_map, param_map, screen_index);
		if (!entry)
			return fail();
		entries.push_back(entry);
	}

	return new bgfx_chain(name, author, transform, chains.targets(), sliders, params, entries, targets, screen_index);
}
