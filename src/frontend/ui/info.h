// What the UI tells the user about a system: the few facts of its
// configuration that the menus and start-up screens ask about, its status
// colours, and for the running machine the warnings, the system information
// text and the name of a screen.
#ifndef VEXO_FRONTEND_UI_INFO_H
#define VEXO_FRONTEND_UI_INFO_H

#include "device/device.h"
#include "device/gamedrv.h"

#include "bitmap.h"

#include <string>

class ioport_list;
class machine_config;
class running_machine;
class screen_device;
class ui_options;

namespace ui {

class machine_static_info
{
public:
	// builds a port list of its own
	machine_static_info(const ui_options &options, const machine_config &config);
	// reads the inputs from the caller's ports
	machine_static_info(const ui_options &options, const machine_config &config, const ioport_list &ports);

	const ui_options &options() const { return m_options; }
	// the system's flags, without "no sound hardware" when a device has sound
	machine_flags::type flags() const { return m_flags; }
	device_feature::type unemulated_features() const { return m_unemulated_features; }
	// never a feature that is also unemulated
	device_feature::type imperfect_features() const { return m_imperfect_features; }

	bool with_bios() const { return m_with_bios; }
	bool with_dips() const { return m_with_dips; }
	bool with_configs() const { return m_with_configs; }
	bool with_keyboard() const { return m_with_keyboard; }
	bool with_test_switch() const { return m_with_test_switch; }
	bool with_analog() const { return m_with_analog; }

	rgb_t status_color() const;
	// the status colour, the UI's background for a system that works
	rgb_t warnings_color() const;

	static constexpr rgb_t RED_COLOR{ 0xf0601010U };
	static constexpr rgb_t YELLOW_COLOR{ 0xef606010U };
	static constexpr rgb_t GREEN_COLOR{ 0xef106010U };

protected:
	machine_static_info(const ui_options &options, const machine_config &config, const ioport_list *ports);

private:
	// red, yellow, or null for a system with nothing to report
	const rgb_t *problem_color() const;

	const ui_options &m_options;
	machine_flags::type m_flags;
	device_feature::type m_unemulated_features;
	device_feature::type m_imperfect_features;
	bool m_with_bios = false;
	bool m_with_dips = false;
	bool m_with_configs = false;
	bool m_with_keyboard = false;
	bool m_with_test_switch = false;
	bool m_with_analog = false;
};


class machine_info : public machine_static_info
{
public:
	// the options of the machine's UI and its own ports
	explicit machine_info(running_machine &machine);

	// empty when there is nothing to warn about
	std::string warnings_string() const;
	std::string game_info_string() const;
	std::string get_screen_desc(screen_device &screen) const;

private:
	running_machine &m_machine;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_INFO_H
