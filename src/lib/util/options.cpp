// The typed option store.
#include "options.h"

#include "corestr.h"
#include "numtext.h"
#include "optparse.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {

bool is_blank(std::string_view text)
{
	return std::all_of(text.begin(), text.end(), [] (char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// The leading number of the text, read the way a classic-locale stream does:
// "12abc" gives 12, "0x10" gives 0; text that starts no number, or a number
// out of the type's range, gives none. With `rest`, what follows the number.
template <typename T>
std::optional<T> parse_number(const std::string &text, std::string_view *rest = nullptr)
{
	std::istringstream stream(text);
	stream.imbue(std::locale::classic());
	T result;
	if (!(stream >> result))
		return std::nullopt;
	if (rest)
		*rest = std::string_view(text).substr(stream.eof() ? text.size() : std::string::size_type(stream.tellg()));
	return result;
}

template <typename T>
T read_number(const char *text)
{
	return text ? parse_number<T>(text).value_or(T(0)) : T(0);
}

// The whole text, blanks around it aside, must be one decimal number: "5x",
// "0x3" and, for an integer, "2.6" would be read as a number the user did not
// write, and empty text as 0.
template <typename T>
bool is_number(const std::string &text)
{
	return util::whole_number<T>(text).has_value();
}

// A number given for an entry with a range lies inside it, bounds included;
// the bounds are read as the entry's own kind reads them.
template <typename T>
bool within(const std::string &text, const std::string &minimum, const std::string &maximum)
{
	std::optional<T> const value = parse_number<T>(text);
	std::optional<T> const low = parse_number<T>(minimum);
	std::optional<T> const high = parse_number<T>(maximum);
	return !value || !low || !high || ((*low <= *value) && (*value <= *high));
}

std::vector<std::string> split_names(const std::string &text)
{
	std::vector<std::string> names;
	std::string::size_type start = 0;
	for (;;)
	{
		auto const end = text.find(';', start);
		if (end == std::string::npos)
		{
			names.emplace_back(text, start);
			return names;
		}
		names.emplace_back(text, start, end - start);
		start = end + 1;
	}
}

} // anonymous namespace


//-------------------------------------------------
//  entry
//-------------------------------------------------

core_options::entry::entry(std::vector<std::string> &&names, option_type type, const char *description)
	: m_names(std::move(names))
	, m_priority(0)
	, m_type(type)
	, m_description(description)
{
}

const std::string &core_options::entry::default_value() const
{
	throw std::logic_error("option entry has no default value");
}

void core_options::entry::set_default_value(std::string &&)
{
	throw std::logic_error("option entry does not support a default value");
}

void core_options::entry::revert(int, int)
{
}

void core_options::entry::set_value(std::string &&newvalue, int priority_value, bool always_override)
{
	if (!always_override && priority_value < m_priority)
		return;

	// A CR or LF would end the value's INI line early, and the rest read back
	// as lines of their own; a NUL makes the reader drop the line.
	std::string::size_type const odd = newvalue.find_first_of(std::string_view("\r\n\0", 3));
	if (odd != std::string::npos)
		throw options_error_exception("Error: the value of option %s holds a %s, which no INI line can hold\n", name(), newvalue[odd] ? "line end" : "NUL byte");
	// an INI line has no escapes: what it cannot carry would be saved cut
	if (!util::options_text::ini_holds(newvalue))
		throw options_error_exception("Error: the value of option %s cannot be held by an INI line, which would read a '#' of it as a comment or drop its outer quotes\n", name());

	// a rejected value leaves priority and listeners untouched
	if (m_value_check)
		m_value_check(newvalue);
	internal_set_value(std::move(newvalue));
	m_priority = priority_value;
	if (m_value_changed_handler)
		m_value_changed_handler(value());
}

const std::string &core_options::entry::name() const
{
	static const std::string s_no_name;
	return m_names.empty() ? s_no_name : m_names.front();
}


//-------------------------------------------------
//  simple_entry
//-------------------------------------------------

core_options::simple_entry::simple_entry(
		std::vector<std::string> &&names,
		const char *description,
		option_type type,
		std::string &&defdata,
		std::string &&minimum,
		std::string &&maximum)
	: entry(std::move(names), type, description)
	, m_data(defdata)
	, m_defdata(std::move(defdata))
	, m_minimum(std::move(minimum))
	, m_maximum(std::move(maximum))
{
}

const char *core_options::simple_entry::value() const
{
	switch (type())
	{
	case option_type::BOOLEAN:
	case option_type::INTEGER:
	case option_type::FLOAT:
	case option_type::STRING:
		return m_data.c_str();
	default:
		return nullptr;
	}
}

void core_options::simple_entry::internal_set_value(std::string &&newvalue)
{
	// empty text is a number option's value only where it is the default
	if (is_blank(newvalue) && is_blank(m_defdata))
	{
		m_data = std::move(newvalue);
		return;
	}
	// "2", "-1", "+1" or "yes" would each be read as a setting the text does not say
	if ((type() == option_type::BOOLEAN) && !util::whole_boolean(newvalue))
		throw options_error_exception("Error: option %s expects 0 or 1, not \"%s\"\n", name(), newvalue);
	if ((type() == option_type::INTEGER) && !is_number<int>(newvalue))
		throw options_error_exception("Error: option %s expects an integer, not \"%s\"\n", name(), newvalue);
	if ((type() == option_type::FLOAT) && !is_number<float>(newvalue))
		throw options_error_exception("Error: option %s expects a number, not \"%s\"\n", name(), newvalue);
	// a value outside the range would reach its readers as given
	if (!m_minimum.empty() && !m_maximum.empty())
	{
		bool const inside = (type() == option_type::INTEGER) ? within<int>(newvalue, m_minimum, m_maximum)
				: (type() == option_type::FLOAT) ? within<float>(newvalue, m_minimum, m_maximum)
				: true;
		if (!inside)
			throw options_error_exception("Error: option %s expects a value from %s to %s, not \"%s\"\n", name(), m_minimum, m_maximum, newvalue);
	}
	m_data = std::move(newvalue);
}

void core_options::simple_entry::set_default_value(std::string &&newvalue)
{
	m_defdata = std::move(newvalue);
	m_data = m_defdata;
}

void core_options::simple_entry::revert(int priority_hi, int priority_lo)
{
	if (priority() < priority_lo || priority() > priority_hi)
		return;

	// listeners hear the default while the old priority still stands
	set_value(std::string(m_defdata), priority(), true);
	set_priority(0);
}


//-------------------------------------------------
//  core_options
//-------------------------------------------------

core_options::core_options() = default;

core_options::~core_options() = default;

void core_options::add_entries(const options_entry *entrylist, bool override_existing)
{
	if (!entrylist)
		return;
	for (const options_entry *row = entrylist; row->name || row->type == option_type::HEADER; ++row)
		add_entry(*row, override_existing);
}

void core_options::add_entry(const options_entry &data, bool override_existing)
{
	std::string nametext = data.name ? data.name : "";

	// a trailing "(min-max)" is the range, not part of the names
	std::string minimum, maximum;
	auto const open = nametext.find('(');
	auto const dash = (open != std::string::npos) ? nametext.find('-', open + 1) : std::string::npos;
	auto const close = (dash != std::string::npos) ? nametext.find(')', dash + 1) : std::string::npos;
	if (close != std::string::npos)
	{
		minimum.assign(nametext, open + 1, dash - open - 1);
		maximum.assign(nametext, dash + 1, close - dash - 1);
		strtrimspace(minimum);
		strtrimspace(maximum);
		nametext.erase(open, close - open + 1);
	}

	std::vector<std::string> names;
	if (data.type != option_type::HEADER)
		names = split_names(nametext);

	for (;;)
	{
		entry *taken = nullptr;
		for (const std::string &name : names)
		{
			taken = find_entry(name);
			if (taken)
				break;
		}
		if (!taken)
			break;
		if (!override_existing)
			return;
		remove_entry(*taken);
	}

	add_entry(
			std::move(names),
			data.description,
			data.type,
			std::string(data.defvalue ? data.defvalue : ""),
			std::move(minimum),
			std::move(maximum));
}

void core_options::add_entry(
		std::vector<std::string> &&names,
		const char *description,
		option_type type,
		std::string &&default_value,
		std::string &&minimum,
		std::string &&maximum)
{
	add_entry(std::make_shared<simple_entry>(
			std::move(names),
			description,
			type,
			std::move(default_value),
			std::move(minimum),
			std::move(maximum)));
}

void core_options::add_entry(entry::shared_ptr &&data, const char *)
{
	if (!data)
		throw std::invalid_argument("null option entry");

	// the first entry to claim a name keeps it
	for (const std::string &name : data->names())
	{
		m_entrymap.try_emplace(name, data);
		if (data->type() == option_type::BOOLEAN)
			m_entrymap.try_emplace("no" + name, data);
	}
	m_entries.push_back(std::move(data));
}

void core_options::add_header(const char *description)
{
	add_entry(std::vector<std::string>(), description, option_type::HEADER);
}

void core_options::remove_entry(entry &delentry)
{
	auto const position = std::find_if(
			m_entries.begin(),
			m_entries.end(),
			[&delentry] (const entry::shared_ptr &candidate) { return candidate.get() == &delentry; });
	if (position == m_entries.end())
		return;

	// keep the entry alive until its names are gone
	entry::shared_ptr const keep = *position;
	m_entries.erase(position);

	auto const unindex = [this, &delentry] (const std::string &name)
	{
		auto const found = m_entrymap.find(name);
		if (found != m_entrymap.end() && found->second.lock().get() == &delentry)
			m_entrymap.erase(found);
	};
	for (const std::string &name : delentry.names())
	{
		unindex(name);
		if (delentry.type() == option_type::BOOLEAN)
			unindex("no" + name);
	}
}

core_options::entry *core_options::find_entry(std::string_view name) const
{
	auto const found = m_entrymap.find(name);
	if (found == m_entrymap.end())
		return nullptr;

	// every indexed entry is also owned by m_entries
	return found->second.lock().get();
}

core_options::entry &core_options::existing_entry(std::string_view name) const
{
	entry *const found = find_entry(name);
	if (!found)
		throw std::invalid_argument("unknown option: " + std::string(name));
	return *found;
}

core_options::entry::shared_ptr core_options::get_entry(const std::string &name)
{
	auto const found = m_entrymap.find(name);
	return (found != m_entrymap.end()) ? found->second.lock() : nullptr;
}

std::shared_ptr<const core_options::entry> core_options::get_entry(const std::string &name) const
{
	auto const found = m_entrymap.find(name);
	return (found != m_entrymap.end()) ? found->second.lock() : nullptr;
}

bool core_options::header_exists(const char *description) const
{
	if (!description)
		return false;
	return std::any_of(
			m_entries.begin(),
			m_entries.end(),
			[description] (const entry::shared_ptr &candidate)
			{
				return candidate->type() == option_type::HEADER
						&& candidate->description()
						&& !std::strcmp(candidate->description(), description);
			});
}

const char *core_options::value(const char *option) const
{
	entry const *const found = option ? find_entry(option) : nullptr;
	return found ? found->value() : nullptr;
}

const char *core_options::description(const char *option) const
{
	entry const *const found = option ? find_entry(option) : nullptr;
	return found ? found->description() : nullptr;
}

int core_options::int_value(const char *option) const
{
	return read_number<int>(value(option));
}

float core_options::float_value(const char *option) const
{
	return read_number<float>(value(option));
}

void core_options::set_value(const std::string &name, const std::string &value, int priority)
{
	existing_entry(name).set_value(std::string(value), priority, false);
}

void core_options::set_value(const std::string &name, std::string &&value, int priority)
{
	existing_entry(name).set_value(std::move(value), priority, false);
}

// Numbers are written in the classic locale so that they read back the same.
void core_options::set_value(const std::string &name, int value, int priority)
{
	set_value(name, util::string_format(std::locale::classic(), "%d", value), priority);
}

void core_options::set_value(const std::string &name, float value, int priority)
{
	set_value(name, util::string_format(std::locale::classic(), "%f", value), priority);
}

void core_options::set_default_value(const char *name, const char *defvalue)
{
	existing_entry(name ? name : "").set_default_value(std::string(defvalue ? defvalue : ""));
}

void core_options::set_description(const char *name, const char *description)
{
	existing_entry(name ? name : "").set_description(description);
}

void core_options::set_value_changed_handler(const std::string &name, value_changed_handler &&handler)
{
	existing_entry(name).set_value_changed_handler(std::move(handler));
}

void core_options::set_value_check(const std::string &name, value_check &&check)
{
	existing_entry(name).set_value_check(std::move(check));
}

void core_options::set_value_range(const std::string &name, const std::string &minimum, const std::string &maximum)
{
	entry &target = existing_entry(name);
	target.set_value_check([shown = target.name(), minimum, maximum] (const std::string &value)
	{
		std::string_view rest;
		if (parse_number<double>(value, &rest) && is_blank(rest) && !within<double>(value, minimum, maximum))
			throw options_error_exception("Error: option %s expects a value from %s to %s, not \"%s\"\n", shown, minimum, maximum, value);
	});
}

void core_options::revert(int priority_hi, int priority_lo)
{
	// walk a snapshot: an entry's listener or setter may add or remove options
	std::vector<entry::shared_ptr> const snapshot(m_entries);
	for (const entry::shared_ptr &curentry : snapshot)
	{
		if (curentry->type() != option_type::HEADER)
			curentry->revert(priority_hi, priority_lo);
	}
}

void core_options::copy_from(const core_options &that)
{
	std::vector<entry::shared_ptr> const snapshot(m_entries);
	for (const entry::shared_ptr &dest : snapshot)
	{
		if (dest->names().empty() || dest->type() == option_type::COMMAND)
			continue;

		entry const *const source = that.find_entry(dest->names().front());
		char const *const text = source ? source->value() : nullptr;
		if (text)
			dest->set_value(std::string(text), source->priority(), true);
	}
}

void core_options::do_set_value(
		entry &curentry,
		std::string &&data,
		int priority,
		std::ostream &error_stream,
		condition_type &condition)
{
	try
	{
		curentry.set_value(std::move(data), priority, false);
	}
	catch (const options_warning_exception &ex)
	{
		error_stream << ex.what();
		condition = std::max(condition, condition_type::WARNING);
	}
	catch (const options_error_exception &ex)
	{
		error_stream << ex.what();
		condition = std::max(condition, condition_type::ERROR);
	}
}

void core_options::throw_options_exception_if_appropriate(condition_type condition, std::ostringstream &error_stream)
{
	if (condition == condition_type::NONE)
		return;
	if (condition == condition_type::WARNING)
		throw options_warning_exception(error_stream.str());
	throw options_error_exception(error_stream.str());
}
