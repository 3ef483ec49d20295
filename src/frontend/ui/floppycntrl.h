// The image controller of a floppy drive: a chosen file is identified and
// opened read-only, read-write, or read and written on into another image;
// a new image is written in a format the user picks, those matching the new
// name's extension listed first.
#ifndef VEXO_FRONTEND_UI_FLOPPYCNTRL_H
#define VEXO_FRONTEND_UI_FLOPPYCNTRL_H

#include "ui/filesel.h"
#include "ui/imgcntrl.h"

#include <memory>
#include <string>

class floppy_image_device;
class floppy_image_format_t;

namespace ui {

class menu_control_floppy_image : public menu_control_device_image
{
public:
	// the image must be a floppy drive
	menu_control_floppy_image(vexo_ui_manager &mui, render_container &container, device_image_interface &image);
	~menu_control_floppy_image() override;

	enum
	{
		AWAIT_FORMAT_CHOICE = 12,
		AWAIT_ACCESS_MODE = 14
	};

protected:
	void handle() override;
	void hook_load(const std::string &filename) override;

private:
	void do_load_create();

	floppy_image_device &m_drive;
	std::unique_ptr<floppy_image_format_t *[]> m_write_formats;
	floppy_image_format_t *m_read_format;
	floppy_image_format_t *m_write_format;
	std::string m_source_path;
	std::string m_target_path;
	menu_select_rw::result m_rw_result = menu_select_rw::result::NO_CHOICE;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_FLOPPYCNTRL_H
