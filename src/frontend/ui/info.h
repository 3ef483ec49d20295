// What the UI tells the user about the running system: the facts the menus
// ask about, the warnings and the system information of the start-up
// screens, and the name of a screen.
#ifndef VEXO_FRONTEND_UI_INFO_H
#define VEXO_FRONTEND_UI_INFO_H

#include "bitmap.h"

#include <string>

class running_machine;
class screen_device;

namespace ui {

class machine_info
{
public:
	// the facts of the machine's inputs and ROMs; background is the warning
	// box's colour
	machine_info(running_machine &machine, rgb_t background);

	bool has_analog() const { return m_has_analog; }
	bool has_dips() const { return m_has_dips; }
	bool has_configs() const { return m_has_configs; }
	bool has_keyboard() const { return m_has_keyboard; }
	bool has_bioses() const { return m_has_bioses; }
	bool has_test_switch() const { return m_has_test_switch; }

	// nothing is gathered to warn about yet: the text stays empty
	std::string warnings_string() const { return std::string(); }
	rgb_t warnings_color() const { return m_warnings_color; }
	// the system's description
	std::string game_info_string() const;
	std::string get_screen_desc(screen_device &screen) const;

private:
	running_machine &m_machine;
	rgb_t m_warnings_color;
	bool m_has_analog = false;
	bool m_has_dips = false;
	bool m_has_configs = false;
	bool m_has_keyboard = false;
	bool m_has_bioses = false;
	bool m_has_test_switch = false;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_INFO_H
