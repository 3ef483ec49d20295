// The Lua engine as the frontend needs it so far: one state with the
// standard libraries, the "emu" table's key posting and plugin callbacks,
// and the manager's plugin list; the machine hooks do nothing yet.
#ifndef VEXO_FRONTEND_LUAENGINE_H
#define VEXO_FRONTEND_LUAENGINE_H

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct lua_State;
class running_machine;

class lua_engine
{
public:
	lua_engine();
	~lua_engine();
	lua_engine(const lua_engine &) = delete;
	lua_engine &operator=(const lua_engine &) = delete;

	// the state and the bindings; before it, nothing runs
	void initialize();
	// run a file or a chunk of text; an error is printed
	void load_script(const char *filename);
	void load_string(const char *chunk);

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

	void on_periodic() { }
	bool frame_hook() { return false; }
	void on_sound_update() { }
	void on_machine_before_load_settings() { }
	bool on_missing_mandatory_image(const std::string &instance_name) { (void)instance_name; return false; }
	void set_machine(running_machine *machine) { m_machine = machine; }
	void attach_notifiers() { }

	// The names of the menus the plugins registered, in the order they came;
	// a name registered twice is listed twice.
	std::vector<std::string> &menu_list() { return m_menu_list; }
	// Appends (text, subtext, flag word) for each table the menu's populate
	// function returns, in order; elements that are not tables are skipped.
	void menu_populate(const std::string &menu, std::vector<std::tuple<std::string, std::string, std::string> > &items);
	// Calls the menu's event function with the 1-based row and the event word;
	// whether it wants the menu rebuilt, false when it fails or is missing.
	bool menu_callback(const std::string &menu, int index, const std::string &event);

	// what "emu.keypost" was given, oldest first; the running machine's
	// natural keyboard types each
	const std::vector<std::string> &posted_keys() const { return m_posted_keys; }

	lua_State *state() const { return m_lua; }

private:
	static int l_keypost(lua_State *L);
	static int l_register_callback(lua_State *L);
	static int l_register_menu(lua_State *L);
	static int l_show_menu(lua_State *L);
	bool push_registered(const std::string &key);
	void report_error(const char *where);
	void push_plugin_list();
	bool push_plugin_callback(const std::string &name);
	plugin_result finish_plugin_call();
	bool run_loaded(int load_status);

	lua_State *m_lua = nullptr;
	running_machine *m_machine = nullptr;
	std::vector<std::string> m_posted_keys;
	std::vector<std::string> m_menu_list;
};

#endif // VEXO_FRONTEND_LUAENGINE_H
