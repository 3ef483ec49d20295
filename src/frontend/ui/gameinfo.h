// Read-only views the main menu opens: the running system's information text
// and what each of its media devices holds.
#ifndef VEXO_FRONTEND_UI_GAMEINFO_H
#define VEXO_FRONTEND_UI_GAMEINFO_H

#include "ui/menu.h"

class device_image_interface;

namespace ui {

class menu_game_info : public menu
{
public:
	menu_game_info(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

class menu_image_info : public menu
{
public:
	menu_image_info(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	void image_info(device_image_interface *image);
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_GAMEINFO_H
