// Builds one pass of a chain from its entry in the "passes" list: its
// effect, inputs and their textures, uniforms, conditions and clear block.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_CHAINENTRYREADER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_CHAINENTRYREADER_H

#include "statereader.h"

#include <cstdint>
#include <map>
#include <string>

class bgfx_chain_entry;
class bgfx_parameter;
class bgfx_slider;
class chain_manager;

class chain_entry_reader : public state_reader
{
public:
	static bgfx_chain_entry *read_from_value(const Value &value, const std::string &prefix, chain_manager &chains,
			const std::map<std::string, bgfx_slider *> &sliders, const std::map<std::string, bgfx_parameter *> &params, std::uint32_t screen_index);
	static bool validate_parameters(const Value &value, const std::string &prefix);
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_CHAINENTRYREADER_H
