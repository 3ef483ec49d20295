// Hash file look-ups.
#include "hashfile.h"

#include "device/diimage.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "device/mconfig.h"
#include "machine/fileio.h"

#include "strformat.h"

#include <pugixml.hpp>

#include <cstring>
#include <unordered_set>

namespace {

bool query_extrainfo(const pugi::xml_document &document, const std::string &query, std::string &result)
{
	pugi::xpath_node_set const nodes = document.select_nodes(query.c_str());
	if (nodes.empty())
		return false;
	result = nodes.first().node().first_child().value();
	return true;
}

const game_driver *find_driver(const char *name)
{
	if (!name || !*name || !std::strcmp(name, "0"))
		return nullptr;
	int const index = driver_list::find(name);
	return (index < 0) ? nullptr : &driver_list::driver(index);
}

} // anonymous namespace

bool read_hash_config(const char *hash_path, const util::hash_collection &hashes, const char *sysname, std::string &result)
{
	u32 crc;
	util::sha1_t sha1;
	if (!hashes.crc(crc) || !hashes.sha1(sha1))
		return false;

	emu_file file(hash_path ? hash_path : "", OPEN_FLAG_READ);
	if (file.open(std::string(sysname) + ".hsi") != osd_file::error::NONE)
		return false;
	pugi::xml_document document;
	if (!document.load_file(file.fullpath().c_str()))
		return false;

	// the texts are compared as written: lowercase digits, as the collection writes them
	std::string const crc_text = util::string_format("%08x", crc);
	if (query_extrainfo(document, "/hashfile/hash[@crc32='" + crc_text + "' and @sha1='" + sha1.as_string() + "']/extrainfo", result))
		return true;
	return query_extrainfo(document, "/hashfile/hash[@crc32='" + crc_text + "']/extrainfo", result);
}

// Each system is searched once, so that a loop of compatible or parent
// systems ends.
bool hashfile_extrainfo(const char *hash_path, const game_driver &driver, const util::hash_collection &hashes, std::string &result)
{
	std::unordered_set<const game_driver *> visited;
	for (const game_driver *family = &driver; family && visited.insert(family).second; family = find_driver(family->parent))
	{
		if (read_hash_config(hash_path, hashes, family->name, result))
			return true;
		for (const game_driver *compat = find_driver(family->compatible_with); compat && visited.insert(compat).second; compat = find_driver(compat->compatible_with))
		{
			if (read_hash_config(hash_path, hashes, compat->name, result))
				return true;
		}
	}
	return false;
}

bool hashfile_extrainfo(device_image_interface &image, std::string &result)
{
	const machine_config &config = image.device().mconfig();
	return hashfile_extrainfo(config.options().value(OPTION_HASHPATH), config.gamedrv(), image.hash(), result);
}
