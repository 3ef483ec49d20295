// The media identifier.
#include "mediaident.h"

#include "device/device.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "media/romentry.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"

#include "osdcore.h"
#include "osdfile.h"

#include "archive.h"
#include "chd.h"
#include "corefile.h"
#include "jedparse.h"
#include "openflags.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace {

// the bytes of one read of a plain file
constexpr u32 READ_PIECE = 1024;

// The binary image of a JEDEC fuse map, empty when the data is none.
bool jedec_image(const void *data, std::size_t length, std::vector<u8> &image)
{
	// A parse error returns before image is touched, so the callers' empty vector stays empty and
	// they hash the raw bytes instead.
	auto jed = std::make_unique<jed_data>();
	if (jed_parse(data, length, jed.get()) != JEDERR_NONE)
		return false;
	// Called twice: with no buffer it only tells the size, then it fills the image made to that
	// size.
	const std::size_t size = jedbin_output(jed.get(), nullptr, 0);
	image.assign(size, 0);
	jedbin_output(jed.get(), image.data(), size);
	return true;
}

// Takes CRC and SHA-1, the same kinds digest_file takes piece by piece, so data is compared alike
// whichever way it was hashed.
util::hash_collection hash_block(const void *data, std::size_t length)
{
	util::hash_collection hashes;
	hashes.begin(util::hash_collection::HASH_TYPES_CRC_SHA1);
	hashes.buffer(static_cast<const u8 *>(data), length);
	hashes.end();
	return hashes;
}

// A file or member name as the report's first column: escaped as messages
// are (a name may hold a terminal's escape or a line end), and kept apart
// from the verdict when it fills the column.
std::string name_column(std::string_view name)
{
	std::string column = utf8_escaped(name);
	// At least one space always follows the name: 3 characters are padded to 20, while 25 become
	// 26.
	column.resize(std::max<std::size_t>(column.size() + 1, 20), ' ');
	return column;
}

} // anonymous namespace


// Adds a match without looking for earlier ones, so one file can collect several. The bad-dump
// flag comes from the definition's hashes, not from the file, and a device with an owner is marked
// as a device rather than a system.
void media_identifier::file_info::match(const device_t &device, const char *romname, const util::hash_collection &hashes)
{
	if (hashes == m_hashes)
	{
		m_matches.push_back(match_data{ device.shortname(), device.name(), romname,
				hashes.flag(util::hash_collection::FLAG_BAD_DUMP), device.owner() != nullptr });
	}
}

void media_identifier::file_info::match(const std::string &list, const software_info &software, const std::string &romname, const util::hash_collection &hashes)
{
	if (hashes == m_hashes)
	{
		m_matches.push_back(match_data{ util::string_format("%s:%s", list, software.short_name()), software.long_name(), romname,
				hashes.flag(util::hash_collection::FLAG_BAD_DUMP), false });
	}
}


media_identifier::media_identifier(emu_options &options)
	: m_drivers(options)
{
}

// Gathers and hashes first, then goes through the definitions once for all the files together,
// since that pass is the long one.
void media_identifier::identify(const std::string &path)
{
	std::vector<file_info> info;
	collect_files(info, path);
	match_hashes(info);
	// The folder prefix is built as collect_files builds its names, so it can be cut off again:
	// for "roms", the member "roms/a.zip/b.bin" prints as "a.zip/b.bin". For a path that is no
	// folder it is empty and only the base name prints.
	print_results(info, osd::directory::open(path) ? path + '/' : std::string());
}

// Takes the path as one file: an archive is hashed whole here, not opened for its members as
// identify does.
void media_identifier::identify_file(const std::string &path)
{
	std::vector<file_info> info;
	digest_file(info, path);
	match_hashes(info);
	print_results(info);
}

// The name is not opened; it labels the result, and its ending decides whether the bytes are tried
// as a fuse map.
void media_identifier::identify_data(const std::string &name, const u8 *data, std::size_t length)
{
	std::vector<file_info> info;
	digest_data(info, std::string(name), data, length);
	match_hashes(info);
	print_results(info);
}

void media_identifier::collect_files(std::vector<file_info> &info, const std::string &path)
{
	// a folder: its plain files, one level deep
	if (const osd::directory::ptr directory = osd::directory::open(path))
	{
		for (const osd::directory::entry *entry = directory->read(); entry; entry = directory->read())
		{
			// Subfolders are passed over, so the recursion ends after one level, but an archive in
			// the folder is still opened for its members.
			if (entry->type == osd::directory::entry::entry_type::FILE)
				collect_files(info, path + '/' + entry->name);
		}
		return;
	}

	const bool is7z = core_filename_ends_with(path, ".7z");
	if (is7z || core_filename_ends_with(path, ".zip"))
	{
		util::archive_file::ptr archive;
		const util::archive_file::error error = is7z ? util::archive_file::open_7z(path, archive) : util::archive_file::open_zip(path, archive);
		if (error != util::archive_file::error::NONE)
		{
			osd_printf_error("%s: error opening archive\n", path);
		}
		else
		{
			// One buffer serves all members; each resize sets it to the length of the member at
			// hand.
			std::vector<u8> data;
			for (int index = archive->first_file(); index >= 0; index = archive->next_file())
			{
				const u64 length = archive->current_uncompressed_length();
				if (!length || archive->current_is_directory())
					continue;
				std::string name = path + '/' + archive->current_name();
				// decompress takes a 32-bit length. Without this check a member of 4294967297
				// bytes would be passed on as 1 byte.
				if (length > std::numeric_limits<u32>::max())
				{
					osd_printf_error("%s: file too large to decompress into memory\n", name);
					continue;
				}
				// what the records say cannot be read sizes no buffer, and is said with its reason
				const std::string fault = archive->current_fault();
				if (!fault.empty())
				{
					osd_printf_error("%s: error decompressing file: %s %s\n", name, archive->current_name(), fault);
					continue;
				}
				// Stays false on an error code and on an exception, such as a failed allocation in
				// resize, so one bad member is reported and the loop goes on to the next.
				bool good = false;
				try
				{
					data.resize(std::size_t(length));
					if (archive->decompress(data.data(), u32(length)) == util::archive_file::error::NONE)
					{
						digest_data(info, std::string(name), data.data(), length);
						good = true;
					}
				}
				catch (...)
				{
				}
				if (!good)
					osd_printf_error("%s: error decompressing file\n", name);
			}
		}
		// The archive is let go before the cache is cleared, so this function no longer holds it
		// at that point.
		archive.reset();
		util::archive_file::cache_clear();
		return;
	}

	digest_file(info, path);
}

// Adds at most one entry to info. The ending picks the route: a CHD by its recorded digest, a fuse
// map by its binary image, and the rest by their bytes.
void media_identifier::digest_file(std::vector<file_info> &info, const std::string &path)
{
	if (core_filename_ends_with(path, ".chd"))
	{
		// Counted before it is opened, so a CHD that fails to open is in both m_total and
		// m_nonroms. Other files count only once they are hashed.
		++m_total;
		chd_file image;
		if (image.open(path.c_str()) != CHDERR_NONE)
		{
			osd_printf_info("%sNOT A CHD\n", name_column(core_filename_extract_base(path)));
			++m_nonroms;
		}
		// versions 3 and 4 are never written, so their recorded digest stands
		else if (!image.is_compressed() && (image.header_version() >= 5))
		{
			// Its line is printed here and no entry is added, so match_hashes and print_results
			// never see it.
			osd_printf_info("%sis a writeable CHD\n", name_column(core_filename_extract_base(path)));
		}
		else
		{
			// The image's data is not read through; the SHA-1 it records is the only digest there
			// is to compare, and a null one is left out.
			util::hash_collection hashes;
			const util::sha1_t sha1 = image.sha1();
			if (sha1 != util::sha1_t::null)
				hashes.add_sha1(sha1);
			info.emplace_back(std::string(path), image.logical_size(), hashes);
		}
		return;
	}

	if (core_filename_ends_with(path, ".jed"))
	{
		std::vector<u8> data;
		// A file that cannot be loaded or parsed as a fuse map falls through to the plain route
		// below, which hashes its bytes or reports why it cannot be opened.
		if (util::core_file::load(path, data) == osd_file::error::NONE)
		{
			std::vector<u8> image;
			bool parsed = false;
			try
			{
				parsed = jedec_image(data.data(), data.size(), image);
			}
			catch (...)
			{
			}
			if (parsed)
			{
				// Size and hashes are those of the binary image, not of the text file, because the
				// definitions are compared with the image.
				info.emplace_back(std::string(path), image.size(), hash_block(image.data(), image.size()));
				++m_total;
				return;
			}
		}
	}

	util::core_file::ptr file;
	if (util::core_file::open(path, OPEN_FLAG_READ, file) != osd_file::error::NONE)
	{
		osd_printf_error("%s: error opening file: %s\n", path, osd_open_failure_reason(path, errno));
		return;
	}
	const u64 length = file->size();
	util::hash_collection hashes;
	hashes.begin(util::hash_collection::HASH_TYPES_CRC_SHA1);
	u8 piece[READ_PIECE];
	// Reads in pieces, so memory use does not grow with the file: 2500 bytes are read as 1024,
	// 1024 and 452. An empty file skips the loop and is recorded with the hashes of no data.
	for (u64 remaining = length; remaining; )
	{
		const u32 want = u32(std::min<u64>(remaining, READ_PIECE));
		if (file->read(piece, want) != want)
		{
			// A short read drops the file altogether, since hashes of a part would only give a
			// misleading NO MATCH.
			osd_printf_error("%s: error reading file\n", path);
			return;
		}
		hashes.buffer(piece, want);
		remaining -= want;
	}
	hashes.end();
	info.emplace_back(std::string(path), length, hashes);
	++m_total;
}

// Always adds exactly one entry: the fuse map's image if the name ends in ".jed" and the data
// parses, else the data as it is. The ending is tested before the name is moved into the entry.
void media_identifier::digest_data(std::vector<file_info> &info, std::string &&name, const void *data, u64 length)
{
	std::vector<u8> image;
	bool parsed = false;
	if (core_filename_ends_with(name, ".jed"))
	{
		try
		{
			parsed = jedec_image(data, std::size_t(length), image);
		}
		catch (...)
		{
		}
	}
	if (parsed)
		info.emplace_back(std::move(name), image.size(), hash_block(image.data(), image.size()));
	else
		info.emplace_back(std::move(name), length, hash_block(data, std::size_t(length)));
	++m_total;
}

// Compares the files with the ROMs of this one device and with the software lists found from it.
// listnames is shared by the whole pass and grows here.
void media_identifier::match_device(std::vector<file_info> &info, device_t &device, std::unordered_set<std::string> &listnames)
{
	// the device's own definition, in its compact form
	if (const tiny_rom_entry *rom = device.rom_region())
	{
		// The entries are a flat array closed by an end entry; only named load entries describe a
		// file, and the others are stepped over.
		for ( ; rom->type() != ROMENTRYTYPE_END; ++rom)
		{
			if ((rom->type() != ROMENTRYTYPE_LOAD) || !rom->name)
				continue;
			const util::hash_collection hashes(rom->hashdata ? rom->hashdata : "");
			// A ROM marked as not dumped has no contents to compare a file with.
			if (hashes.flag(util::hash_collection::FLAG_NO_DUMP))
				continue;
			for (file_info &file : info)
				file.match(device, rom->name, hashes);
		}
	}

	// each software list once per pass
	for (software_list_device &swlist : device_type_iterator<software_list_device>(device))
	{
		// The insert fails for a name already seen. Several systems may use the same list, and
		// going through it again would add each of its matches twice.
		if (!listnames.insert(swlist.list_name()).second)
			continue;
		for (const software_info &software : swlist.items())
		{
			for (const software_part &part : software.parts())
			{
				const std::vector<rom_entry> &entries = part.rom_entries();
				// front() below must not be called on an empty vector.
				if (entries.empty())
					continue;
				for (const rom_entry *region = &entries.front(); region; region = rom_next_region(region))
				{
					for (const rom_entry *rom = rom_first_file(region); rom; rom = rom_next_file(rom))
					{
						// Parsed once per ROM, outside the loop over the files.
						const util::hash_collection hashes(rom->hashdata().c_str());
						if (hashes.flag(util::hash_collection::FLAG_NO_DUMP))
							continue;
						for (file_info &file : info)
							file.match(swlist.list_name(), software, rom->name(), hashes);
					}
				}
			}
		}
	}
}

// Looks first at the root device of each system, then at each registered device type on its own,
// which is where the ROMs of devices inside a system are found.
void media_identifier::match_hashes(std::vector<file_info> &info)
{
	// With nothing hashed, the walk over all systems and devices is spared.
	if (info.empty())
		return;

	std::unordered_set<std::string> listnames;
	// Starts again at the first system, as an earlier identify call has left the enumerator at its
	// end.
	m_drivers.reset();
	while (m_drivers.next())
		match_device(info, m_drivers.config()->root_device(), listnames);

	// every device type alone, under the placeholder system
	const int empty = driver_list::find("___empty");
	if (empty < 0)
		return;
	machine_config config(driver_list::driver(std::size_t(empty)), m_drivers.options());
	for (const emu::detail::device_type_impl_base &type : registered_device_types)
	{
		device_t *device;
		{
			// This token ends with the inner block, so the configuration step is over before the
			// device is examined; the removal takes a token of its own.
			const machine_config::token tok(config.begin_configuration(config.root_device()));
			device = &config.device_add("_tmp", type, 0);
		}
		match_device(info, *device, listnames);
		const machine_config::token tok(config.begin_configuration(config.root_device()));
		// The tag is used again for the next type, so the device has to go first. The device
		// pointer must not be used after this.
		config.device_remove("_tmp");
	}
}

void media_identifier::print_results(const std::vector<file_info> &info, const std::string &folder)
{
	for (const file_info &file : info)
	{
		// An empty folder name would match every file as a prefix, hence the separate test.
		const bool in_folder = !folder.empty() && (file.name().compare(0, folder.size(), folder) == 0);
		osd_printf_info("%s", name_column(in_folder ? file.name().substr(folder.size()) : core_filename_extract_base(file.name())));
		if (file.matches().empty())
		{
			osd_printf_info("NO MATCH\n");
			continue;
		}
		// Counts files, not matches: a file found in three sets adds 1.
		++m_matches;
		bool first = true;
		for (const match_data &match : file.matches())
		{
			// Further matches leave the name column blank, so they line up under the first.
			if (!first)
				osd_printf_info("%-20s", "");
			first = false;
			osd_printf_info("= %s%-20s  %-10s %s%s\n", match.m_bad ? "(BAD) " : "", match.m_romname, match.m_shortname, match.m_fullname, match.m_device ? " (device)" : "");
		}
	}
}
