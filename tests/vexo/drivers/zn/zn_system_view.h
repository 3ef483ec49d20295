// The ZN systems' records as the driver list holds them, and their ROM
// definitions split into regions, for the system-list tests.
#ifndef VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_SYSTEM_VIEW_H
#define VEXO_TESTS_VEXO_DRIVERS_ZN_ZN_SYSTEM_VIEW_H

#include "device/gamedrv.h"
#include "machine/drivenum.h"
#include "media/romentry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace zn_test {

inline const game_driver &system(const char *name)
{
	int const index = driver_list::find(name);
	if (index < 0)
		throw std::logic_error(std::string("no system ") + name);
	return driver_list::driver(std::size_t(index));
}

// the record fields every ZN system fills the same way, and those of its own
struct record_fields
{
	const char *parent;
	const char *year;
	const char *maker;
	const char *title;
	u32 flags;
	bool imperfect_sound;
	const std::type_info &state;
	ioport_constructor ports;
};

inline void expect_record(const game_driver &driver, const char *name, const record_fields &want)
{
	EXPECT_STREQ(name, driver.name);
	EXPECT_STREQ(name, driver.type.shortname());
	EXPECT_STREQ(want.parent, driver.parent) << name;
	EXPECT_STREQ(want.year, driver.year) << name;
	EXPECT_STREQ(want.maker, driver.manufacturer) << name;
	EXPECT_STREQ(want.title, driver.type.fullname()) << name;
	EXPECT_STREQ("src/vexo/drivers/zn", driver.type.source()) << name;
	EXPECT_EQ(want.flags, u32(driver.flags)) << name;
	EXPECT_EQ(want.imperfect_sound ? u32(device_feature::SOUND) : 0U, u32(driver.type.imperfect_features())) << name;
	EXPECT_EQ(0U, u32(driver.type.unemulated_features())) << name;
	EXPECT_EQ(want.state, driver.type.type()) << name;
	EXPECT_EQ(want.ports, driver.ipt) << name;
	EXPECT_EQ(nullptr, driver.compatible_with) << name;
	EXPECT_EQ(nullptr, driver.default_layout) << name;
	EXPECT_EQ(nullptr, driver.type.next()) << name;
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
