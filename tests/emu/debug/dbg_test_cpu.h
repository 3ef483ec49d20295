// A small processor for the debugger's tests and fuzz target: 32-bit
// little-endian words in 64 KiB of RAM, one cycle an instruction (a nop
// takes its low bits more), with calls
// to step over, returns to step out of, and interrupt, exception and
// privilege hooks; and a front-end that runs queued console lines.
#ifndef VEXO_TESTS_EMU_DEBUG_DBG_TEST_CPU_H
#define VEXO_TESTS_EMU_DEBUG_DBG_TEST_CPU_H

#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"

#include "../machine_access.h"

#include "device/devcpu.h"
#include "machine/machine.h"

#include "disasmintf.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace emu_test::dbg {

// opcodes: the top byte; the register in bits 16-17, an address or line below
enum : u32
{
	OP_NOP = 0x00, OP_LOAD = 0x01, OP_STORE = 0x02, OP_CALL = 0x03, OP_RET = 0x04,
	OP_JUMP = 0x05, OP_DCALL = 0x06, OP_IRQ = 0x07, OP_EXCEPTION = 0x08, OP_PRIVILEGE = 0x09
};

constexpr u32 op(u32 code, u32 reg = 0, u32 low = 0) { return (code << 24) | (reg << 16) | (low & 0xffff); }

// A call is stepped over; a call with a trailing word steps over that word too.
class dbg_disassembler : public util::disasm_interface
{
public:
	u32 opcode_alignment() const override { return 4; }
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &) override
	{
		u32 const word = opcodes.r32(pc);
		stream << "op " << (word >> 24);
		switch (word >> 24)
		{
		case OP_CALL: return 4 | SUPPORTED | STEP_OVER;
		case OP_DCALL: return 4 | SUPPORTED | STEP_OVER | (1 << 27);
		case OP_RET: return 4 | SUPPORTED | STEP_OUT;
		default: return 4 | SUPPORTED;
		}
	}
};

// 32-bit little-endian words in 64 KiB of RAM; one cycle an instruction
// and a nop's low bits more
class dbg_cpu_device : public cpu_device
{
public:
	dbg_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	u32 reg[4] = { };
	std::vector<u32> stack;
	// the hook's running case first, as a fast core makes it
	bool running_case = false;

	void place(offs_t address, std::initializer_list<u32> words)
	{
		for (u32 word : words)
		{
			space(AS_PROGRAM).write_dword(address, word);
			address += 4;
		}
	}

protected:
	void device_start() override
	{
		set_cycle_counter(m_icount);
		state_add(0, "PC", m_pc);
		for (int i = 0; i < 4; ++i)
			state_add(1 + i, util::string_format("R%d", i).c_str(), reg[i]);
		state_add(STATE_GENERIC_PC, "GENPC", m_pc).set_hidden();
		state_add(STATE_GENERIC_PCBASE, "CURPC", m_ppc).set_hidden();
	}
	void device_reset() override { m_pc = m_ppc = 0; }

	space_config_vector memory_space_config() const override { return space_config_vector{ std::make_pair(AS_PROGRAM, &m_program_config) }; }
	std::unique_ptr<util::disasm_interface> create_disassembler() override { return std::make_unique<dbg_disassembler>(); }

	void execute_run() override
	{
		address_space &program = space(AS_PROGRAM);
		while (m_icount > 0)
		{
			m_ppc = m_pc;
			if ((machine().debug_flags & DEBUG_FLAG_CALL_HOOK) && !(running_case && debug()->instruction_hook_running(m_pc, m_icount)))
				debug()->instruction_hook(m_pc);
			u32 const word = program.read_dword(m_pc);
			m_pc = (m_pc + 4) & 0xffff;
			u32 const r = (word >> 16) & 3, low = word & 0xffff;
			switch (word >> 24)
			{
			case OP_NOP: m_icount -= int(low); break;
			case OP_LOAD: reg[r] = program.read_dword(low); break;
			case OP_STORE: program.write_dword(low, reg[r]); break;
			case OP_CALL: stack.push_back(m_pc); m_pc = low; break;
			case OP_DCALL: stack.push_back(m_pc + 4); m_pc = low; break;
			case OP_RET: if (!stack.empty()) { m_pc = stack.back(); stack.pop_back(); } break;
			case OP_JUMP: m_pc = low; break;
			case OP_IRQ: standard_irq_callback(int(low)); break;
			case OP_EXCEPTION: if (debug()) debug()->exception_hook(int(low)); break;
			case OP_PRIVILEGE: if (debug()) debug()->privilege_hook(); break;
			default: break;
			}
			--m_icount;
		}
	}

private:
	address_space_config m_program_config;
	int m_icount = 0;
	u32 m_pc = 0;
	u32 m_ppc = 0;
};

inline emu::detail::device_type_impl_base DBG_CPU_record{
		emu::detail::device_tag_struct<dbg_cpu_device>{}, "dbg_cpu", "Debugger Test CPU", __FILE__ };

inline dbg_cpu_device::dbg_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: cpu_device(mconfig, DBG_CPU_record, tag, owner, clock)
	, m_program_config("program", ENDIANNESS_LITTLE, 32, 16)
{
	set_addrmap(AS_PROGRAM, address_map_constructor([] (address_map &map) { map(0x0000, 0xffff).ram(); }, "ram"));
}

// The front-end of the tests: at each stop it notes where, then runs the
// next queued line; with none left it lets the machine go on.
class queue_osd : public emu_test::null_osd
{
public:
	std::deque<std::string> lines;
	std::vector<offs_t> stops;
	running_machine *machine = nullptr;
	// the display refreshes so far, and their count at each stop
	int updates = 0;
	std::vector<int> marks;

	void update(bool) override { ++updates; }

	void wait_for_debugger(device_t &device, bool firststop) override
	{
		if (firststop)
		{
			stops.push_back(device.debug()->history_pc(0));
			marks.push_back(updates);
		}
		debugger_manager &debugger = *machine->debugger();
		if (lines.empty())
		{
			debugger.cpu().visible_cpu()->debug()->go();
			return;
		}
		std::string const line = lines.front();
		lines.pop_front();
		debugger.console().execute_command(line, true);
	}
};

} // namespace emu_test::dbg

#endif // VEXO_TESTS_EMU_DEBUG_DBG_TEST_CPU_H
