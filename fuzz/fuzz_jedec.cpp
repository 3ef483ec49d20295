// JEDEC fuse maps in the text and the binary form. A map that parses must
// come back the same through each writer and its parser.
#include "fuzz_support.h"

#include "jedparse.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bits past the fuse count in the last byte are not fuses.
bool same_map(const jed_data &a, const jed_data &b)
{
	const u32 count = a.fuse_count;
	if ((count != b.fuse_count) || std::memcmp(a.fuses, b.fuses, count / 8))
		return false;
	const u8 mask = u8((1 << (count % 8)) - 1);
	return !mask || !((a.fuses[count / 8] ^ b.fuses[count / 8]) & mask);
}

using parser = int (*)(const void *, std::size_t, jed_data *);
using writer = std::size_t (*)(const jed_data *, void *, std::size_t);

void round_trip(const jed_data &map, parser parse, writer write)
{
	const std::size_t needed = write(&map, nullptr, 0);
	std::vector<u8> output(needed);
	VEXO_FUZZ_CHECK(write(&map, output.data(), output.size()) == needed);
	// a buffer one byte short must not be overrun
	if (needed > 0)
	{
		std::vector<u8> short_output(needed - 1);
		(void)write(&map, short_output.data(), short_output.size());
	}

	auto reread = std::make_unique<jed_data>();
	VEXO_FUZZ_CHECK((parse(output.data(), output.size(), reread.get()) == JEDERR_NONE) && same_map(map, *reread));
}

} // anonymous namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	auto map = std::make_unique<jed_data>();
	if (jed_parse(data, size, map.get()) == JEDERR_NONE)
	{
		round_trip(*map, &jed_parse, &jed_output);
		if (map->fuse_count > 0)
			round_trip(*map, &jedbin_parse, &jedbin_output);
	}
	if (jedbin_parse(data, size, map.get()) == JEDERR_NONE)
	{
		round_trip(*map, &jedbin_parse, &jedbin_output);
		round_trip(*map, &jed_parse, &jed_output);
	}
	return 0;
}
