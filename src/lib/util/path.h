// Host path conventions.
#ifndef VEXO_LIB_UTIL_PATH_H
#define VEXO_LIB_UTIL_PATH_H

namespace util {

// Only '/' separates path components on this host; '\' is an ordinary character.
constexpr bool is_directory_separator(char c) noexcept
{
	return c == '/';
}

} // namespace util

#endif // VEXO_LIB_UTIL_PATH_H
