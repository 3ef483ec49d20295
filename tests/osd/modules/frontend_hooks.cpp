// The frontend's hooks that the emulation library calls, for a program that
// runs no machine: the modules' options only look systems up.
#include "emuinfo.h"

const char *emulator_info::get_appname() { return "VEXO"; }
const char *emulator_info::get_build_version() { return "0.0 (tests)"; }
void emulator_info::display_ui_chooser(running_machine &machine) { (void)machine; }
void emulator_info::draw_user_interface(running_machine &machine) { (void)machine; }
void emulator_info::periodic_check() { }
bool emulator_info::frame_hook() { return false; }
bool emulator_info::standalone() { return false; }
