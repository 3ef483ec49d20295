// The frontend's UI manager for one machine: one handler in charge at a
// time, drawn each frame into the UI container over the screens with the
// pause dimming, the cheat text, the pop-up and the mouse pointer; the
// start-up screens; the in-game hot keys; the UI font and the drawing
// operations every menu uses; the options of "ui.ini".
#ifndef VEXO_FRONTEND_UI_UI_H
#define VEXO_FRONTEND_UI_UI_H

#include "language.h"
#include "ui/info.h"
#include "ui/moptions.h"
#include "ui/slider.h"
#include "ui/sliderchangednotifier.h"
#include "ui/text.h"
#include "ui/uimain.h"
#include "uimenuitem.h"

#include "bitmap.h"
#include "osdcore.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class render_container;
class render_font;
class render_texture;

// what kind of handler is in charge
enum class ui_callback_type : int
{
	GENERAL = 0,   // the in-game handler, the quit confirmation, the start-up text box
	MODAL = 1,     // a start-up screen waiting for a key
	MENU = 2,      // the menu stack and the on-screen slider display
	VIEWER = 3     // the graphics viewer
};

// the result by which a handler says it has finished
constexpr u32 HANDLER_CANCEL = 0xffffffffU;

class vexo_ui_manager : public ui_manager, public slider_changed_notifier
{
public:
	using handler_callback = std::function<u32 (render_container &)>;
	using text_justify = ui::text_layout::text_justify;
	using word_wrapping = ui::text_layout::word_wrapping;

	enum class draw_mode : int
	{
		NONE = 0,     // lay out and measure only
		NORMAL = 1,   // draw
		OPAQUE = 2    // draw, each character cell on the background colour
	};

	explicit vexo_ui_manager(running_machine &machine);
	~vexo_ui_manager() override;

	// core slots
	void set_startup_text(const char *text, bool force) override;
	bool is_menu_active() const override;
	void popup_time_string(int seconds, std::string message) override;
	void menu_reset() override;
	int slider_changed(running_machine &machine, void *arg, int id, std::string *str, int newval) override;

	// life cycle, in the order the machine manager calls them
	void init();
	void initialize(running_machine &machine);
	void display_startup_screens(bool first_time);
	void update_and_render(render_container &container);

	// the sliders of the running machine, built once by initialize
	std::unique_ptr<slider_state> slider_alloc(int id, const char *title, int min, int def, int max, int step, void *arg);
	std::vector<ui::menu_item> slider_init(running_machine &machine);
	static std::vector<ui::menu_item> &get_slider_list() { return slider_list; }
	static s32 slider_volume(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_mixervol(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_adjuster(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_overclock(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_refresh(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_brightness(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_contrast(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_gamma(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_xscale(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_yscale(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_xoffset(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_yoffset(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_overxscale(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_overyscale(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_overxoffset(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_overyoffset(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_flicker(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_beam_width_min(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_beam_width_max(running_machine &machine, void *arg, int id, std::string *str, s32 newval);
	static s32 slider_beam_intensity_weight(running_machine &machine, void *arg, int id, std::string *str, s32 newval);

	// ui.ini and the main INI along "inipath"; a failed write pops up its error
	void load_ui_options();
	void save_ui_options();
	void save_main_option();

	// handlers
	void set_handler(ui_callback_type kind, handler_callback callback);
	ui_callback_type handler_kind() const { return m_handler_kind; }
	u32 handler_param() const { return m_handler_param; }
	void show_menu();
	void show_mouse(bool show) { m_show_mouse = show; }
	void request_quit();
	u32 handler_messagebox(render_container &container);
	u32 handler_messagebox_anykey(render_container &container);
	u32 handler_confirm_quit(render_container &container);
	u32 handler_ingame(render_container &container);

	// the in-game handler's parts
	void image_handler_ingame();
	void process_natural_keyboard();
	void increase_frameskip();
	void decrease_frameskip();
	void start_save_state();
	void start_load_state();
	bool can_paste();

	bool single_step() const { return m_single_step; }
	void set_single_step(bool step) { m_single_step = step; }
	// the speed display: on, or on for a while after a change
	void show_fps_temp(double seconds);
	void set_show_fps(bool show);
	bool show_fps() const { return m_showfps || (m_showfps_end != 0); }
	bool show_fps_counter();
	bool show_profiler() const { return m_show_profiler; }
	void set_show_profiler(bool show) { m_show_profiler = show; }

	ui_options &options() { return m_ui_options; }
	ui::machine_info &machine_info() const { return *m_machine_info; }
	float target_font_height() const { return m_target_font_height; }
	void update_target_font_height();
	float box_tb_border() const { return 0.25f * m_target_font_height; }
	float box_lr_border(render_container &container) const;

	const ui_colors &colors() const { return m_colors; }
	// after the colour options changed
	void refresh_colors() { m_colors.refresh(m_ui_options); }

	// the font and its metrics
	render_font *get_font();
	float get_line_height();
	float get_char_width(char32_t ch);
	float get_string_width(const char *utf8, float scale = 1.0f);

	// boxes: a quad and its four edges
	void draw_outlined_box(render_container &container, float x0, float y0, float x1, float y1, rgb_t backcolor);
	void draw_outlined_box(render_container &container, float x0, float y0, float x1, float y1, rgb_t fgcolor, rgb_t bgcolor);
	void draw_textured_box(render_container &container, float x0, float y0, float x1, float y1, rgb_t backcolor, rgb_t linecolor,
			render_texture *texture, u32 flags);

	// text
	ui::text_layout create_layout(render_container &container, float width = 1.0f,
			text_justify justify = text_justify::LEFT, word_wrapping wrap = word_wrapping::WORD);
	void draw_text(render_container &container, const char *text, float x, float y);
	void draw_text_full(render_container &container, const char *text, float x, float y, float wrapwidth,
			text_justify justify, word_wrapping wrap, draw_mode mode, rgb_t fgcolor, rgb_t bgcolor,
			float *totalwidth = nullptr, float *totalheight = nullptr, float text_size = 1.0f);
	void draw_text_box(render_container &container, const char *text, text_justify justify, float xpos, float ypos, rgb_t backcolor);
	void draw_text_box(render_container &container, ui::text_layout &layout, float xpos, float ypos, rgb_t backcolor);
	void draw_message_window(render_container &container, const char *text);
	int wrap_text(render_container &container, const char *text, float x, float y, float wrapwidth,
			std::vector<int> &xstart, std::vector<int> &xend, float text_size = 1.0f);

	// status overlays at the top of the container
	void draw_fps_counter(render_container &container);
	void draw_timecode_counter(render_container &container);
	void draw_timecode_total(render_container &container);
	void draw_profiler(render_container &container);

	// the start-up and message box texts, shared by every manager
	static std::string messagebox_text;
	static std::string messagebox_poptext;
	static rgb_t messagebox_backcolor;
	static std::vector<ui::menu_item> slider_list;
	// back to the state of program start, for tests
	static void reset_shared_state();

private:
	void exit();
	void draw_status_text(render_container &container, const std::string &text, text_justify justify, rgb_t fgcolor);
	handler_callback ingame_callback();

	render_font *m_font = nullptr;
	handler_callback m_handler_callback;
	ui_callback_type m_handler_kind = ui_callback_type::GENERAL;
	u32 m_handler_param = 0;
	bool m_single_step = false;
	bool m_showfps = false;
	osd_ticks_t m_showfps_end = 0;
	bool m_show_profiler = false;
	osd_ticks_t m_popup_end = 0;
	std::unique_ptr<u8[]> m_non_char_keys_down;
	bitmap_argb32 m_mouse_bitmap;
	render_texture *m_mouse_arrow_texture = nullptr;
	bool m_show_mouse = false;
	ui_options m_ui_options;
	ui_colors m_colors;
	float m_target_font_height = 0.0f;
	std::unique_ptr<ui::machine_info> m_machine_info;
	std::vector<std::unique_ptr<slider_state> > owned_sliders;
};

#endif // VEXO_FRONTEND_UI_UI_H
