// Software list files: the bytes as one list, then every part's entries
// walked as the loader and the list writer walk them, and the names a mount
// would turn into paths put to the path check.
#include "fuzz_support.h"

#include "media/romentry.h"
#include "media/softlist.h"

#include "corefile.h"
#include "hash.h"

#include <list>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	util::core_file::ptr file;
	if (util::core_file::open_ram(data, size, OPEN_FLAG_READ, file) != osd_file::error::NONE)
		return 0;
	std::string description;
	std::list<software_info> items;
	std::ostringstream errors;
	softlist_parser parser(*file, "fuzz.xml", description, items, errors);

	// every problem is a whole line
	std::string const text = errors.str();
	VEXO_FUZZ_CHECK(text.empty() || (text.back() == '\n'));

	for (const software_info &item : items)
	{
		VEXO_FUZZ_CHECK(!item.short_name().empty());
		(void)is_plain_path_name(item.short_name());
		(void)is_plain_path_name(item.parent());
		(void)item.has_multiple_parts("a,b");
		for (const software_part &part : item.parts())
		{
			VEXO_FUZZ_CHECK(&part.item() == &item);
			VEXO_FUZZ_CHECK(item.find_part(part.name()) != nullptr);
			(void)part.matches_interface(part.interface().c_str());
			(void)part.feature("automount");
			const std::vector<rom_entry> &entries = part.rom_entries();
			if (entries.empty())
				continue;
			// a part with entries starts with a region and ends with one end entry
			VEXO_FUZZ_CHECK(entries.front().type() == ROMENTRYTYPE_REGION);
			VEXO_FUZZ_CHECK(entries.back().type() == ROMENTRYTYPE_END);
			for (const rom_entry *region = &entries.front(); region; region = rom_next_region(region))
			{
				VEXO_FUZZ_CHECK(region->type() == ROMENTRYTYPE_REGION);
				(void)is_plain_path_name(region->name());
				for (const rom_entry *rom = rom_first_file(region); rom; rom = rom_next_file(rom))
				{
					(void)rom_file_size(rom);
					(void)is_plain_path_name(rom->name());
					util::hash_collection hashes;
					(void)hashes.from_internal_string(rom->hashdata().c_str());
				}
			}
		}
	}
	return 0;
}
