// The full system chooser. Its texts (the general information page, the top
// box, the bottom box's descriptions and the missing-media text), its
// selection and its information view steps are built; its rows, keys and
// saved state are not yet, so the menu cannot be made yet:
// putting it on screen shows nothing, and the empty system runs until it is
// left. The simple chooser is in simplesel.h; the system list it will show
// is cached in syslist.h.
#ifndef VEXO_FRONTEND_UI_SELGAME_H
#define VEXO_FRONTEND_UI_SELGAME_H

#include "ui/selmenu.h"

#include <string>

class emu_options;
class media_auditor;
class render_container;
class ui_options;
class vexo_ui_manager;
struct game_driver;

namespace ui {

class menu_select_game : public menu_select_launch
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

	// the text shown when a system's media are missing; the auditor's
	// report of each file goes between its sentences when asked for
	static std::string make_error_text(bool summary, const media_auditor &auditor);

protected:
	menu_select_game(vexo_ui_manager &mui, render_container &container);

	// typed characters search, except over the favourites
	bool accept_search() const override { return !isfavorite(); }
	// whether the favourites filter is current
	bool isfavorite() const;

	// the selected system or favourite, else the one remembered
	void get_selection(const ui_software_info *&software, const game_driver *&driver) const override;
	// moves the information view of the selection by step, within its views
	void change_info_pane(int step);

	void general_info(const game_driver *driver, std::string &buffer) override;
	void make_topbox_text(std::string &line0, std::string &line1, std::string &line2) const override;
	std::string make_driver_description(const game_driver &driver) const override;
	std::string make_software_description(const ui_software_info &software) const override;

	persistent_data &m_cache;
	bool m_showing_favorites = false;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SELGAME_H
