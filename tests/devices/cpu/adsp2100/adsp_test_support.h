// ADSP-21xx cores in mini machines: program RAM (one 24-bit word per
// address), data RAM and, on the ADSP-2181, I/O words the test records.
#ifndef VEXO_TESTS_DEVICES_CPU_ADSP2100_ADSP_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_CPU_ADSP2100_ADSP_TEST_SUPPORT_H

#include "cpu/adsp2100/adsp2100.h"

#include "emu_test_support.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace adsp_test {

// the core's members, open to the tests
template <class Base>
class open_adsp : public Base
{
public:
	using Base::Base;

	// runs a slice with the counter at cycles and returns the counter after
	int run(int cycles)
	{
		this->m_icount = cycles;
		this->execute_run();
		return this->m_icount;
	}
	void set_input(int line, int state) { this->execute_set_input(line, state); }
	void reset_alone() { Base::reset_device(*this); }

	using Base::write_reg0; using Base::write_reg1; using Base::write_reg2; using Base::write_reg3;
	using Base::read_reg0; using Base::read_reg3; using Base::check_irqs; using Base::state_import;
	using Base::m_core; using Base::m_alt; using Base::m_i; using Base::m_m; using Base::m_l; using Base::m_base;
	using Base::m_px; using Base::m_pc; using Base::m_ppc; using Base::m_loop; using Base::m_cntr;
	using Base::m_astat; using Base::m_sstat; using Base::m_mstat; using Base::m_idle;
	using Base::m_pc_stack; using Base::m_pc_sp; using Base::m_cntr_sp; using Base::m_cntr_stack; using Base::m_stat_sp; using Base::m_loop_sp;
	using Base::m_flagout; using Base::m_flagin; using Base::m_fl0; using Base::m_fl1; using Base::m_fl2;
	using Base::m_imask; using Base::m_icntl; using Base::m_irq_state; using Base::m_irq_latch; using Base::m_icount;
};

class adsp2100_test_device : public open_adsp<adsp2100_device> { public: using open_adsp::open_adsp; };
class adsp2101_test_device : public open_adsp<adsp2101_device> { public: using open_adsp::open_adsp; };
class adsp2104_test_device : public open_adsp<adsp2104_device> { public: using open_adsp::open_adsp; };
class adsp2105_test_device : public open_adsp<adsp2105_device> { public: using open_adsp::open_adsp; };
class adsp2115_test_device : public open_adsp<adsp2115_device> { public: using open_adsp::open_adsp; };
class adsp2181_test_device : public open_adsp<adsp2181_device> { public: using open_adsp::open_adsp; };

DECLARE_DEVICE_TYPE(ADSP2100_TEST, adsp2100_test_device)
DECLARE_DEVICE_TYPE(ADSP2101_TEST, adsp2101_test_device)
DECLARE_DEVICE_TYPE(ADSP2104_TEST, adsp2104_test_device)
DECLARE_DEVICE_TYPE(ADSP2105_TEST, adsp2105_test_device)
DECLARE_DEVICE_TYPE(ADSP2115_TEST, adsp2115_test_device)
DECLARE_DEVICE_TYPE(ADSP2181_TEST, adsp2181_test_device)

// what a transmit, receive, timer or DMOVLAY callback saw
struct callback_call
{
	char kind;       // 't' transmit, 'r' receive, 'm' timer, 'd' DMOVLAY
	u32 offset;
	u32 value;
	u32 mask;
	bool operator==(const callback_call &) const = default;
};

// Records the core's callbacks; a receive reads rx_value.
class adsp_probe_device : public device_t
{
public:
	adsp_probe_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

	u32 rx(offs_t offset, u32 mask) { calls.push_back({ 'r', offset, rx_value, mask }); return rx_value; }
	void tx(offs_t offset, u32 data, u32 mask) { calls.push_back({ 't', offset, data, mask }); }
	void timer(int state) { calls.push_back({ 'm', 0, u32(state), 0 }); }
	void dmovlay(offs_t offset, u16 data, u16 mask) { calls.push_back({ 'd', offset, data, mask }); }

	std::vector<callback_call> calls;
	u32 rx_value = 0;

protected:
	void device_start() override { }
};

DECLARE_DEVICE_TYPE(ADSP_PROBE, adsp_probe_device)

struct machine_setup
{
	bool logging = false;
	bool callbacks = true;   // the serial, timer and DMOVLAY callbacks bound
	bool debugger = false;
};

// The CPU at ":maincpu", started and reset.
template <class Cpu>
class adsp_machine
{
public:
	explicit adsp_machine(const machine_setup &setup = machine_setup());
	~adsp_machine();

	emu_test::mini_machine &mini() { return *m_machine; }
	Cpu &cpu() { return *m_cpu; }
	// program words from an address on
	void load(u32 address, const std::vector<u32> &words);

	std::array<u32, 0x4000> pgm{};
	std::array<u16, 0x4000> data{};
	std::array<u16, 0x800> io{};
	adsp_probe_device &probe() { return *m_probe; }

private:
	std::unique_ptr<emu_test::mini_machine> m_machine;
	Cpu *m_cpu = nullptr;
	adsp_probe_device *m_probe = nullptr;
};

extern template class adsp_machine<adsp2100_test_device>;
extern template class adsp_machine<adsp2101_test_device>;
extern template class adsp_machine<adsp2104_test_device>;
extern template class adsp_machine<adsp2105_test_device>;
extern template class adsp_machine<adsp2115_test_device>;
extern template class adsp_machine<adsp2181_test_device>;

} // namespace adsp_test

#endif // VEXO_TESTS_DEVICES_CPU_ADSP2100_ADSP_TEST_SUPPORT_H
