// The file selector of the media menus: the special actions, the host's
// volumes and the current folder (a host folder or one inside a ZIP or 7-Zip
// archive), browsed by selecting folders or clicking the path above the list,
// with type-to-search; and the access-mode choice shown after a floppy image
// was chosen.
#ifndef VEXO_FRONTEND_UI_FILESEL_H
#define VEXO_FRONTEND_UI_FILESEL_H

#include "ui/menu.h"

#include "osdfile.h"

#include <string>
#include <vector>

class device_image_interface;

namespace ui {

class menu_file_selector : public menu
{
public:
	enum class result : int
	{
		NO_CHOICE = -1,
		EMPTY_SLOT = 0x1000,
		SOFTWARE_LIST,
		CREATE_IMAGE,
		FILE_CHOSEN
	};

	enum class file_selector_entry_type : int
	{
		ENTRY_EMPTY_SLOT = 0,
		ENTRY_CREATE,
		ENTRY_SOFTWARE_LIST,
		ENTRY_DRIVE,
		ENTRY_DIRECTORY,
		ENTRY_FILE
	};

	struct file_selector_entry
	{
		file_selector_entry_type type = file_selector_entry_type::ENTRY_EMPTY_SLOT;
		std::string name;
		std::string full_path;
	};

	menu_file_selector(vexo_ui_manager &mui, render_container &container, device_image_interface *image,
			std::string &current_directory, std::string &current_file, bool has_empty, bool has_softlist, bool has_create,
			result &result);
	~menu_file_selector() override;

	const std::vector<file_selector_entry> &entries() const { return m_entries; }
	const std::string &search_text() const { return m_search_text; }
	const std::string &hover_directory() const { return m_hover_directory; }

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	bool custom_mouse_down() override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	file_selector_entry &append_entry(file_selector_entry_type type, const std::string &name, const std::string &full_path);
	file_selector_entry &append_entry(file_selector_entry_type type, std::string &&name, std::string &&full_path);
	file_selector_entry *append_dirent_entry(const osd::directory::entry *dirent);
	void append_entry_menu_item(const file_selector_entry *entry);
	void select_item(const file_selector_entry &entry);
	void type_search_char(char32_t ch);

	device_image_interface *const m_image;
	std::string &m_current_directory;
	std::string &m_current_file;
	const bool m_offer_empty;
	const bool m_offer_software_list;
	const bool m_offer_create;
	result &m_result;
	std::vector<file_selector_entry> m_entries;
	std::string m_hover_directory;
	std::string m_search_text;
};

// the access mode of a floppy image file: read only, read-write (when it can
// be written in place), or read it and write to another image or a diff
class menu_select_rw : public menu
{
public:
	enum class result : int
	{
		NO_CHOICE = -1,
		READ_ONLY = 0x3000,
		READ_WRITE,
		WRITE_OTHER_IMAGE,
		WRITE_DIFF
	};

	menu_select_rw(vexo_ui_manager &mui, render_container &container, bool offer_read_write, result &result);
	~menu_select_rw() override;

	static void *itemref_from_result(result value);
	static result result_from_itemref(void *itemref);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	const bool m_offer_read_write;
	result &m_result;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_FILESEL_H
