// What a pass copies into a uniform of its effect before each draw: a
// constant, a parameter of its chain or the current value of a slider; and
// the readers of one entry of a pass's "uniforms" list.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_ENTRYUNIFORM_H
#define VEXO_OSD_MODULES_RENDER_BGFX_ENTRYUNIFORM_H

#include "statereader.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class bgfx_effect;
class bgfx_parameter;
class bgfx_slider;
class bgfx_uniform;

class bgfx_entry_uniform
{
public:
	explicit bgfx_entry_uniform(bgfx_uniform *uniform) : m_uniform(uniform) { }
	virtual ~bgfx_entry_uniform() = default;

	virtual void bind() = 0;

	bgfx_uniform *uniform() const { return m_uniform; }

protected:
	bgfx_uniform *m_uniform;   // the effect's
};

class bgfx_value_uniform : public bgfx_entry_uniform
{
public:
	static constexpr int MAX_VALUES = 4;

	// keeps the first count values, at most four
	bgfx_value_uniform(bgfx_uniform *uniform, const float *values, int count);

	void bind() override;

private:
	float m_values[MAX_VALUES] = { };
	std::int32_t m_count;
};

class bgfx_param_uniform : public bgfx_entry_uniform
{
public:
	bgfx_param_uniform(bgfx_uniform *uniform, bgfx_parameter *param) : bgfx_entry_uniform(uniform), m_param(param) { }

	void bind() override;

private:
	bgfx_parameter *m_param;   // the chain's
};

class bgfx_slider_uniform : public bgfx_entry_uniform
{
public:
	bgfx_slider_uniform(bgfx_uniform *uniform, const std::vector<bgfx_slider *> &sliders);

	void bind() override;

private:
	static constexpr int MAX_SLIDERS = 4;

	std::vector<bgfx_slider *> m_sliders;   // the chain's, in component order
};

class entry_uniform_reader : public state_reader
{
public:
	static bgfx_entry_uniform *read_from_value(const Value &value, const std::string &prefix, bgfx_effect &effect,
			const std::map<std::string, bgfx_slider *> &sliders, const std::map<std::string, bgfx_parameter *> &params);
	static bool validate_parameters(const Value &value, const std::string &prefix);
};

class value_uniform_reader : public state_reader
{
public:
	static bgfx_entry_uniform *read_from_value(const Value &value, const std::string &prefix, bgfx_uniform *uniform);
	static bool validate_parameters(const Value &value, const std::string &prefix);
};

class param_uniform_reader : public state_reader
{
public:
	static bgfx_entry_uniform *read_from_value(const Value &value, const std::string &prefix, bgfx_uniform *uniform, const std::map<std::string, bgfx_parameter *> &params);
	static bool validate_parameters(const Value &value, const std::string &prefix);
};

class slider_uniform_reader : public state_reader
{
public:
	static bgfx_entry_uniform *read_from_value(const Value &value, const std::string &prefix, bgfx_uniform *uniform, const std::map<std::string, bgfx_slider *> &sliders);
	static bool validate_parameters(const Value &value, const std::string &prefix);
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_ENTRYUNIFORM_H
