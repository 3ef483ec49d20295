// The analog controls menu: the digital speed, centring speed, reverse flag
// and sensitivity of every analog field of the running system, with a live
// bar for each field's position under the menu.
#ifndef VEXO_FRONTEND_UI_ANALOGIPT_H
#define VEXO_FRONTEND_UI_ANALOGIPT_H

#include "ui/menu.h"

#include <functional>
#include <vector>

class ioport_field;

namespace ui {

class menu_analog : public menu
{
public:
	menu_analog(vexo_ui_manager &mui, render_container &container);
	~menu_analog() override;

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;

private:
	enum { ITEM_DIGITAL_SPEED = 0, ITEM_AUTOCENTER_SPEED, ITEM_REVERSE, ITEM_SENSITIVITY };

	// one adjustable setting of one field
	struct item_data
	{
		item_data(ioport_field &f, int t);

		std::reference_wrapper<ioport_field> field;
		int type;
		int min;
		int max;
		int cur = -1;
		int defvalue;
	};

	// one field of the live display
	struct field_data
	{
		explicit field_data(ioport_field &f);

		std::reference_wrapper<ioport_field> field;
		float range;
		float neutral;
		float origin;
		bool show_neutral;
	};

	void find_fields();

	std::vector<item_data> m_items;
	std::vector<field_data> m_fields;
	unsigned m_visible_fields = 0;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_ANALOGIPT_H
