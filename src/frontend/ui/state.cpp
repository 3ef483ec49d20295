/*
 * Offers slots from a list or by key press and passes the chosen name to process_file, where the
 * load and save menus differ. populate reads the state directory into m_file_entries, whose
 * elements serve as the rows' references, and on its first run decides whether to pause the
 * machine. handle takes a selected row first and otherwise polls the keyboard and joysticks; both
 * ways lead to slot_selected, which processes the name, remembers it and closes the menu. The
 * destructor resumes the machine unless m_was_paused is set.
 */
#include "ui/state.h"

#include "ui/ui.h"

#include "language.h"

#include "emucore.h"
#include "input/input.h"
#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/machine.h"

#include "corefile.h"
#include "corestr.h"
#include "osdfile.h"
#include "strformat.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace ui {

namespace {

constexpr int SLOT_JOYSTICKS = 5;

// the one-character slot of a letter or digit key
std::string keyboard_input_item_name(input_item_id itemid)
{
	if ((itemid >= ITEM_ID_A) && (itemid <= ITEM_ID_Z))
		return std::string(1, char('a' + (itemid - ITEM_ID_A)));
	if ((itemid >= ITEM_ID_0) && (itemid <= ITEM_ID_9))
		return std::string(1, char('0' + (itemid - ITEM_ID_0)));
	// populate and poll_inputs run from ITEM_ID_A to ITEM_ID_9, so they need the digits to follow
	// the letters directly; an id between or outside the two ranges throws.
	throw emu_fatalerror("keyboard_input_item_name: no slot for item %d\n", int(itemid));
}

constexpr input_code keyboard_code(input_item_id itemid)
{
	return input_code(DEVICE_CLASS_KEYBOARD, 0, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, itemid);
}

// the host's lower-cased name of a key of keyboard 0, and its slot
std::pair<std::string, std::string> code_item_pair(running_machine &machine, input_item_id itemid)
{
	std::string name = machine.input().code_name(keyboard_code(itemid));
	strmakelower(name);
	return { std::move(name), keyboard_input_item_name(itemid) };
}

} // anonymous namespace

// One value for both menus, so a slot just saved is preselected in the load menu if its file is
// listed.
std::string menu_load_save_state_base::s_last_file_selected;

menu_load_save_state_base::menu_load_save_state_base(vexo_ui_manager &mui, render_container &container, const char *header, const char *footer, bool must_exist)
	: menu(mui, container)
	, m_header(header)
	, m_footer(footer)
	, m_must_exist(must_exist)
{
}

menu_load_save_state_base::~menu_load_save_state_base()
{
	if (!m_was_paused)
		machine().resume();
}

void menu_load_save_state_base::populate(float &customtop, float &custombottom)
{
	if (m_key_name_to_slot.empty())
	{
		for (int itemid = ITEM_ID_A; itemid <= ITEM_ID_9; ++itemid)
			m_key_name_to_slot.insert(code_item_pair(machine(), input_item_id(itemid)));
	}

	// the slots that have a file, newest first
	m_file_entries.clear();
	// Pointers to the entries stay valid while the map grows, since a std::map does not move its
	// elements.
	std::vector<const file_entry *> listed;
	if (osd::directory::ptr dir = osd::directory::open(state_directory()))
	{
		while (const osd::directory::entry *const entry = dir->read())
		{
			const std::string name(entry->name);
			if ((name.size() < 4) || (core_strnicmp(name.c_str() + name.size() - 4, ".sta", 4) != 0))
				continue;
			std::string file_name = core_filename_extract_base(name, true);
			std::string visible_name = get_visible_name(file_name);
			// When two files give the same slot name, the first one read is kept and gets the only
			// row.
			const auto [where, added] = m_file_entries.emplace(file_name, file_entry{ file_name, std::move(visible_name), entry->last_modified });
			if (added)
				listed.push_back(&where->second);
		}
	}
	std::sort(listed.begin(), listed.end(), [] (const file_entry *a, const file_entry *b) { return a->last_modified > b->last_modified; });

	for (const file_entry *entry : listed)
	{
		const std::time_t when = std::chrono::system_clock::to_time_t(entry->last_modified);
		char timetext[128] = "";
		// localtime returns null for a time it cannot convert; the row then ends with an empty
		// time.
		if (const std::tm *const local = std::localtime(&when))
			std::strftime(timetext, sizeof(timetext), "%c", local);
		item_append(util::string_format("%s: %s", entry->visible_name, timetext), std::string(), 0, itemref_from_file_entry(*entry));
		if (entry->file_name == s_last_file_selected)
			set_selection(itemref_from_file_entry(*entry));
	}

	customtop = custombottom = ui().get_line_height() + (3.0f * ui().box_tb_border());

	// Decided once: a later populate would find the machine paused by this very menu and set
	// m_was_paused, and the machine would then not be resumed. A machine neither paused nor
	// RUNNING also sets it, so the destructor leaves it alone.
	if (!m_pause_decided)
	{
		if (machine().paused())
			m_was_paused = true;
		else if (machine().phase() == machine_phase::RUNNING)
		{
			m_was_paused = false;
			machine().pause();
		}
		else
			m_was_paused = true;
		m_pause_decided = true;
	}
}

void menu_load_save_state_base::handle()
{
	const event *const ev = process(0);
	if (ev && (ev->iptkey == IPT_UI_SELECT) && ev->itemref)
	{
		// The name is copied, as slot_selected moves its argument away and the entry must stay
		// intact.
		slot_selected(std::string(file_entry_from_itemref(ev->itemref).file_name));
		return;
	}
	std::string name = poll_inputs();
	if (!name.empty())
		try_select_slot(std::move(name));
}

std::string menu_load_save_state_base::state_directory() const
{
	running_machine &m = machine();
	return util::string_format("%s%s%s", m.options().state_directory(), "/", m.get_statename(m.options().state_name()));
}

std::string menu_load_save_state_base::poll_inputs()
{
	input_manager &input = machine().input();
	for (int itemid = ITEM_ID_A; itemid <= ITEM_ID_9; ++itemid)
		if (input.code_pressed_once(keyboard_code(input_item_id(itemid))))
			return keyboard_input_item_name(input_item_id(itemid));
	for (int joystick = 0; joystick < SLOT_JOYSTICKS; ++joystick)
		for (int button = ITEM_ID_BUTTON1; button <= ITEM_ID_BUTTON32; ++button)
		{
			const input_code code(DEVICE_CLASS_JOYSTICK, joystick, ITEM_CLASS_SWITCH, ITEM_MODIFIER_NONE, input_item_id(button));
			// Joysticks count from 0 and buttons from 1: the third button of joystick 1 gives
			// "joy1-3".
			if (input.code_pressed_once(code))
				return util::string_format("joy%i-%i", joystick, button - ITEM_ID_BUTTON1 + 1);
		}
	return std::string();
}

std::string menu_load_save_state_base::get_visible_name(const std::string &file_name) const
{
	// Names such as "joy0-1" are longer than one character and are shown unchanged.
	if (file_name.size() == 1)
	{
		const auto found = m_key_name_to_slot.find(file_name);
		if (found != m_key_name_to_slot.end())
			return found->second;
	}
	return file_name;
}

void menu_load_save_state_base::try_select_slot(std::string &&name)
{
	// Loading needs a slot seen at the last directory reading; a key for another one does nothing
	// and the menu stays open. Saving takes any name polled.
	if (!m_must_exist || is_present(name))
		slot_selected(std::move(name));
}

void menu_load_save_state_base::slot_selected(std::string &&name)
{
	process_file(std::string(name));
	s_last_file_selected = std::move(name);
	stack_pop();
}

void menu_load_save_state_base::custom_render(void *, float top, float bottom, float x1, float y1, float x2, float y2)
{
	extra_text_render(top, bottom, x1, y1, x2, y2, m_header, m_footer);
}

menu_load_state::menu_load_state(vexo_ui_manager &mui, render_container &container)
	: menu_load_save_state_base(mui, container, TR("Load State"), TR("Select position to load from"), true)
{
}

void menu_load_state::process_file(std::string &&file_name)
{
	// Gets the bare slot name, without directory or extension.
	machine().schedule_load(std::move(file_name));
}

menu_save_state::menu_save_state(vexo_ui_manager &mui, render_container &container)
	: menu_load_save_state_base(mui, container, TR("Save State"), TR("Select position to save to"), false)
{
}

void menu_save_state::process_file(std::string &&file_name)
{
	machine().schedule_save(std::move(file_name));
}

} // namespace ui
