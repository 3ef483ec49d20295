// The scope in which layout attributes are read: variables and parameters
// with their ~name~ references, the predefined device and screen variables,
// and the readers of numbers, bounds, colours and orientations.
#ifndef VEXO_EMU_LAYOUT_ENV_H
#define VEXO_EMU_LAYOUT_ENV_H

#include "render.h"

#include "strformat.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class device_t;
class running_machine;
namespace util::xml { class data_node; }

namespace emu::render::detail {

// no layout needs attribute text longer; doubling references would otherwise grow without end
constexpr std::size_t LAYOUT_MAX_EXPANSION = 65536;
// What one file may read from its attributes through repeats and groups:
// each text read, expanded or not, with one byte for each attribute passed
// on the way to it, and what components keep for each entry of a list. The
// item limit counts nodes, whatever their size; this bounds the memory and
// time the file takes.
constexpr std::size_t LAYOUT_MAX_READ_BYTES = 64 << 20;

// a malformed document: ends the whole file
class layout_syntax_error : public std::invalid_argument
{
public:
	template <typename Format, typename... Params>
	explicit layout_syntax_error(Format &&fmt, Params &&...args)
		: std::invalid_argument(util::string_format(std::forward<Format>(fmt), std::forward<Params>(args)...))
	{
	}
};

// something the machine lacks: ends only the view being built
class layout_reference_error : public std::out_of_range
{
public:
	template <typename Format, typename... Params>
	explicit layout_reference_error(Format &&fmt, Params &&...args)
		: std::out_of_range(util::string_format(std::forward<Format>(fmt), std::forward<Params>(args)...))
	{
	}
};

class layout_environment
{
public:
	// the file name, when given, is what warnings about the file's attributes name
	explicit layout_environment(device_t &device, const char *filename = nullptr) : m_device(device), m_filename(filename ? filename : ""), m_read(&m_own_read) { }
	explicit layout_environment(layout_environment &next) : m_device(next.m_device), m_next(&next), m_filename(next.m_filename), m_read(next.m_read) { }
	layout_environment(const layout_environment &) = delete;
	layout_environment &operator=(const layout_environment &) = delete;

	device_t &device() const { return m_device; }
	running_machine &machine() const;

	static constexpr bool is_variable_start(char c) { return c == '~'; }

	// The pair is the input itself when nothing was substituted; otherwise
	// NUL-terminated text valid until this environment's next expansion.
	std::pair<const char *, const char *> expand(const char *begin, const char *end);
	std::pair<const char *, const char *> expand(const char *str);

	// the default is returned as given, not expanded
	const char *get_attribute_string(const util::xml::data_node &node, const char *name, const char *defvalue);
	int get_attribute_int(const util::xml::data_node &node, const char *name, int defvalue);
	float get_attribute_float(const util::xml::data_node &node, const char *name, float defvalue);

	// a null node gives the default of each
	void parse_bounds(const util::xml::data_node *node, render_bounds &result);
	render_color parse_color(const util::xml::data_node *node);
	int parse_orientation(const util::xml::data_node *node);

	std::string parameter_name(const util::xml::data_node &node);
	void set_parameter(const util::xml::data_node &node);
	void set_repeat_parameter(const util::xml::data_node &node, bool init);
	// after each pass of a repeat: plain parameters go, generators step
	void increment_parameters();
	void set(std::string &&name, std::string &&value);

	// bytes the file's reading has made, counted against its budget
	void charge(std::size_t bytes);

	// exposed for tests: the number of variables defined in this scope
	std::size_t entry_count() const { return m_entries.size(); }

private:
	class entry
	{
	public:
		entry(std::string &&name, std::string &&text);
		entry(std::string &&name, s64 value);
		entry(std::string &&name, std::string &&start, s64 increment, int shift);
		entry(std::string &&name, std::string &&start, double increment, int shift);

		const std::string &name() const { return m_name; }
		bool is_generator() const { return m_generator; }
		const std::string &text();
		void set(std::string &&text);
		void increment();

	private:
		void shift_value();

		std::string m_name;
		std::string m_text;
		s64 m_int_value = 0;
		s64 m_int_increment = 0;
		double m_float_value = 0.0;
		double m_float_increment = 0.0;
		int m_shift = 0;
		bool m_text_valid = false;
		bool m_int_valid = false;
		bool m_float_valid = false;
		bool m_generator = false;
	};

	entry *find_entry(std::string_view name);
	entry *find_local(std::string_view name);
	void warn_unreadable_number(const util::xml::data_node &node, const char *name, const char *text) const;
	void insert_entry(entry &&e);
	void cache_device_entries();

	std::vector<entry> m_entries;
	std::string m_buffer;
	device_t &m_device;
	layout_environment *m_next = nullptr;
	std::string_view m_filename;
	// what the outermost scope has read, which its inner scopes add to
	std::size_t m_own_read = 0;
	std::size_t *m_read;
	bool m_cached = false;
};

} // namespace emu::render::detail

#endif // VEXO_EMU_LAYOUT_ENV_H
