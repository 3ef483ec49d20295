// The main menu of a running system. It holds only its trailing row so far;
// the machine menus come with their own issue.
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
