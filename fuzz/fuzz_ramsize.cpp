// RAM size texts as the "ramsize" option and machine configurations give
// them. A size that parses prints back as a decimal text of the same size.
#include "fuzz_support.h"

#include "machine/ram.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	u32 const bytes = ram_device::parse_string(text.c_str());
	if (bytes)
		VEXO_FUZZ_CHECK(ram_device::parse_string(std::to_string(bytes).c_str()) == bytes);
	return 0;
}
