// Registration of the Lua modules a state gets without searching the disk:
// entries of its "package.preload" table, opened on the first "require".
#ifndef VEXO_LIB_LUAMODULES_LUAPRELOAD_H
#define VEXO_LIB_LUAMODULES_LUAPRELOAD_H

#include <cstddef>

struct lua_State;

// "zlib", "lfs" and "linenoise": what every state gets, script threads too
void lua_preload_thread_modules(lua_State *L);
// "lsqlite3", which only the engine's own state gets; SQL its scripts run
// asks the stop check whether they must stop (see lua_sqlite3_set_stop_check)
// and its opens ask the open checks (see lua_sqlite3_set_open_check)
void lua_preload_main_modules(lua_State *L, int (*sql_stop_check)(lua_State *L) = nullptr,
		int (*sql_open_check)(lua_State *L) = nullptr, bool (*sql_file_refused)(const char *name, char *why, std::size_t why_size) = nullptr);

#endif // VEXO_LIB_LUAMODULES_LUAPRELOAD_H
