// The "linenoise" module: line editing with history for console scripts,
// over libedit. The editor's state is the process's own, so one line is
// edited at a time; a second state asking meanwhile waits its turn.
#ifndef VEXO_LIB_LUAMODULES_LUALINENOISE_H
#define VEXO_LIB_LUAMODULES_LUALINENOISE_H

struct lua_State;

int luaopen_linenoise(lua_State *L);

#endif // VEXO_LIB_LUAMODULES_LUALINENOISE_H
