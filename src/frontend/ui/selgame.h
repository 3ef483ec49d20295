// The full system chooser. Until its menu exists, putting it on screen shows
// nothing, and the empty system runs until it is left. The simple chooser is
// in simplesel.h.
#ifndef VEXO_FRONTEND_UI_SELGAME_H
#define VEXO_FRONTEND_UI_SELGAME_H

class render_container;
class vexo_ui_manager;

namespace ui {

class menu_select_game
{
public:
	static void force_game_select(vexo_ui_manager &ui, render_container &container) { (void)ui; (void)container; }
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SELGAME_H
