// Script threads, each running text in a Lua state of its own and trading
// one string at a time with the main side.
#include "luaengine.h"
#include "luaengine_internal.h"

#include "luabind.h"
#include "luapreload.h"
#include "luatextchunks.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

// What the main side and a worker share. The worker holds it as long as it
// runs, so a context no script refers to any more stays alive with it. The
// lock guards the result and the resume count; a worker waits for the count
// to move, so a continue is never lost and a spurious wake-up resumes nothing.
struct lua_engine::context
{
	struct shared
	{
		std::string result;
		std::condition_variable sync;
		std::atomic<bool> busy{ false };
		std::atomic<bool> yield{ false };
		std::mutex lock;
		std::uint64_t resumes = 0;
	};

	std::shared_ptr<shared> state = std::make_shared<shared>();
};

namespace luaengine_bind {

namespace {

using shared = lua_engine::context::shared;

// text up to its first zero byte
std::string up_to_zero(std::string_view text)
{
	if (text.empty())
		return std::string();
	return std::string(text.data(), ::strnlen(text.data(), text.size()));
}

// the value at idx as Lua turns it into text; empty for one without text
std::string_view text_or_empty(lua_State *L, int idx)
{
	const int type = lua_type(L, idx);
	if ((type != LUA_TSTRING) && (type != LUA_TNUMBER))
		return std::string_view();
	std::size_t length = 0;
	const char *const text = lua_tolstring(L, idx, &length);
	return std::string_view(text, length);
}

// Hands the status over and waits for the main side's answer, which is then
// in the result: the main side writes it only while the worker yields.
void wait_for_continue(shared &context, std::string_view status)
{
	std::unique_lock<std::mutex> lock(context.lock);
	context.result.assign(status.data(), status.size());
	const std::uint64_t mark = context.resumes;
	context.yield = true;
	context.sync.wait(lock, [&context, mark] { return context.resumes != mark; });
	context.yield = false;
}

// yield() in a worker: the global "status" goes out, the answer comes back in it
int l_worker_yield(lua_State *L)
{
	shared &context = *static_cast<shared *>(lua_touserdata(L, lua_upvalueindex(1)));
	lua_getglobal(L, "status");
	wait_for_continue(context, text_or_empty(L, -1));
	lua_pop(L, 1);
	lua_pushlstring(L, context.result.data(), context.result.size());
	lua_setglobal(L, "status");
	return 0;
}

// The run's result: the first value returned as text, empty when the
// script failed to load, raised an error or returned nothing with text.
void run_script(lua_State *L, shared &context, const std::string &text, std::string &result)
{
	if (luaL_loadbufferx(L, text.data(), text.size(), text.c_str(), "t") != LUA_OK)
		return;
	lua_pushlightuserdata(L, &context);
	lua_pushcclosure(L, &l_worker_yield, 1);
	lua_setglobal(L, "yield");
	if (lua_pcall(L, 0, 1, 0) != LUA_OK)
		return;
	result = up_to_zero(text_or_empty(L, -1));
}

void run_worker(std::shared_ptr<shared> context, std::string text)
{
	std::string result;
	if (lua_State *const L = luaL_newstate())
	{
		luaL_openlibs(L);
		lua_text_chunks_only(L);
		lua_preload_thread_modules(L);
		// a thread's files take from the same descriptors as the engine's
		luaengine_bind::bound_host_files(L, false);
		run_script(L, *context, text, result);
		lua_close(L);
	}
	std::lock_guard<std::mutex> lock(context->lock);
	context->result = std::move(result);
	context->busy = false;
}

bool start(lua_engine::context &self, std::string_view text)
{
	shared &context = *self.state;
	if (context.busy)
		return false;
	std::string script = up_to_zero(text);
	{
		std::lock_guard<std::mutex> lock(context.lock);
		context.busy = true;
		context.yield = false;
	}
	try
	{
		std::thread(&run_worker, self.state, std::move(script)).detach();
	}
	catch (const std::system_error &e)
	{
		context.busy = false;
		throw luabind::error(e.what());
	}
	return true;
}

void resume(lua_engine::context &self, std::string_view value)
{
	shared &context = *self.state;
	std::lock_guard<std::mutex> lock(context.lock);
	if (!context.yield)
		return;
	context.result = up_to_zero(value);
	context.yield = false;
	++context.resumes;
	context.sync.notify_all();
}

std::string result(lua_engine::context &self)
{
	shared &context = *self.state;
	std::lock_guard<std::mutex> lock(context.lock);
	if (context.busy && !context.yield)
		return std::string();
	return context.result;
}

} // anonymous namespace

void register_threads(lua_State *L, int emu)
{
	luabind::usertype<lua_engine::context>(L, "thread", emu)
		.construct(luabind::constructors<lua_engine::context()>())
		.method("start", &start)
		.method("continue", &resume)
		.property("result", &result)
		.readonly_value("busy", [] (lua_engine::context &self) { return bool(self.state->busy); })
		.readonly_value("yield", [] (lua_engine::context &self) { return bool(self.state->yield); });
}

} // namespace luaengine_bind
