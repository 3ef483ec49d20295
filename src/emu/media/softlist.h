// Software lists: the records of a parsed list (items, their parts and
// name/value pairs), the splitter of the item names users type, and the
// parser that reads a list file into those records.
#ifndef VEXO_EMU_SOFTLIST_H
#define VEXO_EMU_SOFTLIST_H

#include "romentry.h"

#include "corefile.h"
#include "coretypes.h"

#include <array>
#include <list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

enum software_support : u32
{
	SUPPORT_YES = 0,
	SUPPORT_PARTIAL,
	SUPPORT_NO
};

struct XML_ParserStruct;
class software_info;

class feature_list_item
{
public:
	feature_list_item(std::string &&name, std::string &&value) : m_name(std::move(name)), m_value(std::move(value)) { }
	feature_list_item(const std::string &name, const std::string &value) : m_name(name), m_value(value) { }

	const std::string &name() const { return m_name; }
	const std::string &value() const { return m_value; }

private:
	std::string m_name;
	std::string m_value;
};

class software_part
{
public:
	software_part(software_info &info, std::string &&name, std::string &&interface);
	software_part(const software_part &) = delete;
	software_part &operator=(const software_part &) = delete;

	software_info &item() const { return m_item; }
	const std::string &name() const { return m_name; }
	const std::string &interface() const { return m_interface; }
	const std::list<feature_list_item> &features() const { return m_features; }
	const std::vector<rom_entry> &rom_entries() const { return m_rom_entries; }
	std::list<feature_list_item> &features() { return m_features; }
	std::vector<rom_entry> &rom_entries() { return m_rom_entries; }

	// the value of the first feature of that name; null when there is none
	const char *feature(const std::string &feature_name) const;
	// true when the interface is one of the comma-separated list's entries,
	// or when the part has none
	bool matches_interface(const char *interface_list) const;

private:
	software_info &m_item;
	std::string m_name;
	std::string m_interface;
	std::list<feature_list_item> m_features;
	std::vector<rom_entry> m_rom_entries;
};

// Items and parts live in lists so that the parts' references to their item
// and the parser's pointers stay valid while the lists grow.
class software_info
{
public:
	software_info(std::string &&name, std::string &&parent, std::string_view supported);
	software_info(const software_info &) = delete;
	software_info &operator=(const software_info &) = delete;

	const std::string &short_name() const { return m_short_name; }
	const std::string &long_name() const { return m_long_name; }
	const std::string &parent() const { return m_parent; }
	const std::string &year() const { return m_year; }
	const std::string &publisher() const { return m_publisher; }
	u32 supported() const { return m_supported; }
	const std::list<feature_list_item> &info() const { return m_info; }
	const std::list<feature_list_item> &shared_features() const { return m_shared_features; }
	const std::list<software_part> &parts() const { return m_parts; }

	// the first part of that name (any when empty) that fits the interface
	// list when one is given
	const software_part *find_part(const std::string &part_name, const char *interface = nullptr) const;
	bool has_multiple_parts(const char *interface) const;

private:
	friend class softlist_parser;

	u32 m_supported;
	std::string m_short_name;
	std::string m_long_name;
	std::string m_parent;
	std::string m_year;
	std::string m_publisher;
	std::list<feature_list_item> m_info;
	std::list<feature_list_item> m_shared_features;
	std::list<software_part> m_parts;
};

// Splits list:item:part, item:part or item (words of letters, digits and
// underscores joined by single colons); false, with the outputs untouched,
// for anything else. Null outputs are not stored.
bool software_name_parse(const std::string &identifier, std::string *list_name = nullptr, std::string *software_name = nullptr, std::string *part_name = nullptr);

// Whether a name read from a list file may stand as one component of a path:
// not empty, no separators, no ':' or NUL, not "." or "..", no leading '~' or
// '$', and not one of the host's socket or domain pseudo-names.
bool is_plain_path_name(std::string_view name);

// Reads one list file when constructed, appending its items; every problem
// becomes a line "file(line.column): message" in the error stream.
class softlist_parser
{
public:
	softlist_parser(util::core_file &file, const std::string &filename, std::string &description, std::list<software_info> &infolist, std::ostringstream &errors);

	int line() const;
	int column() const;
	const char *parser_error() const;

private:
	enum parse_position
	{
		POS_ROOT,
		POS_MAIN,
		POS_SOFT,
		POS_PART,
		POS_DATA
	};

	using attributes = const char **;

	static void start_handler(void *data, const char *tagname, const char **attributes);
	static void end_handler(void *data, const char *name);
	static void data_handler(void *data, const char *s, int len);

	template <typename Format, typename... Params>
	void parse_error(Format &&fmt, Params &&... args);

	template <std::size_t N>
	std::array<std::string_view, N> parse_attributes(attributes attr, const std::array<std::string_view, N> &names);
	bool parse_name_and_value(attributes attr, std::string &name, std::string &value);
	void add_rom_entry(std::string &&name, std::string &&hashdata, u32 offset, u32 length, u32 flags);

	void parse_root_start(const char *tagname, attributes attr);
	void parse_main_start(const char *tagname, attributes attr);
	void parse_soft_start(const char *tagname, attributes attr);
	void parse_part_start(const char *tagname, attributes attr);
	void parse_data_start(const char *tagname, attributes attr);
	void parse_soft_end(const char *name);
	void parse_rom(attributes attr);
	void parse_disk(attributes attr);

	util::core_file &m_file;
	std::string m_file_name;
	std::list<software_info> &m_items;
	std::ostringstream &m_errors;
	XML_ParserStruct *m_reader;
	bool m_done;
	std::string &m_description;
	bool m_collect_text;
	std::string m_text;
	software_info *m_current_item;
	software_part *m_current_part;
	int m_position;
};

#endif // VEXO_EMU_SOFTLIST_H
