// The PSX CPU's disassembler over instruction words from a ROM, with and
// without a live CPU behind it: every word gives one line and a length of 4.
#include "fuzz_support.h"

#include "cpu/psx/psxdasm.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace {

class bytes_buffer : public util::disasm_interface::data_buffer
{
public:
	bytes_buffer(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) { }
	u8 r8(offs_t pc) const override { return pc < m_size ? m_data[pc] : 0; }
	u16 r16(offs_t pc) const override { return u16(r8(pc) | (r8(pc + 1) << 8)); }
	u32 r32(offs_t pc) const override { return u32(r16(pc)) | (u32(r16(pc + 2)) << 16); }
	u64 r64(offs_t pc) const override { return u64(r32(pc)) | (u64(r32(pc + 4)) << 32); }

private:
	const std::uint8_t *m_data;
	std::size_t m_size;
};

// a CPU whose registers and latch come from the input's first bytes
class input_cpu : public psxcpu_disassembler::config
{
public:
	input_cpu(const bytes_buffer &input) : m_input(input) { }
	u32 pc() override { return 0; }
	u32 delayr() override { return m_input.r8(0) & 0x3f; }
	u32 delayv() override { return m_input.r32(0); }
	u32 r(int index) override { return m_input.r32(u32(index) * 4); }

private:
	const bytes_buffer &m_input;
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	bytes_buffer const buffer(data, size);
	input_cpu cpu(buffer);
	psxcpu_disassembler plain;
	psxcpu_disassembler linked(&cpu);
	for (offs_t pc = 0; pc < size; pc += 4)
	{
		for (psxcpu_disassembler *dasm : { &plain, &linked })
		{
			std::ostringstream text;
			u32 const result = dasm->disassemble(text, pc, buffer, buffer);
			VEXO_FUZZ_CHECK(result == (0x80000004 | (result & 0x78000000)));
			VEXO_FUZZ_CHECK(!text.str().empty());
			VEXO_FUZZ_CHECK(text.str().find('\n') == std::string::npos);
		}
	}
	return 0;
}
