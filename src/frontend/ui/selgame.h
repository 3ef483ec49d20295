// The full system chooser: every system of the driver list, or the
// favourites, through the current filter or ranked against a typed search,
// with the command rows below when it is the chooser over the empty system.
// Choosing a system audits its set and opens its software chooser, its BIOS
// choice or runs it next. The filter, the right panel, the side panels and
// the last system are kept in "ui.ini" from one chooser to the next. The
// simple chooser is in simplesel.h; the system list is cached in syslist.h.
#ifndef VEXO_FRONTEND_UI_SELGAME_H
#define VEXO_FRONTEND_UI_SELGAME_H

#include "ui/selmenu.h"

#include "lrucache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class emu_options;
class media_auditor;
class render_container;
class ui_options;
class vexo_ui_manager;
struct game_driver;
struct ui_system_info;

namespace ui {

class menu_select_game : public menu_select_launch
{
public:
	// the sorted system list, its filter lists and search keys, built once
	// per run on a thread of its own (ui/syslist.h)
	class persistent_data;

	// the references of the command rows
	enum : std::uintptr_t { CONF_OPTS = 1, CONF_MACHINE = 2, CONF_PLUGINS = 3 };

	menu_select_game(vexo_ui_manager &mui, render_container &container);
	// keeps the filter, the panels and the last system in "ui.ini"
	~menu_select_game() noexcept override;

	// the chooser over the empty system, leaving it quits the program
	static void force_game_select(vexo_ui_manager &mui, render_container &container);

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

	// the systems listed, in display order
	const std::vector<std::reference_wrapper<const ui_system_info> > &shown_systems() const { return m_shown_systems; }
	bool showing_favorites() const { return m_showing_favorites; }

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
	void inkey_export() override;
	float draw_left_panel(float x1, float y1, float x2, float y2) override;
	render_texture *get_icon_texture(int linenum, void *selectedref) override;
	void filter_selected() override;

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

private:
	// a row's icon; an entry of an earlier populate is loaded again
	struct icon_entry
	{
		std::unique_ptr<texture_and_bitmap> icon;
		unsigned generation = 0;
	};

	void inkey_select(const event &menu_event);
	void inkey_select_favorite(const event &menu_event);
	void toggle_favorite(const void *ref);
	// the machine configuration menu over the remembered favourite, whose
	// handler resets this menu when the favourite went or came
	void configure_favorite(float x, float y);
	void load_custom_filters();
	// the search ranking of every system against m_search_text
	void rank_systems();
	// audits the system's set; on failure sets the error and returns false
	bool audit_system(const game_driver &driver);
	// the software chooser when one of the system's lists has items
	bool open_software_chooser(const game_driver &driver);

	util::lru_cache_map<const game_driver *, icon_entry> m_icon_cache;
	unsigned m_icon_generation = 0;
	std::string m_icon_search_path;
	std::vector<std::reference_wrapper<const ui_system_info> > m_shown_systems;
	std::vector<std::pair<double, std::reference_wrapper<const ui_system_info> > > m_search_results;
	// the row flags of each system of the cache's list, by its position,
	// worked out once: finding a parent by name at every keystroke is not free
	std::vector<u32> m_system_row_flags;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SELGAME_H
