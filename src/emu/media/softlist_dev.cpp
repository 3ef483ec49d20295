// Software list devices.
#include "softlist_dev.h"

#include "device/diimage.h"
#include "device/mconfig.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/validity.h"
#include "romload.h"

#include "corestr.h"
#include "hash.h"
#include "osdcore.h"
#include "unicode.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

// Holds a software list for a machine: an XML list file is read into item records, which are then
// searched by name, checked against a compatibility filter, matched to image devices and
// validated. The records, the error text and the parsed flag are shared state, filled by parse()
// and emptied by release(), so pointers handed out by the searches last only until the list is
// released. Name lookups walk the items in list order, and the approximate search also weighs each
// part's interface and filter result. Three loader objects give the different ways a part's data
// reaches an image device.
DEFINE_DEVICE_TYPE(SOFTWARE_LIST, software_list_device, "software_list", "Software List")

const false_software_list_loader false_software_list_loader::s_instance;
const rom_software_list_loader rom_software_list_loader::s_instance;
const image_software_list_loader image_software_list_loader::s_instance;

namespace {

// the number of closest items shown per list for a name no list has
constexpr int MATCHES_SHOWN = 16;

// the key a name is compared by in the approximate search
std::u32string match_key(const std::string &text)
{
	// Form D splits an accented letter into its base letter and a combining mark, so "é" and "e"
	// still share the "e". The result is UTF-32 so that distances count code points, not bytes.
	return ustr_from_utf8(normalize_unicode(text, unicode_normalization_form::D, true));
}

// whether any piece of the filter (each with its comma) is in the text with a comma appended
bool filter_hits(std::string const &filter_with_comma, std::string text)
{
	// With a comma on both sides the last entry ends like all the others. Filter "NTSC,PAL,"
	// against text "PAL" becomes a search in "PAL,": the piece "NTSC," is not found, then "PAL,"
	// is, and the result is true.
	text.push_back(',');
	std::string::size_type start = 0;
	// A piece counts only when a comma ends it, so the caller has to append one to the filter;
	// without it the last piece would never be tried.
	for (std::string::size_type comma; (comma = filter_with_comma.find(',', start)) != std::string::npos; start = comma + 1)
	{
		if (text.find(std::string_view(filter_with_comma).substr(start, comma + 1 - start)) != std::string::npos)
			return true;
	}
	return false;
}

} // anonymous namespace


bool false_software_list_loader::load_software(device_image_interface &image, software_list_device &swlist, const char *swname, const rom_entry *start_entry) const
{
	(void)image;
	(void)swlist;
	(void)swname;
	(void)start_entry;
	return false;
}

bool rom_software_list_loader::load_software(device_image_interface &image, software_list_device &swlist, const char *swname, const rom_entry *start_entry) const
{
	// The region loader works from the device, so the image is reduced to its device here. The
	// result is true whatever the loader did, whereas the image loader below passes on the image's
	// own answer.
	image.device().machine().rom_load().load_software_part_region(image.device(), swlist, swname, start_entry);
	return true;
}

bool image_software_list_loader::load_software(device_image_interface &image, software_list_device &swlist, const char *swname, const rom_entry *start_entry) const
{
	return image.load_software(swlist, swname, start_entry);
}


software_list_device::software_list_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, SOFTWARE_LIST, tag, owner, clock)
	, m_list_type(LIST_ORIGINAL)
	, m_filter(nullptr)
	, m_parsed(false)
	, m_file(mconfig.options().value(OPTION_HASHPATH) ? mconfig.options().value(OPTION_HASHPATH) : "", OPEN_FLAG_READ)
{
}

void software_list_device::parse()
{
	m_errors.clear();
	std::string const filename = m_list_name + ".xml";
	if (m_file.open(filename) != osd_file::error::NONE)
	{
		// internal_validity_check() recognises a missing list file by the opening words of this
		// message, so the two texts must change together.
		m_errors = util::string_format("Error opening file: %s\n", filename);
	}
	else
	{
		std::ostringstream errors;
		// The constructor does the whole read, so the file can be closed right after it. It
		// appends to m_items, so a second parse without release() between them would list each
		// item twice.
		softlist_parser parser(m_file, filename, m_description, m_items, errors);
		m_file.close();
		m_errors = errors.str();
	}
	// Set even when the file could not be opened: the flag records that a read was tried, not that
	// it worked.
	m_parsed = true;
}

// Destroys the item records, so pointers obtained from find() or find_approx_matches() must not be
// used afterwards. The list's name, type and filter are kept.
void software_list_device::release()
{
	osd_printf_verbose("Resetting %s\n", m_list_name + ".xml");
	m_parsed = false;
	m_description.clear();
	m_errors.clear();
	m_items.clear();
}

const software_info *software_list_device::find(const std::string &look_for)
{
	if (look_for.empty())
		return nullptr;
	bool const wild = core_iswildstr(look_for.c_str());
	for (const software_info &info : items())
	{
		const char *const name = info.short_name().c_str();
		// Both comparers return zero for a match. A pattern is also tried as plain text, so a name
		// that itself contains wildcard characters can still be found. The first match in list
		// order wins.
		if (wild ? (!core_strwildcmp(look_for.c_str(), name) || !core_stricmp(look_for.c_str(), name)) : !core_stricmp(look_for.c_str(), name))
			return &info;
	}
	return nullptr;
}

// Fills the caller's array, which must have room for the given number of matches, with the closest
// items, best first and null after the last. An empty name returns before the array is touched, so
// callers should clear it themselves.
void software_list_device::find_approx_matches(const std::string &name, int matches, const software_info **list, const char *interface)
{
	if (name.empty())
		return;
	// An unfilled slot carries the penalty 2.0, so an item enters the table only with a penalty
	// below that.
	std::vector<double> penalty(matches, 2.0);
	std::fill_n(list, matches, nullptr);
	std::u32string const search = match_key(name);

	for (const software_info &info : items())
	{
		for (const software_part &part : info.parts())
		{
			if ((interface && !part.matches_interface(interface)) || (is_compatible(part) != PART_COMPATIBLE))
				continue;
			// The closer of the two names decides, so a user may type either the short name or the
			// full title.
			double const curpenalty = std::min(util::edit_distance(search, match_key(info.long_name())), util::edit_distance(search, match_key(info.short_name())));

			// an item with several fitting parts is listed once
			bool duplicate = false;
			// Slots fill from the front, so the first null ends the search. The penalty depends
			// only on the item's names, so another part of the same item gives exactly the same
			// value and the comparison for equality holds.
			for (int i = 0; (i < matches) && list[i]; ++i)
			{
				if ((penalty[i] == curpenalty) && (list[i]->long_name() == info.long_name()) && (list[i]->short_name() == info.short_name()))
					duplicate = true;
			}
			if (duplicate)
				continue;

			// Insertion from the back: each worse entry moves down one slot and the last one drops
			// out. With penalties 0.1, 0.3, 2.0 and a new 0.2, the item lands in slot 2, then 0.3
			// moves there and the item takes slot 1, and 0.1 stops the loop. On a tie the earlier
			// item stays ahead.
			for (int i = matches - 1; i >= 0; --i)
			{
				if (curpenalty >= penalty[i])
					break;
				if (i < (matches - 1))
				{
					list[i + 1] = list[i];
					penalty[i + 1] = penalty[i];
				}
				list[i] = &info;
				penalty[i] = curpenalty;
			}
		}
	}
}

// Without a filter every part is compatible. A hit in the incompatibility feature decides first,
// even if the compatibility feature would match too. A part with no compatibility feature passes;
// with filter "NTSC" and compatibility "PAL" the result is PART_NOT_LISTED.
software_list_device::part_compatibility software_list_device::is_compatible(const software_part &part) const
{
	if (!m_filter)
		return PART_COMPATIBLE;
	std::string const filter = std::string(m_filter) + ',';
	if (const char *const incompatibility = part.feature("incompatibility"); incompatibility && filter_hits(filter, incompatibility))
		return PART_INCOMPATIBLE;
	const char *const compatibility = part.feature("compatibility");
	if (!compatibility)
		return PART_COMPATIBLE;
	return filter_hits(filter, compatibility) ? PART_COMPATIBLE : PART_NOT_LISTED;
}

software_list_device *software_list_device::find_by_name(const machine_config &mconfig, const std::string &name)
{
	for (software_list_device &swlist : device_type_iterator<software_list_device>(mconfig.root_device()))
	{
		// The comparison is exact, including case, unlike the item lookup in find(). The first
		// device with that name is returned.
		if (swlist.list_name() == name)
			return &swlist;
	}
	return nullptr;
}

void software_list_device::display_matches(const machine_config &config, const char *interface, const std::string &name)
{
	device_type_iterator<software_list_device> lists(config.root_device());
	if (lists.first())
		osd_printf_error("\n\"%s\" approximately matches the following\nsupported software items (best match first):\n\n", name);

	for (software_list_device &swlist : lists)
	{
		// Cleared here because an empty name makes the search return without writing to the array.
		// As slots fill from the front, a null first slot means this list has no match.
		const software_info *matches[MATCHES_SHOWN] = { nullptr };
		swlist.find_approx_matches(name, MATCHES_SHOWN, matches, interface);
		if (!matches[0])
			continue;
		if (swlist.list_type() == LIST_ORIGINAL)
			osd_printf_error("* Software list \"%s\" (%s) matches: \n", swlist.list_name(), swlist.description());
		else
			osd_printf_error("* Compatible software list \"%s\" (%s) matches: \n", swlist.list_name(), swlist.description());
		for (const software_info *match : matches)
		{
			if (match)
				osd_printf_error("%-18s%s\n", match->short_name(), match->long_name());
		}
		osd_printf_error("\n");
	}
}

// A part whose automount feature is exactly "no" is never given an image. Otherwise the first
// image in device order wins; the predicate is asked only once the interface fits, and images
// without an interface are passed over.
device_image_interface *software_list_device::find_mountable_image(const machine_config &mconfig, const software_part &part, const image_predicate &valid)
{
	const char *const automount = part.feature("automount");
	if (automount && !std::strcmp(automount, "no"))
		return nullptr;
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(mconfig.root_device()))
	{
		const char *const interface = image.image_interface();
		if (interface && part.matches_interface(interface) && valid(image))
			return &image;
	}
	return nullptr;
}

device_image_interface *software_list_device::find_mountable_image(const machine_config &mconfig, const software_part &part)
{
	// Limits the choice to images whose exists() is false, so an occupied one is passed over for
	// the next that fits.
	return find_mountable_image(mconfig, part, [] (const device_image_interface &image) { return !image.exists(); });
}

void software_list_device::device_validity_check(validity_checker &valid) const
{
	// Devices that share a list name give the same key, so a list the checker has already seen is
	// not walked again.
	if (valid.seen_before(("softlist/" + m_list_name).c_str()))
		return;
	// The hook is const, but the check changes the device: it ends by releasing the records.
	if (valid.validate_all())
		const_cast<software_list_device *>(this)->internal_validity_check(valid);
}

namespace {

constexpr std::size_t MAX_NAME_LENGTH = 16;
constexpr std::size_t MAX_ROM_LABEL_LENGTH = 127;
constexpr std::size_t MIN_AREA_NAME_LENGTH = 1;

bool all_of_chars(const std::string &text, bool (*allowed)(char))
{
	// True for empty text, so an empty year gets only the "has no year" message and not an invalid
	// one as well.
	return std::all_of(text.begin(), text.end(), allowed);
}

bool is_lower_alnum(char c)
{
	return ((c >= 'a') && (c <= 'z')) || ((c >= '0') && (c <= '9'));
}

bool is_name_char(char c) { return is_lower_alnum(c) || (c == '_'); }
// Admits uncertain years such as "198?", while "1985-86" fails on the hyphen.
bool is_year_char(char c) { return ((c >= '0') && (c <= '9')) || (c == '?') || (c == '+'); }
bool is_area_char(char c) { return is_lower_alnum(c) || (c == '$') || (c == '.') || (c == ':') || (c == '_'); }

bool is_rom_label_char(char c)
{
	// The range test rejects bytes outside ASCII whether char is signed or not. It also keeps NUL
	// from strchr, which would find it as the string's terminator.
	return (c >= ' ') && (c <= '~') && !std::strchr("!$%/:\\", c);
}

} // anonymous namespace

// Every finding is printed for the checker to collect; the list is released
// at the end, so that checking leaves no parsed list behind.
void software_list_device::internal_validity_check(validity_checker &valid)
{
	(void)valid;
	std::string const filename = m_list_name + ".xml";

	// a syntax error before the first item would otherwise pass unseen; a
	// list file that is not there is no finding
	if (!error_text().empty() && !m_errors.starts_with("Error opening file: "))
	{
		osd_printf_error("%s: Errors parsing software list:\n%s", filename, m_errors);
		// This early exit has to release as well, since the call at the end of the function is not
		// reached.
		release();
		return;
	}

	// The maps point into m_items, so the records must outlive the loop; release() comes after the
	// last use.
	std::unordered_map<std::string, const software_info *> names;
	std::unordered_map<std::string, const software_info *> descriptions;
	for (const software_info &swinfo : m_items)
	{
		const std::string &shortname = swinfo.short_name();
		if (swinfo.long_name().empty())
			osd_printf_error("%s: %s has no description\n", filename, shortname);
		if (swinfo.year().empty())
			osd_printf_error("%s: %s has no year\n", filename, shortname);
		if (swinfo.publisher().empty())
			osd_printf_error("%s: %s has no publisher\n", filename, shortname);
		if (swinfo.parts().empty())
			osd_printf_error("%s: %s has no parts\n", filename, shortname);

		if (auto const [it, added] = names.emplace(shortname, &swinfo); !added)
			osd_printf_error("%s: %s is a duplicate name (%s)\n", filename, shortname, it->second->short_name());
		// A failed emplace leaves the first entry in place, so the message names the item that had
		// the description first. Items with empty descriptions count as duplicates of each other
		// too.
		if (auto const [it, added] = descriptions.emplace(swinfo.long_name(), &swinfo); !added)
			osd_printf_error("%s: %s has duplicate description '%s' (%s)\n", filename, shortname, swinfo.long_name(), it->second->short_name());

		bool const is_clone = !swinfo.parent().empty();
		if (is_clone)
		{
			// Tested before the lookup: find() would turn up an item of that name that has a
			// parent, and the mistake would be reported as a clone of a clone. Parents may be only
			// one level deep.
			if (swinfo.parent() == shortname)
			{
				osd_printf_error("%s: %s is set as a clone of itself\n", filename, shortname);
			}
			else if (const software_info *const parent = find(swinfo.parent()); !parent)
			{
				osd_printf_error("%s: %s is a clone of non-existent parent %s\n", filename, shortname, swinfo.parent());
			}
			else if (!parent->parent().empty())
			{
				osd_printf_error("%s: %s is a clone %s which is a clone of %s\n", filename, shortname, swinfo.parent(), parent->parent());
			}
		}

		if (shortname.length() > MAX_NAME_LENGTH)
			osd_printf_error("%s: %s %s software name must be %d characters or less\n", filename, shortname, is_clone ? "clone" : "parent", int(MAX_NAME_LENGTH));
		if (!all_of_chars(shortname, &is_name_char))
			osd_printf_error("%s: %s contains invalid characters\n", filename, shortname);
		if (!all_of_chars(swinfo.year(), &is_year_char))
			osd_printf_error("%s: %s has an invalid year '%s'\n", filename, shortname, swinfo.year());

		// Created anew for each item, so different items may use the same part name.
		std::set<std::string> part_names;
		for (const software_part &part : swinfo.parts())
		{
			const std::string &partname = part.name();
			if (part.interface().empty())
				osd_printf_error("%s: %s part %s has no interface\n", filename, shortname, partname);
			if (part.rom_entries().empty())
				osd_printf_error("%s: %s part %s has no data areas\n", filename, shortname, partname);
			if (!part_names.insert(partname).second)
				osd_printf_error("%s: %s part %s has duplicate name\n", filename, shortname, partname);
			if (partname.length() > MAX_NAME_LENGTH)
				osd_printf_error("%s: %s part %s name must be %d characters or less\n", filename, shortname, partname, int(MAX_NAME_LENGTH));
			if (!all_of_chars(partname, &is_name_char))
				osd_printf_error("%s: %s part %s contains invalid characters\n", filename, shortname, partname);
			if (part.rom_entries().empty())
				continue;

			std::map<std::string, u32> areas;
			std::string area_name = "???";
			std::string last_rom = "???";
			u32 area_size = 0;
			// Starts true so that the first area does not report an empty one before it.
			bool has_content = true;
			for (const rom_entry &entry : part.rom_entries())
			{
				u32 const type = entry.type();
				if (type == ROMENTRYTYPE_END)
					break;
				if (type == ROMENTRYTYPE_REGION)
				{
					// An area is judged when the next one begins, before its name and size are
					// overwritten.
					if (!has_content)
						osd_printf_verbose("%s: %s part %s has empty data area '%s' (warning)\n", filename, shortname, partname, area_name);
					// a disk area holds its disks; a data area has content once something loads into it
					has_content = (entry.flags() & (REGION_ERASE | REGION_DISK_DATA)) != 0;
					area_name = entry.name();
					area_size = entry.length();
					if (area_name.length() < MIN_AREA_NAME_LENGTH)
						osd_printf_error("%s: %s part %s data area name '%s' is too short (mut be at least %d characters)\n", filename, shortname, partname, area_name, int(MIN_AREA_NAME_LENGTH));
					else if (!all_of_chars(area_name, &is_area_char))
						osd_printf_error("%s: %s part %s data area name '%s' contains invalid characters\n", filename, shortname, partname, area_name);
					if (!areas.emplace(area_name, area_size).second)
						osd_printf_error("%s: %s part %s data area has duplicate name '%s'\n", filename, shortname, partname, area_name);
					continue;
				}
				if (type == ROMENTRYTYPE_LOAD)
				{
					// Kept for the entries that follow: one that is not a load but runs past the
					// area is reported under the label of the latest load.
					last_rom = entry.name();
					if (last_rom.length() > MAX_ROM_LABEL_LENGTH)
						osd_printf_error("%s: %s part %s ROM label '%s' exceeds maximum 127 characters\n", filename, shortname, partname, last_rom);
					if (!all_of_chars(last_rom, &is_rom_label_char))
						osd_printf_error("%s: %s part %s ROM label '%s' contains invalid characters\n", filename, shortname, partname, last_rom);
					util::hash_collection hashes;
					if (!hashes.from_internal_string(entry.hashdata().c_str()))
						osd_printf_error("%s: %s part %s ROM '%s' has invalid hash string '%s'\n", filename, shortname, partname, last_rom, entry.hashdata());
				}
				// Parameters are neither content nor measured, and nothing is measured in an area
				// of length zero. Ignored entries count as content but skip the bounds test. In an
				// area of 0x8000 bytes, offset 0x4000 with length 0x4000 ends exactly at the limit
				// and passes; one byte more is reported.
				if ((type != ROMENTRYTYPE_PARAMETER) && area_size)
				{
					has_content = true;
					// summed wide: a 32-bit sum would wrap past the area's end
					if ((type != ROMENTRYTYPE_IGNORE) && ((u64(entry.offset()) + entry.length()) > area_size))
						osd_printf_error("%s: %s part %s ROM '%s' extends past the defined data area\n", filename, shortname, partname, last_rom);
				}
			}
			// The last area has no successor to trigger the test inside the loop, so it is judged
			// here.
			if (!has_content)
				osd_printf_verbose("%s: %s part %s has empty data area '%s' (warning)\n", filename, shortname, partname, area_name);
		}
	}
	release();
}
