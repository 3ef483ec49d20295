// The main menu of a running system: one row for each facility the system
// has, the favourites toggle, the about box and the way back to system
// selection. Rows whose menus are not built yet are listed but do nothing.
#ifndef VEXO_FRONTEND_UI_MAINMENU_H
#define VEXO_FRONTEND_UI_MAINMENU_H

#include "ui/menu.h"

namespace ui {

class menu_main : public menu
{
public:
	menu_main(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_MAINMENU_H
