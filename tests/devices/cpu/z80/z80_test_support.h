// A Z80 or NSC800 in a mini machine for the core's tests and benchmarks: 64
// KiB of RAM over the whole program space, I/O ports served and logged by the
// test, and the core's registers open to the test.
#ifndef VEXO_TESTS_DEVICES_CPU_Z80_Z80_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_Z80_Z80_TEST_SUPPORT_H

#include "cpu/z80/z80.h"

#include "emu_test_support.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace z80_test {

// the core's members, open to the tests
template <class Base>
class open_core : public Base
{
public:
	using Base::Base;

	// runs the loop with the counter at cycles and returns the counter after
	int run(int cycles)
	{
		this->m_icount = cycles;
		this->execute_run();
		return this->m_icount;
	}
	void set_input(int line, int state) { this->execute_set_input(line, state); }
	// a reset of the processor alone, as its reset line gives
	void reset_alone() { Base::reset_device(*this); }

	using Base::PC; using Base::SP; using Base::AF; using Base::BC; using Base::DE; using Base::HL;
	using Base::IX; using Base::IY; using Base::WZ;
	using Base::m_af2; using Base::m_bc2; using Base::m_de2; using Base::m_hl2; using Base::m_prvpc;
	using Base::m_r; using Base::m_r2; using Base::m_iff1; using Base::m_iff2; using Base::m_halt; using Base::m_im; using Base::m_i;
	using Base::m_nmi_pending; using Base::m_irq_state; using Base::m_wait_state;
	using Base::m_after_ei; using Base::m_after_ldair; using Base::m_q; using Base::m_pending_prefix; using Base::m_icount;
};

class z80_test_device : public open_core<z80_device>
{
public:
	z80_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
};

class nsc800_test_device : public open_core<nsc800_device>
{
public:
	nsc800_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);
	using nsc800_device::m_nsc800_irq_state;
};

DECLARE_DEVICE_TYPE(Z80_TEST, z80_test_device)
DECLARE_DEVICE_TYPE(NSC800_TEST, nsc800_test_device)

// Records the CPU's halt, acknowledge and refresh callbacks.
class z80_probe_device : public device_t
{
public:
	z80_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	void halt(int state) { halts.push_back(state); }
	void irqack(int state) { acks.push_back(state); }
	void refresh(offs_t offset, u8 data, u8 mask) { (void)data; (void)mask; refreshes.push_back(u16(offset)); }

	std::vector<int> halts;
	std::vector<int> acks;
	std::vector<u16> refreshes;

protected:
	void device_start() override { }
};

DECLARE_DEVICE_TYPE(Z80_PROBE, z80_probe_device)

// one port access: 'r' or 'w'
struct port_access
{
	u16 port;
	u8 value;
	char kind;
	bool operator==(const port_access &) const = default;
};

// What the machine is built with.
struct machine_setup
{
	bool nsc800 = false;
	bool logging = false;
	// the halt, acknowledge and refresh callbacks bound to the probe
	bool probed = false;
	// the debugger enabled with its instruction hook
	bool debugger = false;
	// binds the CPU's callbacks or daisy chain before the machine starts
	std::function<void (machine_config &config, z80_device &cpu)> configure;
};

// The CPU at ":maincpu", started and reset, over its RAM and the test's ports.
template <class Cpu>
class basic_machine
{
public:
	explicit basic_machine(const machine_setup &setup = machine_setup());
	~basic_machine();

	emu_test::mini_machine &mini() { return *m_machine; }
	Cpu &cpu() { return *m_cpu; }
	z80_probe_device &probe() { return *m_probe; }
	std::array<u8, 0x10000> &ram() { return m_ram; }
	// copies bytes into RAM at an address
	void load(u16 address, const std::vector<u8> &bytes);

	// what an IN reads, by port; unlisted ports read 0xff
	std::function<u8 (u16 port)> port_reader;
	std::vector<port_access> ports;

private:
	std::unique_ptr<emu_test::mini_machine> m_machine;
	Cpu *m_cpu = nullptr;
	z80_probe_device *m_probe = nullptr;
	std::array<u8, 0x10000> m_ram{};
};

using z80_machine = basic_machine<z80_test_device>;
using nsc800_machine = basic_machine<nsc800_test_device>;

extern template class basic_machine<z80_test_device>;
extern template class basic_machine<nsc800_test_device>;

// where the build put the assembled programs and where the conformance data is
extern const char *const program_directory;
extern const char *const conformance_directory;
// the references of the disassembler's sweep
extern const char *const objdump_program;
extern const char *const z80dasm_program;
extern const char *const assembler_program;
extern const char *const objcopy_program;
std::vector<u8> program_bytes(const std::string &name);

} // namespace z80_test

#endif // VEXO_TESTS_DEVICES_CPU_Z80_Z80_TEST_SUPPORT_H
