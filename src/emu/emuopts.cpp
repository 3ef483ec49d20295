// The emulator's options.
#include "emuopts.h"

#include <utility>

namespace {

// Fills the option set from a static table and keeps the cards chosen for slots in a map beside
// it. The constructor hands the table to the base class, while the slot methods touch only the
// map.
const options_entry s_option_entries[] =
{
	{ nullptr, nullptr, core_options::option_type::HEADER, "CORE SEARCH PATH OPTIONS" },
	{ OPTION_NVRAM_DIRECTORY, "nvram", core_options::option_type::STRING, "directory to save NVRAM contents" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "CORE STATE/PLAYBACK OPTIONS" },
	{ OPTION_NVRAM_SAVE, "1", core_options::option_type::BOOLEAN, "save NVRAM data on exit" },
	{ nullptr, nullptr, core_options::option_type::HEADER, "CORE MISC OPTIONS" },
	{ OPTION_DRC, "1", core_options::option_type::BOOLEAN, "enable DRC CPU core if available" },
	{ nullptr, nullptr, core_options::option_type::INVALID, nullptr }
};

} // anonymous namespace

emu_options::emu_options()
{
	add_entries(s_option_entries);
}

const std::string *emu_options::slot_option(std::string_view slot) const
{
	auto const found = m_slot_options.find(slot);
	// The pointer refers to the stored string itself, so a later set_slot_option() for the same
	// slot changes the text seen through it.
	return (found != m_slot_options.end()) ? &found->second : nullptr;
}

void emu_options::set_slot_option(std::string_view slot, std::string card)
{
	auto const found = m_slot_options.find(slot);
	if (found != m_slot_options.end())
		found->second = std::move(card);
	else
		m_slot_options.emplace(std::string(slot), std::move(card));
}
