// The toy processor of the execution-interface and CPU-device tests.
#include "toy_cpu.h"

#include <algorithm>

namespace emu_test {

namespace {

// every instruction is a one-byte "nop"
class toy_disassembler : public util::disasm_interface
{
public:
	u32 opcode_alignment() const override { return 1; }

	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override
	{
		(void)pc;
		(void)opcodes;
		(void)params;
		stream << "nop";
		return 1;
	}
};

} // anonymous namespace

constinit emu::detail::device_type_impl_base TOY_CPU_device_type_record{
		emu::detail::device_tag_struct<toy_cpu_device>{}, "toy_cpu", "Toy CPU", __FILE__ };

toy_cpu_device::toy_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: cpu_device(mconfig, TOY_CPU, tag, owner, clock)
{
}

void toy_cpu_device::device_start()
{
	// The flag is read only here, so a test has to clear it before the machine starts.
	if (sets_counter)
		set_cycle_counter(m_icount);
	state_add(STATE_GENERIC_PC, "GENPC", m_pc);
	save_item(m_icount, "m_icount");
	save_item(m_pc, "m_pc");
}

void toy_cpu_device::execute_run()
{
	++runs;
	granted.push_back(m_icount);
	while (m_icount > 0)
	{
		// The hook comes before the step is worked out, so a step_cycles it sets already applies
		// to this instruction.
		if (on_instruction)
			on_instruction(*this);
		// Cutting the last step to what is left makes the counter end at exactly 0: a grant of 5
		// with step_cycles 2 takes 2, 2 and 1, adding 5 to cycles_run and 3 to m_pc. A step_cycles
		// of 0 would never bring the counter down.
		int const step = std::min(m_icount, step_cycles);
		m_icount -= step;
		cycles_run += u64(step);
		++m_pc;
	}
}

std::unique_ptr<util::disasm_interface> make_toy_disassembler()
{
	return std::make_unique<toy_disassembler>();
}

std::unique_ptr<util::disasm_interface> toy_cpu_device::create_disassembler()
{
	return make_toy_disassembler();
}

} // namespace emu_test
