/*
 * Loads cheats from XML, runs them frame by frame and draws the text they put out. The manager's
 * reload picks a file, load_cheats builds the entries, and each entry parses its expressions
 * against its own symbol table, which is chained to the manager's. Scripts do not format text
 * while they run: they record a format's address and its values in a line slot, and render_text
 * formats what is still recorded when it draws. A cheat must therefore outlive its recorded lines,
 * which is why reload and load_cheats format them before emptying the list. The save methods write
 * the cheats back and leave out values equal to the loader's defaults.
 */
#include "cheat.h"

#include "ui/menu.h"
#include "ui/ui.h"

#include "debug/debugcpu.h"
#include "debug/debugger.h"

#include "device/diimage.h"
#include "emucore.h"
#include "machine/fileio.h"
#include "machine/replacefile.h"

#include "corestr.h"
#include "osdcore.h"
#include "vexomain.h"
#include "path.h"
#include "problemtally.h"
#include "unicode.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using text_justify = ui::text_layout::text_justify;

// Indexed by a script's state when it is saved, so the order has to follow the enumeration. The
// cheat_script constructor reads the same four words back.
const char *const s_state_names[SCRIPT_STATE_COUNT] = { "off", "on", "run", "change" };

// the expression of an element's text; a parse error names the element's line
void parse_expression(parsed_expression &expression, const std::string &filename, const util::xml::data_node &node, const char *text)
{
	try
	{
		expression.parse(text);
	}
	catch (const expression_error &err)
	{
		throw emu_fatalerror("%s(%d): error parsing cheat expression \"%s\" (%s)\n", filename, node.get_line(), text, err.code_string());
	}
}

// Spreads an array over the arguments of stream_format. The number of arguments is fixed at
// compile time, so a caller picks one of a few pack sizes and the format may use fewer values than
// the pack holds.
template <std::size_t... Index>
void format_values(util::ovectorstream &stream, const std::string &format, const u64 *params, std::index_sequence<Index...>)
{
	util::stream_format(stream, format, params[Index]...);
}

// A name joined into a path under the cheat path must stay below it: no
// separator, no parent step, no absolute start.
bool safe_path_component(std::string_view name)
{
	// Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
	if (name.empty() || (name.find("..") != std::string_view::npos))
		return false;
	// The backslash is tested by itself, so it is refused whether or not is_directory_separator
	// counts it as a separator.
	for (char c : name)
		if (util::is_directory_separator(c) || (c == '\\'))
			return false;
	return true;
}

// A number the file does not hold whole, or one outside its range, is said
// with its line and the default read in its place: read in part, or cut to
// its field, it would set what the file does not say ("1.5" as 1, a line of
// 300 as 44).
int attribute_int(const std::string &filename, const util::xml::data_node &node, const char *name, int defvalue, int minimum = INT_MIN, int maximum = INT_MAX)
{
	std::string problem = node.attribute_int_problem(name);
	int const value = node.get_attribute_int(name, defvalue);
	// The range is tested only when the text itself was readable, so the first problem found is
	// the one reported. With limits -128 to 127 and a default of 0, "300" gives the range message
	// and 0 is returned.
	if (problem.empty() && ((value < minimum) || (value > maximum)))
		problem = util::string_format("%s=\"%s\" is outside %d to %d", name, node.get_attribute_string(name, ""), minimum, maximum);
	if (problem.empty())
		return value;
	osd_printf_warning("%s(%d): %s; %d is read in its place\n", filename, node.get_line(), utf8_escaped(problem), defvalue);
	return defvalue;
}

// A parameter's number is a 32-bit pattern for the memory it is written to:
// signed as written, or unsigned past the signed range. A number wider than
// that is refused, as stepping to it would write another value than shown.
s64 parameter_number(const std::string &filename, const util::xml::data_node &node, const char *name, int defvalue)
{
	// An absent attribute takes the default without a warning. One that is present is parsed here
	// in 64 bits, so that a number too wide for 32 bits can be told from one that fits.
	const char *const text = node.get_attribute_string(name, nullptr);
	if (!text)
		return defvalue;
	std::string_view rest(text);
	bool const hex = (rest.substr(0, 1) == "$") || (rest.substr(0, 2) == "0x") || (rest.substr(0, 2) == "0X");
	// Takes off "$", "0x" or "#" before the digits are read. Indexing rest[0] is allowed because
	// hex is only true when there is at least one character.
	rest.remove_prefix(hex ? ((rest[0] == '$') ? 1 : 2) : ((rest.substr(0, 1) == "#") ? 1 : 0));
	while (!rest.empty() && std::isspace(u8(rest.front())))
		rest.remove_prefix(1);
	// std::from_chars takes a minus sign but no plus sign, so a decimal plus is removed first. A
	// plus after a hex prefix is left in, fails to parse and ends in the fallback below.
	if (!hex && (rest.substr(0, 1) == "+"))
		rest.remove_prefix(1);
	s64 value = 0;
	auto const parsed = std::from_chars(rest.data(), rest.data() + rest.size(), value, hex ? 16 : 10);
	bool const negative = !rest.empty() && (rest.front() == '-');
	// Accepts -2147483648 to 4294967295, so both "-1" and "4294967295" pass, and each is held with
	// the sign it was written with; "4294967296" throws. A minus after a hex prefix also throws,
	// as a hex number is taken as a plain bit pattern. The exception refuses the whole cheat,
	// unlike text that is merely not a number, which falls back to the default.
	if ((parsed.ec == std::errc::result_out_of_range) || ((parsed.ec == std::errc()) && ((value < s64(INT32_MIN)) || (value > s64(UINT32_MAX)) || (hex && negative))))
		throw emu_fatalerror("%s(%d): %s=\"%s\" does not fit 32 bits\n", filename, node.get_line(), name, text);
	// What follows the digits decides whether the number was whole: spaces are allowed, anything
	// else is not. "1.5" stops after the 1 and leaves ".5", so the 1 is not used.
	std::string_view trailing(parsed.ptr, rest.data() + rest.size() - parsed.ptr);
	while (!trailing.empty() && std::isspace(u8(trailing.front())))
		trailing.remove_prefix(1);
	if ((parsed.ec == std::errc()) && trailing.empty())
		return value;
	// not one whole number: said, and the default in its place
	int const read = attribute_int(filename, node, name, defvalue);
	// A hex number goes through u32 so that it is widened without a sign, matching the values
	// returned above for hex text.
	return hex ? s64(u32(read)) : s64(read);
}

} // anonymous namespace


//**************************************************************************
//  PARAMETERS
//**************************************************************************

cheat_parameter::cheat_parameter(cheat_manager &manager, symbol_table &symbols, const std::string &filename, const util::xml::data_node &paramnode)
{
	(void)manager;
	// values are held widened with their sign and compared signed
	const auto number = [&filename] (const util::xml::data_node &node, const char *name, int defvalue) {
		// Keeps the notation of the attribute beside its value, so that save can write the number
		// the way the file had it.
		return number_and_format(u64(parameter_number(filename, node, name, defvalue)), node.get_attribute_int_format(name));
	};
	// The defaults 0, 0 and 1 are the same ones save tests for when it leaves an attribute out.
	// Changing one here without the other would alter a cheat when it is saved and loaded again.
	m_minval = number(paramnode, "min", 0);
	m_maxval = number(paramnode, "max", 0);
	m_stepval = number(paramnode, "step", 1);

	for (const util::xml::data_node *itemnode = paramnode.get_child("item"); itemnode; itemnode = itemnode->get_next_sibling("item"))
	{
		if (!itemnode->get_value() || !*itemnode->get_value())
			throw emu_fatalerror("%s(%d): item is missing text\n", filename, itemnode->get_line());
		if (!itemnode->get_attribute("value"))
			throw emu_fatalerror("%s(%d): item is value\n", filename, itemnode->get_line());
		const number_and_format value = number(*itemnode, "value", 0);
		m_itemlist.push_back(item{ itemnode->get_value(), value });
		// The maximum grows to cover the largest item, compared signed. With max="3" and items 1,
		// 5 and -2 it ends at 5; the -2 does not lower it.
		if (s64(value.first) > s64(m_maxval.first))
			m_maxval.first = value.first;
	}

	// The table keeps the address of m_value, so the parameter must stay where it is for as long
	// as the table is used. The cheat entry holds it by pointer for its whole life. Expressions
	// can read "param" but not assign to it.
	symbols.add("param", symbol_table::RW_READ_ONLY, &m_value);
}

// Returns a reference to a buffer that the next call overwrites, so a caller that needs the text
// for longer has to copy it. Without items the value is shown twice, signed and as 32-bit hex: -1
// reads "-1 (0xFFFFFFFF)".
const std::string &cheat_parameter::text()
{
	if (!has_itemlist())
	{
		m_curtext = util::string_format("%d (0x%X)", s64(m_value), u32(m_value));
		return m_curtext;
	}
	// The fallback is set first and stands when no item has the current value, which happens when
	// the value has not yet been moved onto the list.
	m_curtext = util::string_format("??? (%d)", s64(m_value));
	for (const item &curitem : m_itemlist)
	{
		if (curitem.value.first == m_value)
		{
			m_curtext = curitem.text;
			break;
		}
	}
	return m_curtext;
}

// Writes a number in the notation it was read in, so that loading it again gives the same value.
// Hex numbers were read as unsigned patterns of at most 32 bits, so cutting them to u32 loses
// nothing.
std::string cheat_parameter::format_number(const number_and_format &number)
{
	using fmt = util::xml::data_node::int_format;
	const u32 low = u32(number.first);
	switch (number.second)
	{
	case fmt::HASH_DECIMAL: return util::string_format("#%d", s64(number.first));
	case fmt::DOLLAR_HEX: return util::string_format("$%X", low);
	case fmt::PREFIXED_HEX: return util::string_format("0x%X", low);
	default: return util::string_format("%d", s64(number.first));
	}
}

void cheat_parameter::save(emu_file &file) const
{
	file.printf("\t\t<parameter");
	// Without items the parameter is a single tag, carrying only the attributes that differ from
	// what the constructor would assume.
	if (m_itemlist.empty())
	{
		if (m_minval.first != 0)
			file.printf(" min=\"%s\"", format_number(m_minval));
		if (m_maxval.first != 0)
			file.printf(" max=\"%s\"", format_number(m_maxval));
		if (m_stepval.first != 1)
			file.printf(" step=\"%s\"", format_number(m_stepval));
		file.printf("/>\n");
		return;
	}
	file.printf(">\n");
	for (const item &curitem : m_itemlist)
		file.printf("\t\t\t<item value=\"%s\">%s</item>\n", format_number(curitem.value), util::xml::escape_attribute(curitem.text));
	file.printf("\t\t</parameter>\n");
}

// Goes to the first item in file order, which need not be the smallest value, or to the minimum
// when there are no items. The result tells whether the value changed, as in the two stepping
// methods below.
bool cheat_parameter::set_minimum_state()
{
	const u64 origvalue = m_value;
	m_value = has_itemlist() ? m_itemlist.front().value.first : m_minval.first;
	return m_value != origvalue;
}

bool cheat_parameter::set_prev_state()
{
	const u64 origvalue = m_value;
	if (!has_itemlist())
	{
		// every number fits 33 bits, so these sums cannot overflow
		const s64 value = s64(m_value), minval = s64(m_minval.first), step = s64(m_stepval.first);
		// The last step down is shortened so that it lands on the minimum. With minimum 0, step 5
		// and value 3, 3 is below 0 + 5 and the value becomes 0; from 12 it becomes 7.
		m_value = u64((value < minval + step) ? minval : (value - step));
		return m_value != origvalue;
	}
	auto found = m_itemlist.begin();
	while ((found != m_itemlist.end()) && (found->value.first != m_value))
		++found;
	// A value that is on no item goes to the last one. On the first item nothing moves and the
	// method returns false.
	if (found == m_itemlist.end())
		m_value = m_itemlist.back().value.first;
	else if (found != m_itemlist.begin())
		m_value = std::prev(found)->value.first;
	return m_value != origvalue;
}

bool cheat_parameter::set_next_state()
{
	const u64 origvalue = m_value;
	if (!has_itemlist())
	{
		const s64 value = s64(m_value), minval = s64(m_minval.first), maxval = s64(m_maxval.first), step = s64(m_stepval.first);
		// The step is taken first and then brought back into range: with maximum 10 and step 4, 8
		// becomes 12 and is cut to 10. A negative step moves the value down, so in that case the
		// minimum is tested too.
		s64 target = value + step;
		if (target > maxval)
			target = maxval;
		else if ((step < 0) && (target < minval))
			target = minval;
		m_value = u64(target);
		return m_value != origvalue;
	}
	auto found = m_itemlist.begin();
	while ((found != m_itemlist.end()) && (found->value.first != m_value))
		++found;
	// On the last item, or with a value that is on no item, nothing moves and false is returned.
	// This differs from set_prev_state, which takes an unlisted value to the last item.
	if ((found != m_itemlist.end()) && (std::next(found) != m_itemlist.end()))
		m_value = std::next(found)->value.first;
	return m_value != origvalue;
}


//**************************************************************************
//  SCRIPTS
//**************************************************************************

cheat_script::script_entry::output_argument::output_argument(cheat_manager &manager, symbol_table &symbols, const std::string &filename, const util::xml::data_node &argnode)
	: m_count(0)
	, m_expression(symbols)
{
	(void)manager;
	// The count is how often the one expression is evaluated, each time for a value of its own.
	// Zero is accepted and yields no value; only a negative count is refused.
	const int count = attribute_int(filename, argnode, "count", 1);
	if (count < 0)
		throw emu_fatalerror("%s(%d): invalid argument count (%d)\n", filename, argnode.get_line(), count);
	m_count = u64(count);

	const char *const expression = argnode.get_value();
	if (!expression || !*expression)
		throw emu_fatalerror("%s(%d): missing expression in argument tag\n", filename, argnode.get_line());
	parse_expression(m_expression, filename, argnode, expression);
}

// Fills result[0] up to result[m_count - 1]. The repeat is counted in the caller's variable rather
// than a local one, and starts again at 0 for each argument.
u64 cheat_script::script_entry::output_argument::values(u64 &argindex, u64 *result)
{
	for (argindex = 0; argindex < m_count; ++argindex)
	{
		// The try block is inside the loop, so one failed evaluation leaves its slot as the caller
		// set it and the others still run. The full count is returned even then, which keeps the
		// values of later arguments in step with the format.
		try
		{
			result[argindex] = m_expression.execute_tokens();
		}
		catch (const expression_error &err)
		{
			osd_printf_warning("Error executing argument expression \"%s\": %s\n", m_expression.original_string(), err.code_string());
		}
	}
	return m_count;
}

void cheat_script::script_entry::output_argument::save(emu_file &file) const
{
	file.printf("\t\t\t\t<argument");
	if (m_count != 1)
		file.printf(" count=\"%d\"", int(m_count));
	file.printf(">%s</argument>\n", cheat_manager::quote_expression(m_expression));
}

cheat_script::script_entry::script_entry(cheat_manager &manager, symbol_table &symbols, const std::string &filename, const util::xml::data_node &entrynode, bool isaction)
	: m_expression(symbols)
{
	// The condition is read before the entry's kind is looked at, so actions and outputs can both
	// have one.
	if (const char *const condition = entrynode.get_attribute_string("condition", nullptr))
	{
		m_condition = std::make_unique<parsed_expression>(symbols);
		parse_expression(*m_condition, filename, entrynode, condition);
		// an empty condition is no condition: it is neither tested nor written
		if (m_condition->is_empty())
			m_condition.reset();
	}

	if (isaction)
	{
		const char *const expression = entrynode.get_value();
		if (!expression || !*expression)
			throw emu_fatalerror("%s(%d): missing expression in action tag\n", filename, entrynode.get_line());
		parse_expression(m_expression, filename, entrynode, expression);
		return;
	}

	// A non-empty format is what marks an entry as an output; execute and save both go by it. An
	// output without one is refused here because it would afterwards pass for an action.
	const char *const format = entrynode.get_attribute_string("format", nullptr);
	if (!format || !*format)
		throw emu_fatalerror("%s(%d): missing format in output tag\n", filename, entrynode.get_line());
	m_format = format;

	// The limits are those of the s8 field. Zero, the default, means the line after the one used
	// last, as output_index works out.
	m_line = s8(attribute_int(filename, entrynode, "line", 0, -128, 127));

	const std::string align = entrynode.get_attribute_string("align", "left");
	if (align == "left")
		m_justify = text_justify::LEFT;
	else if (align == "center")
		m_justify = text_justify::CENTER;
	else if (align == "right")
		m_justify = text_justify::RIGHT;
	else
		throw emu_fatalerror("%s(%d): invalid alignment '%s' specified\n", filename, entrynode.get_line(), align);

	// a wide signed total, so no count can wrap it past the limit
	s64 totalargs = 0;
	for (const util::xml::data_node *argnode = entrynode.get_child("argument"); argnode; argnode = argnode->get_next_sibling("argument"))
	{
		const output_argument &curarg = m_arglist.emplace_back(manager, symbols, filename, *argnode);
		totalargs += s64(curarg.count());
		// Tested after each argument, because execute writes all values into a fixed array of
		// MAX_ARGUMENTS slots without a check of its own.
		if (totalargs > MAX_ARGUMENTS)
			throw emu_fatalerror("%s(%d): too many arguments (found %d, max is %d)\n", filename, argnode->get_line(), int(totalargs), MAX_ARGUMENTS);
	}
	m_argcount = u32(totalargs);

	validate_format(filename, entrynode.get_line());
}

// Makes sure that the format takes exactly as many integers as the arguments supply. It runs once
// at load, so the code that formats the line each time relies on it and does not test again.
void cheat_script::script_entry::validate_format(const std::string &filename, int line)
{
	int const argsprovided = int(m_argcount);

	int argscounted = 0;
	for (std::size_t pos = m_format.find('%'); pos != std::string::npos; pos = m_format.find('%', pos + 1))
	{
		std::size_t const start = pos + 1;
		// "%%" prints a percent sign and takes no value. Moving pos onto the second sign keeps the
		// loop from taking it for the start of another specification.
		if ((start < m_format.size()) && (m_format[start] == '%'))
		{
			pos = start;
			continue;
		}
		// Skips flags, width, precision and length, then demands an integer conversion. Since "*"
		// is not among the skipped characters, a width taken from an argument is refused; it would
		// use up a value that is not counted here. In "%-5d of %08X" two values are counted.
		pos = m_format.find_first_not_of("lh0123456789.-+ #", start);
		if ((pos == std::string::npos) || !std::strchr("cdiouxX", m_format[pos]))
			throw emu_fatalerror("%s(%d): invalid format specification \"%s\"\n", filename, line, m_format);
		// each run of digits is a width or a precision
		int digits = 0;
		// The digits are added up one at a time and tested at each, so a very long run throws
		// before the sum can overflow. Any other character starts a new number: "%08.4X" is
		// checked as 8 and then as 4.
		for (std::size_t i = start; i < pos; ++i)
		{
			if (!std::isdigit(u8(m_format[i])))
				digits = 0;
			else if ((digits = digits * 10 + (m_format[i] - '0')) > MAX_FORMAT_WIDTH)
				throw emu_fatalerror("%s(%d): field width or precision over %d in format \"%s\"\n", filename, line, MAX_FORMAT_WIDTH, m_format);
		}
		++argscounted;
	}

	if (argscounted < argsprovided)
		throw emu_fatalerror("%s(%d): too many arguments provided (%d) for format \"%s\"\n", filename, line, argsprovided, m_format);
	if (argscounted > argsprovided)
		throw emu_fatalerror("%s(%d): not enough arguments provided (%d) for format \"%s\"\n", filename, line, argsprovided, m_format);
}

// Runs one action, or records one line of output. Errors in expressions are reported as warnings
// and go no further, so the script's other entries still run.
void cheat_script::script_entry::execute(cheat_manager &manager, u64 &argindex)
{
	if (m_condition)
	{
		try
		{
			if (m_condition->execute_tokens() == 0)
				return;
		}
		catch (const expression_error &err)
		{
			// A condition that cannot be evaluated counts as false, and the entry is skipped.
			osd_printf_warning("Error executing conditional expression \"%s\": %s\n", m_condition->original_string(), err.code_string());
			return;
		}
	}

	// Empty for an output, whose expressions are in its arguments. An action runs here and then
	// returns at the format test below.
	if (!m_expression.is_empty())
	{
		try
		{
			m_expression.execute_tokens();
		}
		catch (const expression_error &err)
		{
			osd_printf_warning("Error executing expression \"%s\": %s\n", m_expression.original_string(), err.code_string());
		}
	}

	if (m_format.empty())
		return;

	// the format takes exactly the filled slots; a short pack is cheaper to
	// build, and only the slots of the pack are cleared: a failed argument
	// leaves its slot at 0
	std::array<u64, MAX_ARGUMENTS> params;
	// The sizes must match those format_deferred knows, since it picks its formatting call by this
	// number. Three arguments give a pack of 8 with the last five slots at 0; nine or more take
	// the whole array.
	std::size_t const packed = (m_argcount <= 2) ? 2 : (m_argcount <= 8) ? 8 : MAX_ARGUMENTS;
	std::fill_n(params.begin(), packed, u64(0));
	u64 curarg = 0;
	// curarg is the next free slot: an argument with count 3 followed by one with count 1 fills
	// slots 0 to 2 and then slot 3.
	for (output_argument &arg : m_arglist)
		curarg += arg.values(argindex, &params[curarg]);

	// The values are copied from this local array, but the manager keeps only the address of
	// m_format, so the entry has to stay alive until the line is formatted or dropped.
	manager.defer_output(m_line, m_justify, m_format, params.data(), packed);
}

void cheat_script::script_entry::save(emu_file &file) const
{
	if (m_format.empty())
	{
		file.printf("\t\t\t<action");
		if (m_condition)
			file.printf(" condition=\"%s\"", cheat_manager::quote_expression(*m_condition));
		file.printf(">%s</action>\n", cheat_manager::quote_expression(m_expression));
		return;
	}

	file.printf("\t\t\t<output format=\"%s\"", util::xml::escape_attribute(m_format));
	if (m_condition)
		file.printf(" condition=\"%s\"", cheat_manager::quote_expression(*m_condition));
	if (m_line != 0)
		file.printf(" line=\"%d\"", int(m_line));
	if (m_justify == text_justify::CENTER)
		file.printf(" align=\"center\"");
	else if (m_justify == text_justify::RIGHT)
		file.printf(" align=\"right\"");
	if (m_arglist.empty())
	{
		file.printf(" />\n");
		return;
	}
	file.printf(">\n");
	for (const output_argument &curarg : m_arglist)
		curarg.save(file);
	file.printf("\t\t\t</output>\n");
}

// Reads the state the script belongs to and then its entries. The entries stay in file order,
// which is also the order execute runs them in, so an output can show what an action before it has
// changed.
cheat_script::cheat_script(cheat_manager &manager, symbol_table &symbols, const std::string &filename, const util::xml::data_node &scriptnode)
	: m_state(SCRIPT_STATE_RUN)
{
	const char *const state = scriptnode.get_attribute_string("state", "run");
	if (!std::strcmp(state, "on"))
		m_state = SCRIPT_STATE_ON;
	else if (!std::strcmp(state, "off"))
		m_state = SCRIPT_STATE_OFF;
	else if (!std::strcmp(state, "change"))
		m_state = SCRIPT_STATE_CHANGE;
	else if (std::strcmp(state, "run"))
		throw emu_fatalerror("%s(%d): invalid script state '%s'\n", filename, scriptnode.get_line(), state);

	for (const util::xml::data_node *entrynode = scriptnode.get_first_child(); entrynode; entrynode = entrynode->get_next())
	{
		if (!entrynode->get_name())
			continue;
		if (!std::strcmp(entrynode->get_name(), "action"))
			m_entrylist.emplace_back(manager, symbols, filename, *entrynode, true);
		else if (!std::strcmp(entrynode->get_name(), "output"))
			m_entrylist.emplace_back(manager, symbols, filename, *entrynode, false);
		else
			osd_printf_warning("%s(%d): unknown script item '%s' will be lost if saved\n", filename, entrynode->get_line(), entrynode->get_name());
	}
}

// A disabled manager stops scripts here. Code that turns cheats on or off has to keep to this: a
// script runs only while the manager still counts, or already counts, as enabled.
void cheat_script::execute(cheat_manager &manager, u64 &argindex)
{
	if (!manager.enabled())
		return;
	for (script_entry &entry : m_entrylist)
		entry.execute(manager, argindex);
}

void cheat_script::save(emu_file &file) const
{
	file.printf("\t\t<script state=\"%s\">\n", s_state_names[m_state]);
	for (const script_entry &entry : m_entrylist)
		entry.save(file);
	file.printf("\t\t</script>\n");
}


//**************************************************************************
//  CHEAT ENTRIES
//**************************************************************************

cheat_entry::cheat_entry(cheat_manager &manager, symbol_table &manager_symbols, const std::string &filename, const util::xml::data_node &cheatnode)
	: m_manager(manager)
	, m_numtemp(attribute_int(filename, cheatnode, "tempvariables", 10))
	, m_symbols(&manager_symbols)
{
	// each temporary is a symbol, so the count is bounded
	if ((m_numtemp <= 0) || (m_numtemp > cheat_manager::MAX_TEMPVARIABLES))
		throw emu_fatalerror("%s(%d): invalid tempvariables attribute (%d)\n", filename, cheatnode.get_line(), m_numtemp);

	const char *const description = cheatnode.get_attribute_string("desc", nullptr);
	if (!description || !*description)
		throw emu_fatalerror("%s(%d): empty or missing desc attribute on cheat\n", filename, cheatnode.get_line());
	m_description = description;

	m_symbols.add("argindex", symbol_table::RW_READ_ONLY, &m_argindex);
	// Allocated once and never resized, because the symbols added below keep the address of each
	// element. With the default count of 10 the names run from temp0 to temp9.
	m_tempvar = std::make_unique<u64[]>(m_numtemp);
	for (int curtemp = 0; curtemp < m_numtemp; ++curtemp)
	{
		m_tempvar[curtemp] = 0;
		m_symbols.add(util::string_format("temp%d", curtemp).c_str(), symbol_table::RW_READ_WRITE, &m_tempvar[curtemp]);
	}

	if (const util::xml::data_node *const commentnode = cheatnode.get_child("comment"))
	{
		if (commentnode->get_value() && *commentnode->get_value())
			m_comment = commentnode->get_value();
		if (const util::xml::data_node *const second = commentnode->get_next_sibling("comment"))
			osd_printf_warning("%s(%d): only one comment node is retained; ignoring additional nodes\n", filename, second->get_line());
	}

	// The parameter is built before the scripts because it adds "param" to the table that their
	// expressions are parsed against.
	if (const util::xml::data_node *const paramnode = cheatnode.get_child("parameter"))
	{
		m_parameter = std::make_unique<cheat_parameter>(manager, m_symbols, filename, *paramnode);
		if (const util::xml::data_node *const second = paramnode->get_next_sibling("parameter"))
			osd_printf_warning("%s(%d): only one parameter node allowed; ignoring additional nodes\n", filename, second->get_line());
	}

	for (const util::xml::data_node *scriptnode = cheatnode.get_child("script"); scriptnode; scriptnode = scriptnode->get_next_sibling("script"))
	{
		auto curscript = std::make_unique<cheat_script>(manager, m_symbols, filename, *scriptnode);
		// The slot is returned by reference, so the same lookup both finds an earlier script and
		// stores this one. When two scripts share a state, the first in the file is kept and the
		// later one is dropped with a warning.
		std::unique_ptr<cheat_script> &slot = script_for_state(curscript->state());
		if (slot)
			osd_printf_warning("%s(%d): only one on script allowed; ignoring additional scripts\n", filename, scriptnode->get_line());
		else
			slot = std::move(curscript);
	}
}

cheat_entry::~cheat_entry() = default;

std::unique_ptr<cheat_script> &cheat_entry::script_for_state(script_state state)
{
	switch (state)
	{
	case SCRIPT_STATE_ON: return m_on_script;
	case SCRIPT_STATE_OFF: return m_off_script;
	case SCRIPT_STATE_CHANGE: return m_change_script;
	default: return m_run_script;
	}
}

void cheat_entry::save(emu_file &file) const
{
	file.printf("\t<cheat desc=\"%s\"", util::xml::escape_attribute(m_description));
	if (m_numtemp != 10)
		file.printf(" tempvariables=\"%d\"", m_numtemp);

	// A cheat that is nothing but a description is written as one closed tag.
	if (m_comment.empty() && !m_parameter && !m_on_script && !m_off_script && !m_change_script && !m_run_script)
	{
		file.printf(" />\n");
		return;
	}

	file.printf(">\n");
	if (!m_comment.empty())
	{
		// a comment holding the end of a data section is split inside it into two sections
		std::string comment = m_comment;
		strreplace(comment, "]]>", "]]]]><![CDATA[>");
		file.printf("\t\t<comment><![CDATA[\n%s\n\t\t]]></comment>\n", comment);
	}
	if (m_parameter)
		m_parameter->save(file);
	for (const cheat_script *script : { m_on_script.get(), m_off_script.get(), m_change_script.get(), m_run_script.get() })
		if (script)
			script->save(file);
	file.printf("\t</cheat>\n");
}

// The new state is stored before the script runs. Asking for the current state does nothing and
// returns false, so a script is not run twice for one change. Turning on by either the on or the
// run state runs the on script.
bool cheat_entry::set_state(script_state newstate)
{
	if (m_state == newstate)
		return false;
	m_state = newstate;
	if (newstate == SCRIPT_STATE_OFF)
		execute_off_script();
	else if ((newstate == SCRIPT_STATE_ON) || (newstate == SCRIPT_STATE_RUN))
		execute_on_script();
	return true;
}

bool cheat_entry::select_default_state()
{
	// a one-shot cheat has no state to return to
	if (is_oneshot())
		return false;
	return set_state(SCRIPT_STATE_OFF);
}

// Steps down one place. For a cheat with a parameter, off lies below the minimum: values go down
// first, and one step more from the minimum turns the cheat off. Returns false when nothing
// changed.
bool cheat_entry::select_previous_state()
{
	if (!m_parameter)
	{
		if (!is_onoff() || (m_state == SCRIPT_STATE_OFF))
			return false;
		return set_state(SCRIPT_STATE_OFF);
	}

	if (m_parameter->is_minimum())
	{
		if (m_state == SCRIPT_STATE_OFF)
			return false;
		return set_state(SCRIPT_STATE_OFF);
	}

	// The value moves first, so the change script below reads the new one.
	if (!m_parameter->set_prev_state())
		return false;
	if (m_state != SCRIPT_STATE_RUN)
		set_state(SCRIPT_STATE_RUN);
	// A one-shot parameter is only selected here. Its change script waits until activate is
	// called.
	if (!is_oneshot_parameter())
		execute_change_script();
	return true;
}

bool cheat_entry::select_next_state()
{
	if (!m_parameter)
	{
		if (!is_onoff() || (m_state == SCRIPT_STATE_RUN))
			return false;
		return set_state(SCRIPT_STATE_RUN);
	}

	if (m_state == SCRIPT_STATE_OFF)
	{
		// The on script runs inside set_state, before the value is put at the minimum, so it still
		// sees the value left from earlier. The change script that follows sees the minimum.
		set_state(SCRIPT_STATE_RUN);
		m_parameter->set_minimum_state();
		if (!is_oneshot_parameter())
			execute_change_script();
		return true;
	}

	if (!m_parameter->set_next_state())
		return false;
	if (!is_oneshot_parameter())
		execute_change_script();
	return true;
}

// Fires a one-shot cheat, or applies the chosen value of a one-shot parameter. The state is left
// alone, so the same cheat can be activated again and again. Cheats that are switched or stepped
// return false.
bool cheat_entry::activate()
{
	if (!m_manager.enabled())
		return false;

	if (!m_parameter)
	{
		if (!is_oneshot())
			return false;
		execute_on_script();
		m_manager.machine().popmessage("Activated %s", m_description);
		return true;
	}

	// With the parameter off there is no chosen value to apply, and without a change script there
	// is nothing to run.
	if (!is_oneshot_parameter() || !m_change_script || (m_state == SCRIPT_STATE_OFF))
		return false;
	execute_change_script();
	m_manager.machine().popmessage("Activated\n %s = %s", m_description, m_parameter->text());
	return true;
}

// Fills all three results for one menu row. The arrows show which steps are possible, so they have
// to agree with select_previous_state and select_next_state.
void cheat_entry::menu_text(std::string &description, std::string &state, u32 &flags)
{
	description = m_description;
	state.clear();
	flags = 0;

	if (is_text_only())
	{
		strtrimspace(description);
		if (description.empty())
			description = "---";
		flags = ui::menu::FLAG_DISABLED;
	}
	else if (!m_parameter)
	{
		if (is_onoff())
		{
			state = (m_state == SCRIPT_STATE_RUN) ? "On" : "Off";
			flags = (m_state != SCRIPT_STATE_OFF) ? ui::menu::FLAG_LEFT_ARROW : ui::menu::FLAG_RIGHT_ARROW;
		}
		else if (m_on_script)
		{
			state = "Set";
		}
	}
	else if (m_state == SCRIPT_STATE_OFF)
	{
		state = (is_oneshot_parameter() && m_change_script) ? "Set" : "Off";
		flags = ui::menu::FLAG_RIGHT_ARROW;
	}
	else
	{
		state = m_parameter->text();
		// The left arrow is there even at the minimum, since one more step to the left turns the
		// cheat off.
		flags = ui::menu::FLAG_LEFT_ARROW;
		if (!m_parameter->is_maximum())
			flags |= ui::menu::FLAG_RIGHT_ARROW;
	}
}

// Compares descriptions only. An entry that is already in the list finds itself, so the question
// makes sense before it is added.
bool cheat_entry::is_duplicate() const
{
	for (const auto &scannode : m_manager.cheat_list())
		if (scannode->description() == m_description)
			return true;
	return false;
}


//**************************************************************************
//  CHEAT MANAGER
//**************************************************************************

cheat_manager::cheat_manager(running_machine &machine)
	: m_machine(machine)
{
	// With the option off nothing is set up: no line slots, symbols or frame notifier. The methods
	// set_enable and reload make the same test before they touch anything.
	if (!cheat_option())
		return;

	vexo_ui_manager &mui = vexo_machine_manager::instance()->ui();
	// The four arrays are indexed by the same line slot and must keep equal sizes. The number of
	// rows is held at zero or above before the conversion, as a negative one would become a huge
	// size.
	const std::size_t slots = std::size_t(std::max(0, 2 * mui.options().font_rows()));
	m_output.resize(slots);
	m_deferred.resize(slots);
	m_justify.resize(slots, text_justify::LEFT);
	m_drawn.resize(slots);

	m_machine.add_notifier(MACHINE_NOTIFY_FRAME, machine_notify_delegate(&cheat_manager::frame_update, this));

	// The manager's symbols and memory access are added before reload at the end, because the
	// cheats' expressions are parsed against this table.
	m_symtable.add("frame", symbol_table::RW_READ_ONLY, &m_framecount);
	m_symtable.add("frombcd", 1, 1, &cheat_manager::execute_frombcd);
	m_symtable.add("tobcd", 1, 1, &cheat_manager::execute_tobcd);

	// the memory forms of the expressions; never the debugger's commands
	if ((m_machine.debug_flags & DEBUG_FLAG_ENABLED) && m_machine.debugger())
	{
		m_machine.debugger()->cpu().configure_memory(m_symtable);
	}
	else
	{
		// Without a running debugger the manager makes and owns a debugger_cpu of its own, so that
		// expressions can reach memory in either case.
		m_cpu = std::make_unique<debugger_cpu>(m_machine);
		m_cpu->configure_memory(m_symtable);
	}

	reload();
}

cheat_manager::~cheat_manager()
{
	// the cheats' tables point into the manager's table
	m_cheatlist.clear();
}

void cheat_manager::set_enable(bool enable)
{
	if (!cheat_option())
		return;

	if (!m_disabled && !enable)
	{
		// The off scripts run before m_disabled is set, as a script does nothing once the manager
		// is disabled. Each cheat keeps its state, which is how enabling later knows which ones to
		// start again.
		for (const auto &cheat : m_cheatlist)
			if (cheat->state() == SCRIPT_STATE_RUN)
				cheat->execute_off_script();
		m_machine.popmessage("Cheats Disabled");
		m_disabled = true;
	}
	else if (m_disabled && enable)
	{
		// Cleared first for the same reason: the on scripts would not run while the flag was still
		// set.
		m_disabled = false;
		for (const auto &cheat : m_cheatlist)
			if (cheat->state() == SCRIPT_STATE_RUN)
				cheat->execute_on_script();
		m_machine.popmessage("Cheats Enabled");
	}
}

// Starts over with an empty list, and with cheats enabled even if they had been disabled. A file
// for the loaded image is tried first and the system's own file after it.
void cheat_manager::reload()
{
	if (!cheat_option())
		return;

	format_all_deferred();
	m_cheatlist.clear();
	m_disabled = false;
	m_framecount = 0;
	m_numlines = 0;
	m_lastline = 0;

	// the first image with media from a software list or with a CRC names the file
	for (device_image_interface &image : device_interface_iterator<device_image_interface>(m_machine.root_device()))
	{
		if (!image.exists())
			continue;
		if (image.loaded_through_softlist())
		{
			load_cheats(util::string_format("%s/%s", image.software_list_name(), image.basename_noext()));
			break;
		}
		const u32 crc = image.crc();
		if (crc != 0)
		{
			// The CRC is padded to eight digits, so 0x1A2B looks for "00001A2B" in a folder named
			// after the system.
			load_cheats(util::string_format("%s/%08X", m_machine.basename(), crc));
			break;
		}
	}

	// Tests for loaded cheats rather than for a file, so the system's file is also used when the
	// image's file was absent, refused or held no cheats.
	if (m_cheatlist.empty())
		load_cheats(m_machine.basename());

	if (!m_cheatlist.empty())
		save_all("output");
}

void cheat_manager::load_cheats(const std::string &filename)
{
	// names taken from images stay below the cheat path
	std::string_view rest(filename);
	// Checks the name one component at a time. The loop has no condition of its own and ends at
	// the component after the last slash. "list/item" is tested as "list" and then "item";
	// "list//item" is refused for its empty middle part.
	for (std::size_t slash = rest.find('/'); ; slash = rest.find('/'))
	{
		if (!safe_path_component(rest.substr(0, slash)))
		{
			osd_printf_error("%s.xml: refused cheat file name\n", filename);
			return;
		}
		if (slash == std::string_view::npos)
			break;
		rest.remove_prefix(slash + 1);
	}

	// Adds a "cheat" folder under each entry of the path, after all the entries themselves: "a;b"
	// becomes "a;b;a/cheat;b/cheat".
	std::string searchstr(m_machine.options().value(OPTION_CHEATPATH));
	std::string curpath;
	for (path_iterator path(searchstr); path.next(curpath); )
		searchstr.append(";").append(curpath).append("/cheat");

	// an archive's entry is decompressed only once its length has been checked
	emu_file cheatfile(searchstr, OPEN_FLAG_READ | OPEN_FLAG_NO_PRELOAD);
	// Every match along the search path is loaded, not just the first, so the list can join cheats
	// from several files. Trouble with opening a file or with its kind or size skips that file
	// only; an exception ends the whole load.
	try
	{
		// a FIFO or socket by the name is said and passed over, as is a folder
		for (osd_file::error filerr = cheatfile.open(filename + ".xml"); (filerr == osd_file::error::NONE) || (filerr == osd_file::error::INVALID_ACCESS); filerr = cheatfile.open_next())
		{
			if (filerr != osd_file::error::NONE)
			{
				osd_printf_error("Could not read cheat file %s\n", open_failure_text(cheatfile));
				continue;
			}
			std::string const kind = special_file_kind(cheatfile.fullpath());
			if (!kind.empty())
			{
				osd_printf_error("%s is %s, not a cheat file\n", cheatfile.fullpath(), kind);
				continue;
			}
			// The size is tested before the parser reads the file, which bounds how much is read
			// into memory.
			if (cheatfile.size() > CHEAT_MAX_FILE_BYTES)
			{
				osd_printf_error("%s is larger than %u bytes, not loaded\n", cheatfile.fullpath(), unsigned(CHEAT_MAX_FILE_BYTES));
				continue;
			}
			osd_printf_verbose("Loading cheats file from %s\n", cheatfile.fullpath());

			util::xml::parse_error parseerr;
			util::xml::parse_options options;
			options.error = &parseerr;
			// downloaded files: no external entity or DTD is ever fetched
			options.init_parser = [] (XML_ParserStruct *parser) { XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER); };
			util::xml::file::ptr rootnode = util::xml::file::read(cheatfile, &options);
			if (!rootnode)
				throw emu_fatalerror("%s(%d): error parsing XML (%s)\n", cheatfile.fullpath(), parseerr.error_line, parseerr.error_message ? parseerr.error_message : "out of memory");

			const util::xml::data_node *const rootchild = rootnode->get_child("vexocheat");
			if (!rootchild)
				throw emu_fatalerror("%s: missing vexocheatnode node", cheatfile.fullpath());

			if (attribute_int(cheatfile.fullpath(), *rootchild, "version", 0) != CHEAT_VERSION)
				throw emu_fatalerror("%s(%d): Invalid cheat XML file: unsupported version", cheatfile.fullpath(), rootchild->get_line());

			// a file of many bad cheats says the first few and counts the rest
			util::problem_tally refused;
			for (const util::xml::data_node *cheatnode = rootchild->get_child("cheat"); cheatnode; cheatnode = cheatnode->get_next_sibling("cheat"))
			{
				// A cheat that throws while it is built never reaches the list, and the loop goes
				// on with the next one. One bad cheat thus does not cost the user the others in
				// the file.
				try
				{
					m_cheatlist.push_back(std::make_unique<cheat_entry>(*this, m_symtable, cheatfile.fullpath(), *cheatnode));
				}
				catch (const emu_fatalerror &err)
				{
					std::string message(err.what());
					if (refused.count())
						osd_printf_error("%s\n", strtrimrightspace(message));
				}
			}
			if (refused.unsaid())
				osd_printf_error("%s: %u more cheats refused, not shown\n", cheatfile.fullpath(), refused.unsaid());
		}
	}
	catch (const emu_fatalerror &err)
	{
		// Reached for XML that cannot be parsed, a missing root node or another version. Cheats
		// from files read earlier in the same call are dropped too, so the list ends empty rather
		// than half loaded.
		std::string message(err.what());
		osd_printf_error("%s\n", strtrimrightspace(message));
		format_all_deferred();
		m_cheatlist.clear();
	}
}

bool cheat_manager::save_all(const std::string &filename)
{
	// no byte-order mark: the file starts with its XML declaration; the older
	// file stays whole until the new one is stored
	replacing_file cheatfile(m_machine.options().value(OPTION_CHEATPATH), OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS | OPEN_FLAG_NO_BOM);
	// Stays false both when the file cannot be opened and when commit fails, so the two cases
	// share the error path at the end.
	bool written = false;
	if (cheatfile.open(filename + ".xml") == osd_file::error::NONE)
	{
		emu_file &file = cheatfile.file();
		try
		{
			file.printf("<?xml version=\"1.0\"?>\n");
			file.printf("<!-- This file is autogenerated; comments and unknown tags will be stripped -->\n");
			file.printf("<vexocheat version=\"%d\">\n", CHEAT_VERSION);
			for (const auto &cheat : m_cheatlist)
				cheat->save(file);
			file.printf("</vexocheat>\n");
			written = cheatfile.commit();
		}
		catch (const emu_fatalerror &err)
		{
			osd_printf_error("%s\n", err.what());
			cheatfile.discard();
			return false;
		}
	}
	if (written)
		return true;
	cheatfile.discard();
	osd_printf_error("Could not write the cheat file %s.xml: %s\n", filename,
			cheatfile.error().empty() ? std::string("the file could not be written") : cheatfile.error());
	return false;
}

void cheat_manager::frame_update()
{
	// Zero puts the next automatic line at the top of the screen, so each frame lays its text out
	// afresh.
	m_lastline = 0;
	const float height = vexo_machine_manager::instance()->ui().get_line_height();
	// The screen is one unit high, so a line height of 0.0625 gives 16 lines. The count is then
	// limited to the slots there are, and a height of zero gives no lines at all.
	const u8 lines = (height > 0.0f) ? u8(int(std::floor(1.0f / height))) : 0;
	m_numlines = std::min<u8>(lines, u8(m_output.size()));

	for (std::string &line : m_output)
		line.clear();
	// Lines recorded last frame but never drawn are dropped without being formatted. Frames that
	// are not drawn thus cost no formatting.
	for (deferred_line &line : m_deferred)
		line.format = nullptr;

	// after a frame of emulation the cheats' data is out of the cache, and
	// each cheat is a chain of pointers: fetching runs three cheats ahead, a
	// level of the chain a cheat
	const std::size_t count = m_cheatlist.size();
	for (std::size_t index = 0; index < count; ++index)
	{
		if (m_disabled)
			break;
		if (index + 3 < count)
			__builtin_prefetch(m_cheatlist[index + 3].get());
		if (index + 2 < count)
			m_cheatlist[index + 2]->prefetch_run_script();
		if (index + 1 < count)
			m_cheatlist[index + 1]->prefetch_run_entries();
		m_cheatlist[index]->frame_update();
	}

	// Counted after the cheats have run, so in the first frame after a reload the scripts read
	// "frame" as 0.
	++m_framecount;
}

// Gives direct access to the text of a line for the current frame. Each call asks output_index for
// a line and so moves the automatic position on, just as a script's output does.
std::string &cheat_manager::get_output_string(int row, text_justify justify)
{
	int const index = output_index(row, justify);
	if (index < 0)
	{
		m_scratch.clear();
		return m_scratch;
	}
	// a line written here follows the one recorded before it
	format_deferred(std::size_t(index));
	return m_output[index];
}

// Keeps the address of the format and a copy of the values. Recording twice for one line before it
// is formatted leaves only the later record. The count must be one of the pack sizes that
// cheat_script's entries use, because format_deferred tells them apart by it.
void cheat_manager::defer_output(int row, text_justify justify, const std::string &format, const u64 *values, std::size_t count)
{
	int const index = output_index(row, justify);
	if (index < 0)
		return;
	deferred_line &line = m_deferred[index];
	line.format = &format;
	line.count = count;
	std::copy_n(values, count, line.values.begin());
}

void cheat_manager::format_deferred(std::size_t slot)
{
	deferred_line &line = m_deferred[slot];
	if (!line.format)
		return;
	// The stream is reused: its error state is cleared and writing starts at the front again.
	// Longer text from before may remain behind the new text, so the length is taken from the
	// write position and not from the buffer's size.
	m_format_stream.clear();
	m_format_stream.seekp(0);
	constexpr std::size_t ALL = cheat_script::script_entry::MAX_ARGUMENTS;
	if (line.count == 2)
		format_values(m_format_stream, *line.format, line.values.data(), std::make_index_sequence<2>());
	else if (line.count == 8)
		format_values(m_format_stream, *line.format, line.values.data(), std::make_index_sequence<8>());
	else
		format_values(m_format_stream, *line.format, line.values.data(), std::make_index_sequence<ALL>());
	// Marks the slot as done, so that a second call returns early and leaves the text alone.
	line.format = nullptr;
	m_output[slot].assign(m_format_stream.vec().data(), std::size_t(m_format_stream.tellp()));
}

// recorded lines point at the formats of their cheats: done before the cheats go
void cheat_manager::format_all_deferred()
{
	for (std::size_t slot = 0; slot < m_deferred.size(); ++slot)
		format_deferred(slot);
}

// Turns a script's row into a slot and remembers where the next automatic line goes. Positive rows
// count from the top beginning at 1, negative ones from the bottom beginning at -1, and 0
// continues in the direction of the last row given.
int cheat_manager::output_index(int row, text_justify justify)
{
	int index;
	if (row != 0)
	{
		// With 20 lines, row 3 gives index 2 and stores 3, which is already the index of the line
		// below. Row -1 gives index 19 and stores -1, the line just used.
		m_lastline = s8(row);
		index = (row > 0) ? (row - 1) : (m_numlines + row);
	}
	else if (m_lastline >= 0)
	{
		index = m_lastline;
		m_lastline = s8(m_lastline + 1);
	}
	else
	{
		// Counting up from the bottom, the stored number is the line already used, so it is
		// lowered before it is turned into an index. After row -1 on 20 lines it becomes -2 and
		// the index 18.
		m_lastline = s8(m_lastline - 1);
		index = m_numlines + m_lastline;
	}

	// no visible line: the text goes to a scratch string and is dropped
	if (m_numlines == 0)
		return -1;
	// Rows off the screen land on the nearest edge: of 20 lines, row 30 goes to index 19 and row
	// -25 to index 0. Text running past the bottom keeps replacing the last line. The test for
	// zero lines has to come first, as the range would otherwise be upside down.
	index = std::clamp(index, 0, int(m_numlines) - 1);
	m_justify[index] = justify;
	return index;
}

void cheat_manager::render_text(vexo_ui_manager &ui, render_container &container)
{
	const float height = ui.get_line_height();
	for (std::size_t slot = 0; slot < m_output.size(); ++slot)
	{
		// Recorded lines get their text here, at the last moment. A second drawing of the same
		// frame finds the text ready and does not format it again.
		format_deferred(slot);
		if (m_output[slot].empty())
			continue;
		drawn_layout(ui, container, slot).emit(container, 0.0f, float(slot) * height);
	}
}

// the layout the UI manager's draw_text_full makes of a slot's text (width 1,
// no wrapping, white on black cells, size 1), laid out again only when the
// text or the UI's layout parameters changed since the slot was last drawn
ui::text_layout &cheat_manager::drawn_layout(vexo_ui_manager &ui, render_container &container, std::size_t slot)
{
	drawn_line &drawn = m_drawn[slot];
	const std::string &text = m_output[slot];
	// Made on each call to learn the UI's current font, scale and width. It is kept only when the
	// stored layout no longer matches them.
	ui::text_layout fresh = ui.create_layout(container, 1.0f, m_justify[slot], ui::text_layout::word_wrapping::NEVER);
	const bool same_layout = drawn.layout && (&drawn.layout->font() == &fresh.font())
			&& (drawn.layout->xscale() == fresh.xscale()) && (drawn.layout->yscale() == fresh.yscale())
			&& (drawn.layout->width() == fresh.width()) && (drawn.layout->justify() == fresh.justify())
			&& (drawn.layout->wrap() == fresh.wrap());
	if (same_layout && (drawn.text == text))
		return *drawn.layout;

	// With matching parameters the stored layout is emptied and filled again; otherwise the fresh
	// one takes its place.
	if (same_layout)
		drawn.layout->clear();
	else
		drawn.layout.emplace(std::move(fresh));
	ui::text_layout::char_style style;
	style.fgcolor = rgb_t(0xffffffff);
	style.bgcolor = rgb_t(0xff000000);
	style.size = 1.0f;
	drawn.layout->add_text(text.c_str(), style);
	// Stored next to the layout it belongs to, since the next call compares against it to decide
	// whether the layout can be used as it is.
	drawn.text = text;
	return *drawn.layout;
}

std::string cheat_manager::quote_expression(const parsed_expression &expression)
{
	// escaped, not rewritten into word operators: the reader gives back the exact text
	return util::xml::escape_attribute(expression.original_string());
}

// Reads each group of four bits as one decimal digit, lowest first: 0x1234 gives 4 + 30 + 200 +
// 1000 = 1234. Groups above 9 are not refused but added with their value, so 0x1A gives 10 + 10 =
// 20.
u64 cheat_manager::execute_frombcd(int params, const u64 *param)
{
	(void)params;
	u64 value = param[0];
	u64 multiplier = 1;
	u64 result = 0;
	while (value != 0)
	{
		result += (value & 0x0f) * multiplier;
		value >>= 4;
		multiplier *= 10;
	}
	return result;
}

// The reverse of execute_frombcd: the last decimal digit is taken off and put four bits higher
// each time, so 1234 becomes 0x1234.
u64 cheat_manager::execute_tobcd(int params, const u64 *param)
{
	(void)params;
	u64 value = param[0];
	u64 result = 0;
	// sixteen digits fill 64 bits; higher ones are dropped
	for (int shift = 0; (value != 0) && (shift < 64); shift += 4)
	{
		result |= (value % 10) << shift;
		value /= 10;
	}
	return result;
}
