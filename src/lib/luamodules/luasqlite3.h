// The "lsqlite3" module: SQLite databases for scripts. SQL text comes only
// from the script's own exec and prepare calls; values reach a statement
// only as bound parameters.
#ifndef VEXO_LIB_LUAMODULES_LUASQLITE3_H
#define VEXO_LIB_LUAMODULES_LUASQLITE3_H

#include <cstddef>

struct lua_State;

int luaopen_lsqlite3(lua_State *L);

// The function SQLite asks, every so many of its steps while it runs a
// statement for a script of the state, whether the script must stop: it
// returns the Lua error to stop with, or nothing to go on. It is called
// protected and must not yield.
void lua_sqlite3_set_stop_check(lua_State *L, int (*check)(lua_State *L));

// The function lsqlite3.open asks first whether a database of the state may
// be opened (it returns a boolean, true for no; it may run Lua), and the one
// every file SQLite opens for a database asks from any thread, given the
// file's name, for the files a database opens later (its journal and WAL,
// an attached one): true for no, with why written into the buffer, which
// the failure's message then carries.
using lua_sqlite3_file_check = bool (*)(const char *name, char *why, std::size_t why_size);
void lua_sqlite3_set_open_check(lua_State *L, int (*check)(lua_State *L), lua_sqlite3_file_check file_refused);

#endif // VEXO_LIB_LUAMODULES_LUASQLITE3_H
