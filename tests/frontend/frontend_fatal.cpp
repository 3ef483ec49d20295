// The system whose configuration fails, in a source of its own: the
// validity checks of the other fixtures' source never build it.
#include "frontend_fixture.h"

#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "media/romentry.h"

namespace frontend_test {

int fatal_code = 0;

} // namespace frontend_test

namespace {

class fatal_state : public driver_device
{
public:
	fatal_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void fatal(machine_config &)
	{
		throw emu_fatalerror(frontend_test::fatal_code, util::make_format_argument_pack("fixture failure %d", frontend_test::fatal_code));
	}
};

const tiny_rom_entry rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

SYSTEM_DRIVER(fxfatal, 0, "1996", "Fixture", fatal_state, fatal, nullptr, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Fixture Failure", __FILE__)
