// The layout sandbox's string matching against the string library itself:
// for any subject, pattern, start and replacement, find, match, gmatch and
// gsub give the same results and the same errors. Subjects and patterns are
// kept short, so that the library's own backtracking stays quick.
#include "fuzz_support.h"

#include "luapattern.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::size_t SUBJECT_MAX = 24;
constexpr std::size_t PATTERN_MAX = 10;

// Each function of both libraries is called through a local, so that their
// argument errors name it alike; the results become one text.
constexpr char DRIVER[] = R"lua(
local bounded, s, p, r, init = ...
local function show(f, ...)
	local t = table.pack(pcall(f, ...))
	for i = 1, t.n do t[i] = type(t[i]) .. ':' .. tostring(t[i]) end
	return table.concat(t, ',')
end
local function calls(lib)
	local out = {}
	local find, match, gmatch, gsub = lib.find, lib.match, lib.gmatch, lib.gsub
	out[#out + 1] = show(function () return find(s, p, init) end)
	out[#out + 1] = show(function () return find(s, p, init, true) end)
	out[#out + 1] = show(function () return match(s, p, init) end)
	out[#out + 1] = show(function () local t = {} for a, b in gmatch(s, p) do t[#t + 1] = tostring(a) .. '/' .. tostring(b) end return table.concat(t, ';') end)
	out[#out + 1] = show(function () return gsub(s, p, r) end)
	out[#out + 1] = show(function () return gsub(s, p, r, init) end)
	out[#out + 1] = show(function () return gsub(s, p, function (a) if a == 'x' then return false end return '<' .. tostring(a) .. '>' end) end)
	out[#out + 1] = show(function () return gsub(s, p, { a = 'A', b = 1, c = true }) end)
	return table.concat(out, '\n')
end
return calls(string), calls(bounded)
)lua";

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	// start, then subject, pattern and replacement split at the first two zero bytes
	if (size < 1)
		return 0;
	const lua_Integer init = lua_Integer(static_cast<std::int8_t>(data[0]));
	const std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
	const std::size_t first = rest.find('\0');
	const std::size_t second = (first == std::string::npos) ? std::string::npos : rest.find('\0', first + 1);
	const std::string subject = rest.substr(0, first).substr(0, SUBJECT_MAX);
	const std::string pattern = (first == std::string::npos) ? std::string() : rest.substr(first + 1, second - first - 1).substr(0, PATTERN_MAX);
	const std::string replacement = (second == std::string::npos) ? std::string() : rest.substr(second + 1, 16);

	lua_State *const L = luaL_newstate();
	luaL_openlibs(L);
	VEXO_FUZZ_CHECK(luaL_loadbufferx(L, DRIVER, sizeof(DRIVER) - 1, "=driver", "t") == LUA_OK);
	lua_newtable(L);
	lua_set_bounded_matching(L, -1, nullptr);
	lua_pushlstring(L, subject.data(), subject.size());
	lua_pushlstring(L, pattern.data(), pattern.size());
	lua_pushlstring(L, replacement.data(), replacement.size());
	lua_pushinteger(L, init);
	VEXO_FUZZ_CHECK(lua_pcall(L, 5, 2, 0) == LUA_OK);
	std::size_t plain_length = 0, bounded_length = 0;
	const char *const plain = lua_tolstring(L, -2, &plain_length);
	const char *const bounded = lua_tolstring(L, -1, &bounded_length);
	VEXO_FUZZ_CHECK(std::string(plain, plain_length) == std::string(bounded, bounded_length));
	lua_close(L);
	return 0;
}
