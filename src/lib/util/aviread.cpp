// AVI reading: the RIFF chunk tree, stream headers, the legacy and OpenDML
// indexes, sound samples by number and the chunk dump.
#include "aviio_impl.h"

#include "osdcore.h"
#include "strformat.h"

#include <algorithm>
#include <limits>
#include <new>

namespace util::avi {

namespace {

// nesting printed by the chunk dump; deeper lists are reported, not walked
constexpr int MAX_PRINT_DEPTH = 32;

// Tells the chunk types that hold children from those that hold plain data. In a list, four bytes
// of list type follow the 8-byte header, so children start 12 bytes in.
bool is_list(u32 type)
{
	return (type == CHUNKTYPE_RIFF) || (type == CHUNKTYPE_LIST);
}

bool is_digit(u8 c)
{
	return (c >= '0') && (c <= '9');
}

// The low half is zero-padded once the high half is printed, or digits would be lost: 0x100000002
// prints as 100000002, not 12.
std::string hex64(u64 value)
{
	if (value >> 32)
		return util::string_format("%X%08X", u32(value >> 32), u32(value));
	return util::string_format("%X", u32(value));
}

// Index 0 is the lowest byte, which is the first character of the code as it stands in the file.
char fourcc_char(u32 fourcc, int index)
{
	return char(u8(fourcc >> (8 * index)));
}

} // anonymous namespace


avi_file_impl::avi_file_impl(osd_file::ptr &&file, u64 length) :
	m_file(std::move(file)),
	m_mode(mode::READ)
{
	m_rootchunk.offset = 0;
	m_rootchunk.size = length;
	m_rootchunk.type = 0;
	m_rootchunk.listtype = 0;
	m_rootchunk.end = length;
}


//-------------------------------------------------
//  chunk walking
//-------------------------------------------------

u64 avi_file_impl::chunk_end(const avi_chunk &parent) const
{
	return parent.end;
}


// A short read counts as a failure, so callers may use the full length of dest after NONE.
error avi_file_impl::read_bytes(u64 offset, u32 length, void *dest)
{
	u32 actual = 0;
	const osd_file::error err = m_file->read(dest, offset, length, actual);
	if ((err != osd_file::error::NONE) || (actual != length))
		return error::READ_ERROR;
	return error::NONE;
}


// Reads the chunk header at offset, and for lists the list type too. END means that no further
// header fits inside the parent, which is the normal way for a walk to finish. The result is built
// in a local and copied out last, so newchunk keeps its old value on failure.
error avi_file_impl::get_next_chunk_internal(const avi_chunk &parent, avi_chunk &newchunk, u64 offset)
{
	if (offset + 8 > chunk_end(parent))
		return error::END;

	u8 header[12];
	if (read_bytes(offset, 8, header) != error::NONE)
		return error::INVALID_DATA;
	avi_chunk chunk;
	chunk.offset = offset;
	chunk.type = get_u32(header);
	chunk.size = get_u32(header + 4);
	// A child claiming more than its parent holds would walk its parent's
	// siblings again, once more for every level of such nesting. A top-level
	// chunk keeps its claim, so that a file cut short reads as broken.
	chunk.end = offset + 8 + chunk.size;
	// The test is on identity: a child of m_rootchunk itself keeps its claimed end, while deeper
	// chunks are cut to their parent's end.
	if (&parent != &m_rootchunk)
		chunk.end = std::min(chunk.end, chunk_end(parent));
	if (is_list(chunk.type))
	{
		if (read_bytes(offset + 8, 4, header + 8) != error::NONE)
			return error::INVALID_DATA;
		chunk.listtype = get_u32(header + 8);
	}
	newchunk = chunk;
	return error::NONE;
}


// Children of the root start at byte 0. In a list they start after type, size and list type, 4
// bytes each, hence 12.
error avi_file_impl::get_first_chunk(const avi_chunk &parent, avi_chunk &newchunk)
{
	if (&parent == &m_rootchunk)
		return get_next_chunk_internal(parent, newchunk, 0);
	if (!is_list(parent.type))
		return error::INVALID_DATA;
	return get_next_chunk_internal(parent, newchunk, parent.offset + 12);
}


// The chunk passed in is both the current position and the result. Chunks start on even offsets,
// so an odd size is followed by a pad byte: size 5 at offset 100 puts the next header at 100 + 8 +
// 5 + 1 = 114. The step uses the claimed size and not the clamped end, so a child that overruns
// its parent ends the walk with END.
error avi_file_impl::get_next_chunk(const avi_chunk &parent, avi_chunk &chunk)
{
	return get_next_chunk_internal(parent, chunk, chunk.offset + 8 + chunk.size + (chunk.size & 1));
}


// Looks at direct children of parent and does not descend. END means there was no match.
error avi_file_impl::find_first_chunk(u32 type, const avi_chunk &parent, avi_chunk &chunk)
{
	error err = get_first_chunk(parent, chunk);
	while ((err == error::NONE) && (chunk.type != type))
		err = get_next_chunk(parent, chunk);
	return err;
}


// Steps before testing, so the match that chunk already holds is not returned again. Call it with
// a chunk found under the same parent.
error avi_file_impl::find_next_chunk(u32 type, const avi_chunk &parent, avi_chunk &chunk)
{
	error err;
	do
		err = get_next_chunk(parent, chunk);
	while ((err == error::NONE) && (chunk.type != type));
	return err;
}


// Lists share one chunk type and differ by listtype, so the search filters twice: first for LIST
// chunks, then for the wanted list type.
error avi_file_impl::find_first_list(u32 listtype, const avi_chunk &parent, avi_chunk &chunk)
{
	error err = find_first_chunk(CHUNKTYPE_LIST, parent, chunk);
	while ((err == error::NONE) && (chunk.listtype != listtype))
		err = find_next_chunk(CHUNKTYPE_LIST, parent, chunk);
	return err;
}


error avi_file_impl::find_next_list(u32 listtype, const avi_chunk &parent, avi_chunk &chunk)
{
	error err;
	do
		err = find_next_chunk(CHUNKTYPE_LIST, parent, chunk);
	while ((err == error::NONE) && (chunk.listtype != listtype));
	return err;
}


// Data that would lie past the end of the file is a short read, found before
// anything is allocated for it.
error avi_file_impl::read_chunk_data(const avi_chunk &chunk, std::vector<u8> &buffer)
{
	// The first test must come first: it keeps the subtraction in the second from wrapping below
	// zero. Only offset and size are consulted, not end, which lets parse_indx_chunk pass a chunk
	// that it filled in by hand.
	const u64 filelength = m_rootchunk.size;
	if ((chunk.offset + 8 > filelength) || (chunk.size > filelength - chunk.offset - 8))
		return error::READ_ERROR;
	try
	{
		buffer.resize(std::size_t(chunk.size));
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
	// An empty chunk succeeds with an empty buffer and no file access. Callers therefore check the
	// buffer's size before they pick fields out of it.
	if (chunk.size == 0)
		return error::NONE;
	return read_bytes(chunk.offset + 8, u32(chunk.size), buffer.data());
}


//-------------------------------------------------
//  structure
//-------------------------------------------------

error avi_file_impl::read_movie_data()
{
	// The order below matters. Stream headers come first because they create the streams and
	// settle which of them have their own index; idx1 then fills in the rest; the sample sums need
	// the finished chunk lists; the movie summary comes last.
	avi_chunk riff, hdrl, avih, strl, movi, idx1;
	std::vector<u8> data;

	error err = find_first_chunk(CHUNKTYPE_RIFF, m_rootchunk, riff);
	if (err != error::NONE)
		return err;
	if (riff.listtype != LISTTYPE_AVI)
		return error::INVALID_DATA;

	err = find_first_list(LISTTYPE_HDRL, riff, hdrl);
	if (err != error::NONE)
		return err;
	err = find_first_chunk(CHUNKTYPE_AVIH, hdrl, avih);
	if (err != error::NONE)
		return err;
	err = read_chunk_data(avih, data);
	if (err != error::NONE)
		return err;
	// The stream count is the four bytes at offset 24, so 28 bytes are the least that will do.
	if (data.size() < 28)
		return error::INVALID_DATA;
	const u32 streams = get_u32(&data[24]);
	if (streams > MAX_STREAMS)
		return error::INVALID_DATA;
	// Streams are sized from the declared count before their headers are parsed. If fewer 'strl'
	// lists follow, the remaining entries keep their default values.
	m_streams.resize(streams);

	// A 'strl' beyond the declared count is not a stream of this file.
	err = find_first_list(LISTTYPE_STRL, hdrl, strl);
	for (unsigned streamnum = 0; (err == error::NONE) && (streamnum < streams); streamnum++)
	{
		err = parse_strl(strl, m_streams[streamnum]);
		if (err != error::NONE)
			return err;
		err = find_next_list(LISTTYPE_STRL, hdrl, strl);
	}
	// END here only says that the 'strl' lists ran out, which is fine. Other errors mean the
	// header list could not be walked.
	if ((err != error::NONE) && (err != error::END))
		return err;

	err = find_first_list(LISTTYPE_MOVI, riff, movi);
	if (err != error::NONE)
		return err;
	err = find_first_chunk(CHUNKTYPE_IDX1, riff, idx1);
	if (err != error::NONE)
		return err;
	// Offsets in idx1 are counted from the list type field of 'movi', 8 bytes into that chunk.
	// With 'movi' at 2048, an entry offset of 4 gives 2048 + 8 + 4 = 2060, the first chunk in the
	// list.
	err = parse_idx1_chunk(movi.offset + 8, idx1);
	if (err != error::NONE)
		return err;

	try
	{
		build_sample_sums();
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
	return extract_movie_info();
}


// Fills one stream from its header and format chunks, then tries its own index. Both chunks are
// required, and their lengths are checked before fixed offsets are read.
error avi_file_impl::parse_strl(const avi_chunk &strl, avi_stream &stream)
{
	avi_chunk strh, strf, indx;
	std::vector<u8> data;

	error err = find_first_chunk(CHUNKTYPE_STRH, strl, strh);
	if (err != error::NONE)
		return err;
	err = read_chunk_data(strh, data);
	if (err != error::NONE)
		return err;
	// The last field used, the sample count, occupies bytes 32 to 35.
	if (data.size() < 36)
		return error::INVALID_DATA;
	stream.type = get_u32(&data[0]);
	stream.scale = get_u32(&data[20]);
	stream.rate = get_u32(&data[24]);
	stream.samples = get_u32(&data[32]);

	err = find_first_chunk(CHUNKTYPE_STRF, strl, strf);
	if (err != error::NONE)
		return err;
	err = read_chunk_data(strf, data);
	if (err != error::NONE)
		return err;
	if (stream.is_video())
	{
		if (data.size() < 20)
			return error::INVALID_DATA;
		// a negative height marks RGB rows stored top row first
		const s32 height = s32(get_u32(&data[8]));
		stream.width = get_u32(&data[4]);
		stream.top_down = height < 0;
		// Negating in unsigned arithmetic is defined for every input, including the most negative
		// height: -480 becomes 480, and -2147483648 becomes 2147483648, which an s32 could not
		// hold.
		stream.height = stream.top_down ? (0U - u32(height)) : u32(height);
		stream.depth = get_u16(&data[14]);
		stream.format = get_u32(&data[16]);
		// With a shorter format block the huffyuv tables stay unset. Opening still succeeds, and
		// read_video_frame then refuses the frames with INVALID_DATA.
		if ((stream.format == FORMAT_HFYU) && (data.size() > 55))
		{
			err = parse_huffyuv_headers(data.data(), u32(data.size()), stream.huffyuv);
			if (err != error::NONE)
				return err;
		}
	}
	else if (stream.is_audio())
	{
		if (data.size() < 16)
			return error::INVALID_DATA;
		stream.channels = get_u16(&data[2]);
		stream.samplerate = get_u32(&data[4]);
		stream.samplebits = get_u16(&data[14]);
	}

	// An 'indx' that cannot be read leaves the stream to 'idx1'.
	if (find_first_chunk(CHUNKTYPE_INDX, strl, indx) == error::NONE)
	{
		err = parse_indx_chunk(stream, indx, true);
		// A failure is remembered here but not returned. Entries collected before it must be
		// dropped, since parse_idx1_chunk appends to the same list and would otherwise list chunks
		// twice.
		stream.indexed = (err == error::NONE) && !stream.chunks.empty();
		if (!stream.indexed)
			stream.chunks.clear();
	}
	return error::NONE;
}


// A super index (type 0) may point only at standard indexes (type 1), so the
// walk is one level deep; entry counts are bounded by the chunk's own size.
error avi_file_impl::parse_indx_chunk(avi_stream &stream, const avi_chunk &indx, bool top_level)
{
	std::vector<u8> data;
	error err = read_chunk_data(indx, data);
	if (err != error::NONE)
		return err;
	// Both index types share a 24-byte header, with the entries after it. This check also keeps
	// the subtraction for room from wrapping.
	if (data.size() < 24)
		return error::INVALID_DATA;

	const u32 longs = get_u16(&data[0]);
	const u8 type = data[3];
	const u32 entries = get_u32(&data[4]);
	const std::size_t room = data.size() - 24;

	if (type == 0)
	{
		// A nested super index arrives with top_level false and is refused here, so an index that
		// points at itself cannot recurse without end.
		if (!top_level || (longs != 4))
			return error::INVALID_DATA;
		const std::size_t count = std::min<std::size_t>(entries, room / 16);
		for (std::size_t i = 0; i < count; i++)
		{
			avi_chunk sub;
			u8 header[8];
			// Super index entries are 16 bytes long and begin with the absolute file position of a
			// standard index chunk. Its header is read directly, as it need not be a child of the
			// chunk being parsed.
			sub.offset = get_u64(&data[24 + 16 * i]);
			err = read_bytes(sub.offset, sizeof(header), header);
			if (err != error::NONE)
				return err;
			sub.type = get_u32(header);
			sub.size = get_u32(header + 4);
			err = parse_indx_chunk(stream, sub, false);
			if (err != error::NONE)
				return err;
		}
		return error::NONE;
	}

	if (type == 1)
	{
		if ((longs != 2) && (longs != 3))
			return error::INVALID_DATA;
		const u64 base = get_u64(&data[12]);
		// Entries are 8 or 12 bytes. The first two words are offset and size; a third is skipped
		// over.
		const std::size_t stride = longs * 4;
		const std::size_t count = std::min<std::size_t>(entries, room / stride);
		try
		{
			// Several standard indexes may feed one stream, so room is added to what earlier ones
			// stored. Chunks must stay in playing order, because a frame number is used directly
			// as an index into this list.
			stream.chunks.reserve(stream.chunks.size() + count);
			for (std::size_t i = 0; i < count; i++)
			{
				const u8 *const entry = &data[24 + stride * i];
				// Offsets here point at the chunk's data, while avi_chunk_list covers the 8-byte
				// header too. The top bit of the size is a key frame flag and is masked off. With
				// base 4096, offset 108 and size 0x80000200, the entry becomes offset 4096 + 108 -
				// 8 = 4196 and length 512 + 8 = 520.
				stream.chunks.push_back(avi_chunk_list{ base + get_u32(entry) - 8, (get_u32(entry + 4) & 0x7fffffff) + 8 });
			}
		}
		catch (const std::bad_alloc &)
		{
			return error::NO_MEMORY;
		}
		return error::NONE;
	}

	// other index types carry nothing for us, but a super index must not
	// point at them
	return top_level ? error::NONE : error::INVALID_DATA;
}


// Streams with an 'indx' already hold all their chunks; 'idx1' supplies the
// others.
error avi_file_impl::parse_idx1_chunk(u64 baseoffset, const avi_chunk &idx1)
{
	std::vector<u8> data;
	const error err = read_chunk_data(idx1, data);
	if (err != error::NONE)
		return err;

	try
	{
		// Entries are 16 bytes: chunk id, flags, offset, size. A partial entry at the end is
		// ignored.
		for (std::size_t pos = 0; pos + 16 <= data.size(); pos += 16)
		{
			const u8 *const entry = &data[pos];
			if (!is_digit(entry[0]) || !is_digit(entry[1]))
				return error::INVALID_DATA;
			// A chunk id starts with the stream number as two decimal digits, so "01wb" belongs to
			// stream 1.
			const unsigned streamnum = (entry[0] - '0') * 10 + (entry[1] - '0');
			if (streamnum >= m_streams.size())
				return error::INVALID_DATA;
			avi_stream &stream = m_streams[streamnum];
			if (stream.indexed)
				continue;

			// The length includes the chunk header, as in parse_indx_chunk. The sum is made in 64
			// bits because a size near the 32-bit limit would wrap to a tiny length.
			const u64 length = u64(get_u32(entry + 12)) + 8;
			if (length > std::numeric_limits<u32>::max())
				return error::INVALID_DATA;
			// Growing by at least 1000 entries, or by half, keeps reallocations few when a long
			// index is added one entry at a time.
			if (stream.chunks.size() == stream.chunks.capacity())
				stream.chunks.reserve(stream.chunks.size() + std::max<std::size_t>(1000, stream.chunks.size() / 2));
			stream.chunks.push_back(avi_chunk_list{ baseoffset + get_u32(entry + 8), u32(length) });
		}
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
	return error::NONE;
}


// Builds running totals that let read_sound_samples find a chunk by binary search. With 4-byte
// frames and chunk lengths 408 and 208, the data holds 100 and 50 frames and the table is 0, 100,
// 150. The extra last entry is the total, so entry i + 1 can be read for each chunk.
void avi_file_impl::build_sample_sums()
{
	for (avi_stream &stream : m_streams)
	{
		if (!stream.is_audio())
			continue;
		const u32 framebytes = stream.bytes_per_sample_frame();
		stream.chunk_first_sample.resize(stream.chunks.size() + 1);
		u64 total = 0;
		for (std::size_t i = 0; i < stream.chunks.size(); i++)
		{
			stream.chunk_first_sample[i] = total;
			// Both index parsers add 8 to the length, so the subtraction cannot wrap. A zero frame
			// size leaves all sums at 0, and reads of such a stream give silence.
			if (framebytes != 0)
				total += (stream.chunks[i].length - 8) / framebytes;
		}
		stream.chunk_first_sample[stream.chunks.size()] = total;
	}
}


error avi_file_impl::extract_movie_info()
{
	m_info = movie_info{};

	const avi_stream *const video = first_video_stream();
	if (video)
	{
		m_info.video_fourcc = video->format;
		m_info.video_rate = video->rate;
		m_info.video_scale = video->scale;
		m_info.video_frames = video->samples;
		m_info.video_width = video->width;
		m_info.video_height = video->height;
	}

	// Sound streams after the first one add their channels, and must carry
	// the same kind of sound.
	const avi_stream *first = nullptr;
	for (const avi_stream &stream : m_streams)
	{
		// Streams without channels neither set the format nor take part in the comparison.
		if (!stream.is_audio() || (stream.channels == 0))
			continue;
		if (!first)
		{
			first = &stream;
			m_info.audio_fourcc = stream.format;
			m_info.audio_rate = stream.rate;
			m_info.audio_scale = stream.scale;
			m_info.audio_samples = stream.samples;
			m_info.audio_bits = stream.samplebits;
			m_info.audio_sample_rate = stream.samplerate;
		}
		else if ((stream.format != first->format) || (stream.rate != first->rate) || (stream.scale != first->scale) ||
				(stream.samples != first->samples) || (stream.samplebits != first->samplebits) ||
				(stream.samplerate != first->samplerate))
		{
			return error::INCOMPATIBLE_AUDIO_STREAMS;
		}
		m_info.audio_channels += stream.channels;
	}
	return error::NONE;
}


// The pointer refers into m_streams and holds only while that vector is not resized. The stream
// number is optional and is left alone when no video stream exists.
avi_stream *avi_file_impl::first_video_stream(unsigned *streamnum)
{
	for (unsigned i = 0; i < m_streams.size(); i++)
	{
		if (m_streams[i].is_video())
		{
			if (streamnum)
				*streamnum = i;
			return &m_streams[i];
		}
	}
	return nullptr;
}


// Channels are numbered across the sound streams in file order. With streams of 2 and 1 channels,
// channel 2 is past the first stream, is reduced to 0 and lands on the second stream with offset
// 0.
avi_stream *avi_file_impl::audio_stream_for_channel(int channel, int &offset, unsigned *streamnum)
{
	if (channel < 0)
		return nullptr;
	for (unsigned i = 0; i < m_streams.size(); i++)
	{
		avi_stream &stream = m_streams[i];
		if (!stream.is_audio())
			continue;
		if (channel < stream.channels)
		{
			offset = channel;
			if (streamnum)
				*streamnum = i;
			return &stream;
		}
		channel -= stream.channels;
	}
	return nullptr;
}


//-------------------------------------------------
//  chunk data for frames and samples
//-------------------------------------------------

// Writers disagree on the suffix of uncompressed video ("db" or "dc"), so
// video accepts either; the stream number must match.
error avi_file_impl::fetch_chunk(const avi_stream &stream, unsigned streamnum, u32 index, const u8 *&data, u32 &size)
{
	// The index is not checked here; callers must keep it below the number of chunks.
	const avi_chunk_list &chunk = stream.chunks[index];
	const u64 filelength = m_rootchunk.size;
	if (chunk.length < 8)
		return error::INVALID_DATA;
	if ((chunk.offset > filelength) || (chunk.length > filelength - chunk.offset))
		return error::READ_ERROR;

	try
	{
		// Doubling the request leaves spare room, so slightly larger chunks later on need no new
		// allocation. The buffer never shrinks.
		if (m_tempbuffer.size() < chunk.length)
			m_tempbuffer.resize(std::size_t(chunk.length) * 2);
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
	const error err = read_bytes(chunk.offset, chunk.length, m_tempbuffer.data());
	if (err != error::NONE)
		return err;

	// Comparing the id in the file with the stream's own catches index entries that point at the
	// wrong place.
	const u32 expected = chunk_id(streamnum, stream);
	const u32 found = get_u32(m_tempbuffer.data());
	bool match = found == expected;
	if (!match && stream.is_video())
	{
		const u32 suffix = found >> 16;
		match = ((found & 0xffff) == (expected & 0xffff)) && ((suffix == ('d' | ('b' << 8))) || (suffix == ('d' | ('c' << 8))));
	}
	if (!match)
		return error::INVALID_DATA;

	// The data is lent out of m_tempbuffer, so it is valid until the next fetch_chunk call
	// overwrites or moves it.
	data = m_tempbuffer.data() + 8;
	size = chunk.length - 8;
	return error::NONE;
}


error avi_file_impl::read_video_frame(u32 framenum, bitmap_yuy16 &bitmap)
{
	if (m_mode != mode::READ)
		return error::UNSUPPORTED_FEATURE;
	unsigned streamnum;
	const avi_stream *const stream = first_video_stream(&streamnum);
	if (!stream)
		return error::INVALID_STREAM;
	if ((stream->format != FORMAT_UYVY) && (stream->format != FORMAT_VYUY) &&
			(stream->format != FORMAT_YUY2) && (stream->format != FORMAT_HFYU))
		return error::UNSUPPORTED_VIDEO_FORMAT;
	if (framenum >= stream->chunks.size())
		return error::INVALID_FRAME;
	// The caller's bitmap is not enlarged here, unlike in read_uncompressed_video_frame. Negative
	// dimensions are raised to 0 first, or the cast would turn them into huge values that pass.
	if ((u32(std::max(bitmap.width(), 0)) < stream->width) || (u32(std::max(bitmap.height(), 0)) < stream->height))
		return error::INVALID_BITMAP;

	const u8 *data;
	u32 size;
	const error err = fetch_chunk(*stream, streamnum, framenum, data, size);
	if (err != error::NONE)
		return err;
	if (stream->format == FORMAT_HFYU)
	{
		if (!stream->huffyuv)
			return error::INVALID_DATA;
		return decode_huffyuv(*stream->huffyuv, data, size, *stream, bitmap);
	}
	return chunk_to_yuy16(data, size, *stream, bitmap);
}


error avi_file_impl::read_uncompressed_video_frame(u32 framenum, bitmap_argb32 &bitmap)
{
	if (m_mode != mode::READ)
		return error::UNSUPPORTED_FEATURE;
	unsigned streamnum;
	const avi_stream *const stream = first_video_stream(&streamnum);
	if (!stream)
		return error::INVALID_STREAM;
	if ((stream->format != FORMAT_UNCOMPRESSED) && (stream->format != FORMAT_DIB) && (stream->format != FORMAT_RGB) &&
			(stream->format != FORMAT_RAW) && (stream->format != FORMAT_I420))
		return error::UNSUPPORTED_VIDEO_FORMAT;
	if (framenum >= stream->chunks.size())
		return error::INVALID_FRAME;

	// the chunk must hold the frame before the bitmap is sized for it
	const u8 *data;
	u32 size;
	const error err = fetch_chunk(*stream, streamnum, framenum, data, size);
	if (err != error::NONE)
		return err;
	if (argb32_frame_bytes(*stream) > size)
		return error::INVALID_DATA;

	if ((u32(std::max(bitmap.width(), 0)) < stream->width) || (u32(std::max(bitmap.height(), 0)) < stream->height))
	{
		// The bitmap takes signed dimensions, so larger ones are refused before the casts could
		// turn them negative.
		constexpr u32 largest = u32(std::numeric_limits<s32>::max());
		if ((stream->width > largest) || (stream->height > largest))
			return error::INVALID_BITMAP;
		try
		{
			bitmap.resize(s32(stream->width), s32(stream->height));
		}
		catch (const std::bad_alloc &)
		{
			return error::NO_MEMORY;
		}
		// Resizing makes both dimensions 0 when either is not positive. A stream 0 wide and 5 high
		// therefore gets a bitmap of height 0, and is caught here.
		if ((u32(bitmap.width()) < stream->width) || (u32(bitmap.height()) < stream->height))
			return error::INVALID_BITMAP;
	}
	return chunk_to_argb32(data, size, *stream, bitmap);
}


error avi_file_impl::read_sound_samples(int channel, u32 firstsample, u32 numsamples, s16 *output)
{
	if (m_mode != mode::READ)
		return error::UNSUPPORTED_FEATURE;
	int offset = 0;
	unsigned streamnum = 0;
	const avi_stream *const stream = audio_stream_for_channel(channel, offset, &streamnum);
	if (!stream)
		return error::INVALID_STREAM;
	if ((stream->format != 0) || ((stream->samplebits != 8) && (stream->samplebits != 16)))
		return error::UNSUPPORTED_AUDIO_FORMAT;
	if (firstsample >= stream->samples)
		return error::INVALID_FRAME;
	// A request that runs past the stream's end is shortened without an error. The part of output
	// beyond the end is not written, and the caller is not told the reduced count.
	numsamples = std::min(numsamples, stream->samples - firstsample);

	const u32 bytes = stream->samplebits / 8;
	const u32 framebytes = stream->bytes_per_sample_frame();
	const std::vector<u64> &starts = stream->chunk_first_sample;
	u64 first = firstsample;
	while (numsamples > 0)
	{
		// the chunk whose sample frames include first; empty chunks are passed over
		const std::size_t index = std::size_t(std::upper_bound(starts.begin(), starts.end(), first) - starts.begin()) - 1;
		// The header may promise more samples than the chunks hold. The missing tail is delivered
		// as silence.
		if (index >= stream->chunks.size())
		{
			std::fill_n(output, numsamples, s16(0));
			return error::NONE;
		}

		const u8 *data;
		u32 size;
		const error err = fetch_chunk(*stream, streamnum, u32(index), data, size);
		if (err != error::NONE)
			return err;

		// Copies up to the end of this chunk at most; the loop fetches the next one for the rest.
		// The count is at least 1, since the chosen chunk contains first.
		const u32 count = u32(std::min<u64>(numsamples, starts[index + 1] - first));
		// Skips whole frames to the wanted one, then to this channel's sample within it. Advancing
		// by framebytes afterwards steps over the other channels.
		const u8 *source = data + (first - starts[index]) * framebytes + u32(offset) * bytes;
		if (bytes == 2)
		{
			for (u32 i = 0; i < count; i++, source += framebytes)
				output[i] = s16(get_u16(source));
		}
		else
		{
			for (u32 i = 0; i < count; i++, source += framebytes)
				output[i] = s16(s32(*source) * 256 - 0x8000);
		}
		output += count;
		first += count;
		numsamples -= count;
	}
	return error::NONE;
}


//-------------------------------------------------
//  chunk dump
//-------------------------------------------------

void avi_file_impl::printf_chunks()
{
	print_chunks(m_rootchunk, 0);
}


void avi_file_impl::print_chunks(const avi_chunk &parent, int indent)
{
	const std::string pad(std::size_t(indent), ' ');
	avi_chunk chunk;
	error err = get_first_chunk(parent, chunk);
	while (err == error::NONE)
	{
		osd_printf_info("%schunk = %c%c%c%c, size=%s (%s)\n", pad,
				fourcc_char(chunk.type, 0), fourcc_char(chunk.type, 1), fourcc_char(chunk.type, 2), fourcc_char(chunk.type, 3),
				hex64(chunk.size), hex64(chunk.offset));

		if (is_list(chunk.type))
		{
			osd_printf_info("%stype = %c%c%c%c\n", pad,
					fourcc_char(chunk.listtype, 0), fourcc_char(chunk.listtype, 1), fourcc_char(chunk.listtype, 2), fourcc_char(chunk.listtype, 3));
			// Each level indents by 4, so indent / 4 is the depth. The limit bounds the recursion,
			// which also bounds stack use for files with very deep nesting.
			if (indent / 4 < MAX_PRINT_DEPTH)
				print_chunks(chunk, indent + 4);
			else
				osd_printf_info("[chunk error %d]\n", int(error::STACK_TOO_DEEP));
		}
		else if ((chunk.size != 0) && (chunk.size < 0x100000))
		{
			// At most the first 512 bytes are shown. Chunks of 0x100000 bytes or more get just
			// their header line.
			u8 bytes[512];
			const u32 length = u32(std::min<u64>(chunk.size, sizeof(bytes)));
			const error readerr = read_bytes(chunk.offset + 8, length, bytes);
			if (readerr != error::NONE)
			{
				osd_printf_info("[chunk error %d]\n", int(readerr));
			}
			else
			{
				std::string line;
				for (u32 i = 0; i < length; i++)
				{
					if ((i % 16) == 0)
						line = pad + "   ";
					line += util::string_format("%02X ", bytes[i]);
					// A row is printed when full or when the data ends, so 20 bytes give one row
					// of 16 and one of 4.
					if (((i % 16) == 15) || (i + 1 == length))
					{
						osd_printf_info("%s\n", line);
						line.clear();
					}
				}
			}
		}
		err = get_next_chunk(parent, chunk);
	}
	// END is the normal finish and prints nothing. Other errors are reported at this level, and
	// the parent's walk carries on.
	if (err != error::END)
		osd_printf_info("[chunk error %d]\n", int(err));
}

} // namespace util::avi


// Opens and fully indexes the file before handing it out. The caller's pointer is assigned only on
// success; on failure the partly built object is destroyed on return.
avi_file::error avi_file::open(const std::string &filename, ptr &file)
{
	using namespace util::avi;

	osd_file::ptr osdfile;
	u64 length;
	if (osd_file::open(filename, OPEN_FLAG_READ, osdfile, length) != osd_file::error::NONE)
		return error::CANT_OPEN_FILE;

	try
	{
		auto impl = std::make_unique<avi_file_impl>(std::move(osdfile), length);
		const error err = impl->read_movie_data();
		if (err != error::NONE)
			return err;
		file = std::move(impl);
		return error::NONE;
	}
	catch (const std::bad_alloc &)
	{
		return error::NO_MEMORY;
	}
}
