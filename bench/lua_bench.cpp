// The Lua engine's costs: coh1002m's frames on the test BIOS without scripts
// (0) and with ten frame-done functions and one periodic one, each an empty
// Lua function (10); a bound read-only property read from Lua beside a plain
// C function that returns the same integer; 10,000 rows inserted in one
// transaction through lsqlite3's prepared statement beside the same loop
// over SQLite's C interface.
#include "ui_fixture.h"
#include "ui_frames.h"

#include "luaengine.h"
#include "vexomain.h"

#include "luabind.h"
#include "luapreload.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <sqlite3.h>

#include <string>

namespace {

#ifdef VEXO_UI_ZN_ROMS
// Sets the cost of crossing between C++ and Lua against a plain equivalent. The frame benchmark
// runs an emulated machine and reports the seconds its helper returns, while the others open a Lua
// state or SQLite database of their own and let the benchmark library keep time. Where a bare Lua
// state is used, a function is prepared once, left on the stack and called again in each
// iteration. A failed call or wrong row count marks the benchmark as skipped with an error, and
// the state is still closed.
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
				// Initialised for both arguments, so the run with 0 has a live engine too and
				// differs from the run with 10 only by the registered functions.
				lua.initialize();
				if (callbacks)
				{
					// With 10, the Lua loop registers ten frame-done functions and the last line
					// adds the periodic one. With 0 nothing is loaded, so the periodic one is
					// absent too.
					const std::string script = "for i = 1, " + std::to_string(callbacks) + " do emu.register_frame_done(function () end) end\n"
							"emu.register_periodic(function () end)\n";
					lua.load_string(script.c_str());
				}
			});
		state.SetIterationTime(seconds);
		state.counters["frames_per_second"] = (seconds > 0.0) ? double(FRAMES) / seconds : 0.0;
	}
}
// UseManualTime makes the library take the value given to SetIterationTime, and Iterations(1)
// allows one machine run per argument.
BENCHMARK(BM_LuaFrameCallbacks)->Arg(0)->Arg(10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

struct bench_counter
{
	// Equal to the constant returned in BM_LuaPlainCFunction, so both loops add up to 420,000.
	lua_Integer value = 42;
};

// Has to match the 10000 written inside both Lua loops, since it turns iterations into reads for
// the rate.
constexpr int LOOKUPS = 10000;

// a loop of reads in Lua, timed per read
void time_reads(benchmark::State &state, lua_State *L, const char *loop)
{
	// Only compiles the loop and leaves it on the stack, which keeps compiling out of the timing.
	if (luaL_loadstring(L, loop) != LUA_OK)
	{
		state.SkipWithError(lua_tostring(L, -1));
		return;
	}
	const int chunk = lua_gettop(L);
	for (auto _ : state)
	{
		// lua_pcall consumes the function it calls, so a copy is pushed and the original stays at
		// its index.
		lua_pushvalue(L, chunk);
		if (lua_pcall(L, 0, 1, 0) != LUA_OK)
		{
			state.SkipWithError(lua_tostring(L, -1));
			break;
		}
		benchmark::DoNotOptimize(lua_tointeger(L, -1));
		// Without this pop the stack would grow by one result per iteration.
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
	// Lua is given the address of a C++ local, which must last until the state is closed;
	// lua_close runs before the function ends.
	luabind::push_reference(L, &counter);
	lua_setglobal(L, "counter");
	// Copying the global into a local keeps a global lookup out of each pass.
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

constexpr int INSERTED_ROWS = 10000;

void BM_LuaSqliteInsert(benchmark::State &state)
{
	lua_State *const L = luaL_newstate();
	luaL_openlibs(L);
	// Has to come before the script runs, because its first line requires lsqlite3.
	lua_preload_main_modules(L);
	// Running this chunk does the require once and returns a function, so a timed call covers
	// opening a fresh database, filling it, counting the rows and closing it.
	static const char s_insert[] =
		"local sq = require 'lsqlite3'\n"
		"return function (rows)\n"
		"  local db = sq.open_memory()\n"
		"  db:exec('CREATE TABLE t (id INTEGER, name TEXT)') db:exec('BEGIN')\n"
		"  local insert = db:prepare('INSERT INTO t VALUES (?, ?)')\n"
		"  for i = 1, rows do insert:bind_values(i, 'row') insert:step() insert:reset() end\n"
		"  insert:finalize() db:exec('COMMIT')\n"
		"  local count for n in db:urows('SELECT count(*) FROM t') do count = n end\n"
		"  db:close()\n"
		"  return count\n"
		"end";
	if (luaL_dostring(L, s_insert) != LUA_OK)
	{
		state.SkipWithError(lua_tostring(L, -1));
		lua_close(L);
		return;
	}
	const int function = lua_gettop(L);
	for (auto _ : state)
	{
		lua_pushvalue(L, function);
		lua_pushinteger(L, INSERTED_ROWS);
		if (lua_pcall(L, 1, 1, 0) != LUA_OK || lua_tointeger(L, -1) != INSERTED_ROWS)
		{
			state.SkipWithError("the rows did not all arrive");
			break;
		}
		lua_pop(L, 1);
	}
	state.SetItemsProcessed(state.iterations() * INSERTED_ROWS);
	lua_close(L);
}
BENCHMARK(BM_LuaSqliteInsert)->Unit(benchmark::kMillisecond);

void BM_SqliteInsertC(benchmark::State &state)
{
	for (auto _ : state)
	{
		sqlite3 *db = nullptr;
		sqlite3_open(":memory:", &db);
		sqlite3_exec(db, "CREATE TABLE t (id INTEGER, name TEXT)", nullptr, nullptr, nullptr);
		sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
		sqlite3_stmt *insert = nullptr;
		sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
		for (int i = 1; i <= INSERTED_ROWS; ++i)
		{
			sqlite3_bind_int64(insert, 1, i);
			sqlite3_bind_text(insert, 2, "row", 3, SQLITE_TRANSIENT);
			sqlite3_step(insert);
			// A stepped statement must be reset before it can be bound again; otherwise the next
			// bind would fail.
			sqlite3_reset(insert);
		}
		sqlite3_finalize(insert);
		sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
		sqlite3_stmt *count = nullptr;
		sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &count, nullptr);
		const bool complete = (sqlite3_step(count) == SQLITE_ROW) && (sqlite3_column_int(count, 0) == INSERTED_ROWS);
		// Statements are finalised first because sqlite3_close refuses a connection that still has
		// one open. Both come before the check, so a wrong count leaves nothing behind.
		sqlite3_finalize(count);
		sqlite3_close(db);
		if (!complete)
		{
			state.SkipWithError("the rows did not all arrive");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations() * INSERTED_ROWS);
}
BENCHMARK(BM_SqliteInsertC)->Unit(benchmark::kMillisecond);

} // anonymous namespace
