// An effect: a program, its fixed render state and its uniforms.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_EFFECT_H
#define VEXO_OSD_MODULES_RENDER_BGFX_EFFECT_H

#include <bgfx/bgfx.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class bgfx_uniform;

class bgfx_effect
{
public:
	bgfx_effect(std::uint64_t state, bgfx::ShaderHandle vertex_shader, bgfx::ShaderHandle fragment_shader, std::vector<bgfx_uniform *> &uniforms);
	~bgfx_effect();

	void submit(int view, std::uint64_t state_flags = 0);
	// looked up by any text, without making a string of it (a frame asks for
	// a dozen names per pass)
	bgfx_uniform *uniform(std::string_view name);

	std::uint64_t state() const { return m_state; }
	bgfx::ProgramHandle program() const { return m_program_handle; }

private:
	std::uint64_t m_state;
	bgfx::ProgramHandle m_program_handle;
	std::map<std::string, bgfx_uniform *, std::less<>> m_uniforms;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_EFFECT_H
