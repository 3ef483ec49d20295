// The debug view framework: character-grid views with sources, a cursor and
// update brackets, the manager that makes and updates them by type, and the
// start-address expression field of the views that have one.
#ifndef VEXO_EMU_DEBUG_DEBUGVW_H
#define VEXO_EMU_DEBUG_DEBUGVW_H

#include "express.h"

#include "coretypes.h"

#include <memory>
#include <string>
#include <vector>

class device_t;
class running_machine;
class debug_view;

// int-sized, so that any int converted to it is a value of the type, which
// the view manager refuses when it names no view, and not undefined
enum debug_view_type : int
{
	VIEW_TYPE_NONE,
	VIEW_TYPE_CONSOLE,
	VIEW_TYPE_STATE,
	VIEW_TYPE_DISASSEMBLY,
	VIEW_TYPE_MEMORY,
	VIEW_TYPE_LOG,
	VIEW_TYPE_BREAKPOINTS,
	VIEW_TYPE_WATCHPOINTS
};

enum debug_view_notification
{
	VIEW_NOTIFY_NONE,
	VIEW_NOTIFY_VISIBLE,
	VIEW_NOTIFY_CURSOR,
	VIEW_NOTIFY_SOURCE
};

// attribute bits of a cell, combined freely
constexpr u8 VIEW_ATTR_PLAIN = 0x00;
constexpr u8 VIEW_ATTR_CHANGED = 0x01;
constexpr u8 VIEW_ATTR_SELECTED = 0x02;
// 0x04 and 0x08 are drawn by the front-ends but set by no view
constexpr u8 VIEW_ATTR_ANCILLARY = 0x10;
constexpr u8 VIEW_ATTR_CURRENT = 0x20;
constexpr u8 VIEW_ATTR_COMMENT = 0x40;
constexpr u8 VIEW_ATTR_VISITED = 0x80;

// key codes of view_char; printable characters come as themselves
constexpr int VIEW_KEY_UP = 1;
constexpr int VIEW_KEY_DOWN = 2;
constexpr int VIEW_KEY_LEFT = 3;
constexpr int VIEW_KEY_RIGHT = 4;
constexpr int VIEW_KEY_PAGE_UP = 5;
constexpr int VIEW_KEY_PAGE_DOWN = 6;
constexpr int VIEW_KEY_HOME = 7;
constexpr int VIEW_KEY_CTRL_HOME = 8;
constexpr int VIEW_KEY_END = 9;
constexpr int VIEW_KEY_CTRL_END = 10;
constexpr int VIEW_KEY_CTRL_RIGHT = 11;
constexpr int VIEW_KEY_CTRL_LEFT = 12;

using debug_view_osd_update_func = void (*)(debug_view &view, void *osdprivate);

struct debug_view_xy
{
	debug_view_xy(int xpos = 0, int ypos = 0) : x(xpos), y(ypos) { }
	bool operator==(const debug_view_xy &other) const = default;

	s32 x;
	s32 y;
};

struct debug_view_char
{
	u8 byte = 0;
	u8 attrib = 0;
};


// something a view can show: a device, a memory region, a block
class debug_view_source
{
public:
	debug_view_source(std::string &&name, device_t *device = nullptr) : m_name(std::move(name)), m_device(device) { }
	virtual ~debug_view_source() = default;
	debug_view_source(const debug_view_source &) = delete;
	debug_view_source &operator=(const debug_view_source &) = delete;

	const char *name() const { return m_name.c_str(); }
	device_t *device() const { return m_device; }

private:
	std::string m_name;
	device_t *m_device;
};


class debug_view
{
	friend class debug_view_manager;

public:
	virtual ~debug_view();
	debug_view(const debug_view &) = delete;
	debug_view &operator=(const debug_view &) = delete;

	running_machine &machine() const { return m_machine; }
	debug_view *next() const { return m_next; }
	debug_view_type type() const { return m_type; }
	const debug_view_source *source() const { return m_source; }
	const debug_view_source *first_source() const { return m_source_list.empty() ? nullptr : m_source_list.front().get(); }
	const debug_view_source *source(unsigned index) const { return (index < m_source_list.size()) ? m_source_list[index].get() : nullptr; }
	std::size_t source_count() const { return m_source_list.size(); }
	debug_view_xy total_size() const { return m_total; }
	debug_view_xy visible_size() const { return m_visible; }
	debug_view_xy visible_position() const { return m_topleft; }
	debug_view_xy cursor_position() const { return m_cursor; }
	bool cursor_supported() const { return m_supports_cursor; }
	bool cursor_visible() const { return m_cursor_visible; }
	// valid once a bracket has closed
	const debug_view_char *viewdata() const { return m_viewdata.data(); }
	std::size_t viewdata_size() const { return m_viewdata.size(); }

	void begin_update() { ++m_update_level; }
	void end_update();

	void set_visible_size(debug_view_xy size);
	void set_visible_position(debug_view_xy pos);
	void set_cursor_position(debug_view_xy pos);
	void set_cursor_visible(bool visible = true);
	virtual void set_source(const debug_view_source &source);

	const debug_view_source *source_for_device(device_t *device) const;
	void flush_osd_updates();

	// from the front-end
	void process_char(int character) { view_char(character); }
	void process_click(int button, debug_view_xy pos) { view_click(button, pos); }

protected:
	debug_view(running_machine &machine, debug_view_type type, debug_view_osd_update_func osdupdate, void *osdprivate);

	virtual void view_update() = 0;
	virtual void view_notify(debug_view_notification) { }
	virtual void view_char(int) { }
	virtual void view_click(const int, const debug_view_xy &) { }

	void adjust_visible_x_for_cursor();
	void adjust_visible_y_for_cursor();

	std::vector<std::unique_ptr<const debug_view_source>> m_source_list;
	const debug_view_source *m_source = nullptr;
	debug_view_xy m_visible{ 80, 10 };
	debug_view_xy m_total{ 80, 10 };
	debug_view_xy m_topleft{ 0, 0 };
	debug_view_xy m_cursor{ 0, 0 };
	bool m_supports_cursor = false;
	bool m_cursor_visible = false;
	bool m_recompute = true;
	bool m_update_pending = true;
	std::vector<debug_view_char> m_viewdata;

private:
	// one setter's work: store, mark, notify, all inside a bracket
	template <typename T>
	void change(T &field, const T &value, debug_view_notification notification);

	debug_view *m_next = nullptr;
	debug_view_type m_type;
	debug_view_osd_update_func m_osdupdate;
	void *m_osdprivate;
	u8 m_update_level = 0;
	bool m_osd_update_pending = true;
	running_machine &m_machine;
};


// the views a machine's debugger front-ends have made
class debug_view_manager
{
public:
	explicit debug_view_manager(running_machine &machine);
	~debug_view_manager();
	debug_view_manager(const debug_view_manager &) = delete;
	debug_view_manager &operator=(const debug_view_manager &) = delete;

	running_machine &machine() const { return m_machine; }
	debug_view *first_view() const { return m_viewlist; }

	debug_view *alloc_view(debug_view_type type, debug_view_osd_update_func osdupdate, void *osdprivate);
	void free_view(debug_view &view);

	void update_all(debug_view_type type = VIEW_TYPE_NONE) { update_selected(type, true); }
	void update_all_except(debug_view_type type = VIEW_TYPE_NONE) { update_selected(type, false); }
	void flush_osd_updates();

	// While held, the updates asked of the views are noted and made once,
	// when the last hold ends: a script of many lines redraws each view
	// once, not once a line.
	void hold_updates() { ++m_hold; }
	void release_updates();

protected:
	// appends a view made completely; its type's own allocation goes through here
	debug_view *append_view(std::unique_ptr<debug_view> &&view);

private:
	void update_selected(debug_view_type type, bool matching);

	running_machine &m_machine;
	debug_view *m_viewlist = nullptr;
	int m_hold = 0;
};


// the expression a view takes its start address from
class debug_view_expression
{
public:
	explicit debug_view_expression(running_machine &machine);
	debug_view_expression(const debug_view_expression &) = delete;
	debug_view_expression &operator=(const debug_view_expression &) = delete;

	running_machine &machine() const { return m_machine; }
	bool dirty() const { return m_dirty; }
	u64 value() const { return m_result; }
	const char *string() const { return m_string.c_str(); }
	symbol_table *context() const { return m_parsed.symbols(); }

	void set_string(const char *string) { m_string.assign(string); m_dirty = true; }
	void set_string(const std::string &string) { m_string = string; m_dirty = true; }
	void set_context(symbol_table *context);
	void set_base(int base) { m_parsed.set_default_base(base); }
	int base() const { return m_parsed.default_base(); }

	bool recompute();

private:
	running_machine &m_machine;
	bool m_dirty = true;
	u64 m_result = 0;
	parsed_expression m_parsed;
	std::string m_string{ "0" };
};

#endif // VEXO_EMU_DEBUG_DEBUGVW_H
