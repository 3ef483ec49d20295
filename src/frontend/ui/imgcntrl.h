// The controller that mounts, creates or unmounts the medium of one image
// device: it draws nothing itself, and steps once a frame while it is the
// top menu, pushing one child menu at a time (file selector, software lists,
// part choice, new name, overwrite question) and reading the child's answer
// when it is on top again.
#ifndef VEXO_FRONTEND_UI_IMGCNTRL_H
#define VEXO_FRONTEND_UI_IMGCNTRL_H

#include "ui/filesel.h"
#include "ui/menu.h"
#include "ui/swlist.h"

#include <string>

class device_image_interface;
class software_info;
class software_list_device;
class software_part;

namespace ui {

class menu_control_device_image : public menu
{
public:
	menu_control_device_image(vexo_ui_manager &mui, render_container &container, device_image_interface &image);
	~menu_control_device_image() override;

	// the steps; the floppy controller goes on from 12
	enum
	{
		OPEN_FILE_SELECTOR = 0,
		OPEN_OTHER_PART_CHOICE,
		OPEN_LIST_CHOICE,
		FIND_SOFTWARE_ITEM,
		AWAIT_PART_CHOICE,
		AWAIT_OTHER_PART_CHOICE,
		AWAIT_FILE_SELECTOR,
		TEST_NEW_IMAGE,
		AWAIT_OVERWRITE_ANSWER,
		AWAIT_NEW_IMAGE_NAME,
		CREATE_NEW_IMAGE,
		OPEN_SOFTWARE_LIST
	};

	int state() const { return m_state; }
	const std::string &current_directory() const { return m_current_directory; }
	const std::string &current_file() const { return m_current_file; }

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

	// after a file was chosen: mounts it and closes
	virtual void hook_load(const std::string &filename);

	device_image_interface &m_image;
	int m_state;
	int m_submenu_result;
	std::string m_current_directory;
	std::string m_current_file;
	bool m_create_ok;
	bool m_create_confirmed;

private:
	void test_create(bool &can_create, bool &need_confirm);
	void load_software_part();

	software_list_device *m_software_list;
	const software_info *m_software_item;
	const software_part *m_software_part;
	std::string m_software_item_name;
	menu_file_selector::result m_file_selector_result = menu_file_selector::result::NO_CHOICE;
	menu_software_parts::result m_parts_result = menu_software_parts::result::NO_CHOICE;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_IMGCNTRL_H
