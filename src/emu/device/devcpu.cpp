// The common base of processor cores.
#include "devcpu.h"

#include "machine/emuopts.h"
#include "mconfig.h"

// Registers the core with its four interfaces, then lets the machine's option and the core's own
// flag together decide whether it may recompile.
cpu_device::cpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, type, tag, owner, clock)
	, device_execute_interface(mconfig, *this)
	, device_memory_interface(mconfig, *this)
	, device_state_interface(mconfig, *this)
	, device_disasm_interface(mconfig, *this)
	, m_force_interpreter(false)
{
}

cpu_device::~cpu_device() = default;

bool cpu_device::allow_drc() const
{
	// The flag can only veto: with the option at 0 the result is false whatever the flag holds.
	return (mconfig().options().int_value(OPTION_DRC) != 0) && !m_force_interpreter;
}
