// The processor-time alarm of the scripts and the thread it reaches: the
// engine's own resumptions and the coroutine library's note which Lua
// thread runs, so that the alarm sets the hook of the one that does. And
// zlib's streams, fed a piece at a time, so that one long call hears the
// stop between its pieces.
#include "luaengine_internal.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "osdexit.h"

#if defined(__linux__)
#include <csignal>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace luaengine_bind {

namespace {

constexpr std::chrono::milliseconds ALARM_INTERVAL{ 10 };

std::atomic<lua_State *> s_running{ nullptr };
std::atomic<const alarm_aim *> s_aim{ nullptr };
std::atomic<bool> s_rang{ false };
static_assert(std::atomic<lua_State *>::is_always_lock_free && std::atomic<const alarm_aim *>::is_always_lock_free,
		"the alarm's signal handler reads them");

#if defined(__linux__) && defined(SIGEV_THREAD_ID)
// a real-time signal nothing else in the program uses
int alarm_signal() { return SIGRTMIN + 5; }

// Lua allows a hook to be set from a signal handler
void on_alarm(int) noexcept
{
	s_rang.store(true);
	const alarm_aim *const aim = s_aim.load();
	lua_State *const L = s_running.load();
	if (!aim || !L || (aim->exit_only && !osd_exit_requested()))
		return;
	lua_sethook(L, aim->hook, aim->mask, 1);
}

// made on first use: a signal to this thread per interval of its
// processor time while it runs
class cpu_timer
{
public:
	bool start()
	{
		if (!ready())
			return false;
		const long interval = long(std::chrono::nanoseconds(ALARM_INTERVAL).count());
		itimerspec when = {};
		when.it_value.tv_nsec = interval;
		when.it_interval.tv_nsec = interval;
		return timer_settime(m_timer, 0, &when, nullptr) == 0;
	}
	void stop()
	{
		if (!m_made)
			return;
		const itimerspec never = {};
		timer_settime(m_timer, 0, &never, nullptr);
	}

private:
	bool ready()
	{
		if (m_made || m_failed)
			return m_made;
		struct sigaction action = {};
		action.sa_handler = &on_alarm;
		action.sa_flags = SA_RESTART;
		sigemptyset(&action.sa_mask);
		sigevent event = {};
		event.sigev_notify = SIGEV_THREAD_ID;
		event.sigev_signo = alarm_signal();
		event._sigev_un._tid = pid_t(syscall(SYS_gettid));
		m_made = (sigaction(alarm_signal(), &action, nullptr) == 0) && (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &m_timer) == 0);
		m_failed = !m_made;
		return m_made;
	}

	timer_t m_timer = {};
	bool m_made = false;
	bool m_failed = false;
};
#else
// without such timers the hooks' own looks are all there is
class cpu_timer
{
public:
	bool start() { return false; }
	void stop() { }
};
#endif

cpu_timer s_timer;
bool s_started = false;

// whether a script that began before the exit was asked for runs
std::atomic<bool> s_wake_held{ false };

#if defined(__linux__) && defined(SIGEV_THREAD_ID)
int wake_signal() { return SIGRTMIN + 6; }
// the first wake soon after the request, then again while the script runs,
// for a call the script made after a wake had passed
constexpr long FIRST_WAKE_NS = 1'000'000;
constexpr long WAKE_INTERVAL_NS = 50'000'000;

timer_t s_wake_timer = {};
std::atomic<bool> s_wake_made{ false };

void set_wake_timer(long first, long interval) noexcept
{
	itimerspec when = {};
	when.it_value.tv_nsec = first;
	when.it_interval.tv_nsec = interval;
	timer_settime(s_wake_timer, 0, &when, nullptr);
}

// Its handler is installed without SA_RESTART: a read or wait it comes
// during fails with EINTR, and the stop is heard at the next instruction.
void on_wake(int) noexcept
{
	if (!s_wake_held.load())
	{
		set_wake_timer(0, 0);
		return;
	}
	const alarm_aim *const aim = s_aim.load();
	lua_State *const L = s_running.load();
	if (aim && L)
		lua_sethook(L, aim->hook, aim->mask, 1);
}

void wake_on_exit() noexcept
{
	if (s_wake_held.load() && s_wake_made.load())
		set_wake_timer(FIRST_WAKE_NS, WAKE_INTERVAL_NS);
}

// made on first use, on the thread that runs the scripts
void make_wake()
{
	static bool s_tried = false;
	if (s_tried)
		return;
	s_tried = true;
	struct sigaction action = {};
	action.sa_handler = &on_wake;
	sigemptyset(&action.sa_mask);
	sigevent event = {};
	event.sigev_notify = SIGEV_THREAD_ID;
	event.sigev_signo = wake_signal();
	event._sigev_un._tid = pid_t(syscall(SYS_gettid));
	if ((sigaction(wake_signal(), &action, nullptr) != 0) || (timer_create(CLOCK_MONOTONIC, &event, &s_wake_timer) != 0))
		return;
	s_wake_made.store(true);
	osd_set_exit_wake(&wake_on_exit);
}

void disarm_wake()
{
	if (s_wake_made.load())
		set_wake_timer(0, 0);
}
#else
void make_wake() { }
void disarm_wake() { }
#endif

} // anonymous namespace

void hold_exit_wake()
{
	make_wake();
	s_wake_held.store(true);
}

void release_exit_wake()
{
	s_wake_held.store(false);
	disarm_wake();
}

alarm_hold take_alarm(lua_State *L, const alarm_aim &aim)
{
	alarm_hold held{ s_aim.load(), s_running.load(), s_started };
	s_aim.store(nullptr);
	s_running.store(L);
	s_aim.store(&aim);
	if (!s_started)
		s_started = s_timer.start();
	held.ringing = s_started;
	return held;
}

void give_back_alarm(const alarm_hold &held)
{
	if (!held.was_started && s_started)
	{
		s_timer.stop();
		s_started = false;
	}
	s_aim.store(nullptr);
	s_running.store(held.running);
	s_aim.store(held.aim);
}

bool alarm_rang()
{
	return s_rang.exchange(false, std::memory_order_relaxed);
}

lua_State *run_on(lua_State *L)
{
	return s_running.exchange(L);
}

namespace {

// coroutine.resume and the functions of coroutine.wrap, as the library has
// them, with the resumed thread noted while it runs
int resume_noted(lua_State *L, lua_State *co, int args)
{
	if (!lua_checkstack(co, args))
	{
		lua_pushliteral(L, "too many arguments to resume");
		return -1;
	}
	if ((lua_status(co) == LUA_OK) && (lua_gettop(co) == 0))
	{
		lua_pushliteral(L, "cannot resume dead coroutine");
		return -1;
	}
	lua_xmove(L, co, args);
	lua_State *const outer = run_on(co);
	const int status = lua_resume(co, L, args);
	run_on(outer);
	if ((status != LUA_OK) && (status != LUA_YIELD))
	{
		lua_xmove(co, L, 1);
		return -1;
	}
	const int results = lua_gettop(co);
	if (!lua_checkstack(L, results + 1))
	{
		lua_pop(co, results);
		lua_pushliteral(L, "too many results to resume");
		return -1;
	}
	lua_xmove(co, L, results);
	return results;
}

int l_resume(lua_State *L)
{
	lua_State *const co = lua_tothread(L, 1);
	luaL_argcheck(L, co, 1, "coroutine expected");
	const int results = resume_noted(L, co, lua_gettop(L) - 1);
	if (results < 0)
	{
		lua_pushboolean(L, 0);
		lua_insert(L, -2);
		return 2;
	}
	lua_pushboolean(L, 1);
	lua_insert(L, -(results + 1));
	return results + 1;
}

int l_wrapped(lua_State *L)
{
	const int results = resume_noted(L, lua_tothread(L, lua_upvalueindex(1)), lua_gettop(L));
	if (results >= 0)
		return results;
	// the error's position is the caller's
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		luaL_where(L, 1);
		lua_insert(L, -2);
		lua_concat(L, 2);
	}
	return lua_error(L);
}

int l_wrap(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TFUNCTION);
	lua_State *const co = lua_newthread(L);
	lua_pushvalue(L, 1);
	lua_xmove(L, co, 1);
	lua_pushcclosure(L, &l_wrapped, 1);
	return 1;
}

} // anonymous namespace

namespace {

// A zlib stream (upvalue 1) given a long input: the pieces in turn, their
// output joined, the stop looked at between them. An inflating stream
// stops at the end of its data, as it does given the whole; a deflating one
// gets the flush asked for with the last piece. The other results are the
// last call's, which count the whole stream.
constexpr std::size_t ZLIB_PIECE_BYTES = std::size_t(64) << 10;
constexpr long ZLIB_BYTES_PER_STEP = 64;

int l_stream_in_pieces(lua_State *L)
{
	std::size_t length = 0;
	const char *const input = (lua_type(L, 1) == LUA_TSTRING) ? lua_tolstring(L, 1, &length) : nullptr;
	const bool inflating = lua_toboolean(L, lua_upvalueindex(2));
	if (!input || (length <= ZLIB_PIECE_BYTES))
	{
		lua_pushvalue(L, lua_upvalueindex(1));
		lua_insert(L, 1);
		lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
		return lua_gettop(L);
	}
	lua_settop(L, 2);
	lua_newtable(L);
	const int outputs = lua_gettop(L);
	lua_Integer count = 0;
	for (std::size_t at = 0; at < length; at += ZLIB_PIECE_BYTES)
	{
		const std::size_t piece = std::min(ZLIB_PIECE_BYTES, length - at);
		const bool last = at + piece == length;
		lua_settop(L, outputs);
		lua_pushvalue(L, lua_upvalueindex(1));
		lua_pushlstring(L, input + at, piece);
		int arguments = 1;
		if (last && !lua_isnoneornil(L, 2))
		{
			lua_pushvalue(L, 2);
			++arguments;
		}
		lua_call(L, arguments, 4);
		lua_pushvalue(L, outputs + 1);
		lua_rawseti(L, outputs, ++count);
		charge_work(L, long(piece / ZLIB_BYTES_PER_STEP));
		if (inflating && lua_toboolean(L, outputs + 2))
			break;
	}
	// the joined output in place of the last piece's
	luaL_Buffer joined;
	luaL_buffinit(L, &joined);
	for (lua_Integer i = 1; i <= count; ++i)
	{
		lua_rawgeti(L, outputs, i);
		luaL_addvalue(&joined);
	}
	luaL_pushresult(&joined);
	lua_replace(L, outputs + 1);
	return 4;
}

// zlib.inflate and zlib.deflate (upvalue 1 and 2) whose streams go in pieces
int l_make_stream(lua_State *L)
{
	const bool inflating = lua_toboolean(L, lua_upvalueindex(2));
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, 1);
	if (!lua_isfunction(L, -1))
		return 1;
	lua_pushboolean(L, inflating);
	lua_pushcclosure(L, &l_stream_in_pieces, 2);
	return 1;
}

// zlib's inflate and deflate, whose streams go in pieces
void patch_zlib(lua_State *L, int module)
{
	for (const char *name : { "inflate", "deflate" })
	{
		if (lua_getfield(L, module, name) != LUA_TFUNCTION)
		{
			lua_pop(L, 1);
			continue;
		}
		lua_pushboolean(L, name[0] == 'i');
		lua_pushcclosure(L, &l_make_stream, 2);
		lua_setfield(L, module, name);
	}
}

} // anonymous namespace

void zlib_in_pieces(lua_State *L)
{
	patch_preload(L, "zlib", &patch_zlib);
}

void note_coroutines(lua_State *L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
	if (lua_getfield(L, -1, LUA_COLIBNAME) == LUA_TTABLE)
	{
		lua_pushcfunction(L, &l_resume);
		lua_setfield(L, -2, "resume");
		lua_pushcfunction(L, &l_wrap);
		lua_setfield(L, -2, "wrap");
	}
	lua_pop(L, 2);
}

} // namespace luaengine_bind

int lua_engine::resume_thread(lua_State *thread, int args)
{
	lua_State *const outer = luaengine_bind::run_on(thread);
	const int status = lua_resume(thread, m_lua, args);
	luaengine_bind::run_on(outer);
	return status;
}
