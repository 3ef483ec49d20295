// The video options menus: the list of render targets, and for one target
// its view, its rotation and whether the view is zoomed to its screens.
// Changes reach the target at once; nothing is saved here.
#ifndef VEXO_FRONTEND_UI_VIDEOOPT_H
#define VEXO_FRONTEND_UI_VIDEOOPT_H

#include "ui/menu.h"

class render_target;

namespace ui {

class menu_video_targets : public menu
{
public:
	menu_video_targets(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

class menu_video_options : public menu
{
public:
	menu_video_options(vexo_ui_manager &mui, render_container &container, render_target *target);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	render_target &m_target;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_VIDEOOPT_H
