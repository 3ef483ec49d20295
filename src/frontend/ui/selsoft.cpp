#include "ui/selsoft.h"

#include "diimage.h"
#include "emuopts.h"
#include "fileio.h"
#include "gamedrv.h"
#include "mconfig.h"
#include "softlist.h"
#include "softlist_dev.h"

#include "corefile.h"
#include "corestr.h"
#include "osdfile.h"
#include "unicode.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>

namespace ui {

namespace {

std::u32string search_key(std::string_view text)
{
	return ustr_from_utf8(normalize_unicode(text.data(), text.size(), unicode_normalization_form::D, true));
}

bool is_clone(const ui_software_info &info)
{
	return !info.parent_name.empty() && !info.parent_long_name.empty();
}

// A family sorts by its parent's title, the parent first and its clones
// after it by their own titles. A clone whose parent is in no list has no
// parent title and sorts as a parent by its own.
bool compare_software(const ui_software_info &a, const ui_software_info &b)
{
	const bool clonea = is_clone(a);
	const bool cloneb = is_clone(b);
	if (!clonea && !cloneb)
		return core_stricmp(a.long_name.c_str(), b.long_name.c_str()) < 0;
	if (!clonea)
	{
		if ((a.short_name == b.parent_name) && (a.instance_name == b.instance_name))
			return true;
		return core_stricmp(a.long_name.c_str(), b.parent_long_name.c_str()) < 0;
	}
	if (!cloneb)
	{
		if ((a.parent_name == b.short_name) && (a.instance_name == b.instance_name))
			return false;
		return core_stricmp(a.parent_long_name.c_str(), b.long_name.c_str()) < 0;
	}
	if ((a.parent_name == b.parent_name) && (a.instance_name == b.instance_name))
		return core_stricmp(a.long_name.c_str(), b.long_name.c_str()) < 0;
	return core_stricmp(a.parent_long_name.c_str(), b.parent_long_name.c_str()) < 0;
}

// the first image device, in device order, with an interface the part takes
device_image_interface *accepting_image(const machine_config &config, const software_part &part)
{
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(config.root_device()))
	{
		const char *const interface = image.image_interface();
		if (interface && part.matches_interface(interface))
			return &image;
	}
	return nullptr;
}

} // anonymous namespace


menu_select_software::search_item::search_item(const ui_software_info &info)
	: m_record(info)
	, m_short_key(search_key(info.short_name))
	, m_long_key(search_key(info.long_name))
	, m_penalty(1.0)
{
}

void menu_select_software::search_item::set_penalty(std::u32string_view key)
{
	m_penalty = util::edit_distance(key, m_short_key);
	if (m_penalty != 0.0)
		m_penalty = std::min(m_penalty, util::edit_distance(key, m_long_key));
}


void menu_select_software::build_software_list(
		const game_driver &system,
		emu_options &options,
		std::vector<ui_software_info> &items,
		software_filter_data &filter_values,
		const list_seen &seen)
{
	items.clear();
	items.emplace_back(system);

	const machine_config config(system, options);
	std::unordered_map<std::string, std::string> parents;
	std::vector<std::size_t> orphans;
	const auto by_parent = [&items] (std::size_t index, const std::string &name) { return items[index].parent_name < name; };
	const auto before_parent = [&items] (const std::string &name, std::size_t index) { return name < items[index].parent_name; };

	for (software_list_device &swlistdev : device_type_iterator<software_list_device>(config.root_device()))
	{
		const std::list<software_info> &list = swlistdev.items();
		filter_values.add_list(swlistdev.list_name(), swlistdev.description());
		if (seen)
			seen(swlistdev.list_name().c_str());

		parents.clear();
		orphans.clear();
		for (const software_info &swinfo : list)
		{
			// a parent gives its title to its clones even when it is not listed
			if (swinfo.parent().empty())
			{
				const auto [entry, added] = parents.emplace(swinfo.short_name(), swinfo.long_name());
				if (added && !orphans.empty())
				{
					const auto first = std::lower_bound(orphans.begin(), orphans.end(), swinfo.short_name(), by_parent);
					const auto last = std::upper_bound(first, orphans.end(), swinfo.short_name(), before_parent);
					for (auto it = first; it != last; ++it)
						items[*it].parent_long_name = entry->second;
					orphans.erase(first, last);
				}
			}

			if (swinfo.parts().empty())
				continue;
			const software_part &part = swinfo.parts().front();
			if (swlistdev.is_compatible(part) != software_list_device::PART_COMPATIBLE)
				continue;
			device_image_interface *const image = accepting_image(config, part);
			if (!image)
				continue;

			ui_software_info &record = items.emplace_back(swinfo, part, system, swlistdev.list_name(), image->instance_name(), image->image_type_name());
			if (!record.parent_name.empty())
			{
				const auto parent = parents.find(record.parent_name);
				if (parent != parents.end())
					record.parent_long_name = parent->second;
				else
					orphans.insert(std::upper_bound(orphans.begin(), orphans.end(), record.parent_name, before_parent), items.size() - 1);
			}
			filter_values.add_region(record.long_name);
			filter_values.add_publisher(record.publisher);
			filter_values.add_year(record.year);
			filter_values.add_device_type(record.device_type_name);
		}
	}

	mark_available(options.media_path(), filter_values.list_names(), items);
	std::stable_sort(items.begin() + 1, items.end(), compare_software);
	filter_values.finalise();
}

void menu_select_software::mark_available(const char *searchpath, const std::vector<std::string> &list_names, std::vector<ui_software_info> &items)
{
	// the first record of each short name, by list
	std::unordered_map<std::string_view, std::unordered_map<std::string_view, std::size_t> > index;
	for (const std::string &list : list_names)
		index.try_emplace(list);
	for (std::size_t i = 1; i < items.size(); ++i)
	{
		const auto list = index.find(items[i].list_name);
		if (list != index.end())
			list->second.try_emplace(items[i].short_name, i);
	}

	std::string folder;
	std::string name;
	for (const std::string &list : list_names)
	{
		// the folder name comes from the list device, but is a path component all the same
		const auto names = index.find(list);
		if (!is_plain_path_name(list) || names->second.empty())
			continue;
		path_iterator path(searchpath ? searchpath : "");
		while (path.next(folder, list.c_str()))
		{
			const osd::directory::ptr dir = osd::directory::open(folder);
			if (!dir)
				continue;
			for (const osd::directory::entry *entry = dir->read(); entry; entry = dir->read())
			{
				if (entry->type == osd::directory::entry::entry_type::FILE)
					name = core_filename_extract_base(entry->name, true);
				else if ((entry->type == osd::directory::entry::entry_type::DIR) && std::string_view(entry->name) != ".")
					name = entry->name;
				else
					continue;
				strmakelower(name);
				const auto found = names->second.find(name);
				if (found != names->second.end())
					items[found->second].available = true;
			}
		}
	}
}

void menu_select_software::find_matches(std::string_view search_text, const std::vector<ui_software_info> &items, std::vector<search_item> &search_items)
{
	if (search_items.empty())
	{
		search_items.reserve(items.size());
		for (const ui_software_info &info : items)
			search_items.emplace_back(info);
	}

	const std::u32string key = search_key(search_text);
	for (search_item &item : search_items)
		item.set_penalty(key);
	// the records lie in one vector, so their addresses keep ties in list
	// order whatever order the last search left
	std::sort(
			search_items.begin(),
			search_items.end(),
			[] (const search_item &a, const search_item &b)
			{
				if (a.penalty() != b.penalty())
					return a.penalty() < b.penalty();
				return std::less<const ui_software_info *>()(&a.record(), &b.record());
			});
}

} // namespace ui
