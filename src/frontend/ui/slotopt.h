// The slot devices menu: every slot of the configuration the next hard reset
// builds, with its card, stepped through the slot's selectable cards. The
// choices go to the emulator options; "Reset" puts them into the machine.
#ifndef VEXO_FRONTEND_UI_SLOTOPT_H
#define VEXO_FRONTEND_UI_SLOTOPT_H

#include "ui/menu.h"

#include "device/dislot.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class machine_config;

namespace ui {

class menu_slot_devices : public menu
{
public:
	enum class step_t : int { NEXT = 0, PREVIOUS = 1 };

	menu_slot_devices(vexo_ui_manager &mui, render_container &container);
	~menu_slot_devices() override;

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;

private:
	const device_slot_interface::slot_option *get_current_option(device_slot_interface &slot) const;
	void record_current_options();
	bool try_refresh_current_options();
	void set_slot_device(device_slot_interface &slot, const char *card);
	void rotate_slot_device(device_slot_interface &slot, step_t step);

	std::unique_ptr<machine_config> m_config;
	std::unordered_map<std::string, std::string> m_recorded_options;
	std::string m_option_list_slot;
	std::vector<std::string> m_option_list;
	std::size_t m_option_position = 0;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SLOTOPT_H
