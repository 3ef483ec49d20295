// The escapes of a quoted Lua string, decoded without running Lua: the
// autoboot command is typed as the text such a string would hold.
#ifndef VEXO_FRONTEND_LUAESCAPE_H
#define VEXO_FRONTEND_LUAESCAPE_H

#include <string>
#include <string_view>

// An escape Lua would reject, or one cut off by the end, stays as written.
std::string decode_lua_escapes(std::string_view text);

#endif // VEXO_FRONTEND_LUAESCAPE_H
