// A shader uniform: the layer's uniform and the value sent at each submit.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_UNIFORM_H
#define VEXO_OSD_MODULES_RENDER_BGFX_UNIFORM_H

#include "statereader.h"

#include <bgfx/bgfx.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Pairs a layer uniform, which it owns, with the bytes to send for it. The destructor and upload()
// are virtual, so a derived uniform can work out its value just before it is sent.
class bgfx_uniform
{
public:
	bgfx_uniform(const std::string &name, bgfx::UniformType::Enum type);
	virtual ~bgfx_uniform();

	virtual void upload();

	// Reads four floats, so the array must hold at least that many; the mat3 form reads nine and
	// the mat4 form sixteen. Each setter returns the uniform itself, so calls can be chained.
	bgfx_uniform *set(const float *values);
	bgfx_uniform *set_int(int value);
	bgfx_uniform *set_mat3(const float *values);
	bgfx_uniform *set_mat4(const float *values);
	bgfx_uniform *set(const void *data, std::size_t size);

	static std::size_t get_size_for_type(bgfx::UniformType::Enum type);

	const std::string &name() const { return m_name; }
	bgfx::UniformType::Enum type() const { return m_type; }
	bgfx::UniformHandle handle() const { return m_handle; }
	const std::uint8_t *data() const { return m_data.get(); }
	std::size_t size() const { return m_data_size; }

private:
	bgfx::UniformHandle m_handle;
	std::string m_name;
	bgfx::UniformType::Enum m_type;
	// Has m_data_size bytes, and is null when the type has no size.
	std::unique_ptr<std::uint8_t[]> m_data;
	std::size_t m_data_size;
};

// Has only static members; the state_reader base supplies the checks and the JSON access.
class uniform_reader : public state_reader
{
public:
	static bgfx_uniform *read_from_value(const Value &value, const std::string &prefix);
	static bool validate_parameters(const Value &value, const std::string &prefix);

	static const string_to_enum TYPE_NAMES[4];
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_UNIFORM_H
