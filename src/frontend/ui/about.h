// The product's legal notices, one line per item; any selected line closes
// the menu.
#ifndef VEXO_FRONTEND_UI_ABOUT_H
#define VEXO_FRONTEND_UI_ABOUT_H

#include "ui/menu.h"

namespace ui {

// The notice lines, shown as they stand and never translated, then a null
// pointer: the product's notice, then the copyright text of each package that
// holds a library the program links, written at build time.
extern const char *const copying_text[];

class menu_about : public menu
{
public:
	menu_about(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_ABOUT_H
