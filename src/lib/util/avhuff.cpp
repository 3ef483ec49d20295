// A/V Huffman frames: assembling raw frames, encoding them (FLAC audio, delta
// and run coded video planes) and decoding them back.
#include "avhuff.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 AUDIO_RATE_HZ = 48000;
constexpr u32 RAW_HEADER_BYTES = 12;
constexpr u32 COMPRESSED_HEADER_BYTES = 10;
// A marker in the compressed header's tree size field rather than a length: it says the channels
// are FLAC streams and that no Huffman trees precede them, so decode_data must not add it to any
// offset.
constexpr u16 TREE_SIZE_FLAC = 0xffff;
// the top bit of the height is no part of it
constexpr u32 HEIGHT_MASK = 0x7fff;
// Set in the first byte of the video data; decode_data refuses a picture whose first byte lacks
// it.
constexpr u8 VIDEO_LOSSLESS = 0x80;

u32 be16(const u8 *bytes) { return (u32(bytes[0]) << 8) | bytes[1]; }

void put_be16(u8 *bytes, u32 value)
{
	bytes[0] = u8(value >> 8);
	bytes[1] = u8(value);
}

// Looks at which byte of a u16 holding 1 comes first in memory. decode_data needs this when it
// writes bytes into the caller's u16 and s16 buffers.
bool host_little_endian()
{
	u16 const probe = 1;
	u8 first;
	std::memcpy(&first, &probe, 1);
	return first == 1;
}

// the run code for z repeats of the previous value, 0 (a plain delta) under 8
u16 run_code(u32 z)
{
	// The tests go from the longest run down, so a length between two codes gets the lower one and
	// the rest is coded by later symbols. A run of 20 gives 0x108, which covers 16, and the 4 left
	// over become plain zero deltas.
	if (z >= 2048) return 0x10f;
	if (z >= 1024) return 0x10e;
	if (z >= 512) return 0x10d;
	if (z >= 256) return 0x10c;
	if (z >= 128) return 0x10b;
	if (z >= 64) return 0x10a;
	if (z >= 32) return 0x109;
	if (z >= 16) return 0x108;
	// Runs of 8 to 15 have exact codes, 0x100 to 0x107; a run of 10 gives 0x102.
	if (z >= 8) return u16(0x100 + (z - 8));
	return 0;
}

} // anonymous namespace


//-------------------------------------------------
//  encoding
//-------------------------------------------------

avhuff_encoder::avhuff_encoder()
{
	m_flac_encoder.set_rate_hz(AUDIO_RATE_HZ);
	m_flac_encoder.set_channel_count(1);
	// The stripped streams do not carry their own parameters, so decode_audio passes the same
	// rate, one channel and the frame's sample count to its decoder. A change to the settings here
	// has to be made there too.
	m_flac_encoder.set_header_stripping(true);
}

// Works out the size from the 12-byte header alone, which must be readable in full, and returns 0
// without the "chav" tag. Two channels of 800 samples with a 720 by 480 picture and no metadata
// give 12 + 3200 + 691200 = 694412 bytes.
u32 avhuff_encoder::raw_data_size(const u8 *data)
{
	if (std::memcmp(data, "chav", 4) != 0)
		return 0;
	u32 const metasize = data[4];
	u32 const channels = data[5];
	u32 const samples = be16(&data[6]);
	u32 const width = be16(&data[8]);
	u32 const height = be16(&data[10]) & HEIGHT_MASK;
	return RAW_HEADER_BYTES + metasize + 2 * channels * samples + 2 * width * height;
}

// Builds the layout encode_data reads: header, metadata, each channel's samples in one block after
// another, then the pixels row by row, all 16-bit values big-endian. The limits are those of the
// header's one-byte and two-byte fields, and they are checked before buffer is touched.
avhuff_status avhuff_encoder::assemble_data(std::vector<u8> &buffer, const bitmap_yuy16 &bitmap, u8 channels, u32 numsamples, const s16 *const *samples, const u8 *metadata, u32 metadatasize)
{
	if (metadatasize > 255)
		return AVHUFF_METADATA_EXCEEDS_TARGET;
	if (numsamples > 65535)
		return AVHUFF_AUDIO_EXCEEDS_TARGET;
	if ((bitmap.width() > 65535) || (bitmap.height() > 65535))
		return AVHUFF_VIDEO_EXCEEDS_TARGET;
	// An invalid bitmap makes a frame without video: both dimensions are stored as 0 and
	// encode_data then skips the picture.
	u32 const width = bitmap.valid() ? u32(bitmap.width()) : 0;
	u32 const height = bitmap.valid() ? u32(bitmap.height()) : 0;

	buffer.resize(RAW_HEADER_BYTES + metadatasize + 2 * channels * numsamples + 2 * width * height);
	u8 *dest = buffer.data();
	std::memcpy(dest, "chav", 4);
	dest[4] = u8(metadatasize);
	dest[5] = channels;
	put_be16(&dest[6], numsamples);
	put_be16(&dest[8], width);
	put_be16(&dest[10], height);
	dest += RAW_HEADER_BYTES;
	// With no metadata the pointer may be null, and memcpy must not be given a null pointer even
	// for zero bytes.
	if (metadatasize)
		std::memcpy(dest, metadata, metadatasize);
	dest += metadatasize;
	for (u32 ch = 0; ch < channels; ch++)
		for (u32 i = 0; i < numsamples; i++, dest += 2)
			put_be16(dest, u16(samples[ch][i]));
	for (u32 y = 0; y < height; y++)
		for (u32 x = 0; x < width; x++, dest += 2)
			put_be16(dest, bitmap.pix(s32(y), s32(x)));
	return AVHUFF_OK;
}

// Writes a 10-byte header, a two-byte size for each channel, the metadata, the audio streams and
// last the video. complength stays 0 unless the whole frame was encoded, though dest may already
// be partly written by then.
avhuff_status avhuff_encoder::encode_data(const u8 *source, u8 *dest, u32 destlength, u32 &complength)
{
	complength = 0;
	if (std::memcmp(source, "chav", 4) != 0)
		return AVHUFF_BAD_DATA;
	u32 const metasize = source[4];
	u32 const channels = source[5];
	u32 const samples = be16(&source[6]);
	u32 const width = be16(&source[8]);
	u32 const rawheight = be16(&source[10]);
	u32 const height = rawheight & HEIGHT_MASK;
	// a decoder holds 16 channels
	if (channels > AVHUFF_MAX_CHANNELS)
		return AVHUFF_BAD_DATA;

	// The size table lies between the fixed header and the metadata, so with two channels the
	// metadata starts at byte 14. encode_audio fills the table in later, once the stream lengths
	// are known.
	u32 offset = COMPRESSED_HEADER_BYTES + 2 * channels;
	if (offset + metasize > destlength)
		return AVHUFF_ENCODE_FAILED;
	dest[0] = u8(metasize);
	dest[1] = u8(channels);
	put_be16(&dest[2], samples);
	put_be16(&dest[4], width);
	// The height goes through with its top bit, so the decoder can restore the raw header exactly;
	// only the size arithmetic uses the masked value.
	put_be16(&dest[6], rawheight);
	put_be16(&dest[8], 0);

	const u8 *data = source + RAW_HEADER_BYTES;
	std::memcpy(&dest[offset], data, metasize);
	data += metasize;
	offset += metasize;

	if (channels > 0)
	{
		put_be16(&dest[8], TREE_SIZE_FLAC);
		u32 length;
		avhuff_status const err = encode_audio(data, int(channels), int(samples), &dest[offset], &dest[COMPRESSED_HEADER_BYTES], destlength - offset, length);
		if (err != AVHUFF_OK)
			return err;
		offset += length;
		data += 2 * channels * samples;
	}

	if ((width != 0) && (height != 0))
	{
		u32 length;
		avhuff_status const err = encode_video(data, int(width), int(height), &dest[offset], destlength - offset, length);
		if (err != AVHUFF_OK)
			return err;
		offset += length;
	}
	complength = offset;
	return AVHUFF_OK;
}

// Codes each channel as a mono FLAC stream of its own, packed directly after the one before. The
// lengths put into sizes are the decoder's only way to find where a channel starts.
avhuff_status avhuff_encoder::encode_audio(const u8 *source, int channels, int samples, u8 *dest, u8 *sizes, u32 destroom, u32 &complength)
{
	complength = 0;
	m_flac_encoder.set_frame_block_size(u32(samples));
	m_samples.resize(std::size_t(samples));
	for (int ch = 0; ch < channels; ch++)
	{
		// the raw frame's big-endian samples, aligned for the coder
		const u8 *const input = source + std::size_t(ch) * samples * 2;
		for (int i = 0; i < samples; i++)
			m_samples[i] = s16(be16(&input[2 * i]));
		// A channel may take no more room than its raw samples, so audio that FLAC cannot hold
		// within that size fails the whole frame.
		u32 const room = std::min<u32>(u32(samples) * 2, destroom - complength);
		if (!m_flac_encoder.reset(dest + complength, room))
			return AVHUFF_ENCODE_FAILED;
		s16 *const channel = m_samples.data();
		if (!m_flac_encoder.encode(&channel, u32(samples)))
			return AVHUFF_ENCODE_FAILED;
		u32 const length = m_flac_encoder.finish();
		if (length > room)
			return AVHUFF_ENCODE_FAILED;
		put_be16(&sizes[2 * ch], length);
		complength += length;
	}
	return AVHUFF_OK;
}

avhuff_status avhuff_encoder::encode_video(const u8 *source, int width, int height, u8 *dest, u32 destroom, u32 &complength)
{
	return encode_video_lossless(source, width, height, dest, destroom, complength);
}

avhuff_status avhuff_encoder::encode_video_lossless(const u8 *source, int width, int height, u8 *dest, u32 destroom, u32 &complength)
{
	complength = 0;
	// The output is capped at the raw picture's size as well as the room left, so a picture that
	// would grow ends as a failure through overflowed() below.
	bitstream_out bitbuf(dest, std::min<u32>(u32(width) * u32(height) * 2, destroom));
	bitbuf.write_bits(VIDEO_LOSSLESS, 8);

	u32 const stride = u32(width) * 2;
	// Two pixels are four bytes in the order Y, Cb, Y, Cr. Luma is therefore every second byte
	// from 0, and the chroma planes are every fourth byte from 1 and from 3, with half as many
	// items in a row.
	m_ycontext.rle_and_histo_bitmap(source + 0, u32(width), 2, u32(height), stride);
	m_cbcontext.rle_and_histo_bitmap(source + 1, u32(width) / 2, 4, u32(height), stride);
	m_crcontext.rle_and_histo_bitmap(source + 3, u32(width) / 2, 4, u32(height), stride);

	// The trees come before any symbol, so all three planes must have been counted first. Each
	// tree is padded to a whole byte, matching the align_to_byte after each import in
	// decode_video_lossless.
	for (deltarle_encoder *plane : { &m_ycontext, &m_cbcontext, &m_crcontext })
	{
		if (plane->encoder().export_tree_rle(bitbuf) != HUFF_OK)
			return AVHUFF_ENCODE_FAILED;
		bitbuf.flush_to_bytes();
	}

	const u16 *yrle = m_ycontext.symbols().data();
	const u16 *cbrle = m_cbcontext.symbols().data();
	const u16 *crrle = m_crcontext.symbols().data();
	for (int y = 0; y < height; y++)
	{
		// A run that ends a row may claim more items than the row has. Dropping the rest here
		// makes each row start with a fresh symbol, as it does in the decoder.
		m_ycontext.flush_rle();
		m_cbcontext.flush_rle();
		m_crcontext.flush_rle();
		for (int x = 0; x < width / 2; x++)
		{
			m_ycontext.encode_one(bitbuf, yrle);
			m_cbcontext.encode_one(bitbuf, cbrle);
			m_ycontext.encode_one(bitbuf, yrle);
			m_crcontext.encode_one(bitbuf, crrle);
		}
	}
	complength = bitbuf.flush_to_bytes();
	return bitbuf.overflowed() ? AVHUFF_ENCODE_FAILED : AVHUFF_OK;
}

// Turns one plane into delta and run symbols and builds the Huffman tree from their counts.
// encode_one later writes these same symbols, so the tree has a code for each of them.
void avhuff_encoder::deltarle_encoder::rle_and_histo_bitmap(const u8 *bitmap, u32 items_per_row, u32 item_advance, u32 row_count, u32 row_bytes)
{
	// sized once per frame shape and reused
	m_rlebuffer.resize(std::size_t(items_per_row) * row_count);
	u16 *dest = m_rlebuffer.data();
	m_encoder.clear_histogram();
	// Set once for the plane and not for each row: the first item of a row is coded as the
	// difference from the last item of the row above.
	u8 prevdata = 0;
	for (u32 y = 0; y < row_count; y++)
	{
		const u8 *const row = bitmap + std::size_t(y) * row_bytes;
		for (u32 x = 0; x < items_per_row; x++)
		{
			u8 const newdata = row[x * item_advance];
			u8 const delta = u8(newdata - prevdata);
			prevdata = newdata;
			u16 code = delta;
			u32 count = 1;
			if (delta == 0)
			{
				// Counts the current item too, and stops at the row's end, so runs never continue
				// into the next row.
				u32 zeros = 0;
				while ((x + zeros < items_per_row) && (row[(x + zeros) * item_advance] == newdata))
					zeros++;
				// a run to the row's end may stand for more than the row holds
				if ((x + zeros == items_per_row) && (zeros >= 8))
					zeros = 100000;
				code = run_code(zeros);
				if (code != 0)
					count = avhuff_decoder::deltarle_reader::run_length(code);
			}
			*dest++ = code;
			m_encoder.count_symbol(code);
			// The loop adds one itself. After a run stretched to the row's end x lands past
			// items_per_row, which just ends the row.
			x += count - 1;
		}
	}
	// Runs take fewer symbols than items, so the buffer is cut to what was written.
	m_rlebuffer.resize(std::size_t(dest - m_rlebuffer.data()));
	m_encoder.compute_tree_from_histo();
}

// Called once for every item, not for every symbol: a run's symbol is written at its first item
// and the following calls only count down. After 0x108, which stands for 16 items, 15 calls write
// nothing and leave rleptr where it is.
void avhuff_encoder::deltarle_encoder::encode_one(bitstream_out &bitbuf, const u16 *&rleptr)
{
	if (m_rlecount > 0)
	{
		m_rlecount--;
		return;
	}
	u16 const symbol = *rleptr++;
	m_encoder.write_symbol(bitbuf, symbol);
	if (symbol >= 0x100)
		m_rlecount = int(avhuff_decoder::deltarle_reader::run_length(symbol)) - 1;
}


//-------------------------------------------------
//  decoding
//-------------------------------------------------

avhuff_decoder::avhuff_decoder() = default;

// Keeps the caller's pointers and wraps the caller's pixels without copying them, so the buffers
// must stay alive until the decode_data calls that use them are done.
void avhuff_decoder::configure(const avhuff_decompress_config &config)
{
	if (config.video.valid())
		m_config.video.wrap(const_cast<u16 *>(&config.video.pix(0)), config.video.width(), config.video.height(), config.video.rowpixels());
	else
		m_config.video.reset();
	m_config.max_samples = config.max_samples;
	m_config.actual_samples = config.actual_samples;
	std::copy(std::begin(config.audio), std::end(config.audio), std::begin(m_config.audio));
	m_config.max_metadata_length = config.max_metadata_length;
	m_config.actual_metadata_length = config.actual_metadata_length;
	m_config.metadata = config.metadata;
}

// With dest given it rebuilds a raw frame there, and dest must have room for all of it since no
// size is passed. With dest null it writes to the targets set by configure, and skips a part whose
// target is missing.
avhuff_status avhuff_decoder::decode_data(const u8 *source, u32 complength, u8 *dest)
{
	if (complength < 8)
		return AVHUFF_BAD_DATA;
	u32 const metasize = source[0];
	u32 const channels = source[1];
	u32 const samples = be16(&source[2]);
	u32 const width = be16(&source[4]);
	u32 const rawheight = be16(&source[6]);
	u32 const height = rawheight & HEIGHT_MASK;
	// Must precede the reads of the tree size at byte 8 and of the size table, which the first
	// length check does not cover.
	if ((channels > AVHUFF_MAX_CHANNELS) || (complength < COMPRESSED_HEADER_BYTES + 2 * channels))
		return AVHUFF_BAD_DATA;
	u32 const treesize = be16(&source[8]);
	// Adds up every part the header declares before anything is written, so the offsets used below
	// stay inside source. Two FLAC channels of 600 and 620 bytes with 4 bytes of metadata need 10
	// + 4 + 4 + 1220 = 1238.
	u64 total = COMPRESSED_HEADER_BYTES + 2 * channels + metasize + ((treesize != TREE_SIZE_FLAC) ? treesize : 0);
	for (u32 ch = 0; ch < channels; ch++)
		total += be16(&source[COMPRESSED_HEADER_BYTES + 2 * ch]);
	// a frame of audio alone ends exactly at its last channel
	if (total > complength)
		return AVHUFF_BAD_DATA;

	u8 *metastart, *videostart;
	u8 *audiostart[AVHUFF_MAX_CHANNELS] = {};
	u32 videostride, dxor;
	if (dest)
	{
		std::memcpy(dest, "chav", 4);
		dest[4] = u8(metasize);
		dest[5] = u8(channels);
		put_be16(&dest[6], samples);
		put_be16(&dest[8], width);
		put_be16(&dest[10], rawheight);
		metastart = dest + RAW_HEADER_BYTES;
		for (u32 ch = 0; ch < channels; ch++)
			audiostart[ch] = metastart + metasize + 2 * ch * samples;
		videostart = metastart + metasize + 2 * channels * samples;
		videostride = 2 * width;
		dxor = 0;
	}
	else
	{
		metastart = m_config.metadata;
		for (u32 ch = 0; ch < channels; ch++)
			audiostart[ch] = reinterpret_cast<u8 *>(m_config.audio[ch]);
		videostart = m_config.video.valid() ? reinterpret_cast<u8 *>(&m_config.video.pix(0)) : nullptr;
		// Rows of the target may be wider than the frame, so the step comes from the bitmap and
		// not from the coded width.
		videostride = u32(m_config.video.rowpixels()) * 2;
		// Frame data is big-endian while the targets hold host-order 16-bit values. XORing a byte
		// index with 1 swaps the two bytes of a value on a little-endian host; 0 leaves them in
		// place for raw frames.
		dxor = host_little_endian() ? 1 : 0;

		if (m_config.video.valid() && ((u32(m_config.video.width()) < width) || (u32(m_config.video.height()) < height)))
			return AVHUFF_VIDEO_EXCEEDS_TARGET;
		for (u32 ch = 0; ch < channels; ch++)
			if (audiostart[ch] && (m_config.max_samples < samples))
				return AVHUFF_AUDIO_EXCEEDS_TARGET;
		if (metastart && (m_config.max_metadata_length < metasize))
			return AVHUFF_METADATA_EXCEEDS_TARGET;
		// Stored once the targets are known to be large enough but before decoding, so they are
		// also set when the audio or video then turns out to be bad.
		if (m_config.actual_samples)
			*m_config.actual_samples = samples;
		if (m_config.actual_metadata_length)
			*m_config.actual_metadata_length = metasize;
	}

	u32 offset = COMPRESSED_HEADER_BYTES + 2 * channels;
	if (metastart)
		std::memcpy(metastart, source + offset, metasize);
	// Moves on even when the metadata was not wanted, as the audio starts behind it either way.
	offset += metasize;

	if (channels > 0)
	{
		avhuff_status const err = decode_audio(int(channels), int(samples), source + offset, treesize, source + COMPRESSED_HEADER_BYTES, audiostart, dxor);
		if (err != AVHUFF_OK)
			return err;
		if (treesize != TREE_SIZE_FLAC)
			offset += treesize;
		for (u32 ch = 0; ch < channels; ch++)
			offset += be16(&source[COMPRESSED_HEADER_BYTES + 2 * ch]);
	}

	if ((width != 0) && (height != 0) && videostart)
	{
		// The flag byte may be read only if something is left after the audio; a header that
		// declares a picture with no data behind it is refused.
		if ((offset >= complength) || !(source[offset] & VIDEO_LOSSLESS))
			return AVHUFF_BAD_DATA;
		return decode_video(int(width), int(height), source + offset, complength - offset, videostart, videostride, dxor);
	}
	return AVHUFF_OK;
}

// The tree size picks the format: the marker means FLAC, 0 means plain 16-bit deltas, and another
// value means Huffman-coded deltas with one tree for high bytes and one for low bytes. A channel
// with a null dest is passed over by its size. After a failure some samples may already have been
// stored.
avhuff_status avhuff_decoder::decode_audio(int channels, int samples, const u8 *source, u32 treesize, const u8 *sizes, u8 **dest, u32 dxor)
{
	m_samples.resize(std::size_t(samples));
	auto const store = [&] (u8 *out, int index, u16 value)
	{
		out[(2 * index) ^ dxor] = u8(value >> 8);
		out[(2 * index + 1) ^ dxor] = u8(value);
	};

	if (treesize == TREE_SIZE_FLAC)
	{
		for (int ch = 0; ch < channels; ch++)
		{
			u32 const size = be16(&sizes[2 * ch]);
			if (dest[ch])
			{
				if (!m_flac_decoder.reset(AUDIO_RATE_HZ, 1, u32(samples), source, size))
					return AVHUFF_BAD_DATA;
				s16 *const channel = m_samples.data();
				if (!m_flac_decoder.decode(&channel, u32(samples)))
					return AVHUFF_BAD_DATA;
				m_flac_decoder.finish();
				for (int i = 0; i < samples; i++)
					store(dest[ch], i, u16(m_samples[i]));
			}
			source += size;
		}
		return AVHUFF_OK;
	}

	if (treesize != 0)
	{
		bitstream_in bitbuf(source, treesize);
		if (m_audiohi_decoder.import_tree_rle(bitbuf) != HUFF_OK)
			return AVHUFF_BAD_DATA;
		bitbuf.align_to_byte();
		if (m_audiolo_decoder.import_tree_rle(bitbuf) != HUFF_OK)
			return AVHUFF_BAD_DATA;
		// The two trees must fill exactly the bytes the header gave them, because the first
		// channel starts right behind.
		if ((bitbuf.align_to_byte() != treesize) || bitbuf.overflowed())
			return AVHUFF_BAD_DATA;
		source += treesize;
	}

	for (int ch = 0; ch < channels; ch++)
	{
		u32 const size = be16(&sizes[2 * ch]);
		if (dest[ch])
		{
			// Each channel begins its deltas from 0 and sums them modulo 65536: 0xfff0 plus a
			// delta of 0x0020 gives 0x0010.
			u16 prevsample = 0;
			if (treesize == 0)
			{
				if (size < u32(samples) * 2)
					return AVHUFF_BAD_DATA;
				for (int i = 0; i < samples; i++)
				{
					prevsample = u16(prevsample + be16(&source[2 * i]));
					store(dest[ch], i, prevsample);
				}
			}
			else
			{
				bitstream_in bitbuf(source, size);
				for (int i = 0; i < samples; i++)
				{
					u32 const high = m_audiohi_decoder.read_symbol(bitbuf);
					u32 const low = m_audiolo_decoder.read_symbol(bitbuf);
					prevsample = u16(prevsample + ((high << 8) | low));
					store(dest[ch], i, prevsample);
				}
				if (bitbuf.overflowed())
					return AVHUFF_BAD_DATA;
			}
		}
		source += size;
	}
	return AVHUFF_OK;
}

avhuff_status avhuff_decoder::decode_video(int width, int height, const u8 *source, u32 complength, u8 *dest, u32 dstride, u32 dxor)
{
	if (source[0] & VIDEO_LOSSLESS)
		return decode_video_lossless(width, height, source, complength, dest, dstride, dxor);
	return AVHUFF_BAD_DATA;
}

avhuff_status avhuff_decoder::decode_video_lossless(int width, int height, const u8 *source, u32 complength, u8 *dest, u32 dstride, u32 dxor)
{
	bitstream_in bitbuf(source, complength);
	// Steps over the flag byte that decode_data has already tested.
	bitbuf.read_bits(8);
	for (deltarle_reader *plane : { &m_ycontext, &m_cbcontext, &m_crcontext })
	{
		if (plane->decoder().import_tree_rle(bitbuf) != HUFF_OK)
			return AVHUFF_BAD_DATA;
		bitbuf.align_to_byte();
		// Done once a frame and not for each row, since the encoder's deltas run on from one row
		// to the next.
		plane->reset();
	}

	for (int y = 0; y < height; y++)
	{
		u8 *row = dest + std::size_t(y) * dstride;
		for (int x = 0; x < width / 2; x++, row += 4)
		{
			row[0 ^ dxor] = m_ycontext.decode_one(bitbuf);
			row[1 ^ dxor] = m_cbcontext.decode_one(bitbuf);
			row[2 ^ dxor] = m_ycontext.decode_one(bitbuf);
			row[3 ^ dxor] = m_crcontext.decode_one(bitbuf);
		}
		// Drops what is left of a run that reached past the row. If the last 12 items repeat, the
		// encoder wrote the 2048 code, and the other 2036 must not spill into the next row.
		m_ycontext.flush_rle();
		m_cbcontext.flush_rle();
		m_crcontext.flush_rle();
	}
	// The symbols must use up the data to its last byte; leftover bytes count as damage just like
	// running out. This is known only at the end, when the picture has already been written.
	if (bitbuf.overflowed() || (bitbuf.align_to_byte() != complength))
		return AVHUFF_BAD_DATA;
	return AVHUFF_OK;
}
