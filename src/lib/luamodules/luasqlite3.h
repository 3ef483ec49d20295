// The "lsqlite3" module: SQLite databases for scripts. SQL text comes only
// from the script's own exec and prepare calls; values reach a statement
// only as bound parameters.
#ifndef VEXO_LIB_LUAMODULES_LUASQLITE3_H
#define VEXO_LIB_LUAMODULES_LUASQLITE3_H

struct lua_State;

int luaopen_lsqlite3(lua_State *L);

// The function SQLite asks, every so many of its steps while it runs a
// statement for a script of the state, whether the script must stop: it
// returns the Lua error to stop with, or nothing to go on. It is called
// protected and must not yield.
void lua_sqlite3_set_stop_check(lua_State *L, int (*check)(lua_State *L));

#endif // VEXO_LIB_LUAMODULES_LUASQLITE3_H
