/*
 * Feeds values into an effect's uniforms, and builds the objects that do so from JSON entries. The
 * entry reader finds the target uniform in the effect, then picks a slider, constant or parameter
 * reader by which member the entry has. Each bind() hands its current floats to the uniform with
 * set(); the effect uploads them when it submits, so bind() has to come before that. The objects
 * only borrow the uniform, sliders and parameter, which must outlive them, while the caller owns
 * the object a reader returns.
 */
#include "entryuniform.h"

#include "chainslider.h"
#include "effect.h"
#include "parameter.h"
#include "uniform.h"

#include <algorithm>

// The count is clamped before the copy, so 6 keeps four values and a negative count keeps none;
// values must hold at least as many floats as are kept.
bgfx_value_uniform::bgfx_value_uniform(bgfx_uniform *uniform, const float *values, int count)
	: bgfx_entry_uniform(uniform), m_count(std::clamp(count, 0, MAX_VALUES))
{
	std::copy(values, values + m_count, m_values);
}

void bgfx_value_uniform::bind()
{
	// The size is in bytes and covers only the kept values: two floats give 8.
	m_uniform->set(m_values, sizeof(float) * std::size_t(m_count));
}

void bgfx_param_uniform::bind()
{
	// Read afresh at each bind, so a tick of the parameter since the last one shows up.
	const float value = m_param->value();
	m_uniform->set(&value, sizeof(float));
}

bgfx_slider_uniform::bgfx_slider_uniform(bgfx_uniform *uniform, const std::vector<bgfx_slider *> &sliders)
	: bgfx_entry_uniform(uniform), m_sliders(sliders)
{
	// bind() gathers the values in a fixed array of MAX_SLIDERS floats, so the list must never be
	// longer than that.
	if (m_sliders.size() > MAX_SLIDERS)
		m_sliders.resize(MAX_SLIDERS);
}

void bgfx_slider_uniform::bind()
{
	float values[MAX_SLIDERS];
	const std::size_t count = m_sliders.size();
	// Sliders fill the components in list order: three sliders give three floats, 12 bytes.
	for (std::size_t i = 0; i < count; ++i)
		values[i] = m_sliders[i]->value();
	m_uniform->set(values, sizeof(float) * count);
}

bool entry_uniform_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	if (!READER_CHECK(has(value, "uniform"), prefix + "Must have string value 'uniform' (what uniform are we mapping?)\n")) return false;
	if (!READER_CHECK(member(value, "uniform")->IsString(), prefix + "Value 'uniform' must be a string\n")) return false;
	return true;
}

// Returns null if the entry is malformed, the effect has no such uniform, or the chosen reader
// refuses it.
bgfx_entry_uniform *entry_uniform_reader::read_from_value(const Value &value, const std::string &prefix, bgfx_effect &effect,
		const std::map<std::string, bgfx_slider *> &sliders, const std::map<std::string, bgfx_parameter *> &params)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	const std::string name = get_string(value, "uniform", "");
	bgfx_uniform *const uniform = effect.uniform(name);
	if (!READER_CHECK(uniform, prefix + "Uniform '" + name + " does not appear to exist\n"))
		return nullptr;
	// The order of these tests decides an entry with several sources: 'slider' goes before
	// 'value', and 'value' before 'parameter'.
	if (has(value, "slider"))
		return slider_uniform_reader::read_from_value(value, prefix, uniform, sliders);
	if (has(value, "value"))
		return value_uniform_reader::read_from_value(value, prefix, uniform);
	if (has(value, "parameter"))
		return param_uniform_reader::read_from_value(value, prefix, uniform, params);
	READER_CHECK(false, prefix + "Unrecognized uniform type for uniform binding " + name);
	return nullptr;
}

bool value_uniform_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	if (!READER_CHECK(has(value, "value"), prefix + "Must have string value 'value' (what value is being assigned?)\n")) return false;
	const Value &found = *member(value, "value");
	if (!READER_CHECK(found.IsNumber() || found.IsArray(), prefix + "Value 'value' must be numeric or an array\n")) return false;
	return true;
}

// entries past the fourth are dropped, and one that is no number reads 0
bgfx_entry_uniform *value_uniform_reader::read_from_value(const Value &value, const std::string &prefix, bgfx_uniform *uniform)
{
	// The checks also ensure that whatever is not a number below is an array.
	if (!validate_parameters(value, prefix))
		return nullptr;
	const Value &found = *member(value, "value");
	float values[bgfx_value_uniform::MAX_VALUES] = { };
	int count = 1;
	if (found.IsNumber())
	{
		values[0] = float(found.GetDouble());
	}
	else
	{
		// The minimum is taken before the cast to int, so a long array cannot overflow it. An
		// empty array gives a count of 0.
		count = int(std::min<rapidjson::SizeType>(found.Size(), bgfx_value_uniform::MAX_VALUES));
		// For example [1, "x", 3, 4, 5] is kept as 1, 0, 3, 4.
		for (int i = 0; i < count; ++i)
			values[i] = found[rapidjson::SizeType(i)].IsNumber() ? float(found[rapidjson::SizeType(i)].GetDouble()) : 0.0f;
	}
	return new bgfx_value_uniform(uniform, values, count);
}

bool param_uniform_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	if (!READER_CHECK(has(value, "parameter"), prefix + "Must have string value 'parameter' (what parameter is being mapped?)\n")) return false;
	if (!READER_CHECK(member(value, "parameter")->IsString(), prefix + "Value 'parameter' must be a string\n")) return false;
	return true;
}

bgfx_entry_uniform *param_uniform_reader::read_from_value(const Value &value, const std::string &prefix, bgfx_uniform *uniform, const std::map<std::string, bgfx_parameter *> &params)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	const std::string name = get_string(value, "parameter", "");
	const auto found = params.find(name);
	// A name that is listed with a null pointer is refused like an unknown one.
	if (!READER_CHECK(found != params.end() && found->second, prefix + "Parameter '" + name + "' does not appear to exist\n"))
		return nullptr;
	return new bgfx_param_uniform(uniform, found->second);
}

bool slider_uniform_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	if (!READER_CHECK(has(value, "slider"), prefix + "Must have string value 'slider' (what slider are we getting the value of?)\n")) return false;
	if (!READER_CHECK(member(value, "slider")->IsString(), prefix + "Value 'slider' must be a string\n")) return false;
	return true;
}

bgfx_entry_uniform *slider_uniform_reader::read_from_value(const Value &value, const std::string &prefix, bgfx_uniform *uniform, const std::map<std::string, bgfx_slider *> &sliders)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	// One name may stand for several sliders, one for each component; an empty result refuses the
	// entry.
	const std::vector<bgfx_slider *> bound = find_component_sliders(get_string(value, "slider", ""), sliders, prefix);
	if (bound.empty())
		return nullptr;
	return new bgfx_slider_uniform(uniform, bound);
}
