// The emulator's options; the machine configuration hands them to devices.
#ifndef VEXO_EMU_EMUOPTS_H
#define VEXO_EMU_EMUOPTS_H

#include "options.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

// option names
constexpr const char *OPTION_NVRAM_DIRECTORY = "nvram_directory";
constexpr const char *OPTION_NVRAM_SAVE = "nvram_save";
constexpr const char *OPTION_DRC = "drc";

class emu_options : public core_options
{
public:
	emu_options();

	const char *nvram_directory() const { const char *const dir = value(OPTION_NVRAM_DIRECTORY); return dir ? dir : ""; }
	bool nvram_save() const { return int_value(OPTION_NVRAM_SAVE) != 0; }

	// The card the user chose for a slot, by the slot device's tag without
	// the leading colon; null when the user named none (an empty name asks
	// for an empty slot).
	const std::string *slot_option(std::string_view slot) const;
	void set_slot_option(std::string_view slot, std::string card);

private:
	std::map<std::string, std::string, std::less<> > m_slot_options;
};

#endif // VEXO_EMU_EMUOPTS_H
