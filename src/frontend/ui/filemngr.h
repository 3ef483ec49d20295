// The file manager: the image devices the user may load, with the medium
// each holds, under a heading per owning device; choosing one opens its
// control menu. Forced at start-up when mandatory media are missing, it sits
// on the quit menu, so that leaving it ends the run.
#ifndef VEXO_FRONTEND_UI_FILEMNGR_H
#define VEXO_FRONTEND_UI_FILEMNGR_H

#include "ui/menu.h"

#include <string>

class device_image_interface;

namespace ui {

class menu_file_manager : public menu
{
public:
	menu_file_manager(vexo_ui_manager &mui, render_container &container, const char *warnings);
	~menu_file_manager() override;

	static void force_file_manager(vexo_ui_manager &mui, render_container &container, const char *warnings);

	// the two texts of one device's row
	void fill_image_line(device_image_interface *img, std::string &instance, std::string &filename);

	device_image_interface *last_chosen_image() const { return m_selected_device; }

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	std::string m_warnings;
	device_image_interface *m_selected_device = nullptr;
	bool m_image_chosen = false;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_FILEMNGR_H
