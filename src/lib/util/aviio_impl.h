// The inside of avi_file, shared by the container writer (aviio.cpp), the
// reader (aviread.cpp) and the frame formats (avifmt.cpp). Not for callers.
#ifndef VEXO_LIB_UTIL_AVIIO_IMPL_H
#define VEXO_LIB_UTIL_AVIIO_IMPL_H

#include "aviio.h"

#include "osdfile.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace util::avi {

using error = avi_file::error;

// A FOURCC is its four characters in file order, read as a little-endian u32.
constexpr u32 make_fourcc(const char (&text)[5])
{
	return u32(u8(text[0])) | (u32(u8(text[1])) << 8) | (u32(u8(text[2])) << 16) | (u32(u8(text[3])) << 24);
}

constexpr u32 CHUNKTYPE_RIFF = make_fourcc("RIFF");
constexpr u32 CHUNKTYPE_LIST = make_fourcc("LIST");
constexpr u32 CHUNKTYPE_JUNK = make_fourcc("JUNK");
constexpr u32 CHUNKTYPE_AVIH = make_fourcc("avih");
constexpr u32 CHUNKTYPE_STRH = make_fourcc("strh");
constexpr u32 CHUNKTYPE_STRF = make_fourcc("strf");
constexpr u32 CHUNKTYPE_IDX1 = make_fourcc("idx1");
constexpr u32 CHUNKTYPE_INDX = make_fourcc("indx");

constexpr u32 LISTTYPE_AVI = make_fourcc("AVI ");
constexpr u32 LISTTYPE_AVIX = make_fourcc("AVIX");
constexpr u32 LISTTYPE_HDRL = make_fourcc("hdrl");
constexpr u32 LISTTYPE_STRL = make_fourcc("strl");
constexpr u32 LISTTYPE_MOVI = make_fourcc("movi");

constexpr u32 STREAMTYPE_VIDS = make_fourcc("vids");
constexpr u32 STREAMTYPE_AUDS = make_fourcc("auds");

constexpr u32 HANDLER_DIB = make_fourcc("DIB ");
constexpr u32 HANDLER_HFYU = make_fourcc("hfyu");

constexpr u32 FORMAT_UNCOMPRESSED = 0;
constexpr u32 FORMAT_DIB = make_fourcc("DIB ");
constexpr u32 FORMAT_RGB = make_fourcc("RGB ");
constexpr u32 FORMAT_RAW = make_fourcc("RAW ");
constexpr u32 FORMAT_I420 = make_fourcc("I420");
constexpr u32 FORMAT_UYVY = make_fourcc("UYVY");
constexpr u32 FORMAT_VYUY = make_fourcc("VYUY");
constexpr u32 FORMAT_YUY2 = make_fourcc("YUY2");
constexpr u32 FORMAT_HFYU = make_fourcc("HFYU");

constexpr unsigned MAX_STREAMS = 100;   // stream numbers are two decimal digits
constexpr unsigned MAX_CHUNK_DEPTH = 8;
constexpr u64 DEFAULT_RIFF_LIMIT = 0x7ffffbff;

inline u16 get_u16(const u8 *p) { return u16(p[0] | (p[1] << 8)); }
inline u32 get_u32(const u8 *p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
inline u64 get_u64(const u8 *p) { return u64(get_u32(p)) | (u64(get_u32(p + 4)) << 32); }

inline void put_u16(u8 *p, u32 value)
{
	p[0] = u8(value);
	p[1] = u8(value >> 8);
}
inline void put_u32(u8 *p, u32 value)
{
	put_u16(p, value);
	put_u16(p + 2, value >> 16);
}
inline void put_u64(u8 *p, u64 value)
{
	put_u32(p, u32(value));
	put_u32(p + 4, u32(value >> 32));
}

// A chunk as found in the file: offset of its header, the header's size
// field (data bytes, the list type included for lists), its type and, for
// 'RIFF' and 'LIST', the list type. end bounds the walk of its children: its
// own end, but never past its parent's.
struct avi_chunk
{
	u64 offset = 0;
	u64 size = 0;
	u32 type = 0;
	u32 listtype = 0;
	u64 end = 0;
};

// One index entry: the chunk header's position and the data size + 8.
struct avi_chunk_list
{
	u64 offset = 0;
	u32 length = 0;
};

// Huffman tables of one plane. Codes of up to 16 bits resolve in the base
// lookup: (symbol << 8) | length. A 16-bit prefix shared by longer codes has
// ((block + 1) << 8) there, with length 0; its block in the extra lookup is
// indexed by the top block_bits of the 16 bits after the prefix, holding
// (symbol << 8) | (length - 16). An entry of 0 is a prefix no code covers.
struct huffyuv_table
{
	std::array<u8, 256> bitlength{};
	std::array<u32, 256> code{};        // left-aligned in 32 bits
	std::array<u16, 65536> baselookup{};
	std::vector<u16> extralookup;
	std::vector<u32> block_offset;
	std::vector<u8> block_bits;
};

struct huffyuv_data
{
	u8 predictor = 0;
	std::array<huffyuv_table, 3> table;     // luma, Cb, Cr
};

struct avi_stream
{
	u32 type = 0;
	u32 format = 0;
	u32 rate = 0;
	u32 scale = 0;
	u32 samples = 0;
	std::vector<avi_chunk_list> chunks;

	u32 width = 0;
	u32 height = 0;
	u32 depth = 0;
	bool top_down = false;              // uncompressed RGB stored top row first
	std::unique_ptr<huffyuv_data> huffyuv;

	u16 channels = 0;
	u16 samplebits = 0;
	u32 samplerate = 0;

	u64 strh_offset = 0;
	u64 indx_offset = 0;

	// reading: whether the chunk list came from an 'indx', and the first
	// sample frame of each sound chunk (one more entry than chunks)
	bool indexed = false;
	std::vector<u64> chunk_first_sample;

	bool is_video() const { return type == STREAMTYPE_VIDS; }
	bool is_audio() const { return type == STREAMTYPE_AUDS; }
	u32 bytes_per_sample_frame() const { return u32(channels) * (samplebits / 8); }
};

// Two ASCII digits of the stream number followed by the kind of data.
u32 chunk_id(unsigned streamnum, const avi_stream &stream);
u32 index_chunk_id(unsigned streamnum);

// Frame conversions (avifmt.cpp). Destination buffers are resized as needed;
// allocation failures throw std::bad_alloc for the caller to turn into 3.
error rgb32_to_chunk(const bitmap_rgb32 &bitmap, const avi_stream &stream, std::vector<u8> &dest);
error yuy16_to_chunk(const bitmap_yuy16 &bitmap, const avi_stream &stream, std::vector<u8> &dest);
error chunk_to_yuy16(const u8 *data, u32 size, const avi_stream &stream, bitmap_yuy16 &bitmap);
u64 argb32_frame_bytes(const avi_stream &stream);
error chunk_to_argb32(const u8 *data, u32 size, const avi_stream &stream, bitmap_argb32 &bitmap);
error parse_huffyuv_headers(const u8 *strf, u32 size, std::unique_ptr<huffyuv_data> &out);
error decode_huffyuv(const huffyuv_data &huffyuv, const u8 *data, u32 size, const avi_stream &stream, bitmap_yuy16 &bitmap);

class avi_file_impl : public avi_file
{
public:
	// for reading the whole of file, or for writing a new movie
	avi_file_impl(osd_file::ptr &&file, u64 length);
	avi_file_impl(osd_file::ptr &&file, const movie_info &info);
	~avi_file_impl() override;

	void printf_chunks() override;
	const movie_info &get_movie_info() const override { return m_info; }
	u32 first_sample_in_frame(u32 framenum) const override;

	error read_uncompressed_video_frame(u32 framenum, bitmap_argb32 &bitmap) override;
	error read_video_frame(u32 framenum, bitmap_yuy16 &bitmap) override;
	error read_sound_samples(int channel, u32 firstsample, u32 numsamples, s16 *output) override;

	error append_video_frame(bitmap_yuy16 &bitmap) override;
	error append_video_frame(bitmap_rgb32 &bitmap) override;
	error append_sound_samples(int channel, const s16 *samples, u32 numsamples, u32 sampleskip) override;

	error finish() override;

	error read_movie_data();
	error write_initial_headers();

	// Closes the file without finishing it (after a failed create).
	// a file the writer made goes; one that was there is left as it is
	void abandon()
	{
		if (m_file)
			(void)m_file->remove_if_created();
		m_file.reset();
	}

private:
	enum class mode { READ = 1, WRITE = 2 };

	struct open_chunk
	{
		u64 offset;
		u32 size;
		u32 type;
	};

	// reading (aviread.cpp)
	u64 chunk_end(const avi_chunk &parent) const;
	error get_first_chunk(const avi_chunk &parent, avi_chunk &newchunk);
	error get_next_chunk(const avi_chunk &parent, avi_chunk &chunk);
	error get_next_chunk_internal(const avi_chunk &parent, avi_chunk &newchunk, u64 offset);
	error find_first_chunk(u32 type, const avi_chunk &parent, avi_chunk &chunk);
	error find_next_chunk(u32 type, const avi_chunk &parent, avi_chunk &chunk);
	error find_first_list(u32 listtype, const avi_chunk &parent, avi_chunk &chunk);
	error find_next_list(u32 listtype, const avi_chunk &parent, avi_chunk &chunk);
	error read_chunk_data(const avi_chunk &chunk, std::vector<u8> &buffer);
	error read_bytes(u64 offset, u32 length, void *dest);
	error parse_strl(const avi_chunk &strl, avi_stream &stream);
	error parse_indx_chunk(avi_stream &stream, const avi_chunk &indx, bool top_level);
	error parse_idx1_chunk(u64 baseoffset, const avi_chunk &idx1);
	error extract_movie_info();
	void build_sample_sums();
	error fetch_chunk(const avi_stream &stream, unsigned streamnum, u32 index, const u8 *&data, u32 &size);
	void print_chunks(const avi_chunk &parent, int indent);
	avi_stream *first_video_stream(unsigned *streamnum = nullptr);
	avi_stream *audio_stream_for_channel(int channel, int &offset, unsigned *streamnum = nullptr);

	// writing (aviio.cpp)
	error write_at(u64 offset, const void *data, u32 length);
	error chunk_open(u32 type, u32 listtype, u32 size);
	error chunk_close();
	error chunk_write(u32 type, const void *data, u32 size, bool may_split = false);
	error chunk_rewrite(u64 offset, u32 type, const void *data, u32 size);
	error chunk_zero(u64 offset, u32 type, u32 size);
	error ensure_zeros(u32 size);
	error start_new_riff();
	error write_avih_chunk(bool initial);
	error write_strh_chunk(avi_stream &stream, bool initial);
	error write_strf_chunk(const avi_stream &stream);
	error write_indx_chunk(avi_stream &stream, unsigned streamnum, bool initial);
	error write_idx1_chunk();
	error add_video_chunk(u32 size);
	error soundbuf_write_chunk(u32 framenum);
	error soundbuf_flush(bool only_flush_full);
	error finish_writing();
	avi_stream *sound_stream_for_writing();

	osd_file::ptr m_file;
	mode m_mode;
	movie_info m_info{};
	std::vector<u8> m_tempbuffer;
	std::vector<avi_stream> m_streams;
	avi_chunk m_rootchunk;

	u64 m_writeoffs = 0;
	u64 m_riffbase = 0;
	std::array<open_chunk, MAX_CHUNK_DEPTH> m_chunkstack{};
	unsigned m_chunksp = 0;
	u64 m_saved_movi_offset = 0;
	u64 m_saved_avih_offset = 0;
	u64 m_lastchunk_offset = 0;         // header position of the last chunk_write

	std::vector<s16> m_soundbuf;
	u32 m_soundbuf_samples = 0;
	std::array<s32, 2> m_soundbuf_chansamples{};
	u32 m_soundbuf_chunks = 0;
	u32 m_soundbuf_frames = 0;
	std::vector<u8> m_zeros;            // placeholder content for sound chunks
};

} // namespace util::avi

#endif // VEXO_LIB_UTIL_AVIIO_IMPL_H
