// A chooser over the selection frame listing fixed systems of the UI test
// driver list, for the tests of its panels: the selection is the selected
// system, or a software record the test sets; the frame's panel state is
// read back through it.
#ifndef VEXO_TESTS_FRONTEND_UI_FIXED_CHOOSER_H
#define VEXO_TESTS_FRONTEND_UI_FIXED_CHOOSER_H

#include "ui/filter.h"
#include "ui/selmenu.h"

#include "machine/drivenum.h"

#include <map>
#include <string>
#include <vector>

namespace ui_test {

// Drives the selection frame from tests through a short list of named systems. populate() makes
// one row for each name in m_systems, get_selection() turns the selected row back into its driver,
// and the public wrappers call the frame's panel, artwork and icon functions or hand out its
// fields. A record given to set_software() takes precedence over the selected row.
class fixed_chooser : public ui::menu_select_launch
{
public:
	fixed_chooser(vexo_ui_manager &mui, render_container &container, std::vector<std::string> systems = { "uitest", "uitestkb" })
		: menu_select_launch(mui, container, false)
		, m_systems(std::move(systems))
	{
	}

	// the information panel
	const game_driver *info_system() const { return m_info_system; }
	int info_page() const { return m_info_page; }
	const std::vector<std::string> &info_page_names() const { return m_info_page_names; }
	const std::string &info_text() const { return m_info_text; }
	int info_top_line() const { return m_info_top_line; }
	void set_info_top_line(int line) { m_info_top_line = line; }
	int info_total_lines() const { return m_info_total_lines; }
	int info_visible_lines() const { return m_info_visible_lines; }
	void dats() { inkey_dats(); }

	// the artwork view and the icons
	using menu_select_launch::texture_and_bitmap;
	int art_view() const { return m_art_view; }
	// Makes the view an explicit choice: the automatic choice is switched off, and the image is
	// marked for reloading because the one loaded before belongs to the old view.
	void set_art_view(int view) { m_art_view = u8(view); m_auto_image_view = false; m_reload_image = true; }
	void next_view() { next_image_view(); }
	void previous_view() { previous_image_view(); }
	void title_search(std::string &title, std::string &search) { get_title_search(title, search); }
	void icons(const char *listname) { check_for_icons(listname); }
	bool icons_found() const { return m_icons_found; }
	std::string icon_paths(const char *listname) const { return make_icon_paths(listname); }
	bool icon(const std::string &path, const std::string &name, texture_and_bitmap &dst) const { return load_icon(path, name, dst); }
	bool scale(bitmap_argb32 &&src, texture_and_bitmap &dst) const { return scale_icon(std::move(src), dst); }

	// the hover target a drawing sets with the mouse at (x, y), 1 for none
	template <typename Draw>
	int hover_at(float x, float y, Draw &&draw)
	{
		// The mouse fields have to be in place before draw runs, as the drawing code tests its
		// areas against them. The hit flag is dropped afterwards so that a later drawing does not
		// react to the old position.
		m_mouse_hit = true;
		m_mouse_x = x;
		m_mouse_y = y;
		// Resetting to 1 keeps a target from an earlier call out of the result; if 1 is still
		// there after draw, nothing under the point claimed the mouse.
		m_hover = 1;
		draw(*this);
		m_mouse_hit = false;
		return m_hover;
	}
	float left_panel(float x1, float y1, float x2, float y2)
	{
		return menu_select_launch::draw_left_panel<ui::machine_filter>(ui::machine_filter::UNFILTERED, m_filters, x1, y1, x2, y2);
	}
	using menu_select_launch::draw_right_panel;
	using menu_select_launch::draw_right_box_title;
	using menu_select_launch::draw_common_arrow;
	using menu_select_launch::draw_info_arrow;
	using menu_select_launch::infos_render;
	using menu_select_launch::arts_render;

	// a software record shown instead of the selected system, or none
	void set_software(const ui_software_info *software) { m_software = software; }

protected:
	void populate(float &, float &) override
	{
		for (const std::string &name : m_systems)
		{
			// Each name has to be in the driver list, because the index found goes straight into
			// driver().
			const game_driver &driver = driver_list::driver(std::size_t(driver_list::find(name.c_str())));
			// The row carries the driver's address as its reference, which get_selection() casts
			// back. Rows follow the order of m_systems, so row and system share an index.
			item_append(driver.type.fullname(), std::string(), 0, const_cast<game_driver *>(&driver));
		}
		item_append(ui::menu_item_type::SEPARATOR);
	}
	void handle() override { process(0); }
	void inkey_export() override { }
	float draw_left_panel(float x1, float y1, float x2, float y2) override
	{
		return menu_select_launch::draw_left_panel<ui::machine_filter>(ui::machine_filter::UNFILTERED, m_filters, x1, y1, x2, y2);
	}
	// The driver is dereferenced, so this needs a non-null one.
	void general_info(const game_driver *driver, std::string &buffer) override { buffer = std::string("about ") + driver->name; }
	void get_selection(const ui_software_info *&software, const game_driver *&driver) const override
	{
		software = m_software;
		// The bound keeps rows after the systems out: with the two default systems, rows 0 and 1
		// give a driver, while row 2, the separator, gives null.
		driver = (m_selected >= 0) && (m_selected < int(m_systems.size())) ? static_cast<const game_driver *>(m_items[m_selected].ref) : nullptr;
		// The record's own driver replaces the row's, even when no system row is selected.
		if (m_software)
			driver = m_software->driver;
	}
	render_texture *get_icon_texture(int, void *) override { return nullptr; }
	void make_topbox_text(std::string &line0, std::string &line1, std::string &line2) const override
	{
		line0 = "top";
		line1.clear();
		line2.clear();
	}
	std::string make_driver_description(const game_driver &driver) const override { return driver.type.fullname(); }
	std::string make_software_description(const ui_software_info &software) const override { return software.long_name; }
	void filter_selected() override { }

private:
	std::vector<std::string> m_systems;
	// Not owned: the test keeps the record alive while it is set, and passes null to return to the
	// selected system.
	const ui_software_info *m_software = nullptr;
	// Nothing in this class adds a filter, so the left panel is handed an empty map.
	std::map<ui::machine_filter::type, ui::machine_filter::ptr> m_filters;
};

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_FIXED_CHOOSER_H
