// Item names as users type them: accepted exactly when they are words of
// letters, digits and underscores joined by single colons, and split so
// that the pieces join back into the name.
#include "fuzz_support.h"

#include "media/softlist.h"

#include <string>

namespace {

bool word_char(char c)
{
	return ((c >= 'a') && (c <= 'z')) || ((c >= 'A') && (c <= 'Z')) || ((c >= '0') && (c <= '9')) || (c == '_');
}

// the rule written another way: no empty piece between the colons
bool well_formed(const std::string &name)
{
	if (name.empty())
		return false;
	std::string::size_type start = 0;
	for (;;)
	{
		std::string::size_type const colon = name.find(':', start);
		std::string const piece = name.substr(start, colon - start);
		if (piece.empty())
			return false;
		for (char const c : piece)
		{
			if (!word_char(c))
				return false;
		}
		if (colon == std::string::npos)
			return true;
		start = colon + 1;
	}
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::string const name(reinterpret_cast<const char *>(data), size);
	std::string list = "?", item = "?", part = "?";
	bool const parsed = software_name_parse(name, &list, &item, &part);
	VEXO_FUZZ_CHECK(parsed == well_formed(name));
	if (!parsed)
	{
		VEXO_FUZZ_CHECK((list == "?") && (item == "?") && (part == "?"));
		return 0;
	}
	std::string joined = list.empty() ? item : (list + ':' + item);
	if (!part.empty())
		joined += ':' + part;
	VEXO_FUZZ_CHECK(joined == name);
	VEXO_FUZZ_CHECK(software_name_parse(name));
	return 0;
}
