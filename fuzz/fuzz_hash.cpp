// Hash collection strings as hash files and software lists carry them. What
// a string gives must print as an internal string that reads back the same.
#include "fuzz_support.h"

#include "hash.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);

	util::hash_collection hashes(text.c_str());
	const std::string internal = hashes.internal_string();
	(void)hashes.macro_string();
	(void)hashes.attribute_string();
	(void)hashes.hash_types();

	util::hash_collection reread;
	const bool clean = hashes.from_internal_string(text.c_str());
	VEXO_FUZZ_CHECK(reread.from_internal_string(internal.c_str()) || !clean);
	VEXO_FUZZ_CHECK(reread.internal_string() == internal);

	for (const char type : { util::hash_collection::HASH_CRC, util::hash_collection::HASH_SHA1, 'X' })
	{
		util::hash_collection single;
		(void)single.add_from_string(type, text.data(), int(std::min<std::size_t>(size, 64)));
		(void)single.add_from_string(type, text.c_str());
		(void)(single == hashes);
		(void)single.remove(type);
	}

	hashes.begin(util::hash_collection::HASH_TYPES_ALL);
	hashes.buffer(data, size);
	hashes.end();
	(void)hashes.internal_string();
	return 0;
}
