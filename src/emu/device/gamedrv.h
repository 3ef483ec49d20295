// System driver records: one static record per emulated system.
#ifndef VEXO_EMU_GAMEDRV_H
#define VEXO_EMU_GAMEDRV_H

#include "device.h"

struct internal_layout;

struct machine_flags
{
	enum type : u32
	{
		NONE = 0x00000000,

		// the screen's orientation
		FLIP_X = 0x00000001,
		FLIP_Y = 0x00000002,
		SWAP_XY = 0x00000004,
		MASK_ORIENTATION = 0x00000007,
		ROT0 = 0x00000000,
		ROT90 = FLIP_X | SWAP_XY,
		ROT180 = FLIP_X | FLIP_Y,
		ROT270 = FLIP_Y | SWAP_XY,

		// the kind of system, in bits 3-5
		TYPE_ARCADE = 0x00000008,
		TYPE_CONSOLE = 0x00000010,
		TYPE_COMPUTER = 0x00000018,
		TYPE_OTHER = 0x00000038,
		MASK_TYPE = 0x00000038,

		NOT_WORKING = 0x00000040,
		SUPPORTS_SAVE = 0x00000080,
		NO_COCKTAIL = 0x00000100,
		IS_BIOS_ROOT = 0x00000200,
		REQUIRES_ARTWORK = 0x00000400,
		CLICKABLE_ARTWORK = 0x00000800,
		UNOFFICIAL = 0x00001000,
		NO_SOUND_HW = 0x00002000,
		MECHANICAL = 0x00004000,
		IS_INCOMPLETE = 0x00008000
	};
};

constexpr machine_flags::type operator|(machine_flags::type a, machine_flags::type b) noexcept
{
	return machine_flags::type(u32(a) | u32(b));
}

constexpr machine_flags::type operator&(machine_flags::type a, machine_flags::type b) noexcept
{
	return machine_flags::type(u32(a) & u32(b));
}

// the longest system short name, without its terminating zero
constexpr std::size_t MAX_DRIVER_NAME_CHARS = 16;

// One emulated system. Its device type builds the root device of the
// system's configuration; the record itself is never registered as a device
// type, the driver list reaches it.
struct game_driver
{
	using machine_creator_wrapper = void (*)(machine_config &config, device_t &owner);
	using driver_init_wrapper = void (*)(device_t &owner);

	device_type type;
	const char *parent;                       // short name, or "0" for none
	const char *year;
	const char *manufacturer;
	machine_creator_wrapper machine_creator;  // the root's configuration
	ioport_constructor ipt;                   // or null
	driver_init_wrapper driver_init;          // run when the root starts
	const tiny_rom_entry *rom;
	const char *compatible_with;              // or null
	const internal_layout *default_layout;    // or null
	machine_flags::type flags;
	char name[MAX_DRIVER_NAME_CHARS + 1];
};


// In a driver source: the type record and the record driver_<Name> of one
// system, whose class is Class. Config and Init name public members of the
// class: the configuration function (taking the machine_config) and the
// initialiser (taking nothing). The build generates each program's driver
// list from the lines of its driver sources that use this macro. The
// arguments are expanded before they are split, so a macro may supply several.
#define SYSTEM_DRIVER(...) SYSTEM_DRIVER_RECORD(__VA_ARGS__)

#define SYSTEM_DRIVER_RECORD(Name, Parent, Year, Maker, Class, Config, Ipt, Init, Rom, Flags, FullName, Source) \
		constinit emu::detail::device_type_impl_base system_type_##Name{ \
				emu::detail::driver_tag_struct<Class>{}, #Name, FullName, Source }; \
		extern const game_driver driver_##Name; \
		constinit const game_driver driver_##Name{ \
				system_type_##Name, #Parent, Year, Maker, \
				[] (machine_config &config, device_t &owner) { static_cast<Class &>(owner).Config(config); }, \
				Ipt, \
				[] (device_t &owner) { static_cast<Class &>(owner).Init(); }, \
				Rom, nullptr, nullptr, machine_flags::type(Flags), #Name };

#endif // VEXO_EMU_GAMEDRV_H
