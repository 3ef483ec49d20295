// FLAC streams read from a file: the stream's format, and its samples
// decoded to interleaved 16-bit values. The decoding is libFLAC's.
#ifndef VEXO_LIB_UTIL_FLAC_H
#define VEXO_LIB_UTIL_FLAC_H

#include "corefile.h"

#include "coretypes.h"

#include <vector>

class flac_decoder
{
public:
	// reads the stream's metadata; a file that is not FLAC gives a rate of 0
	explicit flac_decoder(util::core_file &file);
	flac_decoder(const flac_decoder &) = delete;
	flac_decoder &operator=(const flac_decoder &) = delete;
	~flac_decoder();

	u32 sample_rate() const { return m_sample_rate; }
	u8 channels() const { return m_channels; }
	u8 bits_per_sample() const { return m_bits_per_sample; }
	u64 total_samples() const { return m_total_samples; }

	// Decodes that many frames, channels interleaved, in host order or byte
	// swapped; false when the stream ends first or is damaged.
	bool decode_interleaved(s16 *samples, u32 num_samples, bool swap_endian = false);
	// ends decoding; false when the stream's checks failed
	bool finish();

private:
	// libFLAC's callbacks, over the file and the members below
	struct callbacks;
	friend struct callbacks;

	void take_block(u32 blocksize, u32 channels, u32 bits, const s32 *const buffer[]);
	u32 drain(s16 *samples, u32 wanted, bool swap_endian);

	util::core_file &m_file;
	// libFLAC's stream decoder, kept opaque here
	void *m_decoder;
	u32 m_sample_rate;
	u8 m_channels;
	u8 m_bits_per_sample;
	u64 m_total_samples;
	bool m_error;
	// the decoded block not yet handed out, interleaved
	std::vector<s16> m_block;
	std::size_t m_block_pos;
};

#endif // VEXO_LIB_UTIL_FLAC_H
