// Sample files from outside, as the sample player loads them from the
// sample path: WAV chunks of any length and order, and FLAC streams. A
// sample that loads never holds more values than a WAV file has bytes.
#include "fuzz_support.h"

#include "machine/fileio.h"

#include "sound/samples.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	emu_file file(OPEN_FLAG_READ);
	VEXO_FUZZ_CHECK(file.open_ram(data, u32(size)) == osd_file::error::NONE);
	samples_device::sample_t sample;
	bool const loaded = samples_device::read_sample(file, sample);
	if (loaded && (size >= 4) && !std::memcmp(data, "RIFF", 4))
		VEXO_FUZZ_CHECK(!sample.data.empty() && (sample.data.size() <= size));
	return 0;
}
