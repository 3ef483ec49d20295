// The values a chain changes on its own while it runs: a frame counter, a
// clock, and the index of the window it draws into; and their reader.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_PARAMETER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_PARAMETER_H

#include "statereader.h"

#include <cstdint>
#include <string>

// Gives shaders values that change without the user, all behind one interface: tick() moves a
// parameter on and value() returns it as a float. Reading does not advance anything, so several
// uniforms can read the same parameter between two ticks and agree. How far a tick moves depends
// on the class: by one, by the time passed, or not at all.
class chain_manager;

class bgfx_parameter
{
public:
	enum parameter_type
	{
		PARAM_FRAME = 0,
		PARAM_WINDOW = 1,
		PARAM_TIME = 2
	};

	bgfx_parameter(const std::string &name, parameter_type type) : m_name(name), m_type(type) { }
	// Virtual because the reader hands out base pointers, through which the derived objects are
	// deleted.
	virtual ~bgfx_parameter() = default;

	virtual void tick(double delta) = 0;
	virtual float value() = 0;

	const std::string &name() const { return m_name; }
	parameter_type type() const { return m_type; }

private:
	std::string m_name;
	parameter_type m_type;
};

class bgfx_frame_parameter : public bgfx_parameter
{
public:
	bgfx_frame_parameter(const std::string &name, parameter_type type, std::uint32_t period) : bgfx_parameter(name, type), m_period(period) { }

	void tick(double delta) override;
	float value() override { return float(m_current_frame); }

private:
	// Stays below m_period when that is not 0. The first tick makes it 1, so a period of 1 holds
	// it at 0.
	std::uint32_t m_current_frame = 0;
	std::uint32_t m_period;
};

class bgfx_window_parameter : public bgfx_parameter
{
public:
	bgfx_window_parameter(const std::string &name, parameter_type type, std::uint32_t index) : bgfx_parameter(name, type), m_index(index) { }

	// The index is fixed at construction, so there is nothing to advance.
	void tick(double) override { }
	float value() override { return float(m_index); }

private:
	std::uint32_t m_index;
};

class bgfx_time_parameter : public bgfx_parameter
{
public:
	bgfx_time_parameter(const std::string &name, parameter_type type, double limit) : bgfx_parameter(name, type), m_limit(limit) { }

	// delta and limit are in thousands of seconds
	void tick(double delta) override;
	// milliseconds
	float value() override { return float(m_current_time * 1000.0 * 1000.0); }

private:
	// In the unit of delta: a tick of 0.000016 is 16 milliseconds, and value() then returns 16.
	double m_current_time = 0.0;
	double m_limit;
};

class parameter_reader : public state_reader
{
public:
	static bgfx_parameter *read_from_value(const Value &value, const std::string &prefix, chain_manager &chains);
	static bool validate_parameters(const Value &value, const std::string &prefix);

	static const string_to_enum TYPE_NAMES[3];
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_PARAMETER_H
