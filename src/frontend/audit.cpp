// The media auditor.
#include "audit.h"

#include "imagedev/harddriv.h"

#include "device/device.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "media/romentry.h"
#include "media/romload.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"
#include "sound/samples.h"

#include "chd.h"
#include "openflags.h"
#include "osdcore.h"
#include "strformat.h"

#include <algorithm>
#include <cstring>

namespace {

// the deepest level the device walks descend to
constexpr int MAX_DEVICE_DEPTH = 255;

bool is_disk_region(const rom_entry *region)
{
	return (region->flags() & REGION_DISK_DATA) != 0;
}

bool is_optional(const rom_entry *rom)
{
	return (rom->flags() & FILE_OPTIONAL) != 0;
}

bool knows_a_hash(const util::hash_collection &hashes)
{
	u32 crc;
	util::sha1_t sha1;
	return hashes.crc(crc) || hashes.sha1(sha1);
}

// Whether a definition entry defines the ROM sought: by its hashes; for a
// ROM without a checksum, by its name among the entries without one; for an
// undumped ROM, only by being that very entry.
bool defines_rom(const rom_entry &candidate, const util::hash_collection &candidate_hashes, const std::string &name, const util::hash_collection &romhashes, u64 romlength)
{
	if (candidate.length() != romlength)
		return false;
	if (romhashes.flag(util::hash_collection::FLAG_NO_DUMP))
		return &candidate.name() == &name;
	if (!knows_a_hash(romhashes))
		return !knows_a_hash(candidate_hashes) && !candidate_hashes.flag(util::hash_collection::FLAG_NO_DUMP) && (candidate.name() == name);
	return candidate_hashes == romhashes;
}

// What was found, if anything, is all shared with the set's ancestors (or
// its device's type) while the set needs something of its own, or nothing
// was found at all: the set is not there.
bool nothing_of_its_own(std::size_t found, std::size_t found_shared, std::size_t required, std::size_t required_shared)
{
	return (found == found_shared) && required && ((required != required_shared) || !found_shared);
}

} // anonymous namespace


media_auditor::audit_record::audit_record(const rom_entry &entry, media_type type)
	: m_type(type)
	, m_name(entry.name())
	, m_expected_length(rom_file_size(&entry))
	, m_expected_hashes(entry.hashdata().c_str())
{
}

media_auditor::audit_record::audit_record(std::string name, media_type type)
	: m_type(type)
	, m_name(std::move(name))
{
}


media_auditor::media_auditor(const driver_enumerator &enumerator)
	: m_enumerator(enumerator)
	, m_validation(util::hash_collection::HASH_TYPES_CRC_SHA1)
{
}

media_auditor::~media_auditor() = default;

// What one audit learnt about the paths and the ancestors is not carried
// into the next, which may come after the files or the options changed.
void media_auditor::start_audit(const char *validation)
{
	m_records.clear();
	m_validation = validation;
	m_ancestor_roms.clear();
	m_ancestor_configs.clear();
	m_ancestors_gathered = false;
	m_romfile.reset();
	m_romfile_path.clear();
}

namespace {

// Every file entry from the region on, the search path taken when the first
// one is met.
template <typename Path, typename Visit>
void walk_files(const rom_entry *region, Path &&path, std::vector<std::string> &searchpath, Visit &&visit)
{
	bool have_path = false;
	for ( ; region; region = rom_next_region(region))
	{
		for (const rom_entry *rom = rom_first_file(region); rom; rom = rom_next_file(rom))
		{
			if (!have_path)
			{
				searchpath = path();
				have_path = true;
			}
			visit(region, rom);
		}
	}
}

// an entry with a good dump that is not optional
bool is_required(const rom_entry *rom, const util::hash_collection &hashes)
{
	return !hashes.flag(util::hash_collection::FLAG_NO_DUMP) && !is_optional(rom);
}

// A name a list gives becomes part of a path: only a plain file name may,
// or the search would leave the media folders. The reason goes to the
// verbose output; the entry is then reported as not found.
bool plain_list_name(const std::string &listed_in, const rom_entry &rom)
{
	if (is_plain_path_name(rom.name()))
		return true;
	osd_printf_verbose("%s: \"%s\" is not a plain file name and is not looked for\n", listed_in, rom.name().c_str());
	return false;
}

} // anonymous namespace

media_auditor::summary media_auditor::audit_media(const char *validation)
{
	start_audit(validation);
	std::size_t found = 0, found_shared = 0, required = 0, required_shared = 0;

	device_t &root = m_enumerator.config()->root_device();
	for (device_t &device : device_iterator(root, MAX_DEVICE_DEPTH))
	{
		std::vector<std::string> searchpath;
		walk_files(rom_first_region(device), [&device] { return device.searchpath(); }, searchpath, [&] (const rom_entry *region, const rom_entry *rom)
		{
			const util::hash_collection hashes(rom->hashdata().c_str());
			device_t *const shared = find_shared_device(device, rom->name(), hashes, rom->length());
			if (is_required(rom, hashes))
			{
				++required;
				if (shared)
					++required_shared;
			}

			audit_record &record = is_disk_region(region) ? audit_one_disk(rom, device, region) : audit_one_rom(searchpath, rom, std::string());

			// a wrong file that is another set's ROM does not count as found
			if ((record.status() == record_status::STATUS_GOOD) ||
					((record.status() == record_status::STATUS_FOUND_INCORRECT) &&
					!find_shared_device(device, rom->name(), record.actual_hashes(), record.actual_length())))
			{
				++found;
				if (shared)
					++found_shared;
			}
			record.set_shared_device(shared);
		});
	}

	return finish(found, required, found_shared, required_shared);
}

template <typename Path, typename Disk>
void media_auditor::audit_entries(const rom_entry *region, Path &&path, Disk &&disk, const std::string &listed_in, std::size_t &found, std::size_t &required)
{
	std::vector<std::string> searchpath;
	walk_files(region, std::forward<Path>(path), searchpath, [&] (const rom_entry *region, const rom_entry *rom)
	{
		if (is_required(rom, util::hash_collection(rom->hashdata().c_str())))
			++required;
		const audit_record &record = is_disk_region(region) ? disk(region, rom) : audit_one_rom(searchpath, rom, listed_in);
		if ((record.status() == record_status::STATUS_GOOD) || (record.status() == record_status::STATUS_FOUND_INCORRECT))
			++found;
	});
}

media_auditor::summary media_auditor::finish(std::size_t found, std::size_t required, std::size_t found_shared, std::size_t required_shared)
{
	if (nothing_of_its_own(found, found_shared, required, required_shared))
	{
		m_records.clear();
		return SUMMARY_NOT_FOUND;
	}
	return summarize();
}

media_auditor::summary media_auditor::audit_device(device_t &device, const char *validation)
{
	start_audit(validation);
	std::size_t found = 0, required = 0;
	audit_entries(rom_first_region(device), [&device] { return device.searchpath(); },
			[this, &device] (const rom_entry *region, const rom_entry *rom) -> audit_record & { return audit_one_disk(rom, device, region); }, std::string(), found, required);
	return finish(found, required);
}

media_auditor::summary media_auditor::audit_software(software_list_device &swlist, const software_info &swinfo, const char *validation)
{
	start_audit(validation);
	std::size_t found = 0, required = 0;

	// the item's search path, made once for all its parts
	std::vector<std::string> searchpath;
	bool have_path = false;
	const auto path = [&] ()
	{
		if (!have_path)
		{
			searchpath = rom_load_manager::get_software_searchpath(swlist, swinfo);
			have_path = true;
		}
		return searchpath;
	};
	// a disk's name that is no plain file name is never opened either
	const std::string listed_in = swlist.list_name() + ":" + swinfo.short_name();
	const auto disk = [this, &swlist, &swinfo, &listed_in] (const rom_entry *, const rom_entry *rom) -> audit_record &
	{
		static_cast<void>(plain_list_name(listed_in, *rom));
		return audit_one_disk(rom, swlist, swinfo);
	};
	for (const software_part &part : swinfo.parts())
	{
		const std::vector<rom_entry> &entries = part.rom_entries();
		if (!entries.empty())
			audit_entries(&entries.front(), path, disk, listed_in, found, required);
	}
	return finish(found, required);
}

media_auditor::summary media_auditor::audit_samples()
{
	start_audit(m_validation);
	std::size_t found = 0, found_shared = 0, required = 0, required_shared = 0;

	device_t &root = m_enumerator.config()->root_device();
	for (samples_device &device : device_type_iterator<samples_device>(root))
	{
		const char *const *names = device.sample_names();
		if (!names || !*names)
			continue;

		// a leading '*' names the base set, looked in after the system's own
		std::string searchstr = m_enumerator.driver().name;
		if (**names == '*')
		{
			searchstr.append(";").append(*names + 1);
			++names;
		}

		for ( ; *names; ++names)
		{
			audit_record &record = m_records.emplace_back(*names, MEDIA_SAMPLE);
			const bool shared = ancestor_names_sample(*names);
			++required;
			if (shared)
				++required_shared;

			// the first element holding the sample decides
			emu_file file(m_enumerator.options().value(OPTION_SAMPLEPATH), OPEN_FLAG_READ | OPEN_FLAG_NO_PRELOAD);
			path_iterator path(searchstr);
			std::string curpath;
			bool present = false;
			while (!present && path.next(curpath, *names))
			{
				present = (file.open(curpath + ".flac") == osd_file::error::NONE) || (file.open(curpath + ".wav") == osd_file::error::NONE);
				file.close();
			}
			if (present)
			{
				record.set_status(record_status::STATUS_GOOD, record_detail::DETAIL_GOOD);
				++found;
				if (shared)
					++found_shared;
			}
			else
			{
				record.set_status(record_status::STATUS_NOT_FOUND, record_detail::DETAIL_NOT_FOUND);
			}
		}
	}

	return finish(found, required, found_shared, required_shared);
}

media_auditor::summary media_auditor::summarize(const char *name, std::ostream *output) const
{
	if (m_records.empty())
		return SUMMARY_NONE_NEEDED;

	summary overall = SUMMARY_GOOD;
	for (const audit_record &record : m_records)
	{
		if (record.detail() == record_detail::DETAIL_GOOD)
			continue;

		if (output)
		{
			if (name)
				util::stream_format(*output, "%-12s: %s", name, record.name());
			else
				util::stream_format(*output, "%s", record.name());
			if (record.expected_length())
				util::stream_format(*output, " (%d bytes)", record.expected_length());
			*output << " - ";
		}

		summary best = SUMMARY_BAD;
		const auto say = [output] (const char *text) { if (output) *output << text; };
		switch (record.detail())
		{
		case record_detail::DETAIL_NEEDS_REDUMP:
			say("NEEDS REDUMP\n");
			best = SUMMARY_BEST_AVAILABLE;
			break;

		case record_detail::DETAIL_NO_GOOD_DUMP:
			say("NO GOOD DUMP KNOWN\n");
			best = SUMMARY_BEST_AVAILABLE;
			break;

		case record_detail::DETAIL_INCORRECT_CHECKSUM:
			if (output)
			{
				util::stream_format(*output, "INCORRECT CHECKSUM:\n");
				util::stream_format(*output, "EXPECTED: %s\n", record.expected_hashes().macro_string());
				util::stream_format(*output, "   FOUND: %s\n", record.actual_hashes().macro_string());
			}
			break;

		case record_detail::DETAIL_INCORRECT_LENGTH:
			if (output)
				util::stream_format(*output, "INCORRECT LENGTH: %d bytes\n", record.actual_length());
			break;

		case record_detail::DETAIL_NOT_FOUND:
			if (output)
			{
				if (!record.fault().empty())
					util::stream_format(*output, "UNREADABLE: %s\n", record.fault());
				else if (record.shared_device())
					util::stream_format(*output, "NOT FOUND (%s)\n", record.shared_device()->shortname());
				else
					util::stream_format(*output, "NOT FOUND\n");
			}
			break;

		case record_detail::DETAIL_NOT_FOUND_NO_GOOD_DUMP:
			say("NOT FOUND - NO GOOD DUMP KNOWN\n");
			best = SUMMARY_BEST_AVAILABLE;
			break;

		case record_detail::DETAIL_NOT_FOUND_OPTIONAL:
			say("NOT FOUND BUT OPTIONAL\n");
			best = SUMMARY_BEST_AVAILABLE;
			break;

		default:
			break;
		}
		overall = std::max(overall, best);
	}
	return overall;
}

media_auditor::audit_record &media_auditor::audit_one_rom(const std::vector<std::string> &searchpath, const rom_entry *rom, const std::string &listed_in)
{
	audit_record &record = m_records.emplace_back(*rom, MEDIA_ROM);
	if (!listed_in.empty() && !plain_list_name(listed_in, *rom))
	{
		compute_status(record, rom, false);
		return record;
	}

	// The set names under every media directory, archives only below them;
	// the file serves every ROM of the same search path in this audit.
	if (!m_romfile || (m_romfile_path != searchpath))
	{
		m_romfile = std::make_unique<emu_file>(m_enumerator.options().media_path(), searchpath, OPEN_FLAG_READ | OPEN_FLAG_NO_PRELOAD);
		m_romfile->set_restrict_to_mediapath(1);
		m_romfile->remember_missing_directories(true);
		m_romfile_path = searchpath;
	}
	emu_file &file = *m_romfile;

	u32 crc = 0;
	const bool has_crc = record.expected_hashes().crc(crc);
	osd_file::error error = has_crc ? file.open(rom->name(), crc) : file.open(rom->name());
	// a folder of the ROM's name, or an empty file, is none, as the loader
	// says it: the search goes on past it, into the set's archive first
	while ((error == osd_file::error::NONE) && ((!file.in_archive() && !special_file_kind(file.fullpath()).empty()) || !file.size()))
		error = file.open_past_plain();
	// a member the run could not read: missing, and why
	if (error != osd_file::error::NONE)
		record.set_fault(file.member_fault().empty() ? std::string() : file.fullpath() + ": " + file.member_fault());
	// A file of its own is read whole for its CRC anyway, so its SHA-1 is
	// checked too where the records give one: a CRC alone is easily matched.
	const bool plain = error == osd_file::error::NONE;
	if (plain && (file.size() != record.expected_length()))
	{
		// the length is judged before anything is read: a wrong file may be of any size
		record.set_actual(util::hash_collection(), file.size());
	}
	else if (plain)
	{
		const bool sha1_too = !file.in_archive() && (record.expected_hashes().hash_types().find('S') != std::string::npos);
		record.set_actual(file.hashes(sha1_too ? util::hash_collection::HASH_TYPES_CRC_SHA1 : m_validation), file.size());
	}
	file.close();

	compute_status(record, rom, record.actual_length() != 0);
	return record;
}

namespace {

// the recorded SHA-1 of an opened image, none when it records zeros
util::hash_collection disk_hashes(chd_file &image)
{
	util::hash_collection hashes;
	const util::sha1_t sha1 = image.sha1();
	if (sha1 != util::sha1_t::null)
		hashes.add_sha1(sha1);
	return hashes;
}

} // anonymous namespace

media_auditor::audit_record &media_auditor::audit_one_disk(const rom_entry *rom, const device_t &device, const rom_entry *region)
{
	audit_record &record = m_records.emplace_back(*rom, MEDIA_DISK);
	chd_file image;
	const chd_error error = rom_load_manager::open_disk_image(m_enumerator.options(), device, rom, image);
	if (error == CHDERR_NONE)
		record.set_actual(disk_hashes(image));

	// the hard disk the region is named after refuses what it cannot serve, as at a start
	std::string refusal;
	const harddisk_image_device *const drive = (error == CHDERR_NONE) ?
			dynamic_cast<const harddisk_image_device *>(device.mconfig().root_device().subdevice(device.subtag(region->name()).c_str())) : nullptr;
	if (drive)
		refusal = drive->refusal(image);
	if (!refusal.empty())
		record.set_fault(image.filename() + ": " + refusal);
	compute_status(record, rom, (error == CHDERR_NONE) && refusal.empty());
	// a start fails on it whatever the entry's flags
	if (!refusal.empty())
		record.set_status(record_status::STATUS_NOT_FOUND, record_detail::DETAIL_NOT_FOUND);
	return record;
}

media_auditor::audit_record &media_auditor::audit_one_disk(const rom_entry *rom, software_list_device &swlist, const software_info &swinfo)
{
	audit_record &record = m_records.emplace_back(*rom, MEDIA_DISK);
	chd_file image;
	const chd_error error = rom_load_manager::open_disk_image(m_enumerator.options(), swlist, swinfo, rom, image);
	if (error == CHDERR_NONE)
		record.set_actual(disk_hashes(image));
	compute_status(record, rom, error == CHDERR_NONE);
	return record;
}

// A definition without any hash knows no checksum: a file of the right
// length is taken as it is, the best that can be known of it, as of a file
// of which no good dump is known.
void media_auditor::compute_status(audit_record &record, const rom_entry *rom, bool found)
{
	const util::hash_collection &expected = record.expected_hashes();
	if (!found)
	{
		if (expected.flag(util::hash_collection::FLAG_NO_DUMP))
			record.set_status(record_status::STATUS_NOT_FOUND, record_detail::DETAIL_NOT_FOUND_NO_GOOD_DUMP);
		else if (is_optional(rom))
			record.set_status(record_status::STATUS_NOT_FOUND, record_detail::DETAIL_NOT_FOUND_OPTIONAL);
		else
			record.set_status(record_status::STATUS_NOT_FOUND, record_detail::DETAIL_NOT_FOUND);
	}
	else if (record.expected_length() != record.actual_length())
		record.set_status(record_status::STATUS_FOUND_INCORRECT, record_detail::DETAIL_INCORRECT_LENGTH);
	else if (expected.flag(util::hash_collection::FLAG_NO_DUMP) || !knows_a_hash(expected))
		record.set_status(record_status::STATUS_GOOD, record_detail::DETAIL_NO_GOOD_DUMP);
	else if (expected != record.actual_hashes())
		record.set_status(record_status::STATUS_FOUND_INCORRECT, record_detail::DETAIL_INCORRECT_CHECKSUM);
	else if (expected.flag(util::hash_collection::FLAG_BAD_DUMP))
		record.set_status(record_status::STATUS_GOOD, record_detail::DETAIL_NEEDS_REDUMP);
	else
		record.set_status(record_status::STATUS_GOOD, record_detail::DETAIL_GOOD);
}

device_t *media_auditor::find_shared_device(device_t &device, const std::string &name, const util::hash_collection &romhashes, u64 romlength)
{
	const auto defines = [&name, &romhashes, romlength] (const device_t &candidate)
	{
		bool result = false;
		for (const rom_entry *region = rom_first_region(candidate); region; region = rom_next_region(region))
		{
			for (const rom_entry *rom = rom_first_file(region); rom; rom = rom_next_file(rom))
				result = result || ((rom->length() == romlength) && defines_rom(*rom, util::hash_collection(rom->hashdata().c_str()), name, romhashes, romlength));
		}
		return result;
	};

	// a device's ROM belongs to the device's own type
	if (device.owner())
		return defines(device) ? &device : nullptr;

	// the last passing entry of the farthest ancestor
	if (!m_ancestors_gathered)
		gather_ancestors();
	device_t *result = nullptr;
	for (const ancestor_rom &candidate : m_ancestor_roms)
	{
		if (defines_rom(*candidate.rom, candidate.hashes, name, romhashes, romlength))
			result = candidate.device;
	}
	return result;
}

// Whether a samples device of one of the current system's ancestors names
// the sample (a base set name is no sample).
bool media_auditor::ancestor_names_sample(const char *name)
{
	if (!m_ancestors_gathered)
		gather_ancestors();
	for (const std::shared_ptr<machine_config> &config : m_ancestor_configs)
	{
		for (samples_device &device : device_type_iterator<samples_device>(config->root_device()))
		{
			const char *const *names = device.sample_names();
			for ( ; names && *names; ++names)
			{
				if ((**names != '*') && !std::strcmp(*names, name))
					return true;
			}
		}
	}
	return false;
}

// The configurations of the current system's parent chain, nearest ancestor
// first, and every file entry of them, each device in tree order; taken once
// per audit.
void media_auditor::gather_ancestors()
{
	m_ancestors_gathered = true;
	for (int parent = driver_list::find(m_enumerator.driver().parent); parent >= 0; parent = driver_list::find(driver_list::driver(std::size_t(parent)).parent))
	{
		const std::shared_ptr<machine_config> &config = m_ancestor_configs.emplace_back(m_enumerator.config(parent, m_enumerator.options()));
		for (device_t &scan : device_iterator(config->root_device(), MAX_DEVICE_DEPTH))
		{
			for (const rom_entry *region = rom_first_region(scan); region; region = rom_next_region(region))
			{
				for (const rom_entry *rom = rom_first_file(region); rom; rom = rom_next_file(rom))
					m_ancestor_roms.push_back(ancestor_rom{ &scan, rom, util::hash_collection(rom->hashdata().c_str()) });
			}
		}
	}
}
