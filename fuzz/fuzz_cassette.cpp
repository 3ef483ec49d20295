// Tape images from outside, as the cassette deck mounts them: any bytes read
// whole into a tape. A tape that loads holds one channel and reads back every
// stored value and zeros past its end; one from a WAV file never holds more
// samples than the file has bytes (a FLAC stream may).
#include "fuzz_support.h"

#include "imagedev/cassette.h"

#include "corefile.h"
#include "openflags.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	util::core_file::ptr file;
	VEXO_FUZZ_CHECK(util::core_file::open_ram(data, size, OPEN_FLAG_READ, file) == osd_file::error::NONE);
	const std::unique_ptr<cassette_image> tape = cassette_image_device::read_tape(*file);
	if (!tape)
		return 0;
	CassetteInfo info;
	cassette_get_info(tape.get(), &info);
	VEXO_FUZZ_CHECK(info.channels == 1);
	if ((size >= 4) && !std::memcmp(data, "RIFF", 4))
		VEXO_FUZZ_CHECK((info.sample_count > 0) && (info.sample_count <= size));
	VEXO_FUZZ_CHECK((tape->flags & CASSETTE_FLAG_DIRTY) == 0);
	s64 sum = 0;
	for (std::size_t i = 0; i < info.sample_count; ++i)
		sum += cassette_sample_at(tape.get(), 0, i) & 0xffff;
	VEXO_FUZZ_CHECK(sum == 0);
	VEXO_FUZZ_CHECK(cassette_sample_at(tape.get(), 0, info.sample_count) == 0);
	return 0;
}
