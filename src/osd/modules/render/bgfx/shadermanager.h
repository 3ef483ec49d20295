// The shaders of the running back end, loaded once per name from the bgfx
// folder and shared by every effect that names them.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_SHADERMANAGER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_SHADERMANAGER_H

#include <bgfx/bgfx.h>

#include <map>
#include <string>

class core_options;

class shader_manager
{
public:
	shader_manager(core_options &options) : m_options(options) { }
	~shader_manager();

	bgfx::ShaderHandle shader(const std::string &name);
	bgfx::ShaderHandle load_shader(const std::string &name);
	static const bgfx::Memory *load_mem(const std::string &name);

private:
	std::map<std::string, bgfx::ShaderHandle> m_shaders;
	core_options &m_options;
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_SHADERMANAGER_H
