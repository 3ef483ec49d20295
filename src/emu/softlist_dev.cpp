// Software list devices.
#include "softlist_dev.h"

#include "diimage.h"
#include "emuopts.h"
#include "fileio.h"
#include "mconfig.h"

#include "corestr.h"
#include "osdcore.h"
#include "xmlfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

DEFINE_DEVICE_TYPE(SOFTWARE_LIST, software_list_device, "software_list", "Software List")

namespace {

// the number of closest items shown for a name no list has
constexpr std::size_t MATCHES_SHOWN = 16;

std::size_t edit_distance(std::string_view a, std::string_view b)
{
	std::vector<std::size_t> row(b.size() + 1);
	for (std::size_t j = 0; j <= b.size(); ++j)
		row[j] = j;
	for (std::size_t i = 1; i <= a.size(); ++i)
	{
		std::size_t diagonal = row[0];
		row[0] = i;
		for (std::size_t j = 1; j <= b.size(); ++j)
		{
			std::size_t const above = row[j];
			bool const same = std::tolower(u8(a[i - 1])) == std::tolower(u8(b[j - 1]));
			row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1) });
			diagonal = above;
		}
	}
	return row[b.size()];
}

// whether the comma-separated list holds the word
bool list_has(std::string_view list, std::string_view word)
{
	while (!list.empty())
	{
		std::string_view::size_type const comma = list.find(',');
		if (list.substr(0, comma) == word)
			return true;
		if (comma == std::string_view::npos)
			break;
		list.remove_prefix(comma + 1);
	}
	return false;
}

} // anonymous namespace

std::optional<std::string_view> software_part::feature(std::string_view name) const
{
	for (const software_feature &f : m_features)
	{
		if (f.first == name)
			return std::string_view(f.second);
	}
	return std::nullopt;
}

software_list_device::software_list_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, SOFTWARE_LIST, tag, owner, clock)
{
}

const std::vector<software_info> &software_list_device::get_info()
{
	if (!m_parsed)
		parse();
	return m_infolist;
}

// A list file that is missing or not a list gives an empty list, with a
// message for the latter.
void software_list_device::parse()
{
	m_parsed = true;
	m_infolist.clear();
	const char *const hashpath = mconfig().options().value(OPTION_HASHPATH);
	emu_file file(hashpath ? hashpath : "", OPEN_FLAG_READ);
	if (file.open(m_list_name + ".xml") != osd_file::error::NONE)
		return;
	util::xml::parse_error error;
	util::xml::parse_options options;
	options.error = &error;
	util::xml::file::ptr const root = util::xml::file::read(file, &options);
	const util::xml::data_node *const list = root ? root->get_child("softwarelist") : nullptr;
	if (!list)
	{
		osd_printf_error("%s: not a software list (line %d: %s)\n", file.fullpath(), error.error_line, error.error_message ? error.error_message : "no softwarelist element");
		return;
	}
	for (const util::xml::data_node *item = list->get_child("software"); item; item = item->get_next_sibling("software"))
	{
		software_info &info = m_infolist.emplace_back(item->get_attribute_string("name", ""));
		for (const util::xml::data_node *feature = item->get_child("sharedfeat"); feature; feature = feature->get_next_sibling("sharedfeat"))
			info.add_shared_feature(feature->get_attribute_string("name", ""), feature->get_attribute_string("value", ""));
		for (const util::xml::data_node *partnode = item->get_child("part"); partnode; partnode = partnode->get_next_sibling("part"))
		{
			software_part &part = info.parts().emplace_back(partnode->get_attribute_string("name", ""), partnode->get_attribute_string("interface", ""));
			for (const util::xml::data_node *feature = partnode->get_child("feature"); feature; feature = feature->get_next_sibling("feature"))
				part.add_feature(feature->get_attribute_string("name", ""), feature->get_attribute_string("value", ""));
		}
	}
}

const software_info *software_list_device::find(std::string_view name)
{
	if (name.empty())
		return nullptr;
	std::string const text(name);
	bool const wild = core_iswildstr(text.c_str());
	for (const software_info &info : get_info())
	{
		if (wild ? !core_strwildcmp(text.c_str(), info.name().c_str()) : !core_stricmp(text.c_str(), info.name().c_str()))
			return &info;
	}
	return nullptr;
}

int software_list_device::is_compatible(const software_part &part) const
{
	if (m_filter.empty())
		return 0;
	std::optional<std::string_view> const compatibility = part.feature("compatibility");
	if (!compatibility || list_has(*compatibility, m_filter))
		return 0;
	return 1;
}

void software_list_device::release()
{
	m_infolist.clear();
	m_parsed = false;
}

device_image_interface *software_list_device::find_mountable_image(const machine_config &config, const software_part &part, const image_predicate &valid)
{
	std::optional<std::string_view> const automount = part.feature("automount");
	if (automount && (*automount == "no"))
		return nullptr;
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(config.root_device()))
	{
		const char *const interface = image.image_interface();
		if (interface && list_has(interface, part.interface()) && (!valid || valid(image)))
			return &image;
	}
	return nullptr;
}

void software_list_device::display_matches(const machine_config &config, const char *interface, std::string_view name)
{
	for (software_list_device &swlist : device_type_iterator<software_list_device>(config.root_device()))
	{
		std::vector<std::pair<std::size_t, const software_info *> > ranked;
		for (const software_info &info : swlist.get_info())
		{
			bool const suits = !interface || std::any_of(info.parts().begin(), info.parts().end(),
					[interface] (const software_part &part) { return part.interface() == interface; });
			if (suits)
				ranked.emplace_back(edit_distance(name, info.name()), &info);
		}
		if (ranked.empty())
			continue;
		std::stable_sort(ranked.begin(), ranked.end(), [] (const auto &a, const auto &b) { return a.first < b.first; });
		osd_printf_error("\"%s\" approximately matches the following\nsupported software items (best match first):\n\n", name);
		for (std::size_t i = 0; (i < ranked.size()) && (i < MATCHES_SHOWN); ++i)
			osd_printf_error("%-18s%s:%s\n", ranked[i].second->name(), swlist.list_name(), ranked[i].second->name());
		osd_printf_error("\n");
	}
}
