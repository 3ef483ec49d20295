// The "lsqlite3" module: SQLite databases for scripts. SQL text comes only
// from the script's own exec and prepare calls; values reach a statement
// only as bound parameters.
#ifndef VEXO_LIB_LUAMODULES_LUASQLITE3_H
#define VEXO_LIB_LUAMODULES_LUASQLITE3_H

struct lua_State;

int luaopen_lsqlite3(lua_State *L);

#endif // VEXO_LIB_LUAMODULES_LUASQLITE3_H
