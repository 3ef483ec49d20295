// The card information view's text against what it cannot avoid: adding the
// card's device subtree to the running configuration and removing it again.
// The card "full" of uitestcards brings processors, screens, a sound chip,
// inputs and a slot.
#include "ui_fixture.h"

#include "ui/devopt.h"
#include "ui/ui.h"

#include "dislot.h"
#include "machine.h"
#include "mconfig.h"
#include "render.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// the view's own populate, reachable from here
class device_config_view : public ui::menu_device_config
{
public:
	using ui::menu_device_config::menu_device_config;
	void build()
	{
		float top = 0.0f, bottom = 0.0f;
		populate(top, bottom);
	}
};

void with_card_slot(const std::function<void (ui_test::ui_run &, running_machine &, device_slot_interface &)> &body)
{
	ui_test::ui_run run("uitestcards");
	run.run([&] (running_machine &machine, int frame) {
		if (frame == 1)
		{
			device_slot_interface *slot = nullptr;
			machine.root_device().subdevice("slot")->interface(slot);
			body(run, machine, *slot);
			machine.schedule_exit();
		}
	});
}

void BM_DeviceConfigPopulate(benchmark::State &state)
{
	with_card_slot([&] (ui_test::ui_run &run, running_machine &machine, device_slot_interface &slot) {
		const device_slot_interface::slot_option *const option = slot.option("full");
		for (auto _ : state)
		{
			// a fresh view each time, so that its item list stays one long
			device_config_view view(run.ui(), machine.render().ui_container(), &slot, option);
			view.build();
			benchmark::DoNotOptimize(&view);
		}
	});
}
BENCHMARK(BM_DeviceConfigPopulate)->Unit(benchmark::kMicrosecond);

void BM_DeviceConfigAddRemoveOnly(benchmark::State &state)
{
	with_card_slot([&] (ui_test::ui_run &run, running_machine &machine, device_slot_interface &slot) {
		const device_slot_interface::slot_option *const option = slot.option("full");
		machine_config &config = const_cast<machine_config &>(machine.config());
		for (auto _ : state)
		{
			// the view's construction too, so that only the text differs
			device_config_view view(run.ui(), machine.render().ui_container(), &slot, option);
			const machine_config::token configuring = config.begin_configuration(config.root_device());
			device_t &card = config.device_add(option->name(), option->devtype(), 0);
			config.complete_subtree(card);
			benchmark::DoNotOptimize(&card);
			config.device_remove(option->name());
		}
	});
}
BENCHMARK(BM_DeviceConfigAddRemoveOnly)->Unit(benchmark::kMicrosecond);

} // anonymous namespace
