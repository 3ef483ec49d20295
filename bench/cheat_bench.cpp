// The cheat engine's frame work over coh1002m on the test BIOS, drawn as the
// UI benchmarks draw it: "cheat" off (0) against 200 running cheats of four
// actions and one output line each (200), their lines drawn over the screen.
#include "ui_frames.h"

#include "cheat.h"
#include "vexomain.h"

#include "machine/emuopts.h"
#include "osdoptions.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void write_cheats(const std::filesystem::path &folder, int count)
{
	std::filesystem::create_directories(folder);
	std::ofstream file(folder / "coh1002m.xml", std::ios::binary);
	file << "<?xml version=\"1.0\"?>\n<vexocheat version=\"1\">\n";
	for (int i = 0; i < count; ++i)
	{
		file << "\t<cheat desc=\"Cheat " << i << "\">\n\t\t<script state=\"run\">\n"
				"\t\t\t<action>temp0 = temp0 + 1</action>\n"
				"\t\t\t<action>temp1 = b@(100 + (temp0 band ff))</action>\n"
				"\t\t\t<action>temp2 = frombcd(temp1)</action>\n"
				"\t\t\t<action>temp3 = temp3 + frame</action>\n"
				"\t\t\t<output format=\"%5d\"><argument>temp0</argument></output>\n"
				"\t\t</script>\n\t</cheat>\n";
	}
	file << "</vexocheat>\n";
}

void BM_CheatFrames(benchmark::State &state)
{
	constexpr int FRAMES = 240;
	const int cheats = int(state.range(0));
	for (auto _ : state)
	{
		double const seconds = ui_bench::coh1002m_drawn_seconds(FRAMES, [&] (ui_test::ui_run &, running_machine &) {
			if (cheat_manager *const manager = vexo_machine_manager::instance()->cheat())
				for (const auto &cheat : manager->cheat_list())
					cheat->select_next_state();
		}, [&] (ui_test::ui_run &run) {
			if (!cheats)
				return;
			const std::filesystem::path folder = std::filesystem::path(run.folder().path()) / "cheat";
			write_cheats(folder, cheats);
			run.options().set_value(OPTION_CHEAT, "1", OPTION_PRIORITY_CMDLINE);
			run.options().set_value(OPTION_CHEATPATH, folder.string(), OPTION_PRIORITY_CMDLINE);
		});
		state.SetIterationTime(seconds);
		state.counters["frames_per_second"] = (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
	}
}
BENCHMARK(BM_CheatFrames)->Arg(0)->Arg(200)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // anonymous namespace
