// The process's one Lua 5.3 state: the boot script, the autoboot script and
// every function scripts hand back run in it. It holds the callback lists
// the machine, video, sound and menus call, the "emu" table, the object
// types of the scripting interface and the layout sandbox.
#ifndef VEXO_FRONTEND_LUAENGINE_H
#define VEXO_FRONTEND_LUAENGINE_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct lua_State;
class running_machine;
class input_sequence_poller;
class memory_region;
class memory_share;

namespace luabind { class state_view; }

class lua_engine
{
public:
	// a script's view of an address space, a save-state item and a script
	// thread's shared context; their bindings come with those parts
	struct addr_space;
	struct save_item;
	struct context;
	// what the state's allocations hold, and the ceiling a sandboxed run
	// puts on them
	struct memory_account;

	// a region's or a share's value of the type at a byte offset, made of
	// the bytes that lie inside it; writes store only those bytes
	template <typename T> static T region_read(memory_region &region, std::uint32_t address);
	template <typename T> static void region_write(memory_region &region, std::uint32_t address, T value);
	template <typename T> static T share_read(memory_share &share, std::uint32_t address);
	template <typename T> static void share_write(memory_share &share, std::uint32_t address, T value);

	lua_engine();
	~lua_engine();
	lua_engine(const lua_engine &) = delete;
	lua_engine &operator=(const lua_engine &) = delete;

	// "emu", every object type and the globals "manager" and "vexo_manager"
	void initialize();
	// run a file (text or precompiled) or a chunk of text; errors are printed
	void load_script(const char *filename);
	void load_string(const char *chunk);

	// the machine the bindings act on; null between runs
	void set_machine(running_machine *machine);
	running_machine &machine() const { return *m_machine; }
	running_machine *current_machine() const { return m_machine; }
	std::unique_ptr<input_sequence_poller> &sequence_poller() { return m_seq_poll; }

	// The first result of a plugin callback, held in the Lua registry until
	// it goes; nil when nothing was registered or the call raised an error.
	class plugin_result
	{
	public:
		plugin_result() = default;
		plugin_result(plugin_result &&that) noexcept;
		plugin_result &operator=(plugin_result &&that) = delete;
		~plugin_result();
		bool is_nil() const { return m_ref < 0; }
		// pushes the value onto the state's stack (nil pushed when there is none)
		void push() const;

	private:
		friend class lua_engine;
		lua_State *m_lua = nullptr;
		int m_ref = -2;
	};

	// Calls what a plugin registered under name with one value (a text, nil
	// for a null one, or an integer) and returns its first result.
	template <typename T> plugin_result call_plugin(const std::string &name, T value);
	// The answer as text (true, moved into result) or, for a list result,
	// every text value of the answer's table appended in traversal order
	// (true when one was); result is left alone otherwise.
	template <typename T, typename U> bool call_plugin(const std::string &name, T value, U &result);
	// Whether the answer is text or, with table, a table whose first entry
	// is text.
	template <typename T, typename U = std::string> bool call_plugin_check(const std::string &name, T value, bool table = false);
	// calls "emu.keypost" with the bytes as one string
	void call_keypost(std::string_view text);

	// the machine's and the managers' hooks; each says whether its list exists
	bool on_machine_prestart();
	bool on_machine_start();
	bool on_machine_stop();
	bool on_machine_pause();
	bool on_machine_resume();
	bool on_machine_frame();
	bool on_machine_before_load_settings();
	bool on_periodic();
	bool on_sound_update();
	bool on_frame_done();
	// whether anything was ever registered to run when a frame is done
	bool frame_hook();
	// whether a script takes care of the image that is missing
	bool on_missing_mandatory_image(const std::string &instance_name);
	// the machine's notifications that run the lists, once per machine
	void attach_notifiers();

	// The names of the menus the plugins registered, in the order they came;
	// a name registered twice is listed twice.
	std::vector<std::string> &menu_list() { return m_menu_list; }
	// Appends (text, subtext, flag word) for each table the menu's populate
	// function returns, in order; elements that are not tables are skipped.
	void menu_populate(const std::string &menu, std::vector<std::tuple<std::string, std::string, std::string> > &items);
	// Calls the menu's event function with the 1-based row and the event word;
	// whether it wants the menu rebuilt, false when it fails or is missing.
	bool menu_callback(const std::string &menu, int index, const std::string &event);

	// whether the script running now must stop: the program was asked to
	// exit while it ran (scripts that start after that run as usual)
	bool script_must_end() const;

	lua_State *state() const { return m_lua; }

	// the timers of "wait" resume the coroutines whose waits are due here
	void resume(void *ptr, int param);

private:
	// brackets each call the engine makes into Lua
	class script_scope;
	// the waiting coroutines by when they are due
	struct wait_queue;

	static int l_wait(lua_State *L);
	static int l_wait_over(lua_State *L, int status, std::intptr_t order);
	bool arm_wait_timer();
	void clear_waits();
	void waits_loaded();
	void watch_loads(running_machine &machine);
	// resumes a coroutine as the thread the stop is sent to
	int resume_thread(lua_State *thread, int args);
	void register_emu();
	void register_types();
	void close();
	void run(int load_status, const char *file = nullptr);
	template <typename F> bool enumerate_functions(const char *key, F &&callback);
	bool execute_function(const char *key);
	void report_error(const char *where);
	bool push_plugin_callback(const std::string &name);
	plugin_result finish_plugin_call();

	std::unique_ptr<memory_account> m_memory;
	lua_State *m_lua = nullptr;
	std::unique_ptr<luabind::state_view> m_view;
	running_machine *m_machine = nullptr;
	std::unique_ptr<input_sequence_poller> m_seq_poll;
	std::vector<std::string> m_menu_list;
	// the depth of the engine's calls into Lua, and whether the outermost
	// began before an exit was asked for
	int m_script_depth = 0;
	bool m_script_before_exit = false;
	std::unique_ptr<wait_queue> m_waits;
};

#endif // VEXO_FRONTEND_LUAENGINE_H
