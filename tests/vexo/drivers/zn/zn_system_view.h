// The ZN systems' records as the driver list holds them, and their ROM
// definitions split into regions, for the system-list tests.
#ifndef VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_SYSTEM_VIEW_H
#define VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_SYSTEM_VIEW_H

#include "drivenum.h"
#include "gamedrv.h"
#include "romentry.h"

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

} // namespace zn_test

#endif // VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_SYSTEM_VIEW_H
