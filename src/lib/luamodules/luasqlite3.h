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

// The function lsqlite3.open asks first whether a database of the state may
// be opened (it returns a boolean, true for no; it may run Lua), and the one
// every file SQLite opens for a database asks from any thread (true for
// no), for the files a database opens later (its WAL, an attached one).
void lua_sqlite3_set_open_check(lua_State *L, int (*check)(lua_State *L), bool (*file_refused)());

#endif // VEXO_LIB_LUAMODULES_LUASQLITE3_H
