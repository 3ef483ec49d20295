// What every reader of chain and effect descriptions shares: the name
// tables, the check that prints the first failure, the typed getters.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_STATEREADER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_STATEREADER_H

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

using Value = rapidjson::Value;

class state_reader
{
public:
	struct string_to_enum
	{
		std::string m_name;
		std::uint64_t m_value;
	};

	// prints "Error: " and the message when the condition is false
	static bool READER_CHECK(bool condition, const std::string &message);

	static std::uint64_t get_enum_from_value(const Value &value, const std::string &key, std::uint64_t default_value, const string_to_enum *table, int count);
	static std::uint64_t get_param_from_string(const std::string &name, const string_to_enum *table, int count);

	static bool get_bool(const Value &value, const std::string &key, bool default_value);
	static int get_int(const Value &value, const std::string &key, int default_value);
	static float get_float(const Value &value, const std::string &key, float default_value);
	static void get_float(const Value &value, const std::string &key, float *out, const float *defaults, int count);
	static std::string get_string(const Value &value, const std::string &key, const std::string &default_value);

	// x toward zero, held to the 32-bit integer's range
	static int clamped_int(double x);

	// the first member of that name, or null; none for a value that is no object
	static const Value *member(const Value &value, const std::string &key);
	static bool has(const Value &value, const std::string &key) { return member(value, key) != nullptr; }
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_STATEREADER_H
