/*
 * Lists the machine's pseudo-terminal devices with the path of each open slave side; the rows
 * added here are all disabled, so the menu only reports.
 */
#include "ui/ptyinfo.h"

#include "ui/ui.h"

#include "language.h"

#include "device/dipty.h"
#include "machine/machine.h"

#include <string>

namespace ui {

menu_pty_info::menu_pty_info(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_pty_info::populate(float &, float &)
{
	item_append(TR("Pseudo terminals"), std::string(), FLAG_DISABLED, nullptr);
	item_append(std::string(), std::string(), FLAG_DISABLED, nullptr);
	for (device_pty_interface &pty : device_interface_iterator<device_pty_interface>(machine().root_device()))
	{
		// the owner's tag without its leading colon; the root's is empty
		const device_t *const owner = pty.device().owner();
		// The root device has no owner, hence the null test; an owner tagged ":board:rs232" is
		// shown as "board:rs232".
		const char *const port = owner ? owner->tag() + 1 : "";
		item_append(port, pty.is_open() ? std::string(pty.slave_name()) : std::string(TR("[failed]")), FLAG_DISABLED, nullptr);
		item_append(std::string(), std::string(), FLAG_DISABLED, nullptr);
	}
}

void menu_pty_info::handle()
{
	// No row acts on anything, so the event is dropped.
	process(0);
}

} // namespace ui
