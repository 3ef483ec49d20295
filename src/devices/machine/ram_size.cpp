// The RAM device's size texts, on their own: nothing here needs a machine.
#include "ram.h"

#include <cctype>

namespace {

// The cast matters where char is signed: std::isspace is undefined for negative values other than
// EOF.
bool is_space(char c)
{
	return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Only the suffix is lowered, so word must be given in lower case. Both texts must end together:
// "k" does not match "kb".
bool same_text(const char *suffix, const char *word)
{
	for (; *suffix && *word; ++suffix, ++word)
	{
		if (std::tolower(static_cast<unsigned char>(*suffix)) != *word)
			return false;
	}
	return !*suffix && !*word;
}

} // anonymous namespace

u32 ram_device::parse_string(const char *s)
{
	if (!s)
		return 0;
	while (is_space(*s))
		++s;
	if (!std::isdigit(static_cast<unsigned char>(*s)))
		return 0;
	u64 number = 0;
	for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
	{
		// Checking after each digit keeps number within 32 bits before the next multiplication, so
		// the 64-bit value can't overflow however long the text is.
		number = number * 10 + u64(*s - '0');
		if (number > 0xffffffffULL)
			return 0;
	}
	while (is_space(*s))
		++s;
	// Seven characters and a terminating zero; a longer suffix is cut but still matches none of
	// the words, which have three at most.
	char suffix[8] = { };
	for (int i = 0; (i < 7) && *s && !is_space(*s); ++i, ++s)
		suffix[i] = *s;

	u64 multiple;
	if (!suffix[0])
		multiple = 1;
	else if (same_text(suffix, "k") || same_text(suffix, "kb") || same_text(suffix, "kib"))
		multiple = 1024;
	else if (same_text(suffix, "m") || same_text(suffix, "mb") || same_text(suffix, "mib"))
		multiple = 1024 * 1024;
	else
		return 0;
	// 4095M gives 4293918720 and fits, while 4096M is exactly 2^32 and yields 0.
	u64 const product = number * multiple;
	return (product > 0xffffffffULL) ? 0 : u32(product);
}
