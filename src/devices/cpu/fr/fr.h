// The Fujitsu FR family of 32-bit controllers, as far as the boards that
// carry one need it today: the program space with the chip's own RAM, and a
// time slice that takes the program counter from the reset vector of the
// vector table and executes nothing.
#ifndef VEXO_DEVICES_CPU_FR_FR_H
#define VEXO_DEVICES_CPU_FR_FR_H

#include "devcpu.h"
#include "emumem.h"

#include <memory>

enum
{
	FR_PC = 0,
	FR_TBR
};

class fr_cpu_device : public cpu_device
{
protected:
	fr_cpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, address_map_constructor internal_map);

	void device_start() override;
	void device_reset() override;

	u32 execute_min_cycles() const override { return 1; }
	u32 execute_max_cycles() const override { return 1; }
	void execute_run() override;

	space_config_vector memory_space_config() const override;

	std::unique_ptr<util::disasm_interface> create_disassembler() override;

private:
	address_space_config m_space_config;
	address_space *m_program;
	const u32 *m_debug_flags;

	u32 m_pc;
	// the base of the vector table; the reset vector is its last word
	u32 m_tbr;
	int m_icount;
};

DECLARE_DEVICE_TYPE(MB91F155A, mb91f155a_device)

class mb91f155a_device : public fr_cpu_device
{
public:
	mb91f155a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

private:
	void internal_map(address_map &map);
};

#endif // VEXO_DEVICES_CPU_FR_FR_H
