// The empty system run for a number of emulated seconds, as the frontend
// runs it, over one window that nothing shows: it writes its final snapshot
// into the snapshot directory and exits.
//   vexo_empty_final SNAPSHOT_DIRECTORY [THROTTLE [SECONDS]]
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/main.h"
#include "render/render.h"

#include "osdepend.h"

#include <cstdio>
#include <string>

extern const game_driver driver____empty;

namespace {

class headless_osd : public osd_interface
{
public:
	void init(running_machine &machine) override { machine.render().target_alloc(); }
	void update(bool skip_redraw) override { (void)skip_redraw; }
	void input_update() override { }
};

} // anonymous namespace

int main(int argc, char **argv)
{
	if (argc < 2)
	{
		std::fputs("usage: vexo_empty_final SNAPSHOT_DIRECTORY [THROTTLE [SECONDS]]\n", stderr);
		return 2;
	}

	emu_options options;
	options.set_value(OPTION_SNAPSHOT_DIRECTORY, argv[1], 151);
	options.set_value(OPTION_THROTTLE, (argc > 2) ? argv[2] : "0", 151);
	options.set_value(OPTION_SECONDS_TO_RUN, (argc > 3) ? argv[3] : "5", 151);
	headless_osd osd;
	machine_manager manager(options, osd);
	machine_config config(driver____empty, options);

	running_machine machine(config, manager);
	manager.set_machine(&machine);
	int const code = machine.run(true);
	manager.set_machine(nullptr);
	return code;
}
