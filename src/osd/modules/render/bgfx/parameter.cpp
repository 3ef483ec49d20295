/*
 * Advances the frame and time parameters and builds parameters from JSON. The reader checks the
 * entry, maps its type name to the enum and creates the matching class, which the caller then
 * owns. Only the window parameter takes something from the chain manager, its window index, read
 * once at creation.
 */
#include "parameter.h"

#include "chainmanager.h"

#include <cmath>

const state_reader::string_to_enum parameter_reader::TYPE_NAMES[3] = {
	{ "frame", bgfx_parameter::PARAM_FRAME },
	{ "window", bgfx_parameter::PARAM_WINDOW },
	{ "time", bgfx_parameter::PARAM_TIME } };

// a period of 0 counts on, wrapping only at the counter's own end
void bgfx_frame_parameter::tick(double)
{
	++m_current_frame;
	// With a period of 3 the ticks give 1, 2, 0, 1.
	if (m_period != 0)
		m_current_frame %= m_period;
}

// a limit of 0 or below never wraps
void bgfx_time_parameter::tick(double delta)
{
	m_current_time += delta;
	// The remainder is kept instead of restarting at zero, so the clock does not lose time: with a
	// limit of 1.0, 1.25 becomes 0.25.
	if (m_limit > 0.0 && m_current_time >= m_limit)
		m_current_time = std::fmod(m_current_time, m_limit);
}

bool parameter_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	if (!READER_CHECK(has(value, "name"), prefix + "Must have string value 'name'\n")) return false;
	if (!READER_CHECK(member(value, "name")->IsString(), prefix + "Value 'name' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "type"), prefix + "Must have string value 'type'\n")) return false;
	if (!READER_CHECK(member(value, "type")->IsString(), prefix + "Value 'type' must be a string\n")) return false;
	// Both 'period' and 'limit' are optional, but one that is present must be numeric even if the
	// type does not use it.
	const Value *const period = member(value, "period");
	if (!READER_CHECK(!period || period->IsNumber(), prefix + "Value 'period' must be numeric\n")) return false;
	const Value *const limit = member(value, "limit");
	if (!READER_CHECK(!limit || limit->IsNumber(), prefix + "Value 'limit' must be numeric\n")) return false;
	return true;
}

bgfx_parameter *parameter_reader::read_from_value(const Value &value, const std::string &prefix, chain_manager &chains)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	const std::string name = get_string(value, "name", "");
	// The count passed here must match the length of TYPE_NAMES.
	const auto type = bgfx_parameter::parameter_type(get_enum_from_value(value, "type", bgfx_parameter::PARAM_FRAME, TYPE_NAMES, 3));
	switch (type)
	{
	case bgfx_parameter::PARAM_WINDOW:
		return new bgfx_window_parameter(name, type, chains.window_index());
	case bgfx_parameter::PARAM_TIME:
	{
		const Value *const limit = member(value, "limit");
		// No limit reads as 0, which never wraps.
		return new bgfx_time_parameter(name, type, limit ? limit->GetDouble() : 0.0);
	}
	default:
	{
		// toward zero, then kept as the unsigned word: -1 is the largest period
		const Value *const period = member(value, "period");
		return new bgfx_frame_parameter(name, type, std::uint32_t(clamped_int(period ? period->GetDouble() : 0.0)));
	}
	}
}
