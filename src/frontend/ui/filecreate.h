// The menus that serve the creation of a new image: the new file's name,
// which must carry an extension, the question whether an existing file may
// be overwritten, and the format a new or copied floppy image is written in.
#ifndef VEXO_FRONTEND_UI_FILECREATE_H
#define VEXO_FRONTEND_UI_FILECREATE_H

#include "ui/menu.h"

#include <string>

class device_image_interface;
class floppy_image_format_t;

namespace ui {

class menu_confirm_save_as : public menu
{
public:
	menu_confirm_save_as(vexo_ui_manager &mui, render_container &container, bool *yes);
	~menu_confirm_save_as() override;

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	bool *const m_yes;
};

class menu_file_create : public menu
{
public:
	menu_file_create(vexo_ui_manager &mui, render_container &container, device_image_interface *image,
			std::string &current_directory, std::string &current_file, bool &ok);
	~menu_file_create() override;

	const std::string &new_name() const { return m_filename; }

	// a name is taken when it has a "." that is not its last character
	static bool has_extension(const std::string &name);

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	bool &m_ok;
	device_image_interface *const m_image;
	std::string &m_current_directory;
	std::string &m_current_file;
	std::string m_filename;
	bool m_name_selected = true;   // the name row shows the typing marker
};

// answers the index of the chosen format; the first matching_count formats
// match the new name's extension and come before a separator
class menu_select_format : public menu
{
public:
	menu_select_format(vexo_ui_manager &mui, render_container &container, floppy_image_format_t **formats,
			int matching_count, int total_count, int *result);
	~menu_select_format() override;

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	floppy_image_format_t **const m_formats;
	const int m_matching_count;
	const int m_total_count;
	int *const m_result;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_FILECREATE_H
