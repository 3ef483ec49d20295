// The plain system chooser: at most 15 of the systems whose ROM sets lie in
// the "rompath" folders, picked by approximate matching against a typed
// search text, with the selected system's name, maker, driver and status
// below. Choosing a system audits its set and, when usable, runs it next.
#ifndef VEXO_FRONTEND_UI_SIMPLESEL_H
#define VEXO_FRONTEND_UI_SIMPLESEL_H

#include "ui/menu.h"

#include "device/gamedrv.h"
#include "device/device.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class driver_enumerator;

namespace ui {

class simple_menu_select_game : public menu
{
public:
	// the most systems the list shows
	static constexpr std::size_t VISIBLE_GAMES_IN_LIST = 15;

	simple_menu_select_game(vexo_ui_manager &mui, render_container &container, const char *gamename);
	~simple_menu_select_game() override;

	// the chooser over the empty system, leaving it quits the program
	static void force_game_select(vexo_ui_manager &mui, render_container &container);

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	bool menu_has_search_active() override { return !m_search.empty(); }
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	void build_driver_list();
	void inkey_select(const event *menu_event);
	void inkey_cancel();
	void inkey_special(const event *menu_event);

	bool m_error = false;
	bool m_rerandomize = false;
	std::string m_search;
	int m_num_special = 0;
	std::array<int, VISIBLE_GAMES_IN_LIST> m_matchlist;
	std::vector<const game_driver *> m_driverlist;
	std::unique_ptr<driver_enumerator> m_drivlist;

	// the selected system's status, kept until another one is selected
	struct cached_status
	{
		const game_driver *driver = nullptr;
		machine_flags::type flags = machine_flags::NOT_WORKING;
		device_feature::type unemulated = device_feature::NONE;
		device_feature::type imperfect = device_feature::NONE;
		rgb_t color;
	};
	cached_status m_cached;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SIMPLESEL_H
