#include "ui/filemngr.h"

#include "ui/floppycntrl.h"
#include "ui/imgcntrl.h"
#include "ui/machinfo.h"
#include "ui/ui.h"

#include "language.h"

#include "imagedev/floppy.h"

#include "device/diimage.h"
#include "emucore.h"
#include "input/inputtype.h"
#include "machine/machine.h"
#include "media/softlist.h"

#include "strformat.h"

#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

namespace ui {

namespace {

void *const ITEMREF_RESET = reinterpret_cast<void *>(std::uintptr_t(1));

// the device enumeration goes no deeper than this below the root
constexpr int MAX_DEPTH = 255;

} // anonymous namespace

menu_file_manager::menu_file_manager(vexo_ui_manager &mui, render_container &container, const char *warnings)
	: menu(mui, container)
	, m_warnings(warnings ? warnings : "")
{
}

menu_file_manager::~menu_file_manager() = default;

void menu_file_manager::custom_render(void *, float top, float bottom, float x1, float y1, float x2, float y2)
{
	const char *path = m_selected_device ? m_selected_device->filename() : nullptr;
	extra_text_render(top, bottom, x1, y1, x2, y2, nullptr, path);
}

void menu_file_manager::fill_image_line(device_image_interface *img, std::string &instance, std::string &filename)
{
	instance = util::string_format("%s (%s)", img->instance_name(), img->brief_instance_name());
	if (!img->basename().empty())
	{
		filename = img->basename();
		const software_part *const part = img->software_part_ptr();
		if (part && !part->name().empty())
		{
			filename.append(" (").append(part->name());
			if (const char *const part_id = img->get_feature("part_id"))
				filename.append(": ").append(part_id);
			filename.append(")");
		}
	}
	else
	{
		filename = "---";
	}
}

void menu_file_manager::populate(float &, float &custombottom)
{
	if (!m_warnings.empty())
	{
		item_append(m_warnings, std::string(), FLAG_DISABLED, nullptr);
		item_append(std::string(), std::string(), FLAG_DISABLED, nullptr);
	}

	// each device once, under the heading of the device that owns it
	std::set<std::string_view> devtags;
	bool first_heading = true;
	for (device_t &dev : device_iterator(machine().root_device(), MAX_DEPTH))
	{
		if (!devtags.insert(dev.tag()).second)
			continue;
		bool heading_done = false;
		for (device_image_interface &scan : device_interface_iterator<device_image_interface>(dev))
		{
			if (!scan.user_loadable())
				continue;
			const device_t *const owner = scan.device().owner();
			if (!owner || (std::string_view(owner->tag()) != std::string_view(dev.tag())))
				continue;
			if (!devtags.insert(scan.device().tag()).second)
				continue;
			if (!heading_done)
			{
				if (!first_heading)
					item_append(menu_item_type::SEPARATOR);
				first_heading = false;
				heading_done = true;
				item_append(util::string_format(TR("[root%s]"), dev.tag()), std::string(), 0, nullptr);
			}
			std::string instance;
			std::string filename;
			fill_image_line(&scan, instance, filename);
			item_append(std::move(instance), std::move(filename), 0, &scan);
		}
	}
	item_append(menu_item_type::SEPARATOR);
	if (m_warnings.empty() || m_image_chosen)
		item_append(std::string("Reset"), std::string(), 0, ITEMREF_RESET);

	custombottom = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_file_manager::handle()
{
	const event *const ev = process(0);
	if (!ev || (ev->iptkey != IPT_UI_SELECT) || !ev->itemref)
		return;
	if (ev->itemref == ITEMREF_RESET)
	{
		machine().schedule_hard_reset();
		return;
	}
	device_image_interface *const image = static_cast<device_image_interface *>(ev->itemref);
	m_selected_device = image;
	m_image_chosen = true;
	if (dynamic_cast<floppy_image_device *>(&image->device()))
		stack_push<menu_control_floppy_image>(ui(), container(), *image);
	else
		stack_push<menu_control_device_image>(ui(), container(), *image);
	reset(reset_options::REMEMBER_POSITION);
}

void menu_file_manager::force_file_manager(vexo_ui_manager &mui, render_container &container, const char *warnings)
{
	const std::shared_ptr<menu::global_state> state = menu::get_global_state(mui.machine());
	state->stack_reset();
	auto quit = std::make_unique<menu_quit_game>(mui, container);
	quit->set_special_main_menu(true);
	menu::stack_push(std::move(quit));
	menu::stack_push<menu_file_manager>(mui, container, warnings);
	mui.show_menu();
	mui.machine().pause();
}

} // namespace ui
