// FLAC streams through libFLAC's stream encoder and decoder, with the output
// or input in memory (two parts for a built-in header before bare frames) or
// in a core file.
#include "flac.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The classes keep their libFLAC handles as void *, so flac.h needs no libFLAC header; these two
// casts give the type back.
FLAC__StreamEncoder *stream_encoder(void *encoder) { return static_cast<FLAC__StreamEncoder *>(encoder); }
FLAC__StreamDecoder *stream_decoder(void *decoder) { return static_cast<FLAC__StreamDecoder *>(decoder); }

// samples are handed to the encoder in batches of this many values
constexpr u32 ENCODE_BATCH_VALUES = 2048;

// Swapping is done on the unsigned pattern, so no sign bits are shifted in; the cast back to s16
// then sign-extends into the 32-bit value libFLAC takes. 0x80ff swapped becomes 0xff80, which is
// -128.
s32 sample_value(s16 sample, bool swap_endian)
{
	u16 const raw = u16(sample);
	return s16(swap_endian ? u16((raw << 8) | (raw >> 8)) : raw);
}

} // anonymous namespace


//-------------------------------------------------
//  encoder
//-------------------------------------------------

struct flac_encoder::callbacks
{
	// client_data is the this pointer that reset hands to libFLAC. The status is OK even when the
	// memory buffer is full, so encoding runs on and finish can report the size that was needed.
	static FLAC__StreamEncoderWriteStatus write(const FLAC__StreamEncoder *, const FLAC__byte buffer[], std::size_t bytes, u32, u32, void *client_data)
	{
		static_cast<flac_encoder *>(client_data)->write_output(buffer, bytes);
		return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
	}
};

flac_encoder::flac_encoder()
{
	init_common();
}

// A constructor can't return the result of reset, and this one drops it; a caller who needs to
// know calls reset again on a default-constructed object instead.
flac_encoder::flac_encoder(void *buffer, u32 buflength)
{
	init_common();
	reset(buffer, buflength);
}

flac_encoder::flac_encoder(util::core_file &file)
{
	init_common();
	reset(file);
}

flac_encoder::~flac_encoder()
{
	FLAC__stream_encoder_delete(stream_encoder(m_encoder));
}

// Allocates the handle and sets the defaults, 44100 Hz stereo with the header kept. The encoder
// isn't ready for samples until a reset has succeeded.
void flac_encoder::init_common()
{
	m_encoder = FLAC__stream_encoder_new();
	if (!m_encoder)
		throw std::bad_alloc();
	m_file = nullptr;
	m_compressed_offset = 0;
	m_compressed_start = nullptr;
	m_compressed_length = 0;
	m_sample_rate = 44100;
	m_channels = 2;
	// Zero leaves the choice of block size to libFLAC.
	m_block_size = 0;
	m_strip_metadata = false;
	m_ignore_bytes = 0;
	m_found_audio = false;
}

// Starts a stream on the destination already chosen, with the current settings. libFLAC takes
// settings and an init only while the encoder is uninitialised, so finish must come between two
// streams.
bool flac_encoder::reset()
{
	m_compressed_offset = 0;
	// When stripping, the first 4 bytes to skip are the "fLaC" marker; block headers follow it.
	// Without stripping, everything counts as audio from the first byte.
	m_ignore_bytes = m_strip_metadata ? 4 : 0;
	m_found_audio = !m_strip_metadata;

	FLAC__StreamEncoder *const encoder = stream_encoder(m_encoder);
	FLAC__stream_encoder_set_verify(encoder, false);
	FLAC__stream_encoder_set_compression_level(encoder, 8);
	FLAC__stream_encoder_set_channels(encoder, m_channels);
	FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
	FLAC__stream_encoder_set_sample_rate(encoder, m_sample_rate);
	FLAC__stream_encoder_set_total_samples_estimate(encoder, 0);
	// Outside the streamable subset libFLAC accepts block sizes and rates that it would otherwise
	// refuse at init.
	FLAC__stream_encoder_set_streamable_subset(encoder, false);
	FLAC__stream_encoder_set_blocksize(encoder, m_block_size);
	// No seek callback is passed, so libFLAC never goes back to rewrite STREAMINFO and
	// write_output can simply append. The header therefore keeps its unknown sample total.
	return FLAC__stream_encoder_init_stream(encoder, &callbacks::write, nullptr, nullptr, nullptr, this) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
}

bool flac_encoder::reset(void *buffer, u32 buflength)
{
	m_compressed_start = static_cast<u8 *>(buffer);
	m_compressed_length = buflength;
	m_file = nullptr;
	return reset();
}

bool flac_encoder::reset(util::core_file &file)
{
	m_compressed_start = nullptr;
	m_compressed_length = 0;
	m_file = &file;
	return reset();
}

bool flac_encoder::encode_interleaved(const s16 *samples, u32 samples_per_channel, bool swap_endian)
{
	// The count is asked of the encoder, not taken from m_channels, because set_channel_count may
	// have changed that field since the stream began.
	u32 const channels = FLAC__stream_encoder_get_channels(stream_encoder(m_encoder));
	if (!channels)
		return false;
	// Batches hold whole frames: 2 channels give 1024 frames, 6 channels give 341 frames or 2046
	// values.
	u32 const batch_frames = std::max<u32>(ENCODE_BATCH_VALUES / channels, 1);
	FLAC__int32 converted[ENCODE_BATCH_VALUES + 8];
	while (samples_per_channel != 0)
	{
		u32 const frames = std::min(batch_frames, samples_per_channel);
		for (u32 i = 0; i < frames * channels; i++)
			converted[i] = sample_value(samples[i], swap_endian);
		if (!FLAC__stream_encoder_process_interleaved(stream_encoder(m_encoder), converted, frames))
			return false;
		samples += frames * channels;
		samples_per_channel -= frames;
	}
	return true;
}

// Same batching as encode_interleaved, but the input is one array per channel and is interleaved
// here: in stereo, frame 3 of channel 1 lands in converted[7].
bool flac_encoder::encode(s16 *const *samples, u32 samples_per_channel, bool swap_endian)
{
	u32 const channels = FLAC__stream_encoder_get_channels(stream_encoder(m_encoder));
	if (!channels)
		return false;
	u32 const batch_frames = std::max<u32>(ENCODE_BATCH_VALUES / channels, 1);
	FLAC__int32 converted[ENCODE_BATCH_VALUES + 8];
	for (u32 done = 0; done < samples_per_channel; )
	{
		u32 const frames = std::min(batch_frames, samples_per_channel - done);
		for (u32 frame = 0; frame < frames; frame++)
			for (u32 channel = 0; channel < channels; channel++)
				converted[frame * channels + channel] = sample_value(samples[channel][done + frame], swap_endian);
		if (!FLAC__stream_encoder_process_interleaved(stream_encoder(m_encoder), converted, frames))
			return false;
		done += frames;
	}
	return true;
}

u32 flac_encoder::finish()
{
	// Finishing encodes the last partial block and so can still call write_output; the size may be
	// read only afterwards.
	FLAC__stream_encoder_finish(stream_encoder(m_encoder));
	return m_file ? u32(m_file->tell()) : m_compressed_offset;
}

// A small state machine over the encoder's output whose state lives in members, since a skip can
// run on into the next call. Pending bytes to skip are tested first: the last metadata block sets
// m_found_audio while its body is still to be dropped.
void flac_encoder::write_output(const u8 *buffer, std::size_t bytes)
{
	std::size_t offset = 0;
	while (offset < bytes)
	{
		if (m_ignore_bytes != 0)
		{
			u32 const ignored = u32(std::min<std::size_t>(m_ignore_bytes, bytes - offset));
			offset += ignored;
			m_ignore_bytes -= ignored;
		}
		else if (!m_found_audio)
		{
			// a metadata block header: its top bit marks the last one
			if (bytes - offset < 4)
				return;
			m_found_audio = (buffer[offset] & 0x80) != 0;
			// The block length is 24 bits, big-endian, and excludes the header itself: 00 00 00 22
			// skips 34 bytes and then expects another block header.
			m_ignore_bytes = (u32(buffer[offset + 1]) << 16) | (u32(buffer[offset + 2]) << 8) | buffer[offset + 3];
			offset += 4;
		}
		else
		{
			u32 const length = u32(bytes - offset);
			if (m_file)
			{
				m_file->write(&buffer[offset], length);
			}
			else
			{
				// A piece that doesn't fit is not copied at all, and the sum is 64-bit so it can't
				// wrap. With no buffer set the capacity is 0 and bytes are only counted.
				if (m_compressed_offset + u64(length) <= m_compressed_length)
					std::memcpy(m_compressed_start + m_compressed_offset, &buffer[offset], length);
				// Advances even when nothing was copied. With a capacity of 1000, 200 bytes at
				// offset 900 move it to 1100, so later pieces don't fit either and finish returns
				// more than the capacity.
				m_compressed_offset += length;
			}
			offset = bytes;
		}
	}
}


//-------------------------------------------------
//  decoder
//-------------------------------------------------

struct flac_decoder::callbacks
{
	static flac_decoder &self(void *client_data) { return *static_cast<flac_decoder *>(client_data); }

	static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder *, FLAC__byte buffer[], std::size_t *bytes, void *client_data)
	{
		u32 const wanted = u32(std::min<std::size_t>(*bytes, 0x7fffffff));
		u32 const given = self(client_data).read_input(buffer, wanted);
		*bytes = given;
		// Getting fewer bytes than asked for is the sign that the input has run out; no separate
		// end-of-file callback is registered.
		return (given < wanted) ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
	}

	// a file reports its own position, so that finish counts what it consumed
	static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder *, FLAC__uint64 *offset, void *client_data)
	{
		flac_decoder const &decoder = self(client_data);
		*offset = decoder.m_file ? decoder.m_file->tell() : decoder.m_compressed_offset;
		return FLAC__STREAM_DECODER_TELL_STATUS_OK;
	}

	static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder *, const FLAC__Frame *frame, const FLAC__int32 *const buffer[], void *client_data)
	{
		self(client_data).write_frame(frame->header.blocksize, frame->header.channels, buffer);
		return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
	}

	// Runs inside reset, while the metadata is being processed. A channel count still at 0
	// afterwards tells reset that no STREAMINFO arrived.
	static void metadata(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *metadata, void *client_data)
	{
		if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
			return;
		flac_decoder &decoder = self(client_data);
		decoder.m_sample_rate = metadata->data.stream_info.sample_rate;
		decoder.m_channels = u8(metadata->data.stream_info.channels);
		decoder.m_bits_per_sample = u8(metadata->data.stream_info.bits_per_sample);
	}

	// libFLAC refuses to initialise without an error callback. Nothing is recorded here, so
	// decode_frames judges only by return values, decoder state and samples received.
	static void error(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *)
	{
	}
};

// Unlike the encoder, a failed allocation doesn't throw: m_decoder stays null and the methods that
// use it check for that.
flac_decoder::flac_decoder()
	: m_decoder(FLAC__stream_decoder_new())
	, m_file(nullptr)
	, m_sample_rate(0)
	, m_channels(0)
	, m_bits_per_sample(0)
	, m_compressed_offset(0)
	, m_compressed_start(nullptr)
	, m_compressed_length(0)
	, m_compressed2_start(nullptr)
	, m_compressed2_length(0)
	, m_output_offset(0)
	, m_output_length(0)
	, m_output_channels(0)
	, m_interleaved(true)
	, m_uncompressed_swap(false)
{
	m_output_start.fill(nullptr);
	std::memset(m_custom_header, 0, sizeof(m_custom_header));
}

// The result of reset is dropped here; stream_channels() returning 0 shows that it failed.
flac_decoder::flac_decoder(const void *buffer, u32 length, const void *buffer2, u32 length2)
	: flac_decoder()
{
	reset(buffer, length, buffer2, length2);
}

flac_decoder::flac_decoder(util::core_file &file)
	: flac_decoder()
{
	reset(file);
}

flac_decoder::~flac_decoder()
{
	if (m_decoder)
		FLAC__stream_decoder_delete(stream_decoder(m_decoder));
}

// 0 also means that the stream doesn't state its total, as with the built-in header.
u64 flac_decoder::stream_total_samples() const
{
	return m_decoder ? FLAC__stream_decoder_get_total_samples(stream_decoder(m_decoder)) : 0;
}

// Opens the stream and reads its metadata, leaving the decoder at the first frame. A file is read
// from its current position, not rewound. As with the encoder, finish must end one stream before
// the next reset.
bool flac_decoder::reset()
{
	m_compressed_offset = 0;
	m_sample_rate = 0;
	m_channels = 0;
	m_bits_per_sample = 0;
	if (!m_decoder)
		return false;
	FLAC__StreamDecoder *const decoder = stream_decoder(m_decoder);
	if (FLAC__stream_decoder_init_stream(decoder, &callbacks::read, nullptr, &callbacks::tell, nullptr, nullptr,
			&callbacks::write, &callbacks::metadata, &callbacks::error, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
		return false;
	if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder) || !m_channels)
	{
		// With the channel count cleared, decode_frames refuses to run on a stream that failed to
		// open.
		m_sample_rate = 0;
		m_channels = 0;
		return false;
	}
	return true;
}

bool flac_decoder::reset(const void *buffer, u32 length, const void *buffer2, u32 length2)
{
	m_file = nullptr;
	m_compressed_start = static_cast<const u8 *>(buffer);
	m_compressed_length = length;
	m_compressed2_start = static_cast<const u8 *>(buffer2);
	m_compressed2_length = length2;
	return reset();
}

bool flac_decoder::reset(util::core_file &file)
{
	m_file = &file;
	m_compressed_start = nullptr;
	m_compressed_length = 0;
	m_compressed2_start = nullptr;
	m_compressed2_length = 0;
	return reset();
}

// Builds the marker (4 bytes), block header (4) and STREAMINFO (34), 42 in all, and chains the
// caller's frames behind them. The header is a member because read_input reads it through a
// pointer after this call returns. The channel count must be 1 to 8 and the block size must fit 16
// bits.
bool flac_decoder::reset(u32 sample_rate, u8 num_channels, u32 block_size, const void *buffer, u32 length)
{
	u8 *const header = m_custom_header;
	std::memcpy(header, "fLaC", 4);
	header[4] = 0x80;                           // last block, STREAMINFO
	header[5] = 0x00;
	header[6] = 0x00;
	header[7] = 0x22;                           // 34 bytes
	// The smallest and largest block size are the same value, written twice.
	header[8] = u8(block_size >> 8);
	header[9] = u8(block_size);
	header[10] = u8(block_size >> 8);
	header[11] = u8(block_size);
	std::memset(&header[12], 0, 6);             // frame sizes unknown
	// Packs a 20-bit rate, 3 bits of channels minus one and 5 bits of sample size minus one. 44100
	// Hz (0xac44) in stereo gives 0a c4 42; the sample size, 15, has its top bit, 0, at the end of
	// byte 20 and the rest in byte 21.
	header[18] = u8(sample_rate >> 12);
	header[19] = u8(sample_rate >> 4);
	header[20] = u8((sample_rate << 4) | ((num_channels - 1) << 1));
	header[21] = 0xf0;                          // 16 bits per sample
	std::memset(&header[22], 0, 20);            // no total, no MD5
	return reset(m_custom_header, HEADER_BYTES, buffer, length);
}

// Presents the two memory parts as one run of bytes under a single offset. Asking for 100 bytes at
// the start of a 42-byte first part gives those 42 and then up to 58 from the second.
u32 flac_decoder::read_input(u8 *buffer, u32 bytes)
{
	if (m_file)
		return m_file->read(buffer, bytes);

	u32 given = 0;
	if (m_compressed_offset < m_compressed_length)
	{
		u32 const now = std::min(bytes, m_compressed_length - m_compressed_offset);
		std::memcpy(buffer, m_compressed_start + m_compressed_offset, now);
		m_compressed_offset += now;
		given += now;
	}
	if ((given < bytes) && (m_compressed_offset < m_compressed_length + m_compressed2_length))
	{
		// Can't wrap: a request still short here means the first part is used up, so the offset is
		// at least its length.
		u32 const offset2 = m_compressed_offset - m_compressed_length;
		u32 const now = std::min(bytes - given, m_compressed2_length - offset2);
		std::memcpy(buffer + given, m_compressed2_start + offset2, now);
		m_compressed_offset += now;
		given += now;
	}
	return given;
}

// Values keep their low 16 bits; the caller's channels bound the writes.
void flac_decoder::write_frame(u32 blocksize, u32 channels, const s32 *const *buffer)
{
	// If a frame has fewer channels than the output, the remaining output slots are left
	// untouched.
	u32 const usable = std::min(channels, m_output_channels);
	for (u32 sample = 0; (sample < blocksize) && (m_output_offset < m_output_length); sample++, m_output_offset++)
	{
		for (u32 channel = 0; channel < usable; channel++)
		{
			u16 value = u16(buffer[channel][sample]);
			if (m_uncompressed_swap)
				value = u16((value << 8) | (value >> 8));
			if (m_interleaved)
				m_output_start[0][std::size_t(m_output_offset) * m_output_channels + channel] = s16(value);
			else if (m_output_start[channel])
				m_output_start[channel][m_output_offset] = s16(value);
		}
	}
}

// Pulls frames until write_frame has moved m_output_offset up to the target. With 4096-sample
// blocks, a request for 5000 decodes two frames, keeps 904 samples of the second and drops 3192;
// the next call starts at the third.
bool flac_decoder::decode_frames(u32 num_samples)
{
	m_output_offset = 0;
	m_output_length = num_samples;
	if (!m_decoder || !m_channels)
		return false;
	FLAC__StreamDecoder *const decoder = stream_decoder(m_decoder);
	while (m_output_offset < m_output_length)
	{
		if (!FLAC__stream_decoder_process_single(decoder))
			return false;
		FLAC__StreamDecoderState const state = FLAC__stream_decoder_get_state(decoder);
		// At the end of the stream libFLAC keeps reporting success without producing samples, so
		// without this test the loop would never end.
		if ((state == FLAC__STREAM_DECODER_END_OF_STREAM) && (m_output_offset < m_output_length))
			return false;
		if (state == FLAC__STREAM_DECODER_ABORTED)
			return false;
	}
	return true;
}

bool flac_decoder::decode_interleaved(s16 *samples, u32 num_samples, bool swap_endian)
{
	m_output_start.fill(nullptr);
	m_output_start[0] = samples;
	m_output_channels = m_channels;
	m_interleaved = true;
	m_uncompressed_swap = swap_endian;
	return decode_frames(num_samples);
}

// samples needs one entry per stream channel; a null entry makes write_frame skip that channel.
bool flac_decoder::decode(s16 *const *samples, u32 num_samples, bool swap_endian)
{
	if (m_channels > MAX_CHANNELS)
		return false;
	m_output_start.fill(nullptr);
	for (u32 channel = 0; channel < m_channels; channel++)
		m_output_start[channel] = samples[channel];
	m_output_channels = m_channels;
	m_interleaved = false;
	m_uncompressed_swap = swap_endian;
	return decode_frames(num_samples);
}

u32 flac_decoder::finish()
{
	if (!m_decoder)
		return 0;
	FLAC__StreamDecoder *const decoder = stream_decoder(m_decoder);
	FLAC__uint64 position = 0;
	// Must come before the decoder is finished, which discards its state. libFLAC takes the
	// position from the tell callback and subtracts input it has read ahead but not used; if the
	// query fails, the position stays 0.
	FLAC__stream_decoder_get_decode_position(decoder, &position);
	FLAC__stream_decoder_finish(decoder);
	if (position == 0)
		return 0;
	// for bare frames, the bytes of the frames alone
	bool const custom = m_compressed_start == m_custom_header;
	// The built-in header was read like input, so a position of 1042 means 1000 bytes of the
	// caller's frames.
	return u32(position) - (custom ? HEADER_BYTES : 0);
}
