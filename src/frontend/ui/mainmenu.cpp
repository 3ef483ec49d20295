/*
 * Builds its rows by asking the machine what it has, and opens the menu behind the selected one.
 * populate consults the device tree, the machine info and the options, among others, and gives
 * each selectable row a small integer as its reference; handle turns that integer back into a menu
 * pushed on the stack. The favourites row is the exception, changed in place and followed by a
 * reset that rebuilds its label. Two choices depend on more than the reference: system selection
 * on the UI option, and video on the number of render targets.
 */
#include "ui/mainmenu.h"

#include "ui/about.h"
#include "ui/analogipt.h"
#include "ui/barcode.h"
#include "ui/cheatmenu.h"
#include "ui/confswitch.h"
#include "ui/cshair.h"
#include "ui/datmenu.h"
#include "ui/filemngr.h"
#include "ui/gameinfo.h"
#include "ui/info.h"
#include "ui/inifile.h"
#include "ui/inputmap.h"
#include "ui/machinfo.h"
#include "ui/pluginopt.h"
#include "ui/ptyinfo.h"
#include "ui/selgame.h"
#include "ui/simplesel.h"
#include "ui/sliders.h"
#include "ui/slotopt.h"
#include "ui/tapectrl.h"
#include "ui/ui.h"
#include "ui/videoopt.h"

#include "language.h"
#include "luaengine.h"
#include "vexomain.h"

#include "device/diimage.h"
#include "device/dinetwork.h"
#include "device/dipty.h"
#include "device/dislot.h"
#include "emucore.h"
#include "emuinfo.h"
#include "input/ioport.h"
#include "input/natkeyboard.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/crsshair.h"
#include "render/render.h"

#include "machine/bcreader.h"

#include "strformat.h"

#include <cstdint>

namespace ui {

namespace {

// the rows' references, in table order
enum : std::uintptr_t
{
	// Counted from 1, so a null reference matches no row. handle refuses values above LAST_REF, so
	// a row added at the end must move it too.
	INPUT_GROUPS = 1, INPUT_SPECIFIC, ANALOG, SETTINGS_DIP_SWITCHES, SETTINGS_DRIVER_CONFIG, BOOKKEEPING, GAME_INFO,
	IMAGE_MENU_IMAGE_INFO, IMAGE_MENU_FILE_MANAGER, TAPE_CONTROL, PTY_INFO, BIOS_SELECTION, SLOT_DEVICES,
	BARCODE_READ, NETWORK_DEVICES, KEYBOARD_MODE, SLIDERS, VIDEO_TARGETS, CROSSHAIR, CHEAT, PLUGINS, EXTERNAL_DATS,
	ADD_FAVORITE, ABOUT, SELECT_GAME,
	LAST_REF = SELECT_GAME
};

// The pointer only carries the number and is never dereferenced.
void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

template <class Interface>
bool has_interface(device_t &root)
{
	return device_interface_iterator<Interface>(root).first() != nullptr;
}

// Images that the user can't load don't count: with only those, both image rows are left out.
bool has_user_loadable_image(device_t &root)
{
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(root))
		if (image.user_loadable())
			return true;
	return false;
}

} // anonymous namespace

menu_main::menu_main(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

void menu_main::populate(float &, float &)
{
	running_machine &m = machine();
	device_t &root = m.root_device();
	const machine_info &info = ui().machine_info();

	item_append(TR("Input (general)"), std::string(), 0, ref_of(INPUT_GROUPS));
	item_append(TR("Input (this Machine)"), std::string(), 0, ref_of(INPUT_SPECIFIC));
	if (info.with_analog())
		item_append(TR("Analog Controls"), std::string(), 0, ref_of(ANALOG));
	if (info.with_dips())
		item_append(TR("DIP Switches"), std::string(), 0, ref_of(SETTINGS_DIP_SWITCHES));
	if (info.with_configs())
		item_append(TR("Machine Configuration"), std::string(), 0, ref_of(SETTINGS_DRIVER_CONFIG));
	item_append(TR("Bookkeeping Info"), std::string(), 0, ref_of(BOOKKEEPING));
	item_append(TR("Machine Information"), std::string(), 0, ref_of(GAME_INFO));
	if (has_user_loadable_image(root))
	{
		item_append(TR("Image Information"), std::string(), 0, ref_of(IMAGE_MENU_IMAGE_INFO));
		item_append(TR("File Manager"), std::string(), 0, ref_of(IMAGE_MENU_FILE_MANAGER));
	}
	// Tape and barcode rows look for a device type, where the pseudo terminal, slot and network
	// rows look for an interface that different device types may share.
	if (device_type_iterator<cassette_image_device>(root).first())
		item_append(TR("Tape Control"), std::string(), 0, ref_of(TAPE_CONTROL));
	if (has_interface<device_pty_interface>(root))
		item_append(TR("Pseudo terminals"), std::string(), 0, ref_of(PTY_INFO));
	if (info.with_bios())
		item_append(TR("BIOS Selection"), std::string(), 0, ref_of(BIOS_SELECTION));
	if (has_interface<device_slot_interface>(root))
		item_append(TR("Slot Devices"), std::string(), 0, ref_of(SLOT_DEVICES));
	if (device_type_iterator<barcode_reader_device>(root).first())
		item_append(TR("Barcode Reader"), std::string(), 0, ref_of(BARCODE_READ));
	if (has_interface<device_network_interface>(root))
		item_append(TR("Network Devices"), std::string(), 0, ref_of(NETWORK_DEVICES));
	// A keyboard alone isn't enough: the natural mode the menu offers must also be able to post
	// characters.
	if (info.with_keyboard() && m.ioport().natkeyboard().can_post())
		item_append(TR("Keyboard Mode"), std::string(), 0, ref_of(KEYBOARD_MODE));
	item_append(TR("Slider Controls"), std::string(), 0, ref_of(SLIDERS));
	item_append(TR("Video Options"), std::string(), 0, ref_of(VIDEO_TARGETS));
	if (m.crosshair().usage())
		item_append(TR("Crosshair Options"), std::string(), 0, ref_of(CROSSHAIR));
	// This and the plugin row follow the option alone, so they appear even when there is nothing
	// to list.
	if (m.options().int_value(OPTION_CHEAT))
		item_append(TR("Cheat"), std::string(), 0, ref_of(CHEAT));
	if (m.options().int_value(OPTION_PLUGINS))
		item_append(TR("Plugin Options"), std::string(), 0, ref_of(PLUGINS));
	lua_engine *const lua = vexo_machine_manager::instance()->lua();
	// The engine may be absent, hence the test before the call; the row then depends on the answer
	// to this plugin check.
	if (lua && lua->call_plugin_check("data_list", "", true))
		item_append(TR("External DAT View"), std::string(), 0, ref_of(EXTERNAL_DATS));

	item_append(menu_item_type::SEPARATOR);
	const favorite_manager *const favorites = vexo_machine_manager::instance()->favorite();
	// Without a favourites manager the row reads as an add, and selecting it changes nothing.
	const bool favorite = favorites && favorites->is_favorite(m);
	item_append(favorite ? TR("Remove From Favorites") : TR("Add To Favorites"), std::string(), 0, ref_of(ADD_FAVORITE));
	item_append(menu_item_type::SEPARATOR);
	item_append(util::string_format(TR("About %s"), emulator_info::get_appname()), std::string(), 0, ref_of(ABOUT));
	item_append(menu_item_type::SEPARATOR);
	item_append(TR("Select New Machine"), std::string(), 0, ref_of(SELECT_GAME));
}

void menu_main::handle()
{
	const event *const ev = process(0);
	if (!ev || (ev->iptkey != IPT_UI_SELECT))
		return;
	const std::uintptr_t ref = reinterpret_cast<std::uintptr_t>(ev->itemref);
	// Catches a row whose number lies past the table; 0 passes and falls through to no action.
	if (ref > LAST_REF)
		throw emu_fatalerror("ui::menu_main::handle - unknown reference\n");
	if (ref == IMAGE_MENU_FILE_MANAGER)
	{
		// Like the barcode and tape menus, this one takes a further argument, null when opened
		// from here.
		stack_push<menu_file_manager>(ui(), container(), nullptr);
		return;
	}
	if (ref == BARCODE_READ)
	{
		stack_push<menu_barcode_reader>(ui(), container(), nullptr);
		return;
	}
	if (ref == TAPE_CONTROL)
	{
		stack_push<menu_tape_control>(ui(), container(), nullptr);
		return;
	}

	// the other rows open menus that come with their own work
	switch (ref)
	{
	case INPUT_GROUPS:
		stack_push<menu_input_groups>(ui(), container());
		return;
	case INPUT_SPECIFIC:
		stack_push<menu_input_specific>(ui(), container());
		return;
	case ANALOG:
		stack_push<menu_analog>(ui(), container());
		return;
	case SETTINGS_DIP_SWITCHES:
		stack_push<menu_settings_dip_switches>(ui(), container());
		return;
	case SETTINGS_DRIVER_CONFIG:
		stack_push<menu_settings_machine_config>(ui(), container());
		return;
	case BOOKKEEPING:
		stack_push<menu_bookkeeping>(ui(), container());
		return;
	case GAME_INFO:
		stack_push<menu_game_info>(ui(), container());
		return;
	case IMAGE_MENU_IMAGE_INFO:
		stack_push<menu_image_info>(ui(), container());
		return;
	case ABOUT:
		stack_push<menu_about>(ui(), container());
		return;
	case PTY_INFO:
		stack_push<menu_pty_info>(ui(), container());
		return;
	case EXTERNAL_DATS:
		// The cast gives the null the type of a driver pointer, so the choice of constructor
		// doesn't hang on a bare nullptr.
		stack_push<menu_dats_view>(ui(), container(), static_cast<const game_driver *>(nullptr));
		return;
	case BIOS_SELECTION:
		stack_push<menu_bios_selection>(ui(), container());
		return;
	case SLOT_DEVICES:
		stack_push<menu_slot_devices>(ui(), container());
		return;
	case NETWORK_DEVICES:
		stack_push<menu_network_devices>(ui(), container());
		return;
	case KEYBOARD_MODE:
		stack_push<menu_keyboard_mode>(ui(), container());
		return;
	case SELECT_GAME:
		if (machine().options().ui() == emu_options::UI_SIMPLE)
			stack_push<simple_menu_select_game>(ui(), container(), nullptr);
		else
			stack_push<menu_select_game>(ui(), container());
		return;
	// Left for the tests below: video, favourites, sliders, crosshair, cheat and plugins. The
	// cases above all return, so none of them gets that far.
	default:
		break;
	}
	if (ref == VIDEO_TARGETS)
	{
		// the list of targets only when there is a choice
		render_manager &render = machine().render();
		// A second target means a list; a single target goes straight to its options, and with
		// none the row does nothing.
		if (render.target_by_index(1))
			stack_push<menu_video_targets>(ui(), container());
		else if (render_target *const target = render.target_by_index(0))
			stack_push<menu_video_options>(ui(), container(), target);
		return;
	}
	if (ref == ADD_FAVORITE)
	{
		if (favorite_manager *const favorites = vexo_machine_manager::instance()->favorite())
		{
			// Asked again rather than taken from the row's label, so the toggle acts on the state
			// at this moment.
			if (favorites->is_favorite(machine()))
				favorites->remove_favorite(machine());
			else
				favorites->add_favorite(machine());
			// Read after the change, whichever way it went; the row is rebuilt even if saving
			// failed.
			if (!favorites->save_error().empty())
				machine().popmessage(TR("The favorites file could not be saved:\n%s"), favorites->save_error());
		}
		// Needed for the label to switch between add and remove; the position is kept, so
		// selecting again undoes the change.
		reset(reset_options::REMEMBER_POSITION);
	}
	else if (ref == SLIDERS)
	{
		stack_push<menu_sliders>(ui(), container(), false);
	}
	else if (ref == CROSSHAIR)
	{
		stack_push<menu_crosshair>(ui(), container());
	}
	else if (ref == CHEAT)
	{
		stack_push<menu_cheat>(ui(), container());
	}
	else if (ref == PLUGINS)
	{
		stack_push<menu_plugin>(ui(), container());
	}
}

} // namespace ui
