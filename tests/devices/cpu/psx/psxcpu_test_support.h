// A PSX CPU in a mini machine for the core's tests and benchmarks: the core
// runs a given number of cycles straight, its registers go through the
// debugger's state entries, and its ROM comes from bytes the test gives.
#ifndef VEXO_TESTS_DEVICES_CPU_PSX_PSXCPU_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_PSX_PSXCPU_TEST_SUPPORT_H

#include "cpu/psx/psx.h"

#include "emu_test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace psx_test {

class psxcpu_test_device : public psxcpu_device
{
public:
	psxcpu_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// runs the loop with the counter at cycles and returns the counter after
	int run(int cycles)
	{
		m_cycles_left = cycles;
		execute_run();
		return m_cycles_left;
	}

	void set_input(int line, int state) { execute_set_input(line, state); }
	u64 clocks_to_cycles(u64 clocks) const { return execute_clocks_to_cycles(clocks); }
	u64 cycles_to_clocks(u64 cycles) const { return execute_cycles_to_clocks(cycles); }

	u32 gpr(int n) { return u32(state_int(PSXCPU_R0 + n)); }
	void set_gpr(int n, u32 value) { set_state_int(PSXCPU_R0 + n, value); }
	u32 cp0(int n) { return u32(state_int(PSXCPU_CP0R0 + n)); }
	void set_cp0(int n, u32 value) { set_state_int(PSXCPU_CP0R0 + n, value); }
	u32 pc_now() { return u32(state_int(PSXCPU_PC)); }
	void set_pc(u32 pc) { set_state_int(PSXCPU_PC, pc); }
	u32 delay_register() { return u32(state_int(PSXCPU_DELAYR)); }
	u32 delay_value() { return u32(state_int(PSXCPU_DELAYV)); }
	void set_delay(u32 reg, u32 value)
	{
		set_state_int(PSXCPU_DELAYR, reg);
		set_state_int(PSXCPU_DELAYV, value);
	}
	void set_hi_lo(u32 hi, u32 lo)
	{
		set_state_int(PSXCPU_HI, hi);
		set_state_int(PSXCPU_LO, lo);
	}
};

DECLARE_DEVICE_TYPE(PSXCPU_TEST, psxcpu_test_device)

// What the machine is built with.
struct machine_setup
{
	const char *ram_size = "2M";
	std::vector<u8> rom;          // region "rom" of the CPU; none when empty
	bool disable_rom_berr = false;
	bool with_rom_region = true;
	bool debugger = false;        // the debugger enabled with its hooks
	bool logging = false;         // the error log kept from the start
};

// The CPU at ":maincpu", started and reset.
class psx_machine
{
public:
	explicit psx_machine(const machine_setup &setup = machine_setup());
	~psx_machine();

	emu_test::mini_machine &mini() { return *m_machine; }
	psxcpu_test_device &cpu() { return *m_cpu; }
	address_space &program() { return m_cpu->space(AS_PROGRAM); }
	ram_device &ram() { return *m_cpu->subdevice<ram_device>("ram"); }

	// a little-endian word of main RAM
	u32 ram_word(u32 offset) const;
	void set_ram_word(u32 offset, u32 value);

private:
	std::unique_ptr<emu_test::mini_machine> m_machine;
	psxcpu_test_device *m_cpu = nullptr;
};

// The bytes of a flat binary the build made from an assembly source, by its
// base name; empty when it is missing.
std::vector<u8> program_bytes(const std::string &name);
// the folder of the built programs and of the R3000 records
extern const char *const program_directory;
extern const char *const conformance_directory;
extern const char *const objdump_program;

} // namespace psx_test

#endif // VEXO_TESTS_DEVICES_CPU_PSX_PSXCPU_TEST_SUPPORT_H
