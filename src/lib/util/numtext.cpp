// Numbers a user writes, read the one way the options read theirs.
#include "numtext.h"

#include "strformat.h"

#include <algorithm>
#include <cctype>
#include <locale>
#include <sstream>
#include <type_traits>

namespace util {

// Turns a user's text into a number or boolean only if the whole text is one, and words the
// refusal otherwise. number_refusal reads the value and both bounds through whole_number of the
// same type, so all three follow the same rules.
template <typename T> std::optional<T> whole_number(std::string_view text)
{
	std::istringstream stream{ std::string(text) };
	stream.imbue(std::locale::classic());
	T result;
	// Fails on text without a number and on one out of T's range; blanks in front are skipped.
	if (!(stream >> result))
		return std::nullopt;
	// nothing but blanks may follow
	stream >> std::ws;
	// For an int, "1.5" stops after the 1 and leaves ".5", so it is refused. Only the end is
	// tested, since skipping blanks at the end may itself set the fail bit.
	if (!stream.eof())
		return std::nullopt;
	return result;
}

template <typename T> std::string number_refusal(std::string_view text, std::string_view minimum, std::string_view maximum)
{
	std::optional<T> const value = whole_number<T>(text);
	if (!value)
		return string_format(std::is_integral_v<T> ? "expects an integer, not \"%s\"" : "expects a number, not \"%s\"", text);
	// A bound that does not read as T is simply not applied.
	std::optional<T> const low = whole_number<T>(minimum);
	std::optional<T> const high = whole_number<T>(maximum);
	if ((low && (*value < *low)) || (high && (*value > *high)))
		return string_format("expects a value from %s to %s, not \"%s\"", minimum, maximum, text);
	return std::string();
}

std::optional<bool> whole_boolean(std::string_view text)
{
	// For all-blank text this is the end, so the view becomes empty and matches neither digit. The
	// match is exact: "01" is refused.
	auto const first = std::find_if_not(text.begin(), text.end(), [] (char c) { return std::isspace(static_cast<unsigned char>(c)); });
	text.remove_prefix(first - text.begin());
	while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
		text.remove_suffix(1);
	if (text == "0")
		return false;
	if (text == "1")
		return true;
	return std::nullopt;
}

// The template bodies are in this source file, so a further T needs its own instantiation here to
// link.
template std::optional<int> whole_number<int>(std::string_view);
template std::optional<long long> whole_number<long long>(std::string_view);
template std::optional<float> whole_number<float>(std::string_view);
template std::optional<double> whole_number<double>(std::string_view);
template std::string number_refusal<int>(std::string_view, std::string_view, std::string_view);
template std::string number_refusal<long long>(std::string_view, std::string_view, std::string_view);
template std::string number_refusal<float>(std::string_view, std::string_view, std::string_view);
template std::string number_refusal<double>(std::string_view, std::string_view, std::string_view);

} // namespace util
