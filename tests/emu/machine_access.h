// A running machine driven step by step instead of through run: its private
// passes, and a host that asks nothing of the OS layer. The benchmarks use it
// too.
#ifndef VEXO_TESTS_EMU_MACHINE_ACCESS_H
#define VEXO_TESTS_EMU_MACHINE_ACCESS_H

#include "debug/debugcpu.h"
#include "device/device.h"
#include "machine/machine.h"
#include "machine/save.h"
#include "memory/emumem.h"

#include "osdepend.h"

#include <string>
#include <utility>
#include <vector>

namespace emu_test {

// An OS layer with nothing to show and nothing to poll; a debugger that
// stops goes straight on, as a user's "go" would send it.
class null_osd : public osd_interface
{
public:
	void init(running_machine &machine) override { (void)machine; }
	void update(bool skip_redraw) override { (void)skip_redraw; }
	void input_update() override { }
	void wait_for_debugger(device_t &device, bool firststop) override
	{
		(void)firststop;
		if (device.debug())
			device.debug()->go();
	}
};

struct machine_access
{
	// start-up as run makes it, in the init phase
	static void start(running_machine &machine)
	{
		machine.m_current_phase = machine_phase::INIT;
		machine.start();
	}
	static void reset(running_machine &machine) { machine.reset_all_devices(); }
	static void stop(running_machine &machine) { machine.stop_all_devices(); }
	static void presave(running_machine &machine) { machine.presave_all_devices(); }
	static void postload(running_machine &machine) { machine.postload_all_devices(); }
	static void soft_reset(running_machine &machine) { machine.soft_reset(); }
	static void handle_saveload(running_machine &machine) { machine.handle_saveload(); }
	static void set_phase(running_machine &machine, machine_phase phase) { machine.m_current_phase = phase; }
	static bool main_loop_continues(const running_machine &machine) { return machine.main_loop_continues(); }
	static void main_loop_iteration(running_machine &machine) { machine.main_loop_iteration(); }

	// What start-up has made so far that notes nothing itself, in the order
	// start-up makes it.
	static std::vector<std::string> startup_progress(const running_machine &machine)
	{
		std::vector<std::string> result;
		if (machine.m_input)
			result.emplace_back("input_manager");
		if (machine.m_output)
			result.emplace_back("output_manager");
		if (machine.m_bookkeeping)
			result.emplace_back("bookkeeping_manager");
		if (machine.m_soft_reset_timer)
			result.emplace_back("soft_reset timer");
		if (machine.m_sound)
			result.emplace_back("sound_manager");
		if (machine.m_memory->initialized())
			result.emplace_back("memory_manager::initialize");
		void *base;
		u32 size, count, blocks, stride;
		for (int item = 0; const char *const name = machine.m_save->indexed_item(item, base, size, count, blocks, stride); ++item)
		{
			if (std::string(name) == "global/0/m_rand_seed")
				result.emplace_back(name);
		}
		if (machine.m_image)
			result.emplace_back("image_manager");
		if (machine.m_tilemap)
			result.emplace_back("tilemap_manager");
		if (machine.m_network)
			result.emplace_back("network_manager");
		if (machine.m_debug_view)
			result.emplace_back("debug_view_manager");
		if (has_own_notifier(machine, MACHINE_NOTIFY_RESET, &running_machine::reset_all_devices))
			result.emplace_back("reset notifier");
		if (has_own_notifier(machine, MACHINE_NOTIFY_EXIT, &running_machine::stop_all_devices))
			result.emplace_back("exit notifier");
		if (machine.m_dummy_space->started())
			result.emplace_back("dummy_space started");
		if (machine.save_or_load_pending())
			result.emplace_back("schedule_load " + machine.m_saveload_pending_file);
		return result;
	}

	// the machine's own notifier, not one a manager added before it
	static bool has_own_notifier(const running_machine &machine, machine_notification which, void (running_machine::*own)())
	{
		machine_notify_delegate const wanted(own, const_cast<running_machine *>(&machine));
		for (const auto &item : machine.m_notifier_list[which])
			if (item->m_func == wanted)
				return true;
		return false;
	}

	// a listener in any phase, as a test wants one before start-up
	static void listen(running_machine &machine, running_machine::logerror_callback callback)
	{
		machine_phase const phase = machine.m_current_phase;
		machine.m_current_phase = machine_phase::INIT;
		machine.add_logerror_callback(std::move(callback));
		machine.m_current_phase = phase;
	}
};

} // namespace emu_test

#endif // VEXO_TESTS_EMU_MACHINE_ACCESS_H
