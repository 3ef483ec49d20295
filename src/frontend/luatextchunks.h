// A state whose every way of loading a chunk takes text only: Lua does not
// check compiled chunks, and a changed one corrupts the host's memory.
#ifndef VEXO_FRONTEND_LUATEXTCHUNKS_H
#define VEXO_FRONTEND_LUATEXTCHUNKS_H

struct lua_State;

// After the standard libraries are open: "load", "loadfile", "dofile" and
// the searcher "require" reads Lua files with take text, and a mode that
// asks for binary chunks is an error.
void lua_text_chunks_only(lua_State *L);

#endif // VEXO_FRONTEND_LUATEXTCHUNKS_H
