// The crosshair menu: for every player whose light-gun crosshair is in use,
// whether it is shown (off, on, or only while it moves) and its picture, the
// built-in one or a PNG file along the crosshair path; and, while some
// crosshair hides itself, the delay before it does.
#ifndef VEXO_FRONTEND_UI_CSHAIR_H
#define VEXO_FRONTEND_UI_CSHAIR_H

#include "ui/menu.h"

#include <string>
#include <vector>

class render_crosshair;

namespace ui {

class menu_crosshair : public menu
{
public:
	menu_crosshair(vexo_ui_manager &mui, render_container &container);
	~menu_crosshair() override;

	// the picture names found along the crosshair path, in order
	const std::vector<std::string> &pictures() const { return m_pics; }

	struct crosshair_item_data
	{
		render_crosshair *crosshair = nullptr;   // null for the delay row
		u8 type = 0;
		u8 player = 0;
		u8 min = 0;
		u8 max = 0;
		u32 cur = 0;
		u8 defvalue = 0;
		std::string last_name;
		std::string next_name;
	};

	// the kinds of row
	static constexpr u8 CROSSHAIR_ITEM_VIS = 0;
	static constexpr u8 CROSSHAIR_ITEM_PIC = 1;
	static constexpr u8 CROSSHAIR_ITEM_AUTO_TIME = 2;

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	void populate_pictures();

	std::vector<crosshair_item_data> m_data;
	std::vector<std::string> m_pics;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_CSHAIR_H
