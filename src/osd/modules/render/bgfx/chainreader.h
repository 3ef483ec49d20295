// Builds a chain from the root object of a chain file: its sliders,
// parameters, targets and passes, for one screen.
#ifndef VEXO_OSD_MODULES_RENDER_BGFX_CHAINREADER_H
#define VEXO_OSD_MODULES_RENDER_BGFX_CHAINREADER_H

#include "statereader.h"

#include <cstdint>
#include <string>

class bgfx_chain;
class chain_manager;

class chain_reader : public state_reader
{
public:
	// far beyond any real chain; a file past them is refused before anything is made
	static constexpr rapidjson::SizeType MAX_TARGETS = 64;
	static constexpr rapidjson::SizeType MAX_PASSES = 256;
	static constexpr rapidjson::SizeType MAX_PARAMETERS = 256;
	static constexpr std::uint64_t MAX_TARGET_BYTES = std::uint64_t(1) << 30;

	static bgfx_chain *read_from_value(const Value &value, const std::string &prefix, chain_manager &chains, std::uint32_t screen_index);
	static bool validate_parameters(const Value &value, const std::string &prefix);
};

#endif // VEXO_OSD_MODULES_RENDER_BGFX_CHAINREADER_H
