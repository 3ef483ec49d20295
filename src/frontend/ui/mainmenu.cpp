#include "ui/mainmenu.h"

namespace ui {

menu_main::menu_main(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_main::populate(float &, float &)
{
}

void menu_main::handle()
{
	process(0);
}

} // namespace ui
