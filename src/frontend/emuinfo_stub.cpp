#include "emuinfo_stub.h"

#include "emuinfo.h"

namespace emuinfo_stub {

std::vector<running_machine *> &ui_chooser_requests()
{
	static std::vector<running_machine *> s_requests;
	return s_requests;
}

} // namespace emuinfo_stub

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
	return "0.0 (no frontend)";
}

void emulator_info::display_ui_chooser(running_machine &machine)
{
	emuinfo_stub::ui_chooser_requests().push_back(&machine);
}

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
