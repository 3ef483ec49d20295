// The string library's find, match, gmatch and gsub, matching as it does,
// but with the work of each match counted: every so many steps the charge
// function is told how many, and may raise a Lua error to stop the match.
#ifndef VEXO_FRONTEND_LUAPATTERN_H
#define VEXO_FRONTEND_LUAPATTERN_H

#include <lua.hpp>

using lua_match_charge = void (*)(lua_State *L, long steps);

// sets the four functions in the table at the index; the charge function
// (null for none) serves every state
void lua_set_bounded_matching(lua_State *L, int table, lua_match_charge charge);

#endif // VEXO_FRONTEND_LUAPATTERN_H
