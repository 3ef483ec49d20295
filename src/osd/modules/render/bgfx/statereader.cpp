/*
 * Finds members of parsed JSON objects and converts them to typed values. The getters look keys up
 * through member() and work on their arguments alone. An absent key yields the caller's default,
 * while a present value of the wrong type yields zero, false or an empty string. The array form of
 * get_float() differs: it leaves such slots untouched.
 */
#include "statereader.h"

#include "osdcore.h"

#include <cmath>
#include <cstring>

bool state_reader::READER_CHECK(bool condition, const std::string &message)
{
	// The condition is handed back, so callers can report and bail out in one if; long messages
	// are cut to 2047 characters.
	if (!condition)
		osd_printf_error("Error: %s\n", message.substr(0, 2047));
	return condition;
}

const Value *state_reader::member(const Value &value, const std::string &key)
{
	if (!value.IsObject())
		return nullptr;
	// Lengths are compared first, so memcmp stays within both names, and a name containing a NUL
	// is compared whole.
	for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
		if (it->name.GetStringLength() == key.size() && !std::memcmp(it->name.GetString(), key.data(), key.size()))
			return &it->value;
	return nullptr;
}

std::uint64_t state_reader::get_param_from_string(const std::string &name, const string_to_enum *table, int count)
{
	for (int i = 0; i < count; ++i)
		if (table[i].m_name == name)
			return table[i].m_value;
	// An unknown name cannot be told from a table entry whose value is 0.
	return 0;
}

std::uint64_t state_reader::get_enum_from_value(const Value &value, const std::string &key, std::uint64_t default_value, const string_to_enum *table, int count)
{
	const Value *const found = member(value, key);
	if (!found)
		return default_value;
	if (!found->IsString() || count <= 0)
		return 0;
	// the text ends at its first NUL
	return get_param_from_string(std::string(found->GetString()), table, count);
}

bool state_reader::get_bool(const Value &value, const std::string &key, bool default_value)
{
	const Value *const found = member(value, key);
	if (!found)
		return default_value;
	return found->IsTrue();
}

int state_reader::get_int(const Value &value, const std::string &key, int default_value)
{
	const Value *const found = member(value, key);
	if (!found)
		return default_value;
	if (!found->IsNumber())
		return 0;
	// Rounds to nearest with halves going up: 2.5 gives 3 and -2.5 gives -2.
	return clamped_int(std::floor(found->GetDouble() + 0.5));
}

int state_reader::clamped_int(double x)
{
	if (x >= 2147483647.0)
		return 2147483647;
	// Written as a negation so that NaN, which fails every comparison, also ends here instead of
	// reaching the cast.
	if (!(x > -2147483648.0))
		return -2147483647 - 1;
	return int(x);
}

float state_reader::get_float(const Value &value, const std::string &key, float default_value)
{
	const Value *const found = member(value, key);
	if (!found)
		return default_value;
	return found->IsNumber() ? float(found->GetDouble()) : 0.0f;
}

void state_reader::get_float(const Value &value, const std::string &key, float *out, const float *defaults, int count)
{
	const Value *const found = member(value, key);
	if (!found)
	{
		for (int i = 0; i < count; ++i)
			out[i] = defaults[i];
		return;
	}
	// A single float is read from a plain number; an array of one is ignored.
	if (count == 1)
	{
		if (found->IsNumber())
			out[0] = float(found->GetDouble());
		return;
	}
	if (!found->IsArray())
		return;
	// Short arrays and non-numeric entries leave their slots as the caller set them: with count 4,
	// [0.5, "x"] writes just out[0].
	for (int i = 0; i < count && rapidjson::SizeType(i) < found->Size(); ++i)
		if ((*found)[rapidjson::SizeType(i)].IsNumber())
			out[i] = float((*found)[rapidjson::SizeType(i)].GetDouble());
}

std::string state_reader::get_string(const Value &value, const std::string &key, const std::string &default_value)
{
	const Value *const found = member(value, key);
	if (!found)
		return default_value;
	return found->IsString() ? std::string(found->GetString()) : std::string();
}
