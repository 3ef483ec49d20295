// ZIP archives as the file layer meets them: opened by name from disk, then
// walked, searched and decompressed entry by entry.
#include "fuzz_support.h"

#include "unzip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::fuzz_archive_file(data, size, "input.zip", &util::archive_file::open_zip);
	return 0;
}
