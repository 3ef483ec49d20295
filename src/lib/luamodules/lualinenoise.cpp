#include "lualinenoise.h"

#include <lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <editline/readline.h>

// libedit's readline layer keeps one editor and one history for the whole
// process. Every use of it holds s_editor; the line being edited holds it
// for as long as the user types. Lua raises errors by longjmp, so the lock
// is taken only in functions that never raise, and the completion function
// reaches Lua only through lua_pcall.

namespace {

constexpr const char COMPLETION_KEY[] = "linenoise.completion";

std::recursive_mutex s_editor;
// the line being edited on this thread, which a completion function cannot
// start another of
thread_local bool s_editing = false;

// the state whose line is being edited, with the candidates its completion
// function gave for the last Tab and the first error it raised; guarded by
// s_editor
lua_State *s_session = nullptr;
std::vector<std::string> s_candidates;
int s_completion_error = LUA_NOREF;

// completions(line): calls the state's completion function with a fresh
// list and the line, then copies the texts the function added
int l_collect_completions(lua_State *L)
{
	const char *const line = static_cast<const char *>(lua_touserdata(L, 1));
	s_candidates.clear();
	if (lua_getfield(L, LUA_REGISTRYINDEX, COMPLETION_KEY) != LUA_TFUNCTION)
		return 0;
	const int callback = lua_gettop(L);
	lua_newtable(L);
	const int list = lua_gettop(L);
	lua_pushvalue(L, callback);
	lua_pushvalue(L, list);
	lua_pushstring(L, line);
	lua_call(L, 2, 0);
	const lua_Integer count = luaL_len(L, list);
	for (lua_Integer index = 1; index <= count; ++index)
	{
		std::size_t length = 0;
		if (lua_rawgeti(L, list, index) == LUA_TSTRING)
		{
			const char *const text = lua_tolstring(L, -1, &length);
			s_candidates.emplace_back(text, length);
		}
		lua_pop(L, 1);
	}
	return 0;
}

// hands the candidates to libedit one by one, each in memory it frees
char *next_candidate(const char *, int state)
{
	static std::size_t s_next = 0;
	if (!state)
		s_next = 0;
	return (s_next < s_candidates.size()) ? ::strdup(s_candidates[s_next++].c_str()) : nullptr;
}

// A Tab: the script completes the whole line, while libedit replaces only
// the word before the cursor, which starts at start.
char **complete_line(const char *word, int start, int)
{
	rl_attempted_completion_over = 1;
	rl_completion_append_character = '\0';
	lua_State *const L = s_session;
	if (!L || !lua_checkstack(L, 3))
		return nullptr;
	const std::string line(rl_line_buffer ? rl_line_buffer : "", rl_line_buffer ? std::size_t(rl_end) : 0);
	lua_pushcfunction(L, &l_collect_completions);
	lua_pushlightuserdata(L, const_cast<char *>(line.c_str()));
	if (lua_pcall(L, 1, 0, 0) != LUA_OK)
	{
		if (s_completion_error == LUA_NOREF)
			s_completion_error = luaL_ref(L, LUA_REGISTRYINDEX);
		else
			lua_pop(L, 1);
		s_candidates.clear();
		return nullptr;
	}
	const std::string before = line.substr(0, std::size_t(start));
	std::vector<std::string> kept;
	for (const std::string &candidate : s_candidates)
		if (candidate.compare(0, before.size(), before) == 0)
			kept.push_back(candidate.substr(before.size()));
	s_candidates.swap(kept);
	return s_candidates.empty() ? nullptr : rl_completion_matches(word, &next_candidate);
}

// the edited line (null at the end of input) and the completion error, if
// any, as a registry reference
char *edit_line(lua_State *L, const char *prompt, int &error_ref)
{
	const std::lock_guard<std::recursive_mutex> lock(s_editor);
	s_editing = true;
	s_session = L;
	s_completion_error = LUA_NOREF;
	rl_attempted_completion_function = &complete_line;
	char *const line = ::readline(prompt);
	error_ref = s_completion_error;
	s_completion_error = LUA_NOREF;
	s_session = nullptr;
	s_candidates.clear();
	s_editing = false;
	return line;
}

// linenoise(prompt): the line typed, without its newline; nil at the end
// of input
int l_linenoise(lua_State *L)
{
	const char *const prompt = luaL_checkstring(L, 1);
	if (s_editing)
		return luaL_error(L, "a line is already being edited");
	int error_ref = LUA_NOREF;
	char *const line = edit_line(L, prompt, error_ref);
	if (error_ref != LUA_NOREF)
	{
		std::free(line);
		lua_rawgeti(L, LUA_REGISTRYINDEX, error_ref);
		luaL_unref(L, LUA_REGISTRYINDEX, error_ref);
		return lua_error(L);
	}
	if (!line)
	{
		lua_pushnil(L);
		return 1;
	}
	lua_pushstring(L, line);
	std::free(line);
	return 1;
}

// true, or nil and the system's message for the error number
int push_outcome(lua_State *L, int error)
{
	if (!error)
	{
		lua_pushboolean(L, 1);
		return 1;
	}
	lua_pushnil(L);
	lua_pushstring(L, std::strerror(error));
	return 2;
}

template <typename F>
int with_history(F &&operation)
{
	const std::lock_guard<std::recursive_mutex> lock(s_editor);
	return operation();
}

int l_historyadd(lua_State *L)
{
	const char *const line = luaL_checkstring(L, 1);
	const int error = with_history([line] () { return (add_history(line) == 0) ? 0 : ENOMEM; });
	return push_outcome(L, error);
}

int l_historysetmaxlen(lua_State *L)
{
	const lua_Integer length = luaL_checkinteger(L, 1);
	luaL_argcheck(L, length >= 1 && length <= 0x7fffffff, 1, "length of 1 or more expected");
	with_history([length] () { stifle_history(int(length)); return 0; });
	return push_outcome(L, 0);
}

// libedit's load and save give 0 or an error number
template <int (*Operation)(const char *)>
int l_history_file(lua_State *L)
{
	const char *const path = luaL_checkstring(L, 1);
	const int error = with_history([path] () { errno = 0; const int result = Operation(path); return (result == 0) ? 0 : (result > 0) ? result : (errno ? errno : EIO); });
	return push_outcome(L, error);
}

int l_clearscreen(lua_State *L)
{
	lua_settop(L, 0);
	std::fputs("\x1b[H\x1b[2J", stdout);
	std::fflush(stdout);
	return 0;
}

// setcompletion(function): called on Tab with a list and the line; nil
// removes it
int l_setcompletion(lua_State *L)
{
	if (!lua_isnoneornil(L, 1))
		luaL_checktype(L, 1, LUA_TFUNCTION);
	lua_settop(L, 1);
	lua_setfield(L, LUA_REGISTRYINDEX, COMPLETION_KEY);
	return 0;
}

// addcompletion(list, text): offers the text as the whole line
int l_addcompletion(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	luaL_checkstring(L, 2);
	lua_settop(L, 2);
	lua_rawseti(L, 1, lua_Integer(lua_rawlen(L, 1)) + 1);
	return 0;
}

const luaL_Reg s_functions[] =
{
	{ "linenoise", &l_linenoise },
	{ "historyadd", &l_historyadd },
	{ "historysetmaxlen", &l_historysetmaxlen },
	{ "historysave", &l_history_file<&write_history> },
	{ "historyload", &l_history_file<&read_history> },
	{ "clearscreen", &l_clearscreen },
	{ "setcompletion", &l_setcompletion },
	{ "addcompletion", &l_addcompletion },
	{ nullptr, nullptr }
};

} // anonymous namespace


int luaopen_linenoise(lua_State *L)
{
	luaL_newlib(L, s_functions);
	return 1;
}
