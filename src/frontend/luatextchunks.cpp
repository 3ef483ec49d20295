#include "luatextchunks.h"

#include "corefile.h"
#include "textline.h"

#include "osdfile.h"

#include <lua.hpp>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// far past any script written by hand; a larger file is no script to run
constexpr std::size_t SCRIPT_BYTES_MAX = 64 << 20;

// the mode at index idx, when it is given, must not ask for binary chunks
void refuse_binary_mode(lua_State *L, int idx)
{
	const char *const mode = luaL_optstring(L, idx, nullptr);
	if (mode && std::strchr(mode, 'b'))
		luaL_argerror(L, idx, lua_pushfstring(L, "binary chunks are not loaded (mode '%s')", mode));
	lua_pushliteral(L, "t");
	lua_replace(L, idx);
}

// load(chunk [, chunkname [, mode [, env]]]) and loadfile(filename [, mode
// [, env]]) through the library's own, with mode "t"
int load_text(lua_State *L, int mode_index)
{
	const int given = lua_gettop(L);
	lua_settop(L, (given > mode_index) ? given : mode_index);
	refuse_binary_mode(L, mode_index);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
	return lua_gettop(L);
}

int l_load(lua_State *L) { return load_text(L, 3); }

// loadfile(filename [, mode [, env]]): a file through the file layer, the
// standard input (no name) as the library reads it
int l_loadfile(lua_State *L)
{
	if (lua_isnoneornil(L, 1))
		return load_text(L, 2);
	const char *const name = luaL_checkstring(L, 1);
	refuse_binary_mode(L, 2);
	const bool has_env = !lua_isnone(L, 3);
	if (lua_load_text_file(L, name) != LUA_OK)
	{
		lua_pushnil(L);
		lua_insert(L, -2);
		return 2;
	}
	if (has_env)
	{
		lua_pushvalue(L, 3);
		if (!lua_setupvalue(L, -2, 1))
			lua_pop(L, 1);
	}
	return 1;
}

int dofile_continued(lua_State *L, int, lua_KContext)
{
	return lua_gettop(L) - 1;
}

int l_dofile(lua_State *L)
{
	const char *const name = luaL_optstring(L, 1, nullptr);
	lua_settop(L, 1);
	if ((name ? lua_load_text_file(L, name) : luaL_loadfilex(L, nullptr, "t")) != LUA_OK)
		return lua_error(L);
	lua_callk(L, 0, LUA_MULTRET, 0, &dofile_continued);
	return dofile_continued(L, LUA_OK, 0);
}

// the second of package.searchers: a module's file along package.path
int l_search_text(lua_State *L)
{
	const char *const name = luaL_checkstring(L, 1);
	lua_getglobal(L, LUA_LOADLIBNAME);
	if (!lua_istable(L, -1))
		return luaL_error(L, "'package' must be a table");
	lua_getfield(L, -1, "searchpath");
	lua_pushvalue(L, 1);
	lua_getfield(L, -3, "path");
	if (!lua_isstring(L, -1))
		return luaL_error(L, "'package.path' must be a string");
	lua_call(L, 2, 2);
	if (lua_isnil(L, -2))
		return 1;
	lua_pop(L, 1);
	const char *const filename = lua_tostring(L, -1);
	if (lua_load_text_file(L, filename) != LUA_OK)
		return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, filename, lua_tostring(L, -1));
	lua_pushstring(L, filename);
	return 2;
}

// Whether a name along a search path is taken for the module's file, as the
// library's own test by opening it would take it, but without an open that
// waits on a FIFO: a link loop is taken too, so that the load says what it is.
bool found_on_path(const char *filename)
{
	return (::access(filename, R_OK) == 0) || (errno == ELOOP);
}

// package.searchpath(name, path [, sep [, rep]]) as the library has it,
// with that test
int l_searchpath(lua_State *L)
{
	const char *name = luaL_checkstring(L, 1);
	const char *path = luaL_checkstring(L, 2);
	const char *const sep = luaL_optstring(L, 3, ".");
	const char *const dirsep = luaL_optstring(L, 4, LUA_DIRSEP);
	if (*sep)
		name = luaL_gsub(L, name, sep, dirsep);
	std::string tried;
	for (;;)
	{
		path += std::strspn(path, LUA_PATH_SEP);
		if (!*path)
			break;
		const std::size_t length = std::strcspn(path, LUA_PATH_SEP);
		lua_pushlstring(L, path, length);
		path += length;
		const char *const filename = luaL_gsub(L, lua_tostring(L, -1), LUA_PATH_MARK, name);
		if (found_on_path(filename))
			return 1;
		tried.append("\n\tno file '").append(filename).append("'");
		lua_pop(L, 2);
	}
	lua_pushnil(L);
	lua_pushlstring(L, tried.data(), tried.size());
	return 2;
}

// What the file a C module would be loaded from is when it is no regular
// file, or null: the library's own searcher would open it with fopen, which
// waits on a FIFO, and hand a folder or device to the dynamic loader.
const char *refusal_of_library(lua_State *L, const char *filename)
{
	struct stat info;
	if (::stat(filename, &info) != 0)
		return (errno == ENOENT) ? nullptr : lua_pushstring(L, std::strerror(errno));
	if (S_ISREG(info.st_mode))
		return nullptr;
	return lua_pushstring(L, osd_open_failure_reason(filename, S_ISDIR(info.st_mode) ? EISDIR : ENXIO).c_str());
}

// the third and fourth of package.searchers, C modules along package.cpath
// (upvalue 1 the library's own; upvalue 2 true for the fourth, which looks
// for the module's root): the file the library would find is looked at
// first, and what is no regular file refused with what it is
int l_search_library(lua_State *L)
{
	const char *const name = luaL_checkstring(L, 1);
	std::string looked_for(name);
	if (lua_toboolean(L, lua_upvalueindex(2)))
	{
		const char *const dot = std::strchr(name, '.');
		if (!dot)
			return 0;
		looked_for.assign(name, dot - name);
	}
	const int top = lua_gettop(L);
	lua_getglobal(L, LUA_LOADLIBNAME);
	if (lua_istable(L, -1) && (lua_getfield(L, -1, "cpath") == LUA_TSTRING))
	{
		lua_pushcfunction(L, &l_searchpath);
		lua_pushlstring(L, looked_for.data(), looked_for.size());
		lua_pushvalue(L, -3);
		lua_call(L, 2, 1);
		if (const char *const filename = lua_tostring(L, -1))
		{
			if (const char *const why = refusal_of_library(L, filename))
				return luaL_error(L, "error loading module '%s' from file '%s':\n\tcannot read %s: %s", name, filename, filename, why);
		}
	}
	lua_settop(L, top);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, top, LUA_MULTRET);
	return lua_gettop(L);
}

void wrap_global(lua_State *L, const char *name, lua_CFunction wrapper)
{
	lua_getglobal(L, name);
	lua_pushcclosure(L, wrapper, 1);
	lua_setglobal(L, name);
}

} // anonymous namespace

int lua_load_text_file(lua_State *L, const char *filename)
{
	std::string bytes;
	if (!osd_file::read_whole(filename, bytes, 0, SCRIPT_BYTES_MAX))
	{
		if (errno == EFBIG)
			lua_pushfstring(L, "cannot read %s: it is larger than %d bytes", filename, int(SCRIPT_BYTES_MAX));
		else
			lua_pushfstring(L, "cannot read %s: %s", filename, osd_open_failure_reason(filename, errno).c_str());
		return LUA_ERRFILE;
	}
	std::string text;
	util::core_file::ptr file;
	if ((util::core_file::open_ram(bytes.data(), bytes.size(), OPEN_FLAG_READ, file) != osd_file::error::NONE) || !util::text_line_reader(*file, nullptr).rest(text))
		text = std::move(bytes);
	std::size_t start = 0;
	if (!text.empty() && (text[0] == '#'))
	{
		start = text.find('\n');
		start = (start == std::string::npos) ? text.size() : start;
	}
	const std::string chunkname = std::string("@") + filename;
	return luaL_loadbufferx(L, text.data() + start, text.size() - start, chunkname.c_str(), "t");
}

void lua_text_chunks_only(lua_State *L)
{
	wrap_global(L, "load", &l_load);
	wrap_global(L, "loadfile", &l_loadfile);
	lua_pushcfunction(L, &l_dofile);
	lua_setglobal(L, "dofile");
	lua_getglobal(L, LUA_LOADLIBNAME);
	if (lua_istable(L, -1))
	{
		lua_pushcfunction(L, &l_searchpath);
		lua_setfield(L, -2, "searchpath");
		lua_getfield(L, -1, "searchers");
		if (lua_istable(L, -1))
		{
			lua_pushcfunction(L, &l_search_text);
			lua_rawseti(L, -2, 2);
			for (int which : { 3, 4 })
			{
				if (lua_rawgeti(L, -1, which) != LUA_TFUNCTION)
				{
					lua_pop(L, 1);
					continue;
				}
				lua_pushboolean(L, which == 4);
				lua_pushcclosure(L, &l_search_library, 2);
				lua_rawseti(L, -2, which);
			}
		}
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
}
