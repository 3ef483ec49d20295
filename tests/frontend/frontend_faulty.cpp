// A system whose checks find a fault, in a source of its own: it starts and
// runs all the same, and only its own source's check reports it.
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "media/romentry.h"

#include "osdcore.h"

namespace {

class faulty_state : public driver_device
{
public:
	faulty_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void configure(machine_config &) { }

protected:
	void device_validity_check(validity_checker &) const override
	{
		osd_printf_warning("fixture fault\n");
	}
};

const tiny_rom_entry faulty_rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

SYSTEM_DRIVER(fxwarn, 0, "1997", "Fixture", faulty_state, configure, nullptr, empty_init, faulty_rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "Fixture Fault", __FILE__)
