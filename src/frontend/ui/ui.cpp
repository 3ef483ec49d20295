#include "ui/ui.h"

#include "vexomain.h"

#include "osdcore.h"

vexo_ui_manager::vexo_ui_manager(running_machine &machine)
	: ui_manager(machine)
{
}

void vexo_ui_manager::init()
{
}

void vexo_ui_manager::initialize(running_machine &)
{
}

void vexo_ui_manager::set_startup_text(const char *text, bool)
{
	m_startup_text = text ? text : "";
}

void vexo_ui_manager::display_startup_screens(bool first_time)
{
	if (!first_time)
		return;
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	if (!manager)
		return;
	for (const std::string &name : manager->missing_mandatory_images())
		osd_printf_warning("Media required in %s is missing\n", name);
}

void vexo_ui_manager::update_and_render(render_container &)
{
}
