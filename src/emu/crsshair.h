// The crosshair manager: the light-gun crosshairs drawn over the screens.
#ifndef VEXO_EMU_CRSSHAIR_H
#define VEXO_EMU_CRSSHAIR_H

#include "standin.h"

class running_machine;
class screen_device;

class crosshair_manager
{
public:
	explicit crosshair_manager(running_machine &machine) : m_machine(machine) { emu::standin::note("crosshair_manager"); }
	crosshair_manager(const crosshair_manager &) = delete;
	crosshair_manager &operator=(const crosshair_manager &) = delete;

	running_machine &machine() const { return m_machine; }

	// draws the screen's visible crosshairs into its container; none are visible yet
	void render(screen_device &screen) { (void)screen; }

private:
	running_machine &m_machine;
};

#endif // VEXO_EMU_CRSSHAIR_H
