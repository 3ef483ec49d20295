// Register reads through the state interface: the debugger reads the program
// counter this way on every instruction it traces.
#include "device/distate.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

DECLARE_DEVICE_TYPE(BENCH_STATE, bench_state_device)

class bench_state_device : public device_t, public device_state_interface
{
public:
	bench_state_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, BENCH_STATE, tag, owner, clock)
		, device_state_interface(mconfig, *this)
	{
	}

	// a core's usual registers: a few generic entries and 32 general ones
	void register_state()
	{
		state_add(STATE_GENERIC_PC, "GENPC", m_pc).set_hidden();
		state_add(STATE_GENERIC_PCBASE, "CURPC", m_pc).set_hidden();
		for (int i = 0; i < 32; ++i)
			state_add(i + 1, "R", m_regs[i]);
		state_add(300, "FAR", m_regs[0]);
	}

	u32 m_pc = 0xbfc00000;
	u32 m_regs[32] = { };

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(BENCH_STATE, bench_state_device, "bench_state", "Benchmark State Device")

class bench_driver : public driver_device
{
public:
	bench_driver(const machine_config &mconfig, device_type type, const char *tag) : driver_device(mconfig, type, tag) { }

protected:
	void device_add_mconfig(machine_config &config) override { config.device_add("cpu", BENCH_STATE, 0); }
};

constinit emu::detail::device_type_impl_base BENCH_STATE_DRIVER_device_type_record{
		emu::detail::driver_tag_struct<bench_driver>{}, "statebench", "State Benchmark", __FILE__ };

// the configuration with its one device, kept for the whole run
struct bench_machine
{
	game_driver driver{ BENCH_STATE_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "statebench" };
	emu_options options;
	machine_config config{ driver, options };
	bench_state_device &device = dynamic_cast<bench_state_device &>(*config.root_device().subdevice("cpu"));

	bench_machine() { device.register_state(); }
};

bench_machine &machine()
{
	static bench_machine s_machine;
	return s_machine;
}

void BM_StateIntGenericPc(benchmark::State &state)
{
	bench_state_device &device = machine().device;
	for (auto _ : state)
	{
		++device.m_pc;
		benchmark::DoNotOptimize(device.state_int(STATE_GENERIC_PC));
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StateIntGenericPc);

void BM_StatePcbase(benchmark::State &state)
{
	bench_state_device &device = machine().device;
	for (auto _ : state)
	{
		++device.m_pc;
		benchmark::DoNotOptimize(device.pcbase());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatePcbase);

// an index outside the table: the list is searched from the front
void BM_StateIntListed(benchmark::State &state)
{
	bench_state_device &device = machine().device;
	for (auto _ : state)
		benchmark::DoNotOptimize(device.state_int(300));
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StateIntListed);

// the register view's text of one entry, for comparison
void BM_StateString(benchmark::State &state)
{
	bench_state_device &device = machine().device;
	for (auto _ : state)
		benchmark::DoNotOptimize(device.state_string(STATE_GENERIC_PC));
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StateString);

} // anonymous namespace
