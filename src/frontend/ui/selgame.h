// The full system chooser. Until its menu exists, putting it on screen shows
// nothing, and the empty system runs until it is left. The simple chooser is
// in simplesel.h; the system list it will show is cached in syslist.h.
#ifndef VEXO_FRONTEND_UI_SELGAME_H
#define VEXO_FRONTEND_UI_SELGAME_H

class emu_options;
class render_container;
class ui_options;
class vexo_ui_manager;

namespace ui {

class menu_select_game
{
public:
	// the sorted system list, its filter lists and search keys, built once
	// per run on a thread of its own (ui/syslist.h)
	class persistent_data;

	static void force_game_select(vexo_ui_manager &ui, render_container &container) { (void)ui; (void)container; }

	// Sets every system's availability from the available-systems file
	// along "ui_path"; false, changing nothing, when there is no usable file.
	static bool load_available_machines(const ui_options &options);
	// Sets every system's availability from the entries of the "rompath"
	// folders and, unless "hide_romless" is on, from what needs no files of
	// its own.
	static void build_available_list(const emu_options &options, const ui_options &uioptions);
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SELGAME_H
