// ROM descriptions: the compact form a device gives, the expanded records
// built from it, and the walks over those records.
#ifndef VEXO_EMU_ROMENTRY_H
#define VEXO_EMU_ROMENTRY_H

#include "coretypes.h"

#include <cstdint>
#include <string>
#include <vector>


class device_t;

// the entry type is in the low four bits of the flags
constexpr u32 ROMENTRY_TYPEMASK = 0x0000000f;
constexpr u32 ROMENTRYTYPE_LOAD = 0;
constexpr u32 ROMENTRYTYPE_REGION = 1;
constexpr u32 ROMENTRYTYPE_END = 2;
constexpr u32 ROMENTRYTYPE_RELOAD = 3;
constexpr u32 ROMENTRYTYPE_CONTINUE = 4;
constexpr u32 ROMENTRYTYPE_FILL = 5;
constexpr u32 ROMENTRYTYPE_COPY = 6;
constexpr u32 ROMENTRYTYPE_IGNORE = 8;
constexpr u32 ROMENTRYTYPE_SYSTEM_BIOS = 9;
constexpr u32 ROMENTRYTYPE_DEFAULT_BIOS = 10;
constexpr u32 ROMENTRYTYPE_PARAMETER = 11;

// flags of a region entry
constexpr u32 REGION_WIDTH_SHIFT = 8;
constexpr u32 REGION_WIDTH_MASK = 0x00000300; // bytes per unit = 1 << code
constexpr u32 REGION_8BIT = 0x00000000;
constexpr u32 REGION_16BIT = 0x00000100;
constexpr u32 REGION_32BIT = 0x00000200;
constexpr u32 REGION_64BIT = 0x00000300;
constexpr u32 REGION_BIG_ENDIAN = 0x00000400;
constexpr u32 REGION_INVERT = 0x00000800;
constexpr u32 REGION_ERASE = 0x00002000;
constexpr u32 REGION_DISK_DATA = 0x00004000;
constexpr u32 REGION_ERASE_VALUE_SHIFT = 16;
constexpr u32 REGION_ERASE_VALUE_MASK = 0x00ff0000;

// flags of load, reload, continue, ignore and fill entries
constexpr u32 DISK_READONLY = 0x00000010;
constexpr u32 FILE_OPTIONAL = 0x00000020;
constexpr u32 FILE_REVERSE = 0x00000040;
constexpr u32 FILE_INHERIT = 0x00000080;
constexpr u32 FILE_GROUP_SHIFT = 8;
constexpr u32 FILE_GROUP_MASK = 0x00000f00; // group size minus 1
constexpr u32 FILE_SKIP_SHIFT = 12;
constexpr u32 FILE_SKIP_MASK = 0x0000f000;
constexpr u32 FILE_BIT_WIDTH_SHIFT = 16;
constexpr u32 FILE_BIT_WIDTH_MASK = 0x000f0000; // 0 takes all 8 bits
constexpr u32 FILE_BIT_SHIFT_SHIFT = 20;
constexpr u32 FILE_BIT_SHIFT_MASK = 0x00f00000;
constexpr u32 FILE_BIOS_SHIFT = 24;
constexpr u32 FILE_BIOS_MASK = 0xff000000; // 0: every BIOS; also a BIOS entry's number

constexpr u32 rom_entry_type(u32 flags) { return flags & ROMENTRY_TYPEMASK; }
// a system BIOS entry's number, in bits 24-31
constexpr u8 rom_entry_bios(u32 flags) { return u8(flags >> 24); }
// a region entry's data width in bits (8 shifted by bits 8-9) and byte order (bit 10)
constexpr int rom_region_width(u32 flags) { return 8 << ((flags >> 8) & 3); }
constexpr bool rom_region_big_endian(u32 flags) { return (flags & 0x400) != 0; }
constexpr u8 rom_region_erase_value(u32 flags) { return u8((flags & REGION_ERASE_VALUE_MASK) >> REGION_ERASE_VALUE_SHIFT); }

// the fields of a file entry's flags, decoded
constexpr unsigned rom_file_group(u32 flags) { return ((flags & FILE_GROUP_MASK) >> FILE_GROUP_SHIFT) + 1; }
constexpr unsigned rom_file_skip(u32 flags) { return (flags & FILE_SKIP_MASK) >> FILE_SKIP_SHIFT; }
constexpr unsigned rom_file_bit_width(u32 flags) { unsigned const width = (flags & FILE_BIT_WIDTH_MASK) >> FILE_BIT_WIDTH_SHIFT; return width ? width : 8; }
constexpr unsigned rom_file_bit_shift(u32 flags) { return (flags & FILE_BIT_SHIFT_MASK) >> FILE_BIT_SHIFT_SHIFT; }
constexpr u8 rom_file_bios(u32 flags) { return u8(flags >> FILE_BIOS_SHIFT); }

// the same fields encoded, for writing definitions
constexpr u32 rom_group_flags(unsigned bytes) { return ((bytes - 1) << FILE_GROUP_SHIFT) & FILE_GROUP_MASK; }
constexpr u32 rom_skip_flags(unsigned bytes) { return (bytes << FILE_SKIP_SHIFT) & FILE_SKIP_MASK; }
constexpr u32 rom_bit_width_flags(unsigned bits) { return (bits << FILE_BIT_WIDTH_SHIFT) & FILE_BIT_WIDTH_MASK; }
constexpr u32 rom_bit_shift_flags(unsigned bits) { return (bits << FILE_BIT_SHIFT_SHIFT) & FILE_BIT_SHIFT_MASK; }
constexpr u32 rom_bios_flags(unsigned bios) { return (u32(bios) << FILE_BIOS_SHIFT) & FILE_BIOS_MASK; }
constexpr u32 rom_erase_value_flags(u8 value) { return u32(value) << REGION_ERASE_VALUE_SHIFT; }

// An inheriting entry keeps its own type, disk and optional bits and takes
// the rest from the last entry of the walk that did not inherit; `remembered`
// starts at 0 for each region.
constexpr u32 rom_effective_flags(u32 flags, u32 &remembered)
{
	if (!(flags & FILE_INHERIT))
		return remembered = flags;
	return (flags & ~(FILE_REVERSE | 0xffffff00)) | remembered;
}


struct tiny_rom_entry
{
	const char *name;
	const char *hashdata;
	u32 offset;
	u32 length;
	u32 flags;

	u32 type() const { return rom_entry_type(flags); }
};

// The number a fill or copy entry carries in its hash-data field.
inline const char *rom_number_field(u32 value) { return reinterpret_cast<const char *>(std::uintptr_t(value)); }


class rom_entry
{
public:
	rom_entry(std::string &&name, std::string &&hashdata, u32 offset, u32 length, u32 flags);
	explicit rom_entry(const tiny_rom_entry &entry);

	const std::string &name() const { return m_name; }
	const std::string &hashdata() const { return m_hashdata; }
	u32 offset() const { return m_offset; }
	u32 length() const { return m_length; }
	u32 flags() const { return m_flags; }
	u32 type() const { return rom_entry_type(m_flags); }

private:
	std::string m_name;
	std::string m_hashdata;
	u32 m_offset;
	u32 m_length;
	u32 m_flags;
};


// the full records of a compact description, up to and with its end entry;
// no description gives a lone end entry
std::vector<rom_entry> rom_build_entries(const tiny_rom_entry *tinyentries);

// Walks over a device's records, which always end with an end entry; each
// gives null at the end of what it walks.
const rom_entry *rom_first_region(const device_t &device);
const rom_entry *rom_next_region(const rom_entry *region);
const rom_entry *rom_first_file(const rom_entry *region);
const rom_entry *rom_next_file(const rom_entry *file);
const rom_entry *rom_first_parameter(const device_t &device);
const rom_entry *rom_next_parameter(const rom_entry *parameter);

// the bytes a file must hold: the longest of its load and reloads, each with
// the continue and ignore pieces after it
u32 rom_file_size(const rom_entry *file);

#endif // VEXO_EMU_ROMENTRY_H
