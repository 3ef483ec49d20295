// The table library's functions that loop over a count a script picks
// (move, insert, remove, concat), done here as the library does them but
// with their work told to a charge function as they go; and sort, whose
// comparisons without an order function are calls the state's hooks see.
// The library's own loops never come back to the interpreter: a length
// metamethod answering math.maxinteger would keep them going for ever.
#ifndef VEXO_FRONTEND_LUATABLE_H
#define VEXO_FRONTEND_LUATABLE_H

#include "luapattern.h"

#include <lua.hpp>

// sets the five functions in the table at the index (the library's own,
// whose "sort" the new one calls); the charge function (null for none)
// serves every state
void lua_set_bounded_tables(lua_State *L, int table, lua_match_charge charge);

#endif // VEXO_FRONTEND_LUATABLE_H
