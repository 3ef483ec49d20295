// The frontend's machine manager: the one object that lives for the whole
// run, owns what outlives a machine (the Lua engine and its plugins) and
// the per-machine UI services, and runs one system after another.
#ifndef VEXO_FRONTEND_VEXOMAIN_H
#define VEXO_FRONTEND_VEXOMAIN_H

#include "machine/main.h"

#include "coretypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class cheat_manager;
class emu_timer;
class favorite_manager;
class inifile_manager;
class lua_engine;
class plugin_options;
class vexo_ui_manager;
struct game_driver;

class vexo_machine_manager : public machine_manager
{
public:
	static vexo_machine_manager *instance() { return m_manager; }
	// the first call creates the manager; later ones ignore their arguments
	static vexo_machine_manager *instance(emu_options &options, osd_interface &osd);

	~vexo_machine_manager() override;

	plugin_options &plugins() const { return *m_plugins; }
	lua_engine *lua() const { return m_lua.get(); }
	vexo_ui_manager &ui() const { return *m_ui; }
	cheat_manager *cheat() const { return m_cheat.get(); }
	inifile_manager *inifile() const { return m_inifile.get(); }
	favorite_manager *favorite() const { return m_favorite.get(); }

	// runs systems until the user leaves; the last run's exit code
	int execute();
	void schedule_new_driver(const game_driver &driver) { m_pending_system = &driver; }
	// plugins from the search path, the plugin INI and the options, then the engine and boot.lua
	void start_luaengine();
	std::vector<std::reference_wrapper<const std::string> > missing_mandatory_images();

	void reset();
	void autoboot_callback(void *ptr, s32 param);
	// A layout's script for the "layout" plugin (null for none). It runs
	// once the machine is whole and its settings are in, so that it sees the
	// machine it is for, and once per machine however many render targets
	// load its layout.
	void layout_script(const char *text);
	// true for the first machine and one scheduled by the UI, false after a hard reset
	bool first_run() const override { return m_first_run; }

	ui_manager *create_ui(running_machine &machine) override;
	void create_custom(running_machine &machine) override;
	void load_cheatfiles(running_machine &machine) override;
	void ui_initialize(running_machine &machine) override;
	void before_load_settings(running_machine &machine) override;
	void update_machine() override;

private:
	vexo_machine_manager(emu_options &options, osd_interface &osd);
	void clear_autoboot_timer() { m_autoboot_timer = nullptr; }
	void run_layout_scripts();

	std::unique_ptr<plugin_options> m_plugins;
	std::unique_ptr<lua_engine> m_lua;
	const game_driver *m_pending_system = nullptr;
	bool m_first_run = true;
	emu_timer *m_autoboot_timer = nullptr;
	// this machine's layout scripts, each text once, and how many have run
	std::vector<std::string> m_layout_scripts;
	std::size_t m_layout_scripts_run = 0;
	bool m_layout_scripts_ready = false;
	std::unique_ptr<vexo_ui_manager> m_ui;
	std::unique_ptr<cheat_manager> m_cheat;
	std::unique_ptr<inifile_manager> m_inifile;
	std::unique_ptr<favorite_manager> m_favorite;

	static vexo_machine_manager *m_manager;
};

#endif // VEXO_FRONTEND_VEXOMAIN_H
