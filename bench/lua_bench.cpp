// The Lua engine's costs: coh1002m's frames on the test BIOS without scripts
// (0) and with ten frame-done functions and one periodic one, each an empty
// Lua function (10); a bound read-only property read from Lua beside a plain
// C function that returns the same integer.
#include "ui_fixture.h"
#include "ui_frames.h"

#include "luaengine.h"
#include "vexomain.h"

#include "luabind.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

namespace {

#ifdef VEXO_UI_ZN_ROMS
void BM_LuaFrameCallbacks(benchmark::State &state)
{
	constexpr int FRAMES = 240;
	const int callbacks = int(state.range(0));
	for (auto _ : state)
	{
		const double seconds = ui_bench::coh1002m_drawn_seconds(FRAMES,
			[] (ui_test::ui_run &, running_machine &) { },
			[callbacks] (ui_test::ui_run &) {
				lua_engine &lua = *vexo_machine_manager::instance()->lua();
				lua.initialize();
				if (callbacks)
				{
					const std::string script = "for i = 1, " + std::to_string(callbacks) + " do emu.register_frame_done(function () end) end\n"
							"emu.register_periodic(function () end)\n";
					lua.load_string(script.c_str());
				}
			});
		state.SetIterationTime(seconds);
		state.counters["frames_per_second"] = (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
	}
}
BENCHMARK(BM_LuaFrameCallbacks)->Arg(0)->Arg(10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

struct bench_counter
{
	lua_Integer value = 42;
};

constexpr int LOOKUPS = 10000;

// a loop of reads in Lua, timed per read
void time_reads(benchmark::State &state, lua_State *L, const char *loop)
{
	if (luaL_loadstring(L, loop) != LUA_OK)
	{
		state.SkipWithError(lua_tostring(L, -1));
		return;
	}
	const int chunk = lua_gettop(L);
	for (auto _ : state)
	{
		lua_pushvalue(L, chunk);
		if (lua_pcall(L, 0, 1, 0) != LUA_OK)
		{
			state.SkipWithError(lua_tostring(L, -1));
			break;
		}
		benchmark::DoNotOptimize(lua_tointeger(L, -1));
		lua_pop(L, 1);
	}
	state.SetItemsProcessed(state.iterations() * LOOKUPS);
}

void BM_LuaBoundProperty(benchmark::State &state)
{
	lua_State *const L = luaL_newstate();
	luaL_openlibs(L);
	luabind::usertype<bench_counter>(L, "bench_counter").property("value", [] (const bench_counter &c) { return c.value; });
	bench_counter counter;
	luabind::push_reference(L, &counter);
	lua_setglobal(L, "counter");
	time_reads(state, L, "local c, sum = counter, 0 for i = 1, 10000 do sum = sum + c.value end return sum");
	lua_close(L);
}
BENCHMARK(BM_LuaBoundProperty);

void BM_LuaPlainCFunction(benchmark::State &state)
{
	lua_State *const L = luaL_newstate();
	luaL_openlibs(L);
	lua_pushcfunction(L, [] (lua_State *L) { lua_pushinteger(L, 42); return 1; });
	lua_setglobal(L, "value");
	time_reads(state, L, "local f, sum = value, 0 for i = 1, 10000 do sum = sum + f() end return sum");
	lua_close(L);
}
BENCHMARK(BM_LuaPlainCFunction);

} // anonymous namespace
