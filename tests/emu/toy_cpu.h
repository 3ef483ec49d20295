// A toy processor for the execution-interface and CPU-device tests: its
// execute_run counts its cycle counter down and it records what its core
// would see of the input lines and resets.
#ifndef VEXO_TESTS_EMU_TOY_CPU_H
#define VEXO_TESTS_EMU_TOY_CPU_H

#include "device/devcpu.h"

#include <functional>
#include <memory>
#include <vector>

namespace emu_test {

class toy_cpu_device;

// the toy core's disassembler: every instruction is a one-byte "nop"
std::unique_ptr<util::disasm_interface> make_toy_disassembler();

extern emu::detail::device_type_impl_base TOY_CPU_device_type_record;
inline constexpr device_type TOY_CPU = TOY_CPU_device_type_record;

class toy_cpu_device : public cpu_device
{
public:
	// one call of execute_set_input
	struct input_change
	{
		int line;
		int state;
		bool operator==(const input_change &) const = default;
	};

	toy_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// what the core saw
	std::vector<input_change> inputs;
	int runs = 0;
	int resets = 0;
	u64 cycles_run = 0;
	std::vector<int> granted;   // the counter at the start of each run
	int vblank_calls = 0;

	// Behaviour chosen by the test, before the machine starts where it
	// matters. The core takes step_cycles per instruction; on_instruction
	// runs before each one.
	u64 clock_divider = 1;
	u32 min_cycles = 1;
	bool nmi_edge_triggered = false;
	bool sets_counter = true;
	int step_cycles = 1;
	std::function<void (toy_cpu_device &)> on_instruction;

	// the default vector of line n is 0x100 + n
	static constexpr u32 default_vector(int line) { return 0x100 + u32(line); }

	void force_interpreter() { m_force_interpreter = true; }
	void vblank_irq(device_t &device) { (void)device; ++vblank_calls; }
	int icount() const { return m_icount; }

protected:
	void device_start() override;
	void device_reset() override { ++resets; }

	u64 execute_clocks_to_cycles(u64 clocks) const override { return clocks / clock_divider; }
	u64 execute_cycles_to_clocks(u64 cycles) const override { return cycles * clock_divider; }
	u32 execute_min_cycles() const override { return min_cycles; }
	u32 execute_default_irq_vector(int line) const override { return default_vector(line); }
	bool execute_input_edge_triggered(int line) const override { return nmi_edge_triggered && (line == LINE_NMI); }
	void execute_run() override;
	void execute_set_input(int line, int state) override { inputs.push_back(input_change{ line, state }); }

	space_config_vector memory_space_config() const override { return space_config_vector(); }
	std::unique_ptr<util::disasm_interface> create_disassembler() override;

private:
	int m_icount = 0;
	u32 m_pc = 0;
};

} // namespace emu_test

#endif // VEXO_TESTS_EMU_TOY_CPU_H
