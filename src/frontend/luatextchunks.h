// A state whose every way of loading a chunk takes text only: Lua does not
// check compiled chunks, and a changed one corrupts the host's memory.
#ifndef VEXO_FRONTEND_LUATEXTCHUNKS_H
#define VEXO_FRONTEND_LUATEXTCHUNKS_H

struct lua_State;

// After the standard libraries are open: "load", "loadfile", "dofile" and
// the searcher "require" reads Lua files with take text, and a mode that
// asks for binary chunks is an error.
void lua_text_chunks_only(lua_State *L);

// Loads the Lua text of a file read through the file layer, as every script
// and module file is loaded: a FIFO, device or folder by the name is refused
// with what it is rather than waited on or read, a text in UTF-16 or UTF-32
// reads as the same text in UTF-8, a byte-order mark goes, and then a first
// line starting with # (its line kept, so that messages keep their line
// numbers). The chunk is named "@" and the file's name. LUA_OK with the chunk
// pushed; else the load status with the message pushed: LUA_ERRFILE with
// "cannot read NAME: reason", or what the compiler said.
int lua_load_text_file(lua_State *L, const char *filename);

#endif // VEXO_FRONTEND_LUATEXTCHUNKS_H
