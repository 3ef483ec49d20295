/*
 * Decides from current slider values whether a condition holds, and builds such conditions from
 * JSON. suppressor_reader checks an entry, gathers the sliders behind its name and collects the
 * integers to compare with. bgfx_suppressor copies those integers but keeps the sliders by
 * pointer, so they must outlive it; suppress() reads them afresh on each call. The combine mode is
 * stored and returned but has no part in suppress().
 */
#include "suppressor.h"

#include "chainslider.h"

#include <cmath>
#include <cstring>

const state_reader::string_to_enum suppressor_reader::CONDITION_NAMES[2] = {
	{ "equal", bgfx_suppressor::CONDITION_EQUAL },
	{ "notequal", bgfx_suppressor::CONDITION_NOTEQUAL } };

// An unknown name reads as 0, which is COMBINE_AND, whereas an absent key gives COMBINE_OR.
const state_reader::string_to_enum suppressor_reader::COMBINE_NAMES[2] = {
	{ "and", bgfx_suppressor::COMBINE_AND },
	{ "or", bgfx_suppressor::COMBINE_OR } };

bgfx_suppressor::bgfx_suppressor(const std::vector<bgfx_slider *> &sliders, std::uint32_t condition, combine_mode combine, const void *values)
	: m_sliders(sliders), m_condition(condition), m_combine(combine)
{
	if (!m_sliders.empty())
		m_count = bgfx_slider::components_for_type(m_sliders[0]->type());
	// The count from the slider type is held to the array size and then to the number of sliders,
	// so neither the copy below nor the loops in suppress() run past an end. No sliders means a
	// count of 0.
	if (m_count > MAX_COMPONENTS)
		m_count = MAX_COMPONENTS;
	if (m_count > int(m_sliders.size()))
		m_count = int(m_sliders.size());
	std::memcpy(m_values, values, sizeof(std::int32_t) * std::size_t(m_count));
}

bool bgfx_suppressor::suppress() const
{
	float current[MAX_COMPONENTS];
	for (int i = 0; i < m_count; ++i)
		current[i] = m_sliders[std::size_t(i)]->value();
	bool all_equal = true;
	// Both sides widen to double, which holds each exactly; as a float, 16777217 would round to
	// 16777216 and match the wrong value.
	for (int i = 0; i < m_count; ++i)
		all_equal = all_equal && double(current[i]) == double(m_values[i]);
	// Not equal means at least one component differs: sliders 1, 2, 4 against 1, 2, 3 suppress.
	// With no components, equality holds.
	return m_condition == CONDITION_NOTEQUAL ? !all_equal : all_equal;
}

bool suppressor_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	// Presence is tested before the member is dereferenced, here and in the checks below, so their
	// order matters.
	if (!READER_CHECK(has(value, "type") && member(value, "type")->IsString(), prefix + "Value 'type' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "name"), prefix + "Must have string value 'name'\n")) return false;
	if (!READER_CHECK(member(value, "name")->IsString(), prefix + "Value 'name' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "value"), prefix + "Must have numeric or array value 'value'\n")) return false;
	const Value &configured = *member(value, "value");
	if (!READER_CHECK(configured.IsNumber() || configured.IsArray(), prefix + "Value 'value' must be a number or array the size of the corresponding slider type\n")) return false;
	return true;
}

bool suppressor_reader::get_values(const Value &value, const std::string &prefix, const std::string &name, std::int32_t *values, int count)
{
	const Value &found = *member(value, name);
	// Stops at the shorter of the array and count, so a short array still returns true; the caller
	// compares sizes afterwards. The named member must exist and be an array.
	for (rapidjson::SizeType i = 0; i < found.Size() && int(i) < count; ++i)
	{
		// Entries with a fraction are refused, unlike a lone number, which read_from_value()
		// rounds.
		if (!READER_CHECK(found[i].IsInt(), prefix + "value[" + std::to_string(i) + "] must be an integer\n"))
			return false;
		values[i] = found[i].GetInt();
	}
	return true;
}

bgfx_suppressor *suppressor_reader::read_from_value(const Value &value, const std::string &prefix, const std::map<std::string, bgfx_slider *> &sliders)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	const std::string name = get_string(value, "name", "");
	const auto condition = std::uint32_t(get_enum_from_value(value, "condition", bgfx_suppressor::CONDITION_EQUAL, CONDITION_NAMES, 2));
	const auto combine = bgfx_suppressor::combine_mode(get_enum_from_value(value, "combine", bgfx_suppressor::COMBINE_OR, COMBINE_NAMES, 2));
	const std::vector<bgfx_slider *> watched = find_component_sliders(name, sliders, prefix);
	if (watched.empty())
		return nullptr;

	const int count = int(watched.size());
	const Value &configured = *member(value, "value");
	std::int32_t values[3] = { 0, 0, 0 };
	if (configured.IsNumber())
	{
		if (!READER_CHECK(count == 1, prefix + "Expected " + std::to_string(count) + " values, got 1\n"))
			return nullptr;
		// Rounds to nearest, so 1.6 is compared as 2.
		values[0] = clamped_int(std::floor(configured.GetDouble() + 0.5));
	}
	else
	{
		if (!get_values(value, prefix, "value", values, count))
			return nullptr;
		// one component takes the first entry; more need one entry each
		const rapidjson::SizeType size = configured.Size();
		// One slider accepts [5, 6] and uses 5; three sliders refuse [1, 2].
		const bool matches = count == 1 ? size >= 1 : size == rapidjson::SizeType(count);
		if (!READER_CHECK(matches, prefix + "Expected " + std::to_string(count) + " values, got " + std::to_string(size) + "\n"))
			return nullptr;
	}
	// The caller owns the new object.
	return new bgfx_suppressor(watched, condition, combine, values);
}
