// The debugger as scripts drive it: console commands, the console and the
// error log line by line, the focused CPU, the execution state, stepping and
// the break- and watchpoints of a CPU.
#include "luaengine_internal.h"

#include "debug/debugcmd.h"
#include "debug/debugcon.h"
#include "debug/debugcpu.h"
#include "debug/debugger.h"
#include "debug/express.h"
#include "debug/textbuf.h"
#include "device/device.h"
#include "machine/machine.h"
#include "memory/emumem.h"

#include "luabind.h"
#include "strformat.h"

#include <limits>
#include <string>
#include <string_view>

namespace luaengine_bind {

namespace {

// a text buffer as scripts see it: a copy that only points at the buffer
struct wrap_textbuf
{
	explicit wrap_textbuf(text_buffer *b) : buffer(b) { }
	text_buffer *buffer;
};

text_buffer *buffer_at(lua_State *L)
{
	wrap_textbuf *const wrap = luabind::to_object<wrap_textbuf>(L, 1);
	return wrap ? wrap->buffer : nullptr;
}

// the lines completed since the buffer began, the dropped ones included:
// the open last line is not counted
int l_textbuf_length(lua_State *L)
{
	text_buffer *const buffer = buffer_at(L);
	if (!buffer)
		return luabind::raise(L, luabind::SELF_IS_WRONG);
	const lua_Integer held = text_buffer_num_lines(buffer);
	lua_pushinteger(L, held + lua_Integer(text_buffer_line_index_to_seqnum(buffer, 0)) - 1);
	return 1;
}

// line i is the one of sequence number i - 1; nil once it has gone, and for
// keys that are not line numbers
int l_textbuf_index(lua_State *L)
{
	text_buffer *const buffer = buffer_at(L);
	int is_integer = 0;
	const lua_Integer index = lua_tointegerx(L, 2, &is_integer);
	const char *const line = (buffer && is_integer && (index >= 1) && (index <= lua_Integer(0xffffffffU)))
			? text_buffer_get_seqnum_line(buffer, u32(index - 1)) : nullptr;
	if (line)
		lua_pushstring(L, line);
	else
		lua_pushnil(L);
	return 1;
}

int l_ignore(lua_State *)
{
	return 0;
}

luabind::pushed push_textbuf(lua_State *L, text_buffer *buffer)
{
	luabind::push_new<wrap_textbuf>(L, buffer);
	return luabind::pushed{ 1 };
}

const char *execution_state(debugger_manager &debugger)
{
	return debugger.cpu().execution_stopped() ? "stop" : "run";
}

void set_execution_state(debugger_manager &debugger, lua_State *L, luabind::stack_index value)
{
	const int type = lua_type(L, value.index);
	const char *const text = ((type == LUA_TSTRING) || (type == LUA_TNUMBER)) ? lua_tostring(L, value.index) : "";
	if (std::string_view(text) == "stop")
		debugger.cpu().stop_execution();
	else
		debugger.cpu().resume_execution();
}

// Runs one of the console's checks of a command's values: a refusal is a
// Lua error in the words the console would have printed.
template <typename Check>
void console_check(debugger_manager &debugger, Check &&check)
{
	std::string reason;
	bool passed;
	{
		debugger_console::capture const capture(debugger.console(), reason);
		passed = check(debugger.commands());
	}
	if (passed)
		return;
	while (!reason.empty() && (reason.back() == '\n'))
		reason.pop_back();
	throw luabind::error(reason);
}

debugger_manager &debugger_of(device_debug &debug)
{
	return *debug.device().machine().debugger();
}

// what a value reads as where the console would have had it typed
std::string value_text(lua_State *L, int idx)
{
	switch (lua_type(L, idx))
	{
	case LUA_TSTRING:
		return std::string(luabind::text_at(L, idx));
	case LUA_TNUMBER:
	{
		lua_pushvalue(L, idx);
		std::string text(lua_tostring(L, -1));
		lua_pop(L, 1);
		return text;
	}
	case LUA_TBOOLEAN:
		return lua_toboolean(L, idx) ? "true" : "false";
	case LUA_TNONE:
		return "nil";
	default:
		return luaL_typename(L, idx);
	}
}

// A script's number, whole before it is narrowed: a string keeps Lua's
// reading of its digits, and a fraction, NaN, an infinity or a value that
// is no number is refused as the console refuses its text.
lua_Integer whole_number(debugger_manager &debugger, lua_State *L, int idx)
{
	int is_integer = 0;
	const lua_Integer value = lua_tointegerx(L, idx, &is_integer);
	if (!is_integer)
	{
		const std::string text = value_text(L, idx);
		console_check(debugger, [&text] (debugger_commands &commands) { commands.refuse_number(text); return false; });
	}
	return value;
}

// an address of the device's program space, 0 when none is given
offs_t program_address(device_debug &debug, lua_State *L, int idx)
{
	if (lua_isnoneornil(L, idx))
		return 0;
	debugger_manager &debugger = debugger_of(debug);
	const lua_Integer address = whole_number(debugger, L, idx);
	console_check(debugger, [&debug, address] (debugger_commands &commands) { return commands.program_address_fits(debugger_commands::number_text(address), debug.device(), u64(address)); });
	return offs_t(address);
}

// an optional text argument: null when nil or missing
const char *optional_text(lua_State *L, int idx)
{
	if (lua_isnoneornil(L, idx))
		return nullptr;
	return luabind::text_at(L, idx).data();
}

// A condition as the console's commands take it, parsed over the device's
// symbols and refused when it could not be evaluated; empty for none. The
// console's command reads an empty condition as none as well. A whole
// number is the condition of its value, where its digits would be read as
// hexadecimal.
std::string checked_condition(device_debug &debug, lua_State *L, int idx)
{
	if (lua_isnoneornil(L, idx))
		return std::string();
	std::string text = value_text(L, idx);
	int is_integer = 0;
	const lua_Integer value = (lua_type(L, idx) == LUA_TNUMBER) ? lua_tointegerx(L, idx, &is_integer) : 0;
	if (is_integer)
		text = (value < 0) ? util::string_format("-#%u", u64(0) - u64(value)) : util::string_format("#%u", u64(value));
	parsed_expression condition(debug.symtable(), nullptr, 16);
	console_check(debugger_of(debug), [&] (debugger_commands &commands) { return commands.debug_command_parameter_expression(text, condition); });
	return condition.is_empty() ? std::string() : text;
}

const char *text_or_null(const std::string &text)
{
	return text.empty() ? nullptr : text.c_str();
}

void checked_action(device_debug &debug, const char *text)
{
	console_check(debugger_of(debug), [text] (debugger_commands &commands) { return commands.debug_command_parameter_command(text); });
}

// A count given as a Lua integer; a whole number of another kind (3.0, "3")
// and none step once
void step(device_debug &debug, lua_State *L)
{
	lua_Integer count = 1;
	if (lua_isinteger(L, 2))
	{
		count = lua_tointeger(L, 2);
		console_check(debugger_of(debug), [count] (debugger_commands &commands) { return commands.step_count_fits(debugger_commands::number_text(count), u64(count)); });
	}
	else if (!lua_isnoneornil(L, 2))
		whole_number(debugger_of(debug), L, 2);
	debug.single_step(int(count));
}

void go(device_debug &debug, lua_State *L)
{
	debug.go(program_address(debug, L, 2));
}

int breakpoint_set(device_debug &debug, lua_State *L)
{
	const offs_t address = program_address(debug, L, 2);
	const std::string condition = checked_condition(debug, L, 3);
	const char *const action = optional_text(L, 4);
	checked_action(debug, action);
	return debug.breakpoint_set(address, text_or_null(condition), action);
}

// A point's number as the console's clearing commands take it: one past
// their range would be cut onto another point's.
bool clear_point(device_debug &debug, lua_State *L, bool (device_debug::*clear)(int))
{
	debugger_manager &debugger = debugger_of(debug);
	const lua_Integer number = whole_number(debugger, L, 2);
	console_check(debugger, [number] (debugger_commands &commands) { return commands.number_in_range(debugger_commands::number_text(number), u64(number), 0, std::numeric_limits<s32>::max()); });
	return (debug.*clear)(int(number));
}

// "w" writes; "rw" and "wr" both; every other text reads
read_or_write watch_type(std::string_view text)
{
	if (text == "w")
		return read_or_write::WRITE;
	if ((text == "rw") || (text == "wr"))
		return read_or_write::READWRITE;
	return read_or_write::READ;
}

const char *watch_type_name(read_or_write type)
{
	switch (type)
	{
	case read_or_write::READ: return "r";
	case read_or_write::WRITE: return "w";
	case read_or_write::READWRITE: return "rw";
	default: return "";
	}
}

// The address, of 32 bits, is masked to the space, as the point stores it;
// the length is taken whole, and the range must end inside the space.
int watchpoint_set(device_debug &debug, lua_State *L, lua_engine::addr_space &space, std::string_view type)
{
	debugger_manager &debugger = debugger_of(debug);
	const lua_Integer given = lua_isnoneornil(L, 4) ? 0 : whole_number(debugger, L, 4);
	console_check(debugger, [given] (debugger_commands &commands) { return commands.number_in_range(debugger_commands::number_text(given), u64(given), 0, std::numeric_limits<u32>::max()); });
	const offs_t address = offs_t(given) & space.space.logaddrmask();
	const lua_Integer length = lua_isnoneornil(L, 5) ? 0 : whole_number(debugger, L, 5);
	console_check(debugger, [&] (debugger_commands &commands) { return commands.range_fits(debugger_commands::number_text(length), address, u64(length), space.space); });
	const std::string condition = checked_condition(debug, L, 6);
	const char *const action = optional_text(L, 7);
	checked_action(debug, action);
	return debug.watchpoint_set(space.space, watch_type(type), address, offs_t(length), text_or_null(condition), action);
}

// the focus goes only to a device the debugger can stop in
void set_visible_cpu(debugger_manager &debugger, device_t &device)
{
	console_check(debugger, [&device] (debugger_commands &commands) { return commands.validate_executing_device(device); });
	debugger.cpu().set_visible_cpu(&device);
}

void set_text_field(lua_State *L, const char *name, const char *text)
{
	lua_pushstring(L, text ? text : "");
	lua_setfield(L, -2, name);
}

luabind::pushed breakpoint_list(device_debug &debug, lua_State *L)
{
	lua_newtable(L);
	for (const device_debug::breakpoint *bp = debug.breakpoint_first(); bp; bp = bp->next())
	{
		lua_createtable(L, 0, 4);
		lua_pushboolean(L, bp->enabled());
		lua_setfield(L, -2, "enabled");
		lua_pushinteger(L, u32(bp->address()));
		lua_setfield(L, -2, "address");
		set_text_field(L, "condition", bp->condition());
		set_text_field(L, "action", bp->action().c_str());
		lua_rawseti(L, -2, bp->index());
	}
	return luabind::pushed{ 1 };
}

// a space past the device's watchpoint lists has none
luabind::pushed watchpoint_list(device_debug &debug, lua_State *L, lua_engine::addr_space &space)
{
	lua_newtable(L);
	const int number = space.space.spacenum();
	if ((number < 0) || (number >= debug.watchpoint_space_count()))
		return luabind::pushed{ 1 };
	for (const auto &wp : debug.watchpoint_vector(number))
	{
		lua_createtable(L, 0, 6);
		lua_pushboolean(L, wp->enabled());
		lua_setfield(L, -2, "enabled");
		lua_pushinteger(L, u32(wp->address()));
		lua_setfield(L, -2, "address");
		// to the end the console shows: a watch of the whole space is 2^32 long
		lua_pushinteger(L, lua_Integer(offs_t(wp->address() + wp->length() - 1)) - lua_Integer(wp->address()) + 1);
		lua_setfield(L, -2, "length");
		set_text_field(L, "type", watch_type_name(wp->type()));
		set_text_field(L, "condition", wp->condition());
		set_text_field(L, "action", wp->action().c_str());
		lua_rawseti(L, -2, wp->index());
	}
	return luabind::pushed{ 1 };
}

} // anonymous namespace

void register_debugger(lua_State *L)
{
	luabind::usertype<debugger_manager>(L, "debugger")
		.transient()
		.method("command", [] (debugger_manager &debugger, std::string_view line) { debugger.console().execute_command(std::string(line), false); })
		.property("consolelog", [] (debugger_manager &debugger, lua_State *L) { return push_textbuf(L, debugger.console().get_console_textbuf()); })
		.property("errorlog", [] (debugger_manager &debugger, lua_State *L) { return push_textbuf(L, debugger.console().get_errorlog_textbuf()); })
		.property("visible_cpu", [] (debugger_manager &debugger) { return debugger.cpu().visible_cpu(); },
				&set_visible_cpu)
		.property("execution_state", &execution_state, &set_execution_state);

	{
		luabind::usertype<wrap_textbuf> textbuf(L, "text_buffer");
		textbuf.transient();
	}
	// lines by number, writes ignored, and no metatable to be had
	lua_rawgetp(L, LUA_REGISTRYINDEX, luabind::key_of<wrap_textbuf>());
	lua_pushcfunction(L, &l_textbuf_index);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, &l_ignore);
	lua_setfield(L, -2, "__newindex");
	lua_pushcfunction(L, &l_textbuf_length);
	lua_setfield(L, -2, "__len");
	lua_pushcfunction(L, &l_ignore);
	lua_setfield(L, -2, "__metatable");
	lua_pop(L, 1);

	luabind::usertype<device_debug>(L, "device_debug")
		.transient()
		.method("step", &step)
		.method("go", &go)
		.method("bpset", &breakpoint_set)
		.method("bpclr", [] (device_debug &debug, lua_State *L) { return clear_point(debug, L, &device_debug::breakpoint_clear); })
		.method("bplist", &breakpoint_list)
		.method("wpset", &watchpoint_set)
		.method("wpclr", [] (device_debug &debug, lua_State *L) { return clear_point(debug, L, &device_debug::watchpoint_clear); })
		.method("wplist", &watchpoint_list);
}

} // namespace luaengine_bind
