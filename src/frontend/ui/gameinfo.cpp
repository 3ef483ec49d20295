/*
 * Builds two display-only menus: one shows the system's information text, the other walks the
 * machine's image devices and lists their contents. Their rows carry null references, and the
 * handlers ignore what process returns, so selecting a row does nothing here.
 */
#include "ui/gameinfo.h"

#include "ui/info.h"
#include "ui/ui.h"

#include "language.h"

#include "device/diimage.h"
#include "machine/machine.h"
#include "media/softlist.h"

#include "strformat.h"

#include <string>

namespace ui {

menu_game_info::menu_game_info(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_game_info::populate(float &, float &)
{
	item_append(ui().machine_info().game_info_string(), std::string(), FLAG_MULTILINE, nullptr);
}

void menu_game_info::handle()
{
	process(0);
}

menu_image_info::menu_image_info(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_image_info::populate(float &, float &)
{
	item_append(machine().system().type.fullname(), std::string(), FLAG_DISABLED, nullptr);
	item_append(std::string(), std::string(), FLAG_DISABLED, nullptr);
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(machine().root_device()))
		image_info(&image);
}

void menu_image_info::handle()
{
	process(0);
}

// Appends one device's block: its name with the file or an empty marker, then a blank row that
// separates it from the next device.
void menu_image_info::image_info(device_image_interface *image)
{
	if (image->exists())
	{
		item_append(image->brief_instance_name(), image->basename(), 0, nullptr);
		// Only software list items get these rows, for example "Acme, 1987" for maker and year.
		// Support that is neither partial nor absent adds no row.
		if (image->loaded_through_softlist())
		{
			item_append(image->longname(), std::string(), FLAG_DISABLED, nullptr);
			item_append(util::string_format("%s, %s", image->manufacturer(), image->year()), std::string(), FLAG_DISABLED, nullptr);
			if (image->supported() == SUPPORT_PARTIAL)
				item_append(TR("Partially supported"), std::string(), FLAG_DISABLED, nullptr);
			else if (image->supported() == SUPPORT_NO)
				item_append(TR("Not supported"), std::string(), FLAG_DISABLED, nullptr);
		}
	}
	else
	{
		item_append(image->brief_instance_name(), TR("[empty]"), 0, nullptr);
	}
	item_append(std::string(), std::string(), FLAG_DISABLED, nullptr);
}

} // namespace ui
