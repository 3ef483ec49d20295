// The layout sandbox: a script's text, run with an environment of pure
// functions and bounded in instructions, processor time and memory. Its
// string matching counts its work with the script's.
#include "luaengine_internal.h"
#include "luapattern.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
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
// a script's text beyond what any layout needs is not even compiled; what
// is compiled, is compiled in pieces of this size under the same bounds
constexpr std::size_t SANDBOX_TEXT_BYTES = std::size_t(256) << 10;
constexpr std::size_t COMPILE_PIECE_BYTES = 4096;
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
	// whether the alarm below tells when to read the processor clock
	bool alarmed = false;
};

// the run in progress; a run inside another keeps the outer one's aside
sandbox_budget *s_budget = nullptr;

void sandbox_hook(lua_State *L, lua_Debug *ar);

// Between two looks of the hook at the clocks one instruction or library
// call can run long (comparing two 16 MiB strings, say, a thousand times
// between two count hooks): the alarm makes the next instruction look.
constexpr alarm_aim SANDBOX_ALARM{ &sandbox_hook, LUA_MASKCOUNT | LUA_MASKCALL, false };

std::int64_t thread_cpu_ns()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
	timespec now;
	if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0)
		return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#endif
	return std::int64_t(std::clock()) * (1'000'000'000 / CLOCKS_PER_SEC);
}

// The processor clock, a system call, is read when the alarm rings; without
// the alarm, once a hundredth of a second has passed since it last was (the
// processor time a run takes is never more than the time that passes,
// which a cheap clock tells).
bool cpu_time_is_up(sandbox_budget &budget)
{
	if (budget.alarmed)
		return alarm_rang() && (thread_cpu_ns() >= budget.cpu_deadline);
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
	if (!s_budget)
		return;
	sandbox_budget &budget = *s_budget;
	// the alarm asks for a look at the next instruction, which is no step
	if (lua_gethookcount(L) != SANDBOX_STEP)
		lua_sethook(L, &sandbox_hook, LUA_MASKCOUNT | LUA_MASKCALL, SANDBOX_STEP);
	else if (ar->event == LUA_HOOKCOUNT)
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

} // anonymous namespace

// library work, a thousand steps of it as a step of the script; outside a
// run only the exit request is heard
void charge_work(lua_State *L, long work)
{
	if (!s_budget)
	{
		if (const char *const why = script_stop_reason(L))
		{
			lua_pushstring(L, why);
			lua_error(L);
		}
		return;
	}
	sandbox_budget &budget = *s_budget;
	budget.work += work;
	budget.steps_left -= budget.work / SANDBOX_STEP;
	budget.work %= SANDBOX_STEP;
	if (out_of_budget(L, budget))
		raise_stop(L, budget);
}

const char *script_stop_reason(lua_State *L)
{
	if (s_budget)
		return out_of_budget(L, *s_budget) ? s_budget->stopped : nullptr;
	return engine_of(L).script_must_end() ? SCRIPT_ENDED : nullptr;
}

namespace {

// string.rep as the library has it, its result made a piece at a time
// with the work charged as it goes, so that a stop is heard inside one long
// call; a result of no bytes is made at once however many times nothing is
// repeated
constexpr std::size_t REP_BYTES_PER_STEP = 64;
constexpr std::size_t REP_CHARGE_BYTES = std::size_t(1) << 20;
constexpr std::size_t REP_MAX_BYTES = std::size_t(INT_MAX);

int l_rep(lua_State *L)
{
	std::size_t length = 0, separator_length = 0;
	const char *const text = luaL_checklstring(L, 1, &length);
	const lua_Integer times = luaL_checkinteger(L, 2);
	const char *const separator = luaL_optlstring(L, 3, "", &separator_length);
	if ((times <= 0) || ((length == 0) && ((separator_length == 0) || (times == 1))))
	{
		lua_pushliteral(L, "");
		return 1;
	}
	const std::size_t piece = length + separator_length;
	if ((piece < length) || (piece > REP_MAX_BYTES / std::size_t(times)))
		return luaL_error(L, "resulting string too large");
	const std::size_t total = std::size_t(times) * length + std::size_t(times - 1) * separator_length;
	luaL_Buffer buffer;
	char *out = luaL_buffinitsize(L, &buffer, total);
	std::size_t since = 0;
	for (lua_Integer left = times; left > 1; --left)
	{
		std::memcpy(out, text, length);
		out += length;
		std::memcpy(out, separator, separator_length);
		out += separator_length;
		since += piece;
		if (since >= REP_CHARGE_BYTES)
		{
			charge_work(L, long(since / REP_BYTES_PER_STEP));
			since = 0;
		}
	}
	std::memcpy(out, text, length);
	luaL_pushresultsize(&buffer, total);
	return 1;
}

} // anonymous namespace

void set_counted_rep(lua_State *L, int library)
{
	lua_pushcfunction(L, &l_rep);
	lua_setfield(L, library, "rep");
}

namespace {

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
	set_counted_rep(L, lua_gettop(L));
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

// The bounds of a run, put on the state for its compile and for its call:
// the budget, the memory ceiling, the hook and the alarm; the caller's own
// come back when the bracket ends.
class run_bounds
{
public:
	run_bounds(lua_State *L, sandbox_budget &budget) : m_lua(L), m_budget(budget), m_memory(memory_of(L)) { }

	void begin()
	{
		m_hook = lua_gethook(m_lua);
		m_mask = lua_gethookmask(m_lua);
		m_count = lua_gethookcount(m_lua);
		m_ceiling = m_memory.ceiling;
		m_refused_before = m_memory.refused;
		m_memory.refused = false;
		m_outer = s_budget;
		s_budget = &m_budget;
		m_memory.ceiling = std::min(m_ceiling, m_memory.used + SANDBOX_MEMORY);
		lua_sethook(m_lua, &sandbox_hook, LUA_MASKCOUNT | LUA_MASKCALL, SANDBOX_STEP);
		alarm_rang();
		m_alarm = take_alarm(m_lua, SANDBOX_ALARM);
		m_budget.alarmed = m_alarm.ringing;
	}

	void end()
	{
		// before the caller's hook is back, so that no alarm sets ours again
		give_back_alarm(m_alarm);
		// setting a hook starts its count again: a caller that calls runs in
		// a loop would never reach its own look at the exit request, so it
		// looks at once when the request came
		const bool look_now = m_budget.stopped == SCRIPT_ENDED;
		lua_sethook(m_lua, m_hook, m_mask, look_now ? 1 : m_count);
		m_memory.ceiling = m_ceiling;
		// the library words some failures of its own, "not enough memory
		// for buffer allocation" among them
		m_out_of_memory = m_out_of_memory || m_memory.refused;
		m_memory.refused = m_refused_before;
		s_budget = m_outer;
	}

	bool out_of_memory() const { return m_out_of_memory; }

private:
	lua_State *m_lua;
	sandbox_budget &m_budget;
	lua_engine::memory_account &m_memory;
	lua_Hook m_hook = nullptr;
	int m_mask = 0;
	int m_count = 0;
	std::size_t m_ceiling = 0;
	bool m_refused_before = false;
	sandbox_budget *m_outer = nullptr;
	alarm_hold m_alarm{};
	bool m_out_of_memory = false;
};

// the text, handed to the compiler a piece at a time: the compiler has no
// hook, and some texts take it long (a chain of many elseif, each patching
// all the jumps before it)
struct text_reader
{
	const char *text;
	std::size_t left;
};

const char *read_piece(lua_State *L, void *data, std::size_t *size)
{
	text_reader &reader = *static_cast<text_reader *>(data);
	if (s_budget && out_of_budget(L, *s_budget))
		raise_stop(L, *s_budget);
	*size = std::min(reader.left, COMPILE_PIECE_BYTES);
	const char *const piece = reader.text;
	reader.text += *size;
	reader.left -= *size;
	return *size ? piece : nullptr;
}

// the message of a failed run at the top, as it is reported: the reason
// the run was stopped, or the error cut to a printable length
void push_failure(lua_State *L, const sandbox_budget &budget, bool out_of_memory, const char *error_kind)
{
	if (budget.stopped)
		lua_pushstring(L, budget.stopped);
	else if (out_of_memory)
		lua_pushstring(L, SANDBOX_NO_MEMORY);
	else if (lua_isnil(L, -1))
		lua_pushfstring(L, "(error object is a %s value)", error_kind);
	else
		push_cut_text(L, -1);
}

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
	if (length > SANDBOX_TEXT_BYTES)
	{
		lua_pushfstring(L, "the script is %I bytes long, more than the %I a script may have", lua_Integer(length), lua_Integer(SANDBOX_TEXT_BYTES));
		return 2;
	}

	// compiled under the bounds it runs under, which it shares
	sandbox_budget budget;
	budget.cpu_deadline = thread_cpu_ns() + SANDBOX_CPU_NS;
	budget.collected_at = memory_of(L).used;
	run_bounds bounds(L, budget);
	text_reader reader{ text, length };
	bounds.begin();
	const int loaded = lua_load(L, &read_piece, &reader, name, "t");
	bounds.end();
	if (loaded != LUA_OK)
	{
		push_failure(L, budget, (loaded == LUA_ERRMEM) || bounds.out_of_memory(), luaL_typename(L, -1));
		lua_replace(L, 4);
		lua_settop(L, 4);
		return 2;
	}
	push_sandbox_environment(L);
	lua_getfield(L, -1, "string");
	string_methods methods(L, lua_gettop(L));
	// stack: 3 false, 4 chunk, 5 environment, 6 string, 7 metatable, 8 saved
	lua_pushvalue(L, 5);
	lua_setupvalue(L, 4, 1);
	lua_pushvalue(L, 4);
	const int base = lua_gettop(L) - 1;

	bounds.begin();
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
	bounds.end();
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
	push_failure(L, budget, (status == LUA_ERRMEM) || bounds.out_of_memory(), error_kind);
	lua_replace(L, 4);
	lua_settop(L, 4);
	return 2;
}

} // anonymous namespace

int sql_stop_check(lua_State *L)
{
	const char *const why = script_stop_reason(L);
	if (!why)
		return 0;
	lua_pushstring(L, why);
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
