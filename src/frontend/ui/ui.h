// The frontend's UI manager for one machine: the start-up text and screens
// and the per-frame drawing, with the options of "ui.ini". No menu is drawn
// yet, so the frame adds nothing to the UI container.
#ifndef VEXO_FRONTEND_UI_UI_H
#define VEXO_FRONTEND_UI_UI_H

#include "ui/moptions.h"
#include "ui/uimain.h"

#include <string>

class render_container;

class vexo_ui_manager : public ui_manager
{
public:
	explicit vexo_ui_manager(running_machine &machine);

	void init();
	void initialize(running_machine &machine);
	void set_startup_text(const char *text, bool force);
	// lists the media the machine still lacks when shown for the first time
	void display_startup_screens(bool first_time);
	void update_and_render(render_container &container);

	ui_options &options() { return m_ui_options; }
	const std::string &startup_text() const { return m_startup_text; }

private:
	ui_options m_ui_options;
	std::string m_startup_text;
};

#endif // VEXO_FRONTEND_UI_UI_H
