// The A/V Huffman codec of laserdisc images: one frame per hunk of a few
// metadata bytes, up to 16 channels of 16-bit audio (FLAC) and lossless YUY
// video coded per plane as byte deltas and run codes under one Huffman tree
// per plane. The raw frame a hunk holds ("chav" header, big-endian fields)
// and the compressed frame both ways.
#ifndef VEXO_LIB_UTIL_AVHUFF_H
#define VEXO_LIB_UTIL_AVHUFF_H

#include "bitmap.h"
#include "chd.h"
#include "flac.h"
#include "huffman.h"

#include "coretypes.h"

#include <vector>

enum avhuff_status
{
	AVHUFF_OK = 0,
	AVHUFF_BAD_DATA = 1,
	AVHUFF_VIDEO_EXCEEDS_TARGET = 2,
	AVHUFF_AUDIO_EXCEEDS_TARGET = 3,
	AVHUFF_METADATA_EXCEEDS_TARGET = 4,
	AVHUFF_ENCODE_FAILED = 6
};

constexpr u32 AVHUFF_MAX_CHANNELS = 16;
// the configuration parameter of the codec's decompressor
constexpr int AVHU_CONFIGURE_DECODER = 1;

struct avhuff_decompress_config
{
	// no pixels: no video wanted
	bitmap_yuy16 video;
	u32 max_samples = 0;
	u32 *actual_samples = nullptr;
	// null for a channel not wanted
	s16 *audio[AVHUFF_MAX_CHANNELS] = {};
	u32 max_metadata_length = 0;
	u32 *actual_metadata_length = nullptr;
	u8 *metadata = nullptr;
};

class avhuff_encoder
{
public:
	avhuff_encoder();

	// into at most destlength bytes
	avhuff_status encode_data(const u8 *source, u8 *dest, u32 destlength, u32 &complength);
	// 0 for a buffer that is no raw frame
	static u32 raw_data_size(const u8 *data);
	static avhuff_status assemble_data(std::vector<u8> &buffer, const bitmap_yuy16 &bitmap, u8 channels, u32 numsamples, const s16 *const *samples, const u8 *metadata = nullptr, u32 metadatasize = 0);

	// the symbols of one plane: byte deltas 0-255, then run codes
	class deltarle_encoder
	{
	public:
		static constexpr u32 CODES = 256 + 16;

		void rle_and_histo_bitmap(const u8 *bitmap, u32 items_per_row, u32 item_advance, u32 row_count, u32 row_bytes);
		void flush_rle() { m_rlecount = 0; }
		void encode_one(bitstream_out &bitbuf, const u16 *&rleptr);
		huffman_encode_context<CODES, 16> &encoder() { return m_encoder; }
		const std::vector<u16> &symbols() const { return m_rlebuffer; }

	private:
		int m_rlecount = 0;
		huffman_encode_context<CODES, 16> m_encoder;
		std::vector<u16> m_rlebuffer;
	};

private:
	avhuff_status encode_audio(const u8 *source, int channels, int samples, u8 *dest, u8 *sizes, u32 destroom, u32 &complength);
	avhuff_status encode_video(const u8 *source, int width, int height, u8 *dest, u32 destroom, u32 &complength);
	avhuff_status encode_video_lossless(const u8 *source, int width, int height, u8 *dest, u32 destroom, u32 &complength);

	deltarle_encoder m_ycontext;
	deltarle_encoder m_cbcontext;
	deltarle_encoder m_crcontext;
	flac_encoder m_flac_encoder;
	std::vector<s16> m_samples;
};

class avhuff_decoder
{
public:
	avhuff_decoder();

	void configure(const avhuff_decompress_config &config);
	// with a destination, the raw frame; without, into the configured buffers
	avhuff_status decode_data(const u8 *source, u32 complength, u8 *dest);

	class deltarle_reader
	{
	public:
		void reset() { m_prevdata = 0; m_rlecount = 0; }
		void flush_rle() { m_rlecount = 0; }
		u8 decode_one(bitstream_in &bitbuf)
		{
			if (m_rlecount != 0)
			{
				m_rlecount--;
				return m_prevdata;
			}
			u32 const symbol = m_decoder.read_symbol(bitbuf);
			if (symbol < 0x100)
				return m_prevdata += u8(symbol);
			m_rlecount = int(run_length(symbol)) - 1;
			return m_prevdata;
		}
		huffman_decode_context<avhuff_encoder::deltarle_encoder::CODES, 16> &decoder() { return m_decoder; }

		// the repeats a run code stands for
		static u32 run_length(u32 symbol) { return (symbol < 0x108) ? 8 + (symbol - 0x100) : (16U << (symbol - 0x108)); }

	private:
		huffman_decode_context<avhuff_encoder::deltarle_encoder::CODES, 16> m_decoder;
		u8 m_prevdata = 0;
		int m_rlecount = 0;
	};

private:
	avhuff_status decode_audio(int channels, int samples, const u8 *source, u32 treesize, const u8 *sizes, u8 **dest, u32 dxor);
	avhuff_status decode_video(int width, int height, const u8 *source, u32 complength, u8 *dest, u32 dstride, u32 dxor);
	avhuff_status decode_video_lossless(int width, int height, const u8 *source, u32 complength, u8 *dest, u32 dstride, u32 dxor);

	avhuff_decompress_config m_config;
	deltarle_reader m_ycontext;
	deltarle_reader m_cbcontext;
	deltarle_reader m_crcontext;
	huffman_8bit_decoder m_audiohi_decoder;
	huffman_8bit_decoder m_audiolo_decoder;
	flac_decoder m_flac_decoder;
	std::vector<s16> m_samples;
};

#endif // VEXO_LIB_UTIL_AVHUFF_H
