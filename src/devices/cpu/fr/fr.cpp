#include "fr.h"

#include "debug/debugcpu.h"
#include "machine.h"

#include "strformat.h"

#include <ostream>

namespace {

// the table base after reset, and the reset vector's place in the table
constexpr u32 TBR_RESET = 0x000ffc00;
constexpr u32 RESET_VECTOR_OFFSET = 0x3fc;

// Instructions are 16-bit words; until the instruction set is decoded, each
// is listed as its word.
class fr_word_disassembler : public util::disasm_interface
{
public:
	u32 opcode_alignment() const override { return 2; }
	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &) override
	{
		stream << util::string_format(".word $%04x", opcodes.r16(pc));
		return 2 | SUPPORTED;
	}
};

} // anonymous namespace

fr_cpu_device::fr_cpu_device(const machine_config &mconfig, device_type type, const char *tag, device_t *owner, u32 clock, address_map_constructor internal_map)
	: cpu_device(mconfig, type, tag, owner, clock)
	, m_space_config("program", ENDIANNESS_BIG, 32, 24, 0, internal_map)
	, m_program(nullptr)
	, m_debug_flags(nullptr)
	, m_pc(0)
	, m_tbr(TBR_RESET)
	, m_icount(0)
{
}

device_memory_interface::space_config_vector fr_cpu_device::memory_space_config() const
{
	return space_config_vector{ std::make_pair(AS_PROGRAM, &m_space_config) };
}

std::unique_ptr<util::disasm_interface> fr_cpu_device::create_disassembler()
{
	return std::make_unique<fr_word_disassembler>();
}

void fr_cpu_device::device_start()
{
	m_program = &space(AS_PROGRAM);
	m_debug_flags = &machine().debug_flags;

	state_add(FR_PC, "PC", m_pc).formatstr("%08X");
	state_add(FR_TBR, "TBR", m_tbr).formatstr("%08X");
	state_add(STATE_GENERIC_PC, "GENPC", m_pc).set_hidden();
	state_add(STATE_GENERIC_PCBASE, "CURPC", m_pc).set_hidden();

	set_cycle_counter(m_icount);
}

void fr_cpu_device::device_reset()
{
	m_tbr = TBR_RESET;
	m_pc = 0;
}

void fr_cpu_device::execute_run()
{
	m_pc = m_program->read_dword((m_tbr + RESET_VECTOR_OFFSET) & 0x00ffffff);
	if (*m_debug_flags & DEBUG_FLAG_CALL_HOOK)
	{
		if (device_debug *const debugger = debug())
			debugger->instruction_hook(m_pc);
	}
	m_icount = 0;
}


DEFINE_DEVICE_TYPE(MB91F155A, mb91f155a_device, "mb91f155a", "Fujitsu MB91F155A")

mb91f155a_device::mb91f155a_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: fr_cpu_device(mconfig, MB91F155A, tag, owner, clock,
			address_map_constructor(&mb91f155a_device::internal_map, "mb91f155a_device::internal_map", this))
{
}

void mb91f155a_device::internal_map(address_map &map)
{
	map(0x001000, 0x008fff).ram();
}
