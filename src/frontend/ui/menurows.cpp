/*
 * Builds the shared rows through the menu's public item_append, and recognises the "Reset" row
 * again by its marker reference.
 */
#include "ui/menurows.h"

#include "language.h"

#include "input/inputtype.h"
#include "machine/machine.h"

#include "strformat.h"

#include <string>

namespace ui {

void append_device_heading(menu &m, const char *tag, bool &first_heading)
{
	if (!first_heading)
		m.item_append(menu_item_type::SEPARATOR);
	first_heading = false;
	m.item_append(util::string_format("[root%s]", tag), std::string(), 0, nullptr);
}

void append_reset_row(menu &m)
{
	m.item_append(menu_item_type::SEPARATOR);
	m.item_append(TR("Reset"), std::string(), 0, RESET_ROW_REF);
}

bool handle_reset_row(running_machine &machine, const menu::event &ev)
{
	if (ev.itemref != RESET_ROW_REF)
		return false;
	// Other inputs on this row do nothing but still return true.
	if (ev.iptkey == IPT_UI_SELECT)
		machine.schedule_hard_reset();
	return true;
}

} // namespace ui
