// An MN10200 in a mini machine for the core's tests and benchmark: RAM below
// the register window and at the program area 0x080000-0x0fffff, ports
// answered by a probe, registers through the debugger's state entries.
#ifndef VEXO_TESTS_DEVICES_CPU_MN10200_MN10200_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_MN10200_MN10200_TEST_SUPPORT_H

#include "cpu/mn10200/mn10200.h"

#include "emu_test_support.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace mn10200_test {

class mn10200_test_device : public mn10200_device
{
public:
	mn10200_test_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	// runs the loop with the counter at cycles and returns the counter after
	int run(int cycles)
	{
		m_icount = cycles;
		execute_run();
		return m_icount;
	}
	void set_input(int line, int state) { execute_set_input(line, state); }
	u64 clocks_to_cycles(u64 clocks) const { return execute_clocks_to_cycles(clocks); }

	using mn10200_device::m_pc;
	using mn10200_device::m_d;
	using mn10200_device::m_a;
	using mn10200_device::m_psw;
	using mn10200_device::m_mdr;
	using mn10200_device::m_nmicr;
	using mn10200_device::m_iagr;
	using mn10200_device::m_possible_irq;
	using mn10200_device::m_icrl;
	using mn10200_device::m_icrh;
	using mn10200_device::m_p4;
	using mn10200_device::m_sysclock_period;
	using mn10200_device::m_simple_timer;
	using mn10200_device::m_dma;
};

class mn10200_probe_device : public device_t
{
public:
	mn10200_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	u8 port_r(offs_t offset) { return pins[offset & 3]; }
	void port_w(offs_t offset, u8 data) { writes.push_back({ int(offset), data }); }

	struct port_write { int port; u8 value; };
	std::array<u8, 4> pins{ 0xff, 0xff, 0xff, 0xff };
	std::vector<port_write> writes;

protected:
	void device_start() override { }
};

DECLARE_DEVICE_TYPE(MN10200_TEST, mn10200_test_device)
DECLARE_DEVICE_TYPE(MN10200_PROBE, mn10200_probe_device)

struct machine_setup
{
	u32 clock = 12'500'000;
	bool logging = false;
	bool debugger = false;
};

class mn10200_machine
{
public:
	explicit mn10200_machine(const machine_setup &setup = machine_setup());
	~mn10200_machine();

	emu_test::mini_machine &mini() { return *m_machine; }
	mn10200_test_device &cpu() { return *m_cpu; }
	mn10200_probe_device &probe() { return *m_probe; }
	address_space &program() { return m_cpu->space(AS_PROGRAM); }

	// bytes at an address of either RAM
	void load(u32 address, const std::vector<u8> &bytes);
	u8 byte(u32 address) const;

	static constexpr u32 low_ram_end = 0x00fbff;
	static constexpr u32 rom_base = 0x080000;

private:
	std::unique_ptr<emu_test::mini_machine> m_machine;
	mn10200_test_device *m_cpu = nullptr;
	mn10200_probe_device *m_probe = nullptr;
	std::vector<u8> m_low_ram;
	std::vector<u8> m_rom_ram;
};

} // namespace mn10200_test

#endif // VEXO_TESTS_DEVICES_CPU_MN10200_MN10200_TEST_SUPPORT_H
