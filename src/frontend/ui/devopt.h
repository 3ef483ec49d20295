// What a slot option's card brings into the system, as one block of text:
// processors, screens, sound chips, BIOS choice, switches, inputs, media and
// slots. The card is added to the running machine's configuration only while
// the text is built.
#ifndef VEXO_FRONTEND_UI_DEVOPT_H
#define VEXO_FRONTEND_UI_DEVOPT_H

#include "ui/menu.h"

#include "device/dislot.h"

namespace ui {

class menu_device_config : public menu
{
public:
	menu_device_config(vexo_ui_manager &mui, render_container &container, device_slot_interface *slot, device_slot_interface::slot_option const *option);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	device_slot_interface *m_slot;
	device_slot_interface::slot_option const *m_option;
	bool m_mounted;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_DEVOPT_H
