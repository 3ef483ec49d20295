// The ZN systems' records as the driver list holds them, and their ROM
// definitions split into regions, for the system-list tests.
#ifndef VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_SYSTEM_VIEW_H
#define VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_SYSTEM_VIEW_H

#include "drivenum.h"
#include "gamedrv.h"
#include "romentry.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace zn_test {

inline const game_driver &system(const char *name)
{
	int const index = driver_list::find(name);
	if (index < 0)
		throw std::logic_error(std::string("no system ") + name);
	return driver_list::driver(std::size_t(index));
}

// one region of a definition with the entries that follow it
struct region_view
{
	std::string tag;
	u32 length;
	u32 flags;
	std::vector<const tiny_rom_entry *> entries;
};

inline std::vector<region_view> regions_of(const tiny_rom_entry *rom)
{
	std::vector<region_view> result;
	for (; rom->type() != ROMENTRYTYPE_END; ++rom)
	{
		if (rom->type() == ROMENTRYTYPE_REGION)
			result.push_back({ rom->name, rom->length, rom->flags, { } });
		else
			result.back().entries.push_back(rom);
	}
	return result;
}

// A region as "tag size width [erase]" and then its files as
// "offset+length" with "i" for byte-interleaved, one text per system.
inline std::string layout(const tiny_rom_entry *rom)
{
	std::string text;
	char line[96];
	for (; rom->type() != ROMENTRYTYPE_END; ++rom)
	{
		if (rom->type() == ROMENTRYTYPE_REGION)
		{
			if (rom->flags & REGION_DISK_DATA)
				std::snprintf(line, sizeof(line), "\n%s disk", rom->name);
			else
				std::snprintf(line, sizeof(line), "\n%s %x %d%s", rom->name, rom->length, 8 << ((rom->flags & REGION_WIDTH_MASK) >> REGION_WIDTH_SHIFT),
						(rom->flags & REGION_ERASE) ? " erased" : "");
		}
		else if (rom->type() == ROMENTRYTYPE_COPY)
		{
			std::snprintf(line, sizeof(line), " copy:%s", rom->name);
		}
		else
		{
			std::snprintf(line, sizeof(line), " %s@%x+%x%s", rom->name, rom->offset, rom->length, rom_file_skip(rom->flags) ? "i" : "");
		}
		text += line;
	}
	return text;
}

} // namespace zn_test

#endif // VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_SYSTEM_VIEW_H
