// The disassembly interface and the wrapper that puts a configured override
// in front of a device's own disassembler.
#include "didisasm.h"

namespace {

// Forwards everything to the device's disassembler, except that the
// override is asked first for every instruction.
class device_disasm_indirect : public util::disasm_interface
{
public:
	device_disasm_indirect(std::unique_ptr<util::disasm_interface> &&dasm, const device_disasm_interface::dasm_override_delegate &dasm_override)
		: m_dasm(std::move(dasm))
		, m_dasm_override(dasm_override)
	{
	}

	u32 interface_flags() const override { return m_dasm->interface_flags(); }
	u32 page_address_bits() const override { return m_dasm->page_address_bits(); }
	u32 page2_address_bits() const override { return m_dasm->page2_address_bits(); }
	offs_t pc_linear_to_real(offs_t pc) const override { return m_dasm->pc_linear_to_real(pc); }
	offs_t pc_real_to_linear(offs_t pc) const override { return m_dasm->pc_real_to_linear(pc); }
	u8 decrypt8(u8 value, offs_t pc, bool opcode) const override { return m_dasm->decrypt8(value, pc, opcode); }
	u16 decrypt16(u16 value, offs_t pc, bool opcode) const override { return m_dasm->decrypt16(value, pc, opcode); }
	u32 decrypt32(u32 value, offs_t pc, bool opcode) const override { return m_dasm->decrypt32(value, pc, opcode); }
	u64 decrypt64(u64 value, offs_t pc, bool opcode) const override { return m_dasm->decrypt64(value, pc, opcode); }
	u32 opcode_alignment() const override { return m_dasm->opcode_alignment(); }

	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override
	{
		offs_t const result = m_dasm_override(stream, pc, opcodes, params);
		if (result)
			return result;
		return m_dasm->disassemble(stream, pc, opcodes, params);
	}

private:
	std::unique_ptr<util::disasm_interface> m_dasm;
	const device_disasm_interface::dasm_override_delegate &m_dasm_override;
};

} // anonymous namespace


device_disasm_interface::device_disasm_interface(const machine_config &mconfig, device_t &device)
	: device_interface(device, "disasm")
	, m_dasm_override(device)
	, m_started(false)
{
	(void)mconfig;
}

device_disasm_interface::~device_disasm_interface() = default;

util::disasm_interface &device_disasm_interface::get_disassembler()
{
	if (m_disasm)
		return *m_disasm;

	if (m_dasm_override.isnull())
	{
		m_disasm = create_disassembler();
		return *m_disasm;
	}

	// Asked for before the device started, the override would be called
	// without its object: bind it now, as the start would have.
	m_dasm_override.resolve();
	m_disasm = std::make_unique<device_disasm_indirect>(create_disassembler(), m_dasm_override);
	return *m_disasm;
}

void device_disasm_interface::interface_pre_start()
{
	if (m_started)
		return;
	m_started = true;
	m_dasm_override.resolve();
}
