// For the fuzz targets of the emulation core.
#include "fuzz_emu_support.h"

#include "emuinfo.h"
#include "gamedrv.h"

extern const game_driver driver____empty;

const char *emulator_info::get_appname() { return "VEXO"; }
const char *emulator_info::get_build_version() { return "0.0 (fuzzing)"; }
void emulator_info::display_ui_chooser(running_machine &machine) { (void)machine; }
void emulator_info::draw_user_interface(running_machine &machine) { (void)machine; }
void emulator_info::periodic_check() { }
bool emulator_info::frame_hook() { return false; }
bool emulator_info::standalone() { return false; }

namespace vexo_fuzz {

empty_machine::empty_machine()
	: config(std::make_unique<machine_config>(driver____empty, options))
	, machine(std::make_unique<running_machine>(*config, manager))
{
	emu_test::machine_access::start(*machine);
}

} // namespace vexo_fuzz
