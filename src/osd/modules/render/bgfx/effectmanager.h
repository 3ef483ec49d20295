// Effects by the name they were asked for, each loaded once from
// "effects/" under the bgfx folder; and the reader of an effect file.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_EFFECTMANAGER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_EFFECTMANAGER_H

#include "statereader.h"

#include <map>
#include <string>

class bgfx_effect;
class core_options;
class shader_manager;

class effect_manager
{
public:
	effect_manager(core_options &options, shader_manager &shaders) : m_options(options), m_shaders(shaders) { }
	~effect_manager();

	bgfx_effect *effect(const std::string &name);
	bgfx_effect *load_effect(const std::string &name);

private:
	core_options &m_options;
	shader_manager &m_shaders;
	std::map<std::string, bgfx_effect *> m_effects;
};

class effect_reader : public state_reader
{
public:
	static bgfx_effect *read_from_value(const Value &value, const std::string &prefix, shader_manager &shaders);
	static bool validate_parameters(const Value &value, const std::string &prefix);
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_EFFECTMANAGER_H
