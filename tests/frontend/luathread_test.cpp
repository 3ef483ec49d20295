// Script threads over a bare Lua state: the worker's life, its results and
// failures, the yield/continue handshake and a context nobody refers to.
#include "luaengine_internal.h"

#include "test_tempdir.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace {

// A state with the "thread" type in "emu" and a helper that waits, with a
// deadline, until a condition on a context holds.
class LuaThread : public ::testing::Test
{
protected:
	LuaThread() : m_folder("luathread")
	{
		L = luaL_newstate();
		luaL_openlibs(L);
		lua_newtable(L);
		luaengine_bind::register_threads(L, lua_gettop(L));
		lua_setglobal(L, "emu");
		run("function wait(f) local deadline = os.time() + 60 while not f() do if os.time() > deadline then error('timed out') end end end\n"
				"folder = '" + m_folder.path() + "'");
	}
	~LuaThread() override { lua_close(L); }

	// the chunk's first result as text, or "error: " and the message
	std::string run(const std::string &chunk)
	{
		std::string result;
		if ((luaL_loadstring(L, chunk.c_str()) != LUA_OK) || (lua_pcall(L, 0, 1, 0) != LUA_OK))
			result = "error: ";
		const char *const text = lua_tostring(L, -1);
		result += text ? text : "(nil)";
		lua_pop(L, 1);
		return result;
	}

	lua_State *L;
	vexo_test::temp_dir m_folder;
};

TEST_F(LuaThread, workers_end_with_their_result_or_an_empty_one)
{
	EXPECT_EQ("false false []", run("local t = emu.thread() return tostring(t.busy) .. ' ' .. tostring(t.yield) .. ' [' .. t.result .. ']'"));
	// each script runs after a first one that left "done"
	static const struct { const char *script; const char *result; } s_cases[] =
	{
		{ "return 'done'", "done" },
		{ "return 42", "42" },
		{ "return 'a\\0b'", "a" },
		{ "return (", "" },
		{ "error('raised')", "" },
		{ "return {}", "" },
		{ "return", "" },
		{ "return nil, 'second'", "" },
		{ "return tostring(emu) .. tostring(manager) .. type(yield)", "nilnilfunction" },
		{ "return type(require('zlib')) .. type(require('lfs')) .. type(require('linenoise')) .. tostring(package.preload.lsqlite3)", "tabletabletablenil" },
	};
	for (const auto &c : s_cases)
	{
		const std::string chunk = std::string("local t = emu.thread() t:start('return \"done\"') wait(function () return not t.busy end)\n"
				"local started = t:start(") + "[==[" + c.script + "]==]) wait(function () return not t.busy end)\n"
				"return tostring(started) .. ' ' .. tostring(t.yield) .. ' [' .. t.result .. ']'";
		EXPECT_EQ(std::string("true false [") + c.result + "]", run(chunk)) << c.script;
	}
}

TEST_F(LuaThread, yield_hands_status_over_and_continue_answers)
{
	const std::string go = m_folder / "go";
	EXPECT_EQ("false q true a|a [] true|x", run(
			"local t = emu.thread() t:start('status = \"q\" yield() return status') wait(function () return t.yield end)\n"
			"local second = t:start('return 1')\n"
			"local out = tostring(second) .. ' ' .. t.result .. ' ' .. tostring(t.busy)\n"
			"t:continue('a') wait(function () return not t.busy end)\n"
			"out = out .. ' ' .. t.result\n"
			"t:continue('b') out = out .. '|' .. t.result\n"
			// running, not yielding: the last result is not shown
			"t:start('while not io.open(\"" + go + "\") do end return \"x\"')\n"
			"out = out .. ' [' .. t.result .. '] ' .. tostring(t.busy)\n"
			"io.open('" + go + "', 'w'):close() wait(function () return not t.busy end)\n"
			"return out .. '|' .. t.result"));
	EXPECT_EQ("error: sol: cannot write to a readonly property", run("emu.thread().result = 'x'"));
	EXPECT_EQ("error: sol: cannot write to a readonly (const) variable", run("emu.thread().busy = true"));
	EXPECT_EQ("error: sol: cannot write to a readonly (const) variable", run("emu.thread().yield = true"));
	EXPECT_NE(std::string::npos, run("emu.thread():start({})").find("error: "));
	EXPECT_NE(std::string::npos, run(
			"local t = emu.thread() t:start('yield() return status') wait(function () return t.yield end)\n"
			"local ok, e = pcall(t.continue, t, {}) t:continue('') return tostring(ok) .. e").find("false"));
}

// every round's status arrives once and its answer comes back once
TEST_F(LuaThread, a_thousand_rounds_lose_no_continue_and_wake_no_one_early)
{
	EXPECT_EQ("ok", run(
			"local t = emu.thread()\n"
			"t:start('for i = 1, 1000 do status = tostring(i) yield() if status ~= \"c\" .. i then return \"bad \" .. i .. \" \" .. status end end return \"ok\"')\n"
			"for i = 1, 1000 do\n"
			"  wait(function () return t.yield or not t.busy end)\n"
			"  if t.result ~= tostring(i) then return 'round ' .. i .. ' saw ' .. t.result end\n"
			"  t:continue('c' .. i)\n"
			"end\n"
			"wait(function () return not t.busy end) return t.result"));
}

TEST_F(LuaThread, a_worker_outlives_the_last_reference_to_its_context)
{
	const std::string go = m_folder / "go", done = m_folder / "done";
	EXPECT_EQ("true", run("local started = emu.thread():start('while not io.open(\"" + go + "\") do end local f = io.open(\"" + done + "\", \"w\") f:write(\"ended\") f:close()')\n"
			"collectgarbage() collectgarbage() return tostring(started)"));
	EXPECT_EQ("ended", run("io.open('" + go + "', 'w'):close()\n"
			"local text wait(function () local f = io.open('" + done + "') text = f and f:read('a') if f then f:close() end return text == 'ended' end) return text"));
}

} // anonymous namespace
