// The 680x0 test machine.
#include "m68k_test_support.h"

#include <algorithm>

#include "strformat.h"

#include <fstream>
#include <stdexcept>
#include <iterator>
#include <ostream>

// Builds a machine around a single 680x0 CPU of the chosen type and gives its program space either
// 64 KiB of RAM or a bus that logs accesses. The constructor works in a fixed order: configure,
// start, install the memory, reset. Loads and pokes go through that same space, so on the logging
// bus they are recorded as writes and nothing is stored.
DEFINE_DEVICE_TYPE(SCC68070_TEST, scc68070_test_device, "scc68070_test", "SCC68070 base under test")

scc68070_test_device::scc68070_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: scc68070_base_device(mconfig, tag, owner, clock, SCC68070_TEST, address_map_constructor())
{
}

namespace m68k_test {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// bus_access. A 16-bit read at 0x1000 prints as {r 00001000 00000000 0000ffff}.
void PrintTo(const bus_access &a, std::ostream *os)
{
	*os << util::string_format("{%c %08x %08x %08x}", a.kind, a.address, a.data, a.mask);
}

m68k_machine::m68k_machine(const machine_setup &setup)
{
	m_machine = std::make_unique<emu_test::mini_machine>([&setup] (machine_config &config, device_t &)
	{
		auto &cpu = config.device_add<m68000_base_device>("maincpu", *setup.type, 8'000'000);
		if (setup.configure)
			setup.configure(cpu);
	});
	if (setup.debugger)
		m_machine->enable_debugger();
	m_cpu = &m_machine->device<m68000_base_device>("maincpu");
	m_machine->start();

	address_space &space = program();
	if (!setup.recording)
	{
		// The space works on this buffer directly, so m_ram must not be resized once it is
		// installed.
		m_ram.assign(0x10000, 0);
		space.install_ram_generic(0x0000, 0xffff, 0, read_or_write::READWRITE, m_ram.data());
	}
	else
	{
		// Handlers must match the bus width, and their offsets count bus units: offset 0x40 is
		// byte address 0x100 on 32 bits, 0x80 on 16 and 0x40 on 8. A logged read carries data 0,
		// not the value returned; narrower buses return the low bits of read_value.
		int const width = space.data_width();
		offs_t const top = space.addrmask();
		if (width == 32)
		{
			read32_space_offset_mask_delegate reader(*m_cpu);
			reader.set([this] (address_space &, offs_t offset, u32 mask) -> u32 { accesses.push_back({ 'r', offset * 4, 0, mask }); return read_value; }, "record read");
			write32_space_offset_mask_delegate writer(*m_cpu);
			writer.set([this] (address_space &, offs_t offset, u32 data, u32 mask) { accesses.push_back({ 'w', offset * 4, data, mask }); }, "record write");
			space.install_readwrite_handler(0, top, 0, 0, 0, reader, writer);
		}
		else if (width == 16)
		{
			read16_space_offset_mask_delegate reader(*m_cpu);
			reader.set([this] (address_space &, offs_t offset, u16 mask) -> u16 { accesses.push_back({ 'r', offset * 2, 0, mask }); return u16(read_value); }, "record read");
			write16_space_offset_mask_delegate writer(*m_cpu);
			writer.set([this] (address_space &, offs_t offset, u16 data, u16 mask) { accesses.push_back({ 'w', offset * 2, data, mask }); }, "record write");
			space.install_readwrite_handler(0, top, 0, 0, 0, reader, writer);
		}
		else
		{
			read8_space_offset_mask_delegate reader(*m_cpu);
			reader.set([this] (address_space &, offs_t offset, u8 mask) -> u8 { accesses.push_back({ 'r', offset, 0, mask }); return u8(read_value); }, "record read");
			write8_space_offset_mask_delegate writer(*m_cpu);
			writer.set([this] (address_space &, offs_t offset, u8 data, u8 mask) { accesses.push_back({ 'w', offset, data, mask }); }, "record write");
			space.install_readwrite_handler(0, top, 0, 0, 0, reader, writer);
		}
	}
	m_machine->reset();
}

m68k_machine::~m68k_machine() = default;

void m68k_machine::load(offs_t address, const std::vector<u16> &words)
{
	for (u16 const w : words)
	{
		poke16(address, w);
		address += 2;
	}
}

std::vector<u8> program_bytes(const std::string &name)
{
	// A file that cannot be opened gives the same empty result as an empty one; load_program
	// throws on both.
	std::ifstream file(std::string(program_directory) + "/" + name + ".bin", std::ios::binary);
	if (!file)
		return { };
	return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void load_program(m68k_machine &m, const std::string &name)
{
	std::vector<u8> const bytes = program_bytes(name);
	if (bytes.empty())
		throw std::runtime_error("no test program " + name);
	// Single-byte writes keep the file's byte order whatever the bus width.
	for (std::size_t i = 0; i < bytes.size(); i++)
		m.program().write_byte(offs_t(i), bytes[i]);
}

int m68k_machine::privilege_stops(const std::function<void ()> &part)
{
	running_machine &machine = m_machine->machine();
	m_cpu->debug()->go_privilege("");
	// Taken after the stop is armed, so only console lines printed from here on are counted.
	u32 const mark = emu_test::debugger_console_end(machine);
	part();
	std::vector<std::string> const lines = emu_test::debugger_console_lines(machine, mark);
	// Counts whole-line matches, so any change to the debugger's wording would give 0.
	return int(std::count(lines.begin(), lines.end(), "Stopped due to privilege change"));
}

} // namespace m68k_test
