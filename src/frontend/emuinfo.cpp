// The frontend's side of the core's hooks: the product's identity, the door
// from the program entry into the command-line frontend, and the per-frame
// and per-machine calls into the UI and the Lua engine.
#include "emuinfo.h"

#include "clifront.h"
#include "luaengine.h"
#include "pluginopts.h"
#include "ui/selgame.h"
#include "ui/simplesel.h"
#include "ui/ui.h"
#include "vexomain.h"

#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdcore.h"
#include "osdepend.h"
#include "osdoptions.h"
#include "render/render.h"

#include "xmlfile.h"

#include <cstring>

namespace {

// null outside the frontend's own machines
lua_engine *lua()
{
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	return manager ? manager->lua() : nullptr;
}

vexo_ui_manager *ui_of(running_machine &machine)
{
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	return (manager && manager->machine() == &machine && machine.ui()) ? &manager->ui() : nullptr;
}

} // anonymous namespace

const char *emulator_info::get_appname()
{
	return "VEXO";
}

const char *emulator_info::get_appname_lower()
{
	return "vexo";
}

const char *emulator_info::get_configname()
{
	return "vexo";
}

const char *emulator_info::get_bare_build_version()
{
	return "0.221";
}

const char *emulator_info::get_build_version()
{
	return "0.221 (vexo0221-dirty)";
}

const char *emulator_info::get_copyright()
{
	return "Copyright the Vexo developers\nVexo is free software\nPlease respect the rights of the owners of the emulated systems' software";
}

const char *emulator_info::get_copyright_info()
{
	return "Copyright the Vexo developers. Vexo is free software";
}

int emulator_info::start_frontend(emu_options &options, osd_interface &osd, std::vector<std::string> &args)
{
	cli_frontend frontend(options, osd);
	return frontend.execute(args);
}

int emulator_info::start_frontend(emu_options &options, osd_interface &osd, int argc, char *argv[])
{
	std::vector<std::string> args(argv, argv + argc);
	return start_frontend(options, osd, args);
}

void emulator_info::draw_user_interface(running_machine &machine)
{
	if (vexo_ui_manager *const ui = ui_of(machine))
		ui->update_and_render(machine.render().ui_container());
}

void emulator_info::periodic_check()
{
	if (lua_engine *const engine = lua())
		engine->on_periodic();
}

bool emulator_info::frame_hook()
{
	lua_engine *const engine = lua();
	return engine && engine->frame_hook();
}

void emulator_info::sound_hook()
{
	if (lua_engine *const engine = lua())
		engine->on_sound_update();
}

// Layout scripts are data: they only reach the "layout" plugin, while the
// user has it enabled, and what it registered for them.
void emulator_info::layout_file_cb(const util::xml::data_node &layout)
{
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	const plugin_entry *const plugin = manager ? manager->plugins().find("layout") : nullptr;
	if (!plugin || !plugin->start)
		return;
	const util::xml::data_node *const root = layout.get_child("vexolayout");
	if (!root)
		return;
	const util::xml::data_node *const script = root->get_child("script");
	if (!script)
		return;
	if (!lua())
		return;
	const char *const text = script->get_value();
	manager->layout_script((text && *text) ? text : nullptr);
}

void emulator_info::display_ui_chooser(running_machine &machine)
{
	vexo_ui_manager *const ui = ui_of(machine);
	if (!ui)
		return;
	// A chooser nobody can see would wait for ever: an untimed run without a
	// display says how to run a system instead and ends.
	if (!machine.osd().has_display() && (machine.options().seconds_to_run() == 0))
	{
		osd_printf_info("The system chooser needs a display; to run a system without one, name it: %s SYSTEM -video none -seconds_to_run 5 (%s -listfull lists them)\n",
				get_appname_lower(), get_appname_lower());
		machine.schedule_exit();
		return;
	}
	// Without a window nobody sees a chooser or answers it: the empty system
	// then runs on unpaused, so that a timed run ends by itself as before.
	const char *const video = machine.options().value(OSDOPTION_VIDEO);
	if ((video && !std::strcmp(video, "none")) || !machine.render().ui_target())
		return;
	render_container &container = machine.render().ui_container();
	if (machine.options().ui() == emu_options::UI_SIMPLE)
		ui::simple_menu_select_game::force_game_select(*ui, container);
	else
		ui::menu_select_game::force_game_select(*ui, container);
}

bool emulator_info::standalone()
{
	return false;
}
