// The layout sandbox's cost on an ordinary layout script: three hundred
// lines that build views of lamps and digits with the string and table
// libraries, run through the sandbox of the engine's state beside the same
// text compiled and run in a plain state with Lua's own libraries and no
// hook. The ratio of the two times is the sandbox's overhead.
#include "luaengine.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

namespace {

constexpr int LAMP_LINES = 240;

// helpers, one line per element, and the views built from them
std::string layout_script()
{
	std::string text =
		"local views, elements = {}, {}\n"
		"local function color(r, g, b) return { red = r / 255, green = g / 255, blue = b / 255 } end\n"
		"local function bounds(x, y, w, h) return { x = x, y = y, width = w, height = h } end\n"
		"local function lamp(name, x, y, r, g, b)\n"
		"  local group, index = name:match('^(%a+)(%d+)$')\n"
		"  elements[#elements + 1] = { name = name, group = group, index = tonumber(index), bounds = bounds(x, y, 10, 10), color = color(r, g, b) }\n"
		"end\n";
	for (int i = 0; i < LAMP_LINES; ++i)
	{
		static const char *const s_groups[] = { "lamp", "digit", "led", "reel" };
		text += "lamp('" + std::string(s_groups[i % 4]) + std::to_string(i) + "', " + std::to_string((i % 16) * 12) + ", "
				+ std::to_string((i / 16) * 12) + ", " + std::to_string((i * 37) % 256) + ", " + std::to_string((i * 91) % 256) + ", "
				+ std::to_string((i * 53) % 256) + ")\n";
	}
	text +=
		"table.sort(elements, function (a, b) if a.group ~= b.group then return a.group < b.group end return a.index < b.index end)\n"
		"local by_group = {}\n"
		"for _, e in ipairs(elements) do\n"
		"  local list = by_group[e.group] or {}\n"
		"  by_group[e.group] = list\n"
		"  table.insert(list, e)\n"
		"end\n"
		"for group, list in pairs(by_group) do\n"
		"  local names = {}\n"
		"  for i, e in ipairs(list) do names[i] = e.name:gsub('%d+', function (d) return string.format('%03d', tonumber(d)) end) end\n"
		"  views[#views + 1] = { name = group:upper() .. ' view', items = list, caption = table.concat(names, ', ') }\n"
		"end\n"
		"table.sort(views, function (a, b) return a.name < b.name end)\n"
		"local described = {}\n"
		"for _, view in ipairs(views) do\n"
		"  local first = view.caption:find(', ', 1, true)\n"
		"  described[#described + 1] = string.format('%s: %d items, first ends at %d', view.name, #view.items, first or 0)\n"
		"end\n"
		"return #views, #elements, table.concat(described, '\\n')\n";
	return text;
}

void BM_LayoutScriptSandboxed(benchmark::State &state)
{
	lua_engine engine;
	lua_State *const L = engine.state();
	const std::string script = layout_script();
	lua_getglobal(L, "require");
	lua_pushliteral(L, "sandbox");
	lua_call(L, 1, 1);
	lua_getfield(L, -1, "run");
	const int run = lua_gettop(L);
	for (auto _ : state)
	{
		lua_pushvalue(L, run);
		lua_pushlstring(L, script.data(), script.size());
		lua_call(L, 1, LUA_MULTRET);
		if (!lua_toboolean(L, run + 1) || lua_tointeger(L, run + 2) != 4)
		{
			state.SkipWithError(lua_tostring(L, run + 2));
			break;
		}
		lua_settop(L, run);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayoutScriptSandboxed)->Unit(benchmark::kMicrosecond);

void BM_LayoutScriptPlain(benchmark::State &state)
{
	lua_State *const L = luaL_newstate();
	luaL_openlibs(L);
	const std::string script = layout_script();
	for (auto _ : state)
	{
		if (luaL_loadbufferx(L, script.data(), script.size(), "=layout", "t") != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK
				|| lua_tointeger(L, 1) != 4)
		{
			state.SkipWithError(lua_tostring(L, -1));
			break;
		}
		lua_settop(L, 0);
	}
	state.SetItemsProcessed(state.iterations());
	lua_close(L);
}
BENCHMARK(BM_LayoutScriptPlain)->Unit(benchmark::kMicrosecond);

} // anonymous namespace
