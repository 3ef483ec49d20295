// The input manager: the host's input devices and the codes they report.
#ifndef VEXO_EMU_INPUT_H
#define VEXO_EMU_INPUT_H

#include "standin.h"

class running_machine;

class input_manager
{
public:
	explicit input_manager(running_machine &machine) : m_machine(machine) { emu::standin::note("input_manager"); }
	input_manager(const input_manager &) = delete;
	input_manager &operator=(const input_manager &) = delete;

	running_machine &machine() const { return m_machine; }

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_INPUT_H
