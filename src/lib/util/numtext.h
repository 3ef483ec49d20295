// Numbers a user writes, read the one way the options read theirs.
#ifndef VEXO_LIB_UTIL_NUMTEXT_H
#define VEXO_LIB_UTIL_NUMTEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace util {

// The whole text, blanks around it aside, as one decimal number of T read in
// the classic locale: "5x", "0x10", "", "nan", a number T cannot hold and, for
// an integer type, "1.5" are none. T is int, long long, float or double.
template <typename T> std::optional<T> whole_number(std::string_view text);

// Empty when the text is one number of T from minimum to maximum, bounds
// included; otherwise what the options say of such a value, naming it:
// "expects an integer, not \"1.5\"", "expects a number, not \"5x\"",
// "expects a value from 0.1 to 2.0, not \"0\"". The bounds are texts that
// T reads, shown as written.
template <typename T> std::string number_refusal(std::string_view text, std::string_view minimum, std::string_view maximum);

// A boolean's text: "0" or "1", blanks around it aside.
std::optional<bool> whole_boolean(std::string_view text);

} // namespace util

#endif // VEXO_LIB_UTIL_NUMTEXT_H
