// The plugin menus: the list of plugins with their start switches (written
// to plugin.ini when it goes), the list of menus the plugins registered, and
// one plugin's own menu, whose rows and keys belong to the plugin's script.
#ifndef VEXO_FRONTEND_UI_PLUGINOPT_H
#define VEXO_FRONTEND_UI_PLUGINOPT_H

#include "ui/menu.h"

#include <string>
#include <vector>

namespace ui {

class menu_plugins_configure : public menu
{
public:
	menu_plugins_configure(vexo_ui_manager &mui, render_container &container);
	~menu_plugins_configure() override;

protected:
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

class menu_plugin : public menu
{
public:
	menu_plugin(vexo_ui_manager &mui, render_container &container);

	// empties the stack and shows the named plugin menu alone, pausing the machine
	static void show_menu(vexo_ui_manager &mui, render_container &container, char *menu);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	// the Lua engine's list; a row's ref is its position + 1, since a plugin
	// may register more menus while this list lies beneath its menu
	std::vector<std::string> &m_plugins;
};

class menu_plugin_opt : public menu
{
public:
	menu_plugin_opt(vexo_ui_manager &mui, render_container &container, char *menu);

	// the word a plugin's event function is given for a key, empty for none
	static std::string event_word(const event &ev);
	// the row flags of a plugin's flag word
	static u32 flags_of(const std::string &word);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;

private:
	std::string m_menu;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_PLUGINOPT_H
