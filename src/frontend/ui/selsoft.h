// The software chooser: every software-list item a system can run, parents'
// titles given to their clones, the items whose media lie in the list's
// folder of a "rompath" folder marked available, families kept together by
// their parent's title, and the fuzzy search over the records; then the
// menu that lists them with "[Start empty]" first, filters and searches
// them, keeps favourites and audits and launches the chosen item. The list
// and the search are reachable on their own, so that the tests and the
// benchmarks drive them without a running machine.
#ifndef VEXO_FRONTEND_UI_SELSOFT_H
#define VEXO_FRONTEND_UI_SELSOFT_H

#include "ui/filter.h"
#include "ui/selmenu.h"
#include "ui/utils.h"

#include "lrucache.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class emu_options;
class media_auditor;
class render_container;
class render_texture;
class vexo_ui_manager;
struct game_driver;

namespace ui {

class menu_select_software : public menu_select_launch
{
public:
	menu_select_software(vexo_ui_manager &mui, render_container &container, const game_driver &driver);
	~menu_select_software() override;

	// one record with its case-folded keys and its penalty for the last search
	class search_item
	{
	public:
		explicit search_item(const ui_software_info &info);

		// 0 when the key is the short name, else the nearer of both names
		void set_penalty(std::u32string_view key);

		const ui_software_info &record() const { return m_record.get(); }
		const std::u32string &short_key() const { return m_short_key; }
		const std::u32string &long_key() const { return m_long_key; }
		double penalty() const { return m_penalty; }

	private:
		std::reference_wrapper<const ui_software_info> m_record;
		std::u32string m_short_key;
		std::u32string m_long_key;
		double m_penalty;
	};

	// called with each list's name as it is recorded
	using list_seen = std::function<void (const char *)>;

	// The system's own record, then every item of its lists that it can run,
	// sorted; the filters' values are gathered on the way and finalised.
	static void build_software_list(
			const game_driver &system,
			emu_options &options,
			std::vector<ui_software_info> &items,
			software_filter_data &filter_values,
			const list_seen &seen = nullptr);
	// Marks the first record of a list whose short name is the lower-cased
	// name (without extension) of a file or folder in "<folder>/<list>/",
	// for every folder of the search path. Lists whose names are not plain
	// file names are not looked into.
	static void mark_available(const char *searchpath, const std::vector<std::string> &list_names, std::vector<ui_software_info> &items);
	// Fills the search list on first use, then scores every record against
	// the search text and orders them by penalty, ties in list order. The
	// records must be the vector the search list was made from.
	static void find_matches(std::string_view search_text, const std::vector<ui_software_info> &items, std::vector<search_item> &search_items);
	// whether the system starts with no software: no media device that must
	// be loaded is left without an image by the options
	static bool can_start_empty(const game_driver &system, emu_options &options);

	// the records, the system's own first, and the filter kind applied
	const std::vector<ui_software_info> &records() const { return m_items; }
	software_filter::type current_filter() const { return m_current_filter; }

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
	void inkey_export() override { }
	float draw_left_panel(float x1, float y1, float x2, float y2) override;
	void general_info(const game_driver *driver, std::string &buffer) override { (void)driver; (void)buffer; }
	void get_selection(const ui_software_info *&software, const game_driver *&driver) const override;
	render_texture *get_icon_texture(int linenum, void *selectedref) override;
	void make_topbox_text(std::string &line0, std::string &line1, std::string &line2) const override;
	std::string make_driver_description(const game_driver &driver) const override;
	std::string make_software_description(const ui_software_info &software) const override;
	void filter_selected() override;

private:
	// a row's icon; an entry of an earlier populate is loaded again
	struct icon_entry
	{
		std::unique_ptr<texture_and_bitmap> icon;
		unsigned generation = 0;
	};

	void inkey_select(const event *menu_event);
	void toggle_favorite(const ui_software_info &info);
	void load_sw_custom_filters();
	// the error box for media that are missing or wrong; the report only when given
	void set_software_error(const media_auditor *report);

	std::map<std::string, std::string> m_icon_path_by_list;
	util::lru_cache_map<const ui_software_info *, icon_entry> m_icon_cache;
	unsigned m_icon_generation = 0;
	const game_driver &m_system;
	bool m_can_start_empty = true;

	// what the list and the search fill
	software_filter_data m_filter_values;
	std::map<software_filter::type, software_filter::ptr> m_filter_table;
	software_filter::type m_current_filter = software_filter::UNFILTERED;
	std::vector<ui_software_info> m_items;
	std::vector<search_item> m_search_items;
	std::vector<std::reference_wrapper<const ui_software_info> > m_listed;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SELSOFT_H
