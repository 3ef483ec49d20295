// The machine bindings as a plugin runs them: coh1002m's frames on the test
// BIOS without scripts (0) and with a frame callback that reads 1,000 words
// of main RAM through the program space's read_u32 (1000); and, timed in
// Lua on the running ZN machine, reads of "devices", "items", a register's
// "value", read_u32 against read_direct_u32, and read_range's throughput.
#include "ui_fixture.h"
#include "ui_frames.h"

#include "luaengine.h"
#include "vexomain.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

namespace {

#ifdef VEXO_UI_ZN_ROMS
void BM_LuaMemoryFrames(benchmark::State &state)
{
	constexpr int FRAMES = 240;
	const int words = int(state.range(0));
	for (auto _ : state)
	{
		const double seconds = ui_bench::coh1002m_drawn_seconds(FRAMES,
			[] (ui_test::ui_run &, running_machine &) { },
			[words] (ui_test::ui_run &) {
				lua_engine &lua = *vexo_machine_manager::instance()->lua();
				lua.initialize();
				if (words)
				{
					// the space handle is taken once, as a plugin keeps it
					const std::string script = "local space, sum\n"
							"emu.register_frame(function ()\n"
							"  space = space or manager:machine().devices[':maincpu'].spaces.program\n"
							"  local s = 0 for a = 0, " + std::to_string(4 * (words - 1)) + ", 4 do s = s + space:read_u32(a) end sum = s\n"
							"end)\n";
					lua.load_string(script.c_str());
				}
			});
		state.SetIterationTime(seconds);
		state.counters["frames_per_second"] = (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
	}
}
BENCHMARK(BM_LuaMemoryFrames)->Arg(0)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Each loop runs once on the running machine, ten frames before the timed
// ones; its rate in reads (or, for read_range, dwords) per host second
// comes back as a counter.
const char *const s_rate_script =
		"local function rate(n, f) local t0 = os.clock() for i = 1, n do f() end local t = os.clock() - t0 return t > 0 and n / t or 0 end\n"
		"do\n"
		"  local m = manager:machine() local cpu = m.devices[':maincpu'] local space = cpu.spaces.program\n"
		"  local pc = cpu.state.PC or cpu.state.pc\n"
		"  local n = 0 for _ in pairs(m.devices) do n = n + 1 end devices_count = n\n"
		"  n = 0 for _ in pairs(cpu.items) do n = n + 1 end items_count = n\n"
		"  devices_rate = rate(200, function () return m.devices end)\n"
		"  items_rate = rate(20, function () return cpu.items end)\n"
		"  value_rate = pc and rate(2000, function () return pc.value end) or 0\n"
		"  plain_rate = rate(1000000, function () return space:read_u32(0) end)\n"
		"  direct_rate = rate(1000000, function () return space:read_direct_u32(0) end)\n"
		"  range_rate = rate(20, function () return space:read_range(0, 0xffffc, 32, 4) end) * 0x40000\n"
		"end\n";

double global_number(lua_State *L, const char *name)
{
	lua_getglobal(L, name);
	const double value = lua_tonumber(L, -1);
	lua_pop(L, 1);
	return value;
}

void BM_LuaMachineReads(benchmark::State &state)
{
	for (auto _ : state)
	{
		const double seconds = ui_bench::coh1002m_drawn_seconds(30,
			[&state] (ui_test::ui_run &, running_machine &) {
				lua_engine &lua = *vexo_machine_manager::instance()->lua();
				lua.load_string(s_rate_script);
				lua_State *const L = lua.state();
				for (const char *name : { "devices_count", "items_count", "devices_rate", "items_rate", "value_rate", "plain_rate", "direct_rate" })
					state.counters[name] = global_number(L, name);
				state.counters["range_megabytes_per_second"] = global_number(L, "range_rate") * 4.0 / 1e6;
			},
			[] (ui_test::ui_run &) { vexo_machine_manager::instance()->lua()->initialize(); });
		state.SetIterationTime(seconds);
	}
}
BENCHMARK(BM_LuaMachineReads)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

} // anonymous namespace
