// The execution interface in the time slice: a queued input line change
// applied at the synchronisation point, which may not allocate once warmed
// up. The slice itself is measured with the scheduler.
#include "device/devcpu.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "machine/schedule.h"

#include "../tests/emu/machine_access.h"
#include "bench_allocations.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

// kept out of line, so that the compiler does not pair malloc with delete
__attribute__((noinline)) void *operator new(std::size_t size)
{
	vexo_bench::s_allocations.fetch_add(1, std::memory_order_relaxed);
	if (void *const result = std::malloc(size ? size : 1))
		return result;
	throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void *ptr) noexcept { std::free(ptr); }
__attribute__((noinline)) void operator delete(void *ptr, std::size_t) noexcept { std::free(ptr); }

namespace {
namespace diexec_bench {

class bench_disassembler : public util::disasm_interface
{
public:
	u32 opcode_alignment() const override { return 1; }
	offs_t disassemble(std::ostream &, offs_t, const data_buffer &, const data_buffer &) override { return 1; }
};

DECLARE_DEVICE_TYPE(BENCH_EXEC_CPU, bench_cpu_device)

// runs every cycle it is granted at once
class bench_cpu_device : public cpu_device
{
public:
	bench_cpu_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: cpu_device(mconfig, BENCH_EXEC_CPU, tag, owner, clock)
	{
	}

	u64 cycles = 0;
	u64 inputs = 0;

protected:
	void device_start() override
	{
		set_cycle_counter(m_icount);
		state_add(STATE_GENERIC_PC, "GENPC", m_pc);
		save_item(m_icount, "m_icount");
	}

	void execute_run() override
	{
		cycles += u64(m_icount);
		m_pc += u32(m_icount);
		m_icount = 0;
	}

	void execute_set_input(int line, int state) override
	{
		(void)line;
		(void)state;
		++inputs;
	}

	space_config_vector memory_space_config() const override { return space_config_vector(); }
	std::unique_ptr<util::disasm_interface> create_disassembler() override { return std::make_unique<bench_disassembler>(); }

private:
	int m_icount = 0;
	u32 m_pc = 0;
};

DEFINE_DEVICE_TYPE(BENCH_EXEC_CPU, bench_cpu_device, "bench_exec_cpu", "Benchmark Executing CPU")

// four processors at the clocks of a board with a sound CPU, a DSP and an MCU
class bench_exec_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	void device_add_mconfig(machine_config &config) override
	{
		config.device_add("maincpu", BENCH_EXEC_CPU, 33'868'800);
		config.device_add("audiocpu", BENCH_EXEC_CPU, 8'000'000);
		config.device_add("dsp", BENCH_EXEC_CPU, 16'934'400);
		config.device_add("mcu", BENCH_EXEC_CPU, 4'000'000);
	}
};

DEFINE_DRIVER_TYPE(BENCH_EXEC_DRIVER, bench_exec_driver, "benchexec", "Benchmark Executing System")

struct bench_exec_system
{
	bench_exec_system()
	{
		emu_test::machine_access::start(machine);
		emu_test::machine_access::reset(machine);
		// the reset's resumption is applied by the first slice
		advance(attotime::from_usec(1));
	}

	bench_cpu_device &cpu(const char *tag) { return *config.root_device().subdevice<bench_cpu_device>(tag); }
	void advance(const attotime &delta)
	{
		device_scheduler &scheduler = machine.scheduler();
		attotime const target = scheduler.time() + delta;
		scheduler.timer_set(delta, timer_expired_delegate());
		do
			scheduler.timeslice();
		while (scheduler.time() < target);
	}

	game_driver driver{ BENCH_EXEC_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchexec" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

using vexo_bench::check_no_allocations;

// A change of an interrupt line queued now and applied at the next
// synchronisation point through a recycled zero-delay timer.
void BM_ExecQueuedLineChange(benchmark::State &state)
{
	bench_exec_system system;
	bench_cpu_device &cpu = system.cpu("maincpu");
	device_scheduler &scheduler = system.machine.scheduler();

	// warm up: the first change makes the timer that later ones recycle
	cpu.set_line_state(0, LINE_ASSERT);
	scheduler.timeslice();

	int state_value = LINE_CLEAR;
	u64 const before = vexo_bench::allocations();
	for (auto _ : state)
	{
		cpu.set_line_state(0, state_value);
		scheduler.timeslice();
		state_value ^= LINE_ASSERT;
	}
	check_no_allocations(state, before);
	if (cpu.inputs != u64(state.iterations()) + 1)
		state.SkipWithError("a change was not applied");
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExecQueuedLineChange);

} // namespace diexec_bench
} // anonymous namespace
