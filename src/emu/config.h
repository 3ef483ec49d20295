// The configuration manager: the per-system and default settings kept in the
// configuration XML between runs.
#ifndef VEXO_EMU_CONFIG_H
#define VEXO_EMU_CONFIG_H

#include "standin.h"

class running_machine;

// the phase every section callback is called in
enum class config_type : int
{
	INIT = 0,        // before any file; no node
	CONTROLLER = 1,  // the controller file
	DEFAULT = 2,     // "default.cfg"
	SYSTEM = 3,      // the system's own file
	FINAL = 4        // after every file; no node
};

class configuration_manager
{
public:
	explicit configuration_manager(running_machine &machine) : m_machine(machine) { emu::standin::note("configuration_manager"); }
	configuration_manager(const configuration_manager &) = delete;
	configuration_manager &operator=(const configuration_manager &) = delete;

	running_machine &machine() const { return m_machine; }

	// No section is registered yet, so there is nothing to read or write.
	void load_settings() { emu::standin::note("configuration_manager::load_settings"); }
	void save_settings() { emu::standin::note("configuration_manager::save_settings"); }

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_CONFIG_H
