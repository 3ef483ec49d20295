/*
 * Runs the dialogue for one image device as a state machine: m_state names the next step and
 * handle() carries it out. A step that pushes a child menu gives it members of this class to write
 * its answer into, sets the state that will read that answer and returns. Steps with nothing to
 * ask often go on at once by calling handle() again. The paths end in stack_pop(), after a load,
 * an unload, an attempt to create or a cancelled choice. The constructor picks the first step: the
 * part choice when the device already holds a software item, else the file selector.
 */
#include "ui/imgcntrl.h"

#include "ui/filecreate.h"
#include "ui/ui.h"

#include "audit.h"
#include "language.h"

#include "device/diimage.h"
#include "emucore.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "media/softlist.h"
#include "media/softlist_dev.h"

#include "osdfile.h"
#include "strformat.h"
#include "zippath.h"

#include <filesystem>
#include <system_error>

namespace ui {

menu_control_device_image::menu_control_device_image(vexo_ui_manager &mui, render_container &container, device_image_interface &image)
	: menu(mui, container)
	, m_image(image)
	, m_state(OPEN_FILE_SELECTOR)
	, m_submenu_result(-1)
	, m_create_ok(false)
	, m_create_confirmed(false)
	, m_software_list(nullptr)
	, m_software_item(nullptr)
	, m_software_part(nullptr)
{
	const char *const list_name = m_image.software_list_name();
	if (list_name && *list_name)
		m_software_list = software_list_device::find_by_name(machine().config(), list_name);
	m_software_part = m_image.software_part_ptr();
	m_software_item = m_image.software_entry();

	// With a software item mounted the constructor returns early, so m_current_file stays empty
	// and the folder is not tried for listing.
	if (m_software_item)
	{
		m_state = OPEN_OTHER_PART_CHOICE;
		m_current_directory = m_image.working_directory();
		return;
	}

	m_state = OPEN_FILE_SELECTOR;
	if (m_image.exists())
	{
		m_current_file = m_image.filename();
		util::zippath_parent(m_current_directory, m_current_file);
	}
	else
	{
		m_current_directory = m_image.working_directory();
	}

	// a folder that cannot be listed gives the process's own
	util::zippath_directory::ptr directory;
	// Opening is only a test here: the directory object is dropped when the constructor ends.
	if (util::zippath_directory::open(m_current_directory, directory) != osd_file::error::NONE)
	{
		// If even the current folder yields no full path, m_current_directory keeps the value that
		// could not be listed.
		std::string here;
		if (osd_get_full_path(here, ".") == osd_file::error::NONE)
			m_current_directory = std::move(here);
	}
}

menu_control_device_image::~menu_control_device_image() = default;

void menu_control_device_image::populate(float &, float &)
{
}

void menu_control_device_image::hook_load(const std::string &name)
{
	m_image.load(name);
	stack_pop();
}

// Looks at what already stands at the chosen path and sets both flags in every case: an unused
// name can be created at once, a regular file needs the user's consent, and a folder or anything
// else is refused with a message. TEST_NEW_IMAGE acts on the flags.
void menu_control_device_image::test_create(bool &can_create, bool &need_confirm)
{
	const std::string path = util::zippath_combine(m_current_directory, m_current_file);
	const std::unique_ptr<osd::directory::entry> entry = osd_stat(path);
	auto kind = entry ? entry->type : osd::directory::entry::entry_type::NONE;
	// the host layer reports FIFOs, sockets and devices as files
	std::error_code err;
	// With the error_code overload a failed query throws nothing and answers false, so a path that
	// cannot be examined is refused like a special file.
	if ((kind == osd::directory::entry::entry_type::FILE) && !std::filesystem::is_regular_file(path, err))
		kind = osd::directory::entry::entry_type::OTHER;
	switch (kind)
	{
	case osd::directory::entry::entry_type::NONE:
		can_create = true;
		need_confirm = false;
		break;
	case osd::directory::entry::entry_type::FILE:
		can_create = true;
		need_confirm = true;
		break;
	case osd::directory::entry::entry_type::DIR:
		ui().popup_time_string(5, TR("Cannot save over directory"));
		can_create = false;
		need_confirm = false;
		break;
	default:
		// a FIFO, socket or device is no place for an image either; the run
		// goes on and the user picks another name
		ui().popup_time_string(5, TR("Cannot save over special file"));
		can_create = false;
		need_confirm = false;
		break;
	}
}

// Needs the list, item and part members set, as all three are dereferenced. The device gets the
// name as list:item:part, so list "lista", item "gamex" and part "flop1" give "lista:gamex:flop1".
// The audit comes first, and a bad result mounts nothing.
void menu_control_device_image::load_software_part()
{
	const std::string name = util::string_format("%s:%s:%s", m_software_list->list_name(), m_software_item->short_name(), m_software_part->name());

	// The enumerator starts before its first match, so next() must run before the auditor uses the
	// current driver.
	driver_enumerator drivlist(machine().options(), machine().options().system_name());
	drivlist.next();
	media_auditor auditor(drivlist);
	const media_auditor::summary summary = auditor.audit_software(*m_software_list, *m_software_item, "R");
	// The summary values are compared by their order: those up to SUMMARY_BEST_AVAILABLE let the
	// load go on, those above it lead back to the software list.
	if (summary > media_auditor::SUMMARY_BEST_AVAILABLE)
	{
		machine().popmessage(TR("The software selected is missing one or more required ROM or CHD images. Please select a different one."));
		m_state = OPEN_SOFTWARE_LIST;
		return;
	}
	m_image.load_software(name);
	stack_pop();
}

// Where a branch calls handle() again, the nesting stays short, because each such chain ends at a
// step that pushes a menu or pops this one.
void menu_control_device_image::handle()
{
	switch (m_state)
	{
	case OPEN_FILE_SELECTOR:
		m_submenu_result = -1;
		// Reset before the push, so that a selector closed without an answer leaves NO_CHOICE,
		// which the awaiting step takes as a cancel.
		m_file_selector_result = menu_file_selector::result::NO_CHOICE;
		stack_push<menu_file_selector>(ui(), container(), &m_image, m_current_directory, m_current_file,
				true, m_image.image_interface() != nullptr, m_image.is_creatable(), m_file_selector_result);
		m_state = AWAIT_FILE_SELECTOR;
		break;

	case OPEN_OTHER_PART_CHOICE:
		m_submenu_result = -1;
		m_parts_result = menu_software_parts::result::NO_CHOICE;
		stack_push<menu_software_parts>(ui(), container(), m_software_item, m_software_part->interface().c_str(), &m_software_part, true, m_parts_result);
		m_state = AWAIT_OTHER_PART_CHOICE;
		break;

	case OPEN_LIST_CHOICE:
		// Cleared so that the next step can tell a cancelled choice, still null, from a chosen
		// list.
		m_software_list = nullptr;
		stack_push<menu_software>(ui(), container(), m_image.image_interface(), &m_software_list);
		m_state = OPEN_SOFTWARE_LIST;
		break;

	case OPEN_SOFTWARE_LIST:
		if (!m_software_list)
		{
			stack_pop();
			break;
		}
		m_software_item_name.clear();
		{
			auto list = std::make_unique<menu_software_list>(ui(), container(), m_software_list, m_image.image_interface(), m_software_item_name);
			list->set_special_main_menu(true);
			menu::stack_push(std::move(list));
		}
		m_state = FIND_SOFTWARE_ITEM;
		break;

	case FIND_SOFTWARE_ITEM:
		// A name the list does not hold gives null and leads back to the choice of list.
		m_software_item = m_software_list->find(m_software_item_name);
		if (!m_software_item)
		{
			m_state = OPEN_LIST_CHOICE;
		}
		else if (m_software_item->has_multiple_parts(m_image.image_interface()))
		{
			m_submenu_result = -1;
			m_parts_result = menu_software_parts::result::NO_CHOICE;
			m_software_part = nullptr;
			stack_push<menu_software_parts>(ui(), container(), m_software_item, m_image.image_interface(), &m_software_part, false, m_parts_result);
			m_state = AWAIT_PART_CHOICE;
		}
		else
		{
			// Only the interface narrows the search here. Without a fitting part the user returns
			// to the choice of list, since load_software_part() cannot work with a null part.
			m_software_part = m_software_item->find_part(std::string(), m_image.image_interface());
			if (m_software_part)
				load_software_part();
			else
				m_state = OPEN_LIST_CHOICE;
		}
		break;

	case AWAIT_PART_CHOICE:
		m_submenu_result = int(m_parts_result);
		if (m_parts_result == menu_software_parts::result::PART_CHOSEN)
			load_software_part();
		else
			m_state = OPEN_SOFTWARE_LIST;
		break;

	case AWAIT_OTHER_PART_CHOICE:
		m_submenu_result = int(m_parts_result);
		switch (m_parts_result)
		{
		case menu_software_parts::result::EMPTY_SLOT:
			m_image.unload();
			stack_pop();
			break;
		case menu_software_parts::result::FILE_MANAGER:
			m_state = OPEN_FILE_SELECTOR;
			handle();
			break;
		case menu_software_parts::result::SOFTWARE_LIST:
			m_state = OPEN_LIST_CHOICE;
			handle();
			break;
		case menu_software_parts::result::PART_CHOSEN:
			load_software_part();
			break;
		case menu_software_parts::result::NO_CHOICE:
			stack_pop();
			break;
		}
		break;

	case AWAIT_FILE_SELECTOR:
		m_submenu_result = int(m_file_selector_result);
		switch (m_file_selector_result)
		{
		case menu_file_selector::result::EMPTY_SLOT:
			m_image.unload();
			stack_pop();
			break;
		case menu_file_selector::result::SOFTWARE_LIST:
			m_state = OPEN_LIST_CHOICE;
			handle();
			break;
		case menu_file_selector::result::CREATE_IMAGE:
			stack_push<menu_file_create>(ui(), container(), &m_image, m_current_directory, m_current_file, m_create_ok);
			m_state = AWAIT_NEW_IMAGE_NAME;
			break;
		case menu_file_selector::result::FILE_CHOSEN:
			hook_load(m_current_file);
			break;
		default:
			stack_pop();
			break;
		}
		break;

	case AWAIT_NEW_IMAGE_NAME:
		// Without a new name the user is back at the file selector; with one, the test runs within
		// this same call.
		m_state = m_create_ok ? TEST_NEW_IMAGE : OPEN_FILE_SELECTOR;
		handle();
		break;

	case TEST_NEW_IMAGE:
		{
			bool can_create = false;
			bool need_confirm = false;
			test_create(can_create, need_confirm);
			if (!can_create)
			{
				m_state = OPEN_FILE_SELECTOR;
				handle();
			}
			else if (need_confirm)
			{
				stack_push<menu_confirm_save_as>(ui(), container(), &m_create_confirmed);
				m_state = AWAIT_OVERWRITE_ANSWER;
			}
			else
			{
				m_state = CREATE_NEW_IMAGE;
				handle();
			}
		}
		break;

	case AWAIT_OVERWRITE_ANSWER:
		// Refusing to overwrite leads back to the file selector, not out of the menu.
		m_state = m_create_confirmed ? CREATE_NEW_IMAGE : OPEN_FILE_SELECTOR;
		handle();
		break;

	case CREATE_NEW_IMAGE:
		{
			const std::string path = util::zippath_combine(m_current_directory, m_current_file);
			// A failed create is reported and the menu closes all the same. The error text is
			// passed as an argument, so a percent sign in it is not read as a format.
			if (m_image.create(path, nullptr, nullptr) != image_init_result::PASS)
			{
				const char *const format = "Error: %s";   // shown untranslated
				machine().popmessage(format, m_image.error());
			}
			stack_pop();
		}
		break;

	default:
		break;
	}
}

} // namespace ui
