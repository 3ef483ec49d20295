// The ROM load manager: loads the system's ROM regions and disk images when
// it is made.
#ifndef VEXO_EMU_ROMLOAD_H
#define VEXO_EMU_ROMLOAD_H

#include "standin.h"

class running_machine;

class rom_load_manager
{
public:
	explicit rom_load_manager(running_machine &machine) : m_machine(machine) { emu::standin::note("rom_load_manager"); }
	rom_load_manager(const rom_load_manager &) = delete;
	rom_load_manager &operator=(const rom_load_manager &) = delete;

	running_machine &machine() const { return m_machine; }

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_ROMLOAD_H
