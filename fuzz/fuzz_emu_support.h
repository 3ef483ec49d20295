// For the fuzz targets of the emulation core: the program hooks the core
// asks of its frontend, and the empty system started once per process.
#ifndef VEXO_FUZZ_FUZZ_EMU_SUPPORT_H
#define VEXO_FUZZ_FUZZ_EMU_SUPPORT_H

#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

namespace vexo_fuzz {

// The empty system, started; never stopped, the process ends first.
struct empty_machine
{
	empty_machine();

	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	std::unique_ptr<machine_config> config;
	std::unique_ptr<running_machine> machine;
};

} // namespace vexo_fuzz

#endif // VEXO_FUZZ_FUZZ_EMU_SUPPORT_H
