// The autoboot command's escape decoder against Lua itself: whenever Lua
// takes the text as a quoted string, both must give the same bytes.
#include "fuzz_support.h"

#include "luaescape.h"

#include <lua.hpp>

#include <string>
#include <string_view>

namespace {

// Lua's own reading, for texts the decoder means to match: no bare quote or
// line end, and none of the two escapes that span white space.
bool lua_reading(std::string_view text, std::string &result)
{
	for (std::size_t i = 0; i < text.size(); ++i)
	{
		if (text[i] == '\'' || text[i] == '\n' || text[i] == '\r')
			return false;
		if (text[i] == '\\')
		{
			if (i + 1 < text.size() && (text[i + 1] == 'z' || text[i + 1] == '\n' || text[i + 1] == '\r'))
				return false;
			++i;
		}
	}
	const std::string chunk = "return '" + std::string(text) + "'";
	lua_State *const L = luaL_newstate();
	bool taken = false;
	if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=fuzz", "t") == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK)
	{
		std::size_t length = 0;
		const char *const bytes = lua_tolstring(L, -1, &length);
		if (bytes)
		{
			result.assign(bytes, length);
			taken = true;
		}
	}
	lua_close(L);
	return taken;
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string_view text(reinterpret_cast<const char *>(data), size);
	const std::string decoded = decode_lua_escapes(text);
	if (text.find('\\') == std::string_view::npos)
		VEXO_FUZZ_CHECK(decoded == text);

	std::string expected;
	if (lua_reading(text, expected))
		VEXO_FUZZ_CHECK(decoded == expected);
	return 0;
}
