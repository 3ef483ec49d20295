// The input module frame on the read path: an item read through the module's
// getter (the interval check and a load) against a loop that reads the
// steady clock once and loads the same value through a getter pointer; and
// events queued to every device of a module, one each per call.
#include "input_common.h"

#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "input/inputdev.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "osdoptions.h"

#include "../tests/emu/machine_access.h"

#include <benchmark/benchmark.h>

#include <chrono>

extern const game_driver driver____empty;

namespace {

class bench_device : public event_based_device<int>
{
public:
	bench_device(running_machine &machine, std::string &&name, std::string &&id, input_module &module) :
		event_based_device<int>(machine, std::move(name), std::move(id), DEVICE_CLASS_KEYBOARD, module)
	{
	}
	void reset() override { key = 0; }

	s32 key = 0x80;

protected:
	void process_event(int &event) override { key = event; }
	// every event sets the one key
	int event_slot(const int &) const override { return 0; }
};

class bench_module : public input_module_base
{
public:
	bench_module() : input_module_base("keyboard", "bench") { }
	void input_init(running_machine &machine) override
	{
		for (int i = 0; i < 4; ++i)
			devices[i] = devicelist().create_device<bench_device>(machine, "Bench keyboard", "Bench keyboard", *this);
	}
	bench_device *devices[4] = { };

protected:
	bool should_poll_devices(running_machine &) override { return true; }
};

struct module_rig
{
	module_rig()
	{
		emu_test::machine_access::start(machine);
		module.init(osd_options_instance);
		module.input_init(machine);
	}
	~module_rig()
	{
		module.exit();
		emu_test::machine_access::stop(machine);
	}

	emu_options options;
	emu_test::null_osd osd;
	machine_manager manager{ options, osd };
	machine_config config{ driver____empty, options };
	running_machine machine{ config, manager };
	osd_options osd_options_instance;
	bench_module module;
};

s32 load_only(void *, void *item_internal) { return *static_cast<const s32 *>(item_internal); }

// kept out of the optimiser's reach, as the input system's stored pointers are
item_get_state_func volatile s_module_getter = &generic_button_get_state<s32>;
item_get_state_func volatile s_plain_getter = &load_only;

void BM_ModuleItemRead(benchmark::State &state)
{
	module_rig rig;
	bench_device *const device = rig.module.devices[0];
	const item_get_state_func getter = s_module_getter;
	for (auto _ : state)
		benchmark::DoNotOptimize(getter(device, &device->key));
}
BENCHMARK(BM_ModuleItemRead);

void BM_ClockAndLoad(benchmark::State &state)
{
	module_rig rig;
	bench_device *const device = rig.module.devices[0];
	const item_get_state_func getter = s_plain_getter;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(std::chrono::steady_clock::now());
		benchmark::DoNotOptimize(getter(device, &device->key));
	}
}
BENCHMARK(BM_ClockAndLoad);

void BM_QueueEventsPerDevice(benchmark::State &state)
{
	module_rig rig;
	int event = 0x80;
	for (auto _ : state)
		for (bench_device *device : rig.module.devices)
			device->queue_events(&event, 1);
	state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_QueueEventsPerDevice);

} // anonymous namespace
