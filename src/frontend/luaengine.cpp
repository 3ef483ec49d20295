#include "luaengine.h"

#include "pluginopts.h"
#include "ui/pluginopt.h"
#include "ui/ui.h"
#include "vexomain.h"

#include "ioport.h"
#include "machine.h"
#include "natkeyboard.h"
#include "render.h"

#include "osdcore.h"

#include <lua.hpp>

#include <cstring>
#include <type_traits>

namespace {

// the registry table of the plugins' callbacks, by name
constexpr const char *CALLBACKS_KEY = "vexo.callbacks";

// the registry keys of a plugin menu's two functions
constexpr const char *MENU_CALLBACK_PREFIX = "menu_cb_";
constexpr const char *MENU_POPULATE_PREFIX = "menu_pop_";

lua_engine &engine_of(lua_State *L)
{
	return *static_cast<lua_engine *>(lua_touserdata(L, lua_upvalueindex(1)));
}

} // anonymous namespace


lua_engine::lua_engine() = default;

lua_engine::~lua_engine()
{
	if (m_lua)
		lua_close(m_lua);
}

int lua_engine::l_keypost(lua_State *L)
{
	std::size_t length = 0;
	const char *const text = luaL_checklstring(L, 1, &length);
	lua_engine &engine = engine_of(L);
	engine.m_posted_keys.emplace_back(text, length);
	if (engine.m_machine)
		engine.m_machine->ioport().natkeyboard().post_utf8(text, length);
	return 0;
}

int lua_engine::l_register_callback(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TFUNCTION);
	luaL_checkstring(L, 2);
	lua_getfield(L, LUA_REGISTRYINDEX, CALLBACKS_KEY);
	lua_pushvalue(L, 2);
	lua_pushvalue(L, 1);
	lua_settable(L, -3);
	return 0;
}

// emu.register_menu(event function, populate function, name)
int lua_engine::l_register_menu(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TFUNCTION);
	luaL_checktype(L, 2, LUA_TFUNCTION);
	std::size_t length = 0;
	const char *const name = luaL_checklstring(L, 3, &length);
	const std::string menu(name, length);
	lua_pushvalue(L, 1);
	lua_setfield(L, LUA_REGISTRYINDEX, (MENU_CALLBACK_PREFIX + menu).c_str());
	lua_pushvalue(L, 2);
	lua_setfield(L, LUA_REGISTRYINDEX, (MENU_POPULATE_PREFIX + menu).c_str());
	engine_of(L).m_menu_list.push_back(menu);
	return 0;
}

// emu.show_menu(name): the plugin's menu alone on the stack, the machine paused
int lua_engine::l_show_menu(lua_State *L)
{
	luaL_checkstring(L, 1);
	lua_engine &engine = engine_of(L);
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	if (!engine.m_machine || !manager)
		return luaL_error(L, "no machine is running");
	std::string menu = lua_tostring(L, 1);
	ui::menu_plugin::show_menu(manager->ui(), engine.m_machine->render().ui_container(), menu.data());
	return 0;
}

bool lua_engine::push_registered(const std::string &key)
{
	if (!m_lua)
		return false;
	lua_getfield(m_lua, LUA_REGISTRYINDEX, key.c_str());
	if (lua_isfunction(m_lua, -1))
		return true;
	lua_pop(m_lua, 1);
	return false;
}

void lua_engine::report_error(const char *where)
{
	const char *const message = lua_tostring(m_lua, -1);
	osd_printf_error("[LUA ERROR] in %s: %s\n", where, message ? message : "(error object is not a string)");
	lua_pop(m_lua, 1);
}

void lua_engine::menu_populate(const std::string &menu, std::vector<std::tuple<std::string, std::string, std::string> > &items)
{
	if (!push_registered(MENU_POPULATE_PREFIX + menu))
		return;
	if (lua_pcall(m_lua, 0, 1, 0) != LUA_OK)
	{
		report_error("menu_populate");
		return;
	}
	if (lua_istable(m_lua, -1))
	{
		const auto text_at = [this] (int index) {
			lua_geti(m_lua, -1, index);
			std::size_t length = 0;
			const char *const text = lua_isnil(m_lua, -1) ? nullptr : lua_tolstring(m_lua, -1, &length);
			std::string result = text ? std::string(text, length) : std::string();
			lua_pop(m_lua, 1);
			return result;
		};
		// as ipairs walks it: up to the first missing element
		for (lua_Integer i = 1; lua_geti(m_lua, -1, i) != LUA_TNIL; ++i)
		{
			if (lua_istable(m_lua, -1))
			{
				std::string text = text_at(1), subtext = text_at(2), flags = text_at(3);
				items.emplace_back(std::move(text), std::move(subtext), std::move(flags));
			}
			lua_pop(m_lua, 1);
		}
		lua_pop(m_lua, 1);
	}
	lua_pop(m_lua, 1);
}

bool lua_engine::menu_callback(const std::string &menu, int index, const std::string &event)
{
	if (!push_registered(MENU_CALLBACK_PREFIX + menu))
		return false;
	lua_pushinteger(m_lua, index);
	lua_pushlstring(m_lua, event.data(), event.size());
	if (lua_pcall(m_lua, 2, 1, 0) != LUA_OK)
	{
		report_error("menu_callback");
		return false;
	}
	const bool result = lua_toboolean(m_lua, -1);
	lua_pop(m_lua, 1);
	return result;
}

void lua_engine::initialize()
{
	if (m_lua)
		lua_close(m_lua);
	m_menu_list.clear();
	m_lua = luaL_newstate();
	if (!m_lua)
	{
		osd_printf_error("Unable to create the Lua state\n");
		return;
	}
	luaL_openlibs(m_lua);

	lua_newtable(m_lua);
	lua_setfield(m_lua, LUA_REGISTRYINDEX, CALLBACKS_KEY);

	lua_newtable(m_lua);
	lua_pushlightuserdata(m_lua, this);
	lua_pushcclosure(m_lua, &lua_engine::l_keypost, 1);
	lua_setfield(m_lua, -2, "keypost");
	lua_pushcfunction(m_lua, &lua_engine::l_register_callback);
	lua_setfield(m_lua, -2, "register_callback");
	lua_pushlightuserdata(m_lua, this);
	lua_pushcclosure(m_lua, &lua_engine::l_register_menu, 1);
	lua_setfield(m_lua, -2, "register_menu");
	lua_pushlightuserdata(m_lua, this);
	lua_pushcclosure(m_lua, &lua_engine::l_show_menu, 1);
	lua_setfield(m_lua, -2, "show_menu");
	lua_setglobal(m_lua, "emu");

	lua_newtable(m_lua);
	push_plugin_list();
	lua_setfield(m_lua, -2, "plugins");
	lua_setglobal(m_lua, "manager");
}

// the manager's plugins by name, each with its five fields
void lua_engine::push_plugin_list()
{
	lua_newtable(m_lua);
	vexo_machine_manager *const manager = vexo_machine_manager::instance();
	if (!manager)
		return;
	for (const plugin_entry &entry : manager->plugins().plugins())
	{
		lua_newtable(m_lua);
		lua_pushlstring(m_lua, entry.name.data(), entry.name.size());
		lua_setfield(m_lua, -2, "name");
		lua_pushlstring(m_lua, entry.description.data(), entry.description.size());
		lua_setfield(m_lua, -2, "description");
		lua_pushlstring(m_lua, entry.type.data(), entry.type.size());
		lua_setfield(m_lua, -2, "type");
		lua_pushlstring(m_lua, entry.directory.data(), entry.directory.size());
		lua_setfield(m_lua, -2, "directory");
		lua_pushboolean(m_lua, entry.start);
		lua_setfield(m_lua, -2, "start");
		// the first of two plugins with one name is the one that counts
		lua_getfield(m_lua, -2, entry.name.c_str());
		const bool taken = !lua_isnil(m_lua, -1);
		lua_pop(m_lua, 1);
		if (taken)
			lua_pop(m_lua, 1);
		else
			lua_setfield(m_lua, -2, entry.name.c_str());
	}
}

bool lua_engine::run_loaded(int load_status)
{
	if (load_status == LUA_OK)
		load_status = lua_pcall(m_lua, 0, 0, 0);
	if (load_status == LUA_OK)
		return true;
	const char *const message = lua_tostring(m_lua, -1);
	osd_printf_error("[LUA ERROR] %s\n", message ? message : "(error object is not a string)");
	lua_pop(m_lua, 1);
	return false;
}

void lua_engine::load_script(const char *filename)
{
	if (m_lua)
		(void)run_loaded(luaL_loadfile(m_lua, filename));
}

void lua_engine::load_string(const char *chunk)
{
	if (m_lua)
		(void)run_loaded(luaL_loadbufferx(m_lua, chunk, std::strlen(chunk), "=string", "t"));
}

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
	if (!m_lua)
		return false;
	lua_getfield(m_lua, LUA_REGISTRYINDEX, CALLBACKS_KEY);
	lua_getfield(m_lua, -1, name.c_str());
	lua_remove(m_lua, -2);
	if (lua_isfunction(m_lua, -1) || luaL_getmetafield(m_lua, -1, "__call") != LUA_TNIL)
	{
		// the metafield, when it was looked up, is not needed
		if (!lua_isfunction(m_lua, -1))
			lua_pop(m_lua, 1);
		return true;
	}
	lua_pop(m_lua, 1);
	return false;
}

// Runs the callback and its one argument pushed before; the first result
// goes into the registry.
lua_engine::plugin_result lua_engine::finish_plugin_call()
{
	plugin_result result;
	result.m_lua = m_lua;
	if (lua_pcall(m_lua, 1, 1, 0) != LUA_OK)
	{
		const char *const message = lua_tostring(m_lua, -1);
		osd_printf_error("[LUA ERROR] in call_plugin: %s\n", message ? message : "(error object is not a string)");
		lua_pop(m_lua, 1);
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
		const char *const message = lua_tostring(L, -1);
		osd_printf_error("[LUA ERROR] in call_plugin: %s\n", message ? message : "(error object is not a string)");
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
			const char *const message = lua_tostring(L, -1);
			osd_printf_error("[LUA ERROR] in call_plugin: %s\n", message ? message : "(error object is not a string)");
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
		for_each_value(m_lua, [this, &result] (int index) { result = lua_type(m_lua, index) == LUA_TSTRING; return false; });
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
	if (!m_lua)
		return;
	lua_getglobal(m_lua, "emu");
	if (!lua_istable(m_lua, -1))
	{
		lua_pop(m_lua, 1);
		return;
	}
	lua_getfield(m_lua, -1, "keypost");
	lua_remove(m_lua, -2);
	lua_pushlstring(m_lua, text.data(), text.size());
	if (lua_pcall(m_lua, 1, 0, 0) != LUA_OK)
	{
		const char *const message = lua_tostring(m_lua, -1);
		osd_printf_error("[LUA ERROR] %s\n", message ? message : "(error object is not a string)");
		lua_pop(m_lua, 1);
	}
}
