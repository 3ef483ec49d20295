// Software list devices.
#include "softlist_dev.h"

#include "diimage.h"
#include "emuopts.h"
#include "mconfig.h"
#include "validity.h"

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

// Reads a software list from an XML file on the hash path, searches it by name and finds an image
// device for a software part. parse() fills the description, the items and the error text, and
// release() empties them again. The searches walk items(), and the approximate one also passes
// each part through is_compatible(), which applies the device's filter. The static functions work
// on a whole machine configuration, visiting the list or image devices below its root device.
DEFINE_DEVICE_TYPE(SOFTWARE_LIST, software_list_device, "software_list", "Software List")

const false_software_list_loader false_software_list_loader::s_instance;

namespace {

// the number of closest items shown per list for a name no list has
constexpr int MATCHES_SHOWN = 16;

// the key a name is compared by in the approximate search
std::u32string match_key(const std::string &text)
{
	// Form D splits an accented letter into base letter and mark, so a search typed without the
	// accent still shares the letter. UTF-32 makes each code point one unit of the edit distance.
	return ustr_from_utf8(normalize_unicode(text, unicode_normalization_form::D, true));
}

// whether any piece of the filter (each with its comma) is in the text with a comma appended
bool filter_hits(std::string const &filter_with_comma, std::string text)
{
	// The added comma lets the last name match like the others: the piece "B," is found in "A,B"
	// once that has become "A,B,".
	text.push_back(',');
	std::string::size_type start = 0;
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


// A null filter means that every part is compatible. A hash path option without a value becomes an
// empty path.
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
		m_errors = util::string_format("Error opening file: %s\n", filename);
	}
	else
	{
		std::ostringstream errors;
		softlist_parser parser(m_file, filename, m_description, m_items, errors);
		m_file.close();
		m_errors = errors.str();
	}
	// Set after a failed open too: the flag records that parsing was tried, and m_errors tells how
	// it went.
	m_parsed = true;
}

void software_list_device::release()
{
	osd_printf_verbose("Resetting %s\n", m_list_name + ".xml");
	m_parsed = false;
	m_description.clear();
	m_errors.clear();
	// This destroys the items, so a pointer to one of them must not be used afterwards.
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
		// The comparison functions return zero on a match. A wildcard pattern is also compared
		// literally, which finds an item whose own name contains wildcard characters.
		if (wild ? (!core_strwildcmp(look_for.c_str(), name) || !core_stricmp(look_for.c_str(), name)) : !core_stricmp(look_for.c_str(), name))
			return &info;
	}
	return nullptr;
}

// The caller's array needs room for the given number of pointers. An empty name returns before the
// array is touched, so the caller clears it beforehand.
void software_list_device::find_approx_matches(const std::string &name, int matches, const software_info **list, const char *interface)
{
	if (name.empty())
		return;
	// An unused slot has a penalty of 2.0, and an item enters only where its own penalty is
	// smaller.
	std::vector<double> penalty(matches, 2.0);
	std::fill_n(list, matches, nullptr);
	std::u32string const search = match_key(name);

	for (const software_info &info : items())
	{
		for (const software_part &part : info.parts())
		{
			if ((interface && !part.matches_interface(interface)) || (is_compatible(part) != PART_COMPATIBLE))
				continue;
			double const curpenalty = std::min(util::edit_distance(search, match_key(info.long_name())), util::edit_distance(search, match_key(info.short_name())));

			// an item with several fitting parts is listed once
			bool duplicate = false;
			for (int i = 0; (i < matches) && list[i]; ++i)
			{
				if ((penalty[i] == curpenalty) && (list[i]->long_name() == info.long_name()) && (list[i]->short_name() == info.short_name()))
					duplicate = true;
			}
			if (duplicate)
				continue;

			// Inserts from the worst slot upwards, shifting worse items down. A penalty of 0.2
			// entering 0.1, 0.3, 2.0 first replaces 2.0, then moves 0.3 down and takes its place,
			// and stops at 0.1. On a tie the earlier item stays ahead.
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

software_list_device::part_compatibility software_list_device::is_compatible(const software_part &part) const
{
	if (!m_filter)
		return PART_COMPATIBLE;
	std::string const filter = std::string(m_filter) + ',';
	// Incompatibility is tested first and outweighs a compatibility entry that would also match.
	if (const char *const incompatibility = part.feature("incompatibility"); incompatibility && filter_hits(filter, incompatibility))
		return PART_INCOMPATIBLE;
	const char *const compatibility = part.feature("compatibility");
	if (!compatibility)
		return PART_COMPATIBLE;
	// With the filter "A,B", a part listing "B,C" is compatible and one listing only "C" is not
	// listed.
	return filter_hits(filter, compatibility) ? PART_COMPATIBLE : PART_NOT_LISTED;
}

software_list_device *software_list_device::find_by_name(const machine_config &mconfig, const std::string &name)
{
	for (software_list_device &swlist : device_type_iterator<software_list_device>(mconfig.root_device()))
	{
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
		const software_info *matches[MATCHES_SHOWN] = { nullptr };
		swlist.find_approx_matches(name, MATCHES_SHOWN, matches, interface);
		// Slots fill from the front, so an empty first one means that this list has no match.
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

device_image_interface *software_list_device::find_mountable_image(const machine_config &mconfig, const software_part &part, const image_predicate &valid)
{
	const char *const automount = part.feature("automount");
	// Only the exact value "no" rules a part out; a part without the feature can be mounted.
	if (automount && !std::strcmp(automount, "no"))
		return nullptr;
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(mconfig.root_device()))
	{
		const char *const interface = image.image_interface();
		// The caller's predicate is asked last, and only about devices whose interface fits the
		// part.
		if (interface && part.matches_interface(interface) && valid(image))
			return &image;
	}
	return nullptr;
}

device_image_interface *software_list_device::find_mountable_image(const machine_config &mconfig, const software_part &part)
{
	// Without a predicate from the caller, a device qualifies only while it holds no image.
	return find_mountable_image(mconfig, part, [] (const device_image_interface &image) { return !image.exists(); });
}

void software_list_device::device_validity_check(validity_checker &valid) const
{
	// The key is the list name, so several devices sharing one list do not repeat the check.
	if (valid.seen_before(("softlist/" + m_list_name).c_str()))
		return;
	if (valid.validate_all())
		const_cast<software_list_device *>(this)->internal_validity_check(valid);
}

void software_list_device::internal_validity_check(validity_checker &valid)
{
	(void)valid;
	release();
}
