// Systems for the system chooser that no other system gives: one whose
// colours are not emulated while its graphics are only imperfect and whose
// protection is imperfect, with every yes-or-no machine flag set; one whose
// protection alone is not emulated; one with two BIOS sets and no files of
// its own; and a clone whose parent is not in the driver list.
#include "device/driver.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emucore.h"
#include "input/ioport.h"
#include "media/romentry.h"

DECLARE_DEVICE_TYPE(UISELGAME_COLOURS, uiselgame_colours_device)
DECLARE_DEVICE_TYPE(UISELGAME_GUARD, uiselgame_guard_device)

class uiselgame_colours_device : public device_t
{
public:
	uiselgame_colours_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UISELGAME_COLOURS, tag, owner, clock)
	{
	}
	static constexpr feature_type unemulated_features() { return feature::PALETTE | feature::PUNCH; }
	static constexpr feature_type imperfect_features() { return feature::GRAPHICS | feature::PROTECTION | feature::ROM; }

protected:
	void device_start() override { }
};

class uiselgame_guard_device : public device_t
{
public:
	uiselgame_guard_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
		: device_t(mconfig, UISELGAME_GUARD, tag, owner, clock)
	{
	}
	static constexpr feature_type unemulated_features() { return feature::PROTECTION; }
	static constexpr feature_type imperfect_features() { return feature::NONE; }

protected:
	void device_start() override { }
};

DEFINE_DEVICE_TYPE(UISELGAME_COLOURS, uiselgame_colours_device, "uiselgame_colours", "Colourless Chip")
DEFINE_DEVICE_TYPE(UISELGAME_GUARD, uiselgame_guard_device, "uiselgame_guard", "Guard Chip")

namespace {

class uiselgame_state : public driver_device
{
public:
	uiselgame_state(const machine_config &mconfig, device_type type, const char *tag)
		: driver_device(mconfig, type, tag)
	{
	}

	void colours(machine_config &config)
	{
		config.device_add<uiselgame_colours_device>("colours", UISELGAME_COLOURS, 0);
	}

	void guard(machine_config &config)
	{
		config.device_add<uiselgame_guard_device>("guard", UISELGAME_GUARD, 0);
	}
};

void construct_ioport_none(device_t &, ioport_list &, std::string &)
{
}

const tiny_rom_entry rom_none[] = {
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

const tiny_rom_entry rom_two_bios[] = {
	{ "first", "First BIOS", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(1) },
	{ "second", "Second BIOS", 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(2) },
	{ nullptr, nullptr, 0, 0, ROMENTRYTYPE_END }
};

} // anonymous namespace

SYSTEM_DRIVER(uisgcolours, 0, "2026", "Fixture", uiselgame_state, colours, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_ARCADE | machine_flags::ROT90 | machine_flags::SUPPORTS_SAVE | machine_flags::NO_COCKTAIL | machine_flags::REQUIRES_ARTWORK
				| machine_flags::CLICKABLE_ARTWORK | machine_flags::MECHANICAL,
		"UI Chooser Colours", __FILE__)
SYSTEM_DRIVER(uisgguard, 0, "2026", "Fixture", uiselgame_state, guard, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "UI Chooser Guard", __FILE__)
SYSTEM_DRIVER(uisgbios, 0, "2026", "Fixture", uiselgame_state, guard, construct_ioport_none, empty_init, rom_two_bios,
		machine_flags::TYPE_ARCADE, "UI Chooser Two BIOS", __FILE__)
SYSTEM_DRIVER(uisgorphan, uisgmissing, "2026", "Fixture", uiselgame_state, guard, construct_ioport_none, empty_init, rom_none,
		machine_flags::TYPE_ARCADE, "UI Chooser Orphan", __FILE__)
