// emu.wait: the coroutines that wait for emulated time, kept in the order
// they are due in, with one of the machine's timers armed no later than the
// first. Adding a wait and each wake-up cost in proportion to the log of
// how many wait, not to their number.
#include "luaengine_internal.h"

#include "machine/machine.h"
#include "machine/save.h"
#include "machine/schedule.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

static_assert(std::is_same_v<lua_KContext, std::intptr_t>, "the wait's continuation takes Lua's context type");

using luaengine_bind::engine_of;

void lua_engine::clear_waits()
{
	wait_queue &waits = *m_waits;
	for (const wait_queue::entry &entry : waits.heap)
		luaL_unref(m_lua, LUA_REGISTRYINDEX, entry.ref);
	waits.heap.clear();
	waits.waiting.clear();
	waits.armed.clear();
}

// A timer for the first wait, unless one fires no later; true when it was
// armed or there was no need.
bool lua_engine::arm_wait_timer()
{
	wait_queue &waits = *m_waits;
	if (waits.heap.empty() || !m_machine)
		return true;
	const attotime due = waits.heap.front().due;
	if ((!waits.armed.empty() && (*waits.armed.begin() <= due)) || due.is_never())
		return true;
	const attotime now = m_machine->time();
	try
	{
		m_machine->scheduler().timer_set((due > now) ? (due - now) : attotime::zero,
				timer_expired_delegate(&lua_engine::resume, "lua_engine::resume", this), 0, nullptr);
		waits.armed.insert(due);
	}
	catch (...)
	{
		return false;
	}
	return true;
}

void lua_engine::resume(void *, int)
{
	wait_queue &waits = *m_waits;
	if (!waits.armed.empty())
		waits.armed.erase(waits.armed.begin());
	const attotime now = m_machine->time();
	// waits made while these resume are due at the next timer at the soonest
	const u64 pass = waits.next_order;
	while (!waits.heap.empty() && (waits.heap.front().due <= now) && (waits.heap.front().order < pass))
	{
		std::pop_heap(waits.heap.begin(), waits.heap.end(), &wait_queue::later);
		const wait_queue::entry entry = waits.heap.back();
		waits.heap.pop_back();
		const auto found = waits.waiting.find(entry.thread);
		const bool current = (found != waits.waiting.end()) && (found->second == entry.order);
		if (current)
			waits.waiting.erase(found);
		// a coroutine resumed by hand, finished or running is left alone
		if (current && (lua_status(entry.thread) == LUA_YIELD))
		{
			script_scope scope(*this);
			const int status = resume_thread(entry.thread, 0);
			if (status == LUA_OK)
				lua_settop(entry.thread, 0);
			else if (status != LUA_YIELD)
				luaengine_bind::print_script_error(entry.thread, "resume");
		}
		luaL_unref(m_lua, LUA_REGISTRYINDEX, entry.ref);
	}
	arm_wait_timer();
}

// A load drops the timers of the waits: each wait ends at the load, in the
// order the waits were made, so that no script waits for ever.
void lua_engine::waits_loaded()
{
	wait_queue &waits = *m_waits;
	waits.armed.clear();
	for (wait_queue::entry &entry : waits.heap)
		entry.due = attotime::zero;
	std::make_heap(waits.heap.begin(), waits.heap.end(), &wait_queue::later);
	arm_wait_timer();
}

void lua_engine::watch_loads(running_machine &machine)
{
	if (machine.save().registration_allowed())
		machine.save().register_postload(save_prepost_delegate(&lua_engine::waits_loaded, "lua_engine::waits_loaded", this));
}

// the wait is over when its coroutine is resumed, by its timer or by hand
int lua_engine::l_wait_over(lua_State *L, int, std::intptr_t order)
{
	wait_queue &waits = *engine_of(L).m_waits;
	const auto found = waits.waiting.find(L);
	if ((found != waits.waiting.end()) && (found->second == u64(order)))
		waits.waiting.erase(found);
	return lua_gettop(L);
}

// emu.wait(seconds), from a coroutine
int lua_engine::l_wait(lua_State *L)
{
	lua_engine &engine = engine_of(L);
	int is_number = 0;
	const lua_Number duration = lua_tonumberx(L, 1, &is_number);
	if (!is_number)
		return luaL_argerror(L, 1, "waiting duration expected");
	if (lua_pushthread(L))
		return luaL_error(L, "cannot wait from outside coroutine");
	if (!(duration < lua_Number(ATTOTIME_MAX_SECONDS)))
		return luaL_argerror(L, 1, "waiting duration expected");
	if (!engine.m_machine)
		return luaL_error(L, "no machine is running");
	const lua_Number whole = (duration > 0) ? std::floor(duration) : 0;
	const attoseconds_t fraction = (duration > 0) ? attoseconds_t((duration - whole) * lua_Number(ATTOSECONDS_PER_SECOND)) : 0;
	const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
	wait_queue &waits = *engine.m_waits;
	const u64 order = waits.next_order;
	bool room = true;
	try
	{
		waits.heap.push_back({ engine.m_machine->time() + attotime(seconds_t(whole), fraction), order, ref, L });
		try
		{
			waits.waiting[L] = order;
		}
		catch (...)
		{
			waits.heap.pop_back();
			throw;
		}
	}
	catch (...)
	{
		room = false;
	}
	if (room)
	{
		std::push_heap(waits.heap.begin(), waits.heap.end(), &wait_queue::later);
		if (!engine.arm_wait_timer())
		{
			waits.heap.erase(std::find_if(waits.heap.begin(), waits.heap.end(), [order] (const wait_queue::entry &e) { return e.order == order; }));
			std::make_heap(waits.heap.begin(), waits.heap.end(), &wait_queue::later);
			waits.waiting.erase(L);
			room = false;
		}
	}
	if (!room)
	{
		luaL_unref(L, LUA_REGISTRYINDEX, ref);
		return luaL_error(L, "the wait cannot be timed");
	}
	++waits.next_order;
	lua_settop(L, 0);
	return lua_yieldk(L, 0, std::intptr_t(order), &lua_engine::l_wait_over);
}
