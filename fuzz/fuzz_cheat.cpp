// A cheat file from outside, loaded by the cheat engine of "uitest" as the
// system's own file: every cheat is stepped right and left, applied and run
// for a frame, and the list the engine wrote back is read again and must
// give the same number of cheats.
#include "fuzz_support.h"

#include "../tests/frontend/ui/ui_fixture.h"

#include "cheat.h"
#include "vexomain.h"

#include "machine/emuopts.h"
#include "osdoptions.h"
#include "machine/machine.h"

#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	ui_test::ui_run run("uitest");
	const std::filesystem::path folder(run.folder().path());
	std::filesystem::create_directories(folder / "cheat");
	std::ofstream(folder / "cheat" / "uitest.xml", std::ios::binary).write(reinterpret_cast<const char *>(data), std::streamsize(size));
	run.options().set_value(OPTION_CHEAT, "1", OPTION_PRIORITY_CMDLINE);
	run.options().set_value(OPTION_CHEATPATH, (folder / "cheat").string(), OPTION_PRIORITY_CMDLINE);

	run.run([&] (running_machine &machine, int frame) {
		cheat_manager &cheats = *vexo_machine_manager::instance()->cheat();
		if (frame == 0)
		{
			for (const auto &cheat : cheats.cheat_list())
			{
				std::string description, state;
				u32 flags;
				for (int step = 0; step < 3; ++step)
					cheat->select_next_state();
				cheat->select_previous_state();
				cheat->activate();
				cheat->menu_text(description, state, flags);
			}
			return;
		}
		const std::size_t loaded = cheats.cheat_list().size();
		const std::filesystem::path output = folder / "cheat" / "output.xml";
		if (loaded)
		{
			VEXO_FUZZ_CHECK(std::filesystem::exists(output));
			std::filesystem::copy_file(output, folder / "cheat" / "uitest.xml", std::filesystem::copy_options::overwrite_existing);
			cheats.reload();
			VEXO_FUZZ_CHECK(cheats.cheat_list().size() == loaded);
		}
		cheats.set_enable(false);
		machine.schedule_exit();
	});
	return 0;
}
