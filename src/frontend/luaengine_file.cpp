// Files along search paths, option sets and their entries, and the
// machine's parameters as scripts see them.
#include "luaengine_internal.h"

#include "machine/fileio.h"
#include "machine/parameters.h"

#include "numtext.h"
#include "options.h"
#include "strformat.h"

#include "osdcore.h"
#include "osdfile.h"

#include "luabind.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#if defined(__unix__)
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <thread>

#include "osdexit.h"

extern char **environ;

namespace luaengine_bind {

namespace {

// scripts set options at the command line's priority
constexpr int SCRIPT_PRIORITY = 151;

constexpr char ENTRY_REMOVED[] = "the option was removed from its options";

// An entry as scripts hold it. Its options own it and may drop it (an image
// option goes when the system changes), so a script's hold on it is weak.
struct option_entry_ref
{
	core_options::entry::weak_ptr entry;
};

core_options::entry::shared_ptr live_entry(const option_entry_ref &ref)
{
	core_options::entry::shared_ptr held = ref.entry.lock();
	if (!held)
		throw luabind::error(ENTRY_REMOVED);
	return held;
}

} // anonymous namespace

u32 file_mode_flags(std::string_view mode)
{
	u32 flags = 0;
	for (std::size_t i = 0; (i < 3) && (i < mode.size()); ++i)
	{
		switch (mode[i])
		{
		case 'r': flags |= OPEN_FLAG_READ; break;
		case 'w': flags |= OPEN_FLAG_WRITE; break;
		case 'c': flags |= OPEN_FLAG_CREATE; break;
		default: break;
		}
	}
	return flags;
}

namespace {

u32 flags_at(lua_State *L, int idx)
{
	if (lua_isinteger(L, idx))
		return u32(lua_tointeger(L, idx));
	return file_mode_flags(luabind::text_at(L, idx));
}

bool is_flags(lua_State *L, int idx)
{
	return lua_isinteger(L, idx) || (lua_type(L, idx) == LUA_TSTRING);
}

// emu.file(flags | mode) or emu.file(path, flags | mode)
int make_file(lua_State *L)
{
	const int count = lua_gettop(L);
	if ((count == 1) && is_flags(L, 1))
	{
		luabind::push_new<emu_file>(L, flags_at(L, 1));
		return 1;
	}
	if ((count == 2) && (lua_type(L, 1) == LUA_TSTRING) && is_flags(L, 2))
	{
		luabind::push_new<emu_file>(L, checked_name(luabind::text_at(L, 1)), flags_at(L, 2));
		return 1;
	}
	throw luabind::error(luabind::NO_MATCHING_CALL);
}

int l_make_file(lua_State *L)
{
	// called through the type table, which comes first
	if (lua_rawequal(L, 1, lua_upvalueindex(1)))
		lua_remove(L, 1);
	const int results = luabind::detail::guarded(L, [L] { return make_file(L); });
	if (results < 0)
		return lua_error(L);
	return results;
}

// An open file holds a descriptor, which the collector does not see: it is
// told of one as of this much memory, so that files scripts drop are
// collected before their descriptors pile up.
constexpr int OPEN_FILE_KB = 64;

int l_collect(lua_State *L)
{
	lua_gc(L, int(lua_tointeger(L, 1)), int(lua_tointeger(L, 2)));
	return 0;
}

// a collection, or a step of one, in a protected call: a finalizer may fail
void collect(lua_State *L, int what, int data)
{
	lua_pushcfunction(L, &l_collect);
	lua_pushinteger(L, what);
	lua_pushinteger(L, data);
	if (lua_pcall(L, 2, 0, 0) != LUA_OK)
		print_script_error(L, "collectgarbage");
}

// opens through open_file (the file's open or open_next): with the
// program's own descriptors short, what scripts dropped is collected first,
// and a script's open that would take the program's own is refused
template <typename F> luabind::pushed open_counted(lua_State *L, F &&open_file)
{
	if (collect_if_descriptors_short(L))
	{
		push_file_error(L, int(osd_file::error::TOO_MANY_FILES));
		return luabind::pushed{ 1 };
	}
	osd_file::error result = open_file();
	if (result == osd_file::error::TOO_MANY_FILES)
	{
		collect(L, LUA_GCCOLLECT, 0);
		result = open_file();
	}
	if (result == osd_file::error::NONE)
		collect(L, LUA_GCSTEP, OPEN_FILE_KB);
	push_file_error(L, int(result));
	return luabind::pushed{ 1 };
}

luabind::pushed read_file(emu_file &file, lua_State *L, lua_Integer count)
{
	if (count < 0)
		throw luabind::error("negative read count");
	// no more than the file still holds (a stream without a size gives a
	// piece at a time), so a large count asks for no buffer of its size
	// and is not cut to 32 bits
	constexpr u64 UNSIZED_PIECE = u64(1) << 20;
	const u64 size = file.size(), at = file.tell();
	const u64 left = size ? ((at < size) ? (size - at) : 0) : UNSIZED_PIECE;
	const u32 wanted = u32(std::min<u64>({ u64(count), left, u64(~u32(0)) }));
	luaL_Buffer buffer;
	char *const data = luaL_buffinitsize(L, &buffer, wanted);
	const u32 got = wanted ? file.read(data, wanted) : 0;
	luaL_pushresultsize(&buffer, got);
	return luabind::pushed{ 1 };
}

// the new position, or nil when the seek failed
luabind::pushed seek_file(emu_file &file, lua_State *L, s64 offset, int origin)
{
	if (file.seek(offset, origin))
		lua_pushnil(L);
	else
		lua_pushinteger(L, lua_Integer(file.tell()));
	return luabind::pushed{ 1 };
}

luabind::pushed seek_named(emu_file &file, lua_State *L, std::string_view origin, s64 offset)
{
	const std::string_view head = origin.substr(0, 3);
	if (head == "set")
		return seek_file(file, L, offset, SEEK_SET);
	if (head == "cur")
		return seek_file(file, L, offset, SEEK_CUR);
	if (head == "end")
		return seek_file(file, L, offset, SEEK_END);
	lua_pushnil(L);
	return luabind::pushed{ 1 };
}

luabind::pushed push_entries(lua_State *L, core_options &options)
{
	lua_newtable(L);
	int unadorned = 0;
	for (const core_options::entry::shared_ptr &entry : options.entries())
	{
		const std::string &name = entry->name();
		const char *const positional = core_options::s_option_unadorned[std::min(unadorned, core_options::UNADORNED_COUNT - 1)];
		if (!name.empty() && (name == positional))
		{
			++unadorned;
			continue;
		}
		const core_options::option_type type = entry->type();
		if ((type == core_options::option_type::HEADER) || (type == core_options::option_type::COMMAND))
			continue;
		luabind::push_new<option_entry_ref>(L, option_entry_ref{ entry });
		lua_setfield(L, -2, name.c_str());
	}
	return luabind::pushed{ 1 };
}

luabind::pushed option_value(lua_State *L, core_options::entry &entry)
{
	const char *const text = entry.value();
	switch (entry.type())
	{
	case core_options::option_type::INVALID:
		lua_pushnil(L);
		break;
	case core_options::option_type::INTEGER:
		lua_pushinteger(L, s32(text ? std::strtol(text, nullptr, 10) : 0));
		break;
	case core_options::option_type::FLOAT:
		lua_pushnumber(L, text ? std::strtod(text, nullptr) : 0.0);
		break;
	case core_options::option_type::BOOLEAN:
		lua_pushboolean(L, text && std::strtol(text, nullptr, 10) != 0);
		break;
	default:
		if (text)
			lua_pushstring(L, text);
		else
			lua_pushnil(L);
		break;
	}
	return luabind::pushed{ 1 };
}

void set_option_value(lua_State *L, core_options::entry &entry, int idx)
{
	const int kind = lua_type(L, idx);
	if ((kind != LUA_TBOOLEAN) && (kind != LUA_TNUMBER) && (kind != LUA_TSTRING))
		throw luabind::error(luabind::NO_MATCHING_CALL);
	std::string text;
	bool serves = false;
	switch (entry.type())
	{
	case core_options::option_type::BOOLEAN:
		serves = kind == LUA_TBOOLEAN;
		if (serves)
			text = lua_toboolean(L, idx) ? '1' : '0';
		break;
	case core_options::option_type::FLOAT:
	case core_options::option_type::INTEGER:
		serves = (entry.type() == core_options::option_type::INTEGER) ? bool(lua_isinteger(L, idx)) : ((kind != LUA_TBOOLEAN) && lua_isnumber(L, idx));
		if (serves)
		{
			// The value as the script wrote it, read whole as the command line
			// is, before it is narrowed: 4294967299 would be stored as 3 and
			// "0x10" as 16, and a refusal would name a value never given.
			std::string const given = (kind == LUA_TSTRING) ? std::string(luabind::text_at(L, idx)) : luabind::shown_value(L, idx);
			bool const integer = entry.type() == core_options::option_type::INTEGER;
			std::string const refusal = integer
					? util::number_refusal<int>(given, entry.minimum() ? entry.minimum() : "", entry.maximum() ? entry.maximum() : "")
					: util::number_refusal<float>(given, entry.minimum() ? entry.minimum() : "", entry.maximum() ? entry.maximum() : "");
			if (!refusal.empty())
				throw options_error_exception("Error: option %s %s\n", entry.name(), refusal);
			text = integer ? util::string_format("%d", *util::whole_number<int>(given)) : util::string_format("%f", *util::whole_number<float>(given));
		}
		break;
	case core_options::option_type::STRING:
		serves = kind == LUA_TSTRING;
		// an option's text is a name or a path as often as not
		if (serves)
			text = checked_name(luabind::text_at(L, idx));
		break;
	default:
		break;
	}
	if (!serves)
		throw luabind::error("Cannot set option to wrong type");
	entry.set_value(std::move(text), SCRIPT_PRIORITY, false);
}

} // anonymous namespace

std::string checked_name(std::string_view name)
{
	if (name.find('\0') != std::string_view::npos)
		throw luabind::error("the name holds a NUL byte");
	return std::string(name);
}

namespace {

#if defined(__unix__)
// The descriptors the process holds, counted (the lowest free one says
// nothing: a pipe whose other end went to a child leaves a gap below the
// rest); -1 when they cannot be listed for another reason than that none
// is left to list them with.
int held_descriptors()
{
	DIR *const listing = ::opendir("/proc/self/fd");
	if (!listing)
		return (errno == EMFILE) || (errno == ENFILE) ? INT_MAX : -1;
	int held = 0;
	while (const dirent *const entry = ::readdir(listing))
		held += (entry->d_name[0] != '.') ? 1 : 0;
	::closedir(listing);
	// less the listing's own
	return held - 1;
}
#endif

} // anonymous namespace

bool descriptors_short()
{
#if defined(__unix__)
	rlimit limit;
	if ((getrlimit(RLIMIT_NOFILE, &limit) != 0) || (limit.rlim_cur == RLIM_INFINITY))
		return false;
	const int held = held_descriptors();
	if (held >= 0)
		return (held == INT_MAX) || (rlim_t(held) + KEPT_DESCRIPTORS >= limit.rlim_cur);
	// without the listing, the lowest free descriptor, which counts a gap as held
	const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
	if (probe < 0)
		return errno == EMFILE;
	::close(probe);
	return rlim_t(probe) + KEPT_DESCRIPTORS >= limit.rlim_cur;
#else
	return false;
#endif
}

bool collect_if_descriptors_short(lua_State *L)
{
	if (!descriptors_short())
		return false;
	collect(L, LUA_GCCOLLECT, 0);
	return descriptors_short();
}

int sql_open_check(lua_State *L)
{
	lua_pushboolean(L, collect_if_descriptors_short(L));
	return 1;
}

namespace {

// the name argument at idx of the io and os library functions below, as
// the library takes it, but never cut at a NUL
const char *host_name_at(lua_State *L, int idx)
{
	std::size_t length = 0;
	const char *const name = luaL_checklstring(L, idx, &length);
	if (std::strlen(name) != length)
		luaL_argerror(L, idx, "the name holds a NUL byte");
	return name;
}

// the library's answer to a file that cannot be opened for want of descriptors
int refuse_for_descriptors(lua_State *L, const char *name)
{
	errno = EMFILE;
	return luaL_fileresult(L, 0, name);
}

int close_stream(lua_State *L)
{
	luaL_Stream *const stream = static_cast<luaL_Stream *>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
	return luaL_fileresult(L, std::fclose(stream->f) == 0, nullptr);
}

// the mode texts the io library takes: r, w or a, then an optional +, then b
bool valid_mode(const char *mode)
{
	if (!*mode || !std::strchr("rwa", *mode++))
		return false;
	if (*mode == '+')
		++mode;
	return std::strspn(mode, "b") == std::strlen(mode);
}

// A file handle of the io library opened by the program's file layer, which
// never waits on a FIFO and refuses what is no regular file: 1 with the
// handle pushed, or the library's nil, message and number for a failure.
int push_stream(lua_State *L, const char *name, const char *mode)
{
	luaL_Stream *const stream = static_cast<luaL_Stream *>(lua_newuserdata(L, sizeof(luaL_Stream)));
	stream->f = nullptr;
	stream->closef = nullptr;
	luaL_setmetatable(L, LUA_FILEHANDLE);
	stream->f = osd_file::open_stream(name, mode);
	if (stream->f)
	{
		stream->closef = &close_stream;
		return 1;
	}
	const int reason = errno;
	lua_pushnil(L);
	lua_pushfstring(L, "%s: %s", name, osd_open_failure_reason(name, reason).c_str());
	lua_pushinteger(L, reason);
	return 3;
}

// io.open as the library has it, refusing a name holding NUL, and a script's
// open that would take the descriptors the program keeps
int l_io_open(lua_State *L)
{
	const char *const name = host_name_at(L, 1);
	const char *const mode = luaL_optstring(L, 2, "r");
	luaL_argcheck(L, valid_mode(mode), 2, "invalid mode");
	if (collect_if_descriptors_short(L))
		return refuse_for_descriptors(L, name);
	return push_stream(L, name, mode);
}

// the handle for a name given to io.lines, io.input or io.output, replacing
// the name at index 1; a failure is raised, as the library raises it
void open_named_stream(lua_State *L, const char *mode)
{
	const char *const name = host_name_at(L, 1);
	if (collect_if_descriptors_short(L))
		luaL_error(L, "%s: %s", name, std::strerror(EMFILE));
	if (push_stream(L, name, mode) != 1)
		luaL_error(L, "%s", lua_tostring(L, -2));
	lua_replace(L, 1);
}

// io.input and io.output: the library's own (upvalue 1), handed the file a
// name opens; upvalue 2 is the mode
int l_io_named(lua_State *L)
{
	if (lua_type(L, 1) == LUA_TSTRING)
		open_named_stream(L, lua_tostring(L, lua_upvalueindex(2)));
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
	return lua_gettop(L);
}

// the iterator io.lines gives for a name: the file's own lines (upvalue 2),
// closing the file (upvalue 1) once they end, as the library does
int l_lines_closing(lua_State *L)
{
	lua_settop(L, 0);
	lua_pushvalue(L, lua_upvalueindex(2));
	lua_call(L, 0, LUA_MULTRET);
	if (!lua_isnil(L, 1))
		return lua_gettop(L);
	luaL_Stream *const stream = static_cast<luaL_Stream *>(lua_touserdata(L, lua_upvalueindex(1)));
	if (stream->closef)
	{
		lua_getfield(L, lua_upvalueindex(1), "close");
		lua_pushvalue(L, lua_upvalueindex(1));
		lua_call(L, 1, 0);
	}
	return 1;
}

// io.lines: the library's own (upvalue 1) for the default input, else the
// lines of the file the name opens
int l_io_lines(lua_State *L)
{
	if (lua_isnoneornil(L, 1))
	{
		lua_pushvalue(L, lua_upvalueindex(1));
		lua_insert(L, 1);
		lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
		return lua_gettop(L);
	}
	open_named_stream(L, "r");
	const int args = lua_gettop(L);
	lua_getfield(L, 1, "lines");
	lua_insert(L, 1);
	lua_pushvalue(L, 2);
	lua_insert(L, 1);
	// the file, then its lines' iterator
	lua_call(L, args, 1);
	lua_pushcclosure(L, &l_lines_closing, 2);
	return 1;
}

//-------------------------------------------------
//  commands scripts run
//-------------------------------------------------

// set when the engine's state closes: what its scripts left running is
// given a moment to end by itself, then ended
std::atomic<bool> s_closing{ false };

// how long a command still running when the exit is asked for has to end
// after SIGTERM before it is killed, and how long a pipe's command has to
// end when the state closes
constexpr std::chrono::milliseconds CHILD_TERM_GRACE{ 200 };
constexpr std::chrono::milliseconds CHILD_CLOSE_GRACE{ 500 };

// The shell running a script's command, in a process group of its own so
// that the whole of it can be ended, with the signals as a new program has
// them; with child_fd (0 or 1) given, that one is pipe_fd. -1 with errno
// at the reason on failure.
pid_t spawn_shell(const char *command, int child_fd = -1, int pipe_fd = -1)
{
	posix_spawnattr_t attributes;
	posix_spawn_file_actions_t actions;
	if (int const failed = posix_spawnattr_init(&attributes))
	{
		errno = failed;
		return -1;
	}
	posix_spawn_file_actions_init(&actions);
	sigset_t defaults, none;
	sigemptyset(&defaults);
	for (const int number : { SIGPIPE, SIGINT, SIGQUIT, SIGTERM })
		sigaddset(&defaults, number);
	sigemptyset(&none);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setpgroup(&attributes, 0);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
	if (child_fd >= 0)
		posix_spawn_file_actions_adddup2(&actions, pipe_fd, child_fd);
	char sh[] = "sh", dash_c[] = "-c";
	char *const argv[] = { sh, dash_c, const_cast<char *>(command), nullptr };
	pid_t pid = -1;
	const int failed = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	if (failed)
	{
		errno = failed;
		return -1;
	}
	return pid;
}

// whether the child has ended; its wait status into status
bool reaped(pid_t pid, int &status)
{
	const pid_t got = ::waitpid(pid, &status, WNOHANG);
	if (got == pid)
		return true;
	if ((got < 0) && (errno == ECHILD))
	{
		status = -1;
		return true;
	}
	return false;
}

// SIGTERM to the command's process group, SIGKILL once the grace is over
int end_child(pid_t pid)
{
	int status = 0;
	::kill(-pid, SIGTERM);
	const auto deadline = std::chrono::steady_clock::now() + CHILD_TERM_GRACE;
	while (std::chrono::steady_clock::now() < deadline)
	{
		if (reaped(pid, status))
			return status;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	::kill(-pid, SIGKILL);
	while ((::waitpid(pid, &status, 0) < 0) && (errno == EINTR)) { }
	return status;
}

// Waits for the command, looking at must_end between short pauses (a wait
// the exit request cannot break): ended as end_child ends it once that
// holds. Its wait status; stopped tells whether it was ended.
template <typename F> int wait_child(pid_t pid, F &&must_end, bool &stopped)
{
	stopped = false;
	auto pause = std::chrono::microseconds(250);
	for (int status = 0; ; )
	{
		if (reaped(pid, status))
			return status;
		if (must_end())
		{
			stopped = true;
			return end_child(pid);
		}
		std::this_thread::sleep_for(pause);
		pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
	}
}

// whether a command a script in L runs must end now: the engine's state
// (upvalue or flag engine_state) is stopped as its scripts are, a script
// thread's state when the program is asked to exit
bool command_must_end(lua_State *L, bool engine_state)
{
	return engine_state ? (script_stop_reason(L) != nullptr) : osd_exit_requested();
}

void raise_if_stopped(lua_State *L, bool engine_state)
{
	const char *const why = engine_state ? script_stop_reason(L) : (osd_exit_requested() ? SCRIPT_ENDED : nullptr);
	if (why)
	{
		lua_pushstring(L, why);
		lua_error(L);
	}
}

// os.execute as the library has it, but the wait hears the stop, which
// ends the command; upvalue 1 tells whether this is the engine's state
int l_os_execute(lua_State *L)
{
	const char *const command = luaL_optstring(L, 1, nullptr);
	if (!command)
	{
		lua_pushboolean(L, ::access("/bin/sh", X_OK) == 0);
		return 1;
	}
	const bool engine_state = lua_toboolean(L, lua_upvalueindex(1));
	const pid_t pid = spawn_shell(command);
	if (pid < 0)
		return luaL_fileresult(L, 0, nullptr);
	bool stopped = false;
	const int status = wait_child(pid, [L, engine_state] { return command_must_end(L, engine_state); }, stopped);
	if (stopped)
		raise_if_stopped(L, engine_state);
	return luaL_execresult(L, status);
}

// a handle of io.popen: the io library's stream, and the command behind it
struct command_stream
{
	luaL_Stream stream;
	pid_t pid;
	bool engine_state;
};

int close_command_stream(lua_State *L)
{
	command_stream &pipe = *static_cast<command_stream *>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
	std::fclose(pipe.stream.f);
	const auto since = std::chrono::steady_clock::now();
	const bool engine_state = pipe.engine_state;
	bool stopped = false;
	const int status = wait_child(pipe.pid, [L, engine_state, since] {
			return command_must_end(L, engine_state) ||
					(s_closing.load() && (osd_exit_requested() || (std::chrono::steady_clock::now() - since >= CHILD_CLOSE_GRACE)));
		}, stopped);
	return luaL_execresult(L, status);
}

// io.popen as the library has it, the command's wait at close hearing the
// stop as os.execute's does, and refused the descriptors the program keeps
int l_io_popen(lua_State *L)
{
	const char *const command = luaL_checkstring(L, 1);
	const char *const mode = luaL_optstring(L, 2, "r");
	luaL_argcheck(L, ((mode[0] == 'r') || (mode[0] == 'w')) && !mode[1], 2, "invalid mode");
	if (collect_if_descriptors_short(L))
		return refuse_for_descriptors(L, command);
	command_stream &pipe = *static_cast<command_stream *>(lua_newuserdata(L, sizeof(command_stream)));
	pipe.stream.f = nullptr;
	pipe.stream.closef = nullptr;
	pipe.pid = -1;
	pipe.engine_state = lua_toboolean(L, lua_upvalueindex(1));
	luaL_setmetatable(L, LUA_FILEHANDLE);
	int ends[2];
	if (::pipe2(ends, O_CLOEXEC) != 0)
		return luaL_fileresult(L, 0, command);
	const bool reading = mode[0] == 'r';
	const int ours = reading ? ends[0] : ends[1], theirs = reading ? ends[1] : ends[0];
	pipe.pid = spawn_shell(command, reading ? STDOUT_FILENO : STDIN_FILENO, theirs);
	const int reason = errno;
	::close(theirs);
	if (pipe.pid < 0)
	{
		::close(ours);
		errno = reason;
		return luaL_fileresult(L, 0, command);
	}
	pipe.stream.f = ::fdopen(ours, mode);
	if (!pipe.stream.f)
	{
		const int failed = errno;
		::close(ours);
		bool stopped;
		wait_child(pipe.pid, [] { return true; }, stopped);
		errno = failed;
		return luaL_fileresult(L, 0, command);
	}
	pipe.stream.closef = &close_command_stream;
	return 1;
}

int l_os_remove(lua_State *L)
{
	const char *const name = host_name_at(L, 1);
	return luaL_fileresult(L, osd_file::remove(name) == osd_file::error::NONE, name);
}

int l_os_rename(lua_State *L)
{
	const char *const from = host_name_at(L, 1);
	const char *const to = host_name_at(L, 2);
	return luaL_fileresult(L, osd_file::rename(from, to) == osd_file::error::NONE, nullptr);
}

// an lfs function (upvalue 1) whose first one or two arguments (upvalue 2)
// are names: the library's own, after the names are checked; one that keeps
// a descriptor (upvalue 3) is refused the program's kept ones
int l_lfs_named(lua_State *L)
{
	const int names = int(lua_tointeger(L, lua_upvalueindex(2)));
	for (int i = 1; i <= names; ++i)
		host_name_at(L, i);
	// an iterator holds its folder open until it ends or is collected
	if (lua_toboolean(L, lua_upvalueindex(3)) && collect_if_descriptors_short(L))
		return luaL_error(L, "cannot open %s: %s", lua_tostring(L, 1), std::strerror(EMFILE));
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
	return lua_gettop(L);
}

//-------------------------------------------------
//  the ground scripts stand on
//-------------------------------------------------

// the working folder the program started in, and whether a script moved
// away from it since the last call into scripts ended
std::string s_start_folder;
std::atomic<bool> s_moved{ false };

// lfs.chdir: the library's own, the move noted
int l_lfs_chdir(lua_State *L)
{
	const int results = l_lfs_named(L);
	s_moved.store(true);
	return results;
}

// the folder temporary files go in: TMPDIR's, as the host's own tools take it
std::string temporary_folder()
{
	const char *const folder = std::getenv("TMPDIR");
	return (folder && *folder) ? std::string(folder) : std::string("/tmp");
}

// os.tmpname: a new empty file's name in the temporary folder
int l_os_tmpname(lua_State *L)
{
	std::string name = temporary_folder() + "/lua_XXXXXX";
	const int made = ::mkstemp(name.data());
	if (made < 0)
		return luaL_error(L, "unable to generate a unique filename");
	::close(made);
	lua_pushlstring(L, name.data(), name.size());
	return 1;
}

// io.tmpfile: a file of no name in the temporary folder, gone when closed,
// unless it would take the descriptors the program keeps
int l_io_tmpfile(lua_State *L)
{
	if (collect_if_descriptors_short(L))
		return refuse_for_descriptors(L, nullptr);
	luaL_Stream *const stream = static_cast<luaL_Stream *>(lua_newuserdata(L, sizeof(luaL_Stream)));
	stream->f = nullptr;
	stream->closef = nullptr;
	luaL_setmetatable(L, LUA_FILEHANDLE);
	const std::string folder = temporary_folder();
	int made = -1;
#if defined(O_TMPFILE)
	made = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
	if (made < 0)
	{
		// a file system without unnamed files: a named one, its name removed at once
		std::string name = folder + "/lua_XXXXXX";
		made = ::mkostemp(name.data(), O_CLOEXEC);
		if (made >= 0)
			::unlink(name.c_str());
	}
	if (made < 0)
		return luaL_fileresult(L, 0, nullptr);
	stream->f = ::fdopen(made, "w+b");
	if (!stream->f)
	{
		const int reason = errno;
		::close(made);
		errno = reason;
		return luaL_fileresult(L, 0, nullptr);
	}
	stream->closef = &close_stream;
	return 1;
}

// the lfs functions that take names, checked
void patch_lfs(lua_State *L, int module)
{
	static const struct { const char *name; int names; } s_named[] = {
		{ "attributes", 1 }, { "chdir", 1 }, { "dir", 1 }, { "link", 2 }, { "lock_dir", 1 },
		{ "mkdir", 1 }, { "rmdir", 1 }, { "symlinkattributes", 1 }, { "touch", 1 } };
	for (const auto &function : s_named)
	{
		if (lua_getfield(L, module, function.name) != LUA_TFUNCTION)
		{
			lua_pop(L, 1);
			continue;
		}
		lua_pushinteger(L, function.names);
		lua_pushboolean(L, !std::strcmp(function.name, "dir"));
		lua_pushcclosure(L, !std::strcmp(function.name, "chdir") ? &l_lfs_chdir : &l_lfs_named, 3);
		lua_setfield(L, module, function.name);
	}
}

// a module's preload (upvalue 1), its table handed to the patch (upvalue 2)
int l_open_patched(lua_State *L)
{
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, 1);
	if (lua_istable(L, -1))
		reinterpret_cast<preload_patch>(lua_touserdata(L, lua_upvalueindex(2)))(L, lua_gettop(L));
	return 1;
}

} // anonymous namespace

void bound_host_files(lua_State *L, bool engine_state)
{
	lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
	if (lua_getfield(L, -1, LUA_IOLIBNAME) == LUA_TTABLE)
	{
		lua_pushcfunction(L, &l_io_open);
		lua_setfield(L, -2, "open");
		lua_getfield(L, -1, "lines");
		lua_pushcclosure(L, &l_io_lines, 1);
		lua_setfield(L, -2, "lines");
		for (const auto &[name, mode] : { std::pair{ "input", "r" }, std::pair{ "output", "w" } })
		{
			lua_getfield(L, -1, name);
			lua_pushstring(L, mode);
			lua_pushcclosure(L, &l_io_named, 2);
			lua_setfield(L, -2, name);
		}
		lua_pushcfunction(L, &l_io_tmpfile);
		lua_setfield(L, -2, "tmpfile");
		lua_pushboolean(L, engine_state);
		lua_pushcclosure(L, &l_io_popen, 1);
		lua_setfield(L, -2, "popen");
	}
	lua_pop(L, 1);
	if (lua_getfield(L, -1, LUA_OSLIBNAME) == LUA_TTABLE)
	{
		lua_pushcfunction(L, &l_os_remove);
		lua_setfield(L, -2, "remove");
		lua_pushcfunction(L, &l_os_rename);
		lua_setfield(L, -2, "rename");
		lua_pushboolean(L, engine_state);
		lua_pushcclosure(L, &l_os_execute, 1);
		lua_setfield(L, -2, "execute");
		lua_pushcfunction(L, &l_os_tmpname);
		lua_setfield(L, -2, "tmpname");
	}
	lua_pop(L, 2);
	patch_preload(L, "lfs", &patch_lfs);
}

void remember_start_folder()
{
	std::string folder(4096, '\0');
	while (!::getcwd(folder.data(), folder.size()))
	{
		if ((errno != ERANGE) || (folder.size() >= (std::size_t(1) << 20)))
			return;
		folder.resize(folder.size() * 2);
	}
	folder.resize(std::strlen(folder.c_str()));
	s_start_folder = std::move(folder);
}

void return_to_start_folder()
{
	if (s_moved.exchange(false) && !s_start_folder.empty() && (::chdir(s_start_folder.c_str()) != 0))
		osd_printf_error("Could not return to the folder %s a script moved away from: %s\n", s_start_folder, std::strerror(errno));
}

void end_commands_at_close()
{
	s_closing.store(true);
}

void patch_preload(lua_State *L, const char *name, preload_patch patch)
{
	lua_getfield(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
	if (lua_getfield(L, -1, name) == LUA_TFUNCTION)
	{
		lua_pushlightuserdata(L, reinterpret_cast<void *>(patch));
		lua_pushcclosure(L, &l_open_patched, 2);
		lua_setfield(L, -2, name);
		lua_pop(L, 1);
		return;
	}
	lua_pop(L, 2);
}

void push_file_error(lua_State *L, int error)
{
	static const char *const s_names[] = { "failure", "out_of_memory", "not_found", "access_denied", "already_open", "too_many_files", "invalid_data", "invalid_access" };
	if (!error)
		lua_pushnil(L);
	else if ((error > 0) && (error <= int(std::size(s_names))))
		lua_pushstring(L, s_names[error - 1]);
	else
		lua_pushstring(L, "unknown_error");
}

void register_file(lua_State *L, int emu)
{
	emu = lua_absindex(L, emu);
	{
		luabind::usertype<emu_file>(L, "file", emu)
			.method("read", [] (emu_file &file, lua_State *L, lua_Integer count) { return read_file(file, L, count); })
			.method("write", [] (emu_file &file, std::string_view data) { return file.write(data.data(), u32(data.size())); })
			.method("open", [] (emu_file &file, lua_State *L, std::string_view name) {
				const std::string path = checked_name(name);
				// a file only read is one a user keeps: what is no file by the name is said
				const bool read_only = (file.openflags() & (OPEN_FLAG_READ | OPEN_FLAG_WRITE)) == OPEN_FLAG_READ;
				return open_counted(L, [&file, &path, read_only] { return read_only ? open_user_file_result(file, path) : file.open(path); });
			})
			.method("open_next", [] (emu_file &file, lua_State *L) {
				return open_counted(L, [&file] { return file.open_next(); });
			})
			.method("seek", luabind::overload(
					[] (emu_file &file) { return file.tell(); },
					[] (emu_file &file, lua_State *L, lua_Integer offset, lua_Integer origin) {
						const int whence = (origin == 1) ? SEEK_CUR : (origin == 2) ? SEEK_END : SEEK_SET;
						return seek_file(file, L, offset, whence);
					},
					[] (emu_file &file, lua_State *L, std::string_view origin) { return seek_named(file, L, origin, 0); },
					[] (emu_file &file, lua_State *L, std::string_view origin, lua_Integer offset) { return seek_named(file, L, origin, offset); }))
			.method("size", [] (emu_file &file) { return file.size(); })
			.method("filename", [] (emu_file &file) { return file.filename(); })
			.method("fullpath", [] (emu_file &file) { return file.fullpath(); });
	}
	// making a file: the type table called, or its "new"
	lua_getfield(L, emu, "file");
	const int type = lua_gettop(L);
	lua_pushvalue(L, type);
	lua_pushcclosure(L, &l_make_file, 1);
	lua_setfield(L, type, "new");
	lua_newtable(L);
	lua_pushvalue(L, type);
	lua_pushcclosure(L, &l_make_file, 1);
	lua_setfield(L, -2, "__call");
	lua_setmetatable(L, type);
	lua_pop(L, 1);
}

void register_options(lua_State *L)
{
	// the UI's options are made again for every machine, and the entries of
	// any options may go with the system they were made for
	luabind::usertype<core_options>(L, "core_options")
		.transient()
		.method("help", &core_options::output_help)
		.method("command", &core_options::command)
		.property("entries", [] (core_options &options, lua_State *L) { return push_entries(L, options); });

	using entry = option_entry_ref;
	luabind::usertype<entry>(L, "core_options_entry")
		.transient()
		.method("value", luabind::overload(
				[] (entry &e, lua_State *L) { return option_value(L, *live_entry(e)); },
				[] (entry &e, lua_State *L, luabind::stack_index value) { set_option_value(L, *live_entry(e), value.index); }))
		.method("description", [] (entry &e) { return live_entry(e)->description(); })
		.method("default_value", [] (entry &e) { return live_entry(e)->default_value(); })
		.method("minimum", [] (entry &e) { return live_entry(e)->minimum(); })
		.method("maximum", [] (entry &e) { return live_entry(e)->maximum(); })
		.method("has_range", [] (entry &e) { return live_entry(e)->has_range(); });

	luabind::usertype<parameters_manager>(L, "parameters")
		.transient()
		.method("add", [] (parameters_manager &parameters, std::string_view tag, std::string_view value) { parameters.add(std::string(tag), std::string(value)); })
		.method("lookup", [] (parameters_manager &parameters, std::string_view tag) { return parameters.lookup(std::string(tag)); });
}

} // namespace luaengine_bind
