// State the selection, information and settings menus share, and the common
// base of the system and software choosers.
#ifndef VEXO_FRONTEND_UI_SELMENU_H
#define VEXO_FRONTEND_UI_SELMENU_H

#include "ui/menu.h"
#include "ui/utils.h"

#include "device/device.h"
#include "device/gamedrv.h"

#include "bitmap.h"
#include "lrucache.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class render_manager;
class render_texture;
class software_info;

namespace ui {
class machine_static_info;
}

struct ui_globals
{
	// 0 both side panels shown, 1 filter panel hidden, 2 right panel hidden, 3 both hidden
	static inline std::uint8_t panels_status = 0;
	// 0 images tab, 1 infos tab
	static inline std::uint8_t rpanel = 0;
	static inline int visible_main_lines = 0;
	static inline int visible_sw_lines = 0;
	static inline std::uint16_t curdats_view = 0;
	static inline std::uint16_t curdats_total = 0;
	static inline std::uint16_t cur_sw_dats_view = 0;
	static inline std::uint16_t cur_sw_dats_total = 0;
	// set by the settings menus: the system chooser then restarts the running
	// machine so that the changed settings take effect
	static inline bool reset = false;
};


namespace ui {

class menu_select_launch : public menu
{
public:
	~menu_select_launch() override;

	// the most search results a chooser lists
	static constexpr std::size_t MAX_VISIBLE_SEARCH = 200;

	// what a chooser remembers of the last launch, for all choosers alike
	class reselect_last
	{
	public:
		static const std::string &driver() { return s_driver; }
		static const std::string &software() { return s_software; }
		static const std::string &swlist() { return s_swlist; }
		static bool get() { return s_reselect; }
		static void set(bool value) { s_reselect = value; }
		static void reset();
		static void set_driver(const std::string &name);
		static void set_software(const game_driver &driver, const ui_software_info &swinfo);

		static inline std::string s_driver;
		static inline std::string s_software;
		static inline std::string s_swlist;
		static inline bool s_reselect = false;
	};

	// the description shown and the number stored in "bios", first BIOS 0
	using bios_vector = std::vector<std::pair<std::string, int> >;

	// Sets the options of the system (with the software record's image and
	// snapshot folder when given, its part and the BIOS) and runs it next.
	// A software record is taken only when its list, item and part are plain
	// names and its instance names a media device of the system; false, with
	// nothing set or scheduled, otherwise.
	static bool launch_system(vexo_ui_manager &mui, const game_driver &driver, const ui_software_info *swinfo,
			const std::string *part, const int *bios);

	// the BIOS sets of the system, its default first; true for more than one
	static bool has_multiple_bios(const game_driver &driver, bios_vector &biosname);
	static bool has_multiple_bios(const ui_software_info &swinfo, bios_vector &biosname);

	// opens the part menu when the item has more than one part for the
	// record's interface; the BIOS number, when given, goes with the launch
	static bool select_part(vexo_ui_manager &mui, render_container &container, const software_info &info,
			const ui_software_info &swinfo, const int *bios = nullptr);

	class bios_selection : public menu
	{
	public:
		bios_selection(vexo_ui_manager &mui, render_container &container, bios_vector &&biosname,
				const game_driver &driver, bool inlist);
		bios_selection(vexo_ui_manager &mui, render_container &container, bios_vector &&biosname,
				const ui_software_info &swinfo, bool inlist);
		~bios_selection() override;

	protected:
		void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;

	private:
		bios_selection(vexo_ui_manager &mui, render_container &container, bios_vector &&biosname,
				const void *driver, bool software, bool inlist);

		void populate(float &customtop, float &custombottom) override;
		void handle() override;

		const void *m_target;
		bool m_is_software;
		bool m_in_list;
		bios_vector m_bios;
	};

	class software_parts : public menu
	{
	public:
		using parts_map = std::unordered_map<std::string, std::string>;

		software_parts(vexo_ui_manager &mui, render_container &container, parts_map &&parts,
				const ui_software_info &swinfo, const int *bios = nullptr);
		~software_parts() override;

	protected:
		void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;

	private:
		void populate(float &customtop, float &custombottom) override;
		void handle() override;

		const ui_software_info *m_record;
		parts_map m_parts;
		bool m_has_bios;
		int m_bios;
	};

	// what the mouse is over besides a row, set while drawing
	enum hover_target : int
	{
		INFO_PAGE_UP = -1000,
		INFO_PAGE_DOWN,
		VIEW_PREVIOUS,
		VIEW_NEXT,
		LIST_PAGE_UP,
		LIST_PAGE_DOWN,
		TOOL_FAVORITE,
		TOOL_EXPORT,
		TOOL_DATS,
		RIGHT_PANEL_TOGGLE,
		LEFT_PANEL_TOGGLE,
		FILTER_FIRST,
		FILTER_LAST = FILTER_FIRST + 22,
		TAB_FIRST,
		TAB_LAST = TAB_FIRST + 2,
		INFO_TEXT
	};

	enum class focus_area : int { LIST = 0, FILTERS = 1, TABS = 2, VIEW = 3 };

	// one system's status as the bottom box shows it
	struct system_flags
	{
		system_flags() = default;
		explicit system_flags(const machine_static_info &info);

		::machine_flags::type machine_flags = ::machine_flags::type(0);
		device_feature::type unemulated_features = device_feature::NONE;
		device_feature::type imperfect_features = device_feature::NONE;
		bool has_keyboard = false;
		bool has_analog = false;
		rgb_t status_color = rgb_t(0);
	};

	// the pictures the choosers of one machine share
	class cache
	{
	public:
		explicit cache(running_machine &machine);
		~cache();

		bitmap_argb32 &art_bitmap() { return *m_art_bitmap; }
		render_texture &art_texture() { return *m_art_texture; }
		const game_driver *art_system() const { return m_art_system; }
		const ui_software_info *art_software() const { return m_art_software; }
		void set_art(const game_driver *system, const ui_software_info *software)
		{
			m_art_system = system;
			m_art_software = software;
		}

		const bitmap_argb32 &missing_art_bitmap() const { return m_missing_art_bitmap; }
		render_texture *favorite_texture() const { return m_favorite_texture; }
		const std::array<bitmap_argb32, 3> &tool_bitmaps(bool software) const
		{
			return software ? m_software_tool_bitmaps : m_tool_bitmaps;
		}
		const std::array<render_texture *, 3> &tool_textures(bool software) const
		{
			return software ? m_software_tool_textures : m_tool_textures;
		}

	private:
		running_machine &m_machine;
		std::unique_ptr<bitmap_argb32> m_art_bitmap;
		render_texture *m_art_texture = nullptr;
		const game_driver *m_art_system = nullptr;
		const ui_software_info *m_art_software = nullptr;
		bitmap_argb32 m_missing_art_bitmap;
		bitmap_argb32 m_favorite_bitmap;
		render_texture *m_favorite_texture = nullptr;
		std::array<bitmap_argb32, 3> m_tool_bitmaps;
		std::array<bitmap_argb32, 3> m_software_tool_bitmaps;
		std::array<render_texture *, 3> m_tool_textures{ };
		std::array<render_texture *, 3> m_software_tool_textures{ };
	};

	// drops the shared pictures of a machine
	static void exit(running_machine &machine);

	// the cached status of a system, built once from its configuration
	const system_flags &get_system_flags(const game_driver &driver);

	focus_area get_focus() const { return m_focus; }
	void set_focus(focus_area focus) { m_focus = focus; }
	const std::string &search_text() const { return m_search_text; }
	bool is_software_mode() const { return m_software_mode; }
	const std::shared_ptr<cache> &shared_cache() const { return m_shared_cache; }

protected:
	menu_select_launch(vexo_ui_manager &mui, render_container &container, bool is_swlist);

	// the BIOS menu instead of a launch when the system has several BIOS sets
	template <typename T>
	bool select_bios(const T &driver, bool inlist);
	bool select_part(const software_info &info, const ui_software_info &swinfo);

	// the error box, shown until any key or click
	void set_error(reset_options ropt, std::string &&message);
	bool dismiss_error();
	bool draw_error_text();

	void draw(u32 flags) override;
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;
	void handle_events(u32 flags, event &ev) override;
	void handle_keys(u32 flags, int &iptkey) override;
	bool menu_has_search_active() override { return !m_search_text.empty(); }

	virtual void inkey_export() = 0;
	// draws the filter panel, returns where the list box begins
	virtual float draw_left_panel(float x1, float y1, float x2, float y2) = 0;
	virtual void general_info(const game_driver *driver, std::string &buffer) = 0;
	virtual void get_selection(const ui_software_info *&software, const game_driver *&driver) const = 0;
	virtual bool accept_search() const { return true; }
	virtual render_texture *get_icon_texture(int linenum, void *selectedref) = 0;
	virtual void make_topbox_text(std::string &line0, std::string &line1, std::string &line2) const = 0;
	virtual std::string make_driver_description(const game_driver &driver) const = 0;
	virtual std::string make_software_description(const ui_software_info &software) const = 0;
	virtual void filter_selected() = 0;

	void draw_star(float x0, float y0);
	void draw_toolbar(float x1, float y1, float x2, float y2);

	// focus, keys and mouse
	void rotate_focus(int dir);
	void set_pressed();

	// side panels
	template <typename Filter>
	float draw_left_panel(typename Filter::type current, const std::map<typename Filter::type, typename Filter::ptr> &filters,
			float x1, float y1, float x2, float y2);
	float draw_collapsed_left_panel(float x1, float y1, float x2, float y2);
	void draw_right_panel(float x1, float y1, float x2, float y2);
	float draw_right_box_title(float x1, float y1, float x2, float y2);
	void draw_common_arrow(float x1, float y1, float x2, float y2, int current, int dmin, int dmax, float title);
	void draw_info_arrow(int ub, float origx1, float origx2, float oy1, float line_height, float text_size, float ud_arrow_width);
	// a panel strip's arrow, in hover_color and setting hover while the mouse is over the strip
	void draw_strip_arrow(float sx1, float y1, float sx2, float y2, u32 orientation, int hover, rgb_t hover_color);

	// artwork and icons
	void next_image_view();
	void previous_image_view();
	void arts_render(float x1, float y1, float x2, float y2);
	std::string arts_render_common(float x1, float y1, float x2, float y2);
	void get_title_search(std::string &title, std::string &search);
	void arts_render_images(bitmap_argb32 &&tmp, float x1, float y1, float x2, float y2);
	void draw_snapx(float x1, float y1, float x2, float y2);
	void draw_icon(int linenum, void *selectedref, float x1, float y1);

	// a list icon's bitmap and the texture that shows it, freed with it
	class texture_and_bitmap
	{
	public:
		explicit texture_and_bitmap(render_manager &render);
		texture_and_bitmap(texture_and_bitmap &&that) noexcept;
		texture_and_bitmap(const texture_and_bitmap &) = delete;
		texture_and_bitmap &operator=(texture_and_bitmap &&that) noexcept;
		texture_and_bitmap &operator=(const texture_and_bitmap &) = delete;
		~texture_and_bitmap();

		render_texture *texture() const { return m_texture; }
		bitmap_argb32 &bitmap() { return m_bitmap; }

	private:
		render_manager *m_render;
		render_texture *m_texture;
		bitmap_argb32 m_bitmap;
	};

	// sets m_icons_found once a folder of "icons_directory" (below the list's
	// folder when a list name is given) holds an icon file or collection
	void check_for_icons(const char *listname);
	// every icon folder and its "icons" collection, ';' between them
	std::string make_icon_paths(const char *listname) const;
	// fits the icon into a list line's icon cell, false for an empty one
	bool scale_icon(bitmap_argb32 &&src, texture_and_bitmap &dst) const;
	// loads name.ico along the icon path into dst; a name that is not a plain
	// file name is not looked up
	bool load_icon(const std::string &searchpath, const std::string &name, texture_and_bitmap &dst) const;

	// the information panel and the DAT view
	void infos_render(float x1, float y1, float x2, float y2);
	void inkey_dats();

	int m_command_items = 0;
	const void *m_remembered_item = nullptr;
	int m_info_total_lines = 0;
	int m_info_top_line = 0;
	int m_highlighted_filter = 0;
	std::string m_search_text;

	// the information panel's page, built for one system or item
	const game_driver *m_info_system = nullptr;
	const ui_software_info *m_info_item = nullptr;
	int m_info_page = -1;
	std::vector<std::string> m_info_page_names;
	std::string m_info_text;

	int m_info_visible_lines = 0;
	bool m_icons_found = false;
	bool m_reload_image = false;
	bool m_auto_image_view = true;
	u8 m_art_view = 0;

private:
	// the list rows: the rows before the separator that ends the list
	int list_item_count() const;
	int first_bottom_item() const { return list_item_count() + 1; }
	void reselect_remembered();
	void remember_selection();
	void rebuild_for_search();
	void page_list(int direction);
	void draw_row_text(const menu_item &item, float x, float y, float width, rgb_t fgcolor, rgb_t bgcolor, bool centred);

	bool m_error_shown = false;
	std::string m_error_message;
	std::shared_ptr<cache> m_shared_cache;
	bool m_software_mode;
	focus_area m_focus = focus_area::LIST;
	bool m_arrow_held = false;
	u64 m_repeat_at = 0;
	util::lru_cache_map<const game_driver *, system_flags> m_flags_cache;

	// what the panels measured or wrapped, kept until its inputs change
	struct panel_measures
	{
		float size = -1.0f, aspect = -1.0f;
		float marker_width = 0.0f, names_width = 0.0f;
	};
	panel_measures m_filter_measures;
	panel_measures m_art_title_measures;
	panel_measures m_info_title_measures;
	std::size_t m_info_title_pages = 0;
	bool m_info_wrapped = false;
	float m_info_wrap_width = 0.0f, m_info_wrap_size = 0.0f, m_info_wrap_aspect = 0.0f;
	std::vector<int> m_info_xstart, m_info_xend;
	int m_art_search_view = -1;
	std::string m_art_search_value, m_art_search;

	static std::map<running_machine *, std::shared_ptr<cache> > s_caches;
	static std::mutex s_cache_guard;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SELMENU_H
