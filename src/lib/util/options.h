// The typed option store: options with aliases, defaults, ranges and
// priorities, filled from static tables and read back by name.
#ifndef VEXO_LIB_UTIL_OPTIONS_H
#define VEXO_LIB_UTIL_OPTIONS_H

#include "strformat.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace util { class core_file; }

struct options_entry;

class options_exception : public std::exception
{
public:
	const char *what() const noexcept override { return m_message.c_str(); }

protected:
	explicit options_exception(std::string &&message) : m_message(std::move(message)) { }

private:
	std::string m_message;
};

// The format constructors take C-string and character-array formats only, so
// that copying an exception never ends up in the formatter.
template <typename Format>
concept options_message_format = std::is_convertible_v<Format, const char *>;

// The store is usable; some settings were ignored.
class options_warning_exception : public options_exception
{
public:
	explicit options_warning_exception(std::string &&message) : options_exception(std::move(message)) { }

	template <typename Format, typename... Params>
		requires options_message_format<Format>
	explicit options_warning_exception(Format &&fmt, Params &&... args)
		: options_exception(util::string_format(std::forward<Format>(fmt), std::forward<Params>(args)...))
	{
	}
};

// The input cannot be accepted.
class options_error_exception : public options_exception
{
public:
	explicit options_error_exception(std::string &&message) : options_exception(std::move(message)) { }

	template <typename Format, typename... Params>
		requires options_message_format<Format>
	explicit options_error_exception(Format &&fmt, Params &&... args)
		: options_exception(util::string_format(std::forward<Format>(fmt), std::forward<Params>(args)...))
	{
	}
};

class core_options
{
public:
	enum class option_type : int
	{
		INVALID = 0, // ends a table of options_entry rows
		HEADER = 1,
		COMMAND = 2,
		BOOLEAN = 3,
		INTEGER = 4,
		FLOAT = 5,
		STRING = 6
	};

	// Outcome of a parse; a pass keeps the worst it met.
	enum class condition_type : int
	{
		NONE = 0,
		WARNING = 1,
		ERROR = 2
	};

	using value_changed_handler = std::function<void(const char *)>;
	// Looks at a value before it is stored; refuses it by throwing
	// options_error_exception, which leaves the entry as it was.
	using value_check = std::function<void(const std::string &)>;

	class entry
	{
	public:
		using shared_ptr = std::shared_ptr<entry>;
		using weak_ptr = std::weak_ptr<entry>;

		entry(const entry &) = delete;
		entry &operator=(const entry &) = delete;
		virtual ~entry() = default;

		// Null when the option has no value (headers, commands).
		virtual const char *value() const { return nullptr; }
		// Only entries that have a default support these two; the base throws
		// std::logic_error.
		virtual const std::string &default_value() const;
		virtual const char *minimum() const { return nullptr; }
		virtual const char *maximum() const { return nullptr; }
		virtual void set_default_value(std::string &&newvalue);
		virtual void revert(int priority_hi, int priority_lo);

		// A lower priority than the current one is ignored unless forced.
		void set_value(std::string &&newvalue, int priority_value, bool always_override);

		bool has_range() const { return minimum() && maximum(); }
		const std::vector<std::string> &names() const { return m_names; }
		// The first name; empty for a header.
		const std::string &name() const;
		int priority() const { return m_priority; }
		option_type type() const { return m_type; }
		const char *description() const { return m_description; }

		void set_description(const char *description) { m_description = description; }
		void set_value_changed_handler(value_changed_handler &&handler) { m_value_changed_handler = std::move(handler); }
		void set_value_check(value_check &&check) { m_value_check = std::move(check); }

	protected:
		entry(std::vector<std::string> &&names, option_type type = option_type::STRING, const char *description = nullptr);

		// May reject the text by throwing options_warning_exception or
		// options_error_exception.
		virtual void internal_set_value(std::string &&newvalue) = 0;

		void set_priority(int priority_value) { m_priority = priority_value; }

	private:
		std::vector<std::string> m_names;
		int m_priority;
		option_type m_type;
		const char *m_description;
		value_changed_handler m_value_changed_handler;
		value_check m_value_check;
	};

	// An option made from a table row, or a header. Values are stored as given;
	// the numeric readers decide what unusable text means.
	class simple_entry : public entry
	{
	public:
		simple_entry(
				std::vector<std::string> &&names,
				const char *description,
				option_type type,
				std::string &&defdata,
				std::string &&minimum,
				std::string &&maximum);

		const char *value() const override;
		const std::string &default_value() const override { return m_defdata; }
		// Never null, so has_range() holds for every simple entry.
		const char *minimum() const override { return m_minimum.c_str(); }
		const char *maximum() const override { return m_maximum.c_str(); }
		void set_default_value(std::string &&newvalue) override;
		void revert(int priority_hi, int priority_lo) override;

	protected:
		// an integer or float text that is not one number (empty text too, unless
		// the default is empty) or lies outside the range is refused, keeping the value
		void internal_set_value(std::string &&newvalue) override;

	private:
		std::string m_data;
		std::string m_defdata;
		std::string m_minimum;
		std::string m_maximum;
	};

	core_options();
	core_options(const core_options &) = delete;
	core_options &operator=(const core_options &) = delete;
	virtual ~core_options();

	void add_entries(const options_entry *entrylist, bool override_existing = false);
	void add_entry(const options_entry &data, bool override_existing = false);
	void add_entry(
			std::vector<std::string> &&names,
			const char *description,
			option_type type,
			std::string &&default_value = "",
			std::string &&minimum = "",
			std::string &&maximum = "");
	// Entries always go to the end; the header argument is accepted for callers
	// that name one.
	void add_entry(entry::shared_ptr &&data, const char *after_header = nullptr);
	void add_header(const char *description);
	void remove_entry(entry &delentry);

	entry::shared_ptr get_entry(const std::string &name);
	std::shared_ptr<const entry> get_entry(const std::string &name) const;
	bool header_exists(const char *description) const;

	// Unknown names read as null text and as 0.
	const char *value(const char *option) const;
	const char *description(const char *option) const;
	int int_value(const char *option) const;
	float float_value(const char *option) const;

	// The named setters throw std::invalid_argument for a name no option has.
	void set_value(const std::string &name, const std::string &value, int priority);
	void set_value(const std::string &name, std::string &&value, int priority);
	void set_value(const std::string &name, int value, int priority);
	void set_value(const std::string &name, float value, int priority);
	void set_default_value(const char *name, const char *defvalue);
	void set_description(const char *name, const char *description);
	void set_value_changed_handler(const std::string &name, value_changed_handler &&handler);
	void set_value_check(const std::string &name, value_check &&check);
	// Holds the option to a range its row cannot write (one below zero, or one
	// for a row without): a number outside it is refused as the row's own
	// range refuses it; text that is no number is the kind's to refuse. It is
	// the option's value check.
	void set_value_range(const std::string &name, const std::string &minimum, const std::string &maximum);

	void revert(int priority_hi, int priority_lo);
	void copy_from(const core_options &that);

	// every entry in the order it was added
	const std::vector<entry::shared_ptr> &entries() const { return m_entries; }
	const std::string &command() const { return m_command; }
	const std::vector<std::string> &command_arguments() const { return m_command_arguments; }

	// The names that declare positional arguments, "<UNADORNED0>" to
	// "<UNADORNED15>": the option named with index n takes the (n+1)th plain
	// word; the 17th and later all go to the last name.
	static constexpr int UNADORNED_COUNT = 16;
	static const char *const s_option_unadorned[UNADORNED_COUNT];

	// Command line and INI text; the INI reader lives with the file layer.
	void parse_command_line(const std::vector<std::string> &args, int priority, bool ignore_unknown_options = false);
	void parse_ini_file(util::core_file &inifile, int priority, bool ignore_unknown_options, bool always_override);
	std::string output_ini(const core_options *diff = nullptr) const;
	std::string output_help() const;

	// Sets like entry::set_value, collecting a rejection into problems and
	// condition in place of letting it pass.
	static void do_set_value(
			entry &curentry,
			std::string &&data,
			int priority,
			std::ostream &error_stream,
			condition_type &condition);
	static void throw_options_exception_if_appropriate(condition_type condition, std::ostringstream &error_stream);

protected:
	// Called by the command-line parser after each command argument is stored.
	virtual void command_argument_processed() { }

private:
	struct name_hash
	{
		using is_transparent = void;
		std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
	};

	using entry_map = std::unordered_map<std::string, entry::weak_ptr, name_hash, std::equal_to<>>;

	entry *find_entry(std::string_view name) const;
	entry &existing_entry(std::string_view name) const;

	std::vector<entry::shared_ptr> m_entries;
	entry_map m_entrymap;
	std::string m_command;
	std::vector<std::string> m_command_arguments;
};

// One row of a static option table. A table ends at the first row whose name
// is null and whose type is not a header.
struct options_entry
{
	const char *name;
	const char *defvalue;
	core_options::option_type type;
	const char *description;
};

#endif // VEXO_LIB_UTIL_OPTIONS_H
