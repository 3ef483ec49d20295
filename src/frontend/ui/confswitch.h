// The DIP switch and configuration switch menus: one row per switch field
// of the running system, cycled through its settings, and under the DIP
// switch menu a drawing of the boards' switch banks as they are set now.
#ifndef VEXO_FRONTEND_UI_CONFSWITCH_H
#define VEXO_FRONTEND_UI_CONFSWITCH_H

#include "ui/menu.h"

#include <functional>
#include <vector>

class device_t;
class ioport_field;

namespace ui {

class menu_confswitch : public menu
{
public:
	~menu_confswitch() override;

protected:
	struct field_descriptor
	{
		std::reference_wrapper<ioport_field> field;
	};

	// one bank of switches on one device
	struct switch_group_descriptor
	{
		const char *name;       // as the fields' DIP locations write it
		device_t *owner;
		u32 mask = 0;           // bit n - 1: switch n is used by an enabled field
		u32 state = 0;          // bit n - 1: switch n is drawn in the lower position

		bool matches(const char *other_name, const device_t &other_owner) const;
		unsigned switch_count() const;
	};

	menu_confswitch(vexo_ui_manager &mui, render_container &container, u32 type);

	void populate(float &customtop, float &custombottom) override;
	void handle() override;

	std::vector<field_descriptor> m_fields;
	std::vector<switch_group_descriptor> m_switch_groups;
	unsigned m_active_switch_groups = 0;

private:
	void find_fields();
	switch_group_descriptor *find_group(const char *name, const device_t &owner);

	const int m_type;
};

class menu_settings_dip_switches : public menu_confswitch
{
public:
	menu_settings_dip_switches(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;

private:
	unsigned m_visible_switch_groups = 0;
};

class menu_settings_machine_config : public menu_confswitch
{
public:
	menu_settings_machine_config(vexo_ui_manager &mui, render_container &container);
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_CONFSWITCH_H
