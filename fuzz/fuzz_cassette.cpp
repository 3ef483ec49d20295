// Tape images from outside, as the cassette deck opens them: any bytes
// through the WAV format. Every refusal says why. A tape that opens has a
// channel count and rate the writer can use, or is said to lack them, never
// more frames than the file has bytes, a clean dirty flag, and saves as a
// 16-bit WAV file that opens again to the same length and the same top 16
// bits of every sample.
#include "fuzz_memory_file.h"
#include "fuzz_support.h"

#include "cassimg.h"
#include "wavfile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using vexo_fuzz::fuzz_procs;
using vexo_fuzz::memory_file;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	memory_file in{ data, size, 0, nullptr };
	cassette_image *tape = nullptr;
	std::string notice;
	if (cassette_open_choices(&in, &fuzz_procs, "wav", nullptr, CASSETTE_FLAG_READONLY, &tape, &notice) != CASSETTE_SUCCESS)
	{
		// every refusal says why
		VEXO_FUZZ_CHECK(tape == nullptr);
		VEXO_FUZZ_CHECK(!notice.empty());
		return 0;
	}
	VEXO_FUZZ_CHECK(tape != nullptr);
	// a tape of no channels or no rate is said
	VEXO_FUZZ_CHECK(((tape->channels > 0) && (tape->sample_frequency > 0)) || !notice.empty());
	VEXO_FUZZ_CHECK((tape->flags & CASSETTE_FLAG_DIRTY) == 0);
	CassetteInfo info;
	cassette_get_info(tape, &info);
	VEXO_FUZZ_CHECK(info.sample_count <= size);
	if (info.sample_count)
		VEXO_FUZZ_CHECK((info.channels > 0) && (info.sample_frequency > 0));
	VEXO_FUZZ_CHECK(cassette_sample_at(tape, 0, info.sample_count) == 0);

	// written back and opened again, only the low 16 bits are lost
	// (a rate whose 16-bit byte rate overflows 32 bits cannot be stated)
	if (info.sample_count && (info.channels <= 16) && ((u64(info.sample_frequency) * u64(info.channels) * 16) < (u64(1) << 32)))
	{
		std::vector<u8> saved;
		memory_file out{ nullptr, 0, 0, &saved };
		tape->io.file = &out;
		VEXO_FUZZ_CHECK(cassette_save(tape) == CASSETTE_SUCCESS);
		VEXO_FUZZ_CHECK(saved.size() == (44 + (info.sample_count * std::size_t(info.channels) * 2)));
		out.position = 0;
		cassette_image *again = nullptr;
		VEXO_FUZZ_CHECK(cassette_open(&out, &fuzz_procs, &wavfile_format, CASSETTE_FLAG_READONLY, &again) == CASSETTE_SUCCESS);
		CassetteInfo again_info;
		cassette_get_info(again, &again_info);
		VEXO_FUZZ_CHECK(again_info.sample_count == info.sample_count);
		VEXO_FUZZ_CHECK(again_info.channels == info.channels);
		for (int c = 0; c < info.channels; ++c)
			for (std::size_t i = 0; i < info.sample_count; ++i)
				VEXO_FUZZ_CHECK((cassette_sample_at(tape, c, i) & ~0xffff) == cassette_sample_at(again, c, i));
		cassette_close(again);
	}
	cassette_close(tape);
	return 0;
}
