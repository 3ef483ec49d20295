/*
 * Links two shaders into a program and draws with it, freeing the program and its uniforms at the
 * end. A submit uploads the uniforms and sets the state first, because bgfx applies both to the
 * draw that follows.
 */
#include "effect.h"

#include "uniform.h"

#include "osdcore.h"

bgfx_effect::bgfx_effect(std::uint64_t state, bgfx::ShaderHandle vertex_shader, bgfx::ShaderHandle fragment_shader, std::vector<bgfx_uniform *> &uniforms)
	: m_state(state)
	, m_program_handle(bgfx::createProgram(vertex_shader, fragment_shader, false))
{
	for (bgfx_uniform *uniform : uniforms)
	{
		if (m_uniforms.count(uniform->name()))
		{
			osd_printf_verbose("Uniform %s appears to be duplicated in one or more effects, please double-check the effect JSON files.\n", uniform->name());
			// The first uniform of a name wins. The effect owns what it is handed, so the caller
			// must not use its list afterwards.
			delete uniform;
			continue;
		}
		m_uniforms[uniform->name()] = uniform;
	}
}

bgfx_effect::~bgfx_effect()
{
	for (auto &entry : m_uniforms)
		delete entry.second;
	m_uniforms.clear();
	bgfx::destroy(m_program_handle);
}

void bgfx_effect::submit(int view, std::uint64_t state_flags)
{
	for (auto &entry : m_uniforms)
		entry.second->upload();
	bgfx::setState(m_state | state_flags, 0);
	bgfx::submit(bgfx::ViewId(view), m_program_handle, 0, false);
}

bgfx_uniform *bgfx_effect::uniform(std::string_view name)
{
	auto found = m_uniforms.find(name);
	return found == m_uniforms.end() ? nullptr : found->second;
}
