// An MCS-51 family member in a mini machine: program bytes in the member's
// ROM region and RAM above it, RAM over the whole io space, ports and the
// serial lines answered by a probe, the core's state reached through a
// subclass of the member.
#ifndef VEXO_TESTS_DEVICES_CPU_MCS51_MCS51_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_MCS51_MCS51_TEST_SUPPORT_H

#include "cpu/mcs51/mcs51.h"

#include "emu_test_support.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace mcs51_test {

// Builds a small machine around one CPU type and lets a test drive it instruction by instruction.
// The mcs51_machine constructor adds the CPU and the probe, places the program, starts the
// machine, maps the RAM and resets. After that a test loads bytes, calls step() and looks at the
// core through cpu() and at port and serial traffic through probe(). The struct here is an empty
// tag that device_add hands on to test_cpu as its last constructor argument.
struct as_test { };

template <class Member>
class test_cpu : public Member
{
public:
	test_cpu(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock, as_test)
		: Member(mconfig, tag, owner, clock)
	{
	}

	// runs the loop with the counter at cycles and returns the counter after
	int run(int cycles)
	{
		// The loop counts m_icount down and finishes the instruction it is in, so the result can
		// be negative. step() relies on this: with a budget of 1, a two-cycle instruction leaves
		// -1, and 1 - (-1) gives its 2 cycles.
		this->m_icount = cycles;
		this->execute_run();
		return this->m_icount;
	}
	void set_input(int line, int state) { this->execute_set_input(line, state); }
	u64 clocks_to_cycles(u64 clocks) const { return this->execute_clocks_to_cycles(clocks); }
	u64 cycles_to_clocks(u64 cycles) const { return this->execute_cycles_to_clocks(cycles); }
	u32 input_lines() const { return this->execute_input_lines(); }
	u8 sfr_r(size_t offset) { return this->sfr_read(offset); }
	void sfr_w(size_t offset, u8 data) { this->sfr_write(offset, data); }
	u8 &sfr(size_t offset) { return this->m_sfr_ram[offset]; }
	u8 &ram(size_t offset) { return this->m_scratchpad[offset]; }
	u8 &r(int n) { return this->reg(n); }
	std::unique_ptr<util::disasm_interface> disassembler() { return this->create_disassembler(); }

	using mcs51_cpu_device::m_pc;
	using mcs51_cpu_device::m_ppc;
	using mcs51_cpu_device::m_op_cycles;
	using mcs51_cpu_device::m_rom_size;
	using mcs51_cpu_device::m_ram_mask;
	using mcs51_cpu_device::m_features;
	using mcs51_cpu_device::m_num_interrupts;
	using mcs51_cpu_device::m_irq_prio;
	using mcs51_cpu_device::m_irq_active;
	using mcs51_cpu_device::m_cur_irq_prio;
	using mcs51_cpu_device::m_last_line_state;
	using mcs51_cpu_device::m_recalc_parity;
	using mcs51_cpu_device::m_ds5002fp;
	using mcs51_cpu_device::m_uart;
};

class mcs51_probe_device : public device_t
{
public:
	mcs51_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	template <int Port> u8 port_r() { return pins[Port]; }
	// Writes are only recorded, in order and with their port number. They do not change pins, so a
	// later read of the same port still gets what the test put there.
	template <int Port> void port_w(u8 data) { writes.push_back({ Port, data }); }
	void serial_w(u8 data) { sent.push_back(data); }
	u8 serial_r() { return receive; }

	struct port_write { int port; u8 value; };
	// All input pins read high until a test pulls some low.
	std::array<u8, 4> pins{ 0xff, 0xff, 0xff, 0xff };
	std::vector<port_write> writes;
	std::vector<u8> sent;
	u8 receive = 0;

protected:
	void device_start() override { }
};

DECLARE_DEVICE_TYPE(MCS51_PROBE, mcs51_probe_device)

struct machine_setup
{
	u32 clock = 12'000'000;
	bool logging = false;
	bool debugger = false;
	std::vector<u8> program;          // loaded at address 0 before the start
	std::string nvram_directory;      // the DS5002FP's file is read when set
	std::vector<u8> internal_region;  // the DS5002FP's "internal" region, when not empty
};

inline machine_setup program_setup(std::vector<u8> program, bool debugger = false)
{
	machine_setup setup;
	setup.program = std::move(program);
	setup.debugger = debugger;
	return setup;
}

template <class Member>
class mcs51_machine
{
public:
	using cpu_type = test_cpu<Member>;

	// The order of the steps matters. Regions are allocated and filled before start(), the RAM is
	// mapped once the address spaces are there, and reset() comes last so that the CPU begins with
	// its whole memory in place.
	explicit mcs51_machine(const machine_setup &setup = machine_setup())
		: m_program_ram(0x10000, 0)
		, m_io_ram(0x20000, 0)
	{
		m_machine = std::make_unique<emu_test::mini_machine>([&setup] (machine_config &config, device_t &)
		{
			auto &cpu = config.device_add<cpu_type>("maincpu", I8051, setup.clock, as_test{ });
			config.device_add<mcs51_probe_device>("probe", MCS51_PROBE, 0);
			cpu.template port_in_cb<0>().set(":probe", FUNC(mcs51_probe_device::port_r<0>));
			cpu.template port_in_cb<1>().set(":probe", FUNC(mcs51_probe_device::port_r<1>));
			cpu.template port_in_cb<2>().set(":probe", FUNC(mcs51_probe_device::port_r<2>));
			cpu.template port_in_cb<3>().set(":probe", FUNC(mcs51_probe_device::port_r<3>));
			cpu.template port_out_cb<0>().set(":probe", FUNC(mcs51_probe_device::port_w<0>));
			cpu.template port_out_cb<1>().set(":probe", FUNC(mcs51_probe_device::port_w<1>));
			cpu.template port_out_cb<2>().set(":probe", FUNC(mcs51_probe_device::port_w<2>));
			cpu.template port_out_cb<3>().set(":probe", FUNC(mcs51_probe_device::port_w<3>));
			cpu.serial_tx_cb().set(":probe", FUNC(mcs51_probe_device::serial_w));
			cpu.serial_rx_cb().set(":probe", FUNC(mcs51_probe_device::serial_r));
		});
		m_cpu = &m_machine->device<cpu_type>("maincpu");
		m_probe = &m_machine->device<mcs51_probe_device>("probe");
		// This has to be set before nvram_load() below, which looks for its file there.
		if (!setup.nvram_directory.empty())
			m_machine->config().options().set_value(OPTION_NVRAM_DIRECTORY, setup.nvram_directory, 151);
		m_rom_size = u32(m_cpu->m_rom_size);
		// A member with no internal ROM gets no region. m_rom then stays null, and load() never
		// touches it because no address is below a size of 0.
		if (m_rom_size)
			m_rom = m_machine->machine().memory().region_alloc(":maincpu", m_rom_size, 1, ENDIANNESS_LITTLE)->base();
		if (!setup.internal_region.empty())
		{
			memory_region *const region = m_machine->machine().memory().region_alloc(":maincpu:internal", u32(setup.internal_region.size()), 1, ENDIANNESS_LITTLE);
			std::copy(setup.internal_region.begin(), setup.internal_region.end(), region->base());
		}
		if (setup.logging)
			m_machine->enable_logging();
		if (setup.debugger)
			m_machine->machine().debug_flags = DEBUG_FLAG_ENABLED | DEBUG_FLAG_CALL_HOOK;
		load(0, setup.program);
		m_machine->start();
		// The vector is indexed by full program address, so its start is shifted by the ROM size.
		// With 0x1000 bytes of ROM, address 0x1000 is m_program_ram[0x1000] and the first 0x1000
		// bytes of the vector go unused. load() counts on this.
		m_cpu->space(AS_PROGRAM).install_ram_generic(m_rom_size, 0xffff, 0, read_or_write::READWRITE, m_program_ram.data() + m_rom_size);
		address_space &io = m_cpu->space(AS_IO);
		io.install_ram_generic(0, io.addrmask(), 0, read_or_write::READWRITE, m_io_ram.data());
		if (m_cpu->m_features & mcs51_cpu_device::FEATURE_DS5002FP)
			m_machine->machine().nvram_load();
		m_machine->reset();
	}

	emu_test::mini_machine &mini() { return *m_machine; }
	cpu_type &cpu() { return *m_cpu; }
	mcs51_probe_device &probe() { return *m_probe; }

	// bytes of program memory, in the ROM region or the RAM above it
	void load(u32 address, const std::vector<u8> &bytes)
	{
		for (const u8 b : bytes)
		{
			// Addresses wrap at 64K: two bytes loaded at 0xffff land at 0xffff and 0x0000.
			address &= 0xffff;
			if (address < m_rom_size)
				m_rom[address] = b;
			else
				m_program_ram[address] = b;
			address++;
		}
	}
	u8 &io(u32 address) { return m_io_ram[address]; }

	// runs one instruction at the program counter and returns its cycles
	int step() { return 1 - m_cpu->run(1); }

private:
	std::unique_ptr<emu_test::mini_machine> m_machine;
	cpu_type *m_cpu = nullptr;
	mcs51_probe_device *m_probe = nullptr;
	u32 m_rom_size = 0;
	// Points into the region, which the machine owns.
	u8 *m_rom = nullptr;
	// The address spaces hold raw pointers into this vector and the next, so neither may be
	// resized after construction.
	std::vector<u8> m_program_ram;
	std::vector<u8> m_io_ram;
};

} // namespace mcs51_test

#endif // VEXO_TESTS_DEVICES_CPU_MCS51_MCS51_TEST_SUPPORT_H
