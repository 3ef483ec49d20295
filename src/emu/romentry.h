// ROM descriptions: the compact form a device gives and the expanded records
// built from it. Only what the device model reads is here so far.
#ifndef VEXO_EMU_ROMENTRY_H
#define VEXO_EMU_ROMENTRY_H

#include "coretypes.h"

#include <string>
#include <vector>


// the entry type is in the low four bits of the flags
constexpr u32 ROMENTRY_TYPEMASK = 0x0000000f;
constexpr u32 ROMENTRYTYPE_REGION = 1;
constexpr u32 ROMENTRYTYPE_END = 2;
constexpr u32 ROMENTRYTYPE_SYSTEM_BIOS = 9;
constexpr u32 ROMENTRYTYPE_DEFAULT_BIOS = 10;

constexpr u32 rom_entry_type(u32 flags) { return flags & ROMENTRY_TYPEMASK; }
// a system BIOS entry's number, in bits 24-31
constexpr u8 rom_entry_bios(u32 flags) { return u8(flags >> 24); }
// a region entry's data width in bits (8 shifted by bits 8-9) and byte order (bit 10)
constexpr int rom_region_width(u32 flags) { return 8 << ((flags >> 8) & 3); }
constexpr bool rom_region_big_endian(u32 flags) { return (flags & 0x400) != 0; }


struct tiny_rom_entry
{
	const char *name;
	const char *hashdata;
	u32 offset;
	u32 length;
	u32 flags;

	u32 type() const { return rom_entry_type(flags); }
};


class rom_entry
{
public:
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


// the full records of a compact description, up to and with its end entry
std::vector<rom_entry> rom_build_entries(const tiny_rom_entry *tinyentries);

#endif // VEXO_EMU_ROMENTRY_H
