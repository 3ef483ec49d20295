// One entry of a UI menu, as the host hands its sliders to the UI.
#ifndef VEXO_OSD_UIMENUITEM_H
#define VEXO_OSD_UIMENUITEM_H

#include <cstdint>
#include <string>

namespace ui {

enum class menu_item_type
{
	PLAIN = 0,
	SLIDER = 1,
	SEPARATOR = 2
};

struct menu_item
{
	std::string text;
	std::string subtext;
	std::uint32_t flags = 0;
	void *ref = nullptr;
	menu_item_type type = menu_item_type::PLAIN;
};

} // namespace ui

#endif // VEXO_OSD_UIMENUITEM_H
