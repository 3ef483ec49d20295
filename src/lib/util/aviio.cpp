// AVI writing: the RIFF container with its legacy and two-level indexes, and
// sound buffered ahead of the video.
#include "aviio_impl.h"

#include "corefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace util::detail {

namespace {

std::atomic<u64> s_avi_riff_limit{ util::avi::DEFAULT_RIFF_LIMIT };

} // anonymous namespace

// Relaxed ordering is enough because the limit guards no other data. chunk_write() reads it again
// for each chunk that may split, so a change also applies to a movie already being written.
void set_avi_riff_limit(u64 limit) noexcept
{
	s_avi_riff_limit.store(limit, std::memory_order_relaxed);
}

u64 avi_riff_limit() noexcept
{
	return s_avi_riff_limit.load(std::memory_order_relaxed);
}

} // namespace util::detail


namespace util::avi {

namespace {

constexpr u32 AVIH_SIZE = 56;
constexpr u32 STRH_SIZE = 56;
constexpr u32 STRF_VIDEO_SIZE = 40;
constexpr u32 STRF_AUDIO_SIZE = 16;
constexpr u32 INDX_ENTRIES = 256;
// Every stream header reserves this many bytes, 24 + 256 * 16 = 4120, so that the super index can
// later be written in place without moving what follows.
constexpr u32 INDX_SIZE = 24 + INDX_ENTRIES * 16;

constexpr u32 AVIF_HASINDEX = 0x10;
constexpr u32 AVIF_ISINTERLEAVED = 0x100;
constexpr u32 AVIIF_KEYFRAME = 0x10;

bool is_list(u32 type)
{
	return (type == CHUNKTYPE_RIFF) || (type == CHUNKTYPE_LIST);
}

// ceil(a * b / c) without overflowing the product
u64 ceil_muldiv(u64 a, u64 b, u64 c)
{
	// The 128-bit product cannot overflow for 64-bit factors. Adding c - 1 before the division
	// rounds up. c must not be 0, which check_movie_info() ensures by refusing a video rate of 0.
	const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
	return u64((product + c - 1) / c);
}

// The list grows by at least 1000 entries, or by half its size once that is more: a full list of
// 4000 gets room for 6000. Running out of memory becomes an error code here, so no exception
// leaves the frame and sound calls.
template <typename T>
error grow_and_append(std::vector<T> &list, const T &item)
{
	try
	{
		if (list.size() == list.capacity())
			list.reserve(list.size() + std::max<std::size_t>(1000, list.size() / 2));
		list.push_back(item);
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
	return error::NONE;
}

} // anonymous namespace


// The first character goes into the lowest byte, so that the little-endian field reads in order in
// the file. Stream 0 gives "00db" for uncompressed RGB and "00dc" for the YUV formats; stream 1
// with sound gives "01wb".
u32 chunk_id(unsigned streamnum, const avi_stream &stream)
{
	const char tens = char('0' + (streamnum / 10) % 10);
	const char units = char('0' + streamnum % 10);
	const char *suffix = "dc";
	if (stream.is_audio())
		suffix = "wb";
	else if (stream.format == FORMAT_UNCOMPRESSED)
		suffix = "db";
	return u32(u8(tens)) | (u32(u8(units)) << 8) | (u32(u8(suffix[0])) << 16) | (u32(u8(suffix[1])) << 24);
}


// Here the stream number follows the letters, "ix00" or "ix01", the reverse of the order in
// chunk_id().
u32 index_chunk_id(unsigned streamnum)
{
	const char tens = char('0' + (streamnum / 10) % 10);
	const char units = char('0' + streamnum % 10);
	return u32('i') | (u32('x') << 8) | (u32(u8(tens)) << 16) | (u32(u8(units)) << 24);
}


avi_file_impl::avi_file_impl(osd_file::ptr &&file, const movie_info &info) :
	m_file(std::move(file)),
	m_mode(mode::WRITE),
	m_info(info)
{
	// The counts restart at zero whatever the caller passed in, since they grow with the frames
	// and sound really written.
	m_info.video_frames = 0;
	m_info.audio_samples = 0;
}


avi_file_impl::~avi_file_impl()
{
	// closing is the only way to finish a movie, and a destructor has nobody to tell of a failure
	if ((m_mode == mode::WRITE) && m_file)
		(void)finish_writing();
}


u32 avi_file_impl::first_sample_in_frame(u32 framenum) const
{
	if (m_info.video_rate == 0)
		return 0;
	// The division rounds up to the first whole sample at or after the start of the frame. With
	// 48000 Hz and a rate of 30000 over a scale of 1001, frame 1 starts at 1601.6 and the result
	// is 1602.
	const u64 samples = u64(m_info.audio_sample_rate) * m_info.video_scale * framenum;
	return u32((samples + m_info.video_rate - 1) / m_info.video_rate);
}


//-------------------------------------------------
//  chunk writing
//-------------------------------------------------

// A short write is carried on from where it stopped, so that a full disk
// or a size limit fails with the host's reason in errno.
error avi_file_impl::write_at(u64 offset, const void *data, u32 length)
{
	const u8 *bytes = static_cast<const u8 *>(data);
	while (length)
	{
		u32 actual = 0;
		// A successful write that moved no bytes counts as a failure, or the loop would never end.
		// A count above the request is refused too, as the unsigned length would wrap below zero.
		const osd_file::error err = m_file->write(bytes, offset, length, actual);
		if ((err != osd_file::error::NONE) || (actual == 0) || (actual > length))
			return error::WRITE_ERROR;
		bytes += actual;
		offset += actual;
		length -= actual;
	}
	return error::NONE;
}


// The size is only a first value: chunk_close() corrects it from the bytes really written, so
// lists are opened with 0. The chunk goes on the stack only after its header is written, so a
// failed open leaves the stack and the write offset as they were.
error avi_file_impl::chunk_open(u32 type, u32 listtype, u32 size)
{
	if (m_chunksp >= MAX_CHUNK_DEPTH)
		return error::STACK_TOO_DEEP;

	u8 header[12];
	put_u32(header, type);
	put_u32(header + 4, size);
	put_u32(header + 8, listtype);
	// Lists carry their list type as a third word; for other chunks the last four bytes of the
	// header buffer stay unwritten.
	const u32 length = is_list(type) ? 12 : 8;
	const error err = write_at(m_writeoffs, header, length);
	if (err != error::NONE)
		return err;

	m_chunkstack[m_chunksp++] = open_chunk{ m_writeoffs, size, type };
	m_writeoffs += length;
	return error::NONE;
}


error avi_file_impl::chunk_close()
{
	if (m_chunksp == 0)
		return error::STACK_TOO_DEEP;
	const open_chunk &chunk = m_chunkstack[--m_chunksp];

	// The size starts after the type and size words, so a list counts its own type word. A list
	// opened at 100 with 20 bytes of content ends at 132 and gets 132 - 108 = 24.
	const u64 size = m_writeoffs - (chunk.offset + 8);
	if (size > std::numeric_limits<u32>::max())
		return error::INVALID_DATA;
	if (size != chunk.size)
	{
		u8 field[4];
		put_u32(field, u32(size));
		const error err = write_at(chunk.offset + 4, field, sizeof(field));
		if (err != error::NONE)
			return err;
	}
	// Chunks start on even offsets. The pad byte is skipped, not written, and it is left out of
	// this chunk's size but counted in that of the enclosing list.
	m_writeoffs += size & 1;
	return error::NONE;
}


// Only data chunks inside 'movi' may start a new RIFF: headers are rewritten
// below the current RIFF, and 'idx1' and the closing indexes belong where
// they are written.
error avi_file_impl::chunk_write(u32 type, const void *data, u32 size, bool may_split)
{
	if (may_split && (m_riffbase <= m_writeoffs))
	{
		u64 reserve = 0;
		if (m_riffbase == 0)
		{
			// The first RIFF must still have room for its 'idx1': an 8-byte header and 16 bytes
			// for each chunk listed so far, so 1000 chunks reserve 16008 bytes. Later RIFFs have
			// no such index and reserve nothing.
			reserve = 8;
			for (const avi_stream &stream : m_streams)
				reserve += 16 * u64(stream.chunks.size());
		}
		if (reserve + size + (m_writeoffs - m_riffbase) > util::detail::avi_riff_limit())
		{
			const error err = start_new_riff();
			if (err != error::NONE)
				return err;
		}
	}

	// Taken after a possible split, so that it is the place of this chunk's header in the new
	// RIFF. Callers copy it into their chunk lists.
	m_lastchunk_offset = m_writeoffs;
	error err = chunk_open(type, 0, size);
	if (err != error::NONE)
		return err;
	if (size != 0)
	{
		err = write_at(m_writeoffs, data, size);
		if (err != error::NONE)
			return err;
	}
	m_writeoffs += size;
	return chunk_close();
}


// Overwrites a chunk in place and leaves the write offset and the chunk stack alone. The size must
// be the one the chunk was first written with, or the chunks behind it are damaged or lost to a
// reader; the type may change.
error avi_file_impl::chunk_rewrite(u64 offset, u32 type, const void *data, u32 size)
{
	u8 header[8];
	put_u32(header, type);
	put_u32(header + 4, size);
	error err = write_at(offset, header, sizeof(header));
	if ((err == error::NONE) && (size != 0))
		err = write_at(offset + 8, data, size);
	return err;
}


// The buffer only grows and is only read from afterwards, so its contents remain zero and one
// allocation serves every placeholder.
error avi_file_impl::ensure_zeros(u32 size)
{
	try
	{
		if (m_zeros.size() < size)
			m_zeros.resize(size);
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
	return error::NONE;
}


error avi_file_impl::chunk_zero(u64 offset, u32 type, u32 size)
{
	const error err = ensure_zeros(size);
	if (err != error::NONE)
		return err;
	return chunk_rewrite(offset, type, m_zeros.data(), size);
}


// Expects exactly two open chunks, the RIFF and its 'movi' list. The order matters: 'idx1' follows
// the closed 'movi' but must lie inside the first RIFF, so it comes before the second close.
error avi_file_impl::start_new_riff()
{
	error err = chunk_close();
	if ((err == error::NONE) && (m_riffbase == 0))
		err = write_idx1_chunk();
	if (err == error::NONE)
		err = chunk_close();
	if (err != error::NONE)
		return err;

	// From here on a nonzero base also tells the other methods that the movie spans several RIFFs,
	// which turns off 'idx1' and turns on the two-level indexes.
	m_riffbase = m_writeoffs;
	err = chunk_open(CHUNKTYPE_RIFF, LISTTYPE_AVIX, 0);
	if (err != error::NONE)
		return err;
	m_saved_movi_offset = m_writeoffs;
	return chunk_open(CHUNKTYPE_LIST, LISTTYPE_MOVI, 0);
}


//-------------------------------------------------
//  header chunks
//-------------------------------------------------

error avi_file_impl::write_avih_chunk(bool initial)
{
	// Called first with a frame count of 0 while the headers are laid out, and again at the end to
	// rewrite the same bytes with the final count.
	const avi_stream &video = m_streams[0];
	u8 data[AVIH_SIZE] = { };
	// Microseconds per frame, rounded down: a scale of 1001 and a rate of 30000 give 33366. The
	// rate is nonzero because check_movie_info() refuses 0.
	put_u32(data + 0, u32(u64(video.scale) * 1000000 / video.rate));
	put_u32(data + 12, AVIF_HASINDEX | AVIF_ISINTERLEAVED);
	put_u32(data + 16, video.samples);
	put_u32(data + 24, u32(m_streams.size()));
	put_u32(data + 32, video.width);
	put_u32(data + 36, video.height);

	if (!initial)
		return chunk_rewrite(m_saved_avih_offset, CHUNKTYPE_AVIH, data, sizeof(data));
	m_saved_avih_offset = m_writeoffs;
	return chunk_write(CHUNKTYPE_AVIH, data, sizeof(data));
}


error avi_file_impl::write_strh_chunk(avi_stream &stream, bool initial)
{
	u8 data[STRH_SIZE] = { };
	put_u32(data + 0, stream.type);
	put_u32(data + 20, stream.scale);
	put_u32(data + 24, stream.rate);
	put_u32(data + 32, stream.samples);
	put_u32(data + 40, 10000);
	if (stream.is_video())
	{
		put_u32(data + 4, stream.huffyuv ? HANDLER_HFYU : HANDLER_DIB);
		// Four bytes per pixel is more than a frame takes in the formats written here, which use
		// three for RGB and two for YUV.
		put_u32(data + 36, stream.width * stream.height * 4);
		put_u16(data + 52, stream.width);
		put_u16(data + 54, stream.height);
	}
	else
	{
		// The suggested buffer is one second of sound; the field after it is the size of one
		// sample of all channels together, 4 bytes for 16-bit stereo.
		put_u32(data + 36, (stream.samplebits / 8) * stream.channels * stream.samplerate);
		put_u32(data + 44, (stream.samplebits / 8) * stream.channels);
	}

	// The offset noted at the first call is what lets finish_writing() put the final sample count
	// into the same header.
	if (!initial)
		return chunk_rewrite(stream.strh_offset, CHUNKTYPE_STRH, data, sizeof(data));
	stream.strh_offset = m_writeoffs;
	return chunk_write(CHUNKTYPE_STRH, data, sizeof(data));
}


error avi_file_impl::write_strf_chunk(const avi_stream &stream)
{
	if (stream.is_video())
	{
		u8 data[STRF_VIDEO_SIZE] = { };
		put_u32(data + 0, STRF_VIDEO_SIZE);
		put_u32(data + 4, stream.width);
		// A positive height declares RGB rows as bottom-up, which is the order rgb32_to_chunk()
		// stores them in.
		put_u32(data + 8, stream.height);
		put_u16(data + 12, 1);
		put_u16(data + 14, stream.depth);
		put_u32(data + 16, stream.format);
		put_u32(data + 20, u32(u64(stream.width) * stream.height * stream.depth / 8));
		return chunk_write(CHUNKTYPE_STRF, data, sizeof(data));
	}

	// Bytes for one sample of every channel. For 16-bit stereo at 48000 Hz this is 4, which makes
	// the byte rate below 192000.
	const u32 align = stream.channels * (stream.samplebits / 8);
	u8 data[STRF_AUDIO_SIZE] = { };
	put_u16(data + 0, 1);
	put_u16(data + 2, stream.channels);
	put_u32(data + 4, stream.samplerate);
	put_u32(data + 8, stream.samplerate * align);
	put_u16(data + 12, align);
	put_u16(data + 14, stream.samplebits);
	return chunk_write(CHUNKTYPE_STRF, data, sizeof(data));
}


// The index slot starts as zeros under "JUNK". When the recording spans more
// than one RIFF, closing writes one standard index per 4 GiB window holding
// chunks of the stream and turns the slot into the super index over them.
error avi_file_impl::write_indx_chunk(avi_stream &stream, unsigned streamnum, bool initial)
{
	if (initial)
	{
		stream.indx_offset = m_writeoffs;
		const error err = ensure_zeros(INDX_SIZE);
		if (err != error::NONE)
			return err;
		return chunk_write(CHUNKTYPE_JUNK, m_zeros.data(), INDX_SIZE);
	}
	// A movie within a single RIFF is fully described by 'idx1', so the slot keeps its "JUNK" type
	// and readers pass over it.
	if (m_riffbase == 0)
		return error::NONE;

	std::vector<u8> super;
	std::vector<u8> standard;
	try
	{
		super.assign(INDX_SIZE, 0);
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
	const u32 id = chunk_id(streamnum, stream);
	// Super index entries are four 32-bit words, the 16 bytes each that INDX_ENTRIES is multiplied
	// by. Standard index entries below are two words.
	put_u16(&super[0], 4);
	put_u32(&super[8], id);

	// A chunk goes into the window of its data, where the 32-bit offset of
	// the standard index points.
	u32 entries = 0;
	// The chunk list is in file order, so one position moving forward serves all windows and each
	// chunk is visited once.
	std::size_t next = 0;
	// The end offset grows while index chunks are appended inside the loop. This can add a window
	// at the end, but no listed chunk lies there, so it is skipped.
	for (u64 window = 0; (window << 32) < m_writeoffs; window++)
	{
		const std::size_t first = next;
		// The data decides, not the header. A chunk with its header at 0xFFFFFFFC has its data at
		// 0x100000004, so it belongs to window 1 and its entry holds the offset 4.
		while ((next < stream.chunks.size()) && (((stream.chunks[next].offset + 8) >> 32) == window))
			next++;
		const std::size_t count = next - first;
		if (count == 0)
			continue;
		// The slot in the header is of fixed size, so a stream with chunks in more than 256
		// windows cannot be indexed and the step fails.
		if (entries >= INDX_ENTRIES)
			return error::WRITE_ERROR;

		const u64 size = 24 + 8 * u64(count);
		if (size > std::numeric_limits<u32>::max() - 8)
			return error::INVALID_DATA;
		try
		{
			standard.assign(std::size_t(size), 0);
		}
		catch (const std::bad_alloc &)
		{
			return error::NO_MEMORY;
		}
		put_u16(&standard[0], 2);
		standard[3] = 1;
		put_u32(&standard[4], u32(count));
		put_u32(&standard[8], id);
		put_u64(&standard[12], window << 32);
		u64 databytes = 0;
		for (std::size_t i = 0; i < count; i++)
		{
			const avi_chunk_list &chunk = stream.chunks[first + i];
			put_u32(&standard[24 + 8 * i], u32(chunk.offset + 8));
			// Listed lengths include the 8-byte chunk header, while the index wants the data
			// alone.
			put_u32(&standard[24 + 8 * i + 4], chunk.length - 8);
			databytes += chunk.length - 8;
		}

		const u64 ixoffset = m_writeoffs;
		const error err = chunk_write(index_chunk_id(streamnum), standard.data(), u32(size));
		if (err != error::NONE)
			return err;

		u8 *const entry = &super[24 + 16 * entries];
		put_u64(entry, ixoffset);
		put_u32(entry + 8, u32(size + 8));
		// The last word is the duration covered: frames for video, samples per channel for sound.
		// 7680 bytes of 16-bit stereo count as 1920. The lower bound of 1 keeps the divisor from
		// being 0.
		if (stream.is_video())
			put_u32(entry + 12, u32(count));
		else
			put_u32(entry + 12, u32(databytes / std::max<u32>(stream.bytes_per_sample_frame(), 1)));
		entries++;
	}
	if (entries == 0)
		return error::NONE;

	put_u32(&super[4], entries);
	// Same offset and size as the placeholder, so only the type and contents change and the slot
	// now reads as an index.
	return chunk_rewrite(stream.indx_offset, CHUNKTYPE_INDX, super.data(), INDX_SIZE);
}


// One entry per data chunk of the first RIFF in file order, the two stream
// lists merged by offset.
error avi_file_impl::write_idx1_chunk()
{
	// Stands in for the sound list of a silent movie, so that the merge below needs no special
	// case.
	const std::vector<avi_chunk_list> empty;
	const std::vector<avi_chunk_list> &video = m_streams[0].chunks;
	const std::vector<avi_chunk_list> &audio = (m_streams.size() > 1) ? m_streams[1].chunks : empty;
	const u64 total = u64(video.size()) + audio.size();
	if (16 * total > std::numeric_limits<u32>::max())
		return error::INVALID_DATA;

	std::vector<u8> data;
	try
	{
		data.resize(std::size_t(16 * total));
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}

	// Offsets count from the list type word of 'movi', 8 bytes into its list header. The first
	// chunk follows the 12-byte header and so gets offset 4.
	const u64 base = m_saved_movi_offset + 8;
	std::size_t v = 0, a = 0;
	for (u8 *entry = data.data(); (v < video.size()) || (a < audio.size()); entry += 16)
	{
		// Video is taken when the sound list is used up. In that case the loop condition
		// guarantees a video entry, so neither list is read past its end.
		const bool take_video = (a == audio.size()) || ((v < video.size()) && (video[v].offset <= audio[a].offset));
		const unsigned streamnum = take_video ? 0 : 1;
		const avi_chunk_list &chunk = take_video ? video[v++] : audio[a++];
		put_u32(entry, chunk_id(streamnum, m_streams[streamnum]));
		// Frames are stored without reference to one another, so every chunk counts as a keyframe.
		put_u32(entry + 4, AVIIF_KEYFRAME);
		put_u32(entry + 8, u32(chunk.offset - base));
		put_u32(entry + 12, chunk.length - 8);
	}
	return chunk_write(CHUNKTYPE_IDX1, data.data(), u32(data.size()));
}


//-------------------------------------------------
//  creating and finishing
//-------------------------------------------------

error avi_file_impl::write_initial_headers()
{
	try
	{
		// Video must be stream 0 and sound stream 1: the header, index and frame methods address
		// them by these positions.
		avi_stream &video = m_streams.emplace_back();
		video.type = STREAMTYPE_VIDS;
		video.format = m_info.video_fourcc;
		video.rate = m_info.video_rate;
		video.scale = m_info.video_scale;
		// Rounded down to a multiple of 4, so 722 becomes 720. The frame converters then use the
		// stream's size, not the one the caller gave.
		video.width = m_info.video_width & ~3U;
		video.height = m_info.video_height & ~3U;
		video.depth = m_info.video_depth;

		if (m_info.audio_channels > 0)
		{
			// Adding a second stream may move the first in memory, so the reference to the video
			// stream must not be used from here on.
			avi_stream &audio = m_streams.emplace_back();
			audio.type = STREAMTYPE_AUDS;
			audio.format = m_info.audio_fourcc;
			audio.rate = m_info.audio_rate;
			audio.scale = m_info.audio_scale;
			audio.channels = u16(m_info.audio_channels);
			audio.samplebits = u16(m_info.audio_bits);
			audio.samplerate = m_info.audio_sample_rate;

			// two seconds of sound; the fill counts are signed 32-bit
			const u64 samples = u64(m_info.audio_sample_rate) * 2000 / 1000;
			if (samples > u64(std::numeric_limits<s32>::max()))
				return error::NO_MEMORY;
			m_soundbuf_samples = u32(samples);
			m_soundbuf.assign(std::size_t(samples) * m_info.audio_channels, 0);
			// The lead of sound over video, three quarters of a second in frames, plus one. A rate
			// of 30000 over 1001 gives 22 + 1 = 23 frames. It has to stay below the two seconds
			// the buffer holds.
			m_soundbuf_frames = u32(u64(m_info.video_rate) * 75 / (u64(m_info.video_scale) * 100) + 1);
		}
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}

	m_riffbase = 0;
	m_writeoffs = 0;
	error err = chunk_open(CHUNKTYPE_RIFF, LISTTYPE_AVI, 0);
	if (err == error::NONE)
		err = chunk_open(CHUNKTYPE_LIST, LISTTYPE_HDRL, 0);
	if (err == error::NONE)
		err = write_avih_chunk(true);
	for (unsigned i = 0; (i < m_streams.size()) && (err == error::NONE); i++)
	{
		err = chunk_open(CHUNKTYPE_LIST, LISTTYPE_STRL, 0);
		if (err == error::NONE)
			err = write_strh_chunk(m_streams[i], true);
		if (err == error::NONE)
			err = write_strf_chunk(m_streams[i]);
		if (err == error::NONE)
			err = write_indx_chunk(m_streams[i], i, true);
		if (err == error::NONE)
			err = chunk_close();
	}
	if (err == error::NONE)
		err = chunk_close();
	if (err != error::NONE)
		return err;

	m_saved_movi_offset = m_writeoffs;
	// The RIFF and 'movi' stay open on purpose. Frames are appended inside them, and both
	// start_new_riff() and finish_writing() count on closing exactly these two.
	return chunk_open(CHUNKTYPE_LIST, LISTTYPE_MOVI, 0);
}


avi_file_impl::error avi_file_impl::finish()
{
	// Finishing releases the file, so a second call, or the destructor after an explicit finish,
	// does nothing and reports success.
	if ((m_mode != mode::WRITE) || !m_file)
		return error::NONE;
	return finish_writing();
}


// Each step runs only while the ones before it succeeded; the file is closed
// whatever happened.
error avi_file_impl::finish_writing()
{
	// What needs new room can fail on a full disk; the headers and sizes are
	// rewritten in place all the same, so that the movie reads up to where
	// it stopped. The first failure is the one reported.
	error first = error::NONE;
	// The argument is evaluated before the helper looks at the earlier result, so a step passed to
	// it runs even after a failure. Only 'idx1' is held back by a condition of its own.
	auto const keep = [&first] (error err) { if (first == error::NONE) first = err; };
	// Has to come first: it settles the sample counts and drops unused sound chunks from the list,
	// and the indexes and headers below are built from both.
	keep(soundbuf_flush(false));
	keep(chunk_close());
	if ((first == error::NONE) && (m_riffbase == 0))
		keep(write_idx1_chunk());
	for (unsigned i = 0; i < m_streams.size(); i++)
	{
		keep(write_strh_chunk(m_streams[i], false));
		keep(write_indx_chunk(m_streams[i], i, false));
	}
	keep(write_avih_chunk(false));
	// The standard indexes were appended after 'movi' but inside the last RIFF, so the RIFF is
	// closed after them for its size to cover them.
	keep(chunk_close());
	m_file.reset();
	return first;
}


//-------------------------------------------------
//  frames
//-------------------------------------------------

error avi_file_impl::add_video_chunk(u32 size)
{
	avi_stream &stream = m_streams[0];
	// The number of frames so far is the number of the frame about to be written. The frame
	// already waits in m_tempbuffer, which the sound placeholder leaves alone because it is
	// written from m_zeros.
	error err = soundbuf_write_chunk(u32(stream.chunks.size()));
	if (err != error::NONE)
		return err;

	err = chunk_write(chunk_id(0, stream), m_tempbuffer.data(), size, true);
	if (err != error::NONE)
		return err;
	err = grow_and_append(stream.chunks, avi_chunk_list{ m_lastchunk_offset, size + 8 });
	if (err != error::NONE)
		return err;

	// The count is taken from the list and only after the append, so a frame that failed on the
	// way is not counted.
	stream.samples = u32(stream.chunks.size());
	m_info.video_frames = stream.samples;
	return error::NONE;
}


// The bitmap may differ in size from the movie: it is cropped, or filled up with black. A stream
// that is not 24-bit RGB is refused.
error avi_file_impl::append_video_frame(bitmap_rgb32 &bitmap)
{
	if ((m_mode != mode::WRITE) || !m_file)
		return error::UNSUPPORTED_FEATURE;
	try
	{
		const error err = rgb32_to_chunk(bitmap, m_streams[0], m_tempbuffer);
		if (err != error::NONE)
			return err;
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
	return add_video_chunk(u32(m_tempbuffer.size()));
}


// Unlike the RGB variant, a bitmap smaller than the movie is refused, not filled up. The stream
// must have one of the three YUV formats.
error avi_file_impl::append_video_frame(bitmap_yuy16 &bitmap)
{
	if ((m_mode != mode::WRITE) || !m_file)
		return error::UNSUPPORTED_FEATURE;
	try
	{
		const error err = yuy16_to_chunk(bitmap, m_streams[0], m_tempbuffer);
		if (err != error::NONE)
			return err;
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
	return add_video_chunk(u32(m_tempbuffer.size()));
}


//-------------------------------------------------
//  sound
//-------------------------------------------------

avi_stream *avi_file_impl::sound_stream_for_writing()
{
	for (avi_stream &stream : m_streams)
		if (stream.is_audio() && (stream.channels > 0))
			return &stream;
	return nullptr;
}


// The sound chunk placed before video frame n carries the sound of frame
// n + m_soundbuf_frames; the one before frame 0 the sound of the frames up to
// there. It is written as zeros now and filled in once the sound arrives.
error avi_file_impl::soundbuf_write_chunk(u32 framenum)
{
	avi_stream *const stream = sound_stream_for_writing();
	if (!stream)
		return error::NONE;

	// g / r is the number of samples per frame, kept as a fraction so that nothing is rounded
	// until the final count.
	const u64 g = u64(m_info.audio_sample_rate) * m_info.video_scale;
	const u64 r = m_info.video_rate;
	u64 samples;
	if (framenum == 0)
	{
		samples = ceil_muldiv(g, m_soundbuf_frames, r);
	}
	else
	{
		const u64 m = u64(framenum) + m_soundbuf_frames;
		// Subtracting two rounded positions keeps the rounding from adding up over the movie. At
		// 48000 Hz, 30000 over 1001 and a lead of 23 frames, frame 1 gives 40040 - 38439 = 1601
		// samples and frame 2 gives 41642 - 40040 = 1602.
		samples = ceil_muldiv(g, m + 1, r) - ceil_muldiv(g, m, r);
	}

	const u64 bytes = samples * stream->channels * 2;
	// Leaves room for the 8 header bytes that the chunk list adds to the length.
	if (bytes > std::numeric_limits<u32>::max() - 8)
		return error::INVALID_DATA;
	error err = ensure_zeros(u32(bytes));
	if (err != error::NONE)
		return err;

	err = chunk_write(chunk_id(unsigned(stream - m_streams.data()), *stream), m_zeros.data(), u32(bytes), true);
	if (err != error::NONE)
		return err;
	return grow_and_append(stream->chunks, avi_chunk_list{ m_lastchunk_offset, u32(bytes + 8) });
}


error avi_file_impl::append_sound_samples(int channel, const s16 *samples, u32 numsamples, u32 sampleskip)
{
	if ((m_mode != mode::WRITE) || !m_file)
		return error::UNSUPPORTED_FEATURE;
	const avi_stream *const stream = sound_stream_for_writing();
	if (!stream || (channel < 0) || (channel >= stream->channels) || (channel >= 2))
		return error::INVALID_STREAM;

	// Each channel has its own fill count, so the channels may be delivered one after the other
	// and in pieces of different sizes.
	s32 &fill = m_soundbuf_chansamples[channel];
	// A call that does not fit is refused whole and stores nothing. The buffer empties only into
	// placeholders made by video frames, so sound sent without frames ends here once two seconds
	// have piled up.
	if (u64(fill) + numsamples > m_soundbuf_samples)
		return error::EXCEEDED_SOUND_BUFFER;

	const unsigned channels = stream->channels;
	// Allows interleaved input: a sampleskip of 1 takes every second value, so one channel of a
	// stereo buffer can be passed directly.
	const u64 step = u64(sampleskip) + 1;
	s16 *dest = m_soundbuf.data() + std::size_t(fill) * channels + channel;
	for (u32 i = 0; i < numsamples; i++, dest += channels)
		*dest = samples[i * step];
	fill += s32(numsamples);
	return soundbuf_flush(true);
}


// Fills the placeholder chunks from the buffer: while recording only those
// whose sound is complete, at the end all of them, the last partial one
// padded with zeros and those without any sound turned into "JUNK".
error avi_file_impl::soundbuf_flush(bool only_flush_full)
{
	avi_stream *const stream = sound_stream_for_writing();
	if (!stream)
		return error::NONE;

	const unsigned channels = stream->channels;
	const unsigned streamnum = unsigned(stream - m_streams.data());
	const u32 id = chunk_id(streamnum, *stream);
	// Only sound that every channel has delivered can be written, so the shorter channel sets the
	// amount.
	s32 available = std::min<s32>(m_soundbuf_chansamples[0], s32(m_soundbuf_samples));
	if (channels > 1)
		available = std::min(available, m_soundbuf_chansamples[1]);

	u32 consumed = 0;
	// Chunks before this number were filled by earlier calls and are not touched again.
	std::size_t chunknum = m_soundbuf_chunks;
	std::size_t junk_from = stream->chunks.size();
	for ( ; chunknum < stream->chunks.size(); chunknum++)
	{
		const avi_chunk_list &chunk = stream->chunks[chunknum];
		const u32 chunksamples = (chunk.length - 8) / (channels * 2);

		if (only_flush_full && (available < s32(chunksamples)))
			break;

		if (!only_flush_full && (available <= 0))
		{
			// The length stays the same, so the chunks behind it keep their offsets and readers
			// skip this one.
			const error err = chunk_zero(chunk.offset, CHUNKTYPE_JUNK, chunk.length - 8);
			if (err != error::NONE)
				return err;
			junk_from = std::min(junk_from, chunknum);
			continue;
		}

		// The last chunk is padded up to its full length inside the buffer, so that length must
		// also fit there.
		if (u64(consumed) + chunksamples > m_soundbuf_samples)
			return error::EXCEEDED_SOUND_BUFFER;
		// Reached only at the end of the movie, since the check above stops an ordinary flush.
		// With 500 samples left for a chunk of 1602, positions 500 to 1601 after the consumed part
		// become zero.
		if (available < s32(chunksamples))
		{
			// the channels' own fill counts, so a longer channel keeps its sound
			for (unsigned ch = 0; ch < channels; ch++)
				for (u32 i = std::max<u32>(u32(m_soundbuf_chansamples[ch]), consumed); i < consumed + chunksamples; i++)
					m_soundbuf[std::size_t(i) * channels + ch] = 0;
		}

		const s16 *const source = m_soundbuf.data() + std::size_t(consumed) * channels;
		const u32 bytes = chunksamples * channels * 2;
		error err;
		if constexpr (std::endian::native == std::endian::little)
		{
			err = chunk_rewrite(chunk.offset, id, source, bytes);
		}
		else
		{
			// The frame buffer can be borrowed because a converted frame is written out before its
			// append call returns, so none is waiting here.
			m_tempbuffer.resize(bytes);
			for (u32 i = 0; i < chunksamples * channels; i++)
				put_u16(&m_tempbuffer[2 * i], u16(source[i]));
			err = chunk_rewrite(chunk.offset, id, m_tempbuffer.data(), bytes);
		}
		if (err != error::NONE)
			return err;

		// The padding is not counted: 500 samples in a chunk of 1602 add 500 to the totals, which
		// end up in the stream header.
		const u32 added = std::min<u32>(u32(available), chunksamples);
		stream->samples += added;
		m_info.audio_samples += added;
		available = std::max<s32>(available - s32(chunksamples), 0);
		consumed += chunksamples;
	}

	if (consumed > 0)
	{
		// The longer channel decides how much is kept, or its surplus would be lost. With fills of
		// 3000 and 2000 and 1601 consumed, 1399 positions move to the front and the fills become
		// 1399 and 399.
		s32 longest = m_soundbuf_chansamples[0];
		if (channels > 1)
			longest = std::max(longest, m_soundbuf_chansamples[1]);
		const u32 remaining = (u32(longest) > consumed) ? (u32(longest) - consumed) : 0;
		std::memmove(m_soundbuf.data(), m_soundbuf.data() + std::size_t(consumed) * channels, std::size_t(remaining) * channels * sizeof(s16));
		for (unsigned ch = 0; ch < std::min(channels, 2U); ch++)
			m_soundbuf_chansamples[ch] = std::max<s32>(m_soundbuf_chansamples[ch] - s32(consumed), 0);
	}

	if (junk_from < stream->chunks.size())
	{
		// Chunks turned into "JUNK" leave the list so that no index points at them. Once the sound
		// runs out it stays out, so they are all at the end of the list.
		stream->chunks.resize(junk_from);
		chunknum = junk_from;
	}
	m_soundbuf_chunks = u32(chunknum);
	return error::NONE;
}

} // namespace util::avi


//-------------------------------------------------
//  public face
//-------------------------------------------------

namespace {

// A caller's core file seen as the writer's positioned file: each write goes
// where it is asked to, and a short one gives the host's reason in errno.
class caller_file : public osd_file
{
public:
	// Only a reference is kept. The core file must outlive the movie, whose destructor may still
	// write headers and indexes through it.
	explicit caller_file(util::core_file &file) : m_file(file) { }

	error read(void *buffer, u64 offset, u32 length, u32 &actual) override
	{
		if (m_file.seek(s64(offset), SEEK_SET) != 0)
			return error::FAILURE;
		actual = m_file.read(buffer, length);
		return error::NONE;
	}

	error write(const void *buffer, u64 offset, u32 length, u32 &actual) override
	{
		if (m_file.seek(s64(offset), SEEK_SET) != 0)
			return error::FAILURE;
		u32 const written = m_file.write(buffer, length);
		if (written != length)
		{
			// the core file keeps the host's reason until its flush
			errno = 0;
			(void)m_file.flush();
			// errno was cleared before the flush, so a nonzero value now comes from the flush;
			// without one the caller still gets a general I/O error.
			if (!errno)
				errno = EIO;
			return error::FAILURE;
		}
		actual = written;
		return error::NONE;
	}

	error truncate(u64 offset) override { return m_file.truncate(offset); }
	error flush() override { return m_file.flush(); }

private:
	util::core_file &m_file;
};

avi_file::error check_movie_info(const avi_file::movie_info &info)
{
	using namespace util::avi;

	const bool video_format_ok =
			(info.video_fourcc == FORMAT_UNCOMPRESSED) || (info.video_fourcc == FORMAT_UYVY) ||
			(info.video_fourcc == FORMAT_VYUY) || (info.video_fourcc == FORMAT_YUY2);
	// A rate or scale of 0 has no frame duration; a frame too big for one RIFF
	// could never be written.
	const u64 frame_bytes = u64(info.video_width) * info.video_height * (info.video_depth / 8);
	// the headers keep the size rounded down to a multiple of 4: a side under
	// 4 pixels would be described as none
	if (!video_format_ok || (info.video_width < 4) || (info.video_height < 4) ||
			(info.video_depth == 0) || ((info.video_depth % 8) != 0) ||
			(info.video_rate == 0) || (info.video_scale == 0) || (frame_bytes > DEFAULT_RIFF_LIMIT))
		return error::UNSUPPORTED_VIDEO_FORMAT;
	// Only 16-bit PCM is written, and the limit of two channels matches the two fill counts of the
	// sound buffer. The sample size must be 16 even for a movie with no sound channels.
	if ((info.audio_fourcc != 0) || (info.audio_channels > 2) || (info.audio_bits != 16))
		return error::UNSUPPORTED_AUDIO_FORMAT;
	return error::NONE;
}

// the headers written into osdfile, which the movie takes; a file it made
// goes again on failure
avi_file::error start_movie(osd_file::ptr &osdfile, const avi_file::movie_info &info, avi_file::ptr &file)
{
	using namespace util::avi;

	try
	{
		// If the memory for the object cannot be had, osdfile has not been moved from and still
		// belongs to the caller, which can then remove the file.
		auto impl = std::make_unique<avi_file_impl>(std::move(osdfile), info);
		error const err = impl->write_initial_headers();
		if (err == error::NONE)
		{
			file = std::move(impl);
			return error::NONE;
		}
		// Needed before the return, because destroying impl runs a destructor that finishes any
		// movie still open for writing.
		impl->abandon();
		return err;
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
}

} // anonymous namespace

avi_file::error avi_file::create(const std::string &filename, const movie_info &info, ptr &file)
{
	// Checked before anything is opened, so refused settings neither create nor alter a file.
	error err = check_movie_info(info);
	if (err != error::NONE)
		return err;

	osd_file::ptr osdfile;
	u64 length;
	if (osd_file::open(filename, OPEN_FLAG_WRITE | OPEN_FLAG_CREATE | OPEN_FLAG_CREATE_PATHS, osdfile, length) != osd_file::error::NONE)
		return error::CANT_OPEN_FILE;

	err = start_movie(osdfile, info, file);
	// a half-written file this open made goes; the error that stopped it is the one reported
	if ((err != error::NONE) && osdfile)
		(void)osdfile->remove_if_created();
	return err;
}


avi_file::error avi_file::create(util::core_file &output, const movie_info &info, ptr &file)
{
	error const err = check_movie_info(info);
	if (err != error::NONE)
		return err;
	osd_file::ptr osdfile;
	try
	{
		osdfile = std::make_unique<caller_file>(output);
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
	return start_movie(osdfile, info, file);
}


const char *avi_file::error_string(error err)
{
	switch (err)
	{
	case error::NONE:                       return "success";
	case error::END:                        return "hit end of file";
	case error::INVALID_DATA:               return "invalid data";
	case error::NO_MEMORY:                  return "out of memory";
	case error::READ_ERROR:                 return "read error";
	case error::WRITE_ERROR:                return "write error";
	case error::STACK_TOO_DEEP:             return "stack overflow";
	case error::UNSUPPORTED_FEATURE:        return "unsupported feature";
	case error::CANT_OPEN_FILE:             return "unable to open file";
	case error::INCOMPATIBLE_AUDIO_STREAMS: return "found incompatible audio streams";
	case error::INVALID_SAMPLERATE:         return "found invalid sample rate";
	case error::INVALID_STREAM:             return "invalid stream";
	case error::INVALID_FRAME:              return "invalid frame index";
	case error::INVALID_BITMAP:             return "invalid bitmap";
	case error::UNSUPPORTED_VIDEO_FORMAT:   return "unsupported video format";
	case error::UNSUPPORTED_AUDIO_FORMAT:   return "unsupported audio format";
	case error::EXCEEDED_SOUND_BUFFER:      return "sound buffer overflow";
	}
	// Reached only by a value outside the enumeration, such as one cast from an integer.
	return "undocumented error";
}
