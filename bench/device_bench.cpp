// Device tree lookups and the device log.
#include "device/device.h"
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
namespace device_bench {

// Holds no state: the benchmarks need only its place in the tree and its log.
class bench_device : public device_t
{
public:
	bench_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock);

protected:
	void device_start() override { }
};

class bench_driver : public driver_device
{
public:
	using driver_device::driver_device;

protected:
	// a few levels, with siblings to pass on the way down
	void device_add_mconfig(machine_config &config) override;
};

DECLARE_DEVICE_TYPE(BENCH_DEVICE, bench_device)
DEFINE_DEVICE_TYPE(BENCH_DEVICE, bench_device, "bench_device", "Benchmark Device")
DEFINE_DRIVER_TYPE(BENCH_DRIVER, bench_driver, "benchsys", "Benchmark System")

bench_device::bench_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, BENCH_DEVICE, tag, owner, clock)
{
}

void bench_driver::device_add_mconfig(machine_config &config)
{
	// The wanted child comes last at both levels: maincpu after three siblings, sio0 after three
	// more. Each parent is added before the children whose tags run through it.
	for (const char *tag : { "audiocpu", "screen", "palette", "maincpu" })
		config.device_add(tag, BENCH_DEVICE, 0);
	for (const char *tag : { "dma", "irq", "timer", "sio0" })
		config.device_add((std::string("maincpu:") + tag).c_str(), BENCH_DEVICE, 0);
	config.device_add("maincpu:sio0:port", BENCH_DEVICE, 0);
}

// Built in declaration order, so a member may use those above it. Nothing here starts the machine:
// the lookups work on the configured tree, and device_start is empty anyway.
struct bench_system
{
	game_driver driver{ BENCH_DRIVER_device_type_record, "0", "", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, machine_flags::NONE, "benchsys" };
	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver, options };
	running_machine machine{ config, manager };
};

// Looks up the same path from the same root as BM_SubdeviceSlow, so the gap between the two is
// what subdevice saves over subdevice_slow.
void BM_SubdeviceCached(benchmark::State &state)
{
	bench_system system;
	device_t &root = system.config.root_device();
	for (auto _ : state)
		benchmark::DoNotOptimize(root.subdevice("maincpu:sio0:port"));
}
BENCHMARK(BM_SubdeviceCached);

void BM_SubdeviceSlow(benchmark::State &state)
{
	bench_system system;
	device_t &root = system.config.root_device();
	for (auto _ : state)
		benchmark::DoNotOptimize(root.subdevice_slow("maincpu:sio0:port"));
}
BENCHMARK(BM_SubdeviceSlow);

// No listener is attached, so this is the price of a log call whose text nobody here receives. The
// counter gives each call a new argument.
void BM_LogerrorOff(benchmark::State &state)
{
	bench_system system;
	device_t &device = *system.config.root_device().subdevice("maincpu");
	int value = 0;
	for (auto _ : state)
		device.logerror("unmapped read %08x (%s)\n", ++value, "program");
}
BENCHMARK(BM_LogerrorOff);

void BM_LogerrorOn(benchmark::State &state)
{
	bench_system system;
	std::size_t total = 0;
	// Reading one character and adding it up keeps the listener almost free while the text still
	// has a consumer, so the extra over BM_LogerrorOff is mostly formatting and delivery.
	emu_test::machine_access::listen(system.machine, [&total] (const char *text) { total += text[0]; });
	device_t &device = *system.config.root_device().subdevice("maincpu");
	int value = 0;
	for (auto _ : state)
		device.logerror("unmapped read %08x (%s)\n", ++value, "program");
	benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_LogerrorOn);

} // namespace device_bench
} // anonymous namespace
