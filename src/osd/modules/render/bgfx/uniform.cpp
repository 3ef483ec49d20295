/*
 * Keeps a CPU-side copy of a shader uniform's value and sends it to the layer on upload(). The
 * setters only change that copy, so a value reaches a draw if upload() runs after the last set and
 * before the submit. The reader builds such a uniform from a JSON entry, with the entry's numbers
 * as its first value.
 */
#include "uniform.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The reader passes the table's length as a literal 4, to be changed along with the table.
const state_reader::string_to_enum uniform_reader::TYPE_NAMES[4] = {
	{ "int", bgfx::UniformType::Sampler },
	{ "vec4", bgfx::UniformType::Vec4 },
	{ "mat3", bgfx::UniformType::Mat3 },
	{ "mat4", bgfx::UniformType::Mat4 } };

bgfx_uniform::bgfx_uniform(const std::string &name, bgfx::UniformType::Enum type)
	: m_handle(bgfx::createUniform(name.c_str(), type, 1))
	, m_name(name)
	, m_type(type)
	, m_data_size(get_size_for_type(type))
{
	// Allocated in the body because m_data is declared before m_data_size: an initializer for it
	// would run while the size is still unset. The bytes start as zeros.
	if (m_data_size)
		m_data = std::make_unique<std::uint8_t[]>(m_data_size);
}

bgfx_uniform::~bgfx_uniform()
{
	bgfx::destroy(m_handle);
}

void bgfx_uniform::upload()
{
	// A sampler has no value to send here; its texture is bound through bgfx::setTexture().
	if (m_type != bgfx::UniformType::Sampler)
		bgfx::setUniform(m_handle, m_data.get(), 1);
}

bgfx_uniform *bgfx_uniform::set(const void *data, std::size_t size)
{
	// Held to the uniform's own size, so set_mat4() on a vec4 copies 16 of its 64 bytes. A shorter
	// value replaces the first bytes and leaves the rest as they were.
	const std::size_t count = std::min(size, m_data_size);
	if (count)
		std::memcpy(m_data.get(), data, count);
	return this;
}

bgfx_uniform *bgfx_uniform::set(const float *values) { return set(values, 16); }
bgfx_uniform *bgfx_uniform::set_int(int value) { return set(&value, 4); }
bgfx_uniform *bgfx_uniform::set_mat3(const float *values) { return set(values, 36); }
bgfx_uniform *bgfx_uniform::set_mat4(const float *values) { return set(values, 64); }

std::size_t bgfx_uniform::get_size_for_type(bgfx::UniformType::Enum type)
{
	switch (type)
	{
	case bgfx::UniformType::Sampler: return 4;
	case bgfx::UniformType::Vec4: return 16;
	case bgfx::UniformType::Mat3: return 36;
	case bgfx::UniformType::Mat4: return 64;
	// Enum entries that are no real type have no size, and the constructor then allocates nothing.
	default: return 0;
	}
}

bool uniform_reader::validate_parameters(const Value &value, const std::string &prefix)
{
	if (!READER_CHECK(has(value, "name"), prefix + "Must have string value 'name' (what is this uniform called in the shader code?)\n")) return false;
	if (!READER_CHECK(member(value, "name")->IsString(), prefix + "Value 'name' must be a string\n")) return false;
	if (!READER_CHECK(has(value, "type"), prefix + "Must have string value 'type' [int, vec4, mat3, mat4]\n")) return false;
	if (!READER_CHECK(has(value, "values"), prefix + "Must have array value 'values' (what are the uniform's default values?)\n")) return false;
	if (!READER_CHECK(member(value, "values")->IsArray(), prefix + "Value 'values' must be an array\n")) return false;
	return true;
}

// The uniform is created with new and the caller must delete it. Null means that a check failed.
bgfx_uniform *uniform_reader::read_from_value(const Value &value, const std::string &prefix)
{
	if (!validate_parameters(value, prefix))
		return nullptr;
	const std::string name = get_string(value, "name", "");
	const auto type = bgfx::UniformType::Enum(get_enum_from_value(value, "type", bgfx::UniformType::Vec4, TYPE_NAMES, 4));
	const std::size_t size = bgfx_uniform::get_size_for_type(type);
	const Value &values = *member(value, "values");
	float components[16] = { };
	// One component per four bytes: a vec4 reads up to 4 numbers, a mat4 up to 16. Extra entries
	// are ignored, and missing or non-numeric ones stay zero, so a vec4 given [1, 0.5] holds 1,
	// 0.5, 0, 0.
	for (std::size_t i = 0; i < size / 4 && i < values.Size(); ++i)
		if (values[rapidjson::SizeType(i)].IsNumber())
			components[i] = float(values[rapidjson::SizeType(i)].GetDouble());
	bgfx_uniform *const uniform = new bgfx_uniform(name, type);
	uniform->set(components, size);
	return uniform;
}
