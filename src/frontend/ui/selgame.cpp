/*
 * Runs the machine chooser: it lists systems or favourites, narrows the systems by filter and
 * typed text, and launches the selected one. populate() builds the rows and sets
 * m_showing_favorites, which decides whether a row's reference is a ui_software_info or a
 * game_driver, so code that casts a reference must check it first. The command rows use small
 * integers as references, and comparing with m_command_items tells them from pointers. handle()
 * takes one event per call and passes it to the handlers, which audit the media before a launch.
 * Filter, panels and selection are restored by the constructor and written back by the destructor.
 */
#include "ui/selgame.h"

#include "ui/auditmenu.h"
#include "ui/export.h"
#include "ui/filter.h"
#include "ui/inifile.h"
#include "ui/machcfg.h"
#include "ui/machinfo.h"
#include "ui/moptions.h"
#include "ui/optsmenu.h"
#include "ui/pluginopt.h"
#include "ui/selsoft.h"
#include "ui/syslist.h"
#include "ui/ui.h"

#include "audit.h"
#include "device/mconfig.h"
#include "emuinfo.h"
#include "input/inputtype.h"
#include "input/uiinput.h"
#include "language.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "media/romentry.h"
#include "media/softlist_dev.h"
#include "osdoptions.h"
#include "render/render.h"
#include "vexomain.h"

#include "corestr.h"
#include "strformat.h"
#include "unicode.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace ui {

namespace {

// true when the ROM definition holds a region of disk images
bool requires_chd(const game_driver &driver)
{
	if (!driver.rom)
		return false;
	// The table has no length; the walk depends on its END entry.
	for (const tiny_rom_entry *entry = driver.rom; rom_entry_type(entry->flags) != ROMENTRYTYPE_END; ++entry)
	{
		if ((rom_entry_type(entry->flags) == ROMENTRYTYPE_REGION) && (entry->flags & REGION_DISK_DATA))
			return true;
	}
	return false;
}

// Clones draw inverted: a parent that is missing from the driver list
// counts as a clone here, only a BIOS set found in it as a parent.
bool listed_as_clone(const game_driver &driver)
{
	// A parent of "0" means the system has none.
	if (!std::strcmp(driver.parent, "0"))
		return false;
	const int parent = driver_list::find(driver.parent);
	return (parent < 0) || !(driver_list::driver(std::size_t(parent)).flags & machine_flags::IS_BIOS_ROOT);
}

u32 row_flags(const game_driver &driver)
{
	return listed_as_clone(driver) ? (menu::FLAG_LEFT_ARROW | menu::FLAG_RIGHT_ARROW | menu::FLAG_INVERT) : (menu::FLAG_LEFT_ARROW | menu::FLAG_RIGHT_ARROW);
}

favorite_manager *favorites()
{
	// There may be no manager, so callers must test the result for null.
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	return manager ? manager->favorite() : nullptr;
}

void *ref_of(const void *p)
{
	return const_cast<void *>(p);
}

} // anonymous namespace


//**************************************************************************
//  LIFE CYCLE
//**************************************************************************

menu_select_game::menu_select_game(vexo_ui_manager &mui, render_container &container)
	: menu_select_launch(mui, container, false)
	, m_cache(persistent_data::instance())
	, m_icon_cache(128)
{
	m_cache.start_caching();
	check_for_icons(nullptr);

	ui_options &options = mui.options();
	emu_options &emuopts = mui.machine().options();
	// The list is scanned for only when no stored one can be loaded.
	if (!load_available_machines(options))
		build_available_list(emuopts, options);

	// the state the last chooser left
	reselect_last::s_driver = options.last_used_machine();
	// The stored number is clamped because the code below knows just two right panels, 0 for
	// images and 1 for information.
	ui_globals::rpanel = u8(std::clamp(options.last_right_panel(), 0, 1));
	const std::string filter_text = options.last_used_filter();
	if (!filter_text.empty())
	{
		// The stored text is turned into one ini line so that the filter loader can read it from
		// memory: "name,value" becomes "name = value" and a bare "name" becomes "name = 1". Only
		// the first comma splits, so "a,b,c" gives "a = b,c".
		const std::string::size_type comma = filter_text.find(',');
		const std::string line = (comma != std::string::npos)
				? util::string_format("%s = %s\n", filter_text.substr(0, comma), filter_text.substr(comma + 1))
				: util::string_format("%s = 1\n", filter_text);
		emu_file file(strensure(options.ui_path()), OPEN_FLAG_READ);
		if (file.open_ram(line.data(), u32(line.size())) == osd_file::error::NONE)
		{
			m_cache.system_filter_data().load_ini(file);
			file.close();
		}
	}
	load_custom_filters();
	// The highlight starts on the filter in force, so it is read after the stored filters are
	// loaded.
	m_highlighted_filter = m_cache.system_filter_data().get_current_filter_type();

	// The last machine was already put into reselect_last above; with the option off it is
	// forgotten again before populate() can look for it.
	if (!options.remember_last())
		reselect_last::reset();

	emuopts.set_value(OPTION_SNAPNAME, "%g/%i", OPTION_PRIORITY_CMDLINE);
	ui_globals::curdats_view = 0;
	ui_globals::panels_status = u8(options.hide_main_panel());
	ui_globals::curdats_total = 1;
}

menu_select_game::~menu_select_game() noexcept
{
	// a chooser that cannot keep its state still goes
	try
	{
		const ui_software_info *software;
		const game_driver *driver;
		// Goes through get_selection() so that leaving from a command row still stores the system
		// that was remembered before it.
		get_selection(software, driver);
		// A software favourite is stored by its short name and a system by its driver name, the
		// same strings populate() compares with when it looks for the row to reselect.
		std::string last;
		if (software)
			last = software->short_name;
		else if (driver)
			last = driver->name;
		const std::string filter = m_cache.system_filter_data().get_config_string();

		ui_options &options = ui().options();
		// These option names are the ones the constructor reads back; the two sides must stay in
		// step.
		options.set_value("last_right_panel", int(ui_globals::rpanel), OPTION_PRIORITY_CMDLINE);
		options.set_value("last_used_filter", filter, OPTION_PRIORITY_CMDLINE);
		options.set_value("last_used_machine", last, OPTION_PRIORITY_CMDLINE);
		options.set_value("hide_main_panel", int(ui_globals::panels_status), OPTION_PRIORITY_CMDLINE);
		ui().save_ui_options();
	}
	catch (...)
	{
	}
}

void menu_select_game::force_game_select(vexo_ui_manager &mui, render_container &container)
{
	running_machine &machine = mui.machine();
	menu::get_global_state(machine)->stack_reset();
	// The quit menu goes in first and is marked as the special main menu. It lies beneath the
	// chooser, so leaving the chooser uncovers it, and the mark is what makes populate() add the
	// command rows.
	auto quit = std::make_unique<menu_quit_game>(mui, container);
	quit->set_special_main_menu(true);
	stack_push(std::move(quit));
	stack_push<menu_select_game>(mui, container);
	mui.show_menu();
	machine.pause();
}

void menu_select_game::load_custom_filters()
{
	emu_file file(strensure(ui().options().ui_path()), OPEN_FLAG_READ);
	// Having no custom filter file is normal and leaves the filters as they are.
	if (file.open(util::string_format("custom_%s_filter.ini", emulator_info::get_configname())) != osd_file::error::NONE)
		return;
	machine_filter_data &data = m_cache.system_filter_data();
	machine_filter::ptr filter = machine_filter::create(file, data, 0);
	file.close();
	// A file that yields no filter must not replace an existing one with null.
	if (filter)
		data.set_filter(std::move(filter));
}


//**************************************************************************
//  ROWS
//**************************************************************************

void menu_select_game::populate(float &customtop, float &custombottom)
{
	// the icons are scaled to the line height, which may have changed
	++m_icon_generation;
	// The rows are about to change, so the picture beside them has to be looked up again.
	m_reload_image = true;

	machine_filter_data &filter_data = m_cache.system_filter_data();
	const std::string &remembered = reselect_last::driver();
	int target = -1;

	if (filter_data.get_current_filter_type() == machine_filter::FAVORITES)
	{
		m_showing_favorites = true;
		// Favourites are not searched; dropping the text keeps an old search from returning when
		// another filter is chosen.
		m_search_text.clear();
		if (favorite_manager *const manager = favorites())
		{
			manager->visit_sorted([this, &remembered, &target] (const ui_software_info &info) {
				// rows go in before the closing row once there is one
				const int row = items().empty() ? 0 : (int(items().size()) - 1);
				// A record with start_empty set stands for a whole system and is flagged by its
				// driver's parent; otherwise it is a software item, drawn inverted when it has a
				// parent of its own.
				if (info.start_empty)
					item_append(info.long_name, std::string(), row_flags(*info.driver), ref_of(&info));
				else
					item_append(info.long_name, info.device_type_name,
							info.parent_name.empty() ? (FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW) : (FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW | FLAG_INVERT),
							ref_of(&info));
				// Only the first row with the remembered name becomes the target, since short
				// names may repeat across software lists.
				if ((target < 0) && !remembered.empty() && (info.short_name == remembered))
					target = row;
			});
		}
	}
	else
	{
		m_showing_favorites = false;
		m_shown_systems.clear();
		const auto &filters = filter_data.get_filters();
		const auto found = filters.find(filter_data.get_current_filter_type());
		// A type with no filter object gives null here, which the loops below take as "show
		// everything".
		const machine_filter *const filter = ((found != filters.end()) && found->second) ? found->second.get() : nullptr;

		if (!m_search_text.empty())
		{
			rank_systems();
			for (const auto &result : m_search_results)
			{
				// The limit counts rows that passed the filter, not results examined, so a strict
				// filter still looks further down the ranking for matches.
				if (m_shown_systems.size() >= MAX_VISIBLE_SEARCH)
					break;
				if (!filter || filter->apply(result.second.get()))
					m_shown_systems.emplace_back(result.second);
			}
		}
		else
		{
			for (const ui_system_info &info : m_cache.systems())
			{
				if (!filter || filter->apply(info))
					m_shown_systems.emplace_back(info);
			}
		}

		const std::vector<ui_system_info> &systems = m_cache.systems();
		// The flags need a driver lookup for each system, so they are worked out once and kept
		// while the number of systems stays the same. They follow the order of the full list, not
		// of the rows shown.
		if (m_system_row_flags.size() != systems.size())
		{
			m_system_row_flags.clear();
			m_system_row_flags.reserve(systems.size());
			for (const ui_system_info &info : systems)
				m_system_row_flags.push_back(row_flags(*info.driver));
		}
		// Taken before any system is appended: with just the closing row present the size is 1 and
		// the first system is row 0, so the third shown system is row 2.
		const int first_row = items().empty() ? 0 : (int(items().size()) - 1);
		for (std::size_t i = 0; i < m_shown_systems.size(); ++i)
		{
			const ui_system_info &info = m_shown_systems[i].get();
			const game_driver &driver = *info.driver;
			// The shown entries are references into the systems vector, so subtracting its start
			// gives the index into the flags. A copied ui_system_info would break this.
			item_append(std::string(driver.type.fullname()), std::string(), m_system_row_flags[std::size_t(&info - systems.data())], ref_of(&driver));
			if ((target < 0) && !remembered.empty() && (remembered == driver.name))
				target = first_row + int(i);
		}
	}

	item_append(menu_item_type::SEPARATOR, FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW);

	// The command rows appear only when the chooser is the front end's main screen, as
	// force_game_select() sets it up.
	if (get_global_state(machine())->stack_has_special_main_menu())
	{
		item_append(TR("Configure Options"), std::string(), FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW, ref_of(reinterpret_cast<const void *>(CONF_OPTS)));
		item_append(TR("Configure Machine"), std::string(), FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW, ref_of(reinterpret_cast<const void *>(CONF_MACHINE)));
		// This count is also the largest command reference, so it must be kept equal to the rows
		// appended; get_selection() and the handlers take anything above it for a pointer.
		m_command_items = 2;
		if (machine().options().int_value(OPTION_PLUGINS) != 0)
		{
			item_append(TR("Plugins"), std::string(), FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW, ref_of(reinterpret_cast<const void *>(CONF_PLUGINS)));
			m_command_items = 3;
		}
	}
	else
	{
		m_command_items = 0;
	}

	const float lh = ui().get_line_height();
	const float tb = ui().box_tb_border();
	// Room for the title box and the description box: with a line height of 0.04 and a border of
	// 0.01 the top takes 0.17 and the bottom 0.23.
	customtop = (3.0f * lh) + (5.0f * tb);
	custombottom = (5.0f * lh) + (3.0f * tb);

	if (target >= 0)
	{
		m_selected = target;
		const int half = ui_globals::visible_main_lines / 2;
		// Puts the target mid-list: with 20 visible lines, row 50 gives a top line of 40. Before
		// the number of lines is known half is 0, and the row above the target is put on top
		// instead.
		m_top_line = half ? (target - half) : std::max(target - 1, 0);
		// When software is remembered too, the record is kept, because handle() still consults
		// reselect_last to go on into the software chooser.
		if (reselect_last::software().empty())
			reselect_last::reset();
	}
	else
	{
		reselect_last::reset();
	}
}

void menu_select_game::rank_systems()
{
	// Filled in list order the first time and rescored in place afterwards, which saves rebuilding
	// it for each typed character. The entries refer into the cache's vector, so that vector must
	// not be reallocated while they exist.
	if (m_search_results.empty())
	{
		const std::vector<ui_system_info> &systems = m_cache.systems();
		m_search_results.reserve(systems.size());
		for (const ui_system_info &info : systems)
			m_search_results.emplace_back(1.0, std::cref(info));
	}

	const std::u32string key = ustr_from_utf8(normalize_unicode(m_search_text, unicode_normalization_form::D, true));
	// the keys of the stages complete now, in one pass; a score of 0 is final
	const bool short_names = m_cache.stages_ready(persistent_data::SHORT_NAMES_READY);
	const bool descriptions = m_cache.stages_ready(persistent_data::DESCRIPTIONS_READY);
	const bool makers = m_cache.stages_ready(persistent_data::MANUFACTURER_DESCRIPTIONS_READY);
	for (auto &result : m_search_results)
	{
		const ui_system_info &info = result.second.get();
		// Assigned rather than merged, which throws away the score of the previous search text.
		// The later stages can only lower it: 0.6 for the short name, 0.25 for the description and
		// 0.5 for the maker end as 0.25.
		if (short_names)
			result.first = util::edit_distance(key, info.search_short_name);
		if (descriptions && (result.first != 0.0))
			result.first = std::min(result.first, util::edit_distance(key, info.search_description));
		if (makers && (result.first != 0.0))
			result.first = std::min(result.first, util::edit_distance(key, info.search_manufacturer_description));
	}
	// Being stable, the sort leaves equal scores in the order they had before this call.
	std::stable_sort(m_search_results.begin(), m_search_results.end(),
			[] (const auto &lhs, const auto &rhs) { return lhs.first < rhs.first; });
}


//**************************************************************************
//  EVENTS
//**************************************************************************

void menu_select_game::handle()
{
	if (!m_remembered_item && !items().empty())
		m_remembered_item = items().front().ref;

	if (ui_globals::reset)
	{
		// The flag is cleared first so that the reset is asked for once. The return matters too,
		// as stack_reset() takes this menu off the stack.
		ui_globals::reset = false;
		machine().schedule_hard_reset();
		get_global_state(machine())->stack_reset();
		return;
	}

	// Returning from a software item goes straight on to the software chooser. The flag stays set
	// when that menu is pushed, and is cleared here only when no system is selected, so the test
	// is not repeated on each call.
	if (reselect_last::get())
	{
		const ui_software_info *software;
		const game_driver *driver;
		get_selection(software, driver);
		if (driver && (std::uintptr_t(driver) > std::uintptr_t(m_command_items)))
		{
			stack_push<menu_select_software>(ui(), container(), *driver);
			return;
		}
		reselect_last::set(false);
	}

	// pause does nothing while the chooser shows
	machine().ui_input().pressed(IPT_UI_PAUSE);

	const event *const menu_event = process(PROCESS_LR_REPEAT);
	// While an error is showing, the event serves to dismiss it and does nothing else.
	if (menu_event && !dismiss_error())
	{
		const bool filters = get_focus() == focus_area::FILTERS;
		const bool has_ref = menu_event->itemref != nullptr;
		switch (menu_event->iptkey)
		{
		case IPT_UI_UP:
			// In the filter panel these keys move the highlight, which stops at both ends;
			// filter_selected() later applies it.
			if (filters && (m_highlighted_filter > int(machine_filter::FIRST)))
				--m_highlighted_filter;
			break;
		case IPT_UI_DOWN:
			if (filters && (m_highlighted_filter < int(machine_filter::LAST)))
				++m_highlighted_filter;
			break;
		case IPT_UI_HOME:
			if (filters)
				m_highlighted_filter = machine_filter::FIRST;
			break;
		case IPT_UI_END:
			if (filters)
				m_highlighted_filter = machine_filter::LAST;
			break;
		case IPT_UI_DATS:
			inkey_dats();
			break;
		case IPT_UI_EXPORT:
			inkey_export();
			break;
		case IPT_UI_LEFT:
			// The separator has no reference, so nothing changes while it is selected.
			if (has_ref)
			{
				if (ui_globals::rpanel == 0)
					previous_image_view();
				else if (ui_globals::rpanel == 1)
					change_info_pane(-1);
			}
			break;
		case IPT_UI_RIGHT:
			if (has_ref)
			{
				if (ui_globals::rpanel == 0)
					next_image_view();
				else if (ui_globals::rpanel == 1)
					change_info_pane(1);
			}
			break;
		case IPT_UI_SELECT:
			// Select starts a machine only from the list; the other panels have their own meaning
			// for it.
			if (has_ref && (get_focus() == focus_area::LIST))
			{
				if (m_showing_favorites)
					inkey_select_favorite(*menu_event);
				else
					inkey_select(*menu_event);
			}
			break;
		case IPT_UI_FAVORITES:
			// Null compares as 0, so this one test keeps out the separator as well as the command
			// rows.
			if (std::uintptr_t(menu_event->itemref) > std::uintptr_t(m_command_items))
				toggle_favorite(menu_event->itemref);
			break;
		case IPT_UI_AUDIT_FAST:
			if (has_ref)
			{
				std::vector<ui_system_info> &systems = m_cache.systems();
				// A fast audit has work to do only if some system is still marked unavailable;
				// otherwise no menu opens.
				if (std::any_of(systems.begin(), systems.end(), [] (const ui_system_info &info) { return !info.available; }))
					stack_push<menu_audit>(ui(), container(), systems, menu_audit::mode::FAST);
			}
			break;
		case IPT_UI_AUDIT_ALL:
			if (has_ref)
				stack_push<menu_audit>(ui(), container(), m_cache.systems(), menu_audit::mode::ALL);
			break;
		case IPT_CUSTOM:
			// a right click on a row, which the frame made the remembered one
			if (has_ref && (std::uintptr_t(m_remembered_item) > std::uintptr_t(m_command_items)))
			{
				// The two lists keep different types behind m_remembered_item, so the cast must
				// follow the mode.
				if (m_showing_favorites)
					configure_favorite(menu_event->mouse.x0, menu_event->mouse.y0);
				else
					stack_push<menu_machine_configure>(ui(), container(), *static_cast<const game_driver *>(m_remembered_item),
							nullptr, menu_event->mouse.x0, menu_event->mouse.y0);
			}
			break;
		default:
			break;
		}
	}

	// Drawn on each pass, with or without an event, so that an error stays on screen until it is
	// dismissed.
	draw_error_text();
}

void menu_select_game::toggle_favorite(const void *ref)
{
	favorite_manager *const manager = favorites();
	if (!manager)
		return;
	if (m_showing_favorites)
	{
		const ui_software_info &info = *static_cast<const ui_software_info *>(ref);
		// Copied because the messages below are built after the removal.
		std::string const name = info.long_name;
		// the record goes with it
		if (m_remembered_item == ref)
			m_remembered_item = nullptr;
		manager->remove_favorite_software(info);
		// The removal and the writing of the file are separate: a save error changes the message
		// but the list is rebuilt all the same.
		if (manager->save_error().empty())
			machine().popmessage(TR("%s\n removed from favorites list."), name);
		else
			machine().popmessage(TR("%s\n could not be removed from the favorites file:\n%s"), name, manager->save_error());
		// The rows hold pointers to favourite records, so they must be rebuilt before they are
		// used again. The system list below needs no reset, as its rows refer to drivers.
		reset(reset_options::SELECT_FIRST);
	}
	else
	{
		const game_driver &driver = *static_cast<const game_driver *>(ref);
		if (manager->is_favorite_system(driver))
		{
			manager->remove_favorite_system(driver);
			if (manager->save_error().empty())
				machine().popmessage(TR("%s\n removed from favorites list."), driver.type.fullname());
			else
				machine().popmessage(TR("%s\n could not be removed from the favorites file:\n%s"), driver.type.fullname(), manager->save_error());
		}
		else
		{
			manager->add_favorite_system(driver);
			if (manager->save_error().empty())
				machine().popmessage(TR("%s\n added to favorites list."), driver.type.fullname());
			else
				machine().popmessage(TR("%s\n could not be added to the favorites file:\n%s"), driver.type.fullname(), manager->save_error());
		}
	}
}

void menu_select_game::configure_favorite(float x, float y)
{
	const ui_software_info &info = *static_cast<const ui_software_info *>(m_remembered_item);
	// the record may be gone when the handler runs: what it needs is taken now
	const bool system_entry = info.start_empty != 0;
	stack_push<menu_machine_configure>(ui(), container(), *info.driver,
			[this, system_entry] (bool favourite, bool changed) {
				(void)favourite;
				// Without a change the rows and their records are still right, and the user keeps
				// his place.
				if (!changed)
					return;
				// The menu was opened for the driver, so the favourite it toggles is the system's.
				// For a system entry the remembered record may therefore be gone and the pointer
				// is dropped; a software entry can be found again by its reference.
				if (system_entry)
				{
					m_remembered_item = nullptr;
					reset(reset_options::SELECT_FIRST);
				}
				else
				{
					reset(reset_options::REMEMBER_REF);
				}
			}, x, y);
}

void menu_select_game::inkey_select(const event &menu_event)
{
	// The reference is compared as a number before any cast, since a command row's value must
	// never be dereferenced.
	switch (std::uintptr_t(menu_event.itemref))
	{
	case CONF_OPTS:
		// The options menu gets the filter data and may change it, so the list is rebuilt through
		// the callback.
		stack_push<menu_game_options>(ui(), container(), m_cache.system_filter_data(), [this] () { reset(reset_options::SELECT_FIRST); });
		return;
	case CONF_MACHINE:
		// The selected row is the command itself, so the system to configure is the one remembered
		// from the list; with none remembered nothing opens.
		if (std::uintptr_t(m_remembered_item) > std::uintptr_t(m_command_items))
			stack_push<menu_machine_configure>(ui(), container(), *static_cast<const game_driver *>(m_remembered_item));
		return;
	case CONF_PLUGINS:
		stack_push<menu_plugins_configure>(ui(), container());
		return;
	default:
		break;
	}

	const game_driver &driver = *static_cast<const game_driver *>(menu_event.itemref);
	// The order is audit, software chooser, BIOS choice, launch. A failed audit has already set
	// the error text, and a true result from open_software_chooser() means another menu has taken
	// over.
	if (!audit_system(driver) || open_software_chooser(driver))
		return;
	if (!select_bios(driver, false))
		launch_system(ui(), driver, nullptr, nullptr, nullptr);
}

void menu_select_game::inkey_select_favorite(const event &menu_event)
{
	switch (std::uintptr_t(menu_event.itemref))
	{
	// These two do not touch the remembered item and can share the system list's handler.
	// CONF_MACHINE cannot, because that handler would cast a favourite record to a game_driver.
	case CONF_OPTS:
	case CONF_PLUGINS:
		inkey_select(menu_event);
		return;
	case CONF_MACHINE:
		if (std::uintptr_t(m_remembered_item) > std::uintptr_t(m_command_items))
			configure_favorite(0.0f, 0.0f);
		return;
	default:
		break;
	}

	const ui_software_info &info = *static_cast<const ui_software_info *>(menu_event.itemref);
	if (info.start_empty)
	{
		if (!audit_system(*info.driver) || open_software_chooser(*info.driver))
			return;
		if (!select_bios(*info.driver, false))
		{
			reselect_last::set(true);
			launch_system(ui(), *info.driver, nullptr, nullptr, nullptr);
		}
		return;
	}

	driver_enumerator enumerator(machine().options(), *info.driver);
	// The enumerator must be stepped onto its driver before its configuration can be read.
	enumerator.next();
	media_auditor auditor(enumerator);
	// a favourite whose list or item has gone since it was kept starts nothing
	software_list_device *const swlist = software_list_device::find_by_name(*enumerator.config(), info.list_name);
	// Guards against a missing list, so one null test below covers both a lost list and a lost
	// item.
	const software_info *const swinfo = swlist ? swlist->find(info.short_name) : nullptr;
	if (!swinfo)
	{
		// No audit has run yet, so false leaves the summary out of the message.
		set_error(reset_options::REMEMBER_POSITION, make_error_text(false, auditor));
		return;
	}
	const media_auditor::summary summary = auditor.audit_software(*swlist, *swinfo, "R");
	// Bad media has details worth listing, so the summary is added for it; media that was not
	// found gets the plain message.
	if ((summary == media_auditor::SUMMARY_BAD) || (summary == media_auditor::SUMMARY_NOT_FOUND))
	{
		set_error(reset_options::REMEMBER_POSITION, make_error_text(summary == media_auditor::SUMMARY_BAD, auditor));
		return;
	}
	// Each of these opens its own menu when there is a choice to make, and the launch is then left
	// to that menu.
	if (select_bios(info, false) || select_part(*swinfo, info))
		return;
	if (!launch_system(ui(), *info.driver, &info, &info.part_name, nullptr))
		set_error(reset_options::REMEMBER_POSITION, make_error_text(false, auditor));
}

bool menu_select_game::audit_system(const game_driver &driver)
{
	driver_enumerator enumerator(machine().options(), driver);
	enumerator.next();
	media_auditor auditor(enumerator);
	const media_auditor::summary summary = auditor.audit_media("R");
	// Only these two results stop a launch; a set with lesser flaws is let through.
	if ((summary != media_auditor::SUMMARY_BAD) && (summary != media_auditor::SUMMARY_NOT_FOUND))
		return true;
	set_error(reset_options::REMEMBER_REF, make_error_text(summary == media_auditor::SUMMARY_BAD, auditor));
	return false;
}

bool menu_select_game::open_software_chooser(const game_driver &driver)
{
	emu_options &options = machine().options();
	// The machine is not running yet, so a temporary configuration is built just to look at its
	// devices.
	machine_config config(driver, options);
	for (software_list_device &swlist : device_type_iterator<software_list_device>(config.root_device()))
	{
		// One list with items is enough, and the return keeps a system with several lists from
		// pushing the chooser more than once.
		if (!swlist.items().empty())
		{
			stack_push<menu_select_software>(ui(), container(), driver);
			return true;
		}
	}
	return false;
}

void menu_select_game::filter_selected()
{
	// The highlight is a plain int, so it is checked before being cast to the filter type.
	if ((m_highlighted_filter < int(machine_filter::FIRST)) || (m_highlighted_filter > int(machine_filter::LAST)))
		return;
	machine_filter_data &data = m_cache.system_filter_data();
	machine_filter *const filter = data.get_filter(machine_filter::type(m_highlighted_filter));
	if (!filter)
		return;
	filter->show_ui(ui(), container(), [this] (machine_filter &chosen) {
		m_reload_image = true;
		const machine_filter::type type = chosen.get_type();
		// Written under the name that load_custom_filters() opens, so the custom filter comes back
		// in the next chooser.
		if (type == machine_filter::CUSTOM_FILTER)
		{
			save_filter_file(strensure(ui().options().ui_path()), util::string_format("custom_%s_filter.ini", emulator_info::get_configname()),
					[&chosen] (emu_file &file) { chosen.save_ini(file, 0); });
		}
		// The type is set before the reset because populate() reads it to choose between
		// favourites and systems and to pick the filter.
		m_cache.system_filter_data().set_current_filter_type(type);
		reset(reset_options::SELECT_FIRST);
	});
}

float menu_select_game::draw_left_panel(float x1, float y1, float x2, float y2)
{
	machine_filter_data &data = m_cache.system_filter_data();
	return menu_select_launch::draw_left_panel<machine_filter>(data.get_current_filter_type(), data.get_filters(), x1, y1, x2, y2);
}

render_texture *menu_select_game::get_icon_texture(int linenum, void *selectedref)
{
	(void)linenum;
	// The reference is a favourite record or a driver depending on the mode. The cache is keyed by
	// driver in both, so the two lists share their icons.
	const game_driver *const driver = m_showing_favorites
			? static_cast<const ui_software_info *>(selectedref)->driver
			: static_cast<const game_driver *>(selectedref);
	if (!driver)
		return nullptr;

	icon_entry *entry = m_icon_cache.find(driver);
	// Loads when the driver is not cached, has no icon object yet, or was scaled for an earlier
	// generation; populate() advances the generation.
	if (!entry || !entry->icon || (entry->generation != m_icon_generation))
	{
		if (m_icon_search_path.empty())
			m_icon_search_path = make_icon_paths(nullptr);
		if (!entry)
			entry = &m_icon_cache[driver];
		if (!entry->icon)
			entry->icon = std::make_unique<texture_and_bitmap>(machine().render());
		// Stamped before the load is tried, so a system without an icon is not searched for on
		// disk again at each draw.
		entry->generation = m_icon_generation;
		// A clone without an icon of its own borrows its parent's.
		if (!load_icon(m_icon_search_path, driver->name, *entry->icon) && listed_as_clone(*driver))
			load_icon(m_icon_search_path, driver->parent, *entry->icon);
	}
	return entry->icon->bitmap().valid() ? entry->icon->texture() : nullptr;
}

void menu_select_game::inkey_export()
{
	std::vector<const game_driver *> list;
	if (m_showing_favorites)
	{
		if (favorite_manager *const manager = favorites())
			manager->visit_sorted([&list] (const ui_software_info &info) {
				// The export takes systems, so software favourites are left out.
				if (info.start_empty)
					list.push_back(info.driver);
			});
	}
	else
	{
		// Exports what is on screen: the filter and the search have already been applied to this
		// list.
		list.reserve(m_shown_systems.size());
		for (const ui_system_info &info : m_shown_systems)
			list.push_back(info.driver);
	}
	stack_push<menu_export>(ui(), container(), std::move(list));
}

bool menu_select_game::isfavorite() const
{
	return m_cache.system_filter_data().get_current_filter_type() == machine_filter::FAVORITES;
}

void menu_select_game::get_selection(const ui_software_info *&software, const game_driver *&driver) const
{
	// the command rows' references are the small numbers up to their count
	const void *ref = m_remembered_item;
	// The selected row wins only if it is in range and refers to a real entry. On the separator or
	// a command row the remembered item stays, so the side panels keep showing the last system.
	if ((m_selected >= 0) && (std::size_t(m_selected) < m_items.size()) && (std::uintptr_t(m_items[m_selected].ref) > std::uintptr_t(m_command_items)))
		ref = m_items[m_selected].ref;
	if (m_showing_favorites)
	{
		// A favourite yields both results, a system only the driver; callers use a null software
		// to tell the modes apart.
		software = static_cast<const ui_software_info *>(ref);
		driver = software ? software->driver : nullptr;
	}
	else
	{
		software = nullptr;
		driver = static_cast<const game_driver *>(ref);
	}
}

void menu_select_game::change_info_pane(int step)
{
	const ui_software_info *software;
	const game_driver *driver;
	get_selection(software, driver);
	std::uint16_t *view;
	std::uint16_t total;
	if (software && (std::uintptr_t(software) > std::uintptr_t(m_command_items)))
	{
		// A favourite that stands for a system pages through the system's information, other
		// favourites through the software's, each with its own position and total.
		view = software->start_empty ? &ui_globals::curdats_view : &ui_globals::cur_sw_dats_view;
		total = software->start_empty ? ui_globals::curdats_total : ui_globals::cur_sw_dats_total;
	}
	else if (!software && driver && (std::uintptr_t(driver) > std::uintptr_t(m_command_items)))
	{
		view = &ui_globals::curdats_view;
		total = ui_globals::curdats_total;
	}
	else
	{
		return;
	}

	// Trims the step to the pages that exist: on page 2 of 5, counted from 0, a step of 4 becomes
	// 2 and ends on page 4, while a step of -3 becomes -2 and ends on page 0.
	if ((step < 0) && (-step > int(*view)))
		step = -int(*view);
	else if ((step > 0) && ((int(*view) + step) >= int(total)))
		step = int(total) - int(*view) - 1;
	if (step != 0)
	{
		*view = std::uint16_t(int(*view) + step);
		// A new page starts at its top; an unchanged page keeps its scroll position.
		m_info_top_line = 0;
	}
}

void menu_select_game::general_info(const game_driver *driver, std::string &buffer)
{
	const system_flags &flags = get_system_flags(*driver);
	const u32 system = flags.machine_flags;
	const u32 unemulated = flags.unemulated_features;
	const u32 imperfect = flags.imperfect_features;

	buffer = "#j2\n";
	buffer += util::string_format(TR("Romset\t%1$-.100s\n"), driver->name);
	buffer += util::string_format(TR("Year\t%1$s\n"), driver->year);
	buffer += util::string_format(TR("Manufacturer\t%1$-.100s\n"), driver->manufacturer);

	const int own = driver_list::find(driver->name);
	const int parent = (own >= 0) ? driver_list::find(driver_list::driver(std::size_t(own)).parent) : -1;
	// A parent missing from the driver list is reported here as no parent, whereas
	// listed_as_clone() draws such a system as a clone.
	if ((parent < 0) || (driver_list::driver(std::size_t(parent)).flags & machine_flags::IS_BIOS_ROOT))
		buffer += TR("Driver is Parent\t\n");
	else
		buffer += util::string_format(TR("Driver is Clone of\t%1$-.100s\n"), driver_list::driver(std::size_t(parent)).type.fullname());

	if (flags.has_analog)
		buffer += TR("Analog Controls\tYes\n");
	if (flags.has_keyboard)
		buffer += TR("Keyboard Inputs\tYes\n");

	// The first match wins, so a system that does not work is reported as such even if its
	// protection is also unemulated.
	if (system & machine_flags::NOT_WORKING)
		buffer += TR("Overall\tNOT WORKING\n");
	else if ((unemulated | imperfect) & device_feature::PROTECTION)
		buffer += TR("Overall\tUnemulated Protection\n");
	else
		buffer += TR("Overall\tWorking\n");

	// Ordered so that a missing feature outranks an imperfect one: unemulated palette together
	// with imperfect graphics shows "Wrong Colors".
	if (unemulated & device_feature::GRAPHICS)
		buffer += TR("Graphics\tUnimplemented\n");
	else if (unemulated & device_feature::PALETTE)
		buffer += TR("Graphics\tWrong Colors\n");
	else if (imperfect & device_feature::PALETTE)
		buffer += TR("Graphics\tImperfect Colors\n");
	else if (imperfect & device_feature::GRAPHICS)
		buffer += TR("Graphics\tImperfect\n");
	else
		buffer += TR("Graphics\tOK\n");

	if (system & machine_flags::NO_SOUND_HW)
		buffer += TR("Sound\tNone\n");
	else if (unemulated & device_feature::SOUND)
		buffer += TR("Sound\tUnimplemented\n");
	else if (imperfect & device_feature::SOUND)
		buffer += TR("Sound\tImperfect\n");
	else
		buffer += TR("Sound\tOK\n");

	// each line is a text of its own, so that it translates whole
	const struct { u32 feature; const char *unemulated; const char *imperfect; } feature_lines[] = {
		{ device_feature::CAPTURE, TR("Capture\tUnimplemented\n"), TR("Capture\tImperfect\n") },
		{ device_feature::CAMERA, TR("Camera\tUnimplemented\n"), TR("Camera\tImperfect\n") },
		{ device_feature::MICROPHONE, TR("Microphone\tUnimplemented\n"), TR("Microphone\tImperfect\n") },
		{ device_feature::CONTROLS, TR("Controls\tUnimplemented\n"), TR("Controls\tImperfect\n") },
		{ device_feature::KEYBOARD, TR("Keyboard\tUnimplemented\n"), TR("Keyboard\tImperfect\n") },
		{ device_feature::MOUSE, TR("Mouse\tUnimplemented\n"), TR("Mouse\tImperfect\n") },
		{ device_feature::MEDIA, TR("Media\tUnimplemented\n"), TR("Media\tImperfect\n") },
		{ device_feature::DISK, TR("Disk\tUnimplemented\n"), TR("Disk\tImperfect\n") },
		{ device_feature::PRINTER, TR("Printer\tUnimplemented\n"), TR("Printer\tImperfect\n") },
		{ device_feature::TAPE, TR("Mag. Tape\tUnimplemented\n"), TR("Mag. Tape\tImperfect\n") },
		{ device_feature::PUNCH, TR("Punch Tape\tUnimplemented\n"), TR("Punch Tape\tImperfect\n") },
		{ device_feature::DRUM, TR("Mag. Drum\tUnimplemented\n"), TR("Mag. Drum\tImperfect\n") },
		{ device_feature::ROM, TR("(EP)ROM\tUnimplemented\n"), TR("(EP)ROM\tImperfect\n") },
		{ device_feature::COMMS, TR("Communications\tUnimplemented\n"), TR("Communications\tImperfect\n") },
		{ device_feature::LAN, TR("LAN\tUnimplemented\n"), TR("LAN\tImperfect\n") },
		{ device_feature::WAN, TR("WAN\tUnimplemented\n"), TR("WAN\tImperfect\n") },
	};
	// A feature with neither bit set gets no line, and one with both is listed once, as
	// unimplemented.
	for (const auto &line : feature_lines)
	{
		if (unemulated & line.feature)
			buffer += line.unemulated;
		else if (imperfect & line.feature)
			buffer += line.imperfect;
	}

	if (unemulated & device_feature::TIMING)
		buffer += TR("Timing\tUnimplemented\n");
	else if (imperfect & device_feature::TIMING)
		buffer += TR("Timing\tImperfect\n");

	buffer += (system & machine_flags::MECHANICAL) ? TR("Mechanical Machine\tYes\n") : TR("Mechanical Machine\tNo\n");
	buffer += (system & machine_flags::REQUIRES_ARTWORK) ? TR("Requires Artwork\tYes\n") : TR("Requires Artwork\tNo\n");
	buffer += (system & machine_flags::CLICKABLE_ARTWORK) ? TR("Requires Clickable Artwork\tYes\n") : TR("Requires Clickable Artwork\tNo\n");
	// The flag is a negative one, so its Yes and No are the other way round from the lines about
	// it.
	buffer += (system & machine_flags::NO_COCKTAIL) ? TR("Support Cocktail\tNo\n") : TR("Support Cocktail\tYes\n");
	buffer += (system & machine_flags::IS_BIOS_ROOT) ? TR("Driver is BIOS\tYes\n") : TR("Driver is BIOS\tNo\n");
	buffer += (system & machine_flags::SUPPORTS_SAVE) ? TR("Support Save\tYes\n") : TR("Support Save\tNo\n");
	buffer += (system & machine_flags::SWAP_XY) ? TR("Screen Orientation\tVertical\n") : TR("Screen Orientation\tHorizontal\n");
	buffer += (requires_chd(*driver)) ? TR("Requires CHD\tYes\n") : TR("Requires CHD\tNo\n");

	// Auditing reads the system's media each time this text is made, so it is done only when the
	// option asks for it.
	if (ui().options().info_audit())
	{
		driver_enumerator enumerator(machine().options(), *driver);
		enumerator.next();
		media_auditor auditor(enumerator);
		const media_auditor::summary media = auditor.audit_media("R");
		const media_auditor::summary samples = auditor.audit_samples();
		// Relies on the order of the summary values: everything up to BEST_AVAILABLE counts as
		// good.
		if (media <= media_auditor::SUMMARY_BEST_AVAILABLE)
			buffer += TR("ROM Audit Result\tOK\n");
		else
			buffer += TR("ROM Audit Result\tBAD\n");
		if (samples == media_auditor::SUMMARY_NONE_NEEDED)
			buffer += TR("Samples Audit Result\tNone Needed\n");
		else if ((samples == media_auditor::SUMMARY_GOOD) || (samples == media_auditor::SUMMARY_BEST_AVAILABLE))
			buffer += TR("Samples Audit Result\tOK\n");
		else
			buffer += TR("Samples Audit Result\tBAD\n");
	}
	else
	{
		buffer += TR("ROM Audit \tDisabled\nSamples Audit \tDisabled\n");
	}
}

void menu_select_game::make_topbox_text(std::string &line0, std::string &line1, std::string &line2) const
{
	// the rows past the list are the separator, the command rows and the final row
	const int listed = int(items().size()) - 2 - m_command_items;
	const int bios = m_cache.bios_system_count();
	line0 = util::string_format(TR("%1$s %2$s ( %3$d / %4$d machines (%5$d BIOS) )"),
			emulator_info::get_appname(),
			emulator_info::get_bare_build_version(),
			(listed > 0) ? listed : 0,
			int(driver_list::total()) - 1,
			bios);

	if (m_showing_favorites)
	{
		line1.clear();
	}
	else
	{
		machine_filter_data &filter_data = m_cache.system_filter_data();
		const machine_filter *const filter = filter_data.get_current_filter();
		const char *const text = filter ? filter->filter_text() : nullptr;
		// Some filters have a text of their own, which goes before the search; without one, or
		// with no filter, just the search is shown.
		if (text)
			line1 = util::string_format(TR("%1$s: %2$s - Search: %3$s_"), filter->display_name(), text, m_search_text);
		else
			line1 = util::string_format(TR("Search: %1$s_"), m_search_text);
	}

	line2.clear();
}

std::string menu_select_game::make_driver_description(const game_driver &driver) const
{
	return util::string_format(TR("Romset: %1$-.100s"), driver.name);
}

std::string menu_select_game::make_software_description(const ui_software_info &software) const
{
	return util::string_format(TR("System: %1$-.100s"), software.driver->type.fullname());
}

std::string menu_select_game::make_error_text(bool summary, const media_auditor &auditor)
{
	std::ostringstream text;
	text << TR("The selected machine is missing one or more required ROM or CHD images. Please select a different machine.\n\n");
	// The summary is added only where the caller found bad media, since other failures have no
	// audit details to explain them.
	if (summary)
	{
		auditor.summarize(nullptr, &text);
		text << "\n";
	}
	text << TR("Press any key to continue.");
	return std::move(text).str();
}

} // namespace ui
