// A/V Huffman frames from outside, decoded into a raw frame of exactly the
// hunk's size and into configured buffers: a frame decodes or fails with a
// decompression error, and never writes past the hunk or the buffers.
#include "fuzz_support.h"

#include "avhuff.h"
#include "chd.h"
#include "chdcodec.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr u32 HUNK_BYTES = 65536;
constexpr s32 BITMAP_WIDTH = 64;
constexpr s32 BITMAP_HEIGHT = 32;
constexpr u32 BUFFER_SAMPLES = 2048;

// The codec is created against the CHD, so chd is declared before decompressor: members are
// destroyed in reverse order, and the codec goes first.
struct decoder_state
{
	decoder_state()
	{
		std::string const path = vexo_fuzz::scratch_directory() + "/av.chd";
		// Logical size, hunk size and unit size are all 65536, making a file of exactly one
		// uncompressed hunk.
		VEXO_FUZZ_CHECK(chd.create(path.c_str(), HUNK_BYTES, HUNK_BYTES, HUNK_BYTES, {}) == CHDERR_NONE);
		decompressor.reset(chd_codec_list::new_decompressor(CHD_CODEC_AVHUFF, chd));
		VEXO_FUZZ_CHECK(decompressor != nullptr);
	}

	chd_file chd;
	std::unique_ptr<chd_decompressor> decompressor;
	avhuff_decoder decoder;
};

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	// Built on the first input and reused for every later one, while the buffers below are fresh
	// each time.
	static decoder_state s_state;
	std::vector<u8> const source(data, data + size);
	std::vector<u8> hunk(HUNK_BYTES);
	try
	{
		s_state.decompressor->decompress(source.data(), u32(source.size()), hunk.data(), HUNK_BYTES);
	}
	catch (chd_error err)
	{
		// Any other error code fails the check, and the second decode still runs after a rejected
		// frame.
		VEXO_FUZZ_CHECK(err == CHDERR_DECOMPRESSION_ERROR);
	}

	bitmap_yuy16 bitmap(BITMAP_WIDTH, BITMAP_HEIGHT);
	std::vector<std::vector<s16>> audio(AVHUFF_MAX_CHANNELS, std::vector<s16>(BUFFER_SAMPLES));
	std::vector<u8> metadata(64);
	u32 samples = 0, metalength = 0;
	avhuff_decompress_config config;
	// The wrapped view shares the bitmap's pixels, so the bitmap must outlive the decode.
	config.video.wrap(&bitmap.pix(0), bitmap.width(), bitmap.height(), bitmap.rowpixels());
	config.max_samples = BUFFER_SAMPLES;
	config.actual_samples = &samples;
	// Channels 0, 2, 4 and so on get a buffer; the odd ones stay as the config was constructed.
	for (u32 ch = 0; ch < AVHUFF_MAX_CHANNELS; ch += 2)
		config.audio[ch] = audio[ch].data();
	config.max_metadata_length = u32(metadata.size());
	config.actual_metadata_length = &metalength;
	config.metadata = metadata.data();
	// The decoder outlives these local buffers, so it has to be configured again before each
	// decode.
	s_state.decoder.configure(config);
	try
	{
		s_state.decoder.decode_data(source.data(), u32(source.size()), nullptr);
	}
	catch (chd_error err)
	{
		VEXO_FUZZ_CHECK(err == CHDERR_DECOMPRESSION_ERROR);
	}
	return 0;
}
