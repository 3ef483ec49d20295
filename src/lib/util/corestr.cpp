// String helpers.
#include "corestr.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>

namespace {

// The <cctype> functions take an unsigned char value (or EOF); a plain char
// above 0x7f would be negative and undefined there.
inline int lower(char c)
{
	return std::tolower(static_cast<unsigned char>(c));
}

inline int upper(char c)
{
	return std::toupper(static_cast<unsigned char>(c));
}

inline bool is_space(char c)
{
	return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string &internal_strtrimspace(std::string &str, bool right_only)
{
	const auto not_space = [] (char c) { return !is_space(c); };
	const auto first = right_only ? str.begin() : std::find_if(str.begin(), str.end(), not_space);
	const auto last = std::find_if(str.rbegin(), std::string::reverse_iterator(first), not_space).base();
	str.erase(last, str.end());
	str.erase(str.begin(), first);
	return str;
}

// Prepares one side of a short-name comparison: at most 16 characters, and a
// '*' turns itself and the rest of the name into '?'.
constexpr std::size_t WILD_LENGTH = 16;

std::array<char, WILD_LENGTH + 1> wild_buffer(const char *name)
{
	std::array<char, WILD_LENGTH + 1> buf{};
	if (!*name)
		buf[0] = '*';
	else
		std::strncpy(buf.data(), name, WILD_LENGTH);

	char *const star = std::strchr(buf.data(), '*');
	if (star)
		std::fill(star, buf.data() + WILD_LENGTH, '?');
	return buf;
}

} // anonymous namespace


int core_stricmp(const char *s1, const char *s2)
{
	const auto *a = reinterpret_cast<const unsigned char *>(s1);
	const auto *b = reinterpret_cast<const unsigned char *>(s2);
	for (;; ++a, ++b)
	{
		const int c1 = std::tolower(*a);
		const int c2 = std::tolower(*b);
		if (!c1 || c1 != c2)
			return c1 - c2;
	}
}


int core_strnicmp(const char *s1, const char *s2, std::size_t n)
{
	const auto *a = reinterpret_cast<const unsigned char *>(s1);
	const auto *b = reinterpret_cast<const unsigned char *>(s2);
	for (std::size_t i = 0; i < n; ++i)
	{
		const int c1 = std::tolower(a[i]);
		const int c2 = std::tolower(b[i]);
		if (!c1 || c1 != c2)
			return c1 - c2;
	}
	return 0;
}


int core_strwildcmp(const char *sp1, const char *sp2)
{
	auto s1 = wild_buffer(sp1);
	auto s2 = wild_buffer(sp2);

	// a '?' takes the other side's byte, which may be its terminator
	for (std::size_t i = 0; i < WILD_LENGTH; ++i)
	{
		if (s1[i] == '?' && s2[i] != '?')
			s1[i] = s2[i];
		else if (s2[i] == '?' && s1[i] != '?')
			s2[i] = s1[i];
	}
	return core_stricmp(s1.data(), s2.data());
}


bool core_iswildstr(const char *sp)
{
	return sp && std::strpbrk(sp, "?*");
}


void strdelchr(std::string &str, char chr)
{
	str.erase(std::remove(str.begin(), str.end(), chr), str.end());
}


void strreplacechr(std::string &str, char chr, char rchr)
{
	std::replace(str.begin(), str.end(), chr, rchr);
}


std::string &strtrimspace(std::string &str)
{
	return internal_strtrimspace(str, false);
}


std::string &strtrimrightspace(std::string &str)
{
	return internal_strtrimspace(str, true);
}


std::string &strmakeupper(std::string &str)
{
	std::transform(str.begin(), str.end(), str.begin(), [] (char c) { return char(upper(c)); });
	return str;
}


std::string &strmakelower(std::string &str)
{
	std::transform(str.begin(), str.end(), str.begin(), [] (char c) { return char(lower(c)); });
	return str;
}


int strreplace(std::string &str, std::string_view search, std::string_view replace)
{
	// an empty search text would match everywhere without advancing
	if (search.empty())
		return 0;

	int matches = 0;
	for (auto pos = str.find(search); pos != std::string::npos; pos = str.find(search, pos))
	{
		str.replace(pos, search.size(), replace);
		pos += replace.size();
		++matches;
	}
	return matches;
}


namespace util {

double edit_distance(std::u32string_view lhs, std::u32string_view rhs)
{
	const bool lhs_longer = lhs.size() >= rhs.size();
	const std::u32string_view longer = lhs_longer ? lhs : rhs;
	const std::u32string_view shorter = lhs_longer ? rhs : lhs;
	if (shorter.empty())
		return 1.0;

	// match flags for both strings, on the stack for names of ordinary length
	constexpr std::size_t LOCAL_FLAGS = 256;
	std::array<bool, LOCAL_FLAGS> local_flags{};
	std::unique_ptr<bool[]> heap_flags;
	const std::size_t flag_count = longer.size() + shorter.size();
	bool *const flags = (flag_count <= LOCAL_FLAGS) ? local_flags.data() : (heap_flags = std::make_unique<bool[]>(flag_count)).get();
	bool *const longer_matched = flags;
	bool *const shorter_matched = flags + longer.size();

	const std::size_t window = (longer.size() < 2) ? 0 : (longer.size() / 2 - 1);
	std::size_t matches = 0;
	for (std::size_t i = 0; i < shorter.size(); ++i)
	{
		const std::size_t start = (i > window) ? (i - window) : 0;
		const std::size_t end = std::min(longer.size() - 1, i + window);
		for (std::size_t k = start; k <= end; ++k)
		{
			if (!longer_matched[k] && longer[k] == shorter[i])
			{
				longer_matched[k] = true;
				shorter_matched[i] = true;
				++matches;
				break;
			}
		}
	}
	if (!matches)
		return 1.0;

	// matched code points of both strings, side by side in their own order
	std::size_t transpositions = 0;
	for (std::size_t i = 0, k = 0; i < shorter.size(); ++i)
	{
		if (!shorter_matched[i])
			continue;
		while (!longer_matched[k])
			++k;
		if (shorter[i] != longer[k])
			++transpositions;
		++k;
	}

	std::size_t prefix = 0;
	const std::size_t prefix_limit = std::min<std::size_t>(4, shorter.size());
	while (prefix < prefix_limit && lhs[prefix] == rhs[prefix])
		++prefix;

	const double m = double(matches);
	const double t = double(transpositions);
	const double jaro = ((m - 0.5 * t) / m + (m / double(lhs.size()) + m / double(rhs.size()))) / 3.0;
	if (jaro < 0.7)
		return 1.0 - jaro;
	return 1.0 - (double(prefix) * 0.1 * (1.0 - jaro) + jaro);
}

} // namespace util


int bcd_adjust(int value)
{
	// unsigned arithmetic so that adjusting a value near INT_MAX cannot overflow
	unsigned result = unsigned(value);
	if ((result & 0x0f) > 0x09)
		result += 0x06;
	if ((result & 0xf0) >= 0xa0)
		result += 0x60;
	return int(result);
}


u32 dec_2_bcd(u32 a)
{
	u32 result = 0;
	for (unsigned shift = 0; a && shift < 32; shift += 4)
	{
		result |= (a % 10) << shift;
		a /= 10;
	}
	return result;
}


u32 bcd_2_dec(u32 a)
{
	u32 result = 0;
	for (u32 scale = 1; a; a >>= 4, scale *= 10)
		result += (a & 0x0f) * scale;
	return result;
}


u32 core_crc32(u32 crc, const u8 *buf, u32 len)
{
	// zlib answers a null buffer with the initial value, not with crc
	if (!len)
		return crc;
	return u32(crc32(crc, buf, len));
}
