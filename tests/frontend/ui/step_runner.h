// Menu tests as a list of steps over a run, each asked once a frame until it
// says it is done, so that a test waits on what the menu shows.
#ifndef VEXO_TESTS_FRONTEND_UI_STEP_RUNNER_H
#define VEXO_TESTS_FRONTEND_UI_STEP_RUNNER_H

#include "ui_fixture.h"

#include "ui/menu.h"

#include "machine/machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ui_test {

using step = std::function<bool (running_machine &)>;

// Runs the steps in order: a step that returns false is asked again at the
// next frame. The run ends after the last step, or fails at the frame limit.
inline void run_step_list(ui_run &run, std::vector<step> steps, int limit = 300)
{
	std::size_t next = 0;
	run.run([&] (running_machine &machine, int frame) {
		if ((next < steps.size()) && steps[next](machine))
			++next;
		if ((next == steps.size()) || (frame > limit))
			machine.schedule_exit();
	});
	EXPECT_EQ(steps.size(), next) << "stopped at step " << next;
}

inline ui::menu *top_of(running_machine &machine)
{
	return ui::menu::get_global_state(machine)->stack_top();
}

// a few frames after the top menu has rows, so that it takes keys
inline step settle()
{
	auto frames = std::make_shared<int>(0);
	return [frames] (running_machine &machine) {
		const ui::menu *const top = top_of(machine);
		return top && !top->items().empty() && (++*frames > 2);
	};
}

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_STEP_RUNNER_H
