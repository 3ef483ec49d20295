// The formatting engine, the directive parser and the writers of
// built-in argument types, instantiated for the streams the program uses.
#include "strformat.h"

#include "coretypes.h"
#include "vecstream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ios>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string_view>

namespace util {

namespace detail {

namespace {

using conversion = format_flags::conversion;
using length = format_flags::length;

// saves the state a directive changes and puts it back on the way out, also when an argument throws
class stream_preserver
{
public:
	explicit stream_preserver(std::ostream &stream)
		: m_stream(stream)
		, m_fill(stream.fill())
		, m_flags(stream.flags())
		, m_precision(stream.precision())
		, m_width(stream.width())
	{
	}

	~stream_preserver()
	{
		// Inserters reset the width to zero after use, so the width too is put back to what the
		// caller had set.
		m_stream.fill(m_fill);
		m_stream.flags(m_flags);
		m_stream.precision(m_precision);
		m_stream.width(m_width);
	}

	stream_preserver(stream_preserver const &) = delete;
	stream_preserver &operator=(stream_preserver const &) = delete;

private:
	std::ostream &m_stream;
	char const m_fill;
	std::ios_base::fmtflags const m_flags;
	std::streamsize const m_precision;
	std::streamsize const m_width;
};


bool is_digit(char c) noexcept
{
	return ('0' <= c) && ('9' >= c);
}

// the position after pos, saturating so that huge positions cannot overflow
int after(int pos) noexcept
{
	// A position of INT_MAX stays there; signed overflow would be undefined behaviour.
	return (INT_MAX > pos) ? (pos + 1) : pos;
}

template <typename Stream>
int read_number(format_argument_pack<Stream> const &args, char const *&p) noexcept
{
	// capped one below INT_MAX so that the position after it still fits
	int result = 0;
	while (!args.format_at_end(p) && is_digit(*p))
	{
		int const digit = *p++ - '0';
		// The test comes before the multiplication, so nothing overflows. With 214748364 held, a 6
		// gives 2147483646, while a 7 would pass the cap and gives 2147483646 as well. Further
		// digits are still consumed.
		result = (result > ((INT_MAX - 1 - digit) / 10)) ? (INT_MAX - 1) : ((result * 10) + digit);
	}
	return result;
}

template <typename Stream>
bool format_follows(format_argument_pack<Stream> const &args, char const *p, char first, char second) noexcept
{
	// The end is tested before each character is read, so a format that stops after the first one
	// is not read past its end.
	return !args.format_at_end(p) && (first == p[0]) && !args.format_at_end(p + 1) && (second == p[1]);
}

// the argument of a '*' (p is just after it): digits and '$' name it, no digit takes the counter
template <typename Stream>
bool parse_star(format_argument_pack<Stream> const &args, char const *&p, int &next_position, int &position) noexcept
{
	// Digits without a '$' are refused, so "%*5d" does not parse. "%*3$d" takes its width from
	// argument 3 and moves the counter to 4, which is then the argument printed.
	if (args.format_at_end(p))
		return false;
	if (!is_digit(*p))
	{
		position = next_position;
		next_position = after(next_position);
		return true;
	}
	int const number = read_number(args, p);
	if (args.format_at_end(p) || ('$' != *p))
		return false;
	++p;
	position = number;
	next_position = after(number);
	return true;
}

bool exceeds_field_limit(format_flags const &flags) noexcept
{
	// The width is limited for all conversions. A string's precision is exempt because it cuts
	// text and cannot make the output longer; an unset, negative precision passes.
	if (format_field_limit < flags.get_field_width())
		return true;
	return (conversion::string != flags.get_conversion()) && (int(format_field_limit) < flags.get_precision());
}

bool is_floating_conversion(conversion value) noexcept
{
	return (conversion::scientific_decimal == value) || (conversion::fixed_decimal == value) ||
			(conversion::floating_decimal == value) || (conversion::scientific_hexadecimal == value);
}

void write_fill(std::ostream &stream, std::size_t count)
{
	char buffer[64];
	std::memset(buffer, stream.fill(), sizeof(buffer));
	while (count)
	{
		// Bounded chunks keep the stack use fixed whatever the width: 150 fill characters go out
		// as 64, 64 and 22.
		std::size_t const chunk = (sizeof(buffer) < count) ? sizeof(buffer) : count;
		stream.write(buffer, std::streamsize(chunk));
		count -= chunk;
	}
}

// text of exactly count characters, padded to the stream's width, which is then reset;
// internal adjustment puts the fill after the first prefix characters
void write_padded(std::ostream &stream, char const *text, std::size_t count, std::size_t prefix = 0U)
{
	std::streamsize const width = stream.width();
	stream.width(0);
	// A width of zero or less, or one the text already fills, gives no padding, so text is not cut
	// here.
	std::size_t const pad = ((0 < width) && (std::size_t(width) > count)) ? (std::size_t(width) - count) : 0U;
	std::ios_base::fmtflags const adjust = stream.flags() & std::ios_base::adjustfield;
	// split is how much text goes before the fill: all of it when left-aligned, none when
	// right-aligned. "-42" in a zero-filled width of 8 with prefix 1 comes out as "-", five zeros,
	// then "42".
	std::size_t const split = (std::ios_base::left == adjust) ? count : (std::ios_base::internal == adjust) ? prefix : 0U;
	if (split)
		stream.write(text, std::streamsize(split));
	write_fill(stream, pad);
	if (count > split)
		stream.write(text + split, std::streamsize(count - split));
}

// one formatted number: short ones in place, long ones (a floating value with a wide precision) on the heap
class number_buffer : public std::streambuf
{
public:
	// The first 64 characters go straight into m_small without a virtual call; overflow is entered
	// when the 65th arrives.
	number_buffer() noexcept { setp(m_small, m_small + sizeof(m_small)); }

	number_buffer(number_buffer const &) = delete;
	number_buffer &operator=(number_buffer const &) = delete;

	// The view points into this buffer, so it is valid only while the buffer lives and is not
	// written to again.
	std::string_view text() const noexcept
	{
		return m_spilled ? std::string_view(m_large) : std::string_view(m_small, std::size_t(pptr() - pbase()));
	}

protected:
	// The first call moves the 64 characters held so far to the heap and removes the put area.
	// With no put area left, later characters come through here as well and are appended, which
	// keeps them in order.
	int_type overflow(int_type c) override
	{
		if (!m_spilled)
		{
			m_large.assign(pbase(), pptr());
			setp(nullptr, nullptr);
			m_spilled = true;
		}
		if (!traits_type::eq_int_type(c, traits_type::eof()))
			m_large.push_back(traits_type::to_char_type(c));
		// Must differ from eof, which the stream would take as a failed write.
		return traits_type::not_eof(c);
	}

private:
	char m_small[64];
	std::string m_large;
	bool m_spilled = false;
};

// where internal padding goes: after a sign or a hexadecimal base, as the standard inserters put it
std::size_t number_prefix(std::string_view text) noexcept
{
	// The sign is tested first, so for "-0x1p+0" the fill goes between the sign and the base,
	// while for "0x1f" it goes after the "0x".
	if (!text.empty() && (('-' == text[0]) || ('+' == text[0])))
		return 1U;
	if ((2U <= text.size()) && ('0' == text[0]) && (('x' == text[1]) || ('X' == text[1])))
		return 2U;
	return 0U;
}

// The standard inserters pad a number in a stack buffer as wide as the field,
// so a padded number is formatted alone and padded here in bounded chunks.
// T is one of the types the stream's num_put facet takes.
template <typename T>
void write_number(std::ostream &stream, T value)
{
	std::streamsize const width = stream.width();
	// Without a field width there is nothing to pad, so the standard inserter can write directly.
	if (0 >= width)
	{
		stream << value;
		return;
	}
	number_buffer buffer;
	// num_put pads by itself when a width is set, so it must see zero here. The width is restored
	// afterwards because write_padded reads it from the stream.
	stream.width(0);
	// Flags, precision and locale still come from the real stream; only the characters are
	// diverted into the buffer.
	std::use_facet<std::num_put<char> >(stream.getloc()).put(std::ostreambuf_iterator<char>(&buffer), stream, stream.fill(), value);
	stream.width(width);
	std::string_view const text = buffer.text();
	write_padded(stream, text.data(), text.size(), number_prefix(text));
}

// the value the standard inserter hands to num_put: short and int are shown unsigned in octal and hexadecimal
template <typename T>
auto inserted_value(std::ostream const &stream, T value) noexcept
{
	// An integer can get here with a hexadecimal base through %a, whose flags include hex. A short
	// of -1 then becomes 65535 and prints as ffff, not as a sign-extended long.
	std::ios_base::fmtflags const base = stream.flags() & std::ios_base::basefield;
	bool const unsigned_base = (std::ios_base::oct == base) || (std::ios_base::hex == base);
	if constexpr (std::is_same_v<T, short> || std::is_same_v<T, int>)
		return unsigned_base ? long(std::make_unsigned_t<T>(value)) : long(value);
	else if constexpr (std::is_same_v<T, unsigned short> || std::is_same_v<T, unsigned int>)
		return static_cast<unsigned long>(value);
	else
		return value;
}

// The signed and unsigned types as wide as T, for directives that give no length. make_signed and
// make_unsigned do not accept bool, hence the specialization below.
template <typename T> struct own_width { using signed_type = std::make_signed_t<T>; using unsigned_type = std::make_unsigned_t<T>; };
template <> struct own_width<bool> { using signed_type = signed char; using unsigned_type = unsigned char; };

// Narrows or widens to the size the directive names, then returns the widest signed type so that
// one num_put overload serves all cases. With %hhd, 300 becomes 44; with %hd, 65535 becomes -1.
template <typename T>
long long to_signed(length size, T value) noexcept
{
	switch (size)
	{
	case length::character:
		return static_cast<s8>(value);
	case length::short_integer:
		return static_cast<s16>(value);
	case length::integer_32:
		return static_cast<s32>(value);
	// 'l' and the lengths grouped with it count as 64 bits, whatever the width of long on the
	// platform.
	case length::long_integer:
	case length::long_long_integer:
	case length::integer_maximum:
	case length::size_type:
	case length::pointer_difference:
	case length::integer_64:
		return static_cast<s64>(value);
	// Without an integer length the argument keeps its own width, so a 64-bit value under a plain
	// %d is not cut to int.
	default:
		return static_cast<typename own_width<T>::signed_type>(value);
	}
}

// The unsigned counterpart of to_signed. An int of -1 prints as 4294967295 under %u, where its own
// 32 bits are used, but as 18446744073709551615 under %lu, which extends the sign to 64 bits
// first.
template <typename T>
unsigned long long to_unsigned(length size, T value) noexcept
{
	switch (size)
	{
	case length::character:
		return static_cast<u8>(value);
	case length::short_integer:
		return static_cast<u16>(value);
	case length::integer_32:
		return static_cast<u32>(value);
	case length::long_integer:
	case length::long_long_integer:
	case length::integer_maximum:
	case length::size_type:
	case length::pointer_difference:
	case length::integer_64:
		return static_cast<u64>(value);
	default:
		return static_cast<typename own_width<T>::unsigned_type>(value);
	}
}

// The real type of the argument is known here, so a conversion meant for another type cannot
// misread it: an int under %f or %s is still printed as an integer.
template <typename T>
void write_integral(std::ostream &stream, format_flags const &flags, T value)
{
	switch (flags.get_conversion())
	{
	case conversion::signed_decimal:
		write_number(stream, to_signed(flags.get_length(), value));
		return;
	case conversion::unsigned_decimal:
	case conversion::octal:
	case conversion::hexadecimal:
		write_number(stream, to_unsigned(flags.get_length(), value));
		return;
	case conversion::character:
		// Only the low byte counts, so both 65 and 321 print as 'A'. The inserter for char applies
		// the field width.
		stream << char(u8(value));
		return;
	case conversion::pointer:
		{
			// sign-extended from signed types, zero-extended from unsigned ones
			u64 const address = std::is_signed_v<T> ? u64(s64(value)) : u64(value);
			write_number(stream, reinterpret_cast<void const *>(std::uintptr_t(address)));
		}
		return;
	default:
		break;
	}
	if constexpr (std::is_same_v<T, bool>)
	{
		// The '#' flag makes a bool print as a word, "true" or "false" in the classic locale;
		// floating conversions keep the number.
		if (flags.get_alternate_format() && !is_floating_conversion(flags.get_conversion()))
			stream.setf(std::ios_base::boolalpha);
	}
	// Character types print as characters under the remaining conversions, such as %s. They go
	// through the stream's own inserter, not through num_put.
	if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>)
		stream << value;
	else
		write_number(stream, inserted_value(stream, value));
}

void write_cstring(std::ostream &stream, format_flags const &flags, char const *text)
{
	// %p prints the address and does not read the text, so a null pointer is acceptable here.
	if (conversion::pointer == flags.get_conversion())
	{
		write_number(stream, static_cast<void const *>(text));
		return;
	}
	if (!text)
	{
		// A null string marks the stream as bad, and output after it is suppressed until the state
		// is cleared.
		stream.setstate(std::ios_base::badbit);
		return;
	}
	// strnlen reads no further than the precision, so text without a NUL can be printed if the
	// precision stays within it: "%.3s" of "abcdef" reads three characters and prints "abc".
	if ((conversion::string == flags.get_conversion()) && (0 <= flags.get_precision()))
		write_padded(stream, text, ::strnlen(text, std::size_t(flags.get_precision())));
	else
		stream << text;
}

void write_string(std::ostream &stream, format_flags const &flags, std::string_view text)
{
	int const precision = flags.get_precision();
	// A precision at or beyond the length changes nothing, and the inserter then pads the whole
	// text to the width.
	if ((0 <= precision) && (std::size_t(precision) < text.size()))
		write_padded(stream, text.data(), std::size_t(precision));
	else
		stream << text;
}

// GNU and XSI flavours of strerror_r
[[maybe_unused]] char const *error_text(char const *result, char const *) noexcept
{
	return result;
}

// This flavour returns an error number and leaves the message in the buffer; anything but zero
// means there is no message to show. Overload resolution on the type of the result picks the
// matching helper.
[[maybe_unused]] char const *error_text(int result, char const *buffer) noexcept
{
	return result ? nullptr : buffer;
}

void write_strerror(std::ostream &stream, int error)
{
	char buffer[256];
	buffer[0] = '\0';
	// The result need not point into the buffer: the GNU function may return a fixed string of its
	// own.
	char const *const text = error_text(::strerror_r(error, buffer, sizeof(buffer)), buffer);
	if (text)
		stream << text;
	else
		stream.setstate(std::ios_base::badbit);
}

template <typename Stream>
void write_literal(Stream &stream, char const *begin, char const *end)
{
	if (end != begin)
		stream.write(begin, end - begin);
}

} // anonymous namespace


// Converting a floating value outside the range of int is undefined behaviour, so both ends
// saturate before the cast. 2.9 gives 2 and 1e20 gives INT_MAX; NaN returns false and leaves
// result untouched.
bool floating_to_int(long double value, int &result) noexcept
{
	if (std::isnan(value))
		return false;
	if (value >= static_cast<long double>(INT_MAX))
		result = INT_MAX;
	else if (value <= static_cast<long double>(INT_MIN))
		result = INT_MIN;
	else
		result = static_cast<int>(value);
	return true;
}


// Rebuilds the formatting state from the directive alone. The flags listed are cleared first, so
// nothing set by an earlier directive or by the caller carries over, while flags not listed keep
// their state.
void format_flags::apply(std::ostream &stream) const
{
	using ios = std::ios_base;
	ios::fmtflags result = stream.flags() & ~(
			ios::boolalpha | ios::dec | ios::fixed | ios::hex | ios::internal | ios::left | ios::oct |
			ios::right | ios::scientific | ios::showbase | ios::showpoint | ios::showpos | ios::uppercase);
	if (m_alternate_format)
		result |= ios::showbase | ios::showpoint;
	stream.fill(stream.widen(m_zero_pad ? '0' : ' '));
	// Left alignment wins over zero padding. Internal alignment places zeros after the sign or
	// base, so -42 in a width of 6 becomes -00042.
	result |= m_left_align ? ios::left : m_zero_pad ? ios::internal : ios::right;
	if (positive_sign::plus == m_positive_sign)
		result |= ios::showpos;
	if (m_uppercase)
		result |= ios::uppercase;
	switch (m_conversion)
	{
	case conversion::signed_decimal:
	case conversion::unsigned_decimal:
	// Neither fixed nor scientific is set for %g, which selects the stream's general notation.
	case conversion::floating_decimal:
		result |= ios::dec;
		break;
	case conversion::octal:
		result |= ios::oct;
		break;
	case conversion::hexadecimal:
	case conversion::scientific_hexadecimal:
		// hex matters to integers, and fixed together with scientific selects hexadecimal floating
		// output; integers ignore those two, so one case serves %x and %a.
		result |= ios::hex | ios::fixed | ios::scientific;
		break;
	case conversion::scientific_decimal:
		result |= ios::dec | ios::scientific;
		break;
	case conversion::fixed_decimal:
		result |= ios::dec | ios::fixed;
		break;
	default:
		break;
	}
	stream.flags(result);
	// only a string's precision passes the limit, and only for cutting the string
	stream.precision((0 > m_precision) ? 6 : std::min(m_precision, int(format_field_limit)));
	stream.width(std::streamsize(m_field_width));
}


// Picks a writer from the static type of the argument, not from the directive. float is widened to
// double because num_put has no overload for float.
template <typename Stream, typename T>
void output_builtin(Stream &stream, format_flags const &flags, T const &value)
{
	if constexpr (is_builtin_integral_v<T>)
		write_integral(stream, flags, value);
	else if constexpr (std::is_same_v<T, long double>)
		write_number(stream, value);
	else if constexpr (is_builtin_floating_v<T>)
		write_number(stream, static_cast<double>(value));
	else if constexpr (std::is_same_v<T, char const *> || std::is_same_v<T, char *>)
		write_cstring(stream, flags, value);
	else
		write_string(stream, flags, std::string_view(value));
}

template <typename Stream>
void output_char_array(Stream &stream, format_flags const &flags, char const *text, std::size_t count)
{
	if (conversion::pointer == flags.get_conversion())
	{
		write_number(stream, static_cast<void const *>(text));
		return;
	}
	// bounded by the array even without a NUL
	std::size_t limit = count;
	if ((conversion::string == flags.get_conversion()) && (0 <= flags.get_precision()) && (std::size_t(flags.get_precision()) < count))
		limit = std::size_t(flags.get_precision());
	// An array of 8 holding "abc" prints three characters and a full array without a NUL prints
	// eight; "%.2s" lowers the limit to two.
	write_padded(stream, text, ::strnlen(text, limit));
}

template <typename Stream>
void output_address(Stream &stream, void const *address)
{
	write_number(stream, address);
}


// Parses one directive, with format on its '%'. On success format ends up after the directive. On
// failure it stops where parsing gave up, at least one character on, so the caller's scan moves
// forward. The position arguments must come in negative: they are written only when the directive
// names or takes them.
template <typename Stream>
bool format_helper<format_argument_pack<Stream> >::parse_format(
		format_argument_pack<Stream> const &args,
		char const *&format,
		format_flags &flags,
		int &next_position,
		int &argument_position,
		int &width_argument_position,
		int &precision_argument_position)
{
	char const *p = format + 1;
	auto const at_end = [&args, &p] () { return args.format_at_end(p); };
	auto const fail = [&format, &p] () { format = p; return false; };

	// leading digits: an argument position, or zero padding and a field width
	bool zero = false;
	// Zeros are consumed apart from the number because their meaning depends on what follows: in
	// "%08d" they ask for zero padding, in "%02$d" they merely lead a position.
	while (!at_end() && ('0' == *p))
	{
		zero = true;
		++p;
	}
	if (at_end())
		return fail();
	bool const have_digits = zero || is_digit(*p);
	int const number = read_number(args, p);
	if (at_end())
		return fail();
	bool width_given = false;
	if (have_digits && ('$' == *p))
	{
		argument_position = number;
		++p;
	}
	else
	{
		if (zero)
			flags.set_zero_pad();
		// "%0-5d" reaches this with number 0, so no width is set and the flags after the zero are
		// still parsed.
		if (0 < number)
		{
			flags.set_field_width(number);
			width_given = true;
		}
	}

	// A width already read ends the flags, as in "%5d". After a position, as in "%2$-8d", flags
	// and width are still to come.
	if (!width_given)
	{
		for (bool more = true; more && !at_end(); )
		{
			switch (*p)
			{
			case '#': flags.set_alternate_format(); break;
			case '\'': flags.set_digit_grouping(); break;
			case 'I': flags.set_alternate_digits(); break;
			case '-': flags.set_left_align(); break;
			case '0': flags.set_zero_pad(); break;
			case '+': flags.set_positive_sign_plus(); break;
			case ' ': flags.set_positive_sign_space(); break;
			// continue goes back to the loop condition without stepping, which leaves p on the
			// first character that is not a flag.
			default: more = false; continue;
			}
			++p;
		}
		if (at_end())
			return fail();

		if (is_digit(*p))
		{
			flags.set_field_width(read_number(args, p));
		}
		else if ('*' == *p)
		{
			++p;
			// Stars take their arguments in order of appearance, before the value. Starting at 1,
			// "%*.*f" uses argument 1 as width, 2 as precision and 3 as the value, and leaves the
			// counter at 4.
			if (!parse_star(args, p, next_position, width_argument_position))
				return fail();
		}
		if (at_end())
			return fail();
	}

	if ('.' == *p)
	{
		++p;
		if (at_end())
			return fail();
		if (is_digit(*p))
		{
			flags.set_precision(read_number(args, p));
		}
		else if ('*' == *p)
		{
			++p;
			if (!parse_star(args, p, next_position, precision_argument_position))
				return fail();
		}
		else
		{
			// A lone '.' means precision zero, which differs from no precision: "%.s" prints no
			// text.
			flags.set_precision(0);
		}
		if (at_end())
			return fail();
	}

	switch (*p)
	{
	case 'h':
		++p;
		if (!at_end() && ('h' == *p))
		{
			++p;
			flags.set_length(length::character);
		}
		else
		{
			flags.set_length(length::short_integer);
		}
		break;
	case 'l':
		++p;
		if (!at_end() && ('l' == *p))
		{
			++p;
			flags.set_length(length::long_long_integer);
		}
		else
		{
			flags.set_length(length::long_integer);
		}
		break;
	case 'L': ++p; flags.set_length(length::long_double); break;
	case 'j': ++p; flags.set_length(length::integer_maximum); break;
	case 'z': ++p; flags.set_length(length::size_type); break;
	case 't': ++p; flags.set_length(length::pointer_difference); break;
	case 'w': ++p; flags.set_length(length::wide_character); break;
	case 'I':
		++p;
		if (format_follows(args, p, '3', '2'))
		{
			p += 2;
			flags.set_length(length::integer_32);
		}
		else if (format_follows(args, p, '6', '4'))
		{
			p += 2;
			flags.set_length(length::integer_64);
		}
		else
		{
			flags.set_length(length::size_type);
		}
		break;
	default:
		break;
	}
	if (at_end())
		return fail();

	switch (*p)
	{
	case 'd':
	case 'i':
		flags.set_conversion(conversion::signed_decimal);
		break;
	case 'u':
		flags.set_conversion(conversion::unsigned_decimal);
		break;
	case 'o':
		flags.set_conversion(conversion::octal);
		break;
	case 'X':
		flags.set_uppercase();
		[[fallthrough]];
	case 'x':
		flags.set_conversion(conversion::hexadecimal);
		break;
	case 'E':
		flags.set_uppercase();
		[[fallthrough]];
	case 'e':
		flags.set_conversion(conversion::scientific_decimal);
		break;
	case 'F':
		flags.set_uppercase();
		[[fallthrough]];
	case 'f':
		flags.set_conversion(conversion::fixed_decimal);
		break;
	case 'G':
		flags.set_uppercase();
		[[fallthrough]];
	case 'g':
		flags.set_conversion(conversion::floating_decimal);
		break;
	case 'A':
		flags.set_uppercase();
		[[fallthrough]];
	case 'a':
		flags.set_conversion(conversion::scientific_hexadecimal);
		break;
	case 'C':
		// 'C' stands for "lc", but a length given explicitly is kept; 'S' below does the same for
		// "ls".
		if (length::unspecified == flags.get_length())
			flags.set_length(length::long_integer);
		[[fallthrough]];
	case 'c':
		flags.set_conversion(conversion::character);
		break;
	case 'S':
		if (length::unspecified == flags.get_length())
			flags.set_length(length::long_integer);
		[[fallthrough]];
	case 's':
		flags.set_conversion(conversion::string);
		break;
	case 'p':
		flags.set_conversion(conversion::pointer);
		break;
	case 'm':
		flags.set_conversion(conversion::strerror);
		break;
	case '%':
		flags.set_conversion(conversion::percent);
		break;
	default:
		// 'n' included: formats may come from translation catalogues, so nothing is ever stored through an argument
		return fail();
	}
	++p;

	// Resolved last, since a star for width or precision may have moved the counter in the
	// meantime.
	if (0 > argument_position)
		argument_position = next_position;
	bool const takes_argument = (conversion::strerror != flags.get_conversion()) && (conversion::percent != flags.get_conversion());
	// A numbered argument moves the counter too, so in "%2$s %s" the second directive prints
	// argument 3. %m and %% consume nothing.
	next_position = takes_argument ? after(argument_position) : argument_position;
	format = p;
	return true;
}


// Literal text collects between run and p and is written when a directive parses or the format
// ends. Returns the number of characters written, or -1 when the stream cannot tell its position.
template <typename Stream>
typename Stream::off_type stream_format(Stream &stream, format_argument_pack<Stream> const &args)
{
	using off_type = typename Stream::off_type;
	using pos_type = typename Stream::pos_type;

	// Saved before any stream call, since those may change errno and %m has to show the caller's
	// value.
	int const error = errno;
	pos_type const start = stream.tellp();
	stream_preserver const preserver(stream);

	// Positions count from 1, so both 0 and the -1 for "not given" fall outside.
	auto const in_range = [&args] (int position) { return (0 < position) && (std::size_t(position) <= args.argument_count()); };

	int next_position = 1;
	char const *run = args.format_begin();
	char const *p = run;
	for (;;)
	{
		while (!args.format_at_end(p) && ('%' != *p))
			++p;
		if (args.format_at_end(p))
		{
			write_literal(stream, run, p);
			break;
		}

		// a directive that fails to parse stays in the literal run
		char const *const directive = p;
		format_flags flags;
		int argument_position = -1;
		int width_position = -1;
		int precision_position = -1;
		// On failure run stays put: in "a%kb%d" the parser stops at 'k', the scan goes on to the
		// second '%', and "a%kb" is then written as plain text.
		if (!format_helper<format_argument_pack<Stream> >::parse_format(args, p, flags, next_position, argument_position, width_position, precision_position))
			continue;
		write_literal(stream, run, directive);
		run = p;

		int value;
		// A width taken from an argument that is missing or cannot be made an integer is ignored,
		// and value is read only after make_integer has succeeded.
		if (in_range(width_position) && args[width_position - 1].make_integer(value))
			flags.set_field_width(value);
		if (in_range(precision_position) && args[precision_position - 1].make_integer(value))
			flags.set_precision(value);
		// Checked after the star arguments are in, because they can exceed the limit as well as
		// digits in the format.
		if (exceeds_field_limit(flags))
		{
			stream.setstate(std::ios_base::badbit);
			continue;
		}
		flags.apply(stream);

		switch (flags.get_conversion())
		{
		case conversion::strerror:
			write_strerror(stream, error);
			break;
		case conversion::percent:
			stream << '%';
			break;
		default:
			// A directive without a matching argument prints nothing, not even its padding.
			if (in_range(argument_position))
				args[argument_position - 1].output(stream, flags);
			break;
		}
	}

	pos_type const end = stream.tellp();
	// tellp also returns -1 once the stream has failed, so an error along the way shows up here;
	// otherwise a start of 10 and an end of 17 give 7.
	if ((pos_type(off_type(-1)) == start) || (pos_type(off_type(-1)) == end))
		return off_type(-1);
	return end - start;
}

#define VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, Type) \
	template void output_builtin<Stream, Type>(Stream &, format_flags const &, Type const &);

// The templates are defined in this source file, so other sources can link only against the
// streams and types listed here. A new stream needs a line of its own below, and a new built-in
// type an entry in this list.
#define VEXO_FORMAT_INSTANTIATE(Stream) \
	template class format_helper<format_argument_pack<Stream> >; \
	template Stream::off_type stream_format<Stream>(Stream &, format_argument_pack<Stream> const &); \
	template void output_char_array<Stream>(Stream &, format_flags const &, char const *, std::size_t); \
	template void output_address<Stream>(Stream &, void const *); \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, bool) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, char) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, signed char) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, unsigned char) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, short) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, unsigned short) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, int) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, unsigned int) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, long) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, unsigned long) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, long long) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, unsigned long long) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, float) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, double) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, long double) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, char const *) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, char *) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, std::string) \
	VEXO_FORMAT_INSTANTIATE_BUILTIN(Stream, std::string_view)

VEXO_FORMAT_INSTANTIATE(std::ostream)
VEXO_FORMAT_INSTANTIATE(util::ovectorstream)
VEXO_FORMAT_INSTANTIATE(util::vectorstream)

#undef VEXO_FORMAT_INSTANTIATE
#undef VEXO_FORMAT_INSTANTIATE_BUILTIN


namespace {

// collects text straight into a string; reports the put position so that counts work
class string_buffer : public std::streambuf
{
public:
	std::string &text() noexcept { return m_text; }

protected:
	// No put area is ever set up, so single characters arrive here one by one while longer runs go
	// through xsputn.
	int_type overflow(int_type c) override
	{
		if (!traits_type::eq_int_type(c, traits_type::eof()))
			m_text.push_back(traits_type::to_char_type(c));
		return traits_type::not_eof(c);
	}

	std::streamsize xsputn(char_type const *s, std::streamsize count) override
	{
		m_text.append(s, std::size_t(count));
		return count;
	}

	pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override
	{
		// Only the query that tellp makes is answered, a zero offset from the current output
		// position. Real seeks are refused; the text can only grow at its end.
		if ((0 != offset) || (std::ios_base::cur != dir) || !(which & std::ios_base::out))
			return pos_type(off_type(-1));
		return pos_type(off_type(m_text.size()));
	}

private:
	std::string m_text;
};

// one string stream per thread, reused: building a standard stream costs more than formatting a line
class string_stream
{
public:
	string_stream() : m_stream(&m_buffer) { }

	bool busy() const noexcept { return m_busy; }

	std::string format(std::locale const &locale, format_argument_pack<std::ostream> const &args)
	{
		// Cleared by the destructor, so the stream becomes usable again even when an argument
		// throws.
		busy_scope const scope(m_busy);
		// Text and error state may remain from the previous call, which can have failed or thrown
		// halfway. Clearing the string normally keeps its storage, which is the point of reusing
		// it.
		m_buffer.text().clear();
		m_stream.clear();
		if (m_stream.getloc() != locale)
			m_stream.imbue(locale);
		detail::stream_format(m_stream, args);
		// Copied, not moved, so that the buffer keeps its storage for the next line.
		std::string result(m_buffer.text());
		// a long line must not keep its storage for the life of the thread
		if (s_retained_capacity < m_buffer.text().capacity())
			std::string().swap(m_buffer.text());
		return result;
	}

private:
	class busy_scope
	{
	public:
		explicit busy_scope(bool &busy) noexcept : m_busy(busy) { m_busy = true; }
		~busy_scope() { m_busy = false; }

	private:
		bool &m_busy;
	};

	static constexpr std::size_t s_retained_capacity = 4096U;

	// Declared before the stream, which is constructed with its address and has to be destroyed
	// first.
	string_buffer m_buffer;
	std::ostream m_stream;
	bool m_busy = false;
};

std::string format_to_string(std::locale const &locale, format_argument_pack<std::ostream> const &args)
{
	// One instance per thread, so no lock is needed.
	thread_local string_stream stream;
	// While a format is running the shared buffer holds its unfinished text, and a nested call
	// would clear it. The nested call therefore gets a stream of its own.
	if (!stream.busy())
		return stream.format(locale, args);

	// an argument's inserter is formatting a string of its own
	std::ostringstream nested;
	nested.imbue(locale);
	detail::stream_format(nested, args);
	return std::move(nested).str();
}

} // anonymous namespace


std::string string_format(std::locale const &locale, format_argument_pack<std::ostream> const &args)
{
	return format_to_string(locale, args);
}

} // namespace detail


std::string string_format(detail::format_argument_pack<std::ostream> const &args)
{
	// A default-constructed locale is a copy of the global one at the time of the call.
	return detail::format_to_string(std::locale(), args);
}

std::string string_format(detail::format_argument_pack<std::ostream> &&args)
{
	// The cast selects the overload for const references above, so this one does not call itself.
	return string_format(static_cast<detail::format_argument_pack<std::ostream> const &>(args));
}

} // namespace util
