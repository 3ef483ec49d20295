/*
 * Reads slider objects from a chain file and converts between the file's value units and the whole
 * steps the UI counts in. slider_reader checks the fields, then the numbers of each component, and
 * only then makes one bgfx_slider per component. A slider's slider_state calls back through
 * slider_changed() to update(), which stores a new position as position times step and returns the
 * position now held; import() sends a saved value down the same path. find_component_sliders()
 * gathers the components of one name again from a map.
 */
#include "chainslider.h"

#include "chainmanager.h"

#include "strformat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

const state_reader::string_to_enum slider_reader::TYPE_NAMES[5] = {
	{ "intenum", bgfx_slider::SLIDER_INT_ENUM },
	{ "float", bgfx_slider::SLIDER_FLOAT },
	{ "int", bgfx_slider::SLIDER_INT },
	{ "color", bgfx_slider::SLIDER_COLOR },
	{ "vec2", bgfx_slider::SLIDER_VEC2 } };

// Two names may give one set: "crt" and "vectorraster" are both 3, raster 1 plus vector 2. The
// length 11 is repeated as a literal in read_from_value().
const state_reader::string_to_enum slider_reader::SCREEN_NAMES[11] = {
	{ "none", bgfx_slider::SLIDER_SCREEN_TYPE_NONE },
	{ "raster", bgfx_slider::SLIDER_SCREEN_TYPE_RASTER },
	{ "vector", bgfx_slider::SLIDER_SCREEN_TYPE_VECTOR },
	{ "crt", bgfx_slider::SLIDER_SCREEN_TYPE_VECTOR_OR_RASTER },
	{ "vectorraster", bgfx_slider::SLIDER_SCREEN_TYPE_VECTOR_OR_RASTER },
	{ "lcd", bgfx_slider::SLIDER_SCREEN_TYPE_LCD },
	{ "nonvector", bgfx_slider::SLIDER_SCREEN_TYPE_LCD_OR_RASTER },
	{ "lcdraster", bgfx_slider::SLIDER_SCREEN_TYPE_LCD_OR_RASTER },
	{ "lcdvector", bgfx_slider::SLIDER_SCREEN_TYPE_LCD_OR_VECTOR },
	{ "any", bgfx_slider::SLIDER_SCREEN_TYPE_ANY },
	{ "all", bgfx_slider::SLIDER_SCREEN_TYPE_ANY } };

// The range comes in as doubles and is also kept as floats. The integer kinds need the doubles:
// 16777217 would become 16777216 as a float, so m_integer_value and the core slider are set from
// the unrounded arguments.
bgfx_slider::bgfx_slider(running_machine &machine, const std::string &name, double min, double def, double max, float step, slider_type type, screen_type screen,
		const std::string &format, const std::string &description, const std::vector<std::string> &strings)
	: m_name(name), m_min(float(min)), m_default(float(def)), m_max(float(max)), m_step(step), m_type(type), m_screen_type(screen)
	, m_format(format), m_description(description), m_strings(strings), m_value(float(def)), m_integer_value(def), m_machine(machine)
{
	create_core_slider(min, def, max);
}

bgfx_slider::~bgfx_slider() = default;

std::int32_t bgfx_slider::as_steps(float value) const
{
	// Rounds to the nearest step, with halves going up: at a step of 0.5, 0.75 gives floor(1.5 +
	// 0.5) = 2 and -0.75 gives floor(-1.5 + 0.5) = -1.
	return state_reader::clamped_int(std::floor(value / m_step + 0.5f));
}

std::int32_t bgfx_slider::integer_position() const
{
	return integer_steps(m_integer_value);
}

// the integer kinds count in double precision: their values are whole
// numbers a float holds exactly only up to 2^24
std::int32_t bgfx_slider::integer_steps(double value) const
{
	return state_reader::clamped_int(std::floor(value / double(m_step) + 0.5));
}

bool bgfx_slider::is_integer_type(slider_type type)
{
	return (type == SLIDER_INT) || (type == SLIDER_INT_ENUM);
}

void bgfx_slider::create_core_slider(double min, double def, double max)
{
	// The state belongs to this object and points back to it twice, through the captured this and
	// through arg, so the slider has to stay at one address while the UI uses the state.
	m_slider_state = std::make_unique<slider_state>();
	m_slider_state->update = [this] (running_machine &machine, void *arg, int id, std::string *str, std::int32_t newval) {
		return slider_changed(machine, arg, id, str, newval);
	};
	m_slider_state->arg = this;
	// For a float slider with min 0, default 0.5, max 2 and step 0.25 the UI gets 0, 2 and 8. The
	// step itself becomes m_step / m_step, that is 1, so one UI step is one step of the file.
	bool const whole = is_integer_type(m_type);
	m_slider_state->min_value = whole ? integer_steps(min) : as_steps(m_min);
	m_slider_state->default_value = whole ? integer_steps(def) : as_steps(m_default);
	m_slider_state->max_value = whole ? integer_steps(max) : as_steps(m_max);
	m_slider_state->step = as_steps(m_step);
	m_slider_state->id = 0;
	m_slider_state->description = m_description;
}

std::size_t bgfx_slider::get_size_for_type(slider_type type)
{
	// components_for_type() divides this by the size of a float, so it also sets the number of
	// sliders made: 2 for a vec2, 3 for a color, 1 for the others. A type without a case gives 0.
	switch (type)
	{
	case SLIDER_INT_ENUM:
	case SLIDER_FLOAT:
	case SLIDER_INT:
		return sizeof(float);
	case SLIDER_VEC2:
		return sizeof(float) * 2;
	case SLIDER_COLOR:
		return sizeof(float) * 3;
	default:
		return 0;
	}
}

// The format comes from the chain file: it is applied by the typed formatter,
// which writes nothing for a missing argument.
std::int32_t bgfx_slider::update(std::string *str, std::int32_t newval)
{
	// SLIDER_UNCHANGED makes the call a plain read. The returned position is worked out from the
	// stored value in both cases, and str may be null when no text is wanted.
	const bool change = newval != SLIDER_UNCHANGED;
	switch (m_type)
	{
	case SLIDER_INT_ENUM:
	{
		// the UI counts in steps, as it does for the other kinds
		if (change)
		{
			m_integer_value = double(newval) * double(m_step);
			m_value = float(m_integer_value);
		}
		const std::int32_t position = integer_position();
		if (str)
		{
			// The position is value / step and does not start at min: with min 1 and step 1 the
			// lowest setting shows m_strings[1]. Outside the list the text is empty, yet the
			// position is still returned.
			if (position >= 0 && std::size_t(position) < m_strings.size())
				*str = util::string_format(m_format, m_strings[std::size_t(position)]);
			else
				str->clear();
		}
		return position;
	}
	case SLIDER_INT:
	{
		if (change)
		{
			m_integer_value = double(newval) * double(m_step);
			m_value = float(m_integer_value);
		}
		// The clamp comes before the cast because a double outside the int32 range has no defined
		// conversion. Position 2000000000 at step 2 is 4000000000 and is shown as 2147483647.
		if (str)
			*str = util::string_format(m_format, std::int32_t(std::clamp(m_integer_value, double(INT32_MIN), double(INT32_MAX))));
		return integer_position();
	}
	default:
	{
		// Float, color and vec2 sliders share this branch, each holding one float. Position 3 at
		// step 0.25 stores 0.75.
		if (change)
			m_value = float(newval) * m_step;
		if (str)
			*str = util::string_format(m_format, m_value);
		return as_steps(m_value);
	}
	}
}

int bgfx_slider::slider_changed(running_machine &, void *arg, int, std::string *str, int newval)
{
	if (!arg)
		return 0;
	return static_cast<bgfx_slider *>(arg)->update(str, newval);
}

void bgfx_slider::import(float value)
{
	// The call below snaps the value to a whole step: 0.6 at step 0.25 is 2.4 steps, so update()
	// stores position 2, which is 0.5.
	m_value = value;
	m_integer_value = value;
	slider_changed(m_machine, this, m_slider_state->id, nullptr, as_steps(value));
}

bool slider_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	// The other two lambdas dereference the member, so each is used only after present has passed
	// for the same key.
	const auto present = [&value] (const char *key) { return has(value, key); };
	const auto number_or_array = [&value] (const char *key) { return member(value, key)->IsNumber() || member(value, key)->IsArray(); };
	const auto string = [&value] (const char *key) { return member(value, key)->IsString(); };
	if (!READER_CHECK(present("name"), prefix + "Must have string value 'name'\n")) return false;
	if (!READER_CHECK(string("name"), prefix + "Value 'name' must be a string\n")) return false;
	if (!READER_CHECK(present("min"), prefix + "Must have a number or array value 'min'\n")) return false;
	if (!READER_CHECK(number_or_array("min"), prefix + "Value 'min' must be a number or an array the size of the corresponding slider type\n")) return false;
	if (!READER_CHECK(present("default"), prefix + "Must have a number or array value 'default'\n")) return false;
	if (!READER_CHECK(number_or_array("default"), prefix + "Value 'default' must be a number or an array the size of the corresponding slider type\n")) return false;
	if (!READER_CHECK(present("max"), prefix + "Must have a number or array value 'max'\n")) return false;
	if (!READER_CHECK(number_or_array("max"), prefix + "Value 'max' must be a number or an array the size of the corresponding slider type\n")) return false;
	if (!READER_CHECK(present("step"), prefix + "Must have a number value 'step'\n")) return false;
	if (!READER_CHECK(member(value, "step")->IsNumber(), prefix + "Value 'step' must be a number (how much does this slider increment by internally?)\n")) return false;
	if (!READER_CHECK(present("type"), prefix + "Must have string value 'type'\n")) return false;
	if (!READER_CHECK(string("type"), prefix + "Value 'type' must be a string (what type of slider is this? [int_enum, int, float])\n")) return false;
	if (!READER_CHECK(present("screen"), prefix + "Must have string value 'screen'\n")) return false;
	if (!READER_CHECK(string("screen"), prefix + "Value 'screen' must be a string (what type of output device does this slider apply to? [none, raster, vector, crt, lcd, non_vector, any])\n")) return false;
	if (!READER_CHECK(present("format"), prefix + "Must have string value 'format'\n")) return false;
	if (!READER_CHECK(string("format"), prefix + "Value 'format' must be a string\n")) return false;
	if (!READER_CHECK(present("text"), prefix + "Must have string value 'text'\n")) return false;
	if (!READER_CHECK(string("text"), prefix + "Value 'text' must be a string (how would you explain it?)")) return false;
	if (!READER_CHECK(!present("strings") || member(value, "strings")->IsArray(), prefix + "Value 'strings' must be an array\n")) return false;
	return true;
}

// A single number fills one value; an array gives its leading entries, and
// must have at least count of them. Values are kept as the file gives them
// (an integer slider's whole numbers exactly), within a float's range.
bool slider_reader::get_values(const Value &value, const std::string &prefix, const std::string &name, double *values, int count)
{
	const Value &found = *member(value, name);
	// A number such as 1e39 is finite as a double but becomes infinity as a float, so it is
	// refused.
	const auto in_float_range = [] (double v) { return std::isfinite(float(v)); };
	if (!found.IsArray())
	{
		if (!READER_CHECK(count == 1, prefix + "Expected " + std::to_string(count) + " values, got 1\n")) return false;
		values[0] = found.GetDouble();
		if (!READER_CHECK(in_float_range(values[0]), prefix + "Value must be within a float's range\n")) return false;
		return true;
	}
	const rapidjson::SizeType size = found.Size();
	// Entries past count are neither read nor checked: for a vec2, [1, 2, "x"] gives 1 and 2. The
	// length is tested after the loop, so values may be partly filled when false comes back.
	for (rapidjson::SizeType i = 0; i < size && int(i) < count; ++i)
	{
		if (!READER_CHECK(found[i].IsNumber(), prefix + "Entry " + std::to_string(i) + " must be a number\n")) return false;
		values[i] = found[i].GetDouble();
		if (!READER_CHECK(in_float_range(values[i]), prefix + "Entry " + std::to_string(i) + " must be within a float's range\n")) return false;
	}
	if (!READER_CHECK(size >= rapidjson::SizeType(count), prefix + "Expected " + std::to_string(count) + " values, got " + std::to_string(size) + "\n")) return false;
	return true;
}

std::vector<bgfx_slider *> slider_reader::read_from_value(const Value &value, const std::string &prefix, chain_manager &chains, std::uint32_t screen_index)
{
	if (!validate_parameters(value, prefix))
		return { };
	const std::string name = get_string(value, "name", "");
	// Narrowed before the checks below, so they judge the step that will be used: 1e-50 is not
	// zero in the file but is 0 as a float and is refused.
	const float step = float(member(value, "step")->GetDouble());
	const auto type = bgfx_slider::slider_type(get_enum_from_value(value, "type", bgfx_slider::SLIDER_FLOAT, TYPE_NAMES, 5));
	const auto screen = bgfx_slider::screen_type(get_enum_from_value(value, "screen", bgfx_slider::SLIDER_SCREEN_TYPE_ANY, SCREEN_NAMES, 11));
	const std::string format = get_string(value, "format", "");
	const std::string text = get_string(value, "text", "");
	const std::string slider_prefix = prefix + "Slider '" + name + "': ";
	// whole steps are value / step: a zero or endless step has none
	if (!READER_CHECK(step != 0.0f && std::isfinite(step), slider_prefix + "Value 'step' must be a non-zero number\n"))
		return { };
	// a step down would turn the UI's range upside down
	if (!READER_CHECK(step > 0.0f, slider_prefix + "Value 'step' must be positive\n"))
		return { };
	std::vector<std::string> strings;
	if (const Value *const list = member(value, "strings"))
	{
		for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
		{
			if (!READER_CHECK((*list)[i].IsString(), slider_prefix + "strings[" + std::to_string(i) + "]: must be a string\n"))
				return { };
			strings.emplace_back((*list)[i].GetString());
		}
	}

	const int components = bgfx_slider::components_for_type(type);
	const std::string description = "Window " + std::to_string(chains.window_index()) + ", Screen " + std::to_string(screen_index) + ", " + text;
	// Room for the three components of a color; entries beyond components keep these defaults and
	// are not read. KEYS and targets run in parallel: index 0 is min, 1 default, 2 max.
	double min[3] = { 0.0, 0.0, 0.0 };
	double def[3] = { 0.0, 0.0, 0.0 };
	double max[3] = { 1.0, 1.0, 1.0 };
	static const char *const KEYS[3] = { "min", "default", "max" };
	double *const targets[3] = { min, def, max };
	if (components > 1)
		for (const char *key : KEYS)
			if (!READER_CHECK(member(value, key)->IsArray(), slider_prefix + "value '" + key + "' must be an array\n"))
				return { };
	for (int k = 0; k < 3; ++k)
		if (!get_values(value, slider_prefix + "'" + KEYS[k] + "': ", KEYS[k], targets[k], components))
			return { };
	// the UI moves a slider only inside its range
	for (int i = 0; i < components; ++i)
	{
		const std::string entry = (components > 1) ? " (entry " + std::to_string(i) + ")" : std::string();
		if (!READER_CHECK(min[i] <= max[i], slider_prefix + "Value 'min' must not be above 'max'" + entry + "\n"))
			return { };
		// an integer slider's values are 32-bit integers, kept whole
		if (bgfx_slider::is_integer_type(type))
		{
			// All three numbers must pass: 2.5 differs from its floor, and 3000000000 is above the
			// int32 limit.
			for (int k = 0; k < 3; ++k)
			{
				double const v = targets[k][i];
				if (!READER_CHECK((v == std::floor(v)) && (v >= double(INT32_MIN)) && (v <= double(INT32_MAX)),
						slider_prefix + "Value '" + KEYS[k] + "' must be a whole number from -2147483648 to 2147483647" + entry + "\n"))
					return { };
			}
		}
		// the UI counts the range in whole steps of a 32-bit integer
		for (int k = 0; k < 3; ++k)
		{
			// The same rounding as in integer_steps(), done before a slider exists. A max of 1
			// with a step of 1e-10 is about 10000000000 steps, past 2147483647, and is refused.
			double const steps = std::floor(targets[k][i] / double(step) + 0.5);
			if (!READER_CHECK((steps >= double(INT32_MIN)) && (steps <= double(INT32_MAX)),
					slider_prefix + "Value 'step' is too small: '" + KEYS[k] + "' would be more steps than the slider can count" + entry + "\n"))
				return { };
		}
	}

	static const char *const VEC2_LABELS[2] = { "X", "Y" };
	static const char *const COLOR_LABELS[3] = { "Red", "Green", "Blue" };
	// Every check that can reject the object lies above, so no early return leaves sliders from
	// this loop behind. The caller has to delete them.
	std::vector<bgfx_slider *> sliders;
	for (int i = 0; i < components; ++i)
	{
		std::string label = description;
		if (type == bgfx_slider::SLIDER_VEC2)
			label += VEC2_LABELS[i];
		else if (type == bgfx_slider::SLIDER_COLOR)
			label += COLOR_LABELS[i];
		// The component number is added even when there is only one, so a float slider "gain" is
		// named "gain0"; find_component_sliders() counts on it.
		sliders.push_back(new bgfx_slider(chains.machine(), name + std::to_string(i), min[i], def[i], max[i], step, type, screen, format, label, strings));
	}
	return sliders;
}

std::vector<bgfx_slider *> find_component_sliders(const std::string &name, const std::map<std::string, bgfx_slider *> &sliders, const std::string &prefix)
{
	std::vector<bgfx_slider *> found;
	// Starts at 1 to look up component 0, whose type then gives the real count: a color named
	// "tint" finds tint0, sets 3 and goes on to tint1 and tint2. A missing component gives an
	// empty list, not a partial one. The pointers are the map's own, so the caller must not delete
	// them.
	int count = 1;
	for (int i = 0; i < count; ++i)
	{
		const std::string component = name + std::to_string(i);
		const auto it = sliders.find(component);
		if (!state_reader::READER_CHECK(it != sliders.end() && it->second, prefix + "Slider '" + component + "' does not appear to exist\n"))
			return { };
		if (i == 0)
			count = bgfx_slider::components_for_type(it->second->type());
		found.push_back(it->second);
	}
	return found;
}
