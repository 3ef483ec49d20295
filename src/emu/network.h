// The network manager: which host interface each emulated network device uses.
#ifndef VEXO_EMU_NETWORK_H
#define VEXO_EMU_NETWORK_H

#include "standin.h"

class running_machine;

class network_manager
{
public:
	explicit network_manager(running_machine &machine) : m_machine(machine) { emu::standin::note("network_manager"); }
	network_manager(const network_manager &) = delete;
	network_manager &operator=(const network_manager &) = delete;

	running_machine &machine() const { return m_machine; }

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_NETWORK_H
