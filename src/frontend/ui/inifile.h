// The index of the category INI files along "categorypath", and the user's
// favourite systems and software items kept in "favorites.ini" along
// "ui_path". One of each lives for each running machine.
#ifndef VEXO_FRONTEND_UI_INIFILE_H
#define VEXO_FRONTEND_UI_INIFILE_H

#include "ui/utils.h"

#include "coretypes.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

class emu_file;
class running_machine;
class ui_options;
struct game_driver;

class inifile_manager
{
public:
	explicit inifile_manager(ui_options &options);
	ui_options &options() const { return m_ui_options; }

	std::size_t file_count() const { return m_file_index.size(); }
	const std::string &file_name(std::size_t file) const { return m_file_index[file].first; }
	std::size_t category_count(std::size_t file) const { return m_file_index[file].second.size(); }
	const std::string &category_name(std::size_t file, std::size_t category) const { return m_file_index[file].second[category].first; }
	// where the category's body starts: the byte after its header line
	s64 category_offset(std::size_t file, std::size_t category) const { return m_file_index[file].second[category].second; }

	// adds the systems named in that section; the indices must be valid
	void load_ini_category(std::size_t file, std::size_t category, std::unordered_set<const game_driver *> &result) const;

	static constexpr const char *SETTINGS_SECTION = "FOLDER_SETTINGS";

private:
	// a category's name and the offset of the byte after its header line
	using category = std::pair<std::string, s64>;
	using categories = std::vector<category>;

	void init_category(std::string &&filename, emu_file &file);

	ui_options &m_ui_options;
	std::vector<std::pair<std::string, categories> > m_file_index;
};


class favorite_manager
{
public:
	explicit favorite_manager(ui_options &options);
	ui_options &options() const { return m_ui_options; }

	void add_favorite_system(const game_driver &driver);
	void add_favorite_software(const ui_software_info &swinfo);
	// the mounted software-list items, or the system when there are none
	void add_favorite(running_machine &machine);

	bool remove_favorite_system(const game_driver &driver);
	void remove_favorite_software(const ui_software_info &swinfo);
	// the first mounted item that is a favourite, or the system
	void remove_favorite(running_machine &machine);

	bool is_favorite_system(const game_driver &driver) const;
	// the same list and item, for any system
	bool is_favorite_software(const ui_software_info &swinfo) const;
	// the same list, item and system
	bool is_favorite_system_software(const ui_software_info &swinfo) const;
	bool is_favorite(running_machine &machine) const;

	// by title, then system title, then list name
	template <typename T> void visit_sorted(T &&action)
	{
		update_sorted();
		for (const ui_software_info &info : m_sorted_view)
			action(info);
	}

	// Writes the file, or deletes it when there is no favourite (a link is
	// kept, naming a file of none); false, with what failed said and kept
	// in save_error, when it did not. The change stays in memory either way.
	bool save_favorites();
	// why the last change was not saved; empty when it was
	const std::string &save_error() const { return m_save_error; }

	static constexpr const char *FAVORITE_FILENAME = "favorites.ini";

private:
	// a software record without building one
	struct software_key
	{
		const game_driver &driver;
		std::string_view list;
		std::string_view short_name;
	};
	// a list item whatever its system
	struct any_system_key
	{
		std::string_view list;
		std::string_view short_name;
	};

	struct favorite_compare
	{
		using is_transparent = void;

		bool operator()(const ui_software_info &lhs, const ui_software_info &rhs) const;
		bool operator()(const ui_software_info &lhs, const game_driver &rhs) const;
		bool operator()(const game_driver &lhs, const ui_software_info &rhs) const;
		bool operator()(const ui_software_info &lhs, const software_key &rhs) const;
		bool operator()(const software_key &lhs, const ui_software_info &rhs) const;
		bool operator()(const ui_software_info &lhs, const any_system_key &rhs) const;
		bool operator()(const any_system_key &lhs, const ui_software_info &rhs) const;
	};

	using favorites_set = std::set<ui_software_info, favorite_compare>;
	using sorted_favorites = std::vector<std::reference_wrapper<const ui_software_info> >;

	void load_favorites();
	void reload_favorites();
	void add_impl(ui_software_info &&info);
	template <typename Key> bool remove_impl(const Key &key);
	// the action on each counting image device, stopping when it returns
	// true; the system's action when the system is arcade or none counts
	template <typename OnImage, typename OnSystem>
	void apply_running_machine(running_machine &machine, OnImage &&on_image, OnSystem &&on_system) const;
	void update_sorted();

	ui_options &m_ui_options;
	favorites_set m_entries;
	sorted_favorites m_sorted_view;
	bool m_sort_pending = true;
	std::string m_save_buffer;
	std::string m_save_error;
};

#endif // VEXO_FRONTEND_UI_INIFILE_H
