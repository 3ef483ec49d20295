// The layout sandbox: a script's text, run with an environment of pure
// functions and bounded in instructions, processor time and memory. Its
// string matching counts its work with the script's.
#include "luaengine_internal.h"
#include "luapattern.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace luaengine_bind {

namespace {

// A layout script's share of the interpreter: ten million instructions,
// counted in steps, half a second of processor time and 32 MiB of memory,
// after which it is stopped; its own protected calls pass the stop on
// instead of catching it. A thousand steps of matching count as a step.
constexpr int SANDBOX_STEP = 1000;
constexpr long SANDBOX_STEPS = 10000;
constexpr std::int64_t SANDBOX_CPU_NS = 500'000'000;
constexpr std::size_t SANDBOX_MEMORY = std::size_t(32) << 20;
constexpr std::chrono::milliseconds CPU_CHECK_INTERVAL{ 10 };
constexpr char SANDBOX_STOPPED[] = "the layout script ran too long";
// the text of the interpreter's own memory error
constexpr char SANDBOX_NO_MEMORY[] = "not enough memory";

struct sandbox_budget
{
	long steps_left = SANDBOX_STEPS;
	long work = 0;
	std::int64_t cpu_deadline = 0;
	// what the state held after the last collection the run asked for
	std::size_t collected_at = 0;
	// when the processor clock, a system call, is next read
	std::chrono::steady_clock::time_point next_cpu_check;
	// why the run was stopped; null while it may go on
	const char *stopped = nullptr;
};

// the run in progress; a run inside another keeps the outer one's aside
sandbox_budget *s_budget = nullptr;

std::int64_t thread_cpu_ns()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
	timespec now;
	if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0)
		return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#endif
	return std::int64_t(std::clock()) * (1'000'000'000 / CLOCKS_PER_SEC);
}

// The processor time a run takes is never more than the time that passes,
// which a cheap clock tells: the processor clock is read once a hundredth
// of a second has passed since it last was.
bool cpu_time_is_up(sandbox_budget &budget)
{
	const auto now = std::chrono::steady_clock::now();
	if (now < budget.next_cpu_check)
		return false;
	budget.next_cpu_check = now + CPU_CHECK_INTERVAL;
	return thread_cpu_ns() >= budget.cpu_deadline;
}

// Whether the run must stop now, and why (kept in the budget).
bool out_of_budget(lua_State *L, sandbox_budget &budget)
{
	if (budget.stopped)
		return true;
	if ((budget.steps_left <= 0) || cpu_time_is_up(budget))
		budget.stopped = SANDBOX_STOPPED;
	else if (engine_of(L).script_must_end())
		budget.stopped = SCRIPT_ENDED;
	return budget.stopped != nullptr;
}

void raise_stop(lua_State *L, const sandbox_budget &budget)
{
	lua_pushstring(L, budget.stopped);
	lua_error(L);
}

// Every thousand instructions and every call, C functions included: a call
// of the library can do a lot of work between two instructions.
void sandbox_hook(lua_State *L, lua_Debug *ar)
{
	sandbox_budget &budget = *s_budget;
	if (ar->event == LUA_HOOKCOUNT)
		--budget.steps_left;
	if (out_of_budget(L, budget))
		raise_stop(L, budget);
	// The library's buffers fail without the collection that other
	// allocations get first, so garbage is not left to pile up to the
	// ceiling: what is freed comes back before a quarter of it is used.
	lua_engine::memory_account &memory = memory_of(L);
	if (memory.used > budget.collected_at + SANDBOX_MEMORY / 4)
	{
		lua_gc(L, LUA_GCCOLLECT, 0);
		budget.collected_at = memory.used;
	}
}

// matching work, a thousand steps of it as a step of the script
void charge_work(lua_State *L, long work)
{
	if (!s_budget)
		return;
	sandbox_budget &budget = *s_budget;
	budget.work += work;
	budget.steps_left -= budget.work / SANDBOX_STEP;
	budget.work %= SANDBOX_STEP;
	if (out_of_budget(L, budget))
		raise_stop(L, budget);
}

// string.rep, where a result of no bytes is made at once however many
// times nothing is repeated; a larger one is bounded by the memory ceiling
int l_rep(lua_State *L)
{
	std::size_t length = 0, separator = 0;
	luaL_checklstring(L, 1, &length);
	const lua_Integer times = luaL_checkinteger(L, 2);
	luaL_optlstring(L, 3, "", &separator);
	if ((times <= 0) || ((length == 0) && ((separator == 0) || (times == 1))))
	{
		lua_pushliteral(L, "");
		return 1;
	}
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, 1);
	return 1;
}

//-------------------------------------------------
//  the sandbox
//-------------------------------------------------

// a shallow copy of the table at idx, pushed
void push_copy(lua_State *L, int idx)
{
	idx = lua_absindex(L, idx);
	lua_newtable(L);
	lua_pushnil(L);
	while (lua_next(L, idx))
	{
		lua_pushvalue(L, -2);
		lua_insert(L, -2);
		lua_rawset(L, -4);
	}
}

// pcall and xpcall (the upvalue) as the sandbox has them
int l_sandbox_protected_call(lua_State *L)
{
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
	if (s_budget && s_budget->stopped)
		raise_stop(L, *s_budget);
	return lua_gettop(L);
}

// setmetatable without finalizers: a finalizer would run, and could fail,
// during a later collection anywhere in the state, outside the sandbox's
// protected call
int l_sandbox_setmetatable(lua_State *L)
{
	if (lua_type(L, 2) == LUA_TTABLE)
	{
		lua_pushliteral(L, "__gc");
		if (lua_rawget(L, 2) != LUA_TNIL)
			return luaL_error(L, "finalizers are not available to layout scripts");
		lua_pop(L, 1);
	}
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
	return lua_gettop(L);
}

// the sandbox's string library: the library's own functions, but matching
// and repeating that count their work
void push_sandbox_string(lua_State *L, int library)
{
	push_copy(L, library);
	lua_set_bounded_matching(L, lua_gettop(L), &charge_work);
	lua_getfield(L, library, "rep");
	lua_pushcclosure(L, &l_rep, 1);
	lua_setfield(L, -2, "rep");
}

// The environment of a layout script: pure functions and libraries, and
// emulated time; nothing that reaches files, the process, modules or the
// interpreter's internals.
void push_sandbox_environment(lua_State *L)
{
	static const char *const s_base[] = {
		"assert", "error", "ipairs", "next", "pairs", "rawequal", "rawget", "rawlen", "rawset",
		"select", "tonumber", "tostring", "type", "_VERSION" };
	static const char *const s_libraries[] = { "table", "math", "utf8" };

	lua_newtable(L);
	const int env = lua_gettop(L);
	lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
	for (const char *name : s_base)
	{
		lua_pushstring(L, name);
		lua_rawget(L, -2);
		lua_setfield(L, env, name);
	}
	lua_getfield(L, -1, "setmetatable");
	lua_pushcclosure(L, &l_sandbox_setmetatable, 1);
	lua_setfield(L, env, "setmetatable");
	for (const char *name : { "pcall", "xpcall" })
	{
		lua_getfield(L, -1, name);
		lua_pushcclosure(L, &l_sandbox_protected_call, 1);
		lua_setfield(L, env, name);
	}
	lua_pop(L, 1);
	lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
	for (const char *name : s_libraries)
	{
		lua_pushstring(L, name);
		if (lua_rawget(L, -2) == LUA_TTABLE)
		{
			push_copy(L, -1);
			lua_setfield(L, env, name);
		}
		lua_pop(L, 1);
	}
	if (lua_getfield(L, -1, "string") == LUA_TTABLE)
	{
		push_sandbox_string(L, lua_gettop(L));
		lua_setfield(L, env, "string");
	}
	lua_pop(L, 2);
	lua_newtable(L);
	lua_pushcfunction(L, &emu_time);
	lua_setfield(L, -2, "time");
	lua_setfield(L, env, "emu");
	push_sandbox_outputs(L);
	lua_setfield(L, env, "outputs");
	push_sandbox_ports(L);
	lua_setfield(L, env, "ports");
	push_sandbox_screens(L);
	lua_setfield(L, env, "screens");
	lua_pushvalue(L, env);
	lua_setfield(L, env, "_G");
}

// the error value at 1 as text, metamethods and all
int to_text(lua_State *L)
{
	luaL_tolstring(L, 1, nullptr);
	return 1;
}

// Strings' methods are the sandbox's own while a script runs, so that
// ("a"):find(...) is bounded as string.find is; restored afterwards.
class string_methods
{
public:
	string_methods(lua_State *L, int library) : m_lua(L)
	{
		lua_pushliteral(L, "");
		if (!lua_getmetatable(L, -1))
			lua_newtable(L);
		lua_remove(L, -2);
		m_metatable = lua_gettop(L);
		lua_getfield(L, m_metatable, "__index");
		m_saved = lua_gettop(L);
		lua_pushvalue(L, library);
		lua_setfield(L, m_metatable, "__index");
	}
	void restore()
	{
		lua_pushvalue(m_lua, m_saved);
		lua_setfield(m_lua, m_metatable, "__index");
	}
	int top() const { return m_saved; }

private:
	lua_State *m_lua;
	int m_metatable = 0;
	int m_saved = 0;
};

// sandbox.run(text, name): true and the results, or false and the message
int l_sandbox_run(lua_State *L)
{
	if (lua_type(L, 1) != LUA_TSTRING)
		return luaL_argerror(L, 1, "script text expected");
	std::size_t length = 0;
	const char *const text = lua_tolstring(L, 1, &length);
	const char *const name = (lua_type(L, 2) == LUA_TSTRING) ? lua_tostring(L, 2) : "=layout";
	lua_settop(L, 2);
	lua_pushboolean(L, 0);
	if (luaL_loadbufferx(L, text, length, name, "t") != LUA_OK)
		return 2;
	push_sandbox_environment(L);
	lua_getfield(L, -1, "string");
	string_methods methods(L, lua_gettop(L));
	// stack: 3 false, 4 chunk, 5 environment, 6 string, 7 metatable, 8 saved
	lua_pushvalue(L, 5);
	lua_setupvalue(L, 4, 1);
	lua_pushvalue(L, 4);
	const int base = lua_gettop(L) - 1;

	// the caller's own hook and ceiling come back afterwards
	const lua_Hook hook = lua_gethook(L);
	const int mask = lua_gethookmask(L), count = lua_gethookcount(L);
	lua_engine::memory_account &memory = memory_of(L);
	const std::size_t ceiling = memory.ceiling;
	const bool refused_before = memory.refused;
	memory.refused = false;
	sandbox_budget budget;
	budget.cpu_deadline = thread_cpu_ns() + SANDBOX_CPU_NS;
	budget.collected_at = memory.used;
	sandbox_budget *const outer = s_budget;
	s_budget = &budget;
	memory.ceiling = std::min(ceiling, memory.used + SANDBOX_MEMORY);
	lua_sethook(L, &sandbox_hook, LUA_MASKCOUNT | LUA_MASKCALL, SANDBOX_STEP);
	const int status = lua_pcall(L, 0, LUA_MULTRET, 0);
	// an error that is no text becomes text here, under the same bounds
	const char *const error_kind = luaL_typename(L, -1);
	if ((status != LUA_OK) && !budget.stopped && !lua_isstring(L, -1))
	{
		lua_pushcfunction(L, &to_text);
		lua_insert(L, -2);
		if (lua_pcall(L, 1, 1, 0) != LUA_OK)
		{
			lua_pop(L, 1);
			lua_pushnil(L);
		}
	}
	lua_sethook(L, hook, mask, count);
	memory.ceiling = ceiling;
	// the library words some failures of its own, "not enough memory for
	// buffer allocation" among them
	const bool out_of_memory = (status == LUA_ERRMEM) || memory.refused;
	memory.refused = refused_before;
	s_budget = outer;
	methods.restore();

	if (status == LUA_OK)
	{
		lua_pushboolean(L, 1);
		lua_replace(L, 3);
		const int results = lua_gettop(L) - base;
		// drop the sandbox's own values between the flag and the results
		for (int i = 0; i < base - 3; ++i)
			lua_remove(L, 4);
		return results + 1;
	}
	if (budget.stopped)
		lua_pushstring(L, budget.stopped);
	else if (out_of_memory)
		lua_pushstring(L, SANDBOX_NO_MEMORY);
	else if (lua_isnil(L, -1))
		lua_pushfstring(L, "(error object is a %s value)", error_kind);
	else
		lua_pushvalue(L, -1);
	lua_replace(L, 4);
	lua_settop(L, 4);
	return 2;
}

} // anonymous namespace

int sql_stop_check(lua_State *L)
{
	const bool stop = s_budget ? out_of_budget(L, *s_budget) : engine_of(L).script_must_end();
	if (!stop)
		return 0;
	lua_pushstring(L, s_budget ? s_budget->stopped : SCRIPT_ENDED);
	return 1;
}

int open_sandbox(lua_State *L)
{
	lua_newtable(L);
	lua_pushcfunction(L, &l_sandbox_run);
	lua_setfield(L, -2, "run");
	return 1;
}

} // namespace luaengine_bind
