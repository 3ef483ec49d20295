// A device whose spaces, translation and disassembler each test shapes: units
// of every width, both byte orders, octal, refused addresses, a map of many
// RAM entries, paged and converted PCs and decrypted opcodes.
#ifndef VEXO_TESTS_EMU_DEBUG_SHAPED_CPU_H
#define VEXO_TESTS_EMU_DEBUG_SHAPED_CPU_H

#include "debug/debugbuf.h"

#include "device/device.h"
#include "device/didisasm.h"
#include "device/dimemory.h"
#include "memory/addrmap.h"
#include "memory/emumem.h"
#include "strformat.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace emu_test::dbg::shaped {

using data_buffer = debug_disasm_buffer::debug_data_buffer;

struct dasm_shape
{
	u32 flags = 0;
	u32 alignment = 1;
	u32 page_bits = 0;
	u32 page2_bits = 0;
	// the result word disassemble() returns
	u32 result = 0x80000001;
};

// Linear and real PCs differ in bits 4-7; opcodes decrypt by XOR 0x80 and
// parameters by XOR 0x01 in every unit. The text names the two sources' first
// bytes, and whether they are one object.
class fake_disassembler : public util::disasm_interface
{
public:
	explicit fake_disassembler(const dasm_shape &shape) : m_shape(shape) { }

	u32 interface_flags() const override { return m_shape.flags; }
	u32 page_address_bits() const override { return m_shape.page_bits; }
	u32 page2_address_bits() const override { return m_shape.page2_bits; }
	offs_t pc_linear_to_real(offs_t pc) const override { return pc ^ 0xf0; }
	offs_t pc_real_to_linear(offs_t pc) const override { return pc ^ 0xf0; }
	u8 decrypt8(u8 value, offs_t, bool opcode) const override { return value ^ (opcode ? 0x80 : 0x01); }
	u16 decrypt16(u16 value, offs_t, bool opcode) const override { return value ^ (opcode ? 0x8080 : 0x0101); }
	u32 decrypt32(u32 value, offs_t, bool opcode) const override { return value ^ (opcode ? 0x80808080 : 0x01010101); }
	u64 decrypt64(u64 value, offs_t, bool opcode) const override { return value ^ (opcode ? 0x8080808080808080ULL : 0x0101010101010101ULL); }
	u32 opcode_alignment() const override { return m_shape.alignment; }

	offs_t disassemble(std::ostream &stream, offs_t pc, const data_buffer &opcodes, const data_buffer &params) override
	{
		stream << util::string_format("%02X %02X%s", opcodes.r8(pc), params.r8(pc + 1), (&opcodes == &params) ? " same" : "");
		return m_shape.result;
	}

private:
	dasm_shape m_shape;
};

struct space_shape
{
	u8 width = 8;
	s8 shift = 0;
	u8 addrwidth = 16;
	endianness_t endian = ENDIANNESS_LITTLE;
	bool octal = false;
	// a decrypted-opcodes space beside the program one
	bool opcodes = false;
};

// RAM over the first 64K addresses of its spaces; the translation records every
// address it is asked about and refuses the chosen ones, for every kind of
// access or for writes only
class fake_cpu_device : public device_t, public device_memory_interface, public device_disasm_interface
{
public:
	fake_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	void shape(const space_shape &space, const dasm_shape &dasm)
	{
		m_dasm = dasm;
		offs_t const top = offs_t((u64(1) << space.addrwidth) - 1);
		address_map_constructor const ram([top] (address_map &map) { map(0, std::min<offs_t>(top, 0xffff)).ram(); }, "ram");
		m_program = address_space_config("program", space.endian, space.width, space.addrwidth, space.shift, ram);
		m_program.m_is_octal = space.octal;
		m_decrypted = m_program;
		m_decrypted.m_name = "decrypted_opcodes";
		m_layout.clear();
		m_layout.emplace_back(AS_PROGRAM, &m_program);
		if (space.opcodes)
			m_layout.emplace_back(AS_OPCODES, &m_decrypted);
	}

	std::set<offs_t> refused;
	std::set<offs_t> refused_writes;
	std::vector<offs_t> asked;
	std::vector<int> intentions;

protected:
	void device_start() override { }
	space_config_vector memory_space_config() const override { return m_layout; }
	std::unique_ptr<util::disasm_interface> create_disassembler() override { return std::make_unique<fake_disassembler>(m_dasm); }

	bool memory_translate(int, int intention, offs_t &address) override
	{
		asked.push_back(address);
		intentions.push_back(intention);
		bool const write = (intention & TRANSLATE_TYPE_MASK) == TRANSLATE_WRITE;
		return !refused.count(address) && !(write && refused_writes.count(address));
	}

private:
	dasm_shape m_dasm;
	address_space_config m_program;
	address_space_config m_decrypted;
	space_config_vector m_layout;
};

inline emu::detail::device_type_impl_base FAKE_DEBUGBUF_CPU{
		emu::detail::device_tag_struct<fake_cpu_device>{}, "debugbuf_cpu", "Disassembly Buffer Test CPU", __FILE__ };

inline fake_cpu_device::fake_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, FAKE_DEBUGBUF_CPU, tag, owner, clock)
	, device_memory_interface(mconfig, *this)
	, device_disasm_interface(mconfig, *this)
{
}

} // namespace emu_test::dbg::shaped

#endif // VEXO_TESTS_EMU_DEBUG_SHAPED_CPU_H
