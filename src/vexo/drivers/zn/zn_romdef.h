// The pieces the ZN ROM definitions are written with. The checksums of the
// files are not known here, so a file entry carries no hash ("": nothing to
// compare, and a missing file is missing); only a file of which no good dump
// exists says so ("!"), which makes its absence a warning.
#ifndef VEXO_VEXO_DRIVERS_ZN_ZN_ROMDEF_H
#define VEXO_VEXO_DRIVERS_ZN_ZN_ROMDEF_H

#include "media/romentry.h"

namespace zn_rom {

constexpr const char *NO_HASH = "";
constexpr const char *NO_GOOD_DUMP = "!";

// each file byte to every second region byte: pairs at n and n + 1 make 16-bit words
constexpr u32 BYTE_INTERLEAVED = rom_group_flags(1) | rom_skip_flags(1);

// the file's two bytes of each word stored the other way round
constexpr u32 WORD_SWAPPED = rom_group_flags(2) | FILE_REVERSE;

constexpr tiny_rom_entry region(const char *tag, u32 length, u32 width)
{
	return { tag, nullptr, 0, length, ROMENTRYTYPE_REGION | width };
}

// a region filled with value before loading
constexpr tiny_rom_entry erased_region(const char *tag, u32 length, u32 width, u8 value)
{
	return { tag, nullptr, 0, length, ROMENTRYTYPE_REGION | width | REGION_ERASE | rom_erase_value_flags(value) };
}

constexpr tiny_rom_entry file(const char *name, u32 offset, u32 length, u32 mode = 0)
{
	return { name, NO_HASH, offset, length, ROMENTRYTYPE_LOAD | mode };
}

constexpr tiny_rom_entry undumped_file(const char *name, u32 offset, u32 length)
{
	return { name, NO_GOOD_DUMP, offset, length, ROMENTRYTYPE_LOAD };
}

// the file before read again to offset, in its load mode
constexpr tiny_rom_entry reload(u32 offset, u32 length)
{
	return { nullptr, nullptr, offset, length, ROMENTRYTYPE_RELOAD | FILE_INHERIT };
}

// a BIOS choice, by its name and number (from 1); files with rom_bios_flags(number) load only under it
constexpr tiny_rom_entry system_bios(const char *name, const char *description, u8 number)
{
	return { name, description, 0, 0, ROMENTRYTYPE_SYSTEM_BIOS | rom_bios_flags(number) };
}

// length bytes from the start of region source to offset of the current region
constexpr tiny_rom_entry copy_from(const char *source, u32 offset, u32 length)
{
	return { source, nullptr, offset, length, ROMENTRYTYPE_COPY };
}

// the disk region of a hard disk's image device, and its one compressed hunk image
constexpr tiny_rom_entry disk_region(const char *tag)
{
	return { tag, nullptr, 0, 1, ROMENTRYTYPE_REGION | REGION_DISK_DATA };
}

// a compressed hunk image that must be there
constexpr tiny_rom_entry disk(const char *name)
{
	return { name, NO_HASH, 0, 0, ROMENTRYTYPE_LOAD };
}

constexpr tiny_rom_entry end()
{
	return { nullptr, nullptr, 0, 0, ROMENTRYTYPE_END };
}

// The BIOS and first-key files of the nine roots, which each of their games
// lists again. The Capcom ZN-1 root chooses between two BIOS files, "j" by
// default; the Atari BIOS and the Capcom "e" BIOS share a name, not their data.
constexpr const char *BIOS_COH1000C_J = "m534002c-13.ic353";
constexpr const char *BIOS_COH1000C_E = "msm27c402zb.ic353";
constexpr const char *KEY_COH1000C = "cp01.ic652";
constexpr const char *BIOS_COH3002C = "m534002c-59.ic353";
constexpr const char *KEY_COH3002C = "cp10.ic652";
constexpr const char *BIOS_COH1000T = "m534002c-14.ic353";
constexpr const char *KEY_COH1000T = "tt01.ic652";
constexpr const char *BIOS_COH1002E = "m27c402cz-54.ic353";
constexpr const char *KEY_COH1002E = "et01.ic652";
constexpr const char *BIOS_COH1002V = "coh-1002v.ic353";
constexpr const char *KEY_COH1002V = "kn01.ic652";
constexpr const char *BIOS_COH1002M = "m534002c-61.ic353";
constexpr const char *KEY_COH1002M = "mg01.ic652";
constexpr const char *BIOS_COH1000A = "m534002c-15.ic353";
constexpr const char *KEY_COH1000A = "ac01.ic652";
constexpr const char *BIOS_COH1000W = "msm27c402zb.ic353";
constexpr const char *KEY_COH1000W = "tw01.ic652";
constexpr const char *BIOS_COH1001L = "m534002c-17.ic353";
constexpr const char *KEY_COH1001L = "at01.ic652";

} // namespace zn_rom

// The regions every ZN set begins with: the root's BIOS and first key, and
// the board MCU's program, of which no dump is known in any set.
#define ZN_BOARD_REGIONS(bios, key) \
		zn_rom::region("maincpu:rom", 0x80000, REGION_32BIT), \
		zn_rom::file(bios, 0, 0x80000), \
		ZN_BOARD_KEY_REGIONS(key)

// the first key and the MCU's program, after the BIOS region
#define ZN_BOARD_KEY_REGIONS(key) \
		zn_rom::region("cat702_1", 8, REGION_8BIT), \
		zn_rom::file(key, 0, 8), \
		zn_rom::region("upd78081", 0x2000, REGION_8BIT), \
		zn_rom::undumped_file("78081g503.ic655", 0, 0x2000)

// A root's second key is its first.
#define ZN_ROOT_SECOND_KEY \
		zn_rom::region("cat702_2", 8, REGION_8BIT), \
		zn_rom::copy_from("cat702_1", 0, 8)

// A game's own files are named after the set, the region and the file's
// place in it: "doapp_bankedroms_3.bin".
#define ZN_GAME_FILE(set, region, n, offset, length, ...) \
		zn_rom::file(#set "_" region "_" #n ".bin", offset, length __VA_OPT__(,) __VA_ARGS__)

#define ZN_GAME_SECOND_KEY(set) \
		zn_rom::region("cat702_2", 8, REGION_8BIT), \
		ZN_GAME_FILE(set, "cat702_2", 0, 0, 8)

#endif // VEXO_VEXO_DRIVERS_ZN_ZN_ROMDEF_H
