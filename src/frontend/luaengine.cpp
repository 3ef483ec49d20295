#include "luaengine.h"
#include "luaengine_internal.h"

#include "iptseqpoll.h"
#include "language.h"
#include "pluginopts.h"
#include "ui/pluginopt.h"
#include "ui/ui.h"
#include "vexomain.h"

#include "device/gamedrv.h"
#include "emuinfo.h"
#include "input/ioport.h"
#include "input/natkeyboard.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/schedule.h"
#include "render/render.h"

#include "options.h"

#include "osdcore.h"
#include "osdexit.h"
#include "osdfile.h"

#include "luabind.h"
#include "luapattern.h"
#include "luapreload.h"
#include "luatable.h"
#include "luatextchunks.h"

#include <lua.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include <sys/mman.h>
#include <sys/stat.h>

namespace {

// the registry keys of the callback lists
constexpr const char ON_PRESTART[] = "LUA_ON_PRESTART";
constexpr const char ON_START[] = "LUA_ON_START";
constexpr const char ON_STOP[] = "LUA_ON_STOP";
constexpr const char ON_PAUSE[] = "LUA_ON_PAUSE";
constexpr const char ON_RESUME[] = "LUA_ON_RESUME";
constexpr const char ON_FRAME[] = "LUA_ON_FRAME";
constexpr const char ON_FRAME_DONE[] = "LUA_ON_FRAME_DONE";
constexpr const char ON_SOUND_UPDATE[] = "LUA_ON_SOUND_UPDATE";
constexpr const char ON_PERIODIC[] = "LUA_ON_PERIODIC";
constexpr const char ON_MANDATORY_FILE_MANAGER_OVERRIDE[] = "LUA_ON_MANDATORY_FILE_MANAGER_OVERRIDE";
constexpr const char ON_BEFORE_LOAD_SETTINGS[] = "LUA_ON_BEFORE_LOAD_SETTINGS";

// the registry key prefixes of the single functions
constexpr const char PLUGIN_CALLBACK_PREFIX[] = "cb_";
constexpr const char MENU_CALLBACK_PREFIX[] = "menu_cb_";
constexpr const char MENU_POPULATE_PREFIX[] = "menu_pop_";

constexpr const char NO_MACHINE[] = "no machine is running";

using luaengine_bind::engine_of;
using luaengine_bind::machine_of;
using luaengine_bind::print_script_error;

bool is_callable(lua_State *L, int idx)
{
	if (lua_isfunction(L, idx))
		return true;
	const int type = lua_type(L, idx);
	if (type != LUA_TTABLE && type != LUA_TUSERDATA)
		return false;
	if (luaL_getmetafield(L, idx, "__call") == LUA_TNIL)
		return false;
	lua_pop(L, 1);
	return true;
}

// Drops the entries that search the current folder, which is often a ROM
// folder, from a search path the user did not set.
void trim_search_path(lua_State *L, const char *field, const char *variable, const char *fallback)
{
	if (std::getenv(variable) || std::getenv(fallback))
		return;
	lua_getglobal(L, "package");
	lua_getfield(L, -1, field);
	std::string kept;
	if (const char *const path = lua_tostring(L, -1))
	{
		std::string_view rest(path);
		while (!rest.empty())
		{
			const std::size_t end = rest.find(';');
			const std::string_view entry = rest.substr(0, end);
			if (entry.substr(0, 2) != "./")
			{
				if (!kept.empty())
					kept.push_back(';');
				kept.append(entry);
			}
			rest = (end == std::string_view::npos) ? std::string_view() : rest.substr(end + 1);
		}
	}
	lua_pop(L, 1);
	lua_pushlstring(L, kept.data(), kept.size());
	lua_setfield(L, -2, field);
	lua_pop(L, 1);
}

// appends the value at index value to the registry's list under key, making
// the list when there is none
void register_function(lua_State *L, int value, const char *key)
{
	value = lua_absindex(L, value);
	if (lua_getfield(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE)
	{
		lua_pushvalue(L, value);
		luaL_ref(L, -2);
		lua_pop(L, 1);
		return;
	}
	lua_pop(L, 1);
	lua_newtable(L);
	lua_pushvalue(L, value);
	lua_rawseti(L, -2, 1);
	lua_setfield(L, LUA_REGISTRYINDEX, key);
}

// emu.register_*(value): appends the value to the list named by the upvalue
int l_register_list(lua_State *L)
{
	lua_settop(L, 1);
	register_function(L, 1, lua_tostring(L, lua_upvalueindex(1)));
	return 0;
}

void print_line(osd_output_channel channel, std::string_view text)
{
	const std::string line(text);
	switch (channel)
	{
	case OSD_OUTPUT_CHANNEL_ERROR: osd_printf_error("%s\n", line); break;
	case OSD_OUTPUT_CHANNEL_INFO: osd_printf_info("%s\n", line); break;
	case OSD_OUTPUT_CHANNEL_DEBUG: osd_printf_debug("%s\n", line); break;
	default: osd_printf_verbose("%s\n", line); break;
	}
}

// Every so many instructions a script looks whether the program was asked
// to exit while it ran; then it is stopped, and from then on at every
// instruction, so that a protected call that catches the stop does not keep
// it going.
constexpr int EXIT_CHECK_STEP = 10000;

void exit_hook(lua_State *L, lua_Debug *)
{
	if (!engine_of(L).script_must_end())
	{
		if (lua_gethookcount(L) != EXIT_CHECK_STEP)
			lua_sethook(L, &exit_hook, LUA_MASKCOUNT, EXIT_CHECK_STEP);
		return;
	}
	lua_sethook(L, &exit_hook, LUA_MASKCOUNT, 1);
	lua_pushstring(L, luaengine_bind::SCRIPT_ENDED);
	lua_error(L);
}

// between two of those looks the alarm makes the next instruction look,
// once the exit was asked for
constexpr luaengine_bind::alarm_aim EXIT_ALARM{ &exit_hook, LUA_MASKCOUNT, true };

// xpcall's message handler (upvalue 1), not run once the script must stop:
// Lua runs the handler of an error raised in a hook with the hooks off, so
// a handler that looped there would never be stopped. An exit asked for
// before any hook heard it stops the script here: from the next instruction
// on, as the hook's own stop does, or the code after the xpcall would go on.
int l_message_handler(lua_State *L)
{
	if (const char *const why = luaengine_bind::script_stop_reason(L))
	{
		if (engine_of(L).script_must_end())
			lua_sethook(L, &exit_hook, LUA_MASKCOUNT, 1);
		lua_pushstring(L, why);
		return 1;
	}
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, 1);
	return 1;
}

int finish_xpcall(lua_State *L, int, lua_KContext)
{
	return lua_gettop(L);
}

// xpcall (upvalue 1) with the handler guarded; what it calls may yield
int l_xpcall(lua_State *L)
{
	luaL_checktype(L, 2, LUA_TFUNCTION);
	lua_pushvalue(L, 2);
	lua_pushcclosure(L, &l_message_handler, 1);
	lua_replace(L, 2);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_callk(L, lua_gettop(L) - 1, LUA_MULTRET, 0, &finish_xpcall);
	return finish_xpcall(L, LUA_OK, 0);
}

// A finalizer runs wherever the collector happens to be, inside whatever
// script allocates then: its error is printed as its own, and is never the
// failure of the script that happened to run.
int l_guarded_finalizer(lua_State *L)
{
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	if (lua_pcall(L, lua_gettop(L) - 1, 0, 0) != LUA_OK)
		print_script_error(L, "__gc");
	return 0;
}

// guards the finalizer of the metatable at idx, unless it is guarded
void guard_finalizer(lua_State *L, int idx)
{
	if (lua_type(L, idx) != LUA_TTABLE)
		return;
	lua_pushliteral(L, "__gc");
	if ((lua_rawget(L, idx) == LUA_TNIL) || (lua_tocfunction(L, -1) == &l_guarded_finalizer))
	{
		lua_pop(L, 1);
		return;
	}
	lua_pushcclosure(L, &l_guarded_finalizer, 1);
	lua_pushliteral(L, "__gc");
	lua_insert(L, -2);
	lua_rawset(L, idx);
}

// setmetatable and debug.setmetatable as the libraries have them, with the
// finalizer guarded
int l_setmetatable(lua_State *L)
{
	const int type = lua_type(L, 2);
	luaL_checktype(L, 1, LUA_TTABLE);
	luaL_argcheck(L, (type == LUA_TNIL) || (type == LUA_TTABLE), 2, "nil or table expected");
	if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL)
		return luaL_error(L, "cannot change a protected metatable");
	lua_settop(L, 2);
	guard_finalizer(L, 2);
	lua_setmetatable(L, 1);
	return 1;
}

int l_debug_setmetatable(lua_State *L)
{
	const int type = lua_type(L, 2);
	luaL_argcheck(L, (type == LUA_TNIL) || (type == LUA_TTABLE), 2, "nil or table expected");
	lua_settop(L, 2);
	guard_finalizer(L, 2);
	lua_setmetatable(L, 1);
	return 1;
}

// The libraries' loops that a script's arguments can make endless, and
// xpcall, as every script of the state has them: each hears the stop.
void bound_libraries(lua_State *L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
	if (lua_getfield(L, -1, LUA_TABLIBNAME) == LUA_TTABLE)
		lua_set_bounded_tables(L, -1, &luaengine_bind::charge_work);
	lua_pop(L, 1);
	if (lua_getfield(L, -1, LUA_STRLIBNAME) == LUA_TTABLE)
	{
		lua_set_bounded_matching(L, -1, &luaengine_bind::charge_work);
		luaengine_bind::set_counted_rep(L, lua_gettop(L));
	}
	lua_pop(L, 1);
	if (lua_getfield(L, -1, LUA_DBLIBNAME) == LUA_TTABLE)
	{
		lua_pushcfunction(L, &l_debug_setmetatable);
		lua_setfield(L, -2, "setmetatable");
	}
	lua_pop(L, 2);
	lua_getglobal(L, "xpcall");
	lua_pushcclosure(L, &l_xpcall, 1);
	lua_setglobal(L, "xpcall");
	lua_pushcfunction(L, &l_setmetatable);
	lua_setglobal(L, "setmetatable");
}

// what the library's own state would print before it aborts
int panic(lua_State *L)
{
	const char *const text = lua_tostring(L, -1);
	std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", text ? text : "error object is not a string");
	std::fflush(stderr);
	return 0;
}

// An error value as text, made under protection: its own __tostring may
// fail, or give no string.
int error_value_text(lua_State *L)
{
	luaL_tolstring(L, 1, nullptr);
	return 1;
}

// Pushes the text of the error value on the top, cut to a message's length;
// a value that cannot be shown is named by its type.
void push_error_text(lua_State *L)
{
	int const type = lua_type(L, -1);
	if ((type == LUA_TSTRING) || (type == LUA_TNUMBER))
	{
		luaengine_bind::push_cut_text(L, -1);
		return;
	}
	lua_pushcfunction(L, &error_value_text);
	lua_pushvalue(L, -2);
	if ((lua_pcall(L, 1, 1, 0) == LUA_OK) && (lua_type(L, -1) == LUA_TSTRING))
	{
		luaengine_bind::push_cut_text(L, -1);
		lua_remove(L, -2);
		return;
	}
	lua_pop(L, 1);
	lua_pushfstring(L, "(an error value of type %s that cannot be shown)", lua_typename(L, type));
}

// The check of every file SQLite opens for a script: refused, and why, when
// descriptors are short or the name is no regular file.
bool sql_file_refused(const char *name, char *why, std::size_t why_size)
{
	std::string reason;
	if (luaengine_bind::descriptors_short())
	{
		reason = std::strerror(EMFILE);
	}
	else if (name)
	{
		// SQLite's own open would wait on a FIFO, and write into a device
		struct stat info;
		if (::stat(name, &info) == 0)
		{
			if (!S_ISREG(info.st_mode))
				reason = std::string(name) + ": " + osd_open_failure_reason(name, S_ISDIR(info.st_mode) ? EISDIR : ENXIO);
		}
		else if (errno == ELOOP)
		{
			reason = std::string(name) + ": " + std::strerror(ELOOP);
		}
	}
	if (reason.empty())
		return false;
	std::snprintf(why, why_size, "%s", reason.c_str());
	return true;
}

} // anonymous namespace

void luaengine_bind::print_script_error(lua_State *L, const char *where)
{
	push_error_text(L);
	osd_printf_error("[LUA ERROR] in %s: %s\n", where, lua_tostring(L, -1));
	lua_pop(L, 2);
}

void luaengine_bind::push_cut_text(lua_State *L, int idx)
{
	std::size_t length = 0;
	const char *const text = lua_tolstring(L, idx, &length);
	if (!text)
	{
		lua_pushliteral(L, "");
		return;
	}
	if (length <= SCRIPT_ERROR_TEXT_BYTES)
	{
		lua_pushvalue(L, idx);
		return;
	}
	lua_pushlstring(L, text, SCRIPT_ERROR_TEXT_BYTES);
	lua_pushfstring(L, "... (%I more bytes cut)", lua_Integer(length - SCRIPT_ERROR_TEXT_BYTES));
	lua_concat(L, 2);
}

int luaengine_bind::emu_time(lua_State *L)
{
	running_machine *const machine = engine_of(L).current_machine();
	if (!machine)
		return luaL_error(L, "%s", NO_MACHINE);
	lua_pushnumber(L, machine->time().as_double());
	return 1;
}

// address space only, mapped without access: what the machine needs to run
// on and end once a script has taken all the host had
constexpr std::size_t HOST_RESERVE_BYTES = 64 << 20;
// what the state may take after that, for the engine's own calls into it
constexpr std::size_t HOST_RESERVE_HEADROOM_BYTES = 1 << 20;

lua_engine::memory_account::memory_account()
{
	void *const reserve = ::mmap(nullptr, HOST_RESERVE_BYTES, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
	host_reserve = (reserve == MAP_FAILED) ? nullptr : reserve;
}

lua_engine::memory_account::~memory_account()
{
	if (host_reserve)
		::munmap(host_reserve, HOST_RESERVE_BYTES);
}

void *lua_engine::memory_account::allocate(void *account, void *block, std::size_t old_size, std::size_t new_size) noexcept
{
	memory_account &memory = *static_cast<memory_account *>(account);
	// without a block the old size is the kind of object to be made
	const std::size_t held = block ? old_size : 0;
	if (new_size == 0)
	{
		std::free(block);
		memory.used -= held;
		return nullptr;
	}
	const std::size_t ceiling = std::min(memory.ceiling, memory.host_ceiling);
	if ((new_size > held) && (new_size - held > ((ceiling > memory.used) ? ceiling - memory.used : 0)))
	{
		memory.refused = true;
		return nullptr;
	}
	void *moved = std::realloc(block, new_size);
	if (!moved)
	{
		// Lua takes a shrink for one that cannot fail, and raises an error
		// nothing catches when one does: the block as it is serves
		if (new_size > held)
		{
			memory.refused = true;
			if (memory.host_reserve)
			{
				::munmap(memory.host_reserve, HOST_RESERVE_BYTES);
				memory.host_reserve = nullptr;
				memory.host_ceiling = memory.used + HOST_RESERVE_HEADROOM_BYTES;
			}
			return nullptr;
		}
		moved = block;
	}
	// counted as Lua counts it, which gives this size back when it frees the block
	memory.used = memory.used - held + new_size;
	return moved;
}

lua_engine::script_scope::script_scope(lua_engine &engine) : m_engine(engine)
{
	if (m_engine.m_script_depth++ != 0)
		return;
	m_alarm = luaengine_bind::take_alarm(m_engine.m_lua, EXIT_ALARM);
	// held before the request is looked at, so that a request between the
	// two finds it held
	luaengine_bind::hold_exit_wake();
	m_engine.m_script_before_exit = !osd_exit_requested();
	if (!m_engine.m_script_before_exit)
		luaengine_bind::release_exit_wake();
}

lua_engine::script_scope::~script_scope()
{
	if (--m_engine.m_script_depth != 0)
		return;
	luaengine_bind::release_exit_wake();
	luaengine_bind::give_back_alarm(m_alarm);
	luaengine_bind::return_to_start_folder();
}

bool lua_engine::script_must_end() const
{
	return (m_script_depth > 0) && m_script_before_exit && osd_exit_requested();
}

running_machine &luaengine_bind::machine_of(lua_State *L)
{
	running_machine *const machine = engine_of(L).current_machine();
	if (!machine)
		throw luabind::error(NO_MACHINE);
	return *machine;
}

lua_engine::lua_engine()
	: m_memory(std::make_unique<memory_account>())
	, m_waits(std::make_unique<wait_queue>())
{
	m_lua = lua_newstate(&memory_account::allocate, m_memory.get());
	if (!m_lua)
		throw std::bad_alloc();
	lua_atpanic(m_lua, &panic);
	*static_cast<lua_engine **>(lua_getextraspace(m_lua)) = this;
	try
	{
		m_view = std::make_unique<luabind::state_view>(m_lua);
	}
	catch (...)
	{
		lua_close(m_lua);
		throw;
	}
	luaL_checkversion(m_lua);
	lua_gc(m_lua, LUA_GCSTOP, 0);
	luaL_openlibs(m_lua);
	lua_text_chunks_only(m_lua);
	bound_libraries(m_lua);
	luaengine_bind::note_coroutines(m_lua);
	trim_search_path(m_lua, "path", "LUA_PATH_5_3", "LUA_PATH");
	trim_search_path(m_lua, "cpath", "LUA_CPATH_5_3", "LUA_CPATH");
	luaL_getsubtable(m_lua, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
	lua_pushcfunction(m_lua, &luaengine_bind::open_sandbox);
	lua_setfield(m_lua, -2, "sandbox");
	lua_pop(m_lua, 1);
	lua_preload_thread_modules(m_lua);
	luaengine_bind::zlib_in_pieces(m_lua);
	luaengine_bind::bound_host_files(m_lua, true);
	luaengine_bind::remember_start_folder();
	lua_preload_main_modules(m_lua, &luaengine_bind::sql_stop_check, &luaengine_bind::sql_open_check, &sql_file_refused);
	lua_gc(m_lua, LUA_GCRESTART, 0);
	// coroutines take the hook of the thread that makes them
	lua_sethook(m_lua, &exit_hook, LUA_MASKCOUNT, EXIT_CHECK_STEP);
}

lua_engine::~lua_engine()
{
	close();
	m_menu_list.clear();
	m_seq_poll.reset();
}

void lua_engine::close()
{
	if (!m_lua)
		return;
	m_view.reset();
	lua_settop(m_lua, 0);
	luaengine_bind::end_commands_at_close();
	lua_close(m_lua);
	m_lua = nullptr;
}

void lua_engine::set_machine(running_machine *machine)
{
	if (!machine || machine != m_machine)
	{
		// what scripts kept of the machine that went is refused from now on
		if (m_machine)
			luabind::end_generation();
		m_seq_poll.reset();
		// the timers of waits went with the machine that set them
		clear_waits();
	}
	m_machine = machine;
}

void lua_engine::report_error(const char *where)
{
	print_script_error(m_lua, where);
}

//-------------------------------------------------
//  running scripts
//-------------------------------------------------

namespace {

// The library keeps only the end of a long chunk name ("...name.lua:3:"): a
// message about a file names the whole file.
std::string whole_file_name(const char *message, const char *file)
{
	const std::string text(message ? message : "");
	if (!file || (text.compare(0, 3, "...") != 0))
		return text;
	const std::string_view whole(file);
	for (std::string::size_type colon = text.find(':', 3); colon != std::string::npos; colon = text.find(':', colon + 1))
	{
		const std::string_view kept(text.data() + 3, colon - 3);
		if ((whole.size() >= kept.size()) && (whole.substr(whole.size() - kept.size()) == kept))
			return std::string(whole) + text.substr(colon);
	}
	return text;
}

} // anonymous namespace

void lua_engine::run(int load_status, const char *file)
{
	if (load_status != LUA_OK)
	{
		// the library's message names the chunk, the line and the reason
		push_error_text(m_lua);
		osd_printf_error("[LUA ERROR] loading Lua script: %s\n", whole_file_name(lua_tostring(m_lua, -1), file));
		lua_pop(m_lua, 2);
		return;
	}
	const int top = lua_gettop(m_lua) - 1;
	script_scope scope(*this);
	if (lua_pcall(m_lua, 0, 0, 0) != LUA_OK)
		report_error("run");
	lua_settop(m_lua, top);
}

void lua_engine::load_script(const char *filename)
{
	const int status = lua_load_text_file(m_lua, filename);
	if (status == LUA_ERRFILE)
	{
		osd_printf_error("[LUA ERROR] %s\n", lua_tostring(m_lua, -1));
		lua_pop(m_lua, 1);
		return;
	}
	run(status, filename);
}

void lua_engine::load_string(const char *chunk)
{
	run(luaL_loadbufferx(m_lua, chunk, std::strlen(chunk), chunk, "t"));
}

//-------------------------------------------------
//  callback lists
//-------------------------------------------------

// Calls callback (taking the stack index of a callable value) for each
// callable value of the list under key, 1..n raw, until it returns false;
// whether the list exists.
template <typename F> bool lua_engine::enumerate_functions(const char *key, F &&callback)
{
	const int type = lua_getfield(m_lua, LUA_REGISTRYINDEX, key);
	if (type != LUA_TTABLE)
	{
		lua_pop(m_lua, 1);
		return type == LUA_TUSERDATA;
	}
	const int list = lua_gettop(m_lua);
	const lua_Integer count = lua_Integer(lua_rawlen(m_lua, list));
	for (lua_Integer i = 1; i <= count; ++i)
	{
		lua_rawgeti(m_lua, list, i);
		const bool more = !is_callable(m_lua, -1) || callback(lua_gettop(m_lua));
		lua_settop(m_lua, list);
		if (!more)
			break;
	}
	lua_settop(m_lua, list - 1);
	return true;
}

bool lua_engine::execute_function(const char *key)
{
	return enumerate_functions(key, [this] (int function) {
		lua_pushvalue(m_lua, function);
		script_scope scope(*this);
		if (lua_pcall(m_lua, 0, 0, 0) != LUA_OK)
			report_error("execute_function");
		return true;
	});
}

bool lua_engine::on_machine_prestart() { return execute_function(ON_PRESTART); }
bool lua_engine::on_machine_start() { return execute_function(ON_START); }
bool lua_engine::on_machine_stop() { return execute_function(ON_STOP); }
bool lua_engine::on_machine_pause() { return execute_function(ON_PAUSE); }
bool lua_engine::on_machine_resume() { return execute_function(ON_RESUME); }
bool lua_engine::on_machine_frame()
{
	// what scripts dropped of any kind (io files, folders, databases) goes
	// once the program's own descriptors run short
	luaengine_bind::collect_if_descriptors_short(m_lua);
	return execute_function(ON_FRAME);
}
bool lua_engine::on_machine_before_load_settings() { return execute_function(ON_BEFORE_LOAD_SETTINGS); }
bool lua_engine::on_periodic() { return execute_function(ON_PERIODIC); }
bool lua_engine::on_sound_update() { return execute_function(ON_SOUND_UPDATE); }
bool lua_engine::on_frame_done() { return execute_function(ON_FRAME_DONE); }
bool lua_engine::frame_hook() { return execute_function(ON_FRAME_DONE); }

bool lua_engine::on_missing_mandatory_image(const std::string &instance_name)
{
	bool handled = false;
	enumerate_functions(ON_MANDATORY_FILE_MANAGER_OVERRIDE, [this, &instance_name, &handled] (int function) {
		lua_pushvalue(m_lua, function);
		lua_pushlstring(m_lua, instance_name.data(), instance_name.size());
		script_scope scope(*this);
		if (lua_pcall(m_lua, 1, 1, 0) != LUA_OK)
		{
			report_error("on_missing_mandatory_image");
			return true;
		}
		handled = lua_toboolean(m_lua, -1);
		lua_pop(m_lua, 1);
		return !handled;
	});
	return handled;
}

void lua_engine::attach_notifiers()
{
	running_machine &machine = *m_machine;
	machine.add_notifier(MACHINE_NOTIFY_RESET, machine_notify_delegate([this] { on_machine_prestart(); }), true);
	machine.add_notifier(MACHINE_NOTIFY_RESET, machine_notify_delegate([this] { on_machine_start(); }));
	machine.add_notifier(MACHINE_NOTIFY_EXIT, machine_notify_delegate([this] { on_machine_stop(); }));
	machine.add_notifier(MACHINE_NOTIFY_PAUSE, machine_notify_delegate([this] { on_machine_pause(); }));
	machine.add_notifier(MACHINE_NOTIFY_RESUME, machine_notify_delegate([this] { on_machine_resume(); }));
	machine.add_notifier(MACHINE_NOTIFY_FRAME, machine_notify_delegate([this] { on_machine_frame(); }));
	watch_loads(machine);
}

//-------------------------------------------------
//  plugin menus
//-------------------------------------------------

void lua_engine::menu_populate(const std::string &menu, std::vector<std::tuple<std::string, std::string, std::string> > &items)
{
	const int top = lua_gettop(m_lua);
	lua_getfield(m_lua, LUA_REGISTRYINDEX, (MENU_POPULATE_PREFIX + menu).c_str());
	if (!is_callable(m_lua, -1))
	{
		lua_settop(m_lua, top);
		return;
	}
	script_scope scope(*this);
	if (lua_pcall(m_lua, 0, 1, 0) != LUA_OK)
	{
		report_error("menu_populate");
		return;
	}
	// read raw, so that no metamethod runs outside a protected call
	const auto text_at = [this] (int row, lua_Integer index) {
		std::string result;
		const int type = lua_rawgeti(m_lua, row, index);
		if (type == LUA_TSTRING || type == LUA_TNUMBER)
		{
			std::size_t length = 0;
			const char *const text = lua_tolstring(m_lua, -1, &length);
			result.assign(text, length);
		}
		lua_pop(m_lua, 1);
		return result;
	};
	if (lua_istable(m_lua, -1))
	{
		const int list = lua_gettop(m_lua);
		const lua_Integer count = lua_Integer(lua_rawlen(m_lua, list));
		for (lua_Integer i = 1; i <= count; ++i)
		{
			if (lua_rawgeti(m_lua, list, i) == LUA_TTABLE)
			{
				const int row = lua_gettop(m_lua);
				std::string text = text_at(row, 1), subtext = text_at(row, 2), flags = text_at(row, 3);
				items.emplace_back(std::move(text), std::move(subtext), std::move(flags));
			}
			lua_settop(m_lua, list);
		}
	}
	lua_settop(m_lua, top);
}

bool lua_engine::menu_callback(const std::string &menu, int index, const std::string &event)
{
	lua_getfield(m_lua, LUA_REGISTRYINDEX, (MENU_CALLBACK_PREFIX + menu).c_str());
	if (!is_callable(m_lua, -1))
	{
		lua_pop(m_lua, 1);
		return false;
	}
	lua_pushinteger(m_lua, index);
	lua_pushlstring(m_lua, event.data(), event.size());
	script_scope scope(*this);
	if (lua_pcall(m_lua, 2, 1, 0) != LUA_OK)
	{
		report_error("menu_callback");
		return false;
	}
	const bool result = lua_toboolean(m_lua, -1);
	lua_pop(m_lua, 1);
	return result;
}

//-------------------------------------------------
//  the interface scripts see
//-------------------------------------------------

void lua_engine::initialize()
{
	lua_newtable(m_lua);
	lua_setglobal(m_lua, "emu");
	register_emu();
	register_types();

	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	luabind::push_reference(m_lua, manager);
	lua_pushvalue(m_lua, -1);
	lua_setglobal(m_lua, "manager");
	lua_setglobal(m_lua, "vexo_manager");
}

void lua_engine::register_emu()
{
	lua_State *const L = m_lua;
	lua_getglobal(L, "emu");
	const int emu = lua_gettop(L);
	const auto set = [L, emu] (const char *name, auto function) {
		luabind::push_function(L, function);
		lua_setfield(L, emu, name);
	};
	const auto set_list = [L, emu] (const char *name, const char *key) {
		lua_pushstring(L, key);
		lua_pushcclosure(L, &l_register_list, 1);
		lua_setfield(L, emu, name);
	};

	set("app_name", [] { return emulator_info::get_appname_lower(); });
	set("app_version", [] { return emulator_info::get_bare_build_version(); });
	set("gamename", [] (lua_State *L) { return machine_of(L).system().type.fullname(); });
	set("romname", [] (lua_State *L) { return machine_of(L).basename(); });
	set("softname", [] (lua_State *L) { return machine_of(L).options().software_name(); });
	// the natural keyboard's queue holds what is still to be typed
	set("keypost", [] (lua_State *L, std::string_view text) {
		machine_of(L).ioport().natkeyboard().post_utf8(text.data(), text.size());
	});
	lua_pushcfunction(L, &luaengine_bind::emu_time);
	lua_setfield(L, emu, "time");
	set("start", [] (lua_State *L, std::string_view name) {
		running_machine &machine = machine_of(L);
		const int index = driver_list::find(luaengine_bind::checked_name(name).c_str());
		vexo_machine_manager *const manager = vexo_machine_manager::instance();
		if (index >= 0 && manager)
		{
			manager->schedule_new_driver(driver_list::driver(std::size_t(index)));
			machine.schedule_hard_reset();
		}
		return 1;
	});
	set("pause", [] (lua_State *L) { machine_of(L).pause(); });
	set("unpause", [] (lua_State *L) { machine_of(L).resume(); });
	set("step", [] (lua_State *L) {
		running_machine &machine = machine_of(L);
		vexo_machine_manager *const manager = vexo_machine_manager::instance();
		if (!manager || !machine.ui())
			throw luabind::error("no user interface is running");
		manager->ui().set_single_step(true);
		machine.resume();
	});
	set_list("register_prestart", ON_PRESTART);
	set_list("register_start", ON_START);
	set_list("register_stop", ON_STOP);
	set_list("register_pause", ON_PAUSE);
	set_list("register_resume", ON_RESUME);
	set_list("register_frame", ON_FRAME);
	set_list("register_frame_done", ON_FRAME_DONE);
	set_list("register_sound_update", ON_SOUND_UPDATE);
	set_list("register_periodic", ON_PERIODIC);
	set_list("register_mandatory_file_manager_override", ON_MANDATORY_FILE_MANAGER_OVERRIDE);
	set_list("register_before_load_settings", ON_BEFORE_LOAD_SETTINGS);
	set("register_menu", [] (lua_State *L, luabind::stack_index event, luabind::stack_index populate, std::string_view name) {
		const std::string menu(name);
		lua_pushvalue(L, event.index);
		lua_setfield(L, LUA_REGISTRYINDEX, (MENU_CALLBACK_PREFIX + menu).c_str());
		lua_pushvalue(L, populate.index);
		lua_setfield(L, LUA_REGISTRYINDEX, (MENU_POPULATE_PREFIX + menu).c_str());
		engine_of(L).m_menu_list.push_back(menu);
	});
	set("show_menu", [] (lua_State *L, std::string_view name) {
		running_machine &machine = machine_of(L);
		vexo_machine_manager *const manager = vexo_machine_manager::instance();
		if (!manager || !machine.ui())
			throw luabind::error("no user interface is running");
		std::string menu(name);
		ui::menu_plugin::show_menu(manager->ui(), machine.render().ui_container(), menu.data());
	});
	set("register_callback", [] (lua_State *L, luabind::stack_index function, std::string_view name) {
		lua_pushvalue(L, function.index);
		lua_setfield(L, LUA_REGISTRYINDEX, (PLUGIN_CALLBACK_PREFIX + std::string(name)).c_str());
	});
	set("print_verbose", [] (std::string_view text) { print_line(OSD_OUTPUT_CHANNEL_VERBOSE, text); });
	set("print_error", [] (std::string_view text) { print_line(OSD_OUTPUT_CHANNEL_ERROR, text); });
	set("print_info", [] (std::string_view text) { print_line(OSD_OUTPUT_CHANNEL_INFO, text); });
	set("print_debug", [] (std::string_view text) { print_line(OSD_OUTPUT_CHANNEL_DEBUG, text); });
	set("driver_find", [] (lua_State *L, std::string_view name) {
		const int index = driver_list::find(luaengine_bind::checked_name(name).c_str());
		if (index < 0)
			lua_pushnil(L);
		else
			luabind::push_new<game_driver>(L, driver_list::driver(std::size_t(index)));
		return luabind::pushed{ 1 };
	});
	lua_pushcfunction(L, &lua_engine::l_wait);
	lua_setfield(L, emu, "wait");
	set("lang_translate", [] (const char *text) { return lang_translate(text); });
	set("pid", [] { return osd_getpid(); });
	set("subst_env", [] (std::string_view text) {
		std::string result;
		osd_subst_env(result, std::string(text));
		return result;
	});

	// the types that live in "emu"; their members come with their parts
	luaengine_bind::register_file(L, emu);
	luaengine_bind::register_threads(L, emu);
	luaengine_bind::register_items(L, emu);
	lua_settop(L, emu - 1);
}

void lua_engine::register_types()
{
	lua_State *const L = m_lua;
	luaengine_bind::register_debugger(L);
	luaengine_bind::register_input(L);
	luaengine_bind::register_video(L);
	luaengine_bind::register_machine(L);
	luaengine_bind::register_devices(L);
	luaengine_bind::register_memory(L);
	luaengine_bind::register_options(L);
}

//-------------------------------------------------
//  plugin calls
//-------------------------------------------------

lua_engine::plugin_result::plugin_result(plugin_result &&that) noexcept
	: m_lua(that.m_lua)
	, m_ref(that.m_ref)
{
	that.m_lua = nullptr;
	that.m_ref = -2;
}

lua_engine::plugin_result::~plugin_result()
{
	if (m_lua && m_ref >= 0)
		luaL_unref(m_lua, LUA_REGISTRYINDEX, m_ref);
}

void lua_engine::plugin_result::push() const
{
	if (m_ref >= 0)
		lua_rawgeti(m_lua, LUA_REGISTRYINDEX, m_ref);
	else
		lua_pushnil(m_lua);
}

// Pushes the callback registered under name; false, with nothing pushed,
// when there is none or it cannot be called.
bool lua_engine::push_plugin_callback(const std::string &name)
{
	lua_getfield(m_lua, LUA_REGISTRYINDEX, (PLUGIN_CALLBACK_PREFIX + name).c_str());
	if (is_callable(m_lua, -1))
		return true;
	lua_pop(m_lua, 1);
	return false;
}

// Runs the callback and its one argument pushed before; the first result
// goes into the registry.
lua_engine::plugin_result lua_engine::finish_plugin_call()
{
	plugin_result result;
	result.m_lua = m_lua;
	script_scope scope(*this);
	if (lua_pcall(m_lua, 1, 1, 0) != LUA_OK)
	{
		report_error("call_plugin");
		return result;
	}
	// a nil answer takes no reference
	result.m_ref = luaL_ref(m_lua, LUA_REGISTRYINDEX);
	return result;
}

namespace {

void push_plugin_value(lua_State *L, const char *value)
{
	if (value)
		lua_pushstring(L, value);
	else
		lua_pushnil(L);
}

void push_plugin_value(lua_State *L, int value)
{
	lua_pushinteger(L, value);
}

// Calls fn with the stack index of each value of the table-like value on top
// of the stack (a table in traversal order, or a value whose __pairs
// metamethod iterates it), until fn returns false; leaves the stack as it was.
template <typename F> void for_each_value(lua_State *L, F &&fn)
{
	const int object = lua_gettop(L);
	if (lua_istable(L, object) && luaL_getmetafield(L, object, "__pairs") == LUA_TNIL)
	{
		lua_pushnil(L);
		while (lua_next(L, object))
		{
			const bool more = fn(lua_gettop(L));
			lua_pop(L, 1);
			if (!more)
			{
				lua_pop(L, 1);
				break;
			}
		}
		return;
	}
	if (!lua_istable(L, object) && (!lua_isuserdata(L, object) || luaL_getmetafield(L, object, "__pairs") == LUA_TNIL))
		return;
	// __pairs (pushed by the look-up above) gives the iterator, its state and
	// the first key
	lua_pushvalue(L, object);
	if (lua_pcall(L, 1, 3, 0) != LUA_OK)
	{
		print_script_error(L, "call_plugin");
		lua_settop(L, object);
		return;
	}
	for (;;)
	{
		lua_pushvalue(L, object + 1);
		lua_pushvalue(L, object + 2);
		lua_pushvalue(L, object + 3);
		if (lua_pcall(L, 2, 2, 0) != LUA_OK)
		{
			print_script_error(L, "call_plugin");
			break;
		}
		if (lua_isnil(L, -2) || !fn(lua_gettop(L)))
			break;
		// the key goes on as the iterator's control value
		lua_pop(L, 1);
		lua_replace(L, object + 3);
	}
	lua_settop(L, object);
}

} // anonymous namespace

template <typename T>
lua_engine::plugin_result lua_engine::call_plugin(const std::string &name, T value)
{
	if (!push_plugin_callback(name))
		return plugin_result();
	push_plugin_value(m_lua, value);
	return finish_plugin_call();
}

template <typename T, typename U>
bool lua_engine::call_plugin(const std::string &name, T value, U &result)
{
	const plugin_result answer = call_plugin(name, value);
	if (answer.is_nil())
		return false;
	answer.push();
	bool found = false;
	if constexpr (std::is_same_v<U, std::string>)
	{
		if (lua_type(m_lua, -1) == LUA_TSTRING)
		{
			std::size_t length = 0;
			const char *const text = lua_tolstring(m_lua, -1, &length);
			result.assign(text, length);
			found = true;
		}
	}
	else
	{
		script_scope scope(*this);
		for_each_value(m_lua, [this, &result, &found] (int index) {
			if (lua_type(m_lua, index) == LUA_TSTRING)
			{
				std::size_t length = 0;
				const char *const text = lua_tolstring(m_lua, index, &length);
				result.emplace_back(text, length);
				found = true;
			}
			return true;
		});
	}
	lua_pop(m_lua, 1);
	return found;
}

template <typename T, typename U>
bool lua_engine::call_plugin_check(const std::string &name, T value, bool table)
{
	const plugin_result answer = call_plugin(name, value);
	if (answer.is_nil())
		return false;
	answer.push();
	bool result = false;
	if (!table)
		result = lua_type(m_lua, -1) == LUA_TSTRING;
	else
	{
		script_scope scope(*this);
		for_each_value(m_lua, [this, &result] (int index) { result = lua_type(m_lua, index) == LUA_TSTRING; return false; });
	}
	lua_pop(m_lua, 1);
	return result;
}

template lua_engine::plugin_result lua_engine::call_plugin<const char *>(const std::string &, const char *);
template lua_engine::plugin_result lua_engine::call_plugin<int>(const std::string &, int);
template bool lua_engine::call_plugin<int, std::string>(const std::string &, int, std::string &);
template bool lua_engine::call_plugin<const char *, std::vector<std::string> >(const std::string &, const char *, std::vector<std::string> &);
template bool lua_engine::call_plugin_check<const char *, std::string>(const std::string &, const char *, bool);

void lua_engine::call_keypost(std::string_view text)
{
	lua_getglobal(m_lua, "emu");
	if (!lua_istable(m_lua, -1))
	{
		lua_pop(m_lua, 1);
		return;
	}
	lua_getfield(m_lua, -1, "keypost");
	lua_remove(m_lua, -2);
	lua_pushlstring(m_lua, text.data(), text.size());
	script_scope scope(*this);
	if (lua_pcall(m_lua, 1, 0, 0) != LUA_OK)
		report_error("keypost");
}
