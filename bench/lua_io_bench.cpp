// The input, video and thread bindings' costs: coh1002m's frames on the
// test BIOS without scripts (0) and with a frame-done function that draws
// 50 boxes and 10 lines of text over the screen and reads 8 input fields, as
// an overlay plugin does (1); a 640 x 480 snapshot's pixels, each call
// rendering the snapshot; a code's pressed state; and yield/continue round
// trips with a script thread.
#include "ui_fixture.h"
#include "ui_frames.h"

#include "luaengine.h"
#include "luaengine_internal.h"
#include "vexomain.h"

#include "machine/emuopts.h"
#include "osdoptions.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <string>
#include <string_view>

namespace {

#ifdef VEXO_UI_ZN_ROMS
// Times script work inside a running machine, and thread switching in a bare Lua state. The
// machine benchmarks go through coh1002m_drawn_seconds with two callbacks: one initialises the
// engine, and the other, given the running machine, loads the script, so the engine must be ready
// by then. Overlay frames use the seconds the helper returns, while timed_calls reads its own
// clock around the script. The thread benchmark needs no machine and is built even without the ROM
// macro.
constexpr int FRAMES = 240;

// The lookups run once at load, and only the registered function runs per frame. It takes
// whichever screen comes first and at most 8 fields. Boxes form ten columns by five rows: on a 640
// by 480 screen, i = 23 gives x = 3 * 640 / 10 = 192 and y = 2 * 480 / 5 = 192.
const char OVERLAY[] =
	"local m = manager:machine() local screen for _, s in pairs(m.screens) do screen = s break end\n"
	"local fields = {} for _, port in pairs(m:ioport().ports) do for _, field in pairs(port.fields) do if #fields < 8 then fields[#fields + 1] = field end end end\n"
	"local w, h = screen:width(), screen:height()\n"
	"emu.register_frame_done(function ()\n"
	"  for i = 0, 49 do local x = (i % 10) * w / 10 local y = (i // 10) * h / 5 screen:draw_box(x, y, x + 8, y + 8, 0x80203040, 0xffffffff) end\n"
	"  for i = 0, 9 do screen:draw_text(0, i * h / 10, 'overlay line ' .. i) end\n"
	"  local pressed = 0 for _, f in ipairs(fields) do if f.port:read() & f.mask ~= 0 then pressed = pressed + 1 end end\n"
	"end)\n";

void BM_LuaOverlayFrames(benchmark::State &state)
{
	const bool overlay = state.range(0) != 0;
	for (auto _ : state)
	{
		const double seconds = ui_bench::coh1002m_drawn_seconds(FRAMES,
			[overlay] (ui_test::ui_run &, running_machine &) {
				lua_engine &lua = *vexo_machine_manager::instance()->lua();
				if (overlay)
					lua.load_string(OVERLAY);
			},
			[] (ui_test::ui_run &) { vexo_machine_manager::instance()->lua()->initialize(); });
		state.SetIterationTime(seconds);
		state.counters["frames_per_second"] = (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
	}
}
BENCHMARK(BM_LuaOverlayFrames)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// seconds for a loop of calls run in Lua while the machine runs
double timed_calls(const char *loop, const char *snapsize = nullptr)
{
	// Filled in by the callback through a reference; it stays zero if that never runs, a case the
	// callers' rate calculation guards against.
	double seconds = 0.0;
	// The helper's own result is dropped: one frame is asked for only to have a machine for the
	// script to act on.
	ui_bench::coh1002m_drawn_seconds(1,
		[&seconds, loop] (ui_test::ui_run &, running_machine &) {
			lua_engine &lua = *vexo_machine_manager::instance()->lua();
			// The clock covers compiling the chunk as well as running it, a small share when the
			// loop inside is long.
			const auto start = std::chrono::steady_clock::now();
			lua.load_string(loop);
			seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		},
		[snapsize] (ui_test::ui_run &run) {
			if (snapsize)
				run.options().set_value(OPTION_SNAPSIZE, snapsize, OPTION_PRIORITY_CMDLINE);
			vexo_machine_manager::instance()->lua()->initialize();
		});
	return seconds;
}

void BM_LuaSnapshotPixels(benchmark::State &state)
{
	// Has to match the loop count in the Lua text, as the rate is worked out from this constant.
	constexpr int CALLS = 100;
	for (auto _ : state)
	{
		// At four bytes a pixel the string must hold 640 * 480 * 4 = 1,228,800 bytes, so the
		// assert also checks that the snapshot size option took effect.
		const double seconds = timed_calls("local v = manager:machine():video() for i = 1, 100 do assert(#v:pixels() == 640 * 480 * 4) end", "640x480");
		state.SetIterationTime(seconds);
		state.counters["calls_per_second"] = (seconds > 0.0) ? double(CALLS) / seconds : 0.0;
	}
}
BENCHMARK(BM_LuaSnapshotPixels)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LuaCodePressed(benchmark::State &state)
{
	constexpr int CALLS = 1000000;
	for (auto _ : state)
	{
		// The token is turned into a code once, ahead of the loop, so the million passes measure
		// code_pressed alone.
		const double seconds = timed_calls("local i = manager:machine():input() local c = i:code_from_token('KEYCODE_A') for n = 1, 1000000 do i:code_pressed(c) end");
		state.SetIterationTime(seconds);
		state.counters["calls_per_second"] = (seconds > 0.0) ? double(CALLS) / seconds : 0.0;
	}
}
BENCHMARK(BM_LuaCodePressed)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

// the main side polls the context as a frame callback would, without sleeping
void BM_LuaThreadRoundTrips(benchmark::State &state)
{
	constexpr int ROUNDS = 10000;
	lua_State *const L = luaL_newstate();
	luaL_openlibs(L);
	lua_newtable(L);
	// Takes the stack index of the new table. lua_setglobal then pops that table, and the script
	// reaches it as emu.
	luaengine_bind::register_threads(L, lua_gettop(L));
	lua_setglobal(L, "emu");
	const std::string rounds = std::to_string(ROUNDS);
	// The worker's yields and the main side's continues must be equal in number: with one more
	// yield the worker would wait forever, and with one fewer the main side would. The result is
	// read only once busy clears. Each iteration starts a new thread, so that cost is included.
	const std::string chunk = "local t = emu.thread() t:start('for i = 1, " + rounds + " do yield() end return \"done\"')\n"
			"for i = 1, " + rounds + " do repeat until t.yield t:continue('') end\n"
			"repeat until not t.busy return t.result";
	const bool loaded = luaL_loadstring(L, chunk.c_str()) == LUA_OK;
	if (!loaded)
		state.SkipWithError(lua_tostring(L, -1));
	const int rounds_chunk = lua_gettop(L);
	// A script that did not compile skips the loop but still reaches lua_close below.
	while (loaded && state.KeepRunning())
	{
		lua_pushvalue(L, rounds_chunk);
		const bool done = (lua_pcall(L, 0, 1, 0) == LUA_OK) && (std::string_view(lua_tostring(L, -1)) == "done");
		// Success and failure both leave exactly one value, the result or the error message, so
		// the pop comes before the check.
		lua_pop(L, 1);
		if (!done)
		{
			state.SkipWithError("the worker did not finish its rounds");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations() * ROUNDS);
	lua_close(L);
}
BENCHMARK(BM_LuaThreadRoundTrips)->Unit(benchmark::kMillisecond);

} // anonymous namespace
