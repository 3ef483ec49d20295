// Option resolution: matches an image format's parameter range text
// ("C1-[512]-1024;H1/2/[4]/8") against a device's option guide, giving each
// parameter its allowed ranges, default and current value.
#ifndef VEXO_LIB_UTIL_OPRESOLV_H
#define VEXO_LIB_UTIL_OPRESOLV_H

#include <cstddef>
#include <string>
#include <vector>

namespace util {

// A range over a static array of parameter definitions.
class option_guide
{
public:
	class entry
	{
	public:
		// Kinds with a meaning here; any other value is carried along untouched.
		static constexpr int INT = 1;
		static constexpr int ENUM_BEGIN = 3;
		static constexpr int ENUM_VALUE = 4;

		constexpr entry(int kind, int parameter, const char *identifier, const char *display_name)
			: m_kind(kind), m_parameter(parameter), m_identifier(identifier), m_display_name(display_name)
		{
		}

		constexpr int kind() const { return m_kind; }
		constexpr int parameter() const { return m_parameter; }
		constexpr const char *identifier() const { return m_identifier; }
		constexpr const char *display_name() const { return m_display_name; }

	private:
		int m_kind;
		int m_parameter;
		const char *m_identifier;
		const char *m_display_name;
	};

	constexpr option_guide() : m_begin(nullptr), m_end(nullptr) { }
	constexpr option_guide(const entry *begin, const entry *end) : m_begin(begin), m_end(end) { }
	template <std::size_t N>
	constexpr option_guide(const entry (&entries)[N]) : m_begin(entries), m_end(entries + N) { }

	constexpr const entry *begin() const { return m_begin; }
	constexpr const entry *end() const { return m_end; }
	constexpr std::size_t size() const { return std::size_t(m_end - m_begin); }
	constexpr bool empty() const { return m_begin == m_end; }

private:
	const entry *m_begin;
	const entry *m_end;
};


class option_resolution
{
public:
	enum class error : int
	{
		NONE = 0,
		OUT_OF_MEMORY = 1,
		PARAM_OUT_OF_RANGE = 2,
		PARAM_NOT_SPECIFIED = 3,
		PARAM_NOT_FOUND = 4,
		PARAM_ALREADY_SPECIFIED = 5,
		BAD_PARAM = 6,
		SYNTAX = 7,
		INTERNAL = 8
	};

	// Inclusive bounds; -1 marks a bound not given yet.
	template <typename T>
	struct range
	{
		T min = -1;
		T max = -1;
	};

	class entry
	{
	public:
		explicit entry(const option_guide::entry &guide_entry);

		const option_guide::entry &guide_entry() const { return *m_guide_entry; }
		int parameter() const { return m_guide_entry->parameter(); }
		const char *identifier() const { return m_guide_entry->identifier(); }
		const char *display_name() const { return m_guide_entry->display_name(); }
		int kind() const { return m_guide_entry->kind(); }

		bool is_pertinent() const { return m_is_pertinent; }
		const std::string &default_value() const { return m_default_value; }
		const std::vector<range<int> > &ranges() const { return m_ranges; }
		const option_guide::entry *enum_value_begin() const { return m_enum_value_begin; }
		const option_guide::entry *enum_value_end() const { return m_enum_value_end; }
		void set_enum_value_range(const option_guide::entry *begin, const option_guide::entry *end);

		// Empty text and -1 when the parameter does not apply.
		const std::string &value() const;
		int value_int() const;
		bool set_value(const std::string &text);

		const range<int> *find_in_ranges(int value) const;
		bool can_bump_lower() const;
		bool can_bump_higher() const;
		bool bump_lower();
		bool bump_higher();

		// text is what follows this parameter's letter in a range text,
		// or null when the letter does not occur.
		void parse_specification(const char *text);

		static std::string numeric_value(int value);

	private:
		bool set_bumped(int original, int candidate);

		const option_guide::entry *m_guide_entry;
		const option_guide::entry *m_enum_value_begin = nullptr;
		const option_guide::entry *m_enum_value_end = nullptr;
		bool m_is_pertinent = false;
		std::string m_value;
		std::string m_default_value;
		std::vector<range<int> > m_ranges;
	};

	explicit option_resolution(const option_guide &guide);
	~option_resolution();

	void set_specification(const std::string &ranges);

	entry *find(int parameter);
	entry *find(const std::string &identifier);
	const entry *find(int parameter) const;
	const entry *find(const std::string &identifier) const;

	// The parameter must be one of the guide's.
	int lookup_int(int parameter) const;
	const std::string &lookup_string(int parameter) const;

	const std::vector<entry> &entries() const { return m_entries; }

	static const char *lookup_in_specification(const char *ranges, const option_guide::entry &entry);
	static const char *error_string(error err);
	static error get_default(const char *ranges, int parameter, int *value);

private:
	std::vector<entry> m_entries;
};

} // namespace util

#endif // VEXO_LIB_UTIL_OPRESOLV_H
