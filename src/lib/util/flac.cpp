// FLAC decoding over a core file, through libFLAC's stream decoder.
#include "flac.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstdio>

namespace {

FLAC__StreamDecoder *stream_decoder(void *decoder)
{
	return static_cast<FLAC__StreamDecoder *>(decoder);
}

} // anonymous namespace

struct flac_decoder::callbacks
{
	static flac_decoder &self(void *client_data) { return *static_cast<flac_decoder *>(client_data); }

	static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder *, FLAC__byte buffer[], std::size_t *bytes, void *client_data)
	{
		if (!*bytes)
			return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
		u32 const wanted = u32(std::min<std::size_t>(*bytes, 0x10000));
		*bytes = self(client_data).m_file.read(buffer, wanted);
		return *bytes ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
	}

	static FLAC__StreamDecoderSeekStatus seek(const FLAC__StreamDecoder *, FLAC__uint64 offset, void *client_data)
	{
		return (self(client_data).m_file.seek(s64(offset), SEEK_SET) == 0) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
	}

	static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder *, FLAC__uint64 *offset, void *client_data)
	{
		*offset = self(client_data).m_file.tell();
		return FLAC__STREAM_DECODER_TELL_STATUS_OK;
	}

	static FLAC__StreamDecoderLengthStatus length(const FLAC__StreamDecoder *, FLAC__uint64 *stream_length, void *client_data)
	{
		*stream_length = self(client_data).m_file.size();
		return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
	}

	static FLAC__bool eof(const FLAC__StreamDecoder *, void *client_data)
	{
		util::core_file &file = self(client_data).m_file;
		return file.tell() >= file.size();
	}

	static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder *, const FLAC__Frame *frame, const FLAC__int32 *const buffer[], void *client_data)
	{
		self(client_data).take_block(frame->header.blocksize, frame->header.channels, frame->header.bits_per_sample, buffer);
		return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
	}

	static void metadata(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *metadata, void *client_data)
	{
		if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
			return;
		flac_decoder &decoder = self(client_data);
		FLAC__StreamMetadata_StreamInfo const &info = metadata->data.stream_info;
		decoder.m_sample_rate = info.sample_rate;
		decoder.m_channels = u8(info.channels);
		decoder.m_bits_per_sample = u8(info.bits_per_sample);
		decoder.m_total_samples = info.total_samples;
	}

	static void error(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *client_data)
	{
		self(client_data).m_error = true;
	}
};

flac_decoder::flac_decoder(util::core_file &file)
	: m_file(file)
	, m_decoder(FLAC__stream_decoder_new())
	, m_sample_rate(0)
	, m_channels(0)
	, m_bits_per_sample(0)
	, m_total_samples(0)
	, m_error(false)
	, m_block_pos(0)
{
	FLAC__StreamDecoder *const decoder = stream_decoder(m_decoder);
	if (!decoder)
		return;
	if (FLAC__stream_decoder_init_stream(decoder, &callbacks::read, &callbacks::seek, &callbacks::tell, &callbacks::length, &callbacks::eof,
			&callbacks::write, &callbacks::metadata, &callbacks::error, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
	{
		FLAC__stream_decoder_delete(decoder);
		m_decoder = nullptr;
		return;
	}
	if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder) || m_error || !m_channels)
	{
		m_sample_rate = 0;
		m_channels = 0;
	}
}

flac_decoder::~flac_decoder()
{
	if (m_decoder)
	{
		FLAC__stream_decoder_finish(stream_decoder(m_decoder));
		FLAC__stream_decoder_delete(stream_decoder(m_decoder));
	}
}

// Any depth becomes 16 bits: deeper samples lose their low bits.
void flac_decoder::take_block(u32 blocksize, u32 channels, u32 bits, const s32 *const buffer[])
{
	if ((channels != m_channels) || !bits || (bits > 32))
	{
		m_error = true;
		return;
	}
	m_block.resize(std::size_t(blocksize) * channels);
	m_block_pos = 0;
	std::size_t out = 0;
	for (u32 i = 0; i < blocksize; ++i)
	{
		for (u32 c = 0; c < channels; ++c)
		{
			s32 const value = buffer[c][i];
			m_block[out++] = s16((bits >= 16) ? (value >> (bits - 16)) : (value * (1 << (16 - bits))));
		}
	}
}

u32 flac_decoder::drain(s16 *samples, u32 wanted, bool swap_endian)
{
	std::size_t const values = std::min<std::size_t>(m_block.size() - m_block_pos, std::size_t(wanted) * m_channels);
	for (std::size_t i = 0; i < values; ++i)
	{
		u16 const value = u16(m_block[m_block_pos + i]);
		samples[i] = s16(swap_endian ? u16((value << 8) | (value >> 8)) : value);
	}
	m_block_pos += values;
	return u32(values / m_channels);
}

bool flac_decoder::decode_interleaved(s16 *samples, u32 num_samples, bool swap_endian)
{
	if (!m_decoder || !m_channels)
		return false;
	while (num_samples)
	{
		if (m_block_pos >= m_block.size())
		{
			m_block.clear();
			m_block_pos = 0;
			if (!FLAC__stream_decoder_process_single(stream_decoder(m_decoder)) || m_error)
				return false;
			if (m_block.empty() && (FLAC__stream_decoder_get_state(stream_decoder(m_decoder)) == FLAC__STREAM_DECODER_END_OF_STREAM))
				return false;
			continue;
		}
		u32 const frames = drain(samples, num_samples, swap_endian);
		samples += std::size_t(frames) * m_channels;
		num_samples -= frames;
	}
	return true;
}

bool flac_decoder::finish()
{
	if (!m_decoder)
		return false;
	return FLAC__stream_decoder_finish(stream_decoder(m_decoder)) && !m_error;
}
