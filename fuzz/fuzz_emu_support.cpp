// For the fuzz targets of the emulation core.
#include "fuzz_emu_support.h"

#include "device/gamedrv.h"

extern const game_driver driver____empty;

namespace vexo_fuzz {

empty_machine::empty_machine()
	: config(std::make_unique<machine_config>(driver____empty, options))
	, machine(std::make_unique<running_machine>(*config, manager))
{
	emu_test::machine_access::start(*machine);
}

} // namespace vexo_fuzz
