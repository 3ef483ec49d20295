// The UI input manager: the events and pointer state the user interface reads.
#ifndef VEXO_EMU_UIINPUT_H
#define VEXO_EMU_UIINPUT_H

#include "standin.h"

class running_machine;

class ui_input_manager
{
public:
	explicit ui_input_manager(running_machine &machine) : m_machine(machine) { emu::standin::note("ui_input_manager"); }
	ui_input_manager(const ui_input_manager &) = delete;
	ui_input_manager &operator=(const ui_input_manager &) = delete;

	running_machine &machine() const { return m_machine; }

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_UIINPUT_H
