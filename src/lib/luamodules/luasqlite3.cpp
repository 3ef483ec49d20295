#include "luasqlite3.h"

#include <lua.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

// Lua raises errors by longjmp: no function here that can raise holds an
// object with a destructor, and SQLite's callbacks reach Lua only through
// lua_pcall.

namespace {

constexpr const char DATABASE_TYPE[] = "lsqlite3.database";
constexpr const char STATEMENT_TYPE[] = "lsqlite3.statement";
constexpr const char CLOSED_TEXT[] = "database is closed";
constexpr const char FINALIZED_TEXT[] = "statement is finalized";
// the registry's entry for the state's stop check
constexpr const char STOP_CHECK_KEY[] = "lsqlite3.stop_check";
// the registry's entry for the state's open check
constexpr const char OPEN_CHECK_KEY[] = "lsqlite3.open_check";
// the file system every database of a script is opened through
constexpr const char CHECKED_VFS_NAME[] = "lsqlite3-checked";
// SQLite's virtual machine steps between two looks at the stop check
constexpr int STOP_CHECK_STEPS = 10000;

// While a call runs SQL, caller is the Lua thread it runs for; stopped is
// set once the stop check has stopped it.
struct database
{
	sqlite3 *handle;
	lua_State *caller;
	bool stopped;
	// the exec calls running on the connection, which a close would pull
	// the connection from under
	int running;
};

// A statement keeps its database as its user value, so the database's
// memory outlives the statement even when both are collected together.
struct statement
{
	sqlite3_stmt *handle;
	database *owner;
};

const struct { const char *name; int code; } s_result_codes[] =
{
	{ "OK", SQLITE_OK }, { "ERROR", SQLITE_ERROR }, { "INTERNAL", SQLITE_INTERNAL }, { "PERM", SQLITE_PERM },
	{ "ABORT", SQLITE_ABORT }, { "BUSY", SQLITE_BUSY }, { "LOCKED", SQLITE_LOCKED }, { "NOMEM", SQLITE_NOMEM },
	{ "READONLY", SQLITE_READONLY }, { "INTERRUPT", SQLITE_INTERRUPT }, { "IOERR", SQLITE_IOERR },
	{ "CORRUPT", SQLITE_CORRUPT }, { "NOTFOUND", SQLITE_NOTFOUND }, { "FULL", SQLITE_FULL },
	{ "CANTOPEN", SQLITE_CANTOPEN }, { "PROTOCOL", SQLITE_PROTOCOL }, { "EMPTY", SQLITE_EMPTY },
	{ "SCHEMA", SQLITE_SCHEMA }, { "TOOBIG", SQLITE_TOOBIG }, { "CONSTRAINT", SQLITE_CONSTRAINT },
	{ "MISMATCH", SQLITE_MISMATCH }, { "MISUSE", SQLITE_MISUSE }, { "NOLFS", SQLITE_NOLFS },
	{ "AUTH", SQLITE_AUTH }, { "FORMAT", SQLITE_FORMAT }, { "RANGE", SQLITE_RANGE },
	{ "NOTADB", SQLITE_NOTADB }, { "NOTICE", SQLITE_NOTICE }, { "WARNING", SQLITE_WARNING },
	{ "ROW", SQLITE_ROW }, { "DONE", SQLITE_DONE },
};

// The stop check's answer, run protected: true and the error to stop with,
// or nothing to go on.
int l_ask_stop_check(lua_State *L)
{
	if (lua_getfield(L, LUA_REGISTRYINDEX, STOP_CHECK_KEY) != LUA_TFUNCTION)
		return 0;
	lua_call(L, 0, 1);
	if (lua_isnil(L, -1))
		return 0;
	lua_pushboolean(L, 1);
	return 2;
}

// SQLite's progress handler: a non-zero result interrupts the statement.
// The stop's error is left on the top of the stack of the call that runs
// the statement, which raises it once SQLite has returned.
int check_stop(void *context)
{
	database &db = *static_cast<database *>(context);
	lua_State *const L = db.caller;
	if (db.stopped || !L || !lua_checkstack(L, 3))
		return db.stopped;
	lua_pushcfunction(L, &l_ask_stop_check);
	// an error of the call stops the statement with it: a hook that stops
	// the script raises its stop there
	if (lua_pcall(L, 0, 2, 0) != LUA_OK)
	{
		db.stopped = true;
		return 1;
	}
	if (!lua_toboolean(L, -1))
	{
		lua_pop(L, 2);
		return 0;
	}
	lua_pop(L, 1);
	db.stopped = true;
	return 1;
}

// The host's file system with one more check on every file SQLite opens for
// a script (the database, its journal and WAL, an attached database), all
// of which a script's SQL may make it open long after the database opened.
std::atomic<lua_sqlite3_file_check> s_file_refused{ nullptr };
sqlite3_vfs s_checked_vfs;
// why the last file this thread's SQLite asked for was refused, for the
// message of the failure it makes of that; empty after a file opened
thread_local char t_refusal[512];

// the longest name of a folder entry the host takes, and of a path
constexpr std::size_t NAME_BYTES_MAX = 255;
constexpr std::size_t PATH_BYTES_MAX = 4096;

// SQLite names a database's journal, WAL and super-journal by adding to its
// name ("-journal", "-wal", "-mj..."): for a database named near the host's
// limit such a name passes it. It is shortened alike wherever SQLite uses
// it, to the database's name cut, a hash of the whole name and the ending
// after a dot (where the host's file system takes the mode of a new file
// from the database, it takes a dot for no database to look at). Any other
// name is left as it is (null).
const char *derived_name(const char *name, char (&shortened)[PATH_BYTES_MAX + 1])
{
	if (!name)
		return nullptr;
	const char *const slash = std::strrchr(name, '/');
	const char *const entry = slash ? slash + 1 : name;
	const std::size_t length = std::strlen(entry);
	const char *const dash = std::strrchr(entry, '-');
	if ((length <= NAME_BYTES_MAX) || !dash || (std::size_t(dash - entry) > NAME_BYTES_MAX))
		return nullptr;
	const std::size_t ending = length - std::size_t(dash - entry);
	constexpr std::size_t HASH_BYTES = 17;
	if (ending + HASH_BYTES >= NAME_BYTES_MAX)
		return nullptr;
	std::uint64_t hash = 0xcbf29ce484222325u;
	for (const char *c = entry; *c; ++c)
		hash = (hash ^ std::uint8_t(*c)) * 0x100000001b3u;
	const std::size_t kept = NAME_BYTES_MAX - ending - HASH_BYTES;
	const int made = std::snprintf(shortened, sizeof(shortened), "%.*s%.*s~%016llx.%s", int(entry - name), name, int(kept), entry,
			static_cast<unsigned long long>(hash), dash + 1);
	return ((made > 0) && (made < int(sizeof(shortened)))) ? shortened : nullptr;
}

int checked_open(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *out_flags)
{
	sqlite3_vfs *const host = static_cast<sqlite3_vfs *>(vfs->pAppData);
	lua_sqlite3_file_check const refused = s_file_refused.load();
	char shortened[PATH_BYTES_MAX + 1];
	const char *const derived = derived_name(name, shortened);
	const char *const opened = derived ? derived : name;
	if (refused && refused(opened, t_refusal, sizeof(t_refusal)))
	{
		file->pMethods = nullptr;
		return SQLITE_CANTOPEN;
	}
	t_refusal[0] = '\0';
	if (!derived)
		return host->xOpen(host, name, file, flags, out_flags);
	// the host's file keeps the name it was opened by: the shortened one
	// lives past the host's own part of the file object, as long as it
	char *const kept = reinterpret_cast<char *>(file) + host->szOsFile;
	std::memcpy(kept, derived, std::strlen(derived) + 1);
	return host->xOpen(host, kept, file, flags, out_flags);
}

// SQLite removes a journal it takes for no hot one, an empty one among them:
// a FIFO, device or folder by its name is no journal SQLite made
int checked_delete(sqlite3_vfs *vfs, const char *name, int sync_folder)
{
	sqlite3_vfs *const host = static_cast<sqlite3_vfs *>(vfs->pAppData);
	char shortened[PATH_BYTES_MAX + 1];
	const char *const derived = derived_name(name, shortened);
	const char *const removed = derived ? derived : name;
	struct stat found;
	if ((::lstat(removed, &found) == 0) && !S_ISREG(found.st_mode) && !S_ISLNK(found.st_mode))
		return SQLITE_IOERR_DELETE;
	return host->xDelete(host, removed, sync_folder);
}

int checked_access(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
	sqlite3_vfs *const host = static_cast<sqlite3_vfs *>(vfs->pAppData);
	char shortened[PATH_BYTES_MAX + 1];
	const char *const derived = derived_name(name, shortened);
	return host->xAccess(host, derived ? derived : name, flags, result);
}

// a name SQLite cannot make whole (a link in a loop) is said as what it is
int checked_full_pathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
	sqlite3_vfs *const host = static_cast<sqlite3_vfs *>(vfs->pAppData);
	const int code = host->xFullPathname(host, name, size, out);
	lua_sqlite3_file_check const refused = s_file_refused.load();
	if ((code != SQLITE_OK) && (code != SQLITE_OK_SYMLINK) && refused)
		refused(name, t_refusal, sizeof(t_refusal));
	return code;
}

// the checked file system's name, or null (the default) where it cannot be had
const char *checked_vfs()
{
	static const bool registered = [] {
		sqlite3_vfs *const host = sqlite3_vfs_find(nullptr);
		if (!host)
			return false;
		s_checked_vfs = *host;
		s_checked_vfs.pNext = nullptr;
		s_checked_vfs.zName = CHECKED_VFS_NAME;
		s_checked_vfs.pAppData = host;
		s_checked_vfs.szOsFile = host->szOsFile + int(PATH_BYTES_MAX + 1);
		s_checked_vfs.xOpen = &checked_open;
		s_checked_vfs.xDelete = &checked_delete;
		s_checked_vfs.xAccess = &checked_access;
		s_checked_vfs.xFullPathname = &checked_full_pathname;
		return sqlite3_vfs_register(&s_checked_vfs, 0) == SQLITE_OK;
	}();
	return registered ? CHECKED_VFS_NAME : nullptr;
}

// a connection's message, with why a file it asked for was refused
void push_message(lua_State *L, sqlite3 *handle)
{
	if ((sqlite3_errcode(handle) & 0xff) == SQLITE_CANTOPEN && t_refusal[0])
		lua_pushfstring(L, "%s (%s)", sqlite3_errmsg(handle), t_refusal);
	else
		lua_pushstring(L, sqlite3_errmsg(handle));
}

// the open check's answer: whether the open is refused
bool open_refused(lua_State *L)
{
	if (lua_getfield(L, LUA_REGISTRYINDEX, OPEN_CHECK_KEY) != LUA_TFUNCTION)
	{
		lua_pop(L, 1);
		return false;
	}
	lua_call(L, 0, 1);
	const bool refused = lua_toboolean(L, -1);
	lua_pop(L, 1);
	return refused;
}

// What a call that runs SQL keeps of an outer one on the same connection (a
// row callback's own exec), to give back when it ends.
struct sql_run
{
	lua_State *caller;
	bool stopped;
};

sql_run begin_sql(lua_State *L, database &db)
{
	const sql_run outer{ db.caller, db.stopped };
	db.caller = L;
	db.stopped = false;
	t_refusal[0] = '\0';
	return outer;
}

// Ends the run; when the stop check stopped it, raises the check's error,
// which is on the top of the stack.
void end_sql(lua_State *L, database &db, const sql_run &outer)
{
	const bool stopped = db.stopped;
	db.caller = outer.caller;
	db.stopped = outer.stopped;
	if (stopped)
		lua_error(L);
}

// nil, the code and the text: the error value of a call that gives an object
int push_failure(lua_State *L, int code, const char *message)
{
	lua_pushnil(L);
	lua_pushinteger(L, code);
	lua_pushstring(L, message);
	return 3;
}

database &check_database(lua_State *L, int index)
{
	return *static_cast<database *>(luaL_checkudata(L, index, DATABASE_TYPE));
}

statement &check_statement(lua_State *L, int index)
{
	return *static_cast<statement *>(luaL_checkudata(L, index, STATEMENT_TYPE));
}

// the statement's handle, or null when it or its database has gone
sqlite3_stmt *live_statement(const statement &stmt)
{
	return (stmt.handle && stmt.owner->handle) ? stmt.handle : nullptr;
}

void push_column(lua_State *L, sqlite3_stmt *stmt, int column)
{
	switch (sqlite3_column_type(stmt, column))
	{
	case SQLITE_INTEGER:
		lua_pushinteger(L, sqlite3_column_int64(stmt, column));
		break;
	case SQLITE_FLOAT:
		lua_pushnumber(L, sqlite3_column_double(stmt, column));
		break;
	case SQLITE_TEXT:
		lua_pushlstring(L, reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
		break;
	case SQLITE_BLOB:
		lua_pushlstring(L, static_cast<const char *>(sqlite3_column_blob(stmt, column)), sqlite3_column_bytes(stmt, column));
		break;
	default:
		lua_pushnil(L);
		break;
	}
}

void push_values(lua_State *L, sqlite3_stmt *stmt)
{
	const int columns = sqlite3_data_count(stmt);
	lua_createtable(L, columns, 0);
	for (int column = 0; column < columns; ++column)
	{
		push_column(L, stmt, column);
		lua_rawseti(L, -2, column + 1);
	}
}

void push_named_values(lua_State *L, sqlite3_stmt *stmt)
{
	const int columns = sqlite3_data_count(stmt);
	lua_createtable(L, 0, columns);
	for (int column = 0; column < columns; ++column)
	{
		lua_pushstring(L, sqlite3_column_name(stmt, column));
		push_column(L, stmt, column);
		lua_rawset(L, -3);
	}
}

// SQLite's memory is its own, so the collector is told of what an object
// holds: without that, statements left to it would pile up by the million
// while the state looks small.
void report_to_collector(lua_State *L, sqlite3_int64 bytes)
{
	if (bytes > 0)
		lua_gc(L, LUA_GCSTEP, int(std::min<sqlite3_int64>((bytes + 1023) / 1024, 1 << 20)));
}

// pushes a new statement object over a prepared handle, owned by the object
void push_statement(lua_State *L, int db_index, sqlite3_stmt *handle)
{
	db_index = lua_absindex(L, db_index);
	auto *const stmt = static_cast<statement *>(lua_newuserdata(L, sizeof(statement)));
	stmt->handle = nullptr;
	stmt->owner = &check_database(L, db_index);
	luaL_setmetatable(L, STATEMENT_TYPE);
	lua_pushvalue(L, db_index);
	lua_setuservalue(L, -2);
	stmt->handle = handle;
	report_to_collector(L, sqlite3_stmt_status(handle, SQLITE_STMTSTATUS_MEMUSED, 0));
}

// prepares the first statement of the text; false with the code on failure
bool prepare(lua_State *L, database &db, int sql_index, sqlite3_stmt *&handle, int &code)
{
	handle = nullptr;
	if (!db.handle)
	{
		code = SQLITE_MISUSE;
		return false;
	}
	std::size_t length = 0;
	const char *const sql = luaL_checklstring(L, sql_index, &length);
	code = sqlite3_prepare_v2(db.handle, sql, int(length), &handle, nullptr);
	if (code != SQLITE_OK)
	{
		sqlite3_finalize(handle);
		handle = nullptr;
		return false;
	}
	return true;
}

// Closes or finalizes a handle once: SQLite's code, or MISUSE when it was
// done before. A database closed while statements of it are alive refuses
// them from then on, and SQLite lets its file go when the last of them is
// finalized (by the script or the collector).
template <typename Handle>
int release(Handle *&handle, int (*free)(Handle *))
{
	if (!handle)
		return SQLITE_MISUSE;
	const int code = free(handle);
	handle = nullptr;
	return code;
}

// lsqlite3.open(path): the database, or nil, the code and the message
int l_open(lua_State *L)
{
	const char *const path = luaL_checkstring(L, 1);
	auto *const db = static_cast<database *>(lua_newuserdata(L, sizeof(database)));
	*db = database{ nullptr, nullptr, false, 0 };
	luaL_setmetatable(L, DATABASE_TYPE);
	if (open_refused(L))
	{
		lua_pushnil(L);
		lua_pushinteger(L, SQLITE_CANTOPEN);
		lua_pushstring(L, std::strerror(EMFILE));
		return 3;
	}
	// SQLite's file system takes no longer path, and would say only that
	// the database cannot be opened
	// what is no file by the name is said as what it is, before SQLite
	// looks at it (it says only that it cannot open a link in a loop)
	lua_sqlite3_file_check const refused = s_file_refused.load();
	char why[sizeof(t_refusal)];
	if (refused && refused(path, why, sizeof(why)))
	{
		lua_pushnil(L);
		lua_pushinteger(L, SQLITE_CANTOPEN);
		lua_pushfstring(L, "unable to open database file (%s)", why);
		return 3;
	}
	sqlite3_vfs *const vfs = sqlite3_vfs_find(checked_vfs());
	std::size_t full = std::strlen(path);
	char folder[PATH_BYTES_MAX + 1];
	if ((path[0] != '/') && ::getcwd(folder, sizeof(folder)))
		full += std::strlen(folder) + 1;
	if (vfs && (full > std::size_t(vfs->mxPathname)))
	{
		lua_pushnil(L);
		lua_pushinteger(L, SQLITE_CANTOPEN);
		lua_pushfstring(L, "unable to open database file (the name is longer than the %d bytes SQLite takes)", vfs->mxPathname);
		return 3;
	}
	const sqlite3_int64 before = sqlite3_memory_used();
	struct stat found;
	const bool was_there = (::stat(path, &found) == 0) || (errno != ENOENT);
	const int code = sqlite3_open_v2(path, &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, checked_vfs());
	if (code == SQLITE_OK)
	{
		sqlite3_progress_handler(db->handle, STOP_CHECK_STEPS, &check_stop, db);
		report_to_collector(L, sqlite3_memory_used() - before);
		return 1;
	}
	// the handle holds the message until it is closed
	lua_pushnil(L);
	lua_pushinteger(L, code);
	if (db->handle)
		push_message(L, db->handle);
	else
		lua_pushstring(L, sqlite3_errstr(code));
	release(db->handle, &sqlite3_close_v2);
	// the empty file a failed open made goes with it
	if (!was_there && (::stat(path, &found) == 0) && S_ISREG(found.st_mode) && (found.st_size == 0))
		::unlink(path);
	return 3;
}

int l_open_memory(lua_State *L)
{
	lua_settop(L, 0);
	lua_pushliteral(L, ":memory:");
	return l_open(L);
}

sqlite3 *&database_handle(lua_State *L) { return check_database(L, 1).handle; }
sqlite3_stmt *&statement_handle(lua_State *L) { return check_statement(L, 1).handle; }

// db:close() and stmt:finalize() give the code; the collector's call of the
// same gives nothing
template <typename Handle, Handle *&(*Get)(lua_State *), int (*Free)(Handle *), bool Report>
int l_release(lua_State *L)
{
	const int code = release(Get(L), Free);
	if (!Report)
		return 0;
	lua_pushinteger(L, code);
	return 1;
}

int l_db_errcode(lua_State *L)
{
	const database &db = check_database(L, 1);
	lua_pushinteger(L, db.handle ? sqlite3_errcode(db.handle) : SQLITE_MISUSE);
	return 1;
}

int l_db_errmsg(lua_State *L)
{
	const database &db = check_database(L, 1);
	if (db.handle)
		push_message(L, db.handle);
	else
		lua_pushstring(L, CLOSED_TEXT);
	return 1;
}

int l_db_last_insert_rowid(lua_State *L)
{
	const database &db = check_database(L, 1);
	if (!db.handle)
		return push_failure(L, SQLITE_MISUSE, CLOSED_TEXT);
	lua_pushinteger(L, sqlite3_last_insert_rowid(db.handle));
	return 1;
}

// State of one db:exec, for the row callback; the Lua stack holds the
// callback at index 3 and its value at index 4. When the callback fails its
// error is left on the top of the stack.
struct exec_call
{
	lua_State *L;
	int columns;
	char **values;
	char **names;
	bool failed;
};

// run protected, with the call, the callback and its value: the callback's
// result
int l_exec_row(lua_State *L)
{
	const auto &call = *static_cast<const exec_call *>(lua_touserdata(L, 1));
	lua_pushinteger(L, call.columns);
	lua_createtable(L, call.columns, 0);
	lua_createtable(L, call.columns, 0);
	for (int column = 0; column < call.columns; ++column)
	{
		if (call.values[column])
			lua_pushstring(L, call.values[column]);
		else
			lua_pushnil(L);
		lua_rawseti(L, -3, column + 1);
		lua_pushstring(L, call.names[column]);
		lua_rawseti(L, -2, column + 1);
	}
	lua_call(L, 4, 1);
	return 1;
}

// Calls the script's function with (value, column count, values, names); a
// result that is a non-zero number stops the statement. Everything that can
// raise runs under lua_pcall, so no error crosses SQLite's frames.
int exec_row(void *context, int columns, char **values, char **names)
{
	auto &call = *static_cast<exec_call *>(context);
	lua_State *const L = call.L;
	if (!lua_checkstack(L, 8))
		return 1;
	call.columns = columns;
	call.values = values;
	call.names = names;
	lua_pushcfunction(L, &l_exec_row);
	lua_pushlightuserdata(L, &call);
	lua_pushvalue(L, 3);
	lua_pushvalue(L, 4);
	if (lua_pcall(L, 3, 1, 0) != LUA_OK)
	{
		call.failed = true;
		return 1;
	}
	const int stop = (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != 0) ? 1 : 0;
	lua_pop(L, 1);
	return stop;
}

// db:exec(sql [, function [, value]]): the result code
int l_db_exec(lua_State *L)
{
	database &db = check_database(L, 1);
	const char *const sql = luaL_checkstring(L, 2);
	lua_settop(L, 4);
	if (!db.handle)
	{
		lua_pushinteger(L, SQLITE_MISUSE);
		return 1;
	}
	exec_call call{ L, 0, nullptr, nullptr, false };
	const bool with_rows = !lua_isnil(L, 3);
	if (with_rows)
		luaL_checktype(L, 3, LUA_TFUNCTION);
	const sql_run outer = begin_sql(L, db);
	++db.running;
	const int code = sqlite3_exec(db.handle, sql, with_rows ? &exec_row : nullptr, &call, nullptr);
	--db.running;
	end_sql(L, db, outer);
	if (call.failed)
		return lua_error(L);
	lua_pushinteger(L, code);
	return 1;
}

// db:close(): BUSY from a row callback of an exec still running on the
// connection, which the close would leave holding it for good
int l_db_close(lua_State *L)
{
	database &db = check_database(L, 1);
	lua_pushinteger(L, (db.running > 0) ? SQLITE_BUSY : release(db.handle, &sqlite3_close_v2));
	return 1;
}

// db:prepare(sql): the statement, or nil, the code and the message
int l_db_prepare(lua_State *L)
{
	database &db = check_database(L, 1);
	sqlite3_stmt *handle = nullptr;
	int code = SQLITE_OK;
	if (!prepare(L, db, 2, handle, code))
		return push_failure(L, code, db.handle ? sqlite3_errmsg(db.handle) : CLOSED_TEXT);
	push_statement(L, 1, handle);
	return 1;
}

enum class row_shape { values, named, unpacked };

// the iterator of db:rows, db:nrows and db:urows over its statement
// (upvalue 1); the statement is finalized when the rows end
int l_rows_next(lua_State *L)
{
	statement &stmt = check_statement(L, lua_upvalueindex(1));
	const auto shape = row_shape(lua_tointeger(L, lua_upvalueindex(2)));
	sqlite3_stmt *const handle = live_statement(stmt);
	if (!handle)
		return 0;
	const sql_run outer = begin_sql(L, *stmt.owner);
	const int code = sqlite3_step(handle);
	end_sql(L, *stmt.owner, outer);
	if (code == SQLITE_DONE)
	{
		release(stmt.handle, &sqlite3_finalize);
		return 0;
	}
	if (code != SQLITE_ROW)
	{
		lua_pushstring(L, sqlite3_errmsg(stmt.owner->handle));
		release(stmt.handle, &sqlite3_finalize);
		return lua_error(L);
	}
	switch (shape)
	{
	case row_shape::values:
		push_values(L, handle);
		return 1;
	case row_shape::named:
		push_named_values(L, handle);
		return 1;
	case row_shape::unpacked:
		break;
	}
	const int columns = sqlite3_data_count(handle);
	luaL_checkstack(L, columns, "too many columns");
	for (int column = 0; column < columns; ++column)
		push_column(L, handle, column);
	return columns;
}

template <row_shape Shape>
int l_db_rows(lua_State *L)
{
	database &db = check_database(L, 1);
	sqlite3_stmt *handle = nullptr;
	int code = SQLITE_OK;
	if (!prepare(L, db, 2, handle, code))
		return luaL_error(L, "%s", db.handle ? sqlite3_errmsg(db.handle) : CLOSED_TEXT);
	push_statement(L, 1, handle);
	lua_pushinteger(L, lua_Integer(Shape));
	lua_pushcclosure(L, &l_rows_next, 2);
	return 1;
}

// stmt:bind_values(...): binds the arguments to the parameters in order
int l_stmt_bind_values(lua_State *L)
{
	statement &stmt = check_statement(L, 1);
	sqlite3_stmt *const handle = live_statement(stmt);
	if (!handle)
	{
		lua_pushinteger(L, SQLITE_MISUSE);
		return 1;
	}
	const int count = lua_gettop(L) - 1;
	if (count != sqlite3_bind_parameter_count(handle))
		return luaL_error(L, "%d values given for %d parameters", count, sqlite3_bind_parameter_count(handle));
	for (int parameter = 1; parameter <= count; ++parameter)
	{
		const int arg = parameter + 1;
		int code = SQLITE_OK;
		switch (lua_type(L, arg))
		{
		case LUA_TNIL:
			code = sqlite3_bind_null(handle, parameter);
			break;
		case LUA_TBOOLEAN:
			code = sqlite3_bind_int(handle, parameter, lua_toboolean(L, arg));
			break;
		case LUA_TNUMBER:
			code = lua_isinteger(L, arg)
					? sqlite3_bind_int64(handle, parameter, lua_tointeger(L, arg))
					: sqlite3_bind_double(handle, parameter, lua_tonumber(L, arg));
			break;
		case LUA_TSTRING:
		{
			std::size_t length = 0;
			const char *const text = lua_tolstring(L, arg, &length);
			code = sqlite3_bind_text64(handle, parameter, text, length, SQLITE_TRANSIENT, SQLITE_UTF8);
			break;
		}
		default:
			return luaL_argerror(L, arg, "nil, boolean, number or string expected");
		}
		if (code != SQLITE_OK)
		{
			lua_pushinteger(L, code);
			return 1;
		}
	}
	lua_pushinteger(L, SQLITE_OK);
	return 1;
}

int l_stmt_step(lua_State *L)
{
	statement &stmt = check_statement(L, 1);
	sqlite3_stmt *const handle = live_statement(stmt);
	if (!handle)
	{
		lua_pushinteger(L, SQLITE_MISUSE);
		return 1;
	}
	const sql_run outer = begin_sql(L, *stmt.owner);
	const int code = sqlite3_step(handle);
	end_sql(L, *stmt.owner, outer);
	lua_pushinteger(L, code);
	return 1;
}

int l_stmt_reset(lua_State *L)
{
	statement &stmt = check_statement(L, 1);
	sqlite3_stmt *const handle = live_statement(stmt);
	lua_pushinteger(L, handle ? sqlite3_reset(handle) : SQLITE_MISUSE);
	return 1;
}

template <void (*Push)(lua_State *, sqlite3_stmt *)>
int l_stmt_values(lua_State *L)
{
	statement &stmt = check_statement(L, 1);
	sqlite3_stmt *const handle = live_statement(stmt);
	if (!handle)
		return push_failure(L, SQLITE_MISUSE, stmt.handle ? CLOSED_TEXT : FINALIZED_TEXT);
	Push(L, handle);
	return 1;
}

void register_type(lua_State *L, const char *name, const luaL_Reg *methods, lua_CFunction gc)
{
	luaL_newmetatable(L, name);
	lua_newtable(L);
	luaL_setfuncs(L, methods, 0);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, gc);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
}

const luaL_Reg s_database_methods[] =
{
	{ "exec", &l_db_exec },
	{ "prepare", &l_db_prepare },
	{ "rows", &l_db_rows<row_shape::values> },
	{ "nrows", &l_db_rows<row_shape::named> },
	{ "urows", &l_db_rows<row_shape::unpacked> },
	{ "errcode", &l_db_errcode },
	{ "errmsg", &l_db_errmsg },
	{ "last_insert_rowid", &l_db_last_insert_rowid },
	{ "close", &l_db_close },
	{ nullptr, nullptr }
};

const luaL_Reg s_statement_methods[] =
{
	{ "bind_values", &l_stmt_bind_values },
	{ "step", &l_stmt_step },
	{ "get_values", &l_stmt_values<&push_values> },
	{ "get_named_values", &l_stmt_values<&push_named_values> },
	{ "reset", &l_stmt_reset },
	{ "finalize", &l_release<sqlite3_stmt, &statement_handle, &sqlite3_finalize, true> },
	{ nullptr, nullptr }
};

const luaL_Reg s_module_functions[] =
{
	{ "open", &l_open },
	{ "open_memory", &l_open_memory },
	{ nullptr, nullptr }
};

} // anonymous namespace


void lua_sqlite3_set_stop_check(lua_State *L, int (*check)(lua_State *L))
{
	lua_pushcfunction(L, check);
	lua_setfield(L, LUA_REGISTRYINDEX, STOP_CHECK_KEY);
}

void lua_sqlite3_set_open_check(lua_State *L, int (*check)(lua_State *L), lua_sqlite3_file_check file_refused)
{
	lua_pushcfunction(L, check);
	lua_setfield(L, LUA_REGISTRYINDEX, OPEN_CHECK_KEY);
	s_file_refused.store(file_refused);
}

int luaopen_lsqlite3(lua_State *L)
{
	register_type(L, DATABASE_TYPE, s_database_methods, &l_release<sqlite3, &database_handle, &sqlite3_close_v2, false>);
	register_type(L, STATEMENT_TYPE, s_statement_methods, &l_release<sqlite3_stmt, &statement_handle, &sqlite3_finalize, false>);
	luaL_newlib(L, s_module_functions);
	for (const auto &entry : s_result_codes)
	{
		lua_pushinteger(L, entry.code);
		lua_setfield(L, -2, entry.name);
	}
	return 1;
}
