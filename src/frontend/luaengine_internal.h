// What the binding units of the scripting engine share: the address-space
// handle and the registration of each group of object types.
#ifndef VEXO_FRONTEND_LUAENGINE_INTERNAL_H
#define VEXO_FRONTEND_LUAENGINE_INTERNAL_H

#include "luaengine.h"

#include "attotime.h"
#include "input/inputcode.h"
#include "input/inputtype.h"
#include "memory/emumem.h"

#include <lua.hpp>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class address_space;
class device_memory_interface;

// A script's view of one address space: the bus every access goes through
// and the memory mix-in of its device, which translates logical addresses.
struct lua_engine::addr_space
{
	addr_space(address_space &s, device_memory_interface &d) : space(s), dev(d) { }

	template <typename T> T mem_read(offs_t address);
	template <typename T> void mem_write(offs_t address, T value);
	template <typename T> T log_mem_read(offs_t address);
	template <typename T> void log_mem_write(offs_t address, T value);
	template <typename T> T direct_mem_read(offs_t address);
	template <typename T> void direct_mem_write(offs_t address, T value);

	address_space &space;
	device_memory_interface &dev;
};

// Every allocation of the state is counted; one that would take what it
// holds past the ceiling fails, as the host's running out would.
struct lua_engine::memory_account
{
	std::size_t used = 0;
	std::size_t ceiling = ~std::size_t(0);
	// set when the ceiling refused an allocation
	bool refused = false;
	// Held for the host until it first runs out in an allocation of the
	// state: then given back, so that the machine can end with its files
	// written, and the state holds at most a little more from then on.
	void *host_reserve = nullptr;
	std::size_t host_ceiling = ~std::size_t(0);

	memory_account();
	~memory_account();
	memory_account(const memory_account &) = delete;
	memory_account &operator=(const memory_account &) = delete;

	static void *allocate(void *account, void *block, std::size_t old_size, std::size_t new_size) noexcept;
};

struct lua_engine::wait_queue
{
	struct entry
	{
		attotime due;
		u64 order;
		// the registry reference that keeps the coroutine
		int ref;
		lua_State *thread;
	};
	// the heap's front is the first due; equal times in the order waited
	static bool later(const entry &a, const entry &b) { return (a.due != b.due) ? (a.due > b.due) : (a.order > b.order); }

	std::vector<entry> heap;
	// each coroutine still in the wait it made, with that wait's order: a
	// coroutine resumed by other means is in none, so the timer of a wait
	// it left does not resume it
	std::unordered_map<lua_State *, u64> waiting;
	// the expiries of the timers armed and not fired, which fire in order
	std::multiset<attotime> armed;
	u64 next_order = 0;
};

namespace luaengine_bind {

// what a script that was running when the program was asked to exit is
// stopped with
constexpr char SCRIPT_ENDED[] = "the script was stopped: the program is exiting";

inline lua_engine::memory_account &memory_of(lua_State *L)
{
	void *account = nullptr;
	lua_getallocf(L, &account);
	return *static_cast<lua_engine::memory_account *>(account);
}

// the engine that owns the state
inline lua_engine &engine_of(lua_State *L) { return **static_cast<lua_engine **>(lua_getextraspace(L)); }

// "manager", "machine", "game_driver"
void register_machine(lua_State *L);
// "device", "dev_space", "image", "output"
void register_devices(lua_State *L);
// "addr_space", "memory", "region", "share"
void register_memory(lua_State *L);
// "core_options", "core_options_entry", "parameters"; "file" goes into the
// table at emu
void register_options(lua_State *L);
void register_file(lua_State *L, int emu);
// "thread" and "item", into the table at emu
void register_threads(lua_State *L, int emu);
void register_items(lua_State *L, int emu);
// "debugger", "text_buffer", "device_debug"
void register_debugger(lua_State *L);
// "ioport", "natkeyboard", "ioport_port", "ioport_field", "ioport_field_live",
// "input", "input_class", "input_device", "input_device_item", "uiinput"
void register_input(lua_State *L);
// "video", "sound", "target", "render_container", "render", "screen_dev", "ui"
void register_video(lua_State *L);

// the sequence of a field that a kind text picks: "increment", "decrement",
// else the standard one; and the poller's item class a text picks
input_seq_type seq_kind(std::string_view text);
input_item_class item_class(std::string_view text);

// the running machine; a Lua error without one
running_machine &machine_of(lua_State *L);

// the open flags of a mode text: its first three characters, r read,
// w write, c create, anything else nothing
u32 file_mode_flags(std::string_view mode);

// pushes the layout sandbox's read-only view of the running machine's
// outputs: "get_value" and "get_indexed_value", 0 without a machine
void push_sandbox_outputs(lua_State *L);
// its read-only view of the ports, "read" (a port's value by tag), and of
// the screens, "size" (a screen's visible width and height by tag); 0
// without a machine or without such a port or screen
void push_sandbox_ports(lua_State *L);
void push_sandbox_screens(lua_State *L);

// emu.time: the current machine's emulated time in seconds
int emu_time(lua_State *L);
// the module "sandbox": run(text, name) runs a layout script's text bounded
int open_sandbox(lua_State *L);

// The one stop every script hears. Why the script running in L must stop
// now, or null while it may go on: a layout script's bounds ran out, or the
// program was asked to exit while the script ran. C code that loops for a
// script asks every so often and, given a reason, raises it as the Lua
// error (lua_pushstring, lua_error). Once a script must stop, xpcall runs
// no message handler and the hooks raise the stop again at once, so no
// handler or protected call keeps the script going.
const char *script_stop_reason(lua_State *L);
// A script error as it is printed: its first few kilobytes, with the
// number of bytes cut after them. Pushes the text of the string at idx so cut.
constexpr std::size_t SCRIPT_ERROR_TEXT_BYTES = 4096;
void push_cut_text(lua_State *L, int idx);
// work done inside a library call for the running script, in steps (about
// an instruction's worth each); raises the stop when there is one
void charge_work(lua_State *L, long work);

// The processor-time alarm: while held, every hundredth of a second of the
// main thread's processor time sets the hook of the Lua thread that runs,
// at a count of one, so that a stop is heard at the next instruction even
// when every instruction is a long library call. What the ring sets, and
// with exit_only only once the program was asked to exit.
struct alarm_aim
{
	lua_Hook hook;
	int mask;
	bool exit_only;
};
// what a hold found, given back when it ends; ringing says whether the
// alarm rings at all (it needs a processor-time timer of the host)
struct alarm_hold
{
	const alarm_aim *aim;
	lua_State *running;
	bool was_started;
	bool ringing = false;
};
alarm_hold take_alarm(lua_State *L, const alarm_aim &aim);
void give_back_alarm(const alarm_hold &held);
// whether it rang since the last ask
bool alarm_rang();
// While held (by the outermost call into a script that began before the
// exit was asked for), the exit request wakes the scripts' thread out of a
// host call it waits in, a read of a pipe or of the terminal among them:
// the call fails with EINTR and the stop is heard at the next instruction.
void hold_exit_wake();
void release_exit_wake();
// the Lua thread that runs from now on; returns the one before
lua_State *run_on(lua_State *L);
// the coroutine library's resume and wrap, which note the thread they run
void note_coroutines(lua_State *L);
// the preloaded zlib's streams take a long input a piece at a time
void zlib_in_pieces(lua_State *L);

// Prints the error value at the top as a failure of where and pops it; a
// value that is neither a string nor a number prints as empty text.
void print_script_error(lua_State *L, const char *where);

// sets string.rep in the table at library to one that charges its work
void set_counted_rep(lua_State *L, int library);

// lsqlite3's stop check: the error a script's SQL stops with once the
// script would be stopped (the layout sandbox's bounds, the exit request)
int sql_stop_check(lua_State *L);

// the first argument of a sandbox function called with a dot or a colon
inline int sandbox_first(lua_State *L) { return lua_istable(L, 1) ? 2 : 1; }

// A file, folder or state name as a script gives it: a Lua string may hold
// a NUL byte, which would cut the name the host sees (a check of its
// extension would pass on a name that opens another file), so such a name
// is refused with a Lua error.
std::string checked_name(std::string_view name);

// the file layer's error as scripts see it: nil for none, else its name
void push_file_error(lua_State *L, int error);

// The descriptors the program keeps for its own files (the settings, the
// NVRAM and the snapshot it saves at exit), which scripts' files may not
// take. Whether the descriptors held leave no more than them free, and, after
// a full collection of what scripts dropped when so, whether they still do.
constexpr unsigned KEPT_DESCRIPTORS = 32;
bool descriptors_short();
bool collect_if_descriptors_short(lua_State *L);
// lsqlite3's open check: the same, as a boolean
int sql_open_check(lua_State *L);
// io.open, io.lines, io.input, io.output, io.tmpfile, io.popen, os.remove,
// os.rename, os.tmpname and the lfs functions that take names as the libraries have
// them, but refusing a name holding NUL and, for what keeps a descriptor
// (the io files and pipes, lfs.dir's iterators), the program's kept ones;
// os.execute and io.popen run their command in a process group of its own
// and wait for it hearing the stop (the engine's, or for a script thread's
// state, engine_state false, the exit request), which ends the command;
// os.tmpname and io.tmpfile make their files in TMPDIR's folder
void bound_host_files(lua_State *L, bool engine_state);
// from now on a command whose pipe is closed has a moment to end, then is
// ended: the engine's state is closing
void end_commands_at_close();
// The program's own folders are where they were at start: the working
// folder is noted when the engine is made, and when a call into scripts
// ends, one that moved away from it (lfs.chdir) goes back to it.
void remember_start_folder();
void return_to_start_folder();
// has the preload of the module open it as before, then hand its table (at
// the index given) to patch; nothing without such a preload
using preload_patch = void (*)(lua_State *L, int module);
void patch_preload(lua_State *L, const char *name, preload_patch patch);

} // namespace luaengine_bind

// Brackets each call the engine makes into Lua: the outermost notes whether
// the exit was asked for before it began and holds the alarm.
class lua_engine::script_scope
{
public:
	explicit script_scope(lua_engine &engine);
	~script_scope();
	script_scope(const script_scope &) = delete;
	script_scope &operator=(const script_scope &) = delete;

private:
	lua_engine &m_engine;
	luaengine_bind::alarm_hold m_alarm{};
};

#endif // VEXO_FRONTEND_LUAENGINE_INTERNAL_H
