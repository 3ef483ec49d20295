// FLAC streams from outside, as sample files and compressed hunks bring them:
// over a file, from memory, and as bare frames behind the built-in header;
// the format read from the metadata, then frames decoded in uneven pieces.
#include "fuzz_support.h"

#include "flac.h"

#include <algorithm>
#include <vector>

namespace {

// enough to pass several blocks without slowing the fuzzer
constexpr u64 MAX_DECODED_FRAMES = 1 << 16;

void decode_frames(flac_decoder &decoder)
{
	// frames carry their own rate, so a zero in the stream's header decodes too
	if (!decoder.stream_channels())
	{
		s16 sample[8];
		VEXO_FUZZ_CHECK(!decoder.decode_interleaved(sample, 1));
		return;
	}
	VEXO_FUZZ_CHECK((decoder.stream_channels() >= 1) && (decoder.stream_channels() <= 8));

	std::vector<s16> samples(4096 * std::size_t(decoder.stream_channels()));
	u64 left = std::min<u64>(decoder.stream_total_samples() ? decoder.stream_total_samples() : MAX_DECODED_FRAMES, MAX_DECODED_FRAMES);
	u32 piece = 1;
	while (left)
	{
		u32 const frames = u32(std::min<u64>(left, piece));
		if (!decoder.decode_interleaved(samples.data(), frames, (piece & 1) != 0))
			break;
		left -= frames;
		piece = (piece * 3 + 1) % 4096 + 1;
	}
	decoder.finish();
}

void decode(const std::uint8_t *data, std::size_t size)
{
	util::core_file::ptr file;
	VEXO_FUZZ_CHECK(util::core_file::open_ram(data, size, OPEN_FLAG_READ, file) == osd_file::error::NONE);
	flac_decoder from_file(*file);
	decode_frames(from_file);

	flac_decoder from_memory(data, u32(size));
	decode_frames(from_memory);

	// bare frames: the first byte picks the channels and the block size
	if (size < 1)
		return;
	flac_decoder headerless;
	u8 const channels = u8((data[0] & 7) + 1);
	u32 const block_size = 16U << ((data[0] >> 3) & 7);
	headerless.reset(44100, channels, block_size, data + 1, u32(size - 1));
	decode_frames(headerless);
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	decode(data, size);
	return 0;
}
