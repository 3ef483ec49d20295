#include "ui/viewgfx.h"

#include "ui/ui.h"

#include "bitmap.h"
#include "device.h"
#include "digfx.h"
#include "dipalette.h"
#include "drawgfx.h"
#include "gamedrv.h"
#include "machine.h"
#include "render.h"
#include "tilemap.h"
#include "uiinput.h"

namespace {

constexpr int MAX_GFX_DEVICES = 8;
constexpr int MAX_GFX_SETS = 32;

struct ui_gfx_state
{
	bool started = false;
	u8 mode = 0;
	bool bitmap_dirty = false;
	bitmap_rgb32 bitmap;
	render_texture *texture = nullptr;

	struct
	{
		device_palette_interface *interface = nullptr;
		int device_count = 0;
		int device_index = 0;
		u8 show_colors = 0;
		u8 columns = 16;
		int offset = 0;
	} palette;

	struct
	{
		u8 device_count = 0;
		u8 device_index = 0;
		u8 set = 0;
	} gfxset;

	struct gfx_device
	{
		device_gfx_interface *interface = nullptr;
		u8 set_count = 0;
		u8 rotate[MAX_GFX_SETS] = { };
		u8 columns[MAX_GFX_SETS] = { };
		int offset[MAX_GFX_SETS] = { };
		int color[MAX_GFX_SETS] = { };
		device_palette_interface *palette[MAX_GFX_SETS] = { };
		int color_count[MAX_GFX_SETS] = { };
	} gfxdev[MAX_GFX_DEVICES];

	struct
	{
		int which = 0;
		int x_offset = 0;
		int y_offset = 0;
		int zoom = 0;
		u8 rotate = 0;
		u32 categories = 512;
	} tilemap;
};

ui_gfx_state ui_gfx;

void count_devices(running_machine &machine)
{
	ui_gfx.palette.device_count = 0;
	for (device_palette_interface &palette : device_interface_iterator<device_palette_interface>(machine.root_device()))
	{
		if (ui_gfx.palette.device_count == ui_gfx.palette.device_index)
			ui_gfx.palette.interface = &palette;
		++ui_gfx.palette.device_count;
	}

	ui_gfx.gfxset.device_count = 0;
	for (device_gfx_interface &interface : device_interface_iterator<device_gfx_interface>(machine.root_device()))
	{
		int count = 0;
		while ((count < MAX_GFX_SETS) && interface.gfx(count))
			++count;
		if (count == 0)
			continue;
		ui_gfx_state::gfx_device &record = ui_gfx.gfxdev[ui_gfx.gfxset.device_count];
		record.interface = &interface;
		record.set_count = u8(count);
		for (int set = 0; set < count; ++set)
		{
			gfx_element &element = *interface.gfx(set);
			if (element.palette())
			{
				record.palette[set] = element.palette();
				record.color_count[set] = int(element.color_count());
			}
			else
			{
				record.palette[set] = ui_gfx.palette.interface;
				const u32 granularity = element.color_granularity();
				const u32 entries = ui_gfx.palette.interface ? ui_gfx.palette.interface->entries() : 0;
				record.color_count[set] = granularity ? int(entries / granularity) : 1;
			}
		}
		if (++ui_gfx.gfxset.device_count == MAX_GFX_DEVICES)
			break;
	}
	ui_gfx.started = true;
}

} // anonymous namespace

void ui_gfx_init(running_machine &machine)
{
	machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate(&ui_gfx_exit, &machine));
	const u8 rotate = u8(u32(machine.system().flags) & 7);
	ui_gfx.started = false;
	ui_gfx.mode = 0;
	ui_gfx.bitmap_dirty = false;
	ui_gfx.bitmap.reset();
	ui_gfx.texture = nullptr;
	ui_gfx.palette.columns = 16;
	ui_gfx.palette.show_colors = 0;
	ui_gfx.palette.device_count = 0;
	ui_gfx.palette.device_index = 0;
	ui_gfx.palette.interface = nullptr;
	ui_gfx.gfxset.device_count = 0;
	ui_gfx.gfxset.device_index = 0;
	ui_gfx.gfxset.set = 0;
	for (ui_gfx_state::gfx_device &record : ui_gfx.gfxdev)
	{
		record.interface = nullptr;
		record.set_count = 0;
		for (int set = 0; set < MAX_GFX_SETS; ++set)
		{
			record.rotate[set] = rotate;
			record.columns[set] = 16;
			record.offset[set] = 0;
			record.color[set] = 0;
			record.palette[set] = nullptr;
			record.color_count[set] = 0;
		}
	}
	ui_gfx.tilemap.which = 0;
	ui_gfx.tilemap.x_offset = 0;
	ui_gfx.tilemap.y_offset = 0;
	ui_gfx.tilemap.zoom = 0;
	ui_gfx.tilemap.rotate = rotate;
	ui_gfx.tilemap.categories = 512;
}

void ui_gfx_exit(running_machine &machine)
{
	machine.render().texture_free(ui_gfx.texture);
	ui_gfx.texture = nullptr;
	ui_gfx.bitmap.reset();
}

bool ui_gfx_is_relevant(running_machine &machine)
{
	if (!ui_gfx.started)
		count_devices(machine);
	return (ui_gfx.palette.device_count > 0) || (ui_gfx.gfxset.device_count != 0) || (machine.tilemap().count() > 0);
}

u32 ui_gfx_ui_handler(render_container &container, vexo_ui_manager &ui, bool uistate)
{
	(void)container;
	running_machine &machine = ui.machine();
	if (ui_gfx_is_relevant(machine))
	{
		ui_input_manager &input = machine.ui_input();
		if (!input.pressed(IPT_UI_CANCEL) && !input.pressed(IPT_UI_SHOW_GFX))
			return uistate ? 1 : 0;
	}
	if (!uistate)
		machine.resume();
	ui_gfx.bitmap_dirty = true;
	return HANDLER_CANCEL;
}
