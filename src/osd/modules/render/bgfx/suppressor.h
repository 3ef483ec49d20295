// A condition on the sliders of a chain that switches a pass off while they
// hold given values; and its reader, for one entry of "disablewhen".
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_SUPPRESSOR_H
#define VEXO_OSD_MODULES_RENDER_BGFX_SUPPRESSOR_H

#include "statereader.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class bgfx_slider;

class bgfx_suppressor
{
public:
	enum condition_type
	{
		CONDITION_EQUAL = 0,
		CONDITION_NOTEQUAL = 1
	};

	enum combine_mode
	{
		COMBINE_AND = 0,
		COMBINE_OR = 1
	};

	// values: one integer per component of the first slider's type
	bgfx_suppressor(const std::vector<bgfx_slider *> &sliders, std::uint32_t condition, combine_mode combine, const void *values);

	bool suppress() const;

	combine_mode combine() const { return m_combine; }
	std::uint32_t condition() const { return m_condition; }
	const std::vector<bgfx_slider *> &sliders() const { return m_sliders; }
	const std::int32_t *values() const { return m_values; }

private:
	static constexpr int MAX_COMPONENTS = 3;

	std::vector<bgfx_slider *> m_sliders;   // the chain's
	std::uint32_t m_condition;
	combine_mode m_combine;
	std::int32_t m_values[MAX_COMPONENTS] = { };
	int m_count = 0;
};

class suppressor_reader : public state_reader
{
public:
	static bgfx_suppressor *read_from_value(const Value &value, const std::string &prefix, const std::map<std::string, bgfx_slider *> &sliders);
	static bool validate_parameters(const Value &value, const std::string &prefix);
	static bool get_values(const Value &value, const std::string &prefix, const std::string &name, std::int32_t *values, int count);

	static const string_to_enum CONDITION_NAMES[2];
	static const string_to_enum COMBINE_NAMES[2];
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_SUPPRESSOR_H
