// Expanding compact ROM descriptions, and walking the records.
#include "romentry.h"

#include "device/device.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

bool is_number_entry(u32 type)
{
	return (type == ROMENTRYTYPE_FILL) || (type == ROMENTRYTYPE_COPY);
}

// fill and copy entries carry a number where other entries have a text
std::string tiny_hashdata(const tiny_rom_entry &entry)
{
	if (is_number_entry(entry.type()))
	{
		// "0x", at most eight hex digits and the terminator take 11 of the 16 bytes. The prefix
		// lets a reader that detects the base get the number back: 255 becomes "0xff".
		char text[16];
		std::snprintf(text, sizeof(text), "0x%x", unsigned(u32(reinterpret_cast<std::uintptr_t>(entry.hashdata))));
		return text;
	}
	return entry.hashdata ? entry.hashdata : "";
}

bool ends_file_walk(u32 type)
{
	return (type == ROMENTRYTYPE_REGION) || (type == ROMENTRYTYPE_END) || (type == ROMENTRYTYPE_PARAMETER);
}

bool is_region_header(u32 type)
{
	return (type == ROMENTRYTYPE_SYSTEM_BIOS) || (type == ROMENTRYTYPE_DEFAULT_BIOS) || (type == ROMENTRYTYPE_PARAMETER);
}

// the first parameter at or after the given entry, before the end
const rom_entry *find_parameter(const rom_entry *rom)
{
	for ( ; rom->type() != ROMENTRYTYPE_END; ++rom)
	{
		if (rom->type() == ROMENTRYTYPE_PARAMETER)
			return rom;
	}
	return nullptr;
}

} // anonymous namespace


rom_entry::rom_entry(std::string &&name, std::string &&hashdata, u32 offset, u32 length, u32 flags)
	: m_name(std::move(name))
	, m_hashdata(std::move(hashdata))
	, m_offset(offset)
	, m_length(length)
	, m_flags(flags)
{
}

// The text fields may be null in the compact form; they become empty strings here, since a
// std::string must not be built from a null pointer.
rom_entry::rom_entry(const tiny_rom_entry &entry)
	: m_name(entry.name ? entry.name : "")
	, m_hashdata(tiny_hashdata(entry))
	, m_offset(entry.offset)
	, m_length(entry.length)
	, m_flags(entry.flags)
{
}

std::vector<rom_entry> rom_build_entries(const tiny_rom_entry *tinyentries)
{
	std::vector<rom_entry> result;
	if (!tinyentries)
	{
		// The walks go from entry to entry with no count to stop them, so even an empty
		// description needs the end entry.
		result.emplace_back(std::string(), std::string(), 0, 0, ROMENTRYTYPE_END);
		return result;
	}
	for (const tiny_rom_entry *entry = tinyentries; ; ++entry)
	{
		result.emplace_back(*entry);
		if (entry->type() == ROMENTRYTYPE_END)
			break;
	}
	return result;
}


const rom_entry *rom_first_region(const device_t &device)
{
	const std::vector<rom_entry> &entries = device.rom_region_vector();
	if (entries.empty())
		return nullptr;
	const rom_entry *rom = entries.data();
	// BIOS and parameter entries may stand before the first region; they are stepped over, and a
	// description that holds nothing else gives null.
	while (is_region_header(rom->type()))
		++rom;
	return (rom->type() != ROMENTRYTYPE_END) ? rom : nullptr;
}

const rom_entry *rom_next_region(const rom_entry *region)
{
	const rom_entry *rom = region + 1;
	// Starts one entry past the region, as the region's own type would end the walk at once.
	// Parameters that follow its files are then skipped to reach the next region or the end.
	while (!ends_file_walk(rom->type()))
		++rom;
	while (rom->type() == ROMENTRYTYPE_PARAMETER)
		++rom;
	return (rom->type() != ROMENTRYTYPE_END) ? rom : nullptr;
}

const rom_entry *rom_next_file(const rom_entry *file)
{
	for (const rom_entry *rom = file + 1; !ends_file_walk(rom->type()); ++rom)
	{
		if (rom->type() == ROMENTRYTYPE_LOAD)
			return rom;
	}
	return nullptr;
}

const rom_entry *rom_first_file(const rom_entry *region)
{
	// The search starts behind the entry it is given, so a region header serves as well as a file.
	return rom_next_file(region);
}

const rom_entry *rom_next_parameter(const rom_entry *parameter)
{
	return find_parameter(parameter + 1);
}

const rom_entry *rom_first_parameter(const device_t &device)
{
	const std::vector<rom_entry> &entries = device.rom_region_vector();
	return entries.empty() ? nullptr : find_parameter(entries.data());
}

u32 rom_file_size(const rom_entry *file)
{
	// A reload reads the same file again from its start, so runs are compared, not added: a load
	// of 0x100 with a continue of 0x100, then a reload of 0x80, needs max(0x200, 0x80) = 0x200
	// bytes.
	u32 maxlength = 0;
	const rom_entry *rom = file;
	// the load, then each reload, with the pieces that follow it
	do
	{
		u32 curlength = rom->length();
		for (++rom; (rom->type() == ROMENTRYTYPE_CONTINUE) || (rom->type() == ROMENTRYTYPE_IGNORE); ++rom)
			curlength += rom->length();
		maxlength = std::max(maxlength, curlength);
	}
	while (rom->type() == ROMENTRYTYPE_RELOAD);
	return maxlength;
}
