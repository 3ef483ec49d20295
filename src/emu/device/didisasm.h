// The disassembly interface: gives a device its disassembler, created on
// first use, and lets the machine configuration put an override in front of
// it that may answer for some instructions itself.
#ifndef VEXO_EMU_DIDISASM_H
#define VEXO_EMU_DIDISASM_H

#include "devdelegate.h"
#include "device.h"

#include "disasmintf.h"

#include <memory>
#include <ostream>
#include <utility>

class device_disasm_interface : public device_interface
{
public:
	// Returns 0 to leave the instruction to the device's own disassembler,
	// or the result word of the text it wrote itself.
	using dasm_override_delegate = emu::device_delegate<offs_t (std::ostream &stream, offs_t pc,
			const util::disasm_interface::data_buffer &opcodes, const util::disasm_interface::data_buffer &params)>;

	device_disasm_interface(const machine_config &mconfig, device_t &device);
	~device_disasm_interface() override;

	// configuration
	void set_dasm_override(const dasm_override_delegate &callback) { m_dasm_override = callback; }

	template <typename Function>
	void set_dasm_override(Function &&function, const char *name)
	{
		m_dasm_override.set(std::forward<Function>(function), name);
	}

	template <typename Function>
	void set_dasm_override(const char *tag, Function &&function, const char *name)
	{
		m_dasm_override.set(tag, std::forward<Function>(function), name);
	}

	// the device's one disassembler, created at the first call
	util::disasm_interface &get_disassembler();

protected:
	virtual std::unique_ptr<util::disasm_interface> create_disassembler() = 0;

	void interface_pre_start() override;

private:
	std::unique_ptr<util::disasm_interface> m_disasm;
	dasm_override_delegate m_dasm_override;
	bool m_started;
};

#endif // VEXO_EMU_DIDISASM_H
