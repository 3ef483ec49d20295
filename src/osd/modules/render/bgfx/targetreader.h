// Builds one render target of a chain from its entry in the "targets" list.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_TARGETREADER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_TARGETREADER_H

#include "statereader.h"

#include <cstdint>
#include <string>

class bgfx_target;
class chain_manager;

class target_reader : public state_reader
{
public:
	static bgfx_target *read_from_value(const Value &value, const std::string &prefix, chain_manager &chains, std::uint32_t screen);
	static bool validate_parameters(const Value &value, const std::string &prefix);

	static const string_to_enum STYLE_NAMES[3];
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_TARGETREADER_H
