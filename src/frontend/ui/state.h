// The save-state slot menus: a slot is named by the key or joystick button
// the user presses, and the slots that already have a file are listed
// newest first. The machine stays paused while one is open.
#ifndef VEXO_FRONTEND_UI_STATE_H
#define VEXO_FRONTEND_UI_STATE_H

#include "ui/menu.h"

#include <chrono>
#include <map>
#include <string>

namespace ui {

class menu_load_save_state_base : public menu
{
public:
	~menu_load_save_state_base() override;

	// the slot chosen last lives for the process; the tests start afresh
	static void reset_last_file_selected() { s_last_file_selected.clear(); }

protected:
	menu_load_save_state_base(vexo_ui_manager &mui, render_container &container, const char *header, const char *footer, bool must_exist);

	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
	virtual void process_file(std::string &&file_name) = 0;

private:
	struct file_entry
	{
		std::string file_name;      // the slot: the file's name without ".sta"
		std::string visible_name;
		std::chrono::system_clock::time_point last_modified;
	};

	std::string state_directory() const;
	std::string poll_inputs();
	std::string get_visible_name(const std::string &file_name) const;
	bool is_present(const std::string &file_name) const { return m_file_entries.find(file_name) != m_file_entries.end(); }
	void try_select_slot(std::string &&name);
	void slot_selected(std::string &&name);
	static void *itemref_from_file_entry(const file_entry &entry) { return const_cast<file_entry *>(&entry); }
	static const file_entry &file_entry_from_itemref(void *itemref) { return *static_cast<const file_entry *>(itemref); }

	static std::string s_last_file_selected;

	std::map<std::string, file_entry> m_file_entries;
	std::map<std::string, std::string> m_key_name_to_slot;
	const char *const m_header;
	const char *const m_footer;
	const bool m_must_exist;
	bool m_pause_decided = false;
	bool m_was_paused = false;
};

class menu_load_state : public menu_load_save_state_base
{
public:
	menu_load_state(vexo_ui_manager &mui, render_container &container);

protected:
	void process_file(std::string &&file_name) override;
};

class menu_save_state : public menu_load_save_state_base
{
public:
	menu_save_state(vexo_ui_manager &mui, render_container &container);

protected:
	void process_file(std::string &&file_name) override;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_STATE_H
