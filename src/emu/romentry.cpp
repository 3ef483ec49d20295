// Expanding compact ROM descriptions.
#include "romentry.h"

// Copies compact entries into records that own their strings, null becoming empty; only an end
// entry stops the copy, so a table must have one.
rom_entry::rom_entry(const tiny_rom_entry &entry)
	: m_name(entry.name ? entry.name : "")
	, m_hashdata(entry.hashdata ? entry.hashdata : "")
	, m_offset(entry.offset)
	, m_length(entry.length)
	, m_flags(entry.flags)
{
}

std::vector<rom_entry> rom_build_entries(const tiny_rom_entry *tinyentries)
{
	std::vector<rom_entry> result;
	if (!tinyentries)
		return result;
	for (const tiny_rom_entry *entry = tinyentries; ; ++entry)
	{
		result.emplace_back(*entry);
		if (entry->type() == ROMENTRYTYPE_END)
			break;
	}
	return result;
}
