/*
 * Writes module openers into the registry's preload table and stores the SQL checks, without
 * running any opener.
 */
#include "luapreload.h"

#include "lualinenoise.h"
#include "luasqlite3.h"

#include <lua.hpp>

extern "C" {
#include <lfs.h>
#include <lua-zlib.h>
}

namespace {

void preload(lua_State *L, const char *name, lua_CFunction open)
{
	// Creates the table if it is missing, so this works even before the package library is opened.
	luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
	lua_pushcfunction(L, open);
	lua_setfield(L, -2, name);
	lua_pop(L, 1);
}

} // anonymous namespace


void lua_preload_thread_modules(lua_State *L)
{
	preload(L, "zlib", &luaopen_zlib);
	preload(L, "lfs", &luaopen_lfs);
	preload(L, "linenoise", &luaopen_linenoise);
}

void lua_preload_main_modules(lua_State *L, int (*sql_stop_check)(lua_State *L), int (*sql_open_check)(lua_State *L), lua_sqlite3_file_check sql_file_refused)
{
	preload(L, "lsqlite3", &luaopen_lsqlite3);
	if (sql_stop_check)
		lua_sqlite3_set_stop_check(L, sql_stop_check);
	// Without an open check, sql_file_refused is ignored; with one, it replaces the file check of
	// the whole process, not just this state's.
	if (sql_open_check)
		lua_sqlite3_set_open_check(L, sql_open_check, sql_file_refused);
}
