// The menus shown over a running system: a list of rows in a centred box,
// driven once per frame by keys, mouse and wheel, on a stack per machine
// whose state (the stack, the shared textures, the background picture and
// cleanup callbacks) is found through a map keyed by the machine.
#ifndef VEXO_FRONTEND_UI_MENU_H
#define VEXO_FRONTEND_UI_MENU_H

#include "ui/moptions.h"
#include "ui/text.h"
#include "ui/widgets.h"

#include "uimenuitem.h"

#include "bitmap.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class render_container;
class running_machine;
class vexo_ui_manager;

namespace ui {

class menu
{
public:
	// row flags
	static constexpr u32 FLAG_LEFT_ARROW = 0x001;
	static constexpr u32 FLAG_RIGHT_ARROW = 0x002;
	static constexpr u32 FLAG_INVERT = 0x004;
	static constexpr u32 FLAG_MULTILINE = 0x008;
	static constexpr u32 FLAG_RED_BOX = 0x010;
	static constexpr u32 FLAG_DISABLED = 0x020;
	static constexpr u32 FLAG_UI_DATS = 0x040;
	static constexpr u32 FLAG_HEADING = 0x080;
	static constexpr u32 FLAG_COLOR_BOX = 0x100;

	// flags of process, draw and the input handlers
	static constexpr u32 PROCESS_NOKEYS = 0x01;
	static constexpr u32 PROCESS_LR_REPEAT = 0x02;
	static constexpr u32 PROCESS_CUSTOM_ONLY = 0x04;
	static constexpr u32 PROCESS_ONLYCHAR = 0x08;
	static constexpr u32 PROCESS_NOINPUT = 0x10;
	static constexpr u32 PROCESS_NOIMAGE = 0x20;
	static constexpr u32 PROCESS_CUSTOM_NAV = 0x40;

	// hover values besides a row index; the row count + 1 is nothing
	static constexpr int HOVER_ARROW_UP = -996;
	static constexpr int HOVER_ARROW_DOWN = -995;

	enum class reset_options : int { SELECT_FIRST = 0, REMEMBER_POSITION = 1, REMEMBER_REF = 2 };

	struct event
	{
		void *itemref = nullptr;
		menu_item_type type = menu_item_type::PLAIN;
		int iptkey = 0;             // the UI input that fired, 0 for none
		char32_t unichar = 0;       // the character when iptkey is SPECIAL
		struct { float x0 = 0, y0 = 0, x1 = 0, y1 = 0; } mouse;
	};

	class global_state : public widgets_manager
	{
	public:
		using cleanup_callback = std::function<void (running_machine &)>;

		global_state(running_machine &machine, const ui_options &options);
		~global_state();

		running_machine &machine() const { return m_machine; }
		const ui_colors &colors() const { return m_colors; }
		void refresh_colors(const ui_options &options) { m_colors.refresh(options); }
		bitmap_argb32 *bgrnd_bitmap() const { return m_bgrnd_bitmap.get(); }
		render_texture *bgrnd_texture() const { return m_bgrnd_texture.get(); }
		menu *stack_top() const { return m_stack_top.get(); }

		void add_cleanup_callback(cleanup_callback &&callback) { m_cleanup_callbacks.push_back(std::move(callback)); }
		void stack_push(std::unique_ptr<menu> &&menu);
		void stack_pop();
		void stack_reset();
		void clear_free_list();
		bool stack_has_special_main_menu() const;

	private:
		running_machine &m_machine;
		std::vector<cleanup_callback> m_cleanup_callbacks;
		std::unique_ptr<bitmap_argb32> m_bgrnd_bitmap;
		texture_ptr m_bgrnd_texture;
		std::unique_ptr<menu> m_stack_top;
		std::unique_ptr<menu> m_free_list;
		ui_colors m_colors;
	};

	menu(vexo_ui_manager &mui, render_container &container);
	menu(const menu &) = delete;
	menu &operator=(const menu &) = delete;
	virtual ~menu();

	vexo_ui_manager &ui() const { return m_ui; }
	running_machine &machine() const;
	render_container &container() const { return m_container; }

	// rows
	void reset(reset_options options);
	void repopulate(reset_options options);
	void item_append(std::string &&text, std::string &&subtext, u32 flags, void *ref, menu_item_type type = menu_item_type::PLAIN);
	void item_append(const std::string &text, const std::string &subtext, u32 flags, void *ref, menu_item_type type = menu_item_type::PLAIN);
	void item_append(const menu_item &item);
	void item_append(menu_item_type type, u32 flags = 0);
	void item_append_on_off(const std::string &text, bool state, u32 flags, void *ref, menu_item_type type = menu_item_type::PLAIN);
	const std::vector<menu_item> &items() const { return m_items; }
	static bool is_selectable(const menu_item &item);

	// selection
	int selected_index() const { return m_selected; }
	void set_selected_index(int index) { m_selected = index; }
	void *get_selection_ref() const;
	void set_selection(void *ref);
	void select_first_item();
	void select_last_item();
	void validate_selection(int direction);
	bool is_first_selected() const { return m_selected == 0; }
	bool is_last_selected() const { return m_selected == int(m_items.size()) - 1; }
	bool is_special_main_menu() const { return m_special_main_menu; }
	void set_special_main_menu(bool special) { m_special_main_menu = special; }

	// layout as the last draw left it
	int top_line() const { return m_top_line; }
	int visible_lines() const { return m_visible_lines; }
	int visible_items() const { return m_visible_items; }
	int hover() const { return m_hover; }
	const std::shared_ptr<global_state> &state() const { return m_global_state; }

	// the stack
	static void stack_push(std::unique_ptr<menu> &&menu);
	template <class MenuType, typename... Params>
	static void stack_push(Params &&... args)
	{
		stack_push(std::unique_ptr<menu>(std::make_unique<MenuType>(std::forward<Params>(args)...)));
	}
	void stack_pop();
	static std::shared_ptr<global_state> get_global_state(running_machine &machine);
	// the menu beneath this one on the stack, null at the bottom
	menu *parent() const { return m_parent.get(); }

	// machine life and the UI handler of the menus
	static void init(running_machine &machine, ui_options &options);
	static void exit(running_machine &machine);
	static u32 ui_handler(render_container &container, vexo_ui_manager &mui);
	void do_handle();

	// one frame: draw, then at most one input reported for the selected row
	const event *process(u32 flags, float x0 = 0.0f, float y0 = 0.0f);

protected:
	virtual void draw(u32 flags);
	virtual void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2);
	virtual void handle_events(u32 flags, event &ev);
	virtual void handle_keys(u32 flags, int &iptkey);
	virtual bool custom_mouse_down() { return false; }
	virtual bool menu_has_search_active() { return false; }
	virtual void populate(float &customtop, float &custombottom) = 0;
	virtual void handle() = 0;

	void draw_text_box();
	void highlight(float x0, float y0, float x1, float y1, rgb_t color);
	void draw_arrow(float x0, float y0, float x1, float y1, rgb_t color, u32 orientation);
	void draw_background();
	void extra_text_position(float origx1, float origx2, float origy, float yspan, text_layout &layout, int direction,
			float &x1, float &y1, float &x2, float &y2);
	void extra_text_draw_box(float origx1, float origx2, float origy, float yspan, const char *text, int direction);
	void extra_text_render(float top, float bottom, float origx1, float origy1, float origx2, float origy2,
			const char *header, const char *footer);
	void map_mouse();
	void ignore_mouse();
	bool exclusive_input_pressed(int &iptkey, int key, int repeat);
	const ui_colors &colors() const { return m_global_state->colors(); }

	int m_selected = 0;
	int m_hover = 1;
	std::vector<menu_item> m_items;
	int m_top_line = 0;
	int m_visible_lines = 0;
	int m_visible_items = 0;
	float m_customtop = 0.0f;
	float m_custombottom = 0.0f;
	bool m_mouse_hit = false;
	bool m_mouse_button = false;
	float m_mouse_x = -1.0f;
	float m_mouse_y = -1.0f;

private:
	friend class global_state;

	// the widest row and every row's width, kept from one draw to the next
	// until the rows or the line height change
	void update_widths(float line_height, float gutter);
	struct row_geometry
	{
		float visible_left, visible_top, visible_width, x1, x2, line_height, gutter, ud_arrow_width;
	};
	enum { PLAIN_ROW, ARROW_UP_ROW, ARROW_DOWN_ROW };
	void draw_row(int row, int line, const row_geometry &geometry, int kind, bool &value_popup);
	void draw_value_popup(float visible_left, float visible_top, float visible_width, float visible_height, float line_height);
	void scroll_up(int amount);
	void scroll_down(int amount);

	std::shared_ptr<global_state> m_global_state;
	bool m_special_main_menu = false;
	vexo_ui_manager &m_ui;
	render_container &m_container;
	std::unique_ptr<menu> m_parent;
	event m_event;
	int m_resetpos = 0;
	void *m_resetref = nullptr;

	std::vector<float> m_row_widths;
	float m_widest_row = 0.0f;
	float m_widths_line_height = -1.0f;

	static std::map<running_machine *, std::shared_ptr<global_state> > s_global_states;
	static std::mutex s_global_state_guard;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_MENU_H
