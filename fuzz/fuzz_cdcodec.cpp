// The CD hunk decompressors (cdzl, cdlz, cdfl) over any bytes, at hunk sizes
// with a two- and a three-byte length field, into a buffer of exactly one
// hunk. A hunk either decodes or fails with a decompression error, and every
// frame whose map bit is set comes back with valid parity.
#include "fuzz_support.h"

#include "cdrom.h"
#include "chd.h"
#include "chdcodec.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr u32 FRAME_BYTES = 2448;
constexpr std::array<u32, 4> FRAME_COUNTS = { 1, 3, 8, 27 };
constexpr std::array<chd_codec_type, 3> CODECS = { CHD_CODEC_CD_ZLIB, CHD_CODEC_CD_LZMA, CHD_CODEC_CD_FLAC };

struct decoder_slot
{
	chd_file chd;
	std::unique_ptr<chd_decompressor> decompressor;
};

decoder_slot &decoder_for(std::size_t codec, std::size_t frames)
{
	static std::array<std::array<decoder_slot, FRAME_COUNTS.size()>, CODECS.size()> s_slots;
	decoder_slot &slot = s_slots[codec][frames];
	if (!slot.decompressor)
	{
		u32 const hunkbytes = FRAME_COUNTS[frames] * FRAME_BYTES;
		std::string const path = vexo_fuzz::scratch_directory() + "/cd" + std::to_string(codec) + "_" + std::to_string(frames) + ".chd";
		VEXO_FUZZ_CHECK(slot.chd.create(path.c_str(), hunkbytes, hunkbytes, FRAME_BYTES, {}) == CHDERR_NONE);
		slot.decompressor.reset(chd_codec_list::new_decompressor(CODECS[codec], slot.chd));
		VEXO_FUZZ_CHECK(slot.decompressor != nullptr);
	}
	return slot;
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	vexo_fuzz::input_cursor input(data, size);
	u8 const choice = input.take_u8();
	std::size_t const codec = (choice & 0x0f) % CODECS.size();
	std::size_t const frames = (choice >> 4) % FRAME_COUNTS.size();
	std::string_view const compressed = input.rest();
	// a copy of exactly the compressed length, so a read past it shows
	std::vector<u8> source(compressed.begin(), compressed.end());

	decoder_slot &slot = decoder_for(codec, frames);
	u32 const hunkbytes = FRAME_COUNTS[frames] * FRAME_BYTES;
	std::vector<u8> hunk(hunkbytes);
	try
	{
		slot.decompressor->decompress(source.data(), u32(source.size()), hunk.data(), hunkbytes);
	}
	catch (chd_error err)
	{
		VEXO_FUZZ_CHECK(err == CHDERR_DECOMPRESSION_ERROR);
		return 0;
	}
	if (CODECS[codec] != CHD_CODEC_CD_FLAC)
	{
		for (u32 f = 0; f < FRAME_COUNTS[frames]; f++)
			if (source[f / 8] & (1 << (f % 8)))
				VEXO_FUZZ_CHECK(ecc_verify(&hunk[f * FRAME_BYTES]));
	}
	return 0;
}
