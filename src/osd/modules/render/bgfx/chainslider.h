// A value of a chain the user sets from the slider menu, kept in the chain
// file's units and shown to the UI in whole steps; and its reader, which
// makes one slider per component of a two- or three-component value.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_CHAINSLIDER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_CHAINSLIDER_H

#include "statereader.h"

#include "ui/slider.h"
#include "ui/sliderchangednotifier.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class chain_manager;
class running_machine;

class bgfx_slider : public slider_changed_notifier
{
public:
	enum slider_type
	{
		SLIDER_INT_ENUM = 0,
		SLIDER_FLOAT = 1,
		SLIDER_INT = 2,
		SLIDER_COLOR = 3,
		SLIDER_VEC2 = 4
	};

	// a bit set: raster 1, vector 2, LCD 4
	enum screen_type
	{
		SLIDER_SCREEN_TYPE_NONE = 0,
		SLIDER_SCREEN_TYPE_RASTER = 1,
		SLIDER_SCREEN_TYPE_VECTOR = 2,
		SLIDER_SCREEN_TYPE_VECTOR_OR_RASTER = 3,
		SLIDER_SCREEN_TYPE_LCD = 4,
		SLIDER_SCREEN_TYPE_LCD_OR_RASTER = 5,
		SLIDER_SCREEN_TYPE_LCD_OR_VECTOR = 6,
		SLIDER_SCREEN_TYPE_ANY = 7
	};

	bgfx_slider(running_machine &machine, const std::string &name, double min, double def, double max, float step, slider_type type, screen_type screen,
			const std::string &format, const std::string &description, const std::vector<std::string> &strings);
	~bgfx_slider() override;

	// the UI's read (new value SLIDER_UNCHANGED) and write, in whole steps
	std::int32_t update(std::string *str, std::int32_t newval);
	int slider_changed(running_machine &machine, void *arg, int id, std::string *str, int newval) override;
	// a saved value, in value units
	void import(float value);

	static std::size_t get_size_for_type(slider_type type);
	// "int" and "intenum", whose values are whole numbers
	static bool is_integer_type(slider_type type);
	static int components_for_type(slider_type type) { return int(get_size_for_type(type) / sizeof(float)); }

	const std::string &name() const { return m_name; }
	slider_type type() const { return m_type; }
	screen_type screen() const { return m_screen_type; }
	float value() const { return m_value; }
	float min_value() const { return m_min; }
	float default_value() const { return m_default; }
	float max_value() const { return m_max; }
	float step() const { return m_step; }
	const std::string &format() const { return m_format; }
	const std::string &description() const { return m_description; }
	const std::vector<std::string> &strings() const { return m_strings; }
	slider_state *core_slider() const { return m_slider_state.get(); }

private:
	void create_core_slider(double min, double def, double max);
	std::int32_t as_steps(float value) const;
	std::int32_t integer_steps(double value) const;
	std::int32_t integer_position() const;

	std::string m_name;
	float m_min;
	float m_default;
	float m_max;
	float m_step;
	slider_type m_type;
	screen_type m_screen_type;
	std::string m_format;
	std::string m_description;
	std::vector<std::string> m_strings;
	float m_value;
	// the two integer kinds' value as the UI set it: a float holds whole
	// numbers only up to 2^24, and a slider near the int32 limits would
	// round back to where it was at every step
	double m_integer_value;
	std::unique_ptr<slider_state> m_slider_state;
	running_machine &m_machine;
};

class slider_reader : public state_reader
{
public:
	// the sliders of one object, in component order, owned by the caller; empty when rejected
	static std::vector<bgfx_slider *> read_from_value(const Value &value, const std::string &prefix, chain_manager &chains, std::uint32_t screen_index);
	static bool validate_parameters(const Value &value, const std::string &prefix);
	static bool get_values(const Value &value, const std::string &prefix, const std::string &name, double *values, int count);

	static const string_to_enum TYPE_NAMES[5];
	static const string_to_enum SCREEN_NAMES[11];
};

// the slider name + index of each of the first slider's components, or an
// empty list, the first missing one reported with the prefix (the
// chain's slider map holds the names with their component numbers)
std::vector<bgfx_slider *> find_component_sliders(const std::string &name, const std::map<std::string, bgfx_slider *> &sliders, const std::string &prefix);

#endif // VEXO_OSD_MODULES_RENDER_BGFX_CHAINSLIDER_H
