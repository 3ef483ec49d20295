/*
 * Lists the software one system can load and runs the menu where the user filters, searches and
 * starts it. The constructor builds the records first and then the filters that draw on their
 * values; after that populate turns records into rows at each rebuild, and handle acts on the
 * chosen row. The first record stands for the system itself, so code that wants software alone
 * starts at the second. Search entries and the icon cache refer to records by address, so the
 * record vector must stay unchanged once it is built. A file found on disk only marks a record as
 * available; the contents are audited when the item is chosen.
 */
#include "ui/selsoft.h"

#include "ui/inifile.h"
#include "ui/moptions.h"
#include "ui/ui.h"

#include "audit.h"
#include "language.h"
#include "vexomain.h"

#include "device/diimage.h"
#include "device/gamedrv.h"
#include "device/mconfig.h"
#include "emuinfo.h"
#include "input/inputtype.h"
#include "input/uiinput.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"
#include "render/render.h"

#include "corefile.h"
#include "corestr.h"
#include "osdfile.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace ui {

namespace {

// Typed text and titles must both pass through here before they are compared. Form D splits an
// accented letter into its base letter and a combining mark, so "e" typed for "é" differs by one
// added mark instead of a different letter.
std::u32string search_key(std::string_view text)
{
	return ustr_from_utf8(normalize_unicode(text.data(), text.size(), unicode_normalization_form::D, true));
}

// The parent's title is filled in by build_software_list, so this gives the final answer only
// after the lists have been read.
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
		// The clone's parent title is this parent's own title, so the title test below would find
		// a tie. This test puts the parent first.
		if ((a.short_name == b.parent_name) && (a.instance_name == b.instance_name))
			return true;
		return core_stricmp(a.long_name.c_str(), b.parent_long_name.c_str()) < 0;
	}
	if (!cloneb)
	{
		if ((a.parent_name == b.short_name) && (a.instance_name == b.instance_name))
			return false;
		// The clone is placed by its parent's title: a clone "Zeta" of the parent "Alpha" comes
		// before an unrelated "Beta", because "Alpha" is what gets compared.
		return core_stricmp(a.parent_long_name.c_str(), b.long_name.c_str()) < 0;
	}
	if ((a.parent_name == b.parent_name) && (a.instance_name == b.instance_name))
		return core_stricmp(a.long_name.c_str(), b.long_name.c_str()) < 0;
	return core_stricmp(a.parent_long_name.c_str(), b.parent_long_name.c_str()) < 0;
}

// the first image device, in device order, with an interface the part takes
device_image_interface *accepting_image(const machine_config &config, const software_part &part)
{
	// The device found belongs to the configuration, so the returned pointer is good only while
	// the configuration lives.
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(config.root_device()))
	{
		// A device may have no interface string; it is passed over, so the part is not matched
		// against null.
		const char *const interface = image.image_interface();
		if (interface && part.matches_interface(interface))
			return &image;
	}
	return nullptr;
}

} // anonymous namespace


// The keys are worked out once for each record, so a further keystroke costs only the distance
// calculations.
menu_select_software::search_item::search_item(const ui_software_info &info)
	: m_record(info)
	, m_short_key(search_key(info.short_name))
	, m_long_key(search_key(info.long_name))
	, m_penalty(1.0)
{
}

// The penalty is the smaller of the distances to the short name and to the title, so a close match
// on either ranks the item high. The key must come from search_key, as the stored ones do. A
// distance of 0.0 to the short name cannot be bettered, so the title is then not measured.
void menu_select_software::search_item::set_penalty(std::u32string_view key)
{
	m_penalty = util::edit_distance(key, m_short_key);
	if (m_penalty != 0.0)
		m_penalty = std::min(m_penalty, util::edit_distance(key, m_long_key));
}


// Reads the lists in one pass, giving each clone its parent's title whichever of the two comes
// first, then marks what is on disk and sorts. The titles must be complete before the sort,
// because compare_software groups families by them.
void menu_select_software::build_software_list(
		const game_driver &system,
		emu_options &options,
		std::vector<ui_software_info> &items,
		software_filter_data &filter_values,
		const list_seen &seen)
{
	items.clear();
	items.emplace_back(system);

	// This configuration owns the list devices and image devices used in the loop, so it has to
	// outlive it.
	const machine_config config(system, options);
	std::unordered_map<std::string, std::string> parents;
	// Indices of clones whose parent has not turned up yet, kept sorted by parent name. They are
	// indices and not pointers because items may reallocate as it grows. If a clone of "foo" is
	// record 5 and comes before "foo", 5 waits here until "foo" is read, then record 5 gets the
	// title and 5 is removed.
	std::vector<std::size_t> orphans;
	// Two comparisons are needed because lower_bound passes the element first and the name second,
	// while upper_bound passes them the other way round.
	const auto by_parent = [&items] (std::size_t index, const std::string &name) { return items[index].parent_name < name; };
	const auto before_parent = [&items] (const std::string &name, std::size_t index) { return name < items[index].parent_name; };

	for (software_list_device &swlistdev : device_type_iterator<software_list_device>(config.root_device()))
	{
		const std::list<software_info> &list = swlistdev.items();
		filter_values.add_list(swlistdev.list_name(), swlistdev.description());
		if (seen)
			seen(swlistdev.list_name().c_str());

		// Parent names are resolved within one list. Without clearing, a clone could take its
		// title from an item of the same short name in another list, and old indices would still
		// be waiting.
		parents.clear();
		orphans.clear();
		for (const software_info &swinfo : list)
		{
			// a parent gives its title to its clones even when it is not listed
			if (swinfo.parent().empty())
			{
				// Only items with no parent of their own enter the map, so a clone that names
				// another clone gets no parent title. When a short name repeats, the first title
				// stands; no clone can be waiting for it then, since the first entry already
				// served them and later ones find it in the map.
				const auto [entry, added] = parents.emplace(swinfo.short_name(), swinfo.long_name());
				if (added && !orphans.empty())
				{
					// The clones waiting for this name lie side by side in the sorted vector, so
					// two binary searches find them all. Erasing just that run leaves the rest in
					// order.
					const auto first = std::lower_bound(orphans.begin(), orphans.end(), swinfo.short_name(), by_parent);
					const auto last = std::upper_bound(first, orphans.end(), swinfo.short_name(), before_parent);
					for (auto it = first; it != last; ++it)
						items[*it].parent_long_name = entry->second;
					orphans.erase(first, last);
				}
			}

			if (swinfo.parts().empty())
				continue;
			// The first part alone decides whether the item is listed and which device it is
			// listed for.
			const software_part &part = swinfo.parts().front();
			if (swlistdev.is_compatible(part) != software_list_device::PART_COMPATIBLE)
				continue;
			device_image_interface *const image = accepting_image(config, part);
			if (!image)
				continue;

			// The reference is good only until the next emplace_back, which may move the records.
			ui_software_info &record = items.emplace_back(swinfo, part, system, swlistdev.list_name(), image->instance_name(), image->image_type_name());
			if (!record.parent_name.empty())
			{
				// A parent already read gives its title at once. Otherwise the record's index goes
				// in after others waiting for the same parent, which keeps the vector sorted for
				// the searches above.
				const auto parent = parents.find(record.parent_name);
				if (parent != parents.end())
					record.parent_long_name = parent->second;
				else
					orphans.insert(std::upper_bound(orphans.begin(), orphans.end(), record.parent_name, before_parent), items.size() - 1);
			}
			// Values are added only for records that were listed, so items skipped above
			// contribute none to the filters.
			filter_values.add_region(record.long_name);
			filter_values.add_publisher(record.publisher);
			filter_values.add_year(record.year);
			filter_values.add_device_type(record.device_type_name);
		}
	}

	mark_available(options.media_path(), filter_values.list_names(), items);
	// The system's record stays out of the sort and so remains first, where populate expects it.
	// The stable sort leaves records that compare equal in the order they were read.
	std::stable_sort(items.begin() + 1, items.end(), compare_software);
	filter_values.finalise();
}

// Reads each list's folders once and looks the names up in an index, instead of probing the disk
// for each item. The index keys are views into list_names and items, so neither may change while
// this runs.
void menu_select_software::mark_available(const char *searchpath, const std::vector<std::string> &list_names, std::vector<ui_software_info> &items)
{
	// the first record of each short name, by list
	std::unordered_map<std::string_view, std::unordered_map<std::string_view, std::size_t> > index;
	// Each list gets an entry even if it has no records, so the lookup by list name further down
	// cannot fail.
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
		// The search goes on after a folder has been read, because a list's items may be spread
		// over several folders of the path.
		while (path.next(folder, list.c_str()))
		{
			const osd::directory::ptr dir = osd::directory::open(folder);
			if (!dir)
				continue;
			for (const osd::directory::entry *entry = dir->read(); entry; entry = dir->read())
			{
				// A file loses its extension but a directory keeps its full name: "Abc.zip" and a
				// directory "Abc" both become "abc" after lowercasing and mark the same record.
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

// The entries are made on the first call and reused afterwards, in whatever order the last sort
// left them. They stay valid only as long as later calls pass the same unchanged records.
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

// One device that must be loaded and has no file name is enough to give false. A system without
// image devices gives true.
bool menu_select_software::can_start_empty(const game_driver &system, emu_options &options)
{
	const machine_config config(system, options);
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(config.root_device()))
	{
		if (!image.filename() && image.must_be_loaded())
			return false;
	}
	return true;
}


//**************************************************************************
//  THE MENU
//**************************************************************************

menu_select_software::menu_select_software(vexo_ui_manager &mui, render_container &container, const game_driver &driver)
	: menu_select_launch(mui, container, true)
	, m_icon_cache(128)
	, m_system(driver)
{
	reselect_last::set(false);

	// whether it may start empty cannot change while the menu shows, so it
	// is settled here rather than at every keystroke's rebuild
	emu_options &options = machine().options();
	build_software_list(driver, options, m_items, m_filter_values, [this] (const char *list) { check_for_icons(list); });
	m_can_start_empty = can_start_empty(driver, options);
	// The saved filter is created from the filter values, so this has to follow
	// build_software_list.
	load_sw_custom_filters();

	m_highlighted_filter = m_current_filter;
	m_reload_image = true;
	// The view index must stay below the total. With 0 and 1 the right key finds 0 + 1 not below 1
	// and does not move until the total is raised.
	ui_globals::cur_sw_dats_view = 0;
	ui_globals::cur_sw_dats_total = 1;
}

menu_select_software::~menu_select_software() = default;

// Restores the filter that filter_selected saves under this system's name. If there is no such
// file, the filter table is left as it is.
void menu_select_software::load_sw_custom_filters()
{
	emu_file file(strensure(ui().options().ui_path()), OPEN_FLAG_READ);
	if (file.open(util::string_format("custom_%s_filter.ini", m_system.name)) != osd_file::error::NONE)
		return;
	software_filter::ptr filter = software_filter::create(file, m_filter_values, 0);
	file.close();
	if (filter)
	{
		// The type is read before the pointer is moved: in a single call the order of evaluating
		// the arguments is not fixed, and the filter could already be gone.
		const software_filter::type type = filter->get_type();
		m_filter_table.emplace(type, std::move(filter));
	}
}

void menu_select_software::populate(float &customtop, float &custombottom)
{
	// the icons are scaled to the line height, which may have changed
	++m_icon_generation;

	m_listed.clear();
	// A type with no entry in the table means no filtering, and the records are listed unfiltered.
	const auto found = m_filter_table.find(m_current_filter);
	const software_filter *const filter = (found != m_filter_table.end()) ? found->second.get() : nullptr;
	const bool searching = !m_search_text.empty();
	const std::string &remembered = reselect_last::software();
	int target = -1;

	if (searching)
	{
		find_matches(m_search_text, m_items, m_search_items);
		for (const search_item &item : m_search_items)
		{
			// The entries are sorted best match first, and the limit counts rows that passed the
			// filter. Records the filter rejects therefore do not use up places.
			if (m_listed.size() >= MAX_VISIBLE_SEARCH)
				break;
			if (!filter || filter->apply(item.record()))
				m_listed.emplace_back(item.record());
		}
	}
	else
	{
		if (m_can_start_empty)
		{
			item_append(TR("[Start empty]"), std::string(), FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW, &m_items.front());
			if ((remembered == "[Start empty]") && !reselect_last::driver().empty())
				target = 0;
		}
		for (auto it = m_items.begin() + 1; it != m_items.end(); ++it)
		{
			if (!filter || filter->apply(*it))
				m_listed.emplace_back(*it);
		}
	}

	const int first_row = int(items().size()) - 1;
	for (std::size_t i = 0; i < m_listed.size(); ++i)
	{
		const ui_software_info &info = m_listed[i];
		// This looks at the parent name alone, so a clone whose parent has no known title is still
		// shown as a clone, although it sorts as a parent.
		const u32 flags = FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW | (info.parent_name.empty() ? 0 : FLAG_INVERT);
		item_append(info.long_name, info.device_type_name, flags, const_cast<ui_software_info *>(&info));
		// The list name is compared too, because two lists may use the same short name. The first
		// matching row is kept.
		if ((target < 0) && !remembered.empty() && (info.short_name == remembered) && (info.list_name == reselect_last::swlist()))
			target = first_row + int(i);
	}
	item_append(menu_item_type::SEPARATOR, FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW);

	const float lh = ui().get_line_height();
	const float tb = ui().box_tb_border();
	// With a line height of 0.04 and a border of 0.01, the top takes 0.16 + 0.05 = 0.21 and the
	// bottom 0.20 + 0.04 = 0.24.
	customtop = (4.0f * lh) + (5.0f * tb);
	custombottom = (5.0f * lh) + (4.0f * tb);

	if (target >= 0)
	{
		m_selected = target;
		// Places the row halfway down: row 40 with 20 visible lines gives a top line of 30.
		m_top_line = target - (ui_globals::visible_sw_lines / 2);
	}
	// The remembered choice serves for one rebuild. It must be cleared only after the rows have
	// been compared with it.
	reselect_last::reset();
}

void menu_select_software::handle()
{
	// Gives get_selection a record to fall back on when the selected row does not refer to one.
	if (!m_remembered_item && !items().empty())
		m_remembered_item = items().front().ref;

	// pause does nothing while the chooser shows
	machine().ui_input().pressed(IPT_UI_PAUSE);

	const event *const menu_event = process(PROCESS_LR_REPEAT);
	// An event that dismisses an error message is used up by that and does not also act on the
	// menu.
	if (menu_event && !dismiss_error())
	{
		const bool filters = get_focus() == focus_area::FILTERS;
		switch (menu_event->iptkey)
		{
		case IPT_UI_UP:
			// The highlight stops at the first and last filter and does not wrap.
			if (filters)
				m_highlighted_filter = std::max(m_highlighted_filter - 1, int(software_filter::FIRST));
			break;
		case IPT_UI_DOWN:
			if (filters)
				m_highlighted_filter = std::min(m_highlighted_filter + 1, int(software_filter::LAST));
			break;
		case IPT_UI_HOME:
			if (filters)
				m_highlighted_filter = software_filter::FIRST;
			break;
		case IPT_UI_END:
			if (filters)
				m_highlighted_filter = software_filter::LAST;
			break;
		case IPT_UI_LEFT:
			// The left and right keys depend on the right panel: 0 steps through the images, 1
			// through the information pages. Changing page resets the scroll position, so the new
			// page is shown from its top.
			if (ui_globals::rpanel == 0)
			{
				previous_image_view();
			}
			else if ((ui_globals::rpanel == 1) && (ui_globals::cur_sw_dats_view > 0))
			{
				m_info_top_line = 0;
				--ui_globals::cur_sw_dats_view;
			}
			break;
		case IPT_UI_RIGHT:
			if (ui_globals::rpanel == 0)
			{
				next_image_view();
			}
			else if ((ui_globals::rpanel == 1) && ((ui_globals::cur_sw_dats_view + 1) < ui_globals::cur_sw_dats_total))
			{
				m_info_top_line = 0;
				++ui_globals::cur_sw_dats_view;
			}
			break;
		case IPT_UI_SELECT:
			if ((get_focus() == focus_area::LIST) && menu_event->itemref)
				inkey_select(menu_event);
			break;
		case IPT_UI_DATS:
			inkey_dats();
			break;
		case IPT_UI_FAVORITES:
			// A row reference of 2 or less does not point to a record and must not be
			// dereferenced.
			if (std::uintptr_t(menu_event->itemref) > 2)
				toggle_favorite(*static_cast<const ui_software_info *>(menu_event->itemref));
			break;
		default:
			break;
		}
	}

	draw_error_text();
}

void menu_select_software::toggle_favorite(const ui_software_info &info)
{
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	favorite_manager *const favorites = manager ? manager->favorite() : nullptr;
	if (!favorites)
		return;
	// the "[Start empty]" row's record is the system's own, so it toggles the system
	if (favorites->is_favorite_system_software(info))
	{
		// The title is copied before the removal, so the message does not depend on the record
		// afterwards.
		std::string const name = info.long_name;
		favorites->remove_favorite_software(info);
		// The outcome is read from save_error after the change: an empty string means the
		// favorites file was written, and other text is shown to the user.
		if (favorites->save_error().empty())
			machine().popmessage(TR("%s\n removed from favorites list."), name);
		else
			machine().popmessage(TR("%s\n could not be removed from the favorites file:\n%s"), name, favorites->save_error());
	}
	else
	{
		favorites->add_favorite_software(info);
		if (favorites->save_error().empty())
			machine().popmessage(TR("%s\n added to favorites list."), info.long_name);
		else
			machine().popmessage(TR("%s\n could not be added to the favorites file:\n%s"), info.long_name, favorites->save_error());
	}
}

// Starts the chosen row. Software goes through the audit, then the BIOS choice, then the part
// choice, and a step that fails or takes over ends the call before the launch.
void menu_select_software::inkey_select(const event *menu_event)
{
	const ui_software_info &info = *static_cast<const ui_software_info *>(menu_event->itemref);
	if (!info.driver)
		return;

	if (info.start_empty == 1)
	{
		// the system alone: nothing to audit
		if (!select_bios(*info.driver, true))
		{
			reselect_last::set(true);
			launch_system(ui(), *info.driver, &info, nullptr, nullptr);
		}
		return;
	}

	driver_enumerator drivlist(machine().options(), *info.driver);
	// The enumerator begins before its first match, so it has to be advanced before its
	// configuration or driver is used.
	drivlist.next();
	media_auditor auditor(drivlist);

	// the item as the system's configuration lists it now: when its list or
	// the item itself is gone there is nothing to audit or to start
	software_list_device *const swlist = software_list_device::find_by_name(*drivlist.config(), info.list_name);
	const software_info *const swinfo = swlist ? swlist->find(info.short_name) : nullptr;
	if (!swinfo)
	{
		set_software_error(nullptr);
		return;
	}

	// Only these two results stop the start; other results go on to the launch. A bad set is
	// reported file by file, while one not found gets just the general message.
	const media_auditor::summary summary = auditor.audit_software(*swlist, *swinfo, "R");
	if ((summary == media_auditor::SUMMARY_BAD) || (summary == media_auditor::SUMMARY_NOT_FOUND))
	{
		set_software_error((summary == media_auditor::SUMMARY_BAD) ? &auditor : nullptr);
		return;
	}

	// The part is asked about only if select_bios returned false. If either returns true, nothing
	// is launched from here.
	if (select_bios(info, false) || select_part(*swinfo, info))
		return;
	reselect_last::set(true);
	if (!launch_system(ui(), drivlist.driver(), &info, nullptr, nullptr))
	{
		// the record names no plain item or no media device of the system
		reselect_last::set(false);
		set_software_error(nullptr);
	}
}

// A null report gives the general message alone; otherwise the auditor's summary goes between it
// and the closing prompt.
void menu_select_software::set_software_error(const media_auditor *report)
{
	std::string text(TR("The selected software is missing one or more required files. Please select a different software.\n\n"));
	if (report)
	{
		std::ostringstream lines;
		report->summarize(nullptr, &lines);
		text.append(lines.str()).append("\n");
	}
	text.append(TR("Press any key to continue."));
	set_error(reset_options::REMEMBER_POSITION, std::move(text));
}

void menu_select_software::get_selection(const ui_software_info *&software, const game_driver *&driver) const
{
	const void *ref = m_remembered_item;
	// The selected row counts only if it exists and its reference is greater than m_command_items;
	// otherwise the remembered record stands. With neither, both results are null.
	if ((m_selected >= 0) && (std::size_t(m_selected) < items().size())
			&& (std::uintptr_t(items()[m_selected].ref) > std::uintptr_t(m_command_items)))
		ref = items()[m_selected].ref;
	software = static_cast<const ui_software_info *>(ref);
	driver = software ? software->driver : nullptr;
}

float menu_select_software::draw_left_panel(float x1, float y1, float x2, float y2)
{
	return menu_select_launch::draw_left_panel<software_filter>(m_current_filter, m_filter_table, x1, y1, x2, y2);
}

render_texture *menu_select_software::get_icon_texture(int linenum, void *selectedref)
{
	(void)linenum;
	const ui_software_info *const info = static_cast<const ui_software_info *>(selectedref);
	if (!info || info->start_empty)
		return nullptr;

	// Entries are kept by record address. An entry from an earlier generation is loaded again,
	// because populate raises the generation at each rebuild.
	icon_entry *entry = m_icon_cache.find(info);
	if (!entry || !entry->icon || (entry->generation != m_icon_generation))
	{
		// The search paths are made once for each list and shared by its items.
		auto path = m_icon_path_by_list.find(info->list_name);
		if (path == m_icon_path_by_list.end())
			path = m_icon_path_by_list.emplace(info->list_name, make_icon_paths(info->list_name.c_str())).first;
		if (!entry)
			entry = &m_icon_cache[info];
		if (!entry->icon)
			entry->icon = std::make_unique<texture_and_bitmap>(machine().render());
		// Set before loading, so an icon that cannot be found is not looked for again at each
		// redraw, only after the next rebuild.
		entry->generation = m_icon_generation;
		// A clone without an icon of its own shows its parent's.
		if (!load_icon(path->second, info->short_name, *entry->icon) && !info->parent_name.empty())
			load_icon(path->second, info->parent_name, *entry->icon);
	}
	return entry->icon->bitmap().valid() ? entry->icon->texture() : nullptr;
}

void menu_select_software::make_topbox_text(std::string &line0, std::string &line1, std::string &line2) const
{
	// the rows before the separator and the closing row, "[Start empty]" not counted
	int shown = int(items().size()) - 2;
	// Without a search, ten software rows and "[Start empty]" make 13 rows with the last two: 13 -
	// 2 - 1 = 10. Before any rows exist the result is negative and is shown as 0.
	if (m_search_text.empty() && m_can_start_empty)
		--shown;
	line0 = util::string_format(TR("%1$s %2$s ( %3$d / %4$d software packages )"),
			emulator_info::get_appname(),
			emulator_info::get_bare_build_version(),
			std::max(shown, 0),
			int(m_items.size()) - 1);
	line1 = util::string_format(TR("Driver: \"%1$s\" software list "), m_system.type.fullname());

	const auto found = m_filter_table.find(m_current_filter);
	const char *const text = (found != m_filter_table.end()) ? found->second->filter_text() : nullptr;
	if (text)
		line2 = util::string_format(TR("%1$s: %2$s - Search: %3$s_"), found->second->display_name(), text, m_search_text);
	else
		line2 = util::string_format(TR("Search: %1$s_"), m_search_text);
}

std::string menu_select_software::make_driver_description(const game_driver &driver) const
{
	// The precision cuts a name longer than 100 characters.
	return util::string_format(TR("%1$-.100s"), driver.type.fullname());
}

std::string menu_select_software::make_software_description(const ui_software_info &software) const
{
	return util::string_format(TR("%1$-.100s"), software.long_name);
}

void menu_select_software::filter_selected()
{
	// The highlight is a plain integer, so its range is checked before it is converted to a filter
	// type.
	if ((m_highlighted_filter < int(software_filter::FIRST)) || (m_highlighted_filter > int(software_filter::LAST)))
		return;
	const auto type = software_filter::type(m_highlighted_filter);
	// The subscript inserts an empty pointer for a type not yet in the table, which is then filled
	// in place.
	software_filter::ptr &filter = m_filter_table[type];
	if (!filter)
		filter = software_filter::create(type, m_filter_values, nullptr, nullptr, 0);
	if (!filter)
	{
		// The empty entry has to go, because make_topbox_text dereferences whatever entry it finds
		// for the current filter.
		m_filter_table.erase(type);
		return;
	}
	// The current filter changes only when this callback runs. The list may then hold quite
	// different rows, so the selection goes back to the first.
	filter->show_ui(ui(), container(),
			[this] (software_filter &configured)
			{
				const software_filter::type chosen = configured.get_type();
				if (chosen == software_filter::CUSTOM_FILTER)
				{
					// written even when nothing changed, so that the file is there
					save_filter_file(strensure(ui().options().ui_path()), util::string_format("custom_%s_filter.ini", m_system.name),
							[&configured] (emu_file &file) { configured.save_ini(file, 0); });
				}
				m_current_filter = chosen;
				reset(reset_options::SELECT_FIRST);
			});
}

} // namespace ui
