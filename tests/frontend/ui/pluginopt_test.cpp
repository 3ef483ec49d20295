// The plugin menus over uitest, with plugins described by jq and a boot.lua
// in "pluginspath" that registers menus: the enable list's switches and the
// plugin.ini it leaves (and keeps when the host refuses the new one), the list
// of registered menus, one plugin's rows against what lua5.3 makes of the
// same populate function, the events its callback is given, and a plugin
// opening its menu over the open stack.
#include "step_run.h"
#include "ui_fixture.h"

#include "ui/mainmenu.h"
#include "ui/menu.h"
#include "ui/pluginopt.h"
#include "ui/ui.h"

#include "luaengine.h"
#include "pluginopts.h"
#include "vexomain.h"

#include "input/inputtype.h"
#include "input/uiinput.h"
#include "machine/emuopts.h"
#include "machine/machine.h"
#include "osdoptions.h"
#include "render/render.h"
#include "render/rendfont.h"

#include "file_size_limit.h"
#include "osd_output_capture.h"
#include "refused_write.h"
#include "test_command.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace pluginopt_checks {

using ui_test::row_texts;
using ui_test::run_step;
using ui_test::run_steps;
using ui_test::select_row;
using ui_test::selected_text;
using ui_test::stack_top;
using ui_test::ui_run;
using vexo_test::quote;

constexpr u32 L = ui::menu::FLAG_LEFT_ARROW, R = ui::menu::FLAG_RIGHT_ARROW, OFF = ui::menu::FLAG_DISABLED;

// the menu the selection UI would be: the plugin enable list lies over it
class plain_menu : public ui::menu
{
public:
	using ui::menu::menu;
	// Goes up with each custom_render() call, which is how a test can tell that this menu is still
	// drawn while another lies on top.
	int frames = 0;

protected:
	void populate(float &, float &) override { item_append(std::string("Parent row"), std::string(), 0, nullptr); }
	void handle() override { process(0); }
	void custom_render(void *, float, float, float, float, float, float) override { ++frames; }
};

// The rows a plugin's populate function returns. Numbers are texts to both
// sides, other values are not; the walk stops at the first missing entry.
constexpr const char *ROWS_LUA = R"lua(return function()
	return {
		{ "A", "one", "l" },
		{ "---", "", "" },
		{ "B", "two", "r" },
		{ "C", 3, "lr" },
		{ "D", 4.5, "LR" },
		{ "E", true, "rl" },
		{ "F", "", "off" },
		{ "G" },
		{ "H", "x", "lr", "ignored" },
		"not a row",
	}
end
)lua";

// registers "first" twice, "second" whose populate fails, and logs every
// callback; the globals answer and fail steer what the callback does
constexpr const char *BOOT_LUA = R"lua(calls = {}
answer = false
fail = false
local folder = debug.getinfo(1, "S").source:sub(2):match("(.*/)")
local rows = dofile(folder .. "rows.lua")
changed = nil
local function populate()
	local r = rows()
	if changed then r[1][2] = changed end
	return r
end
local function callback(index, event)
	calls[#calls + 1] = index .. ":" .. event
	if fail then error("broken callback") end
	return answer
end
emu.register_menu(callback, populate, "first")
emu.register_menu(function() return false end, function() error("broken populate") end, "second")
emu.register_menu(callback, populate, "first")
)lua";

// what lua5.3 itself prints for the same rows, one "text|subtext|flags" line each
constexpr const char *DRIVER_LUA = R"lua(local populate = dofile(arg[1])
for _, e in ipairs(populate()) do
	if type(e) == "table" then
		local t = {}
		for i = 1, 3 do
			local v = e[i]
			t[i] = (type(v) == "string" or type(v) == "number") and tostring(v) or ""
		end
		print(table.concat(t, "|"))
	end
end
)lua";

void write_file(const std::string &path, const std::string &text)
{
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	// The stream is a temporary, closed at the end of the statement, so the text is written out
	// when the function returns. Binary mode keeps line ends as given.
	std::ofstream(path, std::ios::binary) << text;
}

// a plugin description made by jq in its own folder under "pluginspath"
void write_plugin(ui_run &run, const std::string &name, const std::string &description, bool start)
{
	const std::string folder = run.folder().file("plugins/" + name);
	std::filesystem::create_directories(folder);
	// This is a jq program and not JSON: the keys are bare and jq -n turns it into the real file.
	// The name and description go in unescaped, so they must not hold double quotes or
	// backslashes. start is written as a string, "true" or "false".
	const std::string json = "{plugin: {name: \"" + name + "\", description: \"" + description + "\", type: \"plugin\", start: \""
			+ (start ? "true" : "false") + "\"}}";
	ASSERT_EQ(0, vexo_test::run("jq -n " + quote(json) + " > " + quote(folder + "/plugin.json")).status);
}

// the fixture's plugins and scripts, then the engine as the front end starts it
void start_plugins(ui_run &run)
{
	// The option, the descriptions and both scripts have to be in place before start_luaengine().
	// rows.lua lies beside boot.lua because that script loads it from its own folder.
	run.options().set_value(OPTION_PLUGINS, "1", OPTION_PRIORITY_CMDLINE);
	write_plugin(run, "alpha", "Alpha plugin", true);
	write_plugin(run, "beta", "Beta plugin", false);
	write_file(run.folder().file("rows.lua"), ROWS_LUA);
	write_file(run.folder().file("boot.lua"), BOOT_LUA);
	vexo_machine_manager::instance()->start_luaengine();
}

lua_engine &engine() { return *vexo_machine_manager::instance()->lua(); }

// the Lua global table calls, in order
std::vector<std::string> calls()
{
	// This L is the Lua state and hides the arrow flag of the same name inside the function.
	lua_State *const L = engine().state();
	std::vector<std::string> result;
	lua_getglobal(L, "calls");
	// Lua arrays count from 1, and the first nil ends the walk. That nil and the table are still
	// on the stack after the loop, hence the final pop of two. Each text is copied into the vector
	// before its value is popped, as Lua may free it after that.
	for (lua_Integer i = 1; lua_geti(L, -1, i) != LUA_TNIL; ++i)
	{
		result.emplace_back(lua_tostring(L, -1));
		lua_pop(L, 1);
	}
	lua_pop(L, 2);
	return result;
}

struct row
{
	std::string text, subtext;
	u32 flags;
	std::uintptr_t ref;
	bool separator;
	bool operator==(const row &) const = default;
};

// Lets gtest print a row when a comparison fails. It stands in the same namespace as row because
// gtest finds the operator through its argument's type.
std::ostream &operator<<(std::ostream &out, const row &r)
{
	return out << (r.separator ? "separator" : r.text + "=" + r.subtext) << " flags " << r.flags << " ref " << r.ref;
}

std::vector<row> rows_of(const ui::menu &m)
{
	std::vector<row> result;
	for (const ui::menu_item &item : m.items())
	{
		// Separators lose their texts and ref here, so a test expects the same empty entry
		// whatever the item held; only their flags come through.
		if (item.type == ui::menu_item_type::SEPARATOR)
			result.push_back({ "", "", item.flags, 0, true });
		else
			result.push_back({ item.text, item.subtext, item.flags, reinterpret_cast<std::uintptr_t>(item.ref), false });
	}
	return result;
}

// taps a key on the named row of the menu on top
run_step press(ui_run &run, const char *text, ioport_type key)
{
	// The step keeps a reference to run and the bare text pointer, so both must live until it has
	// been carried out. If the row isn't there, ASSERT_TRUE leaves the step before the tap, and
	// the key isn't sent to some other row.
	return [&run, text, key] (running_machine &machine) {
		ASSERT_TRUE(select_row(*stack_top(machine), text)) << text;
		run.tap(key);
	};
}

void open_plugin_menu(ui_run &run, running_machine &machine, const char *name)
{
	run.ui().show_menu();
	std::string menu(name);
	ui::menu::stack_push<ui::menu_plugin_opt>(run.ui(), machine.render().ui_container(), menu.data());
}

TEST(PluginEnableList, switches_follow_the_keys_and_closing_writes_plugin_ini)
{
	// row is null when no key is to be sent. alpha and beta are the switches expected after the
	// key, starting from alpha On and beta Off: left on Beta plugin finds it off already and
	// changes nothing, right turns it On.
	struct key_case { const char *row; ioport_type key; const char *alpha, *beta; };
	const key_case cases[] = {
		// no change at all, and still the file
		{ nullptr, IPT_INVALID, "On", "Off" },
		// left only on an enabled plugin, right only on a disabled one
		{ "Alpha plugin", IPT_UI_LEFT, "Off", "Off" },
		{ "Beta plugin", IPT_UI_LEFT, "On", "Off" },
		{ "Beta plugin", IPT_UI_RIGHT, "On", "On" },
		{ "Alpha plugin", IPT_UI_RIGHT, "On", "Off" },
		// select either way
		{ "Alpha plugin", IPT_UI_SELECT, "Off", "Off" },
		{ "Beta plugin", IPT_UI_SELECT, "On", "On" },
	};
	for (const key_case &c : cases)
	{
		SCOPED_TRACE(c.row ? c.row : "(no key)");
		ui_run run("uitest");
		start_plugins(run);
		std::vector<row> first;
		std::vector<std::string> drawn, after;
		std::string selected;
		int parent_frames = 0;
		std::vector<run_step> steps = {
			[&] (running_machine &machine) {
				run.ui().show_menu();
				ui::menu::stack_push<plain_menu>(run.ui(), machine.render().ui_container());
				ui::menu::stack_push<ui::menu_plugins_configure>(run.ui(), machine.render().ui_container());
			},
			[&] (running_machine &machine) {
				first = rows_of(*stack_top(machine));
				drawn = ui_test::text_rows(machine.render().ui_container(), *run.ui().get_font());
				if (c.row)
					press(run, c.row, c.key)(machine);
			},
			[&] (running_machine &machine) {
				after = row_texts(*stack_top(machine), true);
				selected = selected_text(*stack_top(machine));
				parent_frames = static_cast<plain_menu *>(stack_top(machine)->parent())->frames;
				run.tap(IPT_UI_CANCEL);
			},
			[&] (running_machine &machine) {
				EXPECT_NE(nullptr, dynamic_cast<plain_menu *>(stack_top(machine)));
			},
		};
		// With no plugin.ini at the start, one that is there afterwards comes from this run, even
		// in the case without a key.
		ASSERT_FALSE(std::filesystem::exists(run.folder().file("plugin.ini")));
		run_steps(run, steps);

		// in the order the plugins were found, each ref its name
		std::vector<row> want, want_first;
		std::vector<std::string> want_after;
		// The expected rows are built from the manager's own list, as nothing here fixes which
		// plugin was found first.
		for (const plugin_entry &plugin : vexo_machine_manager::instance()->plugins().plugins())
		{
			const bool alpha = plugin.name == "alpha";
			// An enabled plugin can only go left to Off and a disabled one only right to On, so
			// each has a single arrow. The ref is 0 because the loop below clears those it has
			// checked.
			want_first.push_back({ plugin.description, alpha ? "On" : "Off", alpha ? L : R, 0, false });
			want_after.push_back(plugin.description + "=" + (alpha ? c.alpha : c.beta));
		}
		want_first.push_back({ "", "", 0, 0, true });
		want_first.push_back({ "Return to Previous Menu", "", 0, 0, false });
		want_after.push_back("Return to Previous Menu=");
		for (row &r : first)
		{
			if (!r.separator && (r.text != "Return to Previous Menu"))
			{
				// The run is over by now, so a ref has to point at text that outlives its menu.
				// Read as a plugin name, it must lead back to the description on its row; the
				// address itself can't be predicted and is zeroed afterwards.
				const plugin_entry *const plugin = vexo_machine_manager::instance()->plugins().find(reinterpret_cast<const char *>(r.ref));
				EXPECT_TRUE(plugin && (plugin->description == r.text)) << r;
			}
			r.ref = 0;
		}
		EXPECT_EQ(want_first, first);
		EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), "Plugins"));
		// the menu beneath is drawn every frame, and takes no keys
		EXPECT_GT(parent_frames, 2);
		EXPECT_EQ(want_after, after);
		if (c.row)
		{
			EXPECT_EQ(c.row, selected);
		}

		const std::string expected = run.folder().file("expected.ini");
		write_file(expected, vexo_machine_manager::instance()->plugins().output_ini());
		// cmp gives 0 only for identical files and not for a missing one, so this covers both that
		// closing wrote the file and what it wrote.
		EXPECT_EQ(0, vexo_test::run("cmp " + quote(expected) + " " + quote(run.folder().file("plugin.ini"))).status);
	}
}

TEST(PluginEnableList, a_plugin_ini_the_host_refuses_to_write_keeps_the_old_file_and_names_it)
{
	ui_run run("uitest");
	start_plugins(run);
	const ui_test::refused_write file(run.folder().file("plugin.ini"), "alpha 0\n");
	// Held in an optional because the limit must begin in one step and end in another. It is on
	// just from the cancel to the next step, so other writes in the run are not held to it.
	std::optional<emu_test::file_size_limit> limit;
	bool back_below = false;
	run_steps(run, {
		[&] (running_machine &machine) {
			run.ui().show_menu();
			ui::menu::stack_push<plain_menu>(run.ui(), machine.render().ui_container());
			ui::menu::stack_push<ui::menu_plugins_configure>(run.ui(), machine.render().ui_container());
		},
		[&] (running_machine &machine) {
			// a switch changed, so the new file differs from the old one
			press(run, "Beta plugin", IPT_UI_RIGHT)(machine);
		},
		[&] (running_machine &) {
			// the plugin list is longer than this
			limit.emplace(8);
			run.tap(IPT_UI_CANCEL);
		},
		[&] (running_machine &machine) {
			limit.reset();
			back_below = dynamic_cast<plain_menu *>(stack_top(machine)) != nullptr;
		},
	});
	EXPECT_TRUE(back_below);
	file.expect_kept();
}

TEST(PluginMenus, the_list_holds_every_registered_name_and_opens_its_menu)
{
	ui_run run("uitest");
	start_plugins(run);
	std::vector<std::string> listed;
	std::string opened;
	std::vector<run_step> steps = {
		[&] (running_machine &machine) {
			// the main menu's Plugin Options
			run.ui().show_menu();
			ui::menu::stack_push<ui::menu_main>(run.ui(), machine.render().ui_container());
		},
		press(run, "Plugin Options", IPT_UI_SELECT),
		[&] (running_machine &machine) {
			ASSERT_NE(nullptr, dynamic_cast<ui::menu_plugin *>(stack_top(machine)));
			listed = row_texts(*stack_top(machine));
		},
		press(run, "second", IPT_UI_SELECT),
		[&] (running_machine &machine) {
			ASSERT_NE(nullptr, dynamic_cast<ui::menu_plugin_opt *>(stack_top(machine)));
			// a plugin registering menus while the list lies beneath
			for (int i = 0; i < 100; ++i)
				engine().load_string("emu.register_menu(function() end, function() return {} end, 'more')");
			run.tap(IPT_UI_CANCEL);
		},
		[&] (running_machine &machine) {
			ASSERT_NE(nullptr, dynamic_cast<ui::menu_plugin *>(stack_top(machine)));
			// the third row still names the menu it did
			ui::menu &list = *stack_top(machine);
			// Row 2, counting from 0, is the second "first". The hundred registrations happened
			// after this list was built, so the row's hold on its name is tested against a
			// registry that has grown since.
			list.set_selected_index(2);
			run.tap(IPT_UI_SELECT);
		},
		[&] (running_machine &machine) {
			ui::menu_plugin_opt *const top = dynamic_cast<ui::menu_plugin_opt *>(stack_top(machine));
			ASSERT_NE(nullptr, top);
			opened = top->items().front().text;
		},
	};
	run_steps(run, steps);
	EXPECT_EQ((std::vector<std::string>{ "first", "second", "first", "Return to Previous Menu" }), listed);
	EXPECT_EQ("A", opened);
}

TEST(PluginMenus, rows_come_from_the_populate_function_as_lua_makes_them)
{
	ui_run run("uitest");
	start_plugins(run);
	std::vector<row> rows;
	std::vector<std::string> second;
	std::vector<std::tuple<std::string, std::string, std::string> > entries;
	bool f_selectable = true;
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	std::vector<run_step> steps = {
		[&] (running_machine &machine) { open_plugin_menu(run, machine, "first"); },
		[&] (running_machine &machine) {
			// A ref is the entry's place in the Lua table, counting from 1. The separator in place
			// 2 uses up a number, so B has 3; rows_of() shows the separator's own as 0.
			rows = rows_of(*stack_top(machine));
			for (const ui::menu_item &item : stack_top(machine)->items())
				if (item.text == "F")
					f_selectable = ui::menu::is_selectable(item);
			// Asks the engine for the raw entries, flag words still as text, which is the form the
			// lua5.3 driver prints; the rows read above have already become flags and refs.
			engine().menu_populate("first", entries);
			open_plugin_menu(run, machine, "second");
		},
		[&] (running_machine &machine) { second = row_texts(*stack_top(machine)); },
	};
	run_steps(run, steps);
	const std::string log = capture.text(OSD_OUTPUT_CHANNEL_ERROR);

	// The same rows.lua goes to lua5.3 as arg[1]. The first entry gives "A|one|l" on both sides,
	// E's true becomes an empty text, and the string "not a row" gives no line at all.
	const std::string driver = run.folder().file("driver.lua");
	write_file(driver, DRIVER_LUA);
	ASSERT_TRUE(vexo_test::have_command("lua5.3"));
	std::string ours;
	for (const auto &[text, subtext, flags] : entries)
		ours += text + "|" + subtext + "|" + flags + "\n";
	EXPECT_EQ(vexo_test::run_command("lua5.3 " + quote(driver) + " " + quote(run.folder().file("rows.lua"))), ours);

	// flag words exactly, separators counted in the refs
	EXPECT_EQ((std::vector<row>{
			{ "A", "one", L, 1, false }, { "", "", 0, 0, true }, { "B", "two", R, 3, false }, { "C", "3", L | R, 4, false },
			{ "D", "4.5", 0, 5, false }, { "E", "", 0, 6, false }, { "F", "", OFF, 7, false }, { "G", "", 0, 8, false },
			{ "H", "x", L | R, 9, false }, { "", "", 0, 0, true }, { "Return to Machine", "", 0, 0, false } }), rows);
	EXPECT_FALSE(f_selectable);
	// a populate function that fails leaves only the closing rows
	EXPECT_NE(std::string::npos, log.find("[LUA ERROR] in menu_populate: ")) << log;
	EXPECT_NE(std::string::npos, log.find("broken populate")) << log;
	// The closing row's text depends on what lies beneath: this menu was opened over "first",
	// which itself had nothing below and ended in "Return to Machine".
	EXPECT_EQ((std::vector<std::string>{ "Return to Previous Menu" }), second);
}

TEST(PluginMenus, keys_go_to_the_callback_with_the_row_and_the_word)
{
	ui_run run("uitest");
	start_plugins(run);
	std::vector<std::string> selected, subtexts;
	std::string log;
	// Records the selection and the first row's subtext, the one text that the changed global
	// alters, so a rebuild of the rows shows up as "one" turning into "new".
	const auto note = [&] (running_machine &machine) {
		selected.push_back(selected_text(*stack_top(machine)));
		subtexts.push_back(stack_top(machine)->items().front().subtext);
	};
	std::vector<run_step> steps = {
		[&] (running_machine &machine) { open_plugin_menu(run, machine, "first"); },
		press(run, "B", IPT_UI_SELECT),
		[&] (running_machine &machine) {
			note(machine);
			ASSERT_TRUE(select_row(*stack_top(machine), "A"));
			machine.ui_input().push_char_event(run.host().window(), U'a');
		},
		press(run, "A", IPT_UI_DOWN),
		[&] (running_machine &machine) { note(machine); },
		press(run, "C", IPT_UI_LEFT),
		press(run, "H", IPT_UI_RIGHT),
		press(run, "G", IPT_UI_CLEAR),
		// a true answer rebuilds the rows and keeps the selection
		[&] (running_machine &machine) {
			// Both globals are needed: changed gives populate() a new subtext, and the true answer
			// makes the menu ask for it.
			engine().load_string("answer = true changed = 'new'");
			press(run, "C", IPT_UI_SELECT)(machine);
		},
		[&] (running_machine &machine) {
			note(machine);
			// a failing callback changes nothing
			engine().load_string("fail = true changed = 'newer'");
			// Lives until the end of this step, so it sees the error of the direct call; the tap
			// below is handled after it has gone.
			osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
			ASSERT_TRUE(select_row(*stack_top(machine), "D"));
			// Place 5 is D, the selected row. An error in the callback counts as a false answer,
			// so "newer" does not reach the rows.
			ASSERT_FALSE(engine().menu_callback("first", 5, "select"));
			log = capture.text(OSD_OUTPUT_CHANNEL_ERROR);
			run.tap(IPT_UI_SELECT);
		},
		[&] (running_machine &machine) {
			note(machine);
			engine().load_string("fail = false answer = false");
			run.tap(IPT_UI_CANCEL);
		},
		[&] (running_machine &machine) { EXPECT_EQ(nullptr, stack_top(machine)); },
	};
	run_steps(run, steps);
	// Row numbers are places in the Lua table, so B is 3. Down pressed on A gives 3 and not 1: the
	// selection moves first, past the separator, and the callback hears of the row reached. The
	// typed a arrives as its code, 97. D's select is there twice, once from the direct call and
	// once from the key, because the callback logs before it raises its error.
	EXPECT_EQ((std::vector<std::string>{ "3:select", "1:97", "3:down", "4:left", "9:right", "8:clear", "4:select",
			"5:select", "5:select", "5:cancel" }), calls());
	EXPECT_EQ((std::vector<std::string>{ "B", "B", "C", "D" }), selected);
	EXPECT_EQ((std::vector<std::string>{ "one", "one", "new", "new" }), subtexts);
	EXPECT_NE(std::string::npos, log.find("[LUA ERROR] in menu_callback: ")) << log;
	EXPECT_NE(std::string::npos, log.find("broken callback")) << log;
	// without a function for the name
	EXPECT_FALSE(engine().menu_callback("nothing", 1, "select"));
}

TEST(PluginMenus, flag_words_and_event_words)
{
	// Words match whole and by case: "LR" and "rl" give no arrows, just as the empty word does.
	struct flag_case { const char *word; u32 flags; };
	for (const flag_case &c : { flag_case{ "off", OFF }, flag_case{ "l", L }, flag_case{ "r", R }, flag_case{ "lr", L | R },
			flag_case{ "LR", 0 }, flag_case{ "rl", 0 }, flag_case{ "Off", 0 }, flag_case{ "", 0 } })
		EXPECT_EQ(c.flags, ui::menu_plugin_opt::flags_of(c.word)) << c.word;

	// For IPT_SPECIAL the word is the character's code in decimal, 0x1f600 giving 128512. Page up
	// and zoom in have no word and give an empty one.
	struct word_case { int key; char32_t ch; const char *word; };
	for (const word_case &c : { word_case{ IPT_UI_UP, 0, "up" }, word_case{ IPT_UI_DOWN, 0, "down" },
			word_case{ IPT_UI_LEFT, 0, "left" }, word_case{ IPT_UI_RIGHT, 0, "right" }, word_case{ IPT_UI_SELECT, 0, "select" },
			word_case{ IPT_UI_CANCEL, 0, "cancel" }, word_case{ IPT_UI_DISPLAY_COMMENT, 0, "comment" },
			word_case{ IPT_UI_CLEAR, 0, "clear" }, word_case{ IPT_SPECIAL, U'a', "97" },
			word_case{ IPT_SPECIAL, char32_t(0x1f600), "128512" }, word_case{ IPT_UI_PAGE_UP, 0, "" },
			word_case{ IPT_UI_ZOOM_IN, 0, "" } })
	{
		ui::menu::event ev;
		ev.iptkey = c.key;
		ev.unichar = c.ch;
		EXPECT_EQ(c.word, ui::menu_plugin_opt::event_word(ev)) << c.key;
	}
}

TEST(PluginMenus, show_menu_from_a_script_replaces_the_stack_and_pauses)
{
	ui_run run("uitest");
	start_plugins(run);
	bool paused_before = true;
	std::vector<run_step> steps = {
		[&] (running_machine &machine) {
			// Two menus lie open so that the null parent in the last step shows both were cleared,
			// not just the top one.
			run.ui().show_menu();
			ui::menu::stack_push<plain_menu>(run.ui(), machine.render().ui_container());
			ui::menu::stack_push<ui::menu_main>(run.ui(), machine.render().ui_container());
		},
		[&] (running_machine &machine) {
			// Taken just before the script runs: with the menus open the machine is still running,
			// so the pause seen later comes from show_menu.
			paused_before = machine.paused();
			engine().load_string("emu.show_menu('first')");
		},
		[&] (running_machine &machine) {
			ui::menu *const top = stack_top(machine);
			ASSERT_NE(nullptr, dynamic_cast<ui::menu_plugin_opt *>(top));
			EXPECT_EQ(nullptr, top->parent());
			EXPECT_EQ("A", top->items().front().text);
			EXPECT_TRUE(machine.paused());
			EXPECT_EQ(ui_callback_type::MENU, run.ui().handler_kind());
		},
	};
	run_steps(run, steps);
	EXPECT_FALSE(paused_before);
}

} // namespace pluginopt_checks
} // anonymous namespace
