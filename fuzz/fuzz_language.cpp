// Message catalogues from outside, read as the loader reads a strings.mo;
// every lookup must give a whole C string.
#include "fuzz_support.h"

#include "language.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();

	lang_detail::load_catalogue(data, size, "fuzz");
	// the texts the catalogue may hold, taken from the input itself
	vexo_fuzz::input_cursor input(data, size);
	while (!input.empty())
	{
		const std::string line(input.take_line());
		const char *const translated = lang_translate(line.c_str());
		VEXO_FUZZ_CHECK(translated != nullptr);
		(void)std::strlen(translated);
	}
	// an empty file unloads: every text is its own again
	const char *const absent = "\x01 not a key";
	lang_detail::load_catalogue(nullptr, 0, "fuzz");
	VEXO_FUZZ_CHECK(lang_translate(absent) == absent);
	return 0;
}
