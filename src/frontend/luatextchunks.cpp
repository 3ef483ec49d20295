#include "luatextchunks.h"

#include <lua.hpp>

#include <cstring>

namespace {

// the mode at index idx, when it is given, must not ask for binary chunks
void refuse_binary_mode(lua_State *L, int idx)
{
	const char *const mode = luaL_optstring(L, idx, nullptr);
	if (mode && std::strchr(mode, 'b'))
		luaL_argerror(L, idx, lua_pushfstring(L, "binary chunks are not loaded (mode '%s')", mode));
	lua_pushliteral(L, "t");
	lua_replace(L, idx);
}

// load(chunk [, chunkname [, mode [, env]]]) and loadfile(filename [, mode
// [, env]]) through the library's own, with mode "t"
int load_text(lua_State *L, int mode_index)
{
	const int given = lua_gettop(L);
	lua_settop(L, (given > mode_index) ? given : mode_index);
	refuse_binary_mode(L, mode_index);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
	return lua_gettop(L);
}

int l_load(lua_State *L) { return load_text(L, 3); }
int l_loadfile(lua_State *L) { return load_text(L, 2); }

int dofile_continued(lua_State *L, int, lua_KContext)
{
	return lua_gettop(L) - 1;
}

int l_dofile(lua_State *L)
{
	const char *const name = luaL_optstring(L, 1, nullptr);
	lua_settop(L, 1);
	if (luaL_loadfilex(L, name, "t") != LUA_OK)
		return lua_error(L);
	lua_callk(L, 0, LUA_MULTRET, 0, &dofile_continued);
	return dofile_continued(L, LUA_OK, 0);
}

// the second of package.searchers: a module's file along package.path
int l_search_text(lua_State *L)
{
	const char *const name = luaL_checkstring(L, 1);
	lua_getglobal(L, LUA_LOADLIBNAME);
	if (!lua_istable(L, -1))
		return luaL_error(L, "'package' must be a table");
	lua_getfield(L, -1, "searchpath");
	lua_pushvalue(L, 1);
	lua_getfield(L, -3, "path");
	if (!lua_isstring(L, -1))
		return luaL_error(L, "'package.path' must be a string");
	lua_call(L, 2, 2);
	if (lua_isnil(L, -2))
		return 1;
	lua_pop(L, 1);
	const char *const filename = lua_tostring(L, -1);
	if (luaL_loadfilex(L, filename, "t") != LUA_OK)
		return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, filename, lua_tostring(L, -1));
	lua_pushstring(L, filename);
	return 2;
}

void wrap_global(lua_State *L, const char *name, lua_CFunction wrapper)
{
	lua_getglobal(L, name);
	lua_pushcclosure(L, wrapper, 1);
	lua_setglobal(L, name);
}

} // anonymous namespace

void lua_text_chunks_only(lua_State *L)
{
	wrap_global(L, "load", &l_load);
	wrap_global(L, "loadfile", &l_loadfile);
	lua_pushcfunction(L, &l_dofile);
	lua_setglobal(L, "dofile");
	lua_getglobal(L, LUA_LOADLIBNAME);
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "searchers");
		if (lua_istable(L, -1))
		{
			lua_pushcfunction(L, &l_search_text);
			lua_rawseti(L, -2, 2);
		}
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
}
