// The UI manager over running fixture systems, read back from the UI
// container after each frame.
#include "ui_fixture.h"

#include "ui/ui.h"

#include "emuopts.h"
#include "machine.h"
#include "render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui_test::ui_run;

TEST(ui_fixture, each_system_runs_under_the_ui)
{
	for (const char *system : { "uitest", "uitestkb", "coh1002m" })
	{
		SCOPED_TRACE(system);
		ui_run run(system);
		std::string name;
		EXPECT_EQ(0, run.run([&] (running_machine &machine, int frame) {
			name = machine.system().name;
			if (frame == 2)
				machine.schedule_exit();
		}));
		EXPECT_EQ(system, name);
		EXPECT_EQ(3, run.host().frames());
	}
}

} // anonymous namespace
