// Systems for the ROM-folder scan of the system list cache: a parent with
// two ROMs, a clone whose own definition holds the same two ROMs (and one of
// which no dump exists), a clone with one ROM of its own, and a system whose
// only ROMs are optional or undumped. None of them is ever started.
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/ioport.h"
#include "media/romentry.h"

namespace {

class uisys_state : public driver_device
{
public:
	uisys_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void plain(machine_config &config) { (void)config; }
};

void construct_ioport_none(device_t &, ioport_list &, std::string &)
{
}

const tiny_rom_entry rom_uisyspar[] = {
	{ "maincpu", nullptr, 0, 0x300, ROMENTRYTYPE_REGION },
	{ "a.bin", "R1111aaaa", 0x000, 0x100, ROMENTRYTYPE_LOAD },
	{ "b.bin", "R2222bbbb", 0x100, 0x200, ROMENTRYTYPE_LOAD },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

// the parent's two ROMs under other names and in the other order
const tiny_rom_entry rom_uisysclo[] = {
	{ "maincpu", nullptr, 0, 0x400, ROMENTRYTYPE_REGION },
	{ "b2.bin", "R2222bbbb", 0x000, 0x200, ROMENTRYTYPE_LOAD },
	{ "a2.bin", "R1111aaaa", 0x200, 0x100, ROMENTRYTYPE_LOAD },
	{ "pal.bin", "!", 0x300, 0x100, ROMENTRYTYPE_LOAD },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

// one of the parent's ROMs and one of its own
const tiny_rom_entry rom_uisysbad[] = {
	{ "maincpu", nullptr, 0, 0x200, ROMENTRYTYPE_REGION },
	{ "a.bin", "R1111aaaa", 0x000, 0x100, ROMENTRYTYPE_LOAD },
	{ "c.bin", "R3333cccc", 0x100, 0x100, ROMENTRYTYPE_LOAD },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

const tiny_rom_entry rom_uisysopt[] = {
	{ "maincpu", nullptr, 0, 0x200, ROMENTRYTYPE_REGION },
	{ "extra.bin", "R4444dddd", 0x000, 0x100, ROMENTRYTYPE_LOAD | FILE_OPTIONAL },
	{ "lost.bin", "!", 0x100, 0x100, ROMENTRYTYPE_LOAD },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

SYSTEM_DRIVER(uisyspar, 0, "2026", "Fixture", uisys_state, plain, construct_ioport_none, empty_init, rom_uisyspar,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Scan Parent", __FILE__)
SYSTEM_DRIVER(uisysclo, uisyspar, "2026", "Fixture", uisys_state, plain, construct_ioport_none, empty_init, rom_uisysclo,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Scan Clone", __FILE__)
SYSTEM_DRIVER(uisysbad, uisyspar, "2026", "Fixture", uisys_state, plain, construct_ioport_none, empty_init, rom_uisysbad,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Scan Other Clone", __FILE__)
SYSTEM_DRIVER(uisysopt, 0, "2026", "Fixture", uisys_state, plain, construct_ioport_none, empty_init, rom_uisysopt,
		machine_flags::TYPE_ARCADE | machine_flags::NO_SOUND_HW, "UI Scan Optional", __FILE__)
