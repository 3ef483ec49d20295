// Steady frames of the selection frame over 108 systems with its right panel
// open: the information tab on a text of 100 KB and the images tab, to set
// against the plain menu of the same rows in selection_frame_bench.cpp.
#include "fixed_chooser.h"
#include "ui_fixture.h"

#include "ui/menu.h"
#include "ui/selmenu.h"
#include "ui/ui.h"

#include "drivenum.h"
#include "machine.h"
#include "render.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// the first 108 systems of the list that are not the UI fixtures
std::vector<std::string> listed_names()
{
	std::vector<std::string> names;
	for (std::size_t i = 0; (i < driver_list::total()) && (names.size() < 108); ++i)
	{
		const char *const name = driver_list::driver(i).name;
		if (std::strncmp(name, "ui", 2) && std::strcmp(name, "___empty"))
			names.emplace_back(name);
	}
	return names;
}

// the chooser whose systems all have a general text of 100 KB
class long_info_chooser : public ui_test::fixed_chooser
{
public:
	long_info_chooser(vexo_ui_manager &mui, render_container &container)
		: fixed_chooser(mui, container, listed_names())
	{
		while (m_text.size() < 100 * 1024)
			m_text.append("Line of information about the system, with words to wrap across the panel.\n");
	}

protected:
	void general_info(const game_driver *, std::string &buffer) override { buffer = m_text; }

private:
	std::string m_text;
};

void panel_frames(benchmark::State &state, int tab)
{
	const auto saved_panels = ui_globals::panels_status;
	const auto saved_tab = ui_globals::rpanel;
	ui_globals::panels_status = 0;
	ui_globals::rpanel = std::uint8_t(tab);
	ui_test::ui_run run("uitest");
	run.run([&] (running_machine &machine, int frame) {
		if (frame != 1)
			return;
		render_container &container = machine.render().ui_container();
		run.ui().show_menu();
		ui::menu::stack_push<long_info_chooser>(run.ui(), container);
		ui::menu *const top = ui::menu::get_global_state(machine)->stack_top();
		top->do_handle();
		container.empty();
		for (auto _ : state)
		{
			top->do_handle();
			container.empty();
		}
		state.SetItemsProcessed(state.iterations());
		machine.schedule_exit();
	});
	ui_globals::panels_status = saved_panels;
	ui_globals::rpanel = saved_tab;
}

void BM_SelectionPanelsInfos(benchmark::State &state) { panel_frames(state, 1); }
BENCHMARK(BM_SelectionPanelsInfos)->Unit(benchmark::kMicrosecond);

void BM_SelectionPanelsImages(benchmark::State &state) { panel_frames(state, 0); }
BENCHMARK(BM_SelectionPanelsImages)->Unit(benchmark::kMicrosecond);

} // anonymous namespace
