/*
 * Runs three menus: one switches plugins on and off, one lists the plugins that offer a menu, and
 * one shows a single plugin's menu, whose rows and reactions come from the Lua engine. Selecting a
 * row of the list pushes that plugin's menu, identified by the row's text, while show_menu opens
 * one directly. The switches live in the machine manager's plugin options and reach plugin.ini
 * when their menu is destroyed.
 */
#include "ui/pluginopt.h"

#include "ui/selector.h"
#include "ui/ui.h"

#include "language.h"
#include "luaengine.h"
#include "pluginopts.h"
#include "vexomain.h"

#include "input/inputtype.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "machine/replacefile.h"

#include "osdcore.h"

#include <cstdint>
#include <cstdio>
#include <tuple>

namespace ui {

namespace {

// Zero must not be used, as the handlers take a null reference for a row without an action.
void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

// Throws when there is no engine, so callers can use the result unchecked.
lua_engine &engine()
{
	lua_engine *const lua = vexo_machine_manager::instance()->lua();
	if (!lua)
		throw emu_fatalerror("ui::menu_plugin - no Lua engine\n");
	return *lua;
}

} // anonymous namespace


//**************************************************************************
//  PLUGIN ENABLE LIST
//**************************************************************************

menu_plugins_configure::menu_plugins_configure(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
{
}

// plugin.ini holds the switches as they are now, changed or not
menu_plugins_configure::~menu_plugins_configure()
{
	std::string error;
	if (!replacing_file::write_text(machine().options().value(OPTION_INIPATH), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_NO_BOM,
			"plugin.ini", vexo_machine_manager::instance()->plugins().output_ini(), error, true))
		osd_printf_error("Could not write INI file plugin.ini\n%s\n", error);
}

void menu_plugins_configure::populate(float &customtop, float &)
{
	// The reference is a pointer to the plugin's own name, which handle reads back as a C string
	// to find the entry. The entries must therefore not move or be renamed while the rows exist.
	for (plugin_entry &plugin : vexo_machine_manager::instance()->plugins().plugins())
		item_append_on_off(plugin.description, plugin.start, 0, plugin.name.data());
	item_append(menu_item_type::SEPARATOR);
	// Room for the title box: one text line, a border above and below it, and a gap under the box.
	// With a line of 0.03 and a border of 0.01 this is 0.06; custom_render then draws the box from
	// 0.06 to 0.01 above y1, which is 0.05 high.
	customtop = ui().get_line_height() + (3.0f * ui().box_tb_border());
}

void menu_plugins_configure::handle()
{
	if (menu *const below = parent())
		below->process(PROCESS_NOINPUT);
	const event *const ev = process(PROCESS_NOIMAGE);
	if (!ev || !ev->itemref)
		return;
	// Left, right and select all flip the switch, whichever way it stands.
	if ((ev->iptkey != IPT_UI_LEFT) && (ev->iptkey != IPT_UI_RIGHT) && (ev->iptkey != IPT_UI_SELECT))
		return;
	plugin_entry *const plugin = vexo_machine_manager::instance()->plugins().find(static_cast<const char *>(ev->itemref));
	if (!plugin)
		return;
	// Only the flag changes here; nothing in this step starts or stops the plugin.
	plugin->start = !plugin->start;
	reset(reset_options::REMEMBER_REF);
}

void menu_plugins_configure::custom_render(void *, float top, float, float x1, float y1, float x2, float)
{
	draw_title_box(ui(), container(), colors(), TR("Plugins"), text_layout::word_wrapping::TRUNCATE, x1, x2,
			y1 - top, y1 - ui().box_tb_border(), y1 - top + ui().box_tb_border(), rgb_t(0xef106010));
}


//**************************************************************************
//  PLUGIN MENU LIST
//**************************************************************************

menu_plugin::menu_plugin(vexo_ui_manager &mui, render_container &container)
	: menu(mui, container)
	, m_plugins(engine().menu_list())
{
}

void menu_plugin::populate(float &, float &)
{
	// Counting from one keeps the first row's reference from being null; handle takes the one off
	// again to get the index.
	for (std::size_t i = 0; i < m_plugins.size(); ++i)
		item_append(m_plugins[i], std::string(), 0, ref_of(i + 1));
	item_append(menu_item_type::SEPARATOR);
}

void menu_plugin::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref || (ev->iptkey != IPT_UI_SELECT))
		return;
	const std::size_t index = reinterpret_cast<std::uintptr_t>(ev->itemref) - 1;
	if (index >= m_plugins.size())
		throw emu_fatalerror("ui::menu_plugin::handle - unknown reference\n");
	std::string name = m_plugins[index];
	stack_push<menu_plugin_opt>(ui(), container(), name.data());
}

void menu_plugin::show_menu(vexo_ui_manager &mui, render_container &container, char *menu)
{
	running_machine &machine = mui.machine();
	// Emptied first, so that no older menu lies beneath the plugin's.
	get_global_state(machine)->stack_reset();
	stack_push<menu_plugin_opt>(mui, container, menu);
	mui.show_menu();
	machine.pause();
}


//**************************************************************************
//  ONE PLUGIN'S MENU
//**************************************************************************

menu_plugin_opt::menu_plugin_opt(vexo_ui_manager &mui, render_container &container, char *menu)
	: ui::menu(mui, container)
	, m_menu(menu)
{
}

// The whole word has to match: "lr" gives both arrows, but "rl" or an unknown word gives a row
// without flags.
u32 menu_plugin_opt::flags_of(const std::string &word)
{
	if (word == "off")
		return FLAG_DISABLED;
	if (word == "l")
		return FLAG_LEFT_ARROW;
	if (word == "r")
		return FLAG_RIGHT_ARROW;
	if (word == "lr")
		return FLAG_LEFT_ARROW | FLAG_RIGHT_ARROW;
	return 0;
}

// Translates an input into the word the plugin's callback receives. An empty string marks an input
// that is not passed on, and handle then stops.
std::string menu_plugin_opt::event_word(const event &ev)
{
	switch (ev.iptkey)
	{
	case IPT_UI_UP: return "up";
	case IPT_UI_DOWN: return "down";
	case IPT_UI_LEFT: return "left";
	case IPT_UI_RIGHT: return "right";
	case IPT_UI_SELECT: return "select";
	case IPT_UI_CANCEL: return "cancel";
	case IPT_UI_DISPLAY_COMMENT: return "comment";
	case IPT_UI_CLEAR: return "clear";
	case IPT_SPECIAL:
	{
		// A typed character travels as its decimal code, so "A" becomes "65". Sixteen bytes are
		// enough, as the largest 32-bit value has ten digits.
		char code[16];
		std::snprintf(code, sizeof(code), "%u", unsigned(ev.unichar));
		return code;
	}
	default: return std::string();
	}
}

void menu_plugin_opt::populate(float &, float &)
{
	std::vector<std::tuple<std::string, std::string, std::string> > entries;
	engine().menu_populate(m_menu, entries);
	// Counts each entry, separators included, so that a reference equals the entry's place in the
	// list the plugin gave. For "Speed", "---" and "Reset" the selectable rows get 1 and 3, and
	// the callback is given 3 for the last.
	std::uintptr_t k = 1;
	for (auto &[text, subtext, flags] : entries)
	{
		if (text == "---")
			item_append(menu_item_type::SEPARATOR);
		else
			item_append(std::move(text), std::move(subtext), flags_of(flags), ref_of(k));
		++k;
	}
	item_append(menu_item_type::SEPARATOR);
}

void menu_plugin_opt::handle()
{
	const event *const ev = process(0);
	if (!ev || !ev->itemref)
		return;
	const std::string word = event_word(*ev);
	if (word.empty())
		return;
	const int index = int(reinterpret_cast<std::uintptr_t>(ev->itemref));
	// A true result has the rows fetched from the plugin again. The selection is kept by entry
	// number, so it may land on a different row if the plugin has added or removed entries above
	// it.
	if (engine().menu_callback(m_menu, index, word))
		reset(reset_options::REMEMBER_REF);
}

} // namespace ui
