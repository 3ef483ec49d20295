// The frontend's side of the core's hooks.
#include "emuinfo.h"

const char *emulator_info::get_appname()
{
	return "VEXO";
}

// The selection menu comes with the UI; until then there is nothing to show.
void emulator_info::display_ui_chooser(running_machine &)
{
}
