// The "Reset" row that ends a settings menu whose choices take effect at the
// next hard reset: after a separator, reference 1, and select asks for the
// reset.
#ifndef VEXO_FRONTEND_UI_RESETROW_H
#define VEXO_FRONTEND_UI_RESETROW_H

#include "ui/menu.h"

#include "language.h"

#include "inputtype.h"
#include "machine.h"

#include <cstdint>
#include <string>

namespace ui {

inline void *reset_row_ref() { return reinterpret_cast<void *>(std::uintptr_t(1)); }

inline void append_reset_row(menu &m)
{
	m.item_append(menu_item_type::SEPARATOR);
	m.item_append(TR("Reset"), std::string(), 0, reset_row_ref());
}

// true when the event is on the row, which then needs nothing more
inline bool handle_reset_row(running_machine &machine, const menu::event &ev)
{
	if (ev.itemref != reset_row_ref())
		return false;
	if (ev.iptkey == IPT_UI_SELECT)
		machine.schedule_hard_reset();
	return true;
}

} // namespace ui

#endif // VEXO_FRONTEND_UI_RESETROW_H
