// The empty system started on a host that draws nothing, for the benchmarks
// that need a machine with its managers and its screen.
#ifndef VEXO_BENCH_BENCH_MACHINE_H
#define VEXO_BENCH_BENCH_MACHINE_H

#include "device/driver.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "render/render.h"

#include "../tests/emu/machine_access.h"

#include <memory>

extern const game_driver driver____empty;

namespace vexo_bench {

// makes a window's render target at start-up when asked, as a host would
class headless_osd : public osd_interface
{
public:
	explicit headless_osd(bool with_window) : m_with_window(with_window) { }
	void init(running_machine &machine) override
	{
		if (m_with_window)
			window = machine.render().target_alloc();
	}
	void update(bool skip_redraw) override { static_cast<void>(skip_redraw); }
	void input_update() override { }

	render_target *window = nullptr;

private:
	bool m_with_window;
};

struct empty_system
{
	// running: reset and in the running phase, which targets need before
	// they draw their views
	explicit empty_system(bool with_window = false, bool running = false)
		: osd(with_window)
	{
		config = std::make_unique<machine_config>(driver____empty, options);
		machine = std::make_unique<running_machine>(*config, manager);
		emu_test::machine_access::start(*machine);
		if (running)
		{
			emu_test::machine_access::reset(*machine);
			emu_test::machine_access::set_phase(*machine, machine_phase::RUNNING);
		}
	}
	empty_system(const empty_system &) = delete;
	empty_system &operator=(const empty_system &) = delete;
	~empty_system() { emu_test::machine_access::stop(*machine); }

	render_manager &render() { return machine->render(); }

	emu_options options;
	headless_osd osd;
	machine_manager manager{ options, osd };
	std::unique_ptr<machine_config> config;
	std::unique_ptr<running_machine> machine;
};

} // namespace vexo_bench

#endif // VEXO_BENCH_BENCH_MACHINE_H
