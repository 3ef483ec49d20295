// Option resolution over parameter range texts. Range texts are written by
// the program, so a character outside their alphabet is a programming
// error (asserted); every other input byte is mapped onto that alphabet,
// guide letters and other letters included, and every arrangement of it must
// be handled.
#include "fuzz_support.h"

#include "opresolv.h"

#include <cstring>
#include <string>

namespace {

using util::option_guide;
using util::option_resolution;

const option_guide::entry s_entries[] = {
	{ option_guide::entry::INT, 'C', "cylinders", "Cylinders" },
	{ option_guide::entry::INT, 'H', "heads", "Heads" },
	{ option_guide::entry::INT, 'S', "sectors", "Sectors" },
	{ option_guide::entry::INT, 'L', "sectorlength", "Sector Bytes" },
	{ option_guide::entry::ENUM_BEGIN, 'D', "density", "Density" },
	{ option_guide::entry::ENUM_VALUE, 0, "sd", "Single" },
	{ option_guide::entry::ENUM_VALUE, 1, "dd", "Double" },
	{ 99, 'Z', "other", "Other kind" },
};
const option_guide s_guide(s_entries);

constexpr char ALPHABET[] = "0123456789-/[];CHSLDZQc";
constexpr int BUMPS = 40;

void bump(option_resolution::entry &entry, bool higher)
{
	for (int i = 0; i < BUMPS; i++)
	{
		const int before = entry.value_int();
		const bool moved = higher ? entry.bump_higher() : entry.bump_lower();
		// a value inside the ranges stays inside them
		VEXO_FUZZ_CHECK(!entry.find_in_ranges(before) || entry.find_in_ranges(entry.value_int()));
		if (!moved)
			break;
	}
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	// characters of the alphabet stand for themselves, so seeds stay readable
	std::string spec(size, ' ');
	for (std::size_t i = 0; i < size; i++)
	{
		const char c = char(data[i]);
		spec[i] = (c && std::strchr(ALPHABET, c)) ? c : ALPHABET[data[i] % (sizeof(ALPHABET) - 1)];
	}

	option_resolution resolution(s_guide);
	resolution.set_specification(spec);
	for (const option_guide::entry &guide_entry : s_guide)
	{
		option_resolution::entry *const found = resolution.find(guide_entry.parameter());
		if (!found)
			continue;
		option_resolution::entry &entry = *found;
		(void)option_resolution::lookup_in_specification(spec.c_str(), entry.guide_entry());
		(void)entry.default_value();
		(void)entry.can_bump_lower();
		(void)entry.can_bump_higher();
		bump(entry, true);
		bump(entry, false);
		for (const char *text : { "0", "-1", "512", "2147483647", "99999999999", "x" })
			(void)entry.set_value(text);
		(void)resolution.lookup_int(entry.parameter());
		(void)resolution.lookup_string(entry.parameter());
		(void)resolution.find(entry.identifier());
	}

	// a second text keeps values chosen under the first
	resolution.set_specification(spec.substr(spec.size() / 2));
	for (const option_resolution::entry &entry : resolution.entries())
		(void)entry.value_int();
	return 0;
}
