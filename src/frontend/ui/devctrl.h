// The base of the menus that drive one device of a type directly (tape
// decks, barcode readers): which device of the type is controlled, how many
// there are, and the selector row that steps between them.
#ifndef VEXO_FRONTEND_UI_DEVCTRL_H
#define VEXO_FRONTEND_UI_DEVCTRL_H

#include "ui/menu.h"

#include "device/device.h"
#include "machine/machine.h"

#include "strformat.h"

#include <string>

namespace ui {

template <class DeviceType>
class menu_device_control : public menu
{
public:
	menu_device_control(vexo_ui_manager &mui, render_container &container, DeviceType *device)
		: menu(mui, container)
	{
		device_type_iterator<DeviceType> iter(machine().root_device());
		m_count = iter.count();
		m_device = device ? device : iter.first();
	}

	DeviceType *current_device() const { return m_device; }
	int count() const { return m_count; }

protected:
	int current_index()
	{
		int index = 0;
		for (DeviceType &dev : device_type_iterator<DeviceType>(machine().root_device()))
		{
			if (&dev == m_device)
				return index;
			++index;
		}
		return -1;
	}

	void previous()
	{
		const int index = current_index();
		if (index > 0)
			m_device = device_at(index - 1);
	}

	void next()
	{
		const int index = current_index();
		if ((index >= 0) && (index < m_count - 1))
			m_device = device_at(index + 1);
	}

	std::string current_display_name()
	{
		std::string display_name = m_device->name();
		if (m_count > 1)
			display_name += util::string_format("%d", current_index() + 1);
		return display_name;
	}

	u32 current_device_flags()
	{
		if (m_count <= 1)
			return 0;
		const int index = current_index();
		u32 flags = 0;
		if (index > 0)
			flags |= FLAG_LEFT_ARROW;
		if (index < m_count - 1)
			flags |= FLAG_RIGHT_ARROW;
		return flags;
	}

private:
	DeviceType *device_at(int index)
	{
		for (DeviceType &dev : device_type_iterator<DeviceType>(machine().root_device()))
			if (index-- == 0)
				return &dev;
		return nullptr;
	}

	DeviceType *m_device = nullptr;
	int m_count = 0;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_DEVCTRL_H
