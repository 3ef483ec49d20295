// Scripts in the engine's state: how chunks load and fail, the globals,
// the module search path, the callback lists and menus, the emu table, and
// waits, lists and layout scripts on the empty system run by the manager.
#include "frontend_fixture.h"

#include "iptseqpoll.h"
#include "language.h"
#include "luaengine.h"
#include "pluginopts.h"
#include "vexomain.h"
#include "vexoopts.h"

#include "device/gamedrv.h"
#include "emuinfo.h"
#include "machine/emuopts.h"
#include "machine/machine.h"

#include "xmlfile.h"

#include "osd_output_capture.h"
#include "test_command.h"
#include "test_source.h"
#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include <unistd.h>

using vexo_test::quote;

namespace {

using frontend_test::script_global;

// Gathers the non-empty lines of a text. A set forgets order and repeats, so callers can compare
// output whose order is not fixed, such as a walk with pairs, but a line printed twice looks the
// same as one printed once.
std::set<std::string> script_lines(const std::string &text)
{
	std::set<std::string> result;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line); )
		if (!line.empty())
			result.insert(line);
	return result;
}

// coroutines the registry still holds, the main thread aside
int threads_in_registry(lua_State *L)
{
	int count = 0;
	// A nil key starts the walk. From then on lua_next takes the last key off the stack and pushes
	// the next key and value, or pushes nothing at the end, so the stack is back at its old height
	// when the loop ends.
	lua_pushnil(L);
	while (lua_next(L, LUA_REGISTRYINDEX))
	{
		// The main thread sits under the integer key LUA_RIDX_MAINTHREAD. References made with
		// luaL_ref have integer keys too, so the key's value has to be compared as well as its
		// type. lua_tointeger leaves the key as it is, which lua_next depends on.
		if (lua_type(L, -1) == LUA_TTHREAD && !(lua_isinteger(L, -2) && lua_tointeger(L, -2) == LUA_RIDX_MAINTHREAD))
			++count;
		// Drops the value and keeps the key, which the next lua_next call needs on top of the
		// stack.
		lua_pop(L, 1);
	}
	return count;
}

// a bare engine with emu, and everything it prints
struct script_engine
{
	script_engine() { lua.initialize(); }
	std::string errors() const { return capture.text(OSD_OUTPUT_CHANNEL_ERROR); }
	std::string text(const char *name) { return script_global(lua.state(), name); }

	// Declared before the engine, so it is built first and destroyed last: what the engine prints
	// while it is set up in the constructor body, or while it shuts down, still goes into the
	// capture.
	osd_output_capture capture;
	lua_engine lua;
};

// Runs every case in a fresh engine and compares all of its error output with the expected text.
// An empty expected text means the chunk must load and run silently, as the UTF-16 file does.
TEST(LuaLoading, failures_print_one_line_and_chunks_run_on_the_main_thread)
{
	vexo_test::temp_dir folder("luaload");
	folder.write("syntax.lua", "x = = 1\n");
	folder.write("a_script_whose_name_passes_the_sixty_characters_the_library_keeps.lua", "x = = 1\n");
	// The length is given because the text is full of zero bytes, at which the plain constructor
	// would stop. It is 2 bytes of byte order mark and 11 characters of 2 bytes, 24 in all.
	folder.write("wide.lua", std::string("\xff\xfe" "w\0i\0d\0e\0 \0=\0 \0'\0\xe9\0'\0\n\0", 24));
	folder.write("source.lua", "compiled = 'yes'\n");
	// The chunk is compiled from valid source, so a refusal further down can come from its binary
	// form and not from a mistake in the script. The assertion ends the test here if the compiler
	// did not run.
	ASSERT_EQ(0, vexo_test::run("luac5.3 -o " + quote(folder / "compiled.luac") + " " + quote(folder / "source.lua")).status);
	// The three emu.wait rows fix the order of the checks on the main thread. A missing duration
	// is reported as a bad argument first, but 1e12 is answered with the complaint about the
	// coroutine, so that check comes before the one on the size of the duration.
	static const struct { bool file; const char *what; const char *errors; } s_cases[] =
	{
		// the file, the line and the reason; %s is the folder
		{ true, "missing.lua", "[LUA ERROR] cannot read %s/missing.lua: No such file or directory\n" },
		{ true, "syntax.lua", "[LUA ERROR] loading Lua script: %s/syntax.lua:1: unexpected symbol near '='\n" },
		{ true, "a_script_whose_name_passes_the_sixty_characters_the_library_keeps.lua",
			"[LUA ERROR] loading Lua script: %s/a_script_whose_name_passes_the_sixty_characters_the_library_keeps.lua:1: unexpected symbol near '='\n" },
		{ true, "wide.lua", "" },
		{ false, "x = = 1", "[LUA ERROR] loading Lua script: [string \"x = = 1\"]:1: unexpected symbol near '='\n" },
		{ false, "error('x')", "[LUA ERROR] in run: [string \"error('x')\"]:1: x\n" },
		// a value that is no text is shown as tostring shows it, or named by its type
		{ false, "error(nil)", "[LUA ERROR] in run: nil\n" },
		{ false, "error(setmetatable({}, { __tostring = function () error('no') end }))", "[LUA ERROR] in run: (an error value of type table that cannot be shown)\n" },
		{ false, "error(setmetatable({}, { __tostring = function () return {} end }))", "[LUA ERROR] in run: (an error value of type table that cannot be shown)\n" },
		{ false, "emu.wait(1)", "[LUA ERROR] in run: [string \"emu.wait(1)\"]:1: cannot wait from outside coroutine\n" },
		{ false, "emu.wait()", "[LUA ERROR] in run: [string \"emu.wait()\"]:1: bad argument #1 to 'wait' (waiting duration expected)\n" },
		{ false, "emu.wait(1e12)", "[LUA ERROR] in run: [string \"emu.wait(1e12)\"]:1: cannot wait from outside coroutine\n" },
		// a compiled chunk is never loaded: Lua does not check one, and a changed one corrupts memory
		{ true, "compiled.luac", "[LUA ERROR] loading Lua script: attempt to load a binary chunk (mode is 't')\n" },
	};
	for (const auto &c : s_cases)
	{
		SCOPED_TRACE(c.what);
		script_engine rig;
		// The stack height is taken before the load and compared after it. A load that left its
		// error message or a result behind would let the stack grow with each script.
		const int top = lua_gettop(rig.lua.state());
		if (c.file)
			rig.lua.load_script((folder / c.what).c_str());
		else
			rig.lua.load_string(c.what);
		EXPECT_EQ(util::string_format(c.errors, folder.path()), rig.errors());
		EXPECT_EQ(top, lua_gettop(rig.lua.state()));
	}
	script_engine rig;
	rig.lua.load_script((folder / "compiled.luac").c_str());
	// Had the compiled chunk run, this global would hold 'yes'. "(nil)" is how script_global shows
	// a global that was never set.
	EXPECT_EQ("(nil)", rig.text("compiled"));
	rig.lua.load_script((folder / "wide.lua").c_str());
	// The file holds the single UTF-16 unit 00E9, which has to arrive in Lua as the two UTF-8
	// bytes C3 A9.
	EXPECT_EQ("\xc3\xa9", rig.text("wide")) << "UTF-16 runs as its text";
	// a coroutine's own wait beyond the time the machine can count is refused
	rig.lua.load_string("ok, message = coroutine.resume(coroutine.create(function () emu.wait(1e12) end))");
	// Inside a coroutine the wait gets past the check that stopped it on the main thread, and the
	// size of the duration is what fails. coroutine.resume hands the error back as false and a
	// message, so nothing is raised in the chunk itself.
	EXPECT_EQ("false", rig.text("ok"));
	EXPECT_NE(std::string::npos, rig.text("message").find("waiting duration expected"));
}

TEST(LuaGlobals, the_standard_library_and_three_of_the_engine)
{
	// The list of standard globals comes from the installed interpreter and not from a table kept
	// here, so the comparison follows whatever that Lua 5.3 defines.
	std::set<std::string> expected = script_lines(vexo_test::run_command("lua5.3 -e 'for k in pairs(_G) do print(k) end'"));
	// Without this check, a command that failed and printed nothing would surface below as a
	// confusing difference between two sets.
	ASSERT_TRUE(expected.count("string"));
	// the stand-alone interpreter's own table of its command line
	expected.erase("arg");
	expected.insert({ "emu", "manager", "vexo_manager" });
	emu_options options;
	frontend_test::scripted_osd osd;
	// Declared after the options and the osd it was given, so it is destroyed before them.
	std::unique_ptr<vexo_machine_manager> manager(vexo_machine_manager::instance(options, osd));
	lua_engine &lua = *manager->lua();
	lua.initialize();
	lua_State *const L = lua.state();
	// The collecting table is local, so it does not turn up among the globals it is listing.
	lua.load_string("local names = {} for k in pairs(_G) do names[#names + 1] = k end listed = table.concat(names, '\\n')");
	std::set<std::string> found = script_lines(script_global(L, "listed"));
	found.erase("listed");
	EXPECT_EQ(expected, found);
	// the types are reached through members, not by name
	EXPECT_EQ(LUA_TTABLE, lua_getfield(L, LUA_REGISTRYINDEX, "machine"));
	EXPECT_EQ(LUA_TTABLE, lua_getfield(L, LUA_REGISTRYINDEX, "manager"));
	// The registry has no table under this name. The three lookups each push one value, nil
	// included, so three are popped afterwards.
	EXPECT_EQ(LUA_TNIL, lua_getfield(L, LUA_REGISTRYINDEX, "vexo.callbacks"));
	lua_pop(L, 3);
	// rawequal compares the two globals without calling any metamethod, which shows that both
	// names hold the very same object.
	lua.load_string("kinds = type(emu.file) .. type(emu.thread) .. type(emu.item) .. tostring(rawequal(manager, vexo_manager))");
	EXPECT_EQ("tabletabletabletrue", script_global(L, "kinds"));
	// Reading a member that does not exist, plugins_of, must not raise, so pcall returns true.
	// plugins itself is a method: read with a dot it is a function, and called with a colon it
	// gives a table.
	lua.load_string("ok, message = pcall(function () return manager.plugins_of end) members = type(manager.plugins) .. type(manager:plugins())");
	EXPECT_EQ("true", script_global(L, "ok"));
	EXPECT_EQ("functiontable", script_global(L, "members"));
}

TEST(LuaSearchPath, the_current_folder_is_searched_only_when_the_user_says_so)
{
	// With one of these variables set, the engine would not start from its default search path,
	// and the first half of the test would measure the environment instead.
	if (std::getenv("LUA_PATH_5_3") || std::getenv("LUA_PATH") || std::getenv("LUA_CPATH_5_3") || std::getenv("LUA_CPATH"))
		GTEST_SKIP() << "the environment sets a Lua search path";
	vexo_test::temp_dir folder("luapath");
	folder.write("foo.lua", "return 'found'\n");
	folder.write("foo.so", "");
	// The working directory belongs to the whole process, so it is remembered here and put back at
	// the end. Later tests would otherwise run in a temporary folder.
	const std::filesystem::path before = std::filesystem::current_path();
	std::filesystem::current_path(folder.path());
	{
		script_engine rig;
		// Both foo.lua and foo.so lie in the current folder, so a relative entry in either path
		// would have a candidate to find. tostring keeps the first result of pcall, which is
		// whether require succeeded.
		rig.lua.load_string("found = tostring(pcall(require, 'foo')) paths = package.path .. ';' .. package.cpath");
		EXPECT_EQ("false", rig.text("found"));
		EXPECT_EQ(std::string::npos, rig.text("paths").find("./"));
		// The paths must not be empty either: the system's own module folders are still searched.
		EXPECT_NE(std::string::npos, rig.text("paths").find("/usr/"));
	}
	::setenv("LUA_PATH", "./?.lua", 1);
	{
		// The engine is created after the variable is set, because the package library reads it
		// once, when the state's libraries are opened. With "./?.lua", the name foo becomes
		// ./foo.lua.
		script_engine rig;
		rig.lua.load_string("found = require('foo')");
		EXPECT_EQ("found", rig.text("found"));
	}
	::unsetenv("LUA_PATH");
	std::filesystem::current_path(before);
}

TEST(LuaCallbacks, lists_named_entries_and_menus)
{
	struct callback_case
	{
		// The chunk that registers the callbacks. An empty one leaves the engine with no callback,
		// which shows what the call answers by default.
		const char *script;
		// Calls into the engine as the program would and turns the outcome into text, so that
		// lists of very different kinds can share one table of cases.
		std::function<std::string (lua_engine &)> action;
		const char *result;
		// The whole error output, or its start and end with '|' in place of a middle that is not
		// compared, such as a shortened chunk name or the address of a table.
		const char *errors;
	};
	using items = std::vector<std::tuple<std::string, std::string, std::string> >;
	// Flattens the menu into text. In the first menu case the string entry is dropped because it
	// is no table, { 'first' } gets empty text for its two absent fields and prints as "first||;",
	// and the number in { 'a', 2, 'lr' } arrives as the text "2".
	const auto populated = [] (lua_engine &lua) {
		items list;
		lua.menu_populate("m", list);
		std::string result;
		for (const auto &[text, sub, flags] : list)
			result += text + "|" + sub + "|" + flags + ";";
		return result;
	};
	const auto log = [] (lua_engine &lua) { return script_global(lua.state(), "log"); };
	// Callbacks run in the order they were registered and one registered twice runs twice, so f,
	// g, f over two frames log "fgffgf". A value that is no function, the 5 among the stop
	// callbacks, is passed over silently. In the file manager case the first callback fails and
	// the second returns false, so the search goes on. The third returns 'yes', which counts as
	// true and ends it, so '4' is never logged. Asking for the unregistered plugin "q" leaves the
	// result at "4!".
	const callback_case cases[] =
	{
		{ "log = '' local f = function () log = log .. 'f' end emu.register_frame(f) emu.register_frame(function () log = log .. 'g' end) emu.register_frame(f)",
			[log] (lua_engine &lua) { lua.on_machine_frame(); lua.on_machine_frame(); return log(lua); }, "fgffgf", "" },
		{ "emu.register_frame_done(function () error('done') end)",
			[] (lua_engine &lua) { return std::string(lua.frame_hook() ? "true" : "false"); }, "true", "[LUA ERROR] in execute_function: [string \"emu.register_frame_done(|]:1: done\n" },
		{ "", [] (lua_engine &lua) { return std::string(lua.frame_hook() || lua.on_periodic() ? "true" : "false"); }, "false", "" },
		{ "log = '' emu.register_stop(function () log = log .. 'a' end) emu.register_stop(5) emu.register_stop(function () log = log .. 'b' end)",
			[log] (lua_engine &lua) { lua.on_machine_stop(); return log(lua); }, "ab", "" },
		{ "log = '' emu.register_mandatory_file_manager_override(function () log = log .. '1' error({}) end)"
			" emu.register_mandatory_file_manager_override(function (name) log = log .. '2' .. name return false end)"
			" emu.register_mandatory_file_manager_override(function () log = log .. '3' return 'yes' end)"
			" emu.register_mandatory_file_manager_override(function () log = log .. '4' return true end)",
			[log] (lua_engine &lua) { const bool handled = lua.on_missing_mandatory_image("cdrom"); return std::string(handled ? "handled " : "missing ") + log(lua); },
			"handled 12cdrom3", "[LUA ERROR] in on_missing_mandatory_image: table: 0x|\n" },
		{ "", [] (lua_engine &lua) { return std::string(lua.on_missing_mandatory_image("cdrom") ? "handled" : "missing"); }, "missing", "" },
		{ "emu.register_callback(function (v) return v .. '!' end, 'p')",
			[] (lua_engine &lua) { std::string r = "none"; lua.call_plugin("p", 4, r); lua.call_plugin("q", 4, r); return r; }, "4!", "" },
		{ "emu.register_callback(function () error('plugin') end, 'p')",
			[] (lua_engine &lua) { return std::string(lua.call_plugin("p", 1).is_nil() ? "nil" : "value"); }, "nil",
			"[LUA ERROR] in call_plugin: [string \"emu.register_callback(|\"]:1: plugin\n" },
		{ "emu.register_menu(nil, function () return { 'skipped', { 'first' }, { 'a', 2, 'lr' }, { '---', '', '' } } end, 'm')",
			populated, "first||;a|2|lr;---||;", "" },
		{ "emu.register_menu(nil, function () return 'not a list' end, 'm')", populated, "", "" },
		{ "emu.register_menu(nil, function () error('populate') end, 'm')", populated, "",
			"[LUA ERROR] in menu_populate: [string \"emu.register_menu(|\"]:1: populate\n" },
		{ "emu.register_menu(function (i, e) error(e) end, nil, 'm')",
			[] (lua_engine &lua) { return std::string(lua.menu_callback("m", 1, "select") ? "true" : "false"); }, "false",
			"[LUA ERROR] in menu_callback: [string \"emu.register_menu(|\"]:1: select\n" },
		{ "", [] (lua_engine &lua) { return std::string(lua.menu_callback("m", 1, "select") ? "true" : "false"); }, "false", "" },
		{ "emu.register_menu(function () return false end, nil, 'm') emu.register_menu(function (i, e) return math.type(i) == 'integer' and e == 'left' end, nil, 'm')",
			[] (lua_engine &lua) { return std::string(lua.menu_callback("m", 2, "left") ? "true " : "false ") + std::to_string(lua.menu_list().size()); }, "true 2", "" },
	};
	for (const callback_case &c : cases)
	{
		SCOPED_TRACE(c.script);
		// A new engine for every case, as callbacks left over from the previous one would run too
		// and change both the log and the errors.
		script_engine rig;
		rig.lua.load_string(c.script);
		EXPECT_EQ(c.result, c.action(rig.lua));
		// Lua shortens the chunk names of long chunks: the line's start and end
		const std::string expected(c.errors), errors = rig.errors();
		// For "table: 0x|\n" the part before the bar must open the output and the newline must
		// close it, while the address between them may be anything.
		const std::size_t cut = expected.find('|');
		if (cut == std::string::npos)
			EXPECT_EQ(expected, errors);
		else
		{
			EXPECT_EQ(0U, errors.find(expected.substr(0, cut))) << errors;
			// The tail is as long as what follows the bar. Taking the smaller of the two lengths
			// keeps the subtraction from wrapping below zero when the output is shorter than that,
			// so an empty output fails the comparison and does not throw.
			EXPECT_EQ(expected.substr(cut + 1), errors.substr(errors.size() - std::min(errors.size(), expected.size() - cut - 1))) << errors;
			// The two ends could also match the start of one message and the end of another, so
			// the number of messages is checked too.
			EXPECT_EQ(1, rig.capture.count(OSD_OUTPUT_CHANNEL_ERROR));
		}
		EXPECT_EQ(LUA_TNIL, lua_getfield(rig.lua.state(), LUA_REGISTRYINDEX, "vexo.callbacks"));
		lua_pop(rig.lua.state(), 1);
	}
}

TEST(LuaEmu, names_printing_environment_and_translation)
{
	script_engine rig;
	rig.lua.load_string("name, version, pid = emu.app_name(), emu.app_version(), emu.pid() emu.print_info('abc')");
	EXPECT_EQ("vexo", rig.text("name"));
	EXPECT_EQ(emulator_info::get_bare_build_version(), rig.text("version"));
	EXPECT_EQ(std::to_string(::getpid()), rig.text("pid"));
	EXPECT_EQ("abc\n", rig.capture.text(OSD_OUTPUT_CHANNEL_INFO));
	// Passing nil must give a Lua error about the argument's type, reported on the error channel,
	// and the engine has to stay usable for the checks that follow.
	rig.lua.load_string("emu.print_error(nil)");
	EXPECT_NE(std::string::npos, rig.errors().find("string expected, got nil"));

	// machine functions want a machine
	rig.lua.load_string("ok, message = pcall(emu.romname)");
	EXPECT_EQ("no machine is running", rig.text("message"));

	::setenv("VEXO_LUA_SET", "value", 1);
	::unsetenv("VEXO_LUA_UNSET");
	// The envsubst program serves as the reference. The cases cover names with and without braces,
	// names ended by '/' or '-', a variable that is not set, and text with no variable at all.
	for (const char *text : { "$VEXO_LUA_SET/x", "${VEXO_LUA_SET}y", "a$VEXO_LUA_UNSET-b", "${VEXO_LUA_UNSET}c", "plain" })
	{
		SCOPED_TRACE(text);
		rig.lua.load_string((std::string("substituted = emu.subst_env('") + text + "')").c_str());
		// quote keeps the shell from expanding the variables itself, and printf %s adds no
		// newline, which would otherwise appear in the expected text.
		EXPECT_EQ(vexo_test::run_command("printf %s " + quote(text) + " | envsubst"), rig.text("substituted"));
	}
	// getenv returns null when HOME is not set, and building a std::string from null is undefined.
	const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
	// A tilde stands for the home folder when it is the first character and is followed by a slash
	// or the end. "~user" and a tilde further inside the text stay as written.
	static const struct { const char *text; std::string expected; } s_tildes[] =
	{
		{ "~/roms", home + "/roms" },
		{ "~", home },
		{ "~user/roms", "~user/roms" },
		{ "a~/b", "a~/b" },
	};
	for (const auto &c : s_tildes)
	{
		rig.lua.load_string((std::string("substituted = emu.subst_env('") + c.text + "')").c_str());
		EXPECT_EQ(c.expected, rig.text("substituted")) << c.text;
	}

	vexo_test::temp_dir folder("lualang");
	std::filesystem::create_directories(folder / "Lualand");
	// The entry with the empty msgid is the catalogue's header, which gives its character set.
	// "Pause" is the one message it translates.
	folder.write("strings.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"Pause\"\nmsgstr \"Halt\"\n");
	ASSERT_EQ(0, vexo_test::run("msgfmt -o " + quote(folder / "Lualand/strings.mo") + " " + quote(folder / "strings.po")).status);
	emu_options options;
	// The folders are set before load_translation, which looks up the catalogue by the options it
	// is given.
	frontend_test::point_options_at(options, folder.path());
	options.set_value(OPTION_LANGUAGE, "Lualand", 200);
	load_translation(options);
	rig.lua.load_string("translated = emu.lang_translate('Pause') .. ',' .. emu.lang_translate('Resume')");
	// "Resume" is not in the catalogue and comes back unchanged, so a script can pass any text
	// through the translation.
	EXPECT_EQ("Halt,Resume", rig.text("translated"));
	// load_translation receives no engine, so what it loads is held outside this rig. Loading
	// again with the language cleared keeps "Halt" from reaching later tests in the same process.
	options.set_value(OPTION_LANGUAGE, "", 200);
	load_translation(options);
}

// Gives each test a manager with an initialized Lua engine, a folder of its own and an osd that
// runs scripted steps. The tests load their scripts first and then call execute, and because the
// manager outlives the run, the globals can still be read when the machine is gone.
class LuaRun : public ::testing::Test
{
protected:
	LuaRun() : m_folder("luarun")
	{
		// The options are pointed at the temporary folder before the manager is created from them.
		frontend_test::point_options_at(m_options, m_folder.path());
		m_manager = vexo_machine_manager::instance(m_options, m_osd);
		m_manager->lua()->initialize();
	}

	// The body of the destructor runs before the members are destroyed, so the manager goes while
	// the options and the osd it was given still exist.
	~LuaRun() override { delete m_manager; }

	lua_State *state() { return m_manager->lua()->state(); }
	std::string text(const char *name) { return script_global(state(), name); }
	vexo_test::temp_dir m_folder;
	emu_options m_options;
	frontend_test::scripted_osd m_osd;
	vexo_machine_manager *m_manager;
};

TEST_F(LuaRun, the_lists_run_in_the_order_of_a_machines_life)
{
	m_manager->lua()->load_string(
			"log = {} periodic = 0 done = 0 sound = 0\n"
			"local function note(name) return function () log[#log + 1] = name end end\n"
			"emu.register_before_load_settings(note('settings'))\n"
			"emu.register_prestart(note('prestart'))\n"
			"emu.register_start(note('start'))\n"
			"emu.register_frame(note('frame'))\n"
			"emu.register_stop(note('stop'))\n"
			"emu.register_periodic(function () periodic = periodic + 1 end)\n"
			"emu.register_frame_done(function () done = done + 1 end)\n"
			"emu.register_sound_update(function () sound = sound + 1 end)\n");
	int frames_seen = 0;
	// The step stores a count, not an index: the exit is asked for in frame 9, so frames_seen ends
	// at 10.
	m_osd.add_step([&frames_seen] (running_machine &machine, int frame) {
		frames_seen = frame + 1;
		if (frame == 9)
			machine.schedule_exit();
	});
	// Captures the error channel alone. It is checked at the end, so a callback that failed in the
	// middle of the run cannot go unnoticed.
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(0, m_manager->execute());
	// the UI's start-up screens are frames too, before the first reset
	m_manager->lua()->load_string(
			"local events, frames, running = {}, 0, 0\n"
			"for _, name in ipairs(log) do\n"
			"  if name ~= 'frame' then events[#events + 1] = name\n"
			"  else frames = frames + 1 if events[#events] == 'start' then running = running + 1 end end\n"
			"end\n"
			"summary = table.concat(events, ',') .. ' ' .. tostring(periodic >= frames and done >= running and done > 0)\n"
			"frame_count = running");
	// A log of settings, prestart, frame, start, frame, frame, stop gives the events
	// "settings,prestart,start,stop", 3 frames in all and 2 counted as running, because the latest
	// event before them was start. The joined log is printed if the comparison below fails.
	m_manager->lua()->load_string("joined = table.concat(log, ',')");
	EXPECT_EQ("settings,prestart,start,stop true", text("summary")) << text("joined");
	lua_getglobal(state(), "frame_count");
	// A lower bound, not an equality: the frame callbacks may run more often than the scripted
	// steps.
	EXPECT_GE(lua_tointeger(state(), -1), frames_seen);
	lua_pop(state(), 1);
	EXPECT_EQ(10, frames_seen);
	// How many sound updates fall into ten frames is not fixed here, so it is enough that there
	// were some.
	EXPECT_NE("0", text("sound"));
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
}

// The first coroutine notes the time after each wait and ends with an error. The second waits for
// 1000 emulated seconds and is still suspended when the machine stops, so its reference has to be
// dropped without it ever being resumed.
TEST_F(LuaRun, waits_resume_in_emulated_time_and_leave_no_reference)
{
	m_manager->lua()->load_string(
			"emu.register_start(function ()\n"
			"  coroutine.resume(coroutine.create(function ()\n"
			"    t0 = emu.time() emu.wait(1.5) t1 = emu.time() emu.wait('2') t2 = emu.time()\n"
			"    emu.wait(-1) t3 = emu.time() error('after waiting')\n"
			"  end))\n"
			"  coroutine.resume(coroutine.create(function () emu.wait(1000) never = true end))\n"
			"end)\n");
	m_osd.add_step([this] (running_machine &machine, int frame) {
		lua_getglobal(state(), "t3");
		// t3 is set just before the first coroutine raises its error, so its appearance means
		// every wait has ended. The frame limit ends the run if a wait never resumes, and the
		// checks below then fail instead of the test hanging.
		if (!lua_isnil(state(), -1) || frame == 2000)
			machine.schedule_exit();
		// Pops on every frame, whether or not the exit was requested, since lua_getglobal pushes a
		// value even for an unset global.
		lua_pop(state(), 1);
	});
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(0, m_manager->execute());
	lua_State *const L = state();
	lua_getglobal(L, "t0");
	lua_getglobal(L, "t1");
	lua_getglobal(L, "t2");
	lua_getglobal(L, "t3");
	// The globals were pushed in order, so t0 is deepest at -4 and t3 is on top at -1.
	const double t0 = lua_tonumber(L, -4), t1 = lua_tonumber(L, -3), t2 = lua_tonumber(L, -2), t3 = lua_tonumber(L, -1);
	lua_pop(L, 4);
	EXPECT_EQ(0.0, t0);
	// The waits add up exactly: 0 + 1.5 gives 1.5, and the text '2' is taken as a number and gives
	// 3.5. The wait of -1 ends without moving time either way. All these values are exact in
	// binary, so plain equality is right.
	EXPECT_EQ(1.5, t1);
	EXPECT_EQ(3.5, t2);
	EXPECT_EQ(3.5, t3);
	EXPECT_EQ("(nil)", text("never"));
	EXPECT_EQ("[LUA ERROR] in resume: [string \"emu.register_start(function ()...\"]:4: after waiting\n", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	// Neither the coroutine that failed nor the one still waiting may remain in the registry,
	// where a leftover reference would keep it alive.
	EXPECT_EQ(0, threads_in_registry(L));
}

TEST_F(LuaRun, emu_on_the_running_machine)
{
	m_manager->lua()->load_string("pauses = 0 emu.register_pause(function () pauses = pauses + 1 end)");
	// Emulated time does not go below zero, so -1 marks a frame whose step never ran.
	double stepped_from = -1, stepped_to = -1, later = -1;
	m_osd.add_step([&] (running_machine &machine, int frame) {
		lua_engine &lua = *m_manager->lua();
		if (frame == 1)
		{
			// the same machine keeps the input poller; none drops it
			lua.sequence_poller() = std::make_unique<input_sequence_poller>(machine.input());
			lua.set_machine(&machine);
			EXPECT_TRUE(lua.sequence_poller());
			// The poller was built on this machine's input, so it must not outlive the engine's
			// link to the machine. The machine is set again afterwards because the scripts in
			// later frames need it.
			lua.set_machine(nullptr);
			EXPECT_FALSE(lua.sequence_poller());
			lua.set_machine(&machine);
		}
		if (frame == 2)
		{
			// Pausing a paused machine does not run the callbacks again, so two calls count one
			// pause. Starting an unknown system returns 1 and the machine keeps running, and
			// looking one up gives nil.
			lua.load_string("names = emu.romname() .. '|' .. emu.softname() .. '|' .. emu.start('nosuch') .. '|' .. tostring(emu.driver_find('nosuch'))"
					" emu.pause() emu.pause() paused_once = pauses emu.unpause() emu.unpause()"
					" full_name = emu.gamename() found = type(emu.driver_find(emu.romname()))");
			EXPECT_FALSE(machine.paused());
			EXPECT_EQ(std::string(machine.system().type.fullname()), text("full_name"));
			EXPECT_EQ("userdata", text("found"));
		}
		if (frame == 4)
		{
			// A step from the paused state lets time move on and then holds again. Frames 6 and 8
			// leave room for it: time at 6 must be later than at 4, and time at 8 must equal time
			// at 6.
			lua.load_string("emu.pause() emu.step()");
			stepped_from = machine.time().as_double();
		}
		if (frame == 6)
		{
			EXPECT_TRUE(machine.paused());
			stepped_to = machine.time().as_double();
		}
		if (frame == 8)
		{
			later = machine.time().as_double();
			machine.schedule_exit();
		}
	});
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	EXPECT_EQ(0, m_manager->execute());
	EXPECT_EQ("", capture.text(OSD_OUTPUT_CHANNEL_ERROR));
	// The machine's name is followed by an empty software name, the 1 returned by emu.start and
	// the nil of the unknown driver.
	EXPECT_EQ(std::string(m_osd.machines().at(0)) + "||1|nil", text("names"));
	EXPECT_EQ("1", text("paused_once"));
	// Still a single machine: emu.start('nosuch') did not make the manager start another.
	EXPECT_EQ(1U, m_osd.machines().size());
	EXPECT_GT(stepped_to, stepped_from);
	EXPECT_EQ(stepped_to, later);
}

// the document node of layout text
util::xml::file::ptr layout_document(const char *text)
{
	return util::xml::file::string_read(text, nullptr);
}

// Takes one layout script through three states: no plugin listed, the plugin listed but disabled,
// and the shipped plugin enabled. The first two must not run the script at all, and the third runs
// it with few globals and a time limit.
TEST_F(LuaRun, layout_scripts_run_only_in_the_sandbox_of_the_enabled_plugin)
{
	// The canary is set before os.exit, so a script that ran in the open would leave a trace, and
	// if os were in reach it would end the test program itself.
	const auto hostile = layout_document("<vexolayout><script>canary = 1 os.exit(1)</script></vexolayout>");
	ASSERT_TRUE(hostile);
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	// a callback that would run the text as it stands
	m_manager->lua()->load_string("emu.register_callback(function (text) load(text)() end, 'layout')");
	emulator_info::layout_file_cb(*hostile);
	m_manager->plugins().plugins().push_back(plugin_entry{ "layout", "layouts", "plugin", m_folder.path(), false });
	// The plugin is now listed, but its start flag is false, so the callback registered above
	// still must not receive the text.
	emulator_info::layout_file_cb(*hostile);
	EXPECT_EQ("(nil)", text("canary"));

	// the shipped plugin, enabled
	const std::string plugin = vexo_test::source_file("../../plugins/layout/init.lua");
	m_manager->lua()->load_string(("dofile('" + plugin + "').startplugin()").c_str());
	// The start flag is what the layout callback goes by, so it is set by hand here, no boot
	// script having run.
	m_manager->plugins().find("layout")->start = true;
	emulator_info::layout_file_cb(*hostile);
	EXPECT_EQ("(nil)", text("canary"));
	// The complaint about os shows that the script really ran and got past its first assignment,
	// while canary stays nil in the engine's globals: the sandbox gives the script globals of its
	// own.
	EXPECT_NE(std::string::npos, capture.text(OSD_OUTPUT_CHANNEL_ERROR).find("attempt to index a nil value (global 'os')"));

	m_manager->lua()->load_string(
			"local sandbox = require('sandbox')\n"
			"binary = table.concat({ tostring(sandbox.run(string.dump(function () canary = 2 end))) }, ',')\n"
			"seen = table.concat({ select(2, sandbox.run('return type(string.rep), type(math.pi), type(table.concat), type(utf8.char), type(emu.time), "
			"type(io), type(os), type(debug), type(package), type(require), type(dofile), type(loadfile), type(load), type(print), type(emu.app_name)', 'seen')) }, ',')\n"
			"failed = table.concat({ tostring(sandbox.run('error(\"no\", 0)')) }, ',')\n"
			"finalized = tostring(sandbox.run('setmetatable({}, { __gc = function () canary = 3 end })'))\n"
			"plain = table.concat({ tostring(sandbox.run('return setmetatable({}, { __index = { x = 1 } }).x')) }, ',') .. select(2, sandbox.run('return setmetatable({}, { __index = { x = 1 } }).x'))\n");
	// The binary chunk would have set the canary to 2 and the finalizer to 3. Both scripts are
	// refused, the second because its metatable has a __gc field, while the metatable with plain
	// __index works and returns 1.
	EXPECT_EQ("(nil)", text("canary"));
	EXPECT_EQ("false", text("binary"));
	// select(2, ...) leaves out the success flag. The five functions and values a layout needs are
	// there, and what reaches files, modules, other code or the console is nil, emu.app_name
	// included.
	EXPECT_EQ("function,number,function,function,function,nil,nil,nil,nil,nil,nil,nil,nil,nil,nil", text("seen"));
	EXPECT_EQ("false", text("failed"));
	EXPECT_EQ("false", text("finalized"));
	EXPECT_EQ("true1", text("plain"));

	// a script that runs on is stopped, also through its own protected calls
	m_manager->lua()->load_string(
			"local sandbox = require('sandbox')\n"
			"endless = table.concat({ tostring(sandbox.run('while true do end')) }, ',')\n"
			"_, stopped = sandbox.run('while true do pcall(function () while true do end end) xpcall(function () while true do end end, print) end')\n"
			"after = tostring(sandbox.run('local n = 0 for i = 1, 1000 do n = n + i end return n'))\n");
	EXPECT_EQ("false", text("endless"));
	// The script wraps its endless loops in pcall and xpcall and repeats them forever. The stop
	// must not be caught by those calls, or the script would simply carry on with its next round.
	EXPECT_EQ("the layout script ran too long", text("stopped"));
	// The limit counts anew for each run, so a script stopped earlier does not shorten the next
	// one.
	EXPECT_EQ("true", text("after"));
	m_manager->lua()->load_string("ok, message = require('sandbox').run(string.dump(function () end))");
	EXPECT_NE(std::string::npos, text("message").find("binary chunk"));
	m_manager->lua()->load_string("ok, a, b = require('sandbox').run('return 6 * 7, \"x\"')");
	EXPECT_EQ("true|42|x", text("ok") + "|" + text("a") + "|" + text("b"));
}

// The shipped boot.lua over plugins of every kind: the enabled ones start
// in name order and find their own modules; one that fails to load or to
// start is reported and the others still start.
TEST_F(LuaRun, the_boot_script_starts_the_enabled_plugins_and_reports_those_that_fail)
{
	// The names are deliberately out of order, to show that the start order comes from sorting.
	// The init scripts of "off" and "lib" assign started outright, so running either would be
	// visible in the result.
	static const struct { const char *name; const char *type; bool start; const char *init; } s_plugins[] =
	{
		{ "good", "plugin", true, "return { startplugin = function () started = (started or '') .. 'good ' .. require('good.part') .. ';' end }" },
		{ "broken", "plugin", true, "error('broken', 0)" },
		{ "failing", "plugin", true, "return { startplugin = function () error('cannot start', 0) end }" },
		{ "nostart", "plugin", true, "return {}" },
		{ "also", "plugin", true, "return { startplugin = function () started = (started or '') .. 'also;' end }" },
		{ "off", "plugin", false, "started = 'off ran' return {}" },
		{ "lib", "library", true, "started = 'library ran' return {}" },
	};
	std::list<plugin_entry> &plugins = m_manager->plugins().plugins();
	for (const auto &p : s_plugins)
	{
		const std::string folder = m_folder / (std::string("plugins/") + p.name);
		std::filesystem::create_directories(folder);
		m_folder.write(std::string("plugins/") + p.name + "/init.lua", p.init);
		plugins.push_back(plugin_entry{ p.name, p.name, p.type, folder, p.start });
	}
	// require('good.part') turns the dot into a folder separator, so it finds this file when the
	// plugins folder is on the search path.
	m_folder.write("plugins/good/part.lua", "return 'part'");
	osd_output_capture capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR));
	m_manager->lua()->load_script(vexo_test::source_file("../../plugins/boot.lua").c_str());
	// "also" comes before "good" by name, although it was listed later, and the three failing
	// plugins kept neither from starting.
	EXPECT_EQ("also;good part;", text("started"));
	// The set leaves the order of the reports open, but one more line of a different text, or a
	// missing one, fails the test.
	EXPECT_EQ((std::set<std::string>{ "error loading plugin broken: broken", "error starting plugin failing: cannot start", "plugin nostart has no startplugin" }),
			script_lines(capture.text(OSD_OUTPUT_CHANNEL_ERROR)));
}

// The same calls in a plain chunk and in the sandbox, whose matching is its
// own: each result list, errors included, as text.
TEST(LuaSandbox, string_matching_gives_what_the_library_gives)
{
	script_engine rig;
	// Each call is wrapped in a chunk that catches its error and returns all results as one
	// string, since values of two separate states cannot be compared directly. The lists are left
	// in globals because the locals of this chunk are gone when the comparing chunk runs. The raw
	// string needs its "lua" delimiter because the patterns contain )" themselves.
	rig.lua.load_string(R"lua(
		local calls = {
			'("hello world"):find("o")', 'string.find("hello world", "o", 6)', 'string.find("hello", "l", -2)', 'string.find("hello", "", 10)',
			'string.find("hello", "", 6)', 'string.find("a.b", ".", 1, true)', 'string.find("a+b", "+", 1)', 'string.find("", "")',
			'string.find("abc", "b", -10)', 'string.find("abc", "c", 0)', 'string.find("aaab", "a-b")', 'string.find("x=1, y=22", "(%a)=(%d+)")',
			'string.match("  key = value ", "^%s*(%S+)%s*=%s*(.-)%s*$")', 'string.match("hello", "()ll()")', 'string.match("2027-01-01", "(%d+)-(%d+)-(%d+)")',
			'string.match("THE (quick) fox", "%((%a+)%)")', 'string.match("f(a(b)c)d", "%b()")', 'string.match("THE (quick) fox", "%f[%a]%a+", 5)',
			'string.match("abcabc", "(abc)%1")', 'string.match("x]y", "[]]")', 'string.match("a-b", "[a%-]+")', 'string.match("z9_", "[%w_]+$")',
			'string.match("hello", "[^aeiou]+")', 'string.match("ABCdef", "%u+")', 'string.match("\t x", "%c")', 'string.match("a,b", "%p")',
			'string.match("0x1F", "0x(%x+)")', 'string.match("aaa", "a?a?a?a")', 'string.match("aaa", "^a*$")', 'string.match("$x", "$x")',
			'string.match("abc", "b$")', 'string.match("a\0b", "%z")', 'string.match("a\0b", "a.b")', 'string.match("x", "[a-]")',
			'string.match("hello", "(h)(e)(l)(l)(o)")', 'string.match("ab", "(a)(%1)")', 'string.match("abc", "[a")', 'string.match("abc", "%")',
			'string.match("abc", "(a")', 'string.match("abc", "a)")', 'string.match("abc", "%b")', 'string.match("abc", "%fa")',
			'string.match("abc", "%1")', 'string.match("abc", "[%a-z]+")', 'string.match("-", "[%]-]")', 'string.match("[x]", "[[]")',
			'string.gsub("hello world", "o", "0")', 'string.gsub("hello world", "(%w+)", "<%1>")', 'string.gsub("abc", "%w", "%0%0")',
			'string.gsub("abc", "", "-")', 'string.gsub("abc", "b*", "-")', 'string.gsub("hello", "l", "L", 1)', 'string.gsub("abc", "^a", "x")',
			'string.gsub("abc", "%w", { a = 1, b = true })', 'string.gsub("abc", "%w", function (c) if c == "b" then return false end return c:upper() end)',
			'string.gsub("abc", "(a)(b)", function (x, y) return y .. x end)', 'string.gsub("abc", "%w", "%2")', 'string.gsub("abc", "%w", "%")',
			'string.gsub("abc", "%w", "%x")', 'string.gsub("abc", "%w", "100%%")', 'string.gsub("abc", "%w", {})', 'string.gsub("abc", "b", 7)',
			'string.gsub("abc", "()", "%1")', 'string.gsub("abc", "%w", function () return {} end)', 'string.gsub("abc", "b", nil)',
			'string.gsub("a b", "%s", "_", -1)', 'string.gsub("aaa", "^a", "b")',
		}
		local loops = {
			'for k, v in string.gmatch("a=1, b=2", "(%w+)=(%w+)") do r[#r + 1] = k .. v end',
			'for w in ("one two  three"):gmatch("%a+") do r[#r + 1] = w end',
			'for w in string.gmatch("baaac", "a*") do r[#r + 1] = "[" .. w .. "]" end',
			'for p in string.gmatch("abc", "()") do r[#r + 1] = p end',
			'for w in string.gmatch("^a^a", "^a") do r[#r + 1] = w end',
		}
		chunks = {}
		for _, call in ipairs(calls) do
			chunks[#chunks + 1] = 'local t = table.pack(pcall(function () return ' .. call .. ' end)) for i = 1, t.n do t[i] = tostring(t[i]) end return table.concat(t, ",")'
		end
		for _, loop in ipairs(loops) do
			chunks[#chunks + 1] = 'local r = {} local ok, e = pcall(function () ' .. loop .. ' end) return tostring(ok) .. tostring(e) .. table.concat(r, ",")'
		end
		call_texts, loop_texts = calls, loops
	)lua");
	// every script of the engine matches as the sandbox does: Lua's own
	// library answers in a plain state
	lua_State *const L = rig.lua.state();
	// This state has the standard libraries and nothing of the engine, so its answers are those of
	// Lua itself.
	lua_State *const plain_state = luaL_newstate();
	luaL_openlibs(plain_state);
	lua_getglobal(L, "chunks");
	lua_newtable(L);
	const lua_Integer chunk_count = lua_Integer(lua_rawlen(L, -2));
	for (lua_Integer i = 1; i <= chunk_count; ++i)
	{
		// The stack of L holds the chunks below and the table of answers above, so the chunks are
		// at -2 here. The text that lua_tolstring returns belongs to the string on the stack,
		// which is why it is popped after the plain state has run it.
		lua_rawgeti(L, -2, i);
		std::size_t length = 0;
		const char *const chunk = lua_tolstring(L, -1, &length);
		// The chunk name "=t" is also used for the sandbox run. Error messages contain the name
		// and line, so with different names every failing call would count as a difference.
		ASSERT_EQ(LUA_OK, luaL_loadbufferx(plain_state, chunk, length, "=t", "t"));
		ASSERT_EQ(LUA_OK, lua_pcall(plain_state, 0, 1, 0));
		lua_pop(L, 1);
		std::size_t answer_length = 0;
		const char *const answer = lua_tolstring(plain_state, -1, &answer_length);
		// Copies the answer with its length, since matches may contain zero bytes, and does so
		// before the pop below lets the plain state free the string.
		lua_pushlstring(L, answer, answer_length);
		lua_rawseti(L, -2, i);
		lua_pop(plain_state, 1);
	}
	lua_setglobal(L, "plain_results");
	lua_pop(L, 1);
	lua_close(plain_state);
	rig.lua.load_string(R"lua(
		local calls, loops = call_texts, loop_texts
		local sandbox = require('sandbox')
		local differ = {}
		for i, chunk in ipairs(chunks) do
			local plain = plain_results[i]
			local ok, boxed = sandbox.run(chunk, '=t')
			if not ok or plain ~= boxed then
				differ[#differ + 1] = (calls[i] or loops[i - #calls]) .. ': ' .. plain .. ' / ' .. tostring(boxed)
			end
		end
		mismatches = table.concat(differ, '\n')
		compared = #chunks
	)lua");
	EXPECT_EQ("", rig.errors());
	EXPECT_EQ("", rig.text("mismatches"));
	// 67 calls and 5 loops. Without this count, an empty list would pass with no mismatch.
	EXPECT_EQ("72", rig.text("compared"));
}

// The table library's counted loops in the sandbox against Lua's own
// library in a plain state: the same results, the same errors, the same
// metamethods called in the same order.
TEST(LuaSandbox, table_loops_give_what_the_library_gives)
{
	// The proxy table near the end logs every read and write. With a length of 2, inserting 'x' at
	// 1 has to log get2, 3=2, get1, 2=1, 1=x, so a loop that moved the elements in another order
	// would be found even where the final contents agree.
	static const char *const s_calls[] = {
		"local t = {1, 2, 3} table.insert(t, 2, 9) return table.concat(t, ',')",
		"local t = {1, 2, 3} table.insert(t, 9) return table.concat(t, ',')",
		"local t = {1, 2, 3} table.insert(t, 4, 9) return table.concat(t, ',')",
		"table.insert({1, 2, 3}, 5, 9)", "table.insert({}, 0, 9)", "table.insert({}, 1, 2, 3)", "table.insert({})",
		"table.insert(nil, 1)", "table.insert('abc', 1)", "table.insert({}, 'x', 1)",
		"local t = {1, 2, 3} return table.remove(t), table.concat(t, ',')",
		"local t = {1, 2, 3} return table.remove(t, 1), table.concat(t, ',')",
		"local t = {} return table.remove(t), table.remove(t, 0), #t", "return table.remove({1}, 5)", "return table.remove({1}, 2)",
		"return table.concat(table.move({1, 2, 3, 4, 5}, 2, 4, 1), ',')",
		"return table.concat(table.move({1, 2, 3, 4, 5}, 1, 3, 3), ',')",
		"return table.concat(table.move({1, 2, 3}, 1, 3, 2, {}), ',', 2, 4)",
		"return #table.move({1, 2}, 2, 1, 5)", "return table.move({}, 1, math.maxinteger, 2)",
		"return table.move({}, -1, math.maxinteger, 1)", "return table.move({}, 1, 2)", "return table.move(1, 1, 2, 3)",
		"return table.concat({1, 'a', 2.5}, '-')", "return table.concat({1, {}, 3})", "return table.concat({1, 2, 3}, ',', 3, 2)",
		"return table.concat({}, ',', 1, 1)", "return table.concat({'a', 'b'}, 7)", "return table.concat({'a', 'b'}, ',', 2)",
		"return table.concat({'a'}, {})",
		"local t = {5, 3, 9, 1} table.sort(t) return table.concat(t, ',')",
		"local t = {'b', 'a', 'c'} table.sort(t, function (a, b) return a > b end) return table.concat(t, ',')",
		"local t = {3, 'a'} table.sort(t)", "local t = {{}, {}} table.sort(t)", "table.sort({}, 1)",
		"local m = { __lt = function (a, b) return a.v < b.v end } local t = {} for i = 1, 9 do t[i] = setmetatable({ v = (i * 7) % 9 }, m) end "
		"table.sort(t) local r = {} for i, e in ipairs(t) do r[i] = e.v end return table.concat(r, ',')",
		"local t = setmetatable({}, { __index = function (_, i) return i * 2 end, __len = function () return 3 end }) return table.concat(t, ',')",
		"local log = {} local p = setmetatable({}, { __len = function () return 2 end, __index = function (_, k) log[#log + 1] = 'get' .. k return k end, "
		"__newindex = function (_, k, v) log[#log + 1] = k .. '=' .. tostring(v) end }) table.insert(p, 1, 'x') table.remove(p, 1) "
		"table.move(p, 1, 2, 2) return table.concat(log, ',')",
		"return table.remove(setmetatable({}, { __len = function () return 2.5 end }))",
		"return table.insert(setmetatable({}, { __len = function () return 'x' end }), 1)",
	};
	// The count in t.n keeps nil results, at which the length operator might stop. The first call
	// gives "true|1,9,2,3", and a failing one gives "false|" and its message.
	const auto wrapped = [] (const char *call) {
		return std::string("local t = table.pack(pcall(function () ") + call
				+ " end)) for i = 1, t.n do t[i] = tostring(t[i]) end return table.concat(t, '|')";
	};

	lua_State *const plain = luaL_newstate();
	luaL_openlibs(plain);
	script_engine rig;
	lua_State *const L = rig.lua.state();
	lua_getglobal(L, "require");
	lua_pushliteral(L, "sandbox");
	lua_call(L, 1, 1);
	lua_getfield(L, -1, "run");
	// An absolute index, which stays valid while arguments and results come and go above it.
	const int run = lua_gettop(L);
	for (const char *call : s_calls)
	{
		const std::string chunk = wrapped(call);
		ASSERT_EQ(LUA_OK, luaL_loadbufferx(plain, chunk.data(), chunk.size(), "=t", "t"));
		ASSERT_EQ(LUA_OK, lua_pcall(plain, 0, 1, 0));
		// Copied into a std::string before the pop, after which the plain state may free the text.
		const std::string expected = lua_tostring(plain, -1);
		lua_pop(plain, 1);
		lua_pushvalue(L, run);
		lua_pushlstring(L, chunk.data(), chunk.size());
		lua_pushliteral(L, "=t");
		lua_call(L, 2, 2);
		// Errors of the tested call are caught inside the chunk, so the sandbox itself must report
		// success even for calls that fail.
		EXPECT_TRUE(lua_toboolean(L, -2)) << call;
		// lua_tostring returns null for a value that is neither string nor number, and a null
		// pointer must not be compared with a std::string.
		EXPECT_EQ(expected, lua_tostring(L, -1) ? lua_tostring(L, -1) : "") << call;
		lua_settop(L, run);
	}
	lua_close(plain);
	EXPECT_EQ("", rig.errors());
}

// Each of these would run for minutes or take gigabytes: the sandbox stops
// it within a second of processor time, the state's memory comes back, and
// the next script runs.
TEST(LuaSandbox, hostile_scripts_stop_within_a_second_and_their_memory_goes)
{
	// Some cases spend the time in a single library call or in __tostring while the error is being
	// shown, where the script's own loops are not involved. The last one is harmless: repeating an
	// empty string 2^62 times must return at once, so the lengths add up to 0, and error(0) gives
	// the message "0".
	static const struct { const char *script; const char *message; } s_cases[] =
	{
		{ "local s = string.rep('a', 40) return s:find(string.rep('a*', 40) .. 'b')", "the layout script ran too long" },
		{ "return string.gsub(string.rep('a', 40), string.rep('a-', 40) .. 'b', '')", "the layout script ran too long" },
		{ "for w in string.gmatch(string.rep('a', 40), string.rep('a*', 40) .. 'b') do end", "the layout script ran too long" },
		{ "local s = string.rep('a', 2^23) return s:find(string.rep('a', 2^22) .. 'b', 1, true)", "the layout script ran too long" },
		{ "local s = string.rep('ab', 2^22) while true do s:upper() end", "the layout script ran too long" },
		{ "error(setmetatable({}, { __tostring = function () while true do end end }))", "the layout script ran too long" },
		{ "error(setmetatable({}, { __tostring = function () return string.rep('x', 2^30) end }))", "not enough memory" },
		{ "error(setmetatable({}, { __tostring = function () error({}) end }))", "(error object is a table value)" },
		{ "local t = {} for i = 1, 16 do t[i] = string.rep('x', 2^31 - 1) end", "not enough memory" },
		{ "local t = {} for i = 1, 10 do t[i] = string.rep('x', 2^30) end", "not enough memory" },
		{ "local s = 'x' while true do s = s .. s end", "not enough memory" },
		{ "local t = {} for i = 1, 2^40 do t[i] = i end", "not enough memory" },
		{ "while true do pcall(string.rep, 'x', 2^30) end", "the layout script ran too long" },
		{ "error(#string.rep('', 2^62) + #string.rep('', 2^40, '') + #string.rep('x', 0))", "0" },
	};
	script_engine rig;
	lua_State *const L = rig.lua.state();
	rig.lua.load_string("sandbox = require('sandbox')");
	// A full collection first, so that garbage from setting up the engine does not raise the level
	// the later counts are compared with.
	lua_gc(L, LUA_GCCOLLECT, 0);
	const int kb_before = lua_gc(L, LUA_GCCOUNT, 0);
	for (const auto &c : s_cases)
	{
		SCOPED_TRACE(c.script);
		lua_getglobal(L, "sandbox");
		lua_getfield(L, -1, "run");
		lua_pushstring(L, c.script);
		// std::clock measures processor time, so a busy computer that makes the test wait does not
		// break the limit of one second.
		const std::clock_t started = std::clock();
		// A protected call: run should return its failures, and an error that escaped it would
		// otherwise reach Lua's panic handler and abort the program.
		ASSERT_EQ(LUA_OK, lua_pcall(L, 1, 2, 0)) << lua_tostring(L, -1);
		const double seconds = double(std::clock() - started) / CLOCKS_PER_SEC;
		EXPECT_LT(seconds, 1.0);
		EXPECT_FALSE(lua_toboolean(L, -2));
		EXPECT_STREQ(c.message, lua_tostring(L, -1));
		// The call used up the function and its argument, which leaves the two results and the
		// sandbox table.
		lua_pop(L, 3);
		// the second collection frees what the first finalized
		lua_gc(L, LUA_GCCOLLECT, 0);
		lua_gc(L, LUA_GCCOLLECT, 0);
		// Lua counts in kilobytes, so one megabyte of slack is allowed over the start, far less
		// than the large strings of these scripts.
		EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), kb_before + 1024);
	}
	rig.lua.load_string("ok, sum = sandbox.run('local n = 0 for i = 1, 1000 do n = n + i end return n') text = ('x'):rep(3)");
	EXPECT_EQ("true", rig.text("ok"));
	// The sum of 1 to 1000 is 1000 * 1001 / 2 = 500500.
	EXPECT_EQ("500500", rig.text("sum"));
	// strings' methods are the library's own again
	EXPECT_EQ("xxx", rig.text("text"));
	// 64 megabytes in an ordinary chunk: the memory limit must end with the sandbox run and not
	// stay on the state.
	rig.lua.load_string("big = #string.rep('x', 2^26)");
	EXPECT_EQ("67108864", rig.text("big"));
	EXPECT_EQ("", rig.errors());
}

} // anonymous namespace
