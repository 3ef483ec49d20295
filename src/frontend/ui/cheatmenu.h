// The cheat menu: the loaded cheats with their states, switched, stepped and
// applied by key, and two rows that return every cheat to its default state
// and reload the cheat files.
#ifndef VEXO_FRONTEND_UI_CHEATMENU_H
#define VEXO_FRONTEND_UI_CHEATMENU_H

#include "ui/menu.h"

namespace ui {

class menu_cheat : public menu
{
public:
	menu_cheat(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_CHEATMENU_H
