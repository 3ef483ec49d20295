// Layout attributes: variable expansion, number readers and parameters.
#include "layout_env.h"

#include "device/device.h"
#include "device/mconfig.h"
#include "video/screen.h"

#include "osdcore.h"
#include "xmlfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace emu::render::detail {

namespace {

// Drops leading blanks, meaning the space and the ASCII codes from tab to carriage return,
// whatever the locale. Text made only of blanks comes back empty.
std::string_view skip_space(std::string_view text)
{
	while (!text.empty() && ((text.front() == ' ') || ((text.front() >= '\t') && (text.front() <= '\r'))))
		text.remove_prefix(1);
	return text;
}

// skip is set only when the result is true, so callers may use it only after a match. A bare "0x"
// matches too, and reading the empty rest then fails.
bool has_hex_prefix(std::string_view text, std::size_t &skip)
{
	if (!text.empty() && (text.front() == '$'))
	{
		skip = 1;
		return true;
	}
	if ((text.size() >= 2) && (text[0] == '0') && ((text[1] == 'x') || (text[1] == 'X')))
	{
		skip = 2;
		return true;
	}
	return false;
}

// nothing but blanks after the number: "5x" and "0x10" as a float would be
// read as a number the file does not say
bool only_space_after(std::string_view text, const char *end)
{
	// end must point into text's own characters, because its distance from text.data() is the
	// count to drop.
	return skip_space(text.substr(std::size_t(end - text.data()))).empty();
}

// from_chars does not take a leading plus
template <typename T>
bool read_integer(std::string_view text, int base, T &result, const char **end = nullptr)
{
	// Only signed types take a plus. "+-5" is refused because dropping the plus would leave "-5",
	// which from_chars accepts. The unsigned reads used for hexadecimal leave a sign in place and
	// fail on it.
	if (std::is_signed_v<T> && !text.empty() && (text.front() == '+'))
	{
		text.remove_prefix(1);
		if (!text.empty() && (text.front() == '-'))
			return false;
	}
	T value;
	// from_chars stops at the first character that is no digit of the base and still succeeds:
	// "12px" gives 12 with ptr at the "p". Callers that need the whole text to be a number must
	// take end and check what follows. An out-of-range number is an error, and result then keeps
	// its old value.
	auto const [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
	if (ec != std::errc())
		return false;
	result = value;
	if (end)
		*end = ptr;
	return true;
}

// decimal only; no infinities or NaNs, which no layout means
bool read_double(std::string_view text, double &result, const char **end = nullptr)
{
	text = skip_space(text);
	std::string_view body = text;
	if (!body.empty() && ((body.front() == '+') || (body.front() == '-')))
		body.remove_prefix(1);
	// Asking for a digit or a point after the sign keeps out "inf" and "nan", which from_chars
	// would take, and a second sign as in "+-5".
	if (body.empty() || !(((body.front() >= '0') && (body.front() <= '9')) || (body.front() == '.')))
		return false;
	if (!text.empty() && (text.front() == '+'))
		text.remove_prefix(1);
	double value;
	auto const [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
	// A number too large for a double, such as "1e999", comes back with ec set and fails here.
	if ((ec != std::errc()) || !std::isfinite(value))
		return false;
	result = value;
	if (end)
		*end = ptr;
	return true;
}

// the generator readers: 64-bit integers, or a double when the text looks like one
enum class number_kind { NONE, INTEGER, REAL };

// Text after the number is ignored, unlike in the attribute readers below: "12px" counts as 12.
// Only the output that matches the returned kind is written; set_repeat_parameter() relies on this
// by starting both of its steps at zero.
number_kind read_generator_number(std::string_view text, s64 &intval, double &floatval)
{
	text = skip_space(text);
	std::size_t skip;
	if (has_hex_prefix(text, skip))
	{
		// Read unsigned so that all 64 bits can be given: "$ffffffffffffffff" becomes -1.
		u64 value;
		if (!read_integer(text.substr(skip), 16, value))
			return number_kind::NONE;
		intval = s64(value);
		return number_kind::INTEGER;
	}
	if (!text.empty() && (text.front() == '#'))
		return read_integer(text.substr(1), 10, intval) ? number_kind::INTEGER : number_kind::NONE;
	// Hexadecimal has to be handled before this test, since "0x1e" holds an "e" that would send it
	// to the double reader. "5" gives an integer, "5.0" and "5e0" give a double.
	if (text.find_first_of(".eE") == std::string_view::npos)
		return read_integer(text, 10, intval) ? number_kind::INTEGER : number_kind::NONE;
	return read_double(text, floatval) ? number_kind::REAL : number_kind::NONE;
}

s64 truncate_clamped(double value)
{
	if (std::isnan(value))
		return 0;
	// As a double this literal rounds up to 2^63, the first value an s64 cannot hold, so the test
	// must include equality. Converting an out-of-range double to an integer is undefined, hence
	// the clamp at both ends.
	if (value >= 9223372036854775807.0)
		return std::numeric_limits<s64>::max();
	if (value <= -9223372036854775808.0)
		return std::numeric_limits<s64>::min();
	return s64(value);
}

// ASCII only, whatever the program's locale
bool is_name_char(char c)
{
	return ((c >= 'a') && (c <= 'z')) || ((c >= 'A') && (c <= 'Z')) || ((c >= '0') && (c <= '9')) || (c == '_');
}

// the attribute readers: "$" and "0x" hexadecimal, "#" decimal, else decimal
bool layout_parse_int(std::string_view text, int &result)
{
	text = skip_space(text);
	std::size_t skip;
	const char *end = nullptr;
	if (has_hex_prefix(text, skip))
	{
		// Read as a bit pattern, so "$ffffffff" gives -1. A value that needs more than 32 bits
		// fails.
		u32 value;
		if (!read_integer(text.substr(skip), 16, value, &end) || !only_space_after(text, end))
			return false;
		result = int(value);
		return true;
	}
	if (!text.empty() && (text.front() == '#'))
		text.remove_prefix(1);
	int value;
	if (!read_integer(text, 10, value, &end) || !only_space_after(text, end))
		return false;
	result = value;
	return true;
}

bool layout_parse_float(std::string_view text, float &result)
{
	double value;
	const char *end = nullptr;
	// The range is tested before narrowing: "1e39" fits a double but not a float, and converting
	// it would be undefined.
	if (!read_double(text, value, &end) || !only_space_after(text, end) || (std::fabs(value) > double(std::numeric_limits<float>::max())))
		return false;
	result = float(value);
	return true;
}

} // anonymous namespace


//**************************************************************************
//  ENTRIES
//**************************************************************************

layout_environment::entry::entry(std::string &&name, std::string &&text)
	: m_name(std::move(name)), m_text(std::move(text)), m_text_valid(true)
{
}

// No text is made here; text() formats the number when it is first asked for.
layout_environment::entry::entry(std::string &&name, s64 value)
	: m_name(std::move(name)), m_int_value(value), m_int_valid(true)
{
}

// The start stays as text until the first increment(), so the first pass sees it exactly as
// written: "007" stays "007", and a step of 1 then gives "8".
layout_environment::entry::entry(std::string &&name, std::string &&start, s64 increment, int shift)
	: m_name(std::move(name)), m_text(std::move(start)), m_int_increment(increment), m_shift(shift), m_text_valid(true), m_generator(true)
{
}

// A non-zero double step sends increment() down its floating-point branch, even when the start is
// a whole number.
layout_environment::entry::entry(std::string &&name, std::string &&start, double increment, int shift)
	: m_name(std::move(name)), m_text(std::move(start)), m_float_increment(increment), m_shift(shift), m_text_valid(true), m_generator(true)
{
}

// Formats the number only when the text is stale, then keeps the result. A valid double wins over
// the integer and prints with six decimals, 0.5 as "0.500000". With neither valid, as for a
// generator whose start could not be read, the last text stays in use.
const std::string &layout_environment::entry::text()
{
	if (m_text_valid)
		return m_text;
	// The largest finite double has 309 digits before the point; with a sign, the point and six
	// decimals that makes 317 characters.
	char buffer[400];
	std::to_chars_result result{ buffer, std::errc() };
	if (m_float_valid)
		result = std::to_chars(buffer, buffer + sizeof(buffer), m_float_value, std::chars_format::fixed, 6);
	else if (m_int_valid)
		result = std::to_chars(buffer, buffer + sizeof(buffer), m_int_value);
	else
		return m_text;
	if (result.ec != std::errc())
		return m_text;
	m_text.assign(buffer, result.ptr);
	m_text_valid = true;
	return m_text;
}

void layout_environment::entry::set(std::string &&text)
{
	// The cached numbers are dropped along with the old text, so a generator's next increment()
	// reads the new text.
	m_text = std::move(text);
	m_text_valid = true;
	m_int_valid = false;
	m_float_valid = false;
}

void layout_environment::entry::shift_value()
{
	// Left shifts work on the unsigned bits, so high bits simply fall off. Shifting by 64 or more
	// is undefined and is answered separately. Right shifts keep the sign: -5 shifted right by one
	// gives -3, and a shift of 64 or more leaves -1 for a negative value and 0 for others.
	u64 const bits = u64(m_int_value);
	if (m_shift > 0)
		m_int_value = (m_shift >= 64) ? 0 : s64(bits << m_shift);
	else if (m_shift < 0)
		m_int_value = (-m_shift >= 64) ? ((m_int_value < 0) ? -1 : 0) : (m_int_value >> -m_shift);
}

void layout_environment::entry::increment()
{
	if (!m_generator)
		return;

	// The step comes first and the shift after it, and the shifted result is what the next pass
	// starts from. Start "1", increment 0.5 and a left shift of 1 give 1.5, cut to 1, shifted to
	// 2; the next pass gives 2.5, cut to 2, shifted to 4.
	if (m_float_increment != 0.0 || std::isnan(m_float_increment))
	{
		// A shift in the previous pass left the value as an integer, so it is turned back into a
		// double before the step is added.
		if (m_int_valid)
		{
			if (!m_float_valid)
			{
				m_float_value = double(m_int_value);
				m_float_valid = true;
			}
		}
		else if (m_text_valid && !m_float_valid)
		{
			s64 intval = 0;
			double floatval = 0.0;
			std::string_view text = skip_space(m_text);
			std::size_t skip;
			bool ok;
			// The prefixed forms are read as integers because read_double() does not know them: it
			// would stop at the "x" of "0x10" and give 0.
			if (has_hex_prefix(text, skip))
			{
				u64 value = 0;
				ok = read_integer(text.substr(skip), 16, value);
				floatval = double(value);
			}
			else if (!text.empty() && (text.front() == '#'))
			{
				ok = read_integer(text.substr(1), 10, intval);
				if (ok)
				{
					m_int_value = intval;
					floatval = double(intval);
				}
			}
			else
			{
				ok = read_double(text, floatval);
			}
			if (ok)
				m_float_value = floatval;
			m_float_valid = ok;
		}
		m_float_value += m_float_increment;
		m_text_valid = false;
		m_int_valid = false;
		// Shifts need an integer, so the fraction is cut off here and the value stays an integer
		// until the next pass.
		if (m_shift)
		{
			if (m_float_valid)
			{
				m_int_value = truncate_clamped(m_float_value);
				m_int_valid = true;
			}
			shift_value();
			m_float_valid = false;
			m_text_valid = false;
		}
		return;
	}

	// The text is read only while no number is held. Reading back what text() formatted would lose
	// every decimal after the sixth.
	if (m_text_valid && !m_int_valid && !m_float_valid)
	{
		s64 intval = 0;
		double floatval = 0.0;
		switch (read_generator_number(m_text, intval, floatval))
		{
		case number_kind::INTEGER:
			m_int_value = intval;
			m_int_valid = true;
			break;
		case number_kind::REAL:
			m_float_value = floatval;
			m_float_valid = true;
			break;
		case number_kind::NONE:
			break;
		}
	}
	// A whole step on a fractional start stays in floating point: "1.5" with a step of 2 gives
	// "3.500000". After a shift the value is an integer, and later passes take the other branch.
	if (m_float_valid)
	{
		m_float_value += double(m_int_increment);
		m_text_valid = false;
		m_int_valid = false;
		if (m_shift)
		{
			m_int_value = truncate_clamped(m_float_value);
			m_int_valid = true;
			shift_value();
			m_float_valid = false;
		}
	}
	else
	{
		// wraps rather than overflowing
		m_int_value = s64(u64(m_int_value) + u64(m_int_increment));
		m_text_valid = false;
		m_float_valid = false;
		if (m_shift)
			shift_value();
	}
}


//**************************************************************************
//  LOOKUP AND EXPANSION
//**************************************************************************

running_machine &layout_environment::machine() const
{
	return m_device.machine();
}

layout_environment::entry *layout_environment::find_local(std::string_view name)
{
	// The binary search needs m_entries sorted by name, in the same order insert_entry() uses. The
	// returned pointer holds only until an entry is next inserted or removed.
	auto const it = std::lower_bound(m_entries.begin(), m_entries.end(), name,
			[] (const entry &e, std::string_view n) { return std::string_view(e.name()).compare(n) < 0; });
	return ((it != m_entries.end()) && (it->name() == name)) ? &*it : nullptr;
}

layout_environment::entry *layout_environment::find_entry(std::string_view name)
{
	// Searching from the inside out lets an inner scope hide an outer variable of the same name.
	for (layout_environment *env = this; env; env = env->m_next)
	{
		env->cache_device_entries();
		if (entry *const found = env->find_local(name))
			return found;
	}
	return nullptr;
}

void layout_environment::insert_entry(entry &&e)
{
	// Keeps m_entries sorted. A duplicate name is not refused here, so callers look with
	// find_local() first. The position is found before e is moved from, since the search reads its
	// name.
	auto const it = std::lower_bound(m_entries.begin(), m_entries.end(), e.name(),
			[] (const entry &a, const std::string &n) { return a.name().compare(n) < 0; });
	m_entries.insert(it, std::move(e));
}

void layout_environment::cache_device_entries()
{
	// Only the outermost scope holds the predefined variables. They are taken once, at the first
	// lookup that reaches it, so a later change to a screen's visible area does not show in them.
	if (m_next || m_cached)
		return;
	m_cached = true;

	auto const add_text = [this] (const char *name, const char *value)
	{
		// A name already set in this scope keeps its value. A null value becomes empty text,
		// because std::string cannot be built from null.
		if (!find_local(name))
			insert_entry(entry(std::string(name), std::string(value ? value : "")));
	};
	add_text("devicetag", m_device.tag());
	add_text("devicebasetag", m_device.basetag());
	add_text("devicename", m_device.name());
	add_text("deviceshortname", m_device.shortname());

	auto const add_int = [this] (std::string &&name, s64 value)
	{
		if (!find_local(name))
			insert_entry(entry(std::move(name), value));
	};
	unsigned index = 0;
	for (screen_device &screen : device_type_iterator<screen_device>(m_device.mconfig().root_device()))
	{
		std::pair<unsigned, unsigned> const physical = screen.physical_aspect();
		rectangle const &visarea = screen.visible_area();
		s64 const width = visarea.width();
		s64 const height = visarea.height();
		// A visible area of 640 by 480 has the divisor 160 and gives the aspect 4 to 3. When both
		// sides are zero the divisor is zero too, so it is tested before dividing.
		s64 const divisor = std::gcd(width, height);
		add_int(util::string_format("scr%uphysicalxaspect", index), physical.first);
		add_int(util::string_format("scr%uphysicalyaspect", index), physical.second);
		add_int(util::string_format("scr%unativexaspect", index), divisor ? (width / divisor) : 0);
		add_int(util::string_format("scr%unativeyaspect", index), divisor ? (height / divisor) : 0);
		add_int(util::string_format("scr%uwidth", index), width);
		add_int(util::string_format("scr%uheight", index), height);
		++index;
	}
}

std::pair<const char *, const char *> layout_environment::expand(const char *begin, const char *end)
{
	// text that lies in the buffer itself is copied first, since the buffer is rewritten
	std::string source;
	if (!m_buffer.empty() && (begin >= m_buffer.data()) && (begin <= m_buffer.data() + m_buffer.size()))
	{
		source.assign(begin, end);
		begin = source.data();
		end = begin + source.size();
	}

	// pos is where the search goes on, and copied is the first character not yet in m_buffer. They
	// part when a tilde turns out to be plain text, which is then copied together with what
	// follows it.
	const char *pos = begin;
	const char *copied = begin;
	bool substituted = false;
	while (true)
	{
		const char *const start = std::find_if(pos, end, is_variable_start);
		if (start == end)
			break;
		const char *const name = start + 1;
		const char *close = name;
		while ((close != end) && is_name_char(*close))
			++close;
		// The name ran into another character or the end, so the tilde is plain text: "~50 dB"
		// stays as it is.
		if ((close == end) || !is_variable_start(*close))
		{
			pos = close;
			continue;
		}
		entry *const found = find_entry(std::string_view(name, close - name));
		if (!found)
		{
			// The search resumes just after the opening tilde, so the closing one may open the
			// next reference. With only b defined, "~a~b~" gives "~a" followed by the value of b.
			pos = name;
			continue;
		}
		const std::string &text = found->text();
		if (!substituted)
		{
			m_buffer.clear();
			substituted = true;
		}
		// Tested before appending, so the buffer never grows past the limit even when a short text
		// refers to long values many times.
		if ((m_buffer.size() + std::size_t(start - copied) + text.size()) > LAYOUT_MAX_EXPANSION)
			throw layout_syntax_error("attribute text expands to more than %u characters", unsigned(LAYOUT_MAX_EXPANSION));
		m_buffer.append(copied, start);
		m_buffer.append(text);
		// Going on after the closing tilde means the inserted value is not scanned again, so
		// tildes inside it stay as they are and a value cannot expand into itself.
		pos = copied = close + 1;
	}
	if (!substituted)
		return { begin, end };
	if ((m_buffer.size() + std::size_t(end - copied)) > LAYOUT_MAX_EXPANSION)
		throw layout_syntax_error("attribute text expands to more than %u characters", unsigned(LAYOUT_MAX_EXPANSION));
	m_buffer.append(copied, end);
	return { m_buffer.c_str(), m_buffer.c_str() + m_buffer.size() };
}

std::pair<const char *, const char *> layout_environment::expand(const char *str)
{
	return expand(str, str + std::strlen(str));
}

void layout_environment::set(std::string &&name, std::string &&value)
{
	// Only this scope is searched, so setting a name that an outer scope also has hides the outer
	// one and leaves it unchanged.
	if (entry *const existing = find_local(name))
		existing->set(std::move(value));
	else
		insert_entry(entry(std::move(name), std::move(value)));
}


//**************************************************************************
//  ATTRIBUTES
//**************************************************************************

void layout_environment::charge(std::size_t bytes)
{
	// Compares with what is left of the budget instead of adding first, so a huge count cannot
	// wrap around. m_read points at the outermost scope's counter, which all nested scopes share.
	if (bytes > LAYOUT_MAX_READ_BYTES - std::min(*m_read, LAYOUT_MAX_READ_BYTES))
		throw layout_syntax_error("layout reads more than %u bytes of attribute text", unsigned(LAYOUT_MAX_READ_BYTES));
	*m_read += bytes;
}

const char *layout_environment::get_attribute_string(const util::xml::data_node &node, const char *name, const char *defvalue)
{
	// Charged before the lookup, so asking for an attribute that is absent costs as well.
	charge(node.attributes().size());
	const util::xml::data_node::attribute_node *const attr = node.get_attribute(name);
	if (!attr)
		return defvalue;
	// The result points either at the attribute's own value or into m_buffer. The next expansion
	// may overwrite the latter, so callers copy the text before they read another attribute.
	auto const [text, end] = expand(attr->value.c_str(), attr->value.c_str() + attr->value.size());
	charge(std::size_t(end - text));
	return text;
}

int layout_environment::get_attribute_int(const util::xml::data_node &node, const char *name, int defvalue)
{
	// The null default tells a missing attribute from an unreadable one: the first gives the
	// default silently, the second, an empty value included, also warns.
	const char *const text = get_attribute_string(node, name, nullptr);
	int result;
	if (!text)
		return defvalue;
	if (layout_parse_int(text, result))
		return result;
	warn_unreadable_number(node, name, text);
	return defvalue;
}

float layout_environment::get_attribute_float(const util::xml::data_node &node, const char *name, float defvalue)
{
	const char *const text = get_attribute_string(node, name, nullptr);
	float result;
	if (!text)
		return defvalue;
	// NaN and infinities place nothing anywhere: unreadable as well
	if (layout_parse_float(text, result) && std::isfinite(result))
		return result;
	warn_unreadable_number(node, name, text);
	return defvalue;
}

void layout_environment::warn_unreadable_number(const util::xml::data_node &node, const char *name, const char *text) const
{
	// the value as written, cut short where a file makes it endless
	constexpr std::size_t SHOWN = 64;
	std::string_view const value(text);
	osd_printf_warning("%s%sline %d: attribute %s=\"%s%s\" is not a number the layout can use; its default applies\n",
			m_filename, m_filename.empty() ? "" : ": ", node.get_line(), name, value.substr(0, SHOWN), (value.size() > SHOWN) ? "..." : "");
}

void layout_environment::parse_bounds(const util::xml::data_node *node, render_bounds &result)
{
	if (!node)
	{
		result = { 0.0f, 0.0f, 1.0f, 1.0f };
		return;
	}
	// The presence of "left" selects the form given by edges and wins over "x", which selects the
	// form given by position and size.
	if (node->has_attribute("left"))
	{
		result.x0 = get_attribute_float(*node, "left", 0.0f);
		result.x1 = get_attribute_float(*node, "right", 1.0f);
		result.y0 = get_attribute_float(*node, "top", 0.0f);
		result.y1 = get_attribute_float(*node, "bottom", 1.0f);
	}
	else if (node->has_attribute("x"))
	{
		// An x of 0.25 with a width of 0.5 gives the edges 0.25 and 0.75.
		result.x0 = get_attribute_float(*node, "x", 0.0f);
		result.x1 = result.x0 + get_attribute_float(*node, "width", 1.0f);
		result.y0 = get_attribute_float(*node, "y", 0.0f);
		result.y1 = result.y0 + get_attribute_float(*node, "height", 1.0f);
	}
	else
	{
		throw layout_syntax_error("bounds element requires either left or x attribute");
	}
	// each edge is finite, but x + width or the extent may not be: such bounds place nothing
	bool const finite = std::isfinite(result.x1 - result.x0) && std::isfinite(result.y1 - result.y0);
	// Equal edges pass, so bounds of zero width or height are legal. result has already been
	// written when this throws.
	if (!finite || (result.x0 > result.x1) || (result.y0 > result.y1))
		throw layout_syntax_error("illegal bounds (%f-%f)-(%f-%f)", result.x0, result.x1, result.y0, result.y1);
}

render_color layout_environment::parse_color(const util::xml::data_node *node)
{
	if (!node)
		return render_color{ 1.0f, 1.0f, 1.0f, 1.0f };
	render_color const result{
			get_attribute_float(*node, "alpha", 1.0f),
			get_attribute_float(*node, "red", 1.0f),
			get_attribute_float(*node, "green", 1.0f),
			get_attribute_float(*node, "blue", 1.0f) };
	// Both ends of the range are allowed. NaN would pass these comparisons, but
	// get_attribute_float() never returns one read from the file.
	auto const bad = [] (float v) { return (v < 0.0f) || (v > 1.0f); };
	if (bad(result.a) || bad(result.r) || bad(result.g) || bad(result.b))
		throw layout_syntax_error("illegal RGBA color %f,%f,%f,%f", result.r, result.g, result.b, result.a);
	return result;
}

int layout_environment::parse_orientation(const util::xml::data_node *node)
{
	if (!node)
		return 0;
	int result;
	// An unreadable angle warns and counts as 0, while a readable one outside the four cases, such
	// as -90, ends the file.
	int const rotate = get_attribute_int(*node, "rotate", 0);
	switch (rotate)
	{
	case 0: result = ROT0; break;
	case 90: result = ROT90; break;
	case 180: result = ROT180; break;
	case 270: result = ROT270; break;
	default: throw layout_syntax_error("invalid rotate attribute %d", rotate);
	}
	auto const yes = [this, node] (const char *name)
	{
		const char *const value = get_attribute_string(*node, name, nullptr);
		// Only the exact text "yes" counts; "Yes" and "1" leave the flag off.
		return value && !std::strcmp(value, "yes");
	};
	// The flags are toggled, not set, so one that the rotation already contains is switched off
	// again.
	if (yes("swapxy"))
		result ^= ORIENTATION_SWAP_XY;
	if (yes("flipx"))
		result ^= ORIENTATION_FLIP_X;
	if (yes("flipy"))
		result ^= ORIENTATION_FLIP_Y;
	return result;
}


//**************************************************************************
//  PARAMETERS
//**************************************************************************

std::string layout_environment::parameter_name(const util::xml::data_node &node)
{
	const char *const name = get_attribute_string(node, "name", nullptr);
	if (!name)
		throw layout_syntax_error("parameter lacks name attribute");
	// Returned as a copy because the text may lie in m_buffer, which reading the next attribute
	// can overwrite.
	return std::string(name);
}

void layout_environment::set_parameter(const util::xml::data_node &node)
{
	std::string name = parameter_name(node);
	if (node.has_attribute("start") || node.has_attribute("increment") || node.has_attribute("lshift") || node.has_attribute("rshift"))
		throw layout_syntax_error("start/increment/lshift/rshift attributes are only allowed for repeat parameters");
	// References are expanded now, not when the parameter is used, so a parameter can build on its
	// own old value: with n at "1", the value "~n~0" sets it to "10".
	const char *const value = get_attribute_string(node, "value", nullptr);
	if (!value)
		throw layout_syntax_error("parameter lacks value attribute");
	set(std::move(name), std::string(value));
}

void layout_environment::set_repeat_parameter(const util::xml::data_node &node, bool init)
{
	std::string name = parameter_name(node);
	if (!node.has_attribute("start"))
	{
		if (node.has_attribute("increment") || node.has_attribute("lshift") || node.has_attribute("rshift"))
			throw layout_syntax_error("increment/lshift/rshift attributes require start attribute");
		const char *const value = get_attribute_string(node, "value", nullptr);
		if (!value)
			throw layout_syntax_error("parameter lacks value attribute");
		// Plain parameters are set again on each pass and may replace one another, but none may
		// take the name of a generator in this scope.
		entry *const existing = find_local(name);
		if (existing && existing->is_generator())
			throw layout_syntax_error("generator parameters must be defined exactly once per scope");
		if (existing)
			existing->set(std::string(value));
		else
			insert_entry(entry(std::move(name), std::string(value)));
		return;
	}

	if (node.has_attribute("value"))
		throw layout_syntax_error("start attribute may not be used in combination with value attribute");
	// The default of -1 turns a shift that is present but unreadable into the error below, while
	// an absent one means no shift.
	int const lshift = node.has_attribute("lshift") ? get_attribute_int(node, "lshift", -1) : 0;
	int const rshift = node.has_attribute("rshift") ? get_attribute_int(node, "rshift", -1) : 0;
	if ((lshift < 0) || (rshift < 0))
		throw layout_syntax_error("lshift/rshift attributes must be non-negative integers");

	s64 intstep = 0;
	double floatstep = 0.0;
	if (const char *const increment = get_attribute_string(node, "increment", nullptr))
	{
		if (read_generator_number(increment, intstep, floatstep) == number_kind::NONE)
			throw layout_syntax_error("increment attribute must be a number");
	}

	// Later passes still have their attributes checked above, but must not define the generator
	// again: it already exists and the test below would throw.
	if (!init)
		return;
	if (find_local(name))
		throw layout_syntax_error("generator parameters must be defined exactly once per scope");
	std::string start(get_attribute_string(node, "start", ""));
	// Opposite shifts merge into one net count, so lshift 3 with rshift 1 shifts left by 2. An
	// increment of "0.0" leaves both steps at zero and makes an integer generator.
	if (floatstep != 0.0)
		insert_entry(entry(std::move(name), std::move(start), floatstep, lshift - rshift));
	else
		insert_entry(entry(std::move(name), std::move(start), intstep, lshift - rshift));
}

void layout_environment::increment_parameters()
{
	// remove_if keeps the remaining entries in order, so the vector stays sorted for find_local().
	// Outer scopes are not touched.
	m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [] (const entry &e) { return !e.is_generator(); }), m_entries.end());
	for (entry &e : m_entries)
		e.increment();
}

} // namespace emu::render::detail
