// The render state blocks of an effect ("blend", "depth", "cull", "write")
// as bits of the state word, and a pass's "clear" block.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_STATEREADERS_H
#define VEXO_OSD_MODULES_RENDER_BGFX_STATEREADERS_H

#include "statereader.h"

#include <cstdint>
#include <string>

// Carries clear settings from a parsed block to a bgfx view, and declares the readers that turn
// state blocks into bits. clear_reader builds a clear_state, whose values are set at construction,
// and bind() applies them to a view. The other readers return plain words, and all of them use
// state_reader for its static lookups and table type.
class clear_state
{
public:
	clear_state(std::uint64_t flags, std::uint32_t color, float depth, std::uint8_t stencil)
		: m_flags(flags), m_color(color), m_depth(depth), m_stencil(stencil) { }

	void bind(int view) const;

	std::uint64_t flags() const { return m_flags; }
	std::uint32_t color() const { return m_color; }
	float depth() const { return m_depth; }
	std::uint8_t stencil() const { return m_stencil; }

private:
	// Tells which of the three values below take part in the clear; as read from a block, an
	// unnamed one keeps colour 0, depth 1 or stencil 0.
	std::uint64_t m_flags;
	std::uint32_t m_color;
	float m_depth;
	std::uint8_t m_stencil;
};

class blend_reader : public state_reader
{
public:
	static std::uint64_t read_from_value(const Value &value);

	static const string_to_enum EQUATION_NAMES[7];
	static const string_to_enum FUNCTION_NAMES[16];
};

class depth_reader : public state_reader
{
public:
	// Takes a prefix, unlike the other state word readers, because it can report a malformed
	// member.
	static std::uint64_t read_from_value(const Value &value, const std::string &prefix);

	static const string_to_enum FUNCTION_NAMES[8];
};

class cull_reader : public state_reader
{
public:
	static std::uint64_t read_from_value(const Value &value);

	static const string_to_enum MODE_NAMES[5];
};

class write_reader : public state_reader
{
public:
	static std::uint64_t read_from_value(const Value &value);
};

class clear_reader : public state_reader
{
public:
	static clear_state *read_from_value(const Value &value, const std::string &prefix);
	static bool validate_parameters(const Value &value, const std::string &prefix);
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_STATEREADERS_H
