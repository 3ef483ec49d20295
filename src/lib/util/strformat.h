// printf-style formatting onto standard output streams.
//
// Arguments keep their static type: each one is referenced by a small record
// holding a pointer to the caller's object and per-type functions, so a format
// and its arguments can cross non-template interfaces as one
// format_argument_pack.  The engine itself lives in strformat.cpp and is
// explicitly instantiated for std::ostream and the narrow vector streams.
#ifndef VEXO_LIB_UTIL_STRFORMAT_H
#define VEXO_LIB_UTIL_STRFORMAT_H

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace util {

// The widest field and the largest precision a directive may ask for: beyond
// them the conversion is refused with the stream's bad state, so that a format
// read from a file cannot make formatting exhaust the stack or memory. A
// string's precision only cuts the string, so it is not limited.
inline constexpr unsigned format_field_limit = 4096U;

// Declarations are enough here, because these names serve only to specialise format_stream further
// down. They have to agree in namespace and template parameters with the real definitions.
template <typename CharT, typename Traits, typename Allocator> class basic_ovectorstream;
template <typename CharT, typename Traits, typename Allocator> class basic_vectorstream;

namespace detail {

//**************************************************************************
//  PARSED CONVERSION DIRECTIVE
//**************************************************************************

class format_flags
{
public:
	enum class positive_sign : int
	{
		none = 0,
		space,
		plus
	};

	enum class length : int
	{
		unspecified = 0,
		character,
		short_integer,
		long_integer,
		long_long_integer,
		long_double,
		integer_maximum,
		size_type,
		pointer_difference,
		integer_32,
		integer_64,
		wide_character
	};

	enum class conversion : int
	{
		unspecified = 0,
		signed_decimal,
		unsigned_decimal,
		octal,
		hexadecimal,
		scientific_decimal,
		fixed_decimal,
		floating_decimal,
		scientific_hexadecimal,
		character,
		string,
		pointer,
		tell,       // never produced: "%n" is written out as text
		strerror,
		percent
	};

	bool get_alternate_format() const noexcept { return m_alternate_format; }
	bool get_zero_pad() const noexcept { return m_zero_pad; }
	bool get_left_align() const noexcept { return m_left_align; }
	positive_sign get_positive_sign() const noexcept { return m_positive_sign; }
	bool get_digit_grouping() const noexcept { return m_digit_grouping; }
	bool get_alternate_digits() const noexcept { return m_alternate_digits; }
	unsigned get_field_width() const noexcept { return m_field_width; }
	int get_precision() const noexcept { return m_precision; }
	length get_length() const noexcept { return m_length; }
	bool get_uppercase() const noexcept { return m_uppercase; }
	conversion get_conversion() const noexcept { return m_conversion; }

	void set_alternate_format() noexcept { m_alternate_format = true; }
	void set_digit_grouping() noexcept { m_digit_grouping = true; }
	void set_alternate_digits() noexcept { m_alternate_digits = true; }
	void set_uppercase() noexcept { m_uppercase = true; }

	// Left alignment wins over zero padding in whatever order the two are set: this clears a zero
	// pad already recorded, and set_zero_pad refuses a later one.
	void set_left_align() noexcept
	{
		m_left_align = true;
		m_zero_pad = false;
	}

	// The result depends on what is already known. With the conversion still unspecified the
	// request is recorded as it stands, and set_conversion may withdraw it later. For an integer
	// conversion it holds only while no precision is set.
	void set_zero_pad() noexcept
	{
		if (m_left_align)
			return;
		if (is_integer_conversion())
			m_zero_pad = m_precision < 0;
		else
			m_zero_pad = true;
	}

	// A plus already recorded is kept, so "%+ d" and "% +d" both end up with plus. Unsigned
	// conversions take no sign at all.
	void set_positive_sign_space() noexcept
	{
		if (!is_unsigned_conversion() && (positive_sign::plus != m_positive_sign))
			m_positive_sign = positive_sign::space;
	}

	void set_positive_sign_plus() noexcept
	{
		if (!is_unsigned_conversion())
			m_positive_sign = positive_sign::plus;
	}

	// Accepts a signed value because a width can come from an argument: -8 means left aligned in a
	// field of 8, and clears any zero pad. A positive value leaves an earlier left alignment in
	// place. The value is stored as given, without a check against format_field_limit.
	void set_field_width(int value) noexcept
	{
		if (value < 0)
		{
			set_left_align();
			// unsigned negation: the magnitude of INT_MIN does not fit an int
			m_field_width = 0U - unsigned(value);
		}
		else
		{
			m_field_width = unsigned(value);
		}
	}

	// A negative value counts as no precision and does not disturb zero padding; 0 is a real
	// precision. The setter works before or after set_conversion, as both apply the same integer
	// rule.
	void set_precision(int value) noexcept
	{
		m_precision = value;
		if ((value >= 0) && is_integer_conversion())
			m_zero_pad = false;
	}

	void set_length(length value) noexcept { m_length = value; }

	// Settles the flags that were recorded before the conversion was known. For "%05.3d" the zero
	// pad and precision 3 are both stored by then, and the signed decimal conversion drops the
	// zero pad, as printf does. For "%+u" the plus is dropped. Flags are only taken away here,
	// never restored, so a second call cannot bring back what the first one removed.
	void set_conversion(conversion value) noexcept
	{
		m_conversion = value;
		if (is_unsigned_conversion())
			m_positive_sign = positive_sign::none;
		if (is_integer_conversion() && (m_precision >= 0))
			m_zero_pad = false;
	}

	// puts the flags into the stream's fill, flags, precision and width
	void apply(std::ostream &stream) const;

private:
	// False while the conversion is unspecified, which is why the sign setters accept a sign at
	// that stage and set_conversion has to look again.
	bool is_unsigned_conversion() const noexcept
	{
		return (conversion::unsigned_decimal == m_conversion) || (conversion::octal == m_conversion) || (conversion::hexadecimal == m_conversion);
	}

	bool is_integer_conversion() const noexcept
	{
		return (conversion::signed_decimal == m_conversion) || is_unsigned_conversion();
	}

	bool m_alternate_format = false;
	// Never true together with m_left_align, nor for an integer conversion with a precision of 0
	// or more. Each setter that touches one of these fields keeps this rule, so a new setter must
	// do so too.
	bool m_zero_pad = false;
	bool m_left_align = false;
	positive_sign m_positive_sign = positive_sign::none;
	bool m_digit_grouping = false;
	bool m_alternate_digits = false;
	// Holds only the magnitude; the direction of a negative width lives in m_left_align. 0 is the
	// state before any width is set.
	unsigned m_field_width = 0U;
	// Any negative value means that no precision was given, so tests compare against 0 rather than
	// against -1.
	int m_precision = -1;
	length m_length = length::unspecified;
	bool m_uppercase = false;
	conversion m_conversion = conversion::unspecified;
};


//**************************************************************************
//  WRITERS FOR BUILT-IN TYPES (defined in strformat.cpp)
//**************************************************************************

// integral and floating types, char const *, char *, std::string, std::string_view
template <typename Stream, typename T>
void output_builtin(Stream &stream, format_flags const &flags, T const &value);

// a character array of count elements, not necessarily NUL-terminated
template <typename Stream>
void output_char_array(Stream &stream, format_flags const &flags, char const *text, std::size_t count);

template <typename Stream>
void output_address(Stream &stream, void const *address);

// Lists exact types, so wchar_t and the charN_t types are left out even though std::is_integral_v
// accepts them. Such arguments can still supply an integer through static_make_integer, but are
// not sent to output_builtin.
template <typename T>
inline constexpr bool is_builtin_integral_v =
		std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> ||
		std::is_same_v<T, short> || std::is_same_v<T, unsigned short> || std::is_same_v<T, int> || std::is_same_v<T, unsigned int> ||
		std::is_same_v<T, long> || std::is_same_v<T, unsigned long> || std::is_same_v<T, long long> || std::is_same_v<T, unsigned long long>;

template <typename T>
inline constexpr bool is_builtin_floating_v = std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, long double>;

// Decides which types go to output_builtin. That template is only declared here, so a type added
// to this list also needs its writer provided in strformat.cpp, or the program will not link.
template <typename T>
inline constexpr bool is_builtin_v =
		is_builtin_integral_v<T> || is_builtin_floating_v<T> ||
		std::is_same_v<T, char const *> || std::is_same_v<T, char *> ||
		std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>;

template <typename T> struct is_char_array : std::false_type { };
// Matching char[N] without const is enough, because a parameter of type T const & deduces T
// without it. The size is that of the array and not of the text: 4 for the literal "abc", its NUL
// included.
template <std::size_t N> struct is_char_array<char[N]> : std::true_type { static constexpr std::size_t size = N; };

// converts a floating value for a '*' width or precision; false for NaN
bool floating_to_int(long double value, int &result) noexcept;


//**************************************************************************
//  ONE ARGUMENT
//**************************************************************************

template <typename Stream>
class format_argument
{
public:
	using output_function = void (*)(Stream &, format_flags const &, void const *);
	using make_integer_function = bool (*)(void const *, int &);

	// An empty record exists so that arrays of records can be declared before they are filled. Its
	// function pointers are null, so output and make_integer must not be called on it.
	format_argument() noexcept = default;

	// Erases the type: the address loses T, while the two functions instantiated for the same T
	// know how to restore it. Nothing is copied, so the object must outlive every use of the
	// record and of the record's copies.
	template <typename T>
	explicit format_argument(T const &value) noexcept
		: m_value(static_cast<void const *>(&value))
		, m_output_function(&static_output<T>)
		, m_make_integer_function(&static_make_integer<T>)
	{
	}

	void output(Stream &stream, format_flags const &flags) const { m_output_function(stream, flags, m_value); }
	bool make_integer(int &result) const { return m_make_integer_function(m_value, result); }

private:
	template <typename T>
	static void static_output(Stream &stream, format_flags const &flags, void const *value)
	{
		// The cast is valid because m_value and this function were set together for one T. The
		// order of the tests matters: char pointers count as built-in and are written as text
		// before the general pointer branch would print their address. That branch takes object
		// pointers only, since a function pointer does not convert to void const *. The last
		// branch relies on the type's own operator<< and does not pass the flags to it.
		T const &arg = *static_cast<T const *>(value);
		if constexpr (is_builtin_v<T>)
			output_builtin<Stream, T>(stream, flags, arg);
		else if constexpr (is_char_array<T>::value)
			output_char_array<Stream>(stream, flags, arg, is_char_array<T>::size);
		else if constexpr (std::is_pointer_v<T>)
			output_address<Stream>(stream, static_cast<void const *>(arg));
		else
			stream << arg;
	}

	template <typename T>
	static bool static_make_integer(void const *value, int &result)
	{
		T const &arg = *static_cast<T const *>(value);
		if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
		{
			// The explicit cast is needed for scoped enumerations, which do not convert to int by
			// themselves.
			result = static_cast<int>(arg);
			return true;
		}
		else if constexpr (std::is_floating_point_v<T>)
		{
			return floating_to_int(arg, result);
		}
		else
		{
			// Strings, pointers and class types cannot supply an integer; result keeps whatever
			// the caller had in it.
			return false;
		}
	}

	void const *m_value = nullptr;
	output_function m_output_function = nullptr;
	make_integer_function m_make_integer_function = nullptr;
};


//**************************************************************************
//  A FORMAT AND ITS ARGUMENTS
//**************************************************************************

// how a kind of format text is viewed: its start, its bound and whether a NUL ends it
template <typename T, typename Enable = void>
struct format_text
{
	// Without begin and end, an unsupported type is turned away by the requires clauses that test
	// valid, instead of failing inside a function body.
	static constexpr bool valid = false;
};

template <>
struct format_text<char const *>
{
	static constexpr bool valid = true;
	static char const *begin(char const *text) noexcept { return text; }
	// A bare pointer has no known bound, so null stands for "none" and the terminating NUL alone
	// ends the text.
	static char const *end(char const *) noexcept { return nullptr; }
	static constexpr bool check_nul = true;
};

template <>
struct format_text<char *> : format_text<char const *> { };

template <std::size_t N>
struct format_text<char[N]>
{
	static constexpr bool valid = true;
	static char const *begin(char const (&text)[N]) noexcept { return text; }
	// The array bound backs up the NUL test: "abc" in a char[4] ends at index 3 on its NUL, while
	// a full array without a NUL ends at N.
	static char const *end(char const (&text)[N]) noexcept { return text + N; }
	static constexpr bool check_nul = true;
};

template <>
struct format_text<std::string_view>
{
	static constexpr bool valid = true;
	static char const *begin(std::string_view text) noexcept { return text.data(); }
	static char const *end(std::string_view text) noexcept { return text.data() + text.size(); }
	// The length alone ends the text, so a NUL inside a std::string or std::string_view format is
	// ordinary text.
	static constexpr bool check_nul = false;
};

// The inherited functions receive a temporary view of the string, but the pointers they return
// lead into the caller's own buffer.
template <>
struct format_text<std::string> : format_text<std::string_view> { };


// a view of a format and its argument records, which point at the caller's
// objects: valid only while the call that built it runs, so take it by
// reference and consume it before returning
template <typename Stream>
class format_argument_pack
{
public:
	using argument = format_argument<Stream>;

	format_argument_pack() noexcept = default;
	// A copy of this base shares the records of its source. Copying a format_argument_pack_impl
	// into a plain pack therefore leaves it pointing into the original, which must stay alive.
	format_argument_pack(format_argument_pack const &) noexcept = default;
	format_argument_pack(format_argument_pack &&) noexcept = default;
	format_argument_pack &operator=(format_argument_pack const &) noexcept = default;
	format_argument_pack &operator=(format_argument_pack &&) noexcept = default;

	char const *format_begin() const noexcept { return m_begin; }
	// The bound is tested first so that the one-past-the-end position is recognised before *p is
	// read.
	bool format_at_end(char const *p) const noexcept { return (m_end && (m_end == p)) || (m_check_nul && ('\0' == *p)); }
	std::size_t argument_count() const noexcept { return m_argument_count; }
	// The index is not checked; callers compare it with argument_count first.
	argument const &operator[](std::size_t index) const noexcept { return m_arguments[index]; }

protected:
	template <typename Format>
	format_argument_pack(Format const &format, argument const *arguments, std::size_t count) noexcept
		: m_begin(format_text<Format>::begin(format))
		, m_end(format_text<Format>::end(format))
		, m_check_nul(format_text<Format>::check_nul)
		, m_arguments(arguments)
		, m_argument_count(count)
	{
	}

	void set_arguments(argument const *arguments) noexcept { m_arguments = arguments; }

private:
	char const *m_begin = nullptr;
	char const *m_end = nullptr;
	bool m_check_nul = false;
	argument const *m_arguments = nullptr;
	std::size_t m_argument_count = 0U;
};


// the pack together with its argument records, built in the caller's frame
template <typename Stream, std::size_t Count>
class format_argument_pack_impl : public format_argument_pack<Stream>
{
public:
	using typename format_argument_pack<Stream>::argument;

	// The base is constructed before m_records, which is fine because it only stores the array's
	// address and reads no record. The clause refuses a first argument that is not a format.
	template <typename Format, typename... Params>
		requires format_text<Format>::valid
	format_argument_pack_impl(Format const &format, Params const &...args) noexcept
		: format_argument_pack<Stream>(format, m_records, Count)
		, m_records{ argument(args)... }
	{
	}

	// The base copy still points at the records of the source, so copy_records must follow it.
	// Declaring this constructor also suppresses the implicit move, so rvalues come through here
	// too and are repointed in the same way.
	format_argument_pack_impl(format_argument_pack_impl const &that) noexcept
		: format_argument_pack<Stream>(that)
	{
		copy_records(that);
	}

	format_argument_pack_impl &operator=(format_argument_pack_impl const &that) noexcept
	{
		format_argument_pack<Stream>::operator=(that);
		copy_records(that);
		return *this;
	}

private:
	void copy_records(format_argument_pack_impl const &that) noexcept
	{
		// Copies the used records only. With a Count of 0 the loop does nothing, but the pointer
		// below is still moved to this object's own array.
		for (std::size_t i = 0U; Count > i; ++i)
			m_records[i] = that.m_records[i];
		this->set_arguments(m_records);
	}

	// An array cannot have zero elements, so a pack without arguments keeps one empty record;
	// argument_count still reports 0.
	argument m_records[Count ? Count : 1U];
};


template <typename T> struct is_format_argument_pack : std::false_type { };
template <typename Stream> struct is_format_argument_pack<format_argument_pack<Stream> > : std::true_type { };
// Needed on its own because template specialisations do not follow inheritance: the one for
// format_argument_pack does not match the derived class.
template <typename Stream, std::size_t Count> struct is_format_argument_pack<format_argument_pack_impl<Stream, Count> > : std::true_type { };

// Stripping const and the reference turns the literal "%d" from char const (&)[3] into char[3],
// which is why format_text needs no const variants.
template <typename T>
inline constexpr bool is_format_v = format_text<std::remove_cvref_t<T> >::valid;

template <typename T>
inline constexpr bool is_format_argument_pack_v = is_format_argument_pack<std::remove_cvref_t<T> >::value;


// the pack type used for a stream: its own for the instantiated streams, else its output stream base
template <typename Stream>
struct format_stream
{
	using type = std::basic_ostream<typename Stream::char_type, typename Stream::traits_type>;
};

// These specialisations match the exact template only. A class derived from a vector stream gets
// the primary template, hence a std::basic_ostream pack, just as std::ostringstream does.
template <typename CharT, typename Traits, typename Allocator>
struct format_stream<basic_ovectorstream<CharT, Traits, Allocator> >
{
	using type = basic_ovectorstream<CharT, Traits, Allocator>;
};

template <typename CharT, typename Traits, typename Allocator>
struct format_stream<basic_vectorstream<CharT, Traits, Allocator> >
{
	using type = basic_vectorstream<CharT, Traits, Allocator>;
};

template <typename Stream>
using format_stream_t = typename format_stream<Stream>::type;


//**************************************************************************
//  THE ENGINE (defined in strformat.cpp)
//**************************************************************************

template <typename Pack> class format_helper;

template <typename Stream>
class format_helper<format_argument_pack<Stream> >
{
public:
	static bool parse_format(
			format_argument_pack<Stream> const &args,
			char const *&format,
			format_flags &flags,
			int &next_position,
			int &argument_position,
			int &width_argument_position,
			int &precision_argument_position);
};

template <typename Stream>
typename Stream::off_type stream_format(Stream &stream, format_argument_pack<Stream> const &args);

// formatting onto a stream derived from the pack's stream type
template <typename Stream, typename PackStream>
	requires (!std::is_same_v<Stream, PackStream> && std::is_base_of_v<PackStream, Stream>)
inline typename PackStream::off_type stream_format(Stream &stream, format_argument_pack<PackStream> const &args)
{
	// Naming PackStream explicitly selects the engine's overload and converts the stream to its
	// base. This overload cannot call itself, as its constraint fails once both types are the
	// same.
	return stream_format<PackStream>(stream, args);
}

std::string string_format(std::locale const &locale, format_argument_pack<std::ostream> const &args);

} // namespace detail


//**************************************************************************
//  ENTRY POINTS
//**************************************************************************

template <typename Stream = std::ostream, typename Format, typename... Params>
	requires detail::is_format_v<Format>
inline detail::format_argument_pack_impl<Stream, sizeof...(Params)> make_format_argument_pack(Format &&format, Params &&...args)
{
	// The casts produce const references, so no argument is copied or moved from and each record
	// points at the caller's object. Temporaries last until the end of the full expression: the
	// result of make_format_argument_pack("%d", 1 + 1), kept in a variable, would refer to an int
	// that no longer exists.
	return detail::format_argument_pack_impl<Stream, sizeof...(Params)>(
			static_cast<std::remove_cvref_t<Format> const &>(format),
			static_cast<std::remove_cvref_t<Params> const &>(args)...);
}

std::string string_format(detail::format_argument_pack<std::ostream> const &args);
std::string string_format(detail::format_argument_pack<std::ostream> &&args);

template <typename Format, typename... Params>
	requires detail::is_format_v<Format>
inline std::string string_format(Format &&format, Params &&...args)
{
	// The temporary pack binds to the non-template overload taking an rvalue pack. The template
	// does not compete for it, because a pack is not a format. Temporaries among the arguments
	// live until that call returns.
	return string_format(make_format_argument_pack(std::forward<Format>(format), std::forward<Params>(args)...));
}

template <typename Format, typename... Params>
	requires detail::is_format_v<Format>
inline std::string string_format(std::locale const &locale, Format &&format, Params &&...args)
{
	// A std::locale is not a format either, so a leading locale can only select this overload and
	// is not mistaken for the text.
	return detail::string_format(locale, make_format_argument_pack(std::forward<Format>(format), std::forward<Params>(args)...));
}

template <typename Stream, typename Format, typename... Params>
	requires detail::is_format_v<Format>
inline typename Stream::off_type stream_format(Stream &stream, Format &&format, Params &&...args)
{
	using pack_stream = detail::format_stream_t<Stream>;
	// Gives a readable message for wide streams, whose pack would otherwise fail deeper in, as the
	// format text is char only.
	static_assert(std::is_same_v<typename pack_stream::char_type, char>, "only narrow-character streams are supported");
	// With pack_stream given explicitly, both arguments convert to their bases: the stream to
	// pack_stream and the temporary to format_argument_pack. A std::ostringstream is thus
	// formatted by the std::ostream engine, and no new engine instantiation is required for it.
	return detail::stream_format<pack_stream>(
			stream,
			make_format_argument_pack<pack_stream>(std::forward<Format>(format), std::forward<Params>(args)...));
}

} // namespace util

#endif // VEXO_LIB_UTIL_STRFORMAT_H
