// The system chooser's options menu: the system filter with its setting,
// the UI customisation and folder setup menus, then the rows of the simple
// options menu. The chooser's filter data learns the chosen filter when the
// menu goes.
#ifndef VEXO_FRONTEND_UI_OPTSMENU_H
#define VEXO_FRONTEND_UI_OPTSMENU_H

#include "ui/filter.h"
#include "ui/simpleopt.h"

#include <functional>

namespace ui {

class menu_game_options : public menu_simple_game_options
{
public:
	// the rows' references
	enum : std::uintptr_t
	{
		FILTER_MENU = 2001,
		FILTER_ADJUST = 2002,
		CONF_DIR = 2003,
		CUSTOM_MENU = 2004
	};

	menu_game_options(vexo_ui_manager &mui, render_container &container, machine_filter_data &filter_data, std::function<void ()> &&handler);
	~menu_game_options() override;

	machine_filter::type main_filter() const { return m_main_filter; }

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

	void handle_item_event(const event &ev);

private:
	machine_filter_data &m_filter_data;
	machine_filter::type m_main_filter;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_OPTSMENU_H
