// Option resolution: guide entries, parsing of parameter range texts and value bumping.
#include "opresolv.h"

#include "coretypes.h"
#include "invariant.h"
#include "strformat.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace util {

namespace {

// Holds the options of a guide with their chosen values and the ranges a specification text allows
// them. The constructor makes the entries; set_specification then finds each option's letter in
// the text and has its entry parse what follows, up to the next letter. An option without such
// text is not pertinent: it reads as empty or -1 and refuses values, but keeps its stored one for
// a later specification. Bumping steps through the parsed ranges. s_empty exists so that lookups
// can return a reference when there is no value to show.
const std::string s_empty;

// Clamps to int where long is wider. Text that does not start with a number gives 0.
int parse_decimal(const std::string &text)
{
	const long value = std::strtol(text.c_str(), nullptr, 10);
	if (value > INT_MAX)
		return INT_MAX;
	if (value < INT_MIN)
		return INT_MIN;
	return int(value);
}

} // anonymous namespace


//-------------------------------------------------
//  entry
//-------------------------------------------------

option_resolution::entry::entry(const option_guide::entry &guide_entry)
	: m_guide_entry(&guide_entry)
{
}


// Both pointers lead into the guide, which therefore has to outlive the entry.
void option_resolution::entry::set_enum_value_range(const option_guide::entry *begin, const option_guide::entry *end)
{
	m_enum_value_begin = begin;
	m_enum_value_end = end;
}


const std::string &option_resolution::entry::value() const
{
	return m_is_pertinent ? m_value : s_empty;
}


int option_resolution::entry::value_int() const
{
	// A pertinent option with an empty value gives 0, not -1.
	return m_is_pertinent ? parse_decimal(m_value) : -1;
}


bool option_resolution::entry::set_value(const std::string &text)
{
	if (!m_is_pertinent)
		return false;
	// Only the leading number is checked against the ranges; the text is stored as given.
	if (!m_ranges.empty() && !find_in_ranges(parse_decimal(text)))
		return false;
	m_value = text;
	return true;
}


// The result points into m_ranges, which lets the bump methods step to a neighbouring range; the
// next parse_specification invalidates it.
const option_resolution::range<int> *option_resolution::entry::find_in_ranges(int value) const
{
	for (const auto &r : m_ranges)
	{
		if (r.min <= value && value <= r.max)
			return &r;
	}
	return nullptr;
}


bool option_resolution::entry::can_bump_lower() const
{
	// Looking only at the first range relies on the ranges being written in ascending order.
	return !m_ranges.empty() && m_ranges.front().min < value_int();
}


bool option_resolution::entry::can_bump_higher() const
{
	return !m_ranges.empty() && value_int() < m_ranges.back().max;
}


// Steps down by one, or across a gap to the top of the previous range: with 1-3/8-10, 8 goes to 3.
// At 1 nothing is lower, so the value stays and the result is false.
bool option_resolution::entry::bump_lower()
{
	const int original = value_int();
	const range<int> *const r = find_in_ranges(original);
	if (!r)
		return false;

	int candidate = original;
	if (original > r->min)
		candidate = original - 1;
	else if (r != &m_ranges.front())
		candidate = (r - 1)->max;
	return set_bumped(original, candidate);
}


// The mirror of bump_lower: with 1-3/8-10, 3 goes to 8, and 10 stays.
bool option_resolution::entry::bump_higher()
{
	const int original = value_int();
	const range<int> *const r = find_in_ranges(original);
	if (!r)
		return false;

	int candidate = original;
	if (original < r->max)
		candidate = original + 1;
	else if (r != &m_ranges.back())
		candidate = (r + 1)->min;
	return set_bumped(original, candidate);
}


bool option_resolution::entry::set_bumped(int original, int candidate)
{
	if (m_is_pertinent && find_in_ranges(candidate))
		m_value = numeric_value(candidate);
	return candidate != original;
}


// Reads "1-[3]/8" as the ranges 1 to 3 and 8 to 8 with default 3. The first letter ends the loop,
// because it begins the next option's part.
void option_resolution::entry::parse_specification(const char *text)
{
	m_ranges.clear();
	m_default_value.clear();

	m_is_pertinent = text && *text;
	if (!m_is_pertinent)
		return;

	m_ranges.push_back(range<int>());
	// True once the current range has a bound; a further number then moves only its upper end.
	bool bound_pending = false;
	int number = 0;
	for (const char *s = text; *s && !std::isalpha(u8(*s)); )
	{
		const char c = *s;
		if (std::isdigit(u8(c)))
		{
			number = 0;
			while (std::isdigit(u8(*s)))
			{
				const int digit = *s++ - '0';
				// Tests before multiplying, so a long number stops at INT_MAX instead of
				// overflowing.
				number = (number > (INT_MAX - digit) / 10) ? INT_MAX : (number * 10 + digit);
			}
			if (!bound_pending)
				m_ranges.back().min = number;
			m_ranges.back().max = number;
			bound_pending = true;
			continue;
		}

		switch (c)
		{
		case '-':
			// The upper end is -1 until a number follows. A dash with nothing before it also sets
			// the lower end, so "-5" runs from -1 to 5.
			m_ranges.back().max = -1;
			if (!bound_pending)
			{
				m_ranges.back().min = -1;
				bound_pending = true;
			}
			break;

		case '/':
			// A slash with no bound before it opens no further range.
			if (bound_pending)
			{
				m_ranges.push_back(range<int>());
				bound_pending = false;
			}
			break;

		case ']':
			// The default is the last number read, so the bracket has to close directly after it.
			m_default_value = numeric_value(number);
			break;

		case '[':
		case ';':
			break;

		default:
			// range texts are fixed texts of the program: a stray character
			// is a programming error, and the rest of this parameter is dropped
			VEXO_HOT_ASSERT(false, "malformed option range text");
			return;
		}
		++s;
	}
}


std::string option_resolution::entry::numeric_value(int value)
{
	// The classic locale adds no digit grouping, which parse_decimal would stop at: "1,000" would
	// read back as 1.
	return string_format(std::locale::classic(), "%d", value);
}


//-------------------------------------------------
//  option_resolution
//-------------------------------------------------

option_resolution::option_resolution(const option_guide &guide)
{
	const option_guide::entry *it = guide.begin();
	while (it != guide.end())
	{
		m_entries.emplace_back(*it);
		const bool is_enum = it->kind() == option_guide::entry::ENUM_BEGIN;
		++it;
		if (is_enum)
		{
			const option_guide::entry *const values = it;
			// The values of an enum get no entries of their own; they are attached to the enum
			// just added, and find does not see them.
			while (it != guide.end() && it->kind() == option_guide::entry::ENUM_VALUE)
				++it;
			m_entries.back().set_enum_value_range(values, it);
		}
	}
}


option_resolution::~option_resolution() = default;


void option_resolution::set_specification(const std::string &ranges)
{
	for (auto &e : m_entries)
	{
		// Every entry is parsed again, so an option whose letter is gone from the new text stops
		// being pertinent.
		e.parse_specification(lookup_in_specification(ranges.c_str(), e.guide_entry()));

		// a value chosen earlier stays, even when the new ranges exclude it
		if (e.is_pertinent() && e.value().empty() && e.find_in_ranges(parse_decimal(e.default_value())))
			e.set_value(e.default_value());
	}
}


option_resolution::entry *option_resolution::find(int parameter)
{
	// The entry belongs to this non-const object, so removing the const that as_const added is
	// allowed.
	return const_cast<entry *>(std::as_const(*this).find(parameter));
}


option_resolution::entry *option_resolution::find(const std::string &identifier)
{
	return const_cast<entry *>(std::as_const(*this).find(identifier));
}


const option_resolution::entry *option_resolution::find(int parameter) const
{
	for (const auto &e : m_entries)
	{
		if (e.parameter() == parameter)
			return &e;
	}
	return nullptr;
}


const option_resolution::entry *option_resolution::find(const std::string &identifier) const
{
	for (const auto &e : m_entries)
	{
		// Entries without an identifier are passed over, since a string cannot be compared with a
		// null pointer.
		if (e.identifier() && identifier == e.identifier())
			return &e;
	}
	return nullptr;
}


int option_resolution::lookup_int(int parameter) const
{
	const entry *const e = find(parameter);
	VEXO_HOT_ASSERT(e, "a looked-up parameter is in the guide");
	// Where the assertion is compiled out, an unknown parameter gives -1, the same as one that is
	// not pertinent.
	return e ? e->value_int() : -1;
}


const std::string &option_resolution::lookup_string(int parameter) const
{
	const entry *const e = find(parameter);
	VEXO_HOT_ASSERT(e, "a looked-up parameter is in the guide");
	return e ? e->value() : s_empty;
}


const char *option_resolution::lookup_in_specification(const char *ranges, const option_guide::entry &entry)
{
	// a letter of 0 would find the terminator and point past it
	const int letter = entry.parameter();
	if (!ranges || letter <= 0 || letter > UCHAR_MAX)
		return nullptr;
	// In "H1-2T40" the letter T gives "40". A letter at the very end gives an empty text, which
	// parse_specification treats like a missing one.
	const char *const found = std::strchr(ranges, letter);
	return found ? found + 1 : nullptr;
}


const char *option_resolution::error_string(error err)
{
	switch (err)
	{
	case error::NONE:                    return "The operation completed successfully";
	case error::OUT_OF_MEMORY:           return "Out of memory";
	case error::PARAM_OUT_OF_RANGE:      return "Parameter out of range";
	case error::PARAM_NOT_SPECIFIED:     return "Parameter not specified";
	case error::PARAM_NOT_FOUND:         return "Unknown parameter";
	case error::PARAM_ALREADY_SPECIFIED: return "Parameter specified multiple times";
	case error::BAD_PARAM:               return "Invalid parameter";
	case error::SYNTAX:                  return "Syntax error";
	case error::INTERNAL:                return "Internal error";
	}
	// Reached only by a value outside the listed errors.
	return nullptr;
}


option_resolution::error option_resolution::get_default(const char *ranges, int parameter, int *value)
{
	(void)ranges;
	(void)parameter;
	(void)value;
	return error::INTERNAL;
}

} // namespace util
