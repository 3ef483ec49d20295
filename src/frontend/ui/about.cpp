/*
 * Turns the null-terminated copying_text array into rows that carry no item reference, so a select
 * on whichever row simply pops this menu off the stack.
 */
#include "ui/about.h"

#include "ui/ui.h"

#include "input/inputtype.h"

#include <string>

namespace ui {

menu_about::menu_about(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_about::populate(float &, float &)
{
	for (const char *const *line = copying_text; *line; ++line)
		item_append(*line, std::string(), 0, nullptr);
	item_append(menu_item_type::SEPARATOR);
}

void menu_about::handle()
{
	const event *const ev = process(0);
	if (ev && (ev->iptkey == IPT_UI_SELECT))
		stack_pop();
}

} // namespace ui
