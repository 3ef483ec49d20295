// 16-bit PCM to and from FLAC through libFLAC, in memory or over a file.
// Streams can be header-less: the encoder can strip the marker and the
// metadata blocks, and the decoder can put a built-in stream header in front
// of bare frames from a rate, a channel count and a block size.
#ifndef VEXO_LIB_UTIL_FLAC_H
#define VEXO_LIB_UTIL_FLAC_H

#include "corefile.h"

#include "coretypes.h"

#include <array>

class flac_encoder
{
public:
	// throw std::bad_alloc when libFLAC has no encoder to give
	flac_encoder();
	flac_encoder(void *buffer, u32 buflength);
	explicit flac_encoder(util::core_file &file);
	flac_encoder(const flac_encoder &) = delete;
	flac_encoder &operator=(const flac_encoder &) = delete;
	~flac_encoder();

	// settings taken by the next reset
	void set_rate_hz(u32 sample_rate) { m_sample_rate = sample_rate; }
	void set_channel_count(u8 channels) { m_channels = channels; }
	void set_frame_block_size(u32 block_size) { m_block_size = block_size; }
	void set_header_stripping(bool strip) { m_strip_metadata = strip; }

	bool reset();
	bool reset(void *buffer, u32 buflength);
	bool reset(util::core_file &file);

	bool encode_interleaved(const s16 *samples, u32 samples_per_channel, bool swap_endian = false);
	bool encode(s16 *const *samples, u32 samples_per_channel, bool swap_endian = false);
	// the bytes produced, which for memory can exceed the capacity
	u32 finish();

private:
	struct callbacks;
	friend struct callbacks;

	void init_common();
	void write_output(const u8 *buffer, std::size_t bytes);

	void *m_encoder;
	util::core_file *m_file;
	u32 m_compressed_offset;
	u8 *m_compressed_start;
	u32 m_compressed_length;
	u32 m_sample_rate;
	u8 m_channels;
	u32 m_block_size;
	bool m_strip_metadata;
	u32 m_ignore_bytes;
	bool m_found_audio;
};

class flac_decoder
{
public:
	flac_decoder();
	flac_decoder(const void *buffer, u32 length, const void *buffer2 = nullptr, u32 length2 = 0);
	explicit flac_decoder(util::core_file &file);
	flac_decoder(const flac_decoder &) = delete;
	flac_decoder &operator=(const flac_decoder &) = delete;
	~flac_decoder();

	// from the stream's STREAMINFO block; 0 before a successful reset
	u32 stream_sample_rate() const { return m_sample_rate; }
	u8 stream_channels() const { return m_channels; }
	u8 stream_bits_per_sample() const { return m_bits_per_sample; }
	u64 stream_total_samples() const;

	bool reset();
	bool reset(const void *buffer, u32 length, const void *buffer2 = nullptr, u32 length2 = 0);
	bool reset(util::core_file &file);
	// bare frames behind a built-in header
	bool reset(u32 sample_rate, u8 num_channels, u32 block_size, const void *buffer, u32 length);

	// The rest of the last frame a call needs is dropped; false when the
	// stream ends or fails first.
	bool decode_interleaved(s16 *samples, u32 num_samples, bool swap_endian = false);
	bool decode(s16 *const *samples, u32 num_samples, bool swap_endian = false);
	// the bytes of the caller's data consumed
	u32 finish();

private:
	static constexpr std::size_t MAX_CHANNELS = 8;
	static constexpr u32 HEADER_BYTES = 42;

	struct callbacks;
	friend struct callbacks;

	u32 read_input(u8 *buffer, u32 bytes);
	void write_frame(u32 blocksize, u32 channels, const s32 *const *buffer);
	bool decode_frames(u32 num_samples);

	void *m_decoder;
	util::core_file *m_file;
	u32 m_sample_rate;
	u8 m_channels;
	u8 m_bits_per_sample;
	u32 m_compressed_offset;
	const u8 *m_compressed_start;
	u32 m_compressed_length;
	const u8 *m_compressed2_start;
	u32 m_compressed2_length;
	std::array<s16 *, MAX_CHANNELS> m_output_start;
	u32 m_output_offset;
	u32 m_output_length;
	// channels the caller's output holds, so frames never write past it
	u32 m_output_channels;
	bool m_interleaved;
	bool m_uncompressed_swap;
	u8 m_custom_header[HEADER_BYTES];
};

#endif // VEXO_LIB_UTIL_FLAC_H
