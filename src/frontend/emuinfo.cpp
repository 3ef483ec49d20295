// The frontend's side of the core's hooks.
#include "emuinfo.h"

#include "version.h"

const char *emulator_info::get_appname()
{
	return "VEXO";
}

const char *emulator_info::get_appname_lower()
{
	return "vexo";
}

const char *emulator_info::get_build_version()
{
	return VEXO_VERSION;
}

// The selection menu comes with the UI; until then there is nothing to show.
void emulator_info::display_ui_chooser(running_machine &)
{
}

// The UI and the scripting engine come later; until then a frame has nothing of theirs.
void emulator_info::draw_user_interface(running_machine &)
{
}

void emulator_info::periodic_check()
{
}

bool emulator_info::frame_hook()
{
	return false;
}

bool emulator_info::standalone()
{
	return false;
}
