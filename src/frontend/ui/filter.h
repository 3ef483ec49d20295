// The filters that narrow the system and software selection lists: one
// interface per family, the type enumerations with their names, the
// factories, and the data the choice filters offer.
#ifndef VEXO_FRONTEND_UI_FILTER_H
#define VEXO_FRONTEND_UI_FILTER_H

#include "coretypes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class emu_file;
class favorite_manager;
class inifile_manager;
class render_container;
class vexo_ui_manager;
struct ui_software_info;
struct ui_system_info;

namespace ui {

template <class Impl, class Entry>
class filter_base
{
public:
	virtual ~filter_base() = default;

	virtual const char *config_name() const = 0;
	virtual const char *display_name() const = 0;
	// the current setting, or null when there is none
	virtual const char *filter_text() const = 0;

	virtual bool apply(const Entry &info) const = 0;

	virtual void show_ui(vexo_ui_manager &mui, render_container &container, std::function<void(Impl &)> &&handler) = 0;

	virtual bool wants_adjuster() const = 0;
	virtual const char *adjust_text() const = 0;
	virtual u32 arrow_flags() const = 0;
	virtual bool adjust_left() = 0;
	virtual bool adjust_right() = 0;

	virtual void save_ini(emu_file &file, unsigned indent) const = 0;
};


class machine_filter_data;
class software_filter_data;

class machine_filter : public filter_base<machine_filter, ui_system_info>
{
public:
	enum type : u16
	{
		UNFILTERED = 0,
		AVAILABLE,
		UNAVAILABLE,
		WORKING,
		NOT_WORKING,
		MECHANICAL,
		NOT_MECHANICAL,
		CATEGORY,
		FAVORITES,
		BIOS,
		NOT_BIOS,
		PARENTS,
		CLONES,
		MANUFACTURER,
		YEAR,
		SAVE_SUPPORTED,
		SAVE_UNSUPPORTED,
		CHD_REQUIRED,
		NO_CHD_REQUIRED,
		VERTICAL_SCREEN,
		HORIZONTAL_SCREEN,
		CUSTOM_FILTER,

		COUNT,
		FIRST = 0,
		LAST = COUNT - 1
	};

	using ptr = std::unique_ptr<machine_filter>;
	using data_type = machine_filter_data;

	using filter_base::config_name;
	using filter_base::display_name;

	virtual type get_type() const = 0;
	virtual std::string adorned_display_name(type n) const = 0;

	static const char *config_name(type t);
	static const char *display_name(type t);

	static ptr create(type t, const machine_filter_data &data, const char *value, emu_file *file, unsigned indent);
	static ptr create(emu_file &file, const machine_filter_data &data, unsigned indent);
};


class software_filter : public filter_base<software_filter, ui_software_info>
{
public:
	enum type : u16
	{
		UNFILTERED = 0,
		AVAILABLE,
		UNAVAILABLE,
		FAVORITES,
		PARENTS,
		CLONES,
		YEAR,
		PUBLISHER,
		SUPPORTED,
		PARTIALLY_SUPPORTED,
		UNSUPPORTED,
		RELEASE_REGION,
		DEVICE_TYPE,
		SOFTWARE_LIST,
		CUSTOM_FILTER,

		COUNT,
		FIRST = 0,
		LAST = COUNT - 1
	};

	using ptr = std::unique_ptr<software_filter>;
	using data_type = software_filter_data;

	using filter_base::config_name;
	using filter_base::display_name;

	virtual type get_type() const = 0;
	virtual std::string adorned_display_name(type n) const = 0;

	static const char *config_name(type t);
	static const char *display_name(type t);

	static ptr create(type t, const software_filter_data &data, const char *value, emu_file *file, unsigned indent);
	static ptr create(emu_file &file, const software_filter_data &data, unsigned indent);
};


class machine_filter_data
{
public:
	const std::vector<std::string> &manufacturers() const { return m_manufacturers; }
	const std::vector<std::string> &years() const { return m_years; }

	// the text up to the character before its first "(", or all of it
	static std::string_view extract_manufacturer(std::string_view manufacturer);

	void add_manufacturer(std::string_view manufacturer);
	void add_year(std::string_view year);
	void finalise();

	machine_filter::type get_current_filter_type() const { return m_current_filter; }
	void set_current_filter_type(machine_filter::type type) { m_current_filter = type; }

	// made on first use and kept; null for a value that is no type
	machine_filter *get_filter(machine_filter::type type);
	machine_filter *get_current_filter() { return get_filter(m_current_filter); }
	void set_filter(machine_filter::ptr &&filter);
	// the objects made so far, by type
	const std::map<machine_filter::type, machine_filter::ptr> &get_filters() const { return m_filters; }

	// one filter line at the top level; a type already held keeps its object
	bool load_ini(emu_file &file);
	std::string get_config_string() const;

private:
	std::vector<std::string> m_manufacturers;
	std::vector<std::string> m_years;
	machine_filter::type m_current_filter = machine_filter::UNFILTERED;
	std::map<machine_filter::type, machine_filter::ptr> m_filters;
};


class software_filter_data
{
public:
	const std::vector<std::string> &regions() const { return m_regions; }
	const std::vector<std::string> &publishers() const { return m_publishers; }
	const std::vector<std::string> &years() const { return m_years; }
	const std::vector<std::string> &device_types() const { return m_device_types; }
	const std::vector<std::string> &list_names() const { return m_list_names; }
	const std::vector<std::string> &list_descriptions() const { return m_list_descriptions; }

	// "<none>" unless the run of letters after the first "(" is a region code
	static std::string extract_region(std::string_view longname);
	// the text up to the character before its first "(", or all of it
	static std::string_view extract_publisher(std::string_view publisher);

	void add_region(std::string_view longname);
	void add_publisher(std::string_view publisher);
	void add_year(std::string_view year);
	void add_device_type(std::string_view device_type);
	void add_list(std::string_view name, std::string_view description);
	void finalise();

private:
	std::vector<std::string> m_regions;
	std::vector<std::string> m_publishers;
	std::vector<std::string> m_years;
	std::vector<std::string> m_device_types;
	std::vector<std::string> m_list_names;
	std::vector<std::string> m_list_descriptions;
};


// The remembered filter as the system menu keeps it in "last_used_filter"
// ("Year,1996", or a name alone), read back through load_ini.
bool load_last_used_filter(machine_filter_data &data, std::string_view text);

// The category filters read the machine manager's current category index
// and the software favourites filter its favourites; programs without a
// machine manager (the tests, the benchmarks) name their own here, and
// nulls go back to the manager's.
void set_filter_services(inifile_manager *index, favorite_manager *favorites);

// Replaces the filter file name along path with what save writes into it;
// a file that cannot be written is said on the terminal.
void save_filter_file(const char *path, const std::string &name, const std::function<void (emu_file &)> &save);

} // namespace ui

#endif // VEXO_FRONTEND_UI_FILTER_H
