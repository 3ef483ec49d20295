// The cheat engine's manager for one machine; it finds no cheat files yet,
// so with the option "cheat" on there is nothing to run or draw, and the
// engine can only be switched off and on.
#ifndef VEXO_FRONTEND_CHEAT_H
#define VEXO_FRONTEND_CHEAT_H

#include "language.h"

#include "emuopts.h"
#include "machine.h"

class render_container;
class vexo_ui_manager;

class cheat_manager
{
public:
	explicit cheat_manager(running_machine &machine)
		: m_machine(machine)
	{
		// loading the (empty) cheat list switches the engine on
		if (cheat_option())
			m_disabled = false;
	}

	running_machine &machine() const { return m_machine; }
	bool cheats_enabled() const { return !m_disabled; }

	// switches all cheats on or off; only with the option "cheat" on
	void set_enable(bool enable)
	{
		if (!cheat_option())
			return;
		if (!m_disabled && !enable)
		{
			m_machine.popmessage(TR("Cheats Disabled"));
			m_disabled = true;
		}
		else if (m_disabled && enable)
		{
			m_disabled = false;
			m_machine.popmessage(TR("Cheats Enabled"));
		}
	}

	// the cheats' output lines over the screen; none without cheats
	void render_text(vexo_ui_manager &ui, render_container &container) { (void)ui; (void)container; }

private:
	bool cheat_option() const { return m_machine.options().int_value(OPTION_CHEAT) != 0; }

	running_machine &m_machine;
	bool m_disabled = true;
};

#endif // VEXO_FRONTEND_CHEAT_H
