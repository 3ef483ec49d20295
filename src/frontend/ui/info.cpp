#include "ui/info.h"

#include "language.h"
#include "ui/ui.h"

#include "device.h"
#include "gamedrv.h"
#include "ioport.h"
#include "ioport_field.h"
#include "machine.h"
#include "romentry.h"
#include "screen.h"

#include "strformat.h"

namespace ui {

machine_info::machine_info(running_machine &machine, rgb_t background)
	: m_machine(machine)
	, m_warnings_color(background)
{
	for (device_t &device : device_iterator(machine.root_device()))
		for (const rom_entry &entry : device.rom_region_vector())
			if (entry.type() == ROMENTRYTYPE_SYSTEM_BIOS)
				m_has_bioses = true;

	for (auto &port : machine.ioport().ports())
		for (ioport_field &field : port.second->fields())
		{
			const ioport_type type = field.type();
			m_has_analog |= field.is_analog();
			m_has_dips |= (type == IPT_DIPSWITCH);
			m_has_configs |= (type == IPT_CONFIG);
			m_has_keyboard |= (type == IPT_KEYBOARD);
			m_has_test_switch |= (type == IPT_SERVICE);
		}
}

std::string machine_info::game_info_string() const
{
	const char *const description = m_machine.system().type.fullname();
	return description ? std::string(description) : std::string();
}

std::string machine_info::get_screen_desc(screen_device &screen) const
{
	int screens = 0;
	for (screen_device &each : device_type_iterator<screen_device>(m_machine.root_device()))
	{
		(void)each;
		++screens;
	}
	if (screens == 1)
		return TR("Screen");
	return util::string_format(TR("Screen '%1$s'"), screen.tag());
}

} // namespace ui
