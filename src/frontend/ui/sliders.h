// The slider menu: every slider of the running machine, the UI's own and then
// the OS layer's, changed with the left and right keys, with a bar for the
// selected one in a box at the bottom of the screen. Opened from the main
// menu, or alone over the running machine by the on-screen-display key,
// which then shows only the bar and closes it again.
#ifndef VEXO_FRONTEND_UI_SLIDERS_H
#define VEXO_FRONTEND_UI_SLIDERS_H

#include "ui/menu.h"

namespace ui {

class menu_sliders : public menu
{
public:
	menu_sliders(vexo_ui_manager &mui, render_container &container, bool menuless_mode = false);
	~menu_sliders() override;

	bool menuless_mode() const { return m_menuless_mode; }
	bool hidden() const { return m_hidden; }

	// the on-screen-display key's handler: a menuless slider menu until it closes
	static u32 ui_handler(render_container &container, vexo_ui_manager &mui);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;

private:
	void append_slider(const menu_item &item, bool check_adjuster);

	const bool m_menuless_mode;
	bool m_hidden;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SLIDERS_H
