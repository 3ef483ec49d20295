// Hash file look-ups.
#include "hashfile.h"

#include "device/diimage.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "device/mconfig.h"
#include "machine/fileio.h"

#include "osdcore.h"

#include "strformat.h"
#include "textline.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// a file of a line for each image a system takes; far larger is no hash file
constexpr u64 HASH_FILE_BYTES_MAX = u64(64) << 20;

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
	// read as every text file is, so that a fault is said at its place in the file
	std::string const &path = file.fullpath();
	if (file.size() > HASH_FILE_BYTES_MAX)
	{
		osd_printf_warning("Hash file %s is larger than %u bytes and is not read\n", path, HASH_FILE_BYTES_MAX);
		return false;
	}
	std::string bytes(std::size_t(file.size()), '\0');
	std::string text;
	if ((file.read(bytes.data(), u32(bytes.size())) != bytes.size())
			|| !util::text_as_lf_lines(bytes, [&path] (unsigned line, const std::string &what) { osd_printf_warning("Hash file %s: line %u %s\n", path, line, what); },
					HASH_FILE_BYTES_MAX, text))
		return false;
	pugi::xml_document document;
	pugi::xml_parse_result const parsed = document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
	if (!parsed)
	{
		util::text_place const place = util::place_in_text(text, std::size_t(std::max<std::ptrdiff_t>(parsed.offset, 0)));
		osd_printf_warning("Hash file %s: line %u, column %u: %s; not read\n", path, place.line, place.column, parsed.description());
		return false;
	}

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
