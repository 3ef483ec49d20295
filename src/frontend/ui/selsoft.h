// The software chooser's list: every software-list item a system can run,
// parents' titles given to their clones, the items whose media lie in the
// list's folder of a "rompath" folder marked available, families kept
// together by their parent's title, and the fuzzy search over the records.
// The list and the search are reachable on their own, so that the tests and
// the benchmarks drive them without a running machine; the menu's rows,
// keys and launching are not built yet, so the menu cannot be made yet.
#ifndef VEXO_FRONTEND_UI_SELSOFT_H
#define VEXO_FRONTEND_UI_SELSOFT_H

#include "ui/filter.h"
#include "ui/selmenu.h"
#include "ui/utils.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class emu_options;
struct game_driver;

namespace ui {

class menu_select_software : public menu_select_launch
{
public:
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

private:
	// what the list and the search fill
	software_filter_data m_filter_values;
	std::vector<ui_software_info> m_items;
	std::vector<search_item> m_search_items;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SELSOFT_H
