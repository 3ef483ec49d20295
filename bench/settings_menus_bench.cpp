// The card information view's text against what it cannot avoid: adding the
// card's device subtree to the running configuration and removing it again.
// The card "full" of uitestcards brings processors, screens, a sound chip,
// inputs and a slot. Then the Tecmo board running the test BIOS with the
// system information or the about menu open, against no menu in the same run.
#include "ui_fixture.h"
#include "ui_frames.h"

#include "ui/about.h"
#include "ui/devopt.h"
#include "ui/gameinfo.h"
#include "ui/ui.h"

#include "device/dislot.h"
#include "device/mconfig.h"
#include "machine/machine.h"
#include "render/render.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// the view's whole populate, over a fresh view so that its item list stays
// one long
void populate_once(ui_test::ui_run &run, running_machine &machine, device_slot_interface &slot, const device_slot_interface::slot_option *option)
{
	device_config_view view(run.ui(), machine.render().ui_container(), &slot, option);
	view.build();
	benchmark::DoNotOptimize(&view);
}

// the card's subtree added and removed alone, with the view's construction
// too, so that only the text differs
void add_remove_once(ui_test::ui_run &run, running_machine &machine, device_slot_interface &slot, const device_slot_interface::slot_option *option)
{
	machine_config &config = const_cast<machine_config &>(machine.config());
	device_config_view view(run.ui(), machine.render().ui_container(), &slot, option);
	const machine_config::token configuring = config.begin_configuration(config.root_device());
	device_t &card = config.device_add(option->name(), option->devtype(), 0);
	config.complete_subtree(card);
	benchmark::DoNotOptimize(&card);
	config.device_remove(option->name());
}

void BM_DeviceConfigPopulate(benchmark::State &state)
{
	with_card_slot([&] (ui_test::ui_run &run, running_machine &machine, device_slot_interface &slot) {
		const device_slot_interface::slot_option *const option = slot.option("full");
		for (auto _ : state)
			populate_once(run, machine, slot, option);
	});
}
BENCHMARK(BM_DeviceConfigPopulate)->Unit(benchmark::kMicrosecond);

void BM_DeviceConfigAddRemoveOnly(benchmark::State &state)
{
	with_card_slot([&] (ui_test::ui_run &run, running_machine &machine, device_slot_interface &slot) {
		const device_slot_interface::slot_option *const option = slot.option("full");
		for (auto _ : state)
			add_remove_once(run, machine, slot, option);
	});
}
BENCHMARK(BM_DeviceConfigAddRemoveOnly)->Unit(benchmark::kMicrosecond);

// Both sides in every iteration, a batch of each timed on its own (which goes
// first changing each time), so that a shared host's varying load falls on
// both alike; the counters give each side's time for one and their ratio.
void BM_DeviceConfigPopulateOverAddRemove(benchmark::State &state)
{
	constexpr int BATCH = 64;
	with_card_slot([&] (ui_test::ui_run &run, running_machine &machine, device_slot_interface &slot) {
		const device_slot_interface::slot_option *const option = slot.option("full");
		std::chrono::steady_clock::duration populate{}, add_remove{};
		bool populate_first = true;
		const auto time_batch = [&] (bool populating) {
			const auto start = std::chrono::steady_clock::now();
			for (int i = 0; i < BATCH; ++i)
			{
				if (populating)
					populate_once(run, machine, slot, option);
				else
					add_remove_once(run, machine, slot, option);
			}
			(populating ? populate : add_remove) += std::chrono::steady_clock::now() - start;
		};
		for (auto _ : state)
		{
			time_batch(populate_first);
			time_batch(!populate_first);
			populate_first = !populate_first;
		}
		const double runs = double(state.iterations()) * BATCH;
		const double populate_us = std::chrono::duration<double, std::micro>(populate).count() / runs;
		const double add_remove_us = std::chrono::duration<double, std::micro>(add_remove).count() / runs;
		state.counters["populate_us"] = populate_us;
		state.counters["add_remove_us"] = add_remove_us;
		state.counters["ratio"] = (add_remove_us > 0.0) ? populate_us / add_remove_us : 0.0;
	});
}
BENCHMARK(BM_DeviceConfigPopulateOverAddRemove)->Unit(benchmark::kMillisecond);

#ifdef VEXO_UI_ZN_ROMS
// coh1002m headless with no menu (0), the system information (1) or the
// about menu (2) open
double coh1002m_frames_per_second(int with_menu)
{
	return ui_bench::coh1002m_headless_frames_per_second([with_menu] (ui_test::ui_run &run, running_machine &machine) {
		if (!with_menu)
			return;
		run.ui().show_menu();
		if (with_menu == 1)
			ui::menu::stack_push<ui::menu_game_info>(run.ui(), machine.render().ui_container());
		else
			ui::menu::stack_push<ui::menu_about>(run.ui(), machine.render().ui_container());
	});
}

// the three runs side by side in each iteration, their rates summed over the
// iterations; each ratio is against the runs without a menu
void BM_Coh1002mInformationMenus(benchmark::State &state)
{
	double plain = 0.0, info = 0.0, about = 0.0;
	for (auto _ : state)
	{
		plain += coh1002m_frames_per_second(0);
		info += coh1002m_frames_per_second(1);
		about += coh1002m_frames_per_second(2);
	}
	const double runs = double(state.iterations());
	state.counters["fps_no_menu"] = plain / runs;
	state.counters["fps_machine_information"] = info / runs;
	state.counters["fps_about"] = about / runs;
	state.counters["machine_information_ratio"] = (plain > 0.0) ? info / plain : 0.0;
	state.counters["about_ratio"] = (plain > 0.0) ? about / plain : 0.0;
}
BENCHMARK(BM_Coh1002mInformationMenus)->Iterations(5)->Unit(benchmark::kMillisecond);
#endif

} // anonymous namespace
