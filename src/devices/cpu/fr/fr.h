// The Fujitsu FR family of 32-bit controllers, as far as the boards that
// carry one need it: the program space with the chip's own RAM, the register
// file shown to the debugger and saved, and a time slice that takes the
// program counter from the reset vector of the vector table and executes
// nothing.
#ifndef VEXO_DEVICES_CPU_FR_FR_H
#define VEXO_DEVICES_CPU_FR_FR_H

#include "device/devcpu.h"
#include "memory/emumem.h"

#include <memory>
#include <string>

enum
{
	FR_PC = 0,
	FR_PS,
	FR_CCR,
	FR_ILM,
	FR_TBR,
	FR_RP,
	FR_SSP,
	FR_USP,
	FR_MD,
	FR_MDH,
	FR_MDL,
	FR_R0,
	FR_R1,
	FR_R2,
	FR_R3,
	FR_R4,
	FR_R5,
	FR_R6,
	FR_R7,
	FR_R8,
	FR_R9,
	FR_R10,
	FR_R11,
	FR_R12,
	FR_R13,
	FR_R14,
	FR_R15
};

class fr_cpu_device : public cpu_device
{
protected:
	fr_cpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, int addrbits, address_map_constructor internal_map);

	void device_start() override;
	void device_reset() override;

	void execute_run() override;
	void execute_set_input(int line, int state) override;

	std::unique_ptr<util::disasm_interface> create_disassembler() override;

	space_config_vector memory_space_config() const override;

	void state_string_export(const device_state_entry &entry, std::string &str) const override;

private:
	using cache_type = memory_access_cache<2, 0, ENDIANNESS_BIG>;

	u32 r15() const;
	void set_r15(u32 value);

	address_space_config m_space_config;
	address_space *m_space;
	// taken so that start checks the space's shape; the core reads nothing through it
	std::unique_ptr<cache_type> m_cache;
	const u32 *m_debug_flags;

	// R0-R14, then SSP and USP; R15 is whichever stack pointer PS.S selects
	u32 m_regs[17];
	u32 m_pc;
	u32 m_ps;
	// the base of the 1 KiB vector table; the reset vector is its last word
	u32 m_tbr;
	u32 m_rp;
	// MDH in the high half, MDL in the low
	u64 m_md;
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
