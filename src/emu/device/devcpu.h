// The common base of processor cores: a device that executes, has address
// spaces, exposes its registers and can be disassembled.
#ifndef VEXO_EMU_DEVCPU_H
#define VEXO_EMU_DEVCPU_H

#include "device.h"
#include "didisasm.h"
#include "diexec.h"
#include "dimemory.h"
#include "distate.h"

#include "coretypes.h"

class cpu_device : public device_t,
		public device_execute_interface,
		public device_memory_interface,
		public device_state_interface,
		public device_disasm_interface
{
public:
	~cpu_device() override;

	// whether the core may use its dynamic recompiler; read when it starts
	bool allow_drc() const;

protected:
	cpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock);

	// a core sets this to stay on its interpreter, whatever the options say
	bool m_force_interpreter;
};

#endif // VEXO_EMU_DEVCPU_H
