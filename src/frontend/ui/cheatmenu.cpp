/*
 * Lists the cheats as rows whose references are the cheat entries themselves, so handle() can act
 * on the selected entry without a lookup. Each action reports whether it changed a state, and only
 * then are the rows rebuilt, with the selection kept by reference.
 */
#include "ui/cheatmenu.h"

#include "ui/ui.h"

#include "cheat.h"
#include "language.h"
#include "vexomain.h"

#include "input/inputtype.h"
#include "machine/machine.h"

#include <cstdint>
#include <string>

namespace ui {

namespace {

// command rows; no cheat lives at these addresses
constexpr std::uintptr_t REF_RESET_ALL = 1;
constexpr std::uintptr_t REF_RELOAD_ALL = 2;

void *command_ref(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

} // anonymous namespace

menu_cheat::menu_cheat(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_cheat::populate(float &, float &)
{
	// With no cheat manager or an empty list, the two command rows are left out as well.
	cheat_manager *const cheats = vexo_machine_manager::instance()->cheat();
	if (!cheats || cheats->cheat_list().empty())
		return;

	std::string text, subtext;
	u32 flags;
	for (const auto &cheat : cheats->cheat_list())
	{
		cheat->menu_text(text, subtext, flags);
		if (text == "---")
			item_append(menu_item_type::SEPARATOR, flags);
		else
			item_append(text, subtext, flags, cheat.get());
	}

	item_append(menu_item_type::SEPARATOR);
	item_append(TR("Reset All"), std::string(), 0, command_ref(REF_RESET_ALL));
	item_append(TR("Reload All"), std::string(), 0, command_ref(REF_RELOAD_ALL));
}

void menu_cheat::handle()
{
	const event *const ev = process(PROCESS_LR_REPEAT);
	if (!ev || !ev->itemref)
		return;
	cheat_manager *const cheats = vexo_machine_manager::instance()->cheat();
	if (!cheats)
		return;

	machine().popmessage();
	const std::uintptr_t ref = reinterpret_cast<std::uintptr_t>(ev->itemref);
	// The command references must be sorted out first: they are the plain numbers 1 and 2, and the
	// cast to cheat_entry further down would treat them as addresses. This branch therefore
	// returns for every key.
	if ((ref == REF_RESET_ALL) || (ref == REF_RELOAD_ALL))
	{
		if (ev->iptkey != IPT_UI_SELECT)
			return;
		bool changed = false;
		// The compound assignment does not short-circuit, so every cheat is reset even after one
		// has reported a change.
		for (const auto &cheat : cheats->cheat_list())
			changed |= cheat->select_default_state();
		if (ref == REF_RELOAD_ALL)
		{
			cheats->reload();
			machine().popmessage(TR("All cheats reloaded"));
			// A reload forces the rebuild even if no state changed, since the rows still refer to
			// entries from before it.
			changed = true;
		}
		// one rebuild: a second would read the selection of the emptied rows
		if (changed)
			reset(reset_options::REMEMBER_REF);
		return;
	}

	cheat_entry &cheat = *static_cast<cheat_entry *>(ev->itemref);
	bool changed = false;
	switch (ev->iptkey)
	{
	case IPT_UI_UP:
	case IPT_UI_DOWN:
	case IPT_UI_DISPLAY_COMMENT:
		if (!cheat.comment().empty())
			machine().popmessage(TR("Cheat Comment:\n%s"), cheat.comment());
		break;
	case IPT_UI_LEFT:
		changed = cheat.select_previous_state();
		break;
	case IPT_UI_RIGHT:
		changed = cheat.select_next_state();
		break;
	case IPT_UI_SELECT:
		changed = cheat.activate();
		break;
	case IPT_UI_CLEAR:
		changed = cheat.select_default_state();
		break;
	default:
		break;
	}
	if (changed)
		reset(reset_options::REMEMBER_REF);
}

} // namespace ui
